#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Shared/QVPublishImages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>

namespace {
const int kItemTagBase = 8200;
// Category items laid out at most: the first ones of a longer list, so the form stays quick to
// open and close whatever the answer holds.
const int kMaxCategoryItems = 300;
const QString kNoMagazineText = QStringLiteral("你还没有荟页，点击新建创建一个吧！");
const QColor kRed(0xFF, 0x46, 0x46);

bool isSet(const QJsonValue &v) { return !v.isNull() && !v.isUndefined(); }
bool sameId(const QJsonValue &a, const QJsonValue &b)
{
    return isSet(a) && isSet(b) && BXValue(a).longLongValue() == BXValue(b).longLongValue();
}
QColor lineGrey()
{
    QColor c(Qt::lightGray);
    c.setAlphaF(0.5);
    return c;
}
// A title button inside a rounded outline.
class OutlinedButton : public UIButton
{
public:
    OutlinedButton(const QColor &color, double radius, QWidget *parent)
        : UIButton(parent), m_color(color), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(m_color, 1));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        }
        UIButton::paintEvent(e);
    }

private:
    QColor m_color;
    double m_radius;
};

bool signedIn()
{
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active();
}
// The picture id the service gave; "0" when it gave none.
QVariant pictureId(const BXPicturePtr &picture)
{
    if (picture && !picture->file_id().isNull())
        return picture->file_id().json().toVariant();
    return QStringLiteral("0");
}
}

QVReleaseArticleViewController::QVReleaseArticleViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("发文"));
    // A link copied while the tab shows prepares the form again in front of the user; one
    // that was refused takes the form of the older link away.
    connect(AppDelegate::shared(), &AppDelegate::pasteboardStrChanged, this, [this]() {
        if (m_controllerStyle == 0 && isVisible() && signedIn())
            followCopiedLink();
    });
    // A magazine created after its screen was left reaches this one while it shows.
    connect(AppDelegate::shared(), &AppDelegate::addmagazineModelChanged, this, [this]() {
        if (!isVisible() || !signedIn())
            return;
        if (BXMagazineModelPtr created = AppDelegate::shared()->addmagazineModel()) {
            insertHuiYeView(created);
            AppDelegate::shared()->setAddmagazineModel(nullptr);
        }
    });
}

QVReleaseArticleViewController::~QVReleaseArticleViewController()
{
    // The magazine table asks this screen for rows; it goes while the screen is whole.
    releaseView();
}

void QVReleaseArticleViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    initui();
    if (m_controllerStyle == 1 && signedIn())
        MainQueue::after(0.1, this, [this]() { requestReleasehttpdata(); });
}

void QVReleaseArticleViewController::initui()
{
    QVPublishImages::load();
    BXAccountViews::loadImages(); // the confirm image
    hideNaviBar(false);
    setNaviBarTitle(m_controllerStyle == 1 ? QStringLiteral("编辑文章") : QStringLiteral("发布文章"));
    setNarLineLabelColor(QColor(156, 156, 156));
    if (m_controllerStyle == 1) {
        auto *back = new UIButton();
        back->setObjectName(QStringLiteral("backButton"));
        back->setFrame(QRectF(0, BXUtilityFunc::statusBarHeight(), 66, 44));
        back->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
        back->addAction([this]() { BXpopView(); });
        setNaviBarLeftBtn(nullptr, back);
    }
    setNaviBarRightBtn(navBarRightView(), nullptr);
}

QWidget *QVReleaseArticleViewController::navBarRightView()
{
    auto *btn = new UIButton();
    btn->setObjectName(QStringLiteral("doneButton"));
    btn->setFrame(QRectF(UI::screenWidth() - 66, BXUtilityFunc::statusBarHeight(), 66, 44));
    btn->setImage(UIImage::named(QStringLiteral("导航确认")), UIButton::Normal);
    btn->setImage(UIImage::named(QStringLiteral("huiduihao")), UIButton::Disabled);
    btn->setEnabled(false);
    btn->setExclusiveTouch(true);
    btn->addAction([this]() { onClickDone(); });
    m_doneButton = btn;
    return btn;
}

void QVReleaseArticleViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    AnalyticsClient::shared().event(QStringLiteral("publish"));
    if (!signedIn())
        return;
    AppDelegate *app = AppDelegate::shared();
    if (m_controllerStyle == 0) {
        bool prepared = false;
        if (app->viewwillAppearbool()) {
            MainQueue::after(0.1, this, [this]() { requestReleasehttpdata(); });
            prepared = true;
        }
        if (app->viewwillRefreshWenZhangView()) {
            MainQueue::after(0.1, this, [this]() { requestReleasehttpdata(); });
            app->setViewwillRefreshWenZhangView(false);
            prepared = true;
        }
        // Back from a pushed screen: the link may have changed meanwhile.
        if (!prepared)
            followCopiedLink();
    }
    updateDoneButton();
    if (BXMagazineModelPtr created = app->addmagazineModel()) {
        insertHuiYeView(created);
        app->setAddmagazineModel(nullptr);
    }
}

BXActionPtr QVReleaseArticleViewController::prepareAction() const
{
    if (m_action())
        return m_action();
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return nullptr;
    return BXApiHelper::actionWithRel(QStringLiteral("article.add_prepare"), lunch->menu());
}

// ---------------------------------------------------------------- prepare

void QVReleaseArticleViewController::requestReleasehttpdata()
{
    const BXActionPtr action = prepareAction();
    if (!action)
        return;
    BXParamDic params;
    const QString link = m_controllerStyle == 0 ? AppDelegate::shared()->pasteboardStr() : QString();
    if (m_controllerStyle == 0) {
        if (link.isEmpty())
            return;
        // The request road encodes every value once; the link goes as it was copied.
        params.insert(QStringLiteral("url"), link);
    } else {
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            params.insert(it.key(), it.value());
    }
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // Only the answer of the latest prepare builds the form: an older link's answer that
    // arrives late is dropped.
    const int generation = ++m_prepareGeneration;
    m_requestedLink = link;
    QPointer<QVReleaseArticleViewController> self(this);
    auto current = [self, generation]() {
        if (!self || self->m_prepareGeneration != generation)
            return false;
        self->m_requestedLink.clear();
        return true;
    };
    BXApiHelper::defaultBXApiHelper()->apiArticle_Add_prepare(
        action, params, {},
        [self, current, link](int apiStatus, const QString &info, const BXData &data) {
            if (!current())
                return;
            if (apiStatus != 1) {
                self->removLoadingMessage();
                self->prepareFailed(info);
                return;
            }
            self->Removehttperrorview();
            self->removLoadingMessage();
            self->m_bxAddPrepare = data.as<BXAddPrepare>();
            // Without a record the form stays as it is (its rows keep their records), but
            // confirm finds no action until a later prepare succeeds.
            if (!self->m_bxAddPrepare)
                return;
            // The same link prepared again (the tab shown again): what the user typed stays.
            QString keptTitle;
            QString keptRecommendation;
            const bool sameLink = self->m_controllerStyle == 0 && self->m_form && link == self->m_preparedLink;
            if (sameLink && self->_titleField && self->_recommendTextView) {
                BXUrlcontenPtr before = self->m_form->url_content();
                if (self->_titleField->text() != (before ? before->title() : QString()))
                    keptTitle = self->_titleField->text();
                keptRecommendation = self->_recommendTextView->text();
            }
            self->m_form = self->m_bxAddPrepare;
            self->m_preparedLink = link;
            // A new form starts with no choice; the edit style then applies the article's own.
            self->forgetChoice();
            if (self->_mainScrollView)
                UI::removeFromSuperview(self->_mainScrollView);
            self->settingView();
            self->loadHeaderdata();
            if (!keptTitle.isEmpty())
                self->_titleField->setText(keptTitle);
            if (!keptRecommendation.isEmpty()) {
                self->_recommendTextView->setText(keptRecommendation);
                self->textViewDidChange();
            }
            if (!self->magazines().isEmpty()) {
                if (self->m_controllerStyle == 1)
                    self->settingSelcetData();
                self->_middleTableView->reloadData();
                self->_mainScrollView->setContentOffset(QPointF(0, 0), true);
            } else {
                self->showNoMagazines();
            }
            self->updateDoneButton();
        },
        [self, current](int, const QString &info) {
            if (!current())
                return;
            self->removLoadingMessage();
            self->prepareFailed(info);
        },
        [self, current](const QString &text) {
            if (!current())
                return;
            self->removLoadingMessage();
            self->prepareFailed(text);
        });
}

void QVReleaseArticleViewController::followCopiedLink()
{
    const QString link = AppDelegate::shared()->pasteboardStr();
    if (link.isEmpty()) {
        if (m_form || m_bxAddPrepare)
            dropForm();
        return;
    }
    // Prepared, or being prepared, for this link already.
    if (link == m_preparedLink || link == m_requestedLink)
        return;
    requestReleasehttpdata();
}

void QVReleaseArticleViewController::dropForm()
{
    ++m_prepareGeneration; // an answer still under way builds nothing
    m_requestedLink.clear();
    m_preparedLink.clear();
    m_bxAddPrepare = nullptr;
    m_form = nullptr;
    forgetChoice();
    removLoadingMessage();
    if (_mainScrollView)
        UI::removeFromSuperview(_mainScrollView);
    showProgressHUDString(QStringLiteral("请复制或者编写一个文章连接"));
}

void QVReleaseArticleViewController::prepareFailed(const QString &text)
{
    QPointer<QVReleaseArticleViewController> self(this);
    showSynProgressHUDString(text, 2.0, [self]() {
        if (!self)
            return;
        if (UITabBarController *tabs = self->bx_tabBarController())
            tabs->setSelectedIndex(0);
    });
}

void QVReleaseArticleViewController::showNoMagazines()
{
    if (!_middleView || !_middleTableView)
        return;
    createListNullview(kNoMagazineText, UI::frame(_middleTableView), QPixmap(), _middleView);
}

QList<BXMagazineModelPtr> QVReleaseArticleViewController::magazines() const
{
    return m_form ? m_form->magazine_list() : QList<BXMagazineModelPtr>();
}

// ---------------------------------------------------------------- form

QList<QRectF> QVReleaseArticleViewController::flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight)
{
    QList<QRectF> frames;
    double x = 0;
    double y = 10;
    double lowest = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QRectF f(x + 10, y, sizes[i].width(), sizes[i].height());
        frames << f;
        lowest = std::max(lowest, f.bottom());
        if (i + 1 < sizes.size()) {
            x = f.right();
            if (areaWidth < x + 20 + sizes[i + 1].width()) {
                x = 0;
                y += f.height() + 10;
            }
        }
    }
    if (areaHeight)
        *areaHeight = lowest + 10;
    return frames;
}

void QVReleaseArticleViewController::settingView()
{
    UIView *root = view();
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    double scrollHeight = H - 64;
    if (m_controllerStyle == 0)
        scrollHeight -= H * 39 / 568;
    auto *scroll = new UIScrollView(QRectF(0, GetviewNaviBarHeight(), W, scrollHeight), root);
    scroll->setObjectName(QStringLiteral("_mainScrollView"));
    scroll->setShowsScrollIndicators(false);
    _mainScrollView = scroll;
    QWidget *content = scroll->contentView();
    const double sw = W;

    // Top: title, link, recommendation.
    auto *top = new UIView(QRectF(0, 10, sw, 0), content);
    top->setObjectName(QStringLiteral("_topView"));
    top->setBackgroundColor(Qt::white);
    _topView = top;
    auto *title = new UITextField(top);
    title->setObjectName(QStringLiteral("_titleField"));
    UI::setFrame(title, QRectF(15, 0, W - 30, 45));
    title->setPlaceholder(QStringLiteral("请输入标题"));
    title->setFont(UIFont::systemFont(15));
    title->setFrame(false);
    title->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    connect(title, &QLineEdit::returnPressed, this, [title]() { title->clearFocus(); });
    title->show();
    _titleField = title;
    auto *line1 = new UIView(QRectF(0, 45, sw, 1), top);
    line1->setObjectName(QStringLiteral("_topViewLine1"));
    line1->setBackgroundColor(lineGrey());
    _topViewLine1 = line1;
    auto *link = new UITextField(top);
    link->setObjectName(QStringLiteral("_URLField"));
    UI::setFrame(link, QRectF(15, 46, W - 30, 45));
    link->setFont(UIFont::systemFont(11));
    link->setFrame(false);
    link->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    link->setReadOnly(true);
    link->setFocusPolicy(Qt::NoFocus);
    UI::setUserInteractionEnabled(link, false);
    link->show();
    _URLField = link;
    auto *line2 = new UIView(QRectF(0, 91, sw, 1), top);
    line2->setObjectName(QStringLiteral("_topViewLine2"));
    line2->setBackgroundColor(lineGrey());
    _topViewLine2 = line2;
    const double line2Bottom = 92;
    auto *rec = new UITextView(top);
    rec->setObjectName(QStringLiteral("_recommendTextView"));
    UI::setFrame(rec, QRectF(15, line2Bottom + 5, W - 30, 60));
    rec->setFont(UIFont::systemFont(15));
    rec->setFrameShape(QFrame::NoFrame);
    rec->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    rec->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->document()->setDocumentMargin(0);
    rec->installEventFilter(this);
    connect(rec, &QPlainTextEdit::textChanged, this, [this]() { textViewDidChange(); });
    rec->show();
    _recommendTextView = rec;
    _fontHeight = SizeCalculate::sc_calculateHeightInFont(QStringLiteral("推荐语"), rec->font(), W - 30 - 15);
    auto *placeholder = new UILabel(QRectF(15, line2Bottom, W - 30, 45), top);
    placeholder->setObjectName(QStringLiteral("_recommendPlaceHolder"));
    placeholder->setText(QStringLiteral("输入推荐语"));
    placeholder->setTextColor(UIcolortool::colorWithHexString(QStringLiteral("BBBBBB")));
    placeholder->setFont(rec->font());
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    _recommendPlaceHolder = placeholder;
    _topViewHeight = UI::frame(rec).bottom() + 10;
    top->setFrame(QRectF(0, 10, sw, _topViewHeight));
    beforHeight = 0;

    // Magazines.
    auto sectionHeader = [&](UIView *section, const QString &text, QPointer<UILabel> &label, QPointer<UIView> &line,
                             const QString &prefix) {
        auto *l = new UILabel(QRectF(15, 0, W - 30, 45), section);
        l->setObjectName(prefix + QStringLiteral("Label"));
        l->setText(text);
        l->setTextColor(Qt::black);
        l->setFont(UIFont::systemFont(15));
        label = l;
        auto *u = new UIView(QRectF(0, 45, sw, 1), section);
        u->setObjectName(prefix + QStringLiteral("Line"));
        u->setBackgroundColor(kRed);
        line = u;
    };
    auto *middle = new UIView(QRectF(0, top->frame().bottom() + 10, sw, 0), content);
    middle->setObjectName(QStringLiteral("_middleView"));
    middle->setBackgroundColor(Qt::white);
    _middleView = middle;
    sectionHeader(middle, QStringLiteral("选择荟页"), _middleViewLabel, _middleViewLine, QStringLiteral("_middleView"));
    auto *newBtn = new OutlinedButton(kRed, 10.5, middle);
    newBtn->setObjectName(QStringLiteral("_newQuivBtn"));
    newBtn->setFrame(QRectF(W - 80, 12, 66, 21));
    newBtn->setTitle(QStringLiteral("新建荟页"));
    newBtn->setTitleColor(kRed);
    newBtn->setTitleFont(UIFont::systemFont(14));
    newBtn->addAction([this]() { touchNewQuis(); });
    _newQuivBtn = newBtn;
    auto *table = new UITableView(QRectF(0, 46, sw, 200), middle);
    table->setObjectName(QStringLiteral("_middleTableView"));
    table->setBackgroundColor(Qt::white);
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    table->setRowHeight(50);
    table->setDataSource(this);
    table->setTableDelegate(this);
    _middleTableView = table;
    middle->setFrame(QRectF(0, middle->frame().y(), sw, table->frame().bottom()));

    // Categories.
    auto *bottom = new UIView(QRectF(0, middle->frame().bottom() + 10, sw, 0), content);
    bottom->setObjectName(QStringLiteral("_bottomView"));
    bottom->setBackgroundColor(Qt::white);
    _bottomView = bottom;
    sectionHeader(bottom, QStringLiteral("选择栏目"), _bottomViewLabel, _bottomViewLine, QStringLiteral("_bottomView"));
    const double areaWidth = W - 30;
    auto *area = new UIView(QRectF(15, 46, areaWidth, 10), bottom);
    area->setObjectName(QStringLiteral("_bottomCollection"));
    area->setBackgroundColor(Qt::white);
    _bottomCollection = area;
    const QList<BXCategoryModelPtr> categories =
        m_bxAddPrepare ? m_bxAddPrepare->listHeadAs<BXCategoryModel>(QStringLiteral("category_list"), kMaxCategoryItems)
                       : QList<BXCategoryModelPtr>();
    QList<QSizeF> sizes;
    for (const BXCategoryModelPtr &c : categories)
        sizes << QVReleaseArticleViewItem::sizeForName(c->name());
    double areaHeight = 10;
    const QList<QRectF> frames = flowFrames(sizes, areaWidth, &areaHeight);
    for (int i = 0; i < categories.size(); ++i) {
        const BXCategoryModelPtr &c = categories[i];
        auto *item = new QVReleaseArticleViewItem(frames[i], area);
        item->setObjectName(QStringLiteral("categoryItem_%1").arg(c->base_id().stringValue()));
        item->setTitleText(c->name());
        UI::setTag(item, int(c->base_id().longLongValue() + kItemTagBase));
        item->setProperty("categoryId", c->base_id().json().toVariant());
        QPointer<QVReleaseArticleViewItem> weak(item);
        item->addAction([this, weak]() {
            if (weak)
                touchBtns(weak);
        });
        item->show();
    }
    area->setFrame(QRectF(15, 46, areaWidth, areaHeight));
    bottom->setFrame(QRectF(0, bottom->frame().y(), sw, area->frame().bottom() + 10));

    // A tap beside the inputs puts the keyboard away.
    QPointer<QVReleaseArticleViewController> self(this);
    for (QWidget *w : QList<QWidget *>{top, middle, bottom})
        new UITapGestureRecognizer(w, [self](UITapGestureRecognizer *) {
            if (self)
                self->endEditing();
        });

    const double contentHeight = bottom->frame().bottom();
    scroll->setContentSize(QSizeF(0, contentHeight));
    // Built scrolled to its end, so that the form slides down into view.
    scroll->setContentOffset(QPointF(0, std::max(0.0, contentHeight - scrollHeight)));
    scroll->show();
    UI::addSubview(root, scroll);
    bringNaviBarToTopmost();
}

void QVReleaseArticleViewController::loadHeaderdata()
{
    if (!m_bxAddPrepare || !_titleField)
        return;
    if (m_controllerStyle == 0) {
        BXUrlcontenPtr content = m_bxAddPrepare->url_content();
        _titleField->setText(content ? content->title() : QString());
        _URLField->setPlaceholder(content ? content->url() : QString());
        _recommendTextView->setText(QString());
    } else {
        BXArticleModelPtr article = m_bxAddPrepare->article();
        _titleField->setText(article ? article->title() : QString());
        _URLField->setPlaceholder(article ? article->url() : QString());
        _recommendTextView->setText(article ? article->base_description() : QString());
    }
    textViewDidChange();
}

void QVReleaseArticleViewController::settingSelcetData()
{
    BXArticleModelPtr article = m_bxAddPrepare ? m_bxAddPrepare->article() : nullptr;
    if (!article)
        return;
    if (!article->base_description().isEmpty() && _recommendPlaceHolder)
        _recommendPlaceHolder->hide();
    m_isBeforChannel = true;
    if (QVReleaseArticleViewItem *item = itemForCategory(article->category_id().json())) {
        m_isBeforChannel = false;
        touchBtns(item);
    }
    for (const BXMagazineModelPtr &m : magazines()) {
        const bool match = sameId(m->base_id().json(), article->magazine_id().json());
        m->setIsSelected(match);
        if (match)
            m_base_id = m->base_id().json();
    }
    updateDoneButton();
}

QVReleaseArticleViewItem *QVReleaseArticleViewController::itemForCategory(const QJsonValue &id) const
{
    if (!_bottomCollection || !isSet(id))
        return nullptr;
    for (QVReleaseArticleViewItem *item : _bottomCollection->findChildren<QVReleaseArticleViewItem *>())
        if (sameId(QJsonValue::fromVariant(item->property("categoryId")), id))
            return item;
    return nullptr;
}

// ---------------------------------------------------------------- choices

void QVReleaseArticleViewController::updateDoneButton()
{
    if (!m_doneButton)
        return;
    const bool magazine = isSet(m_base_id);
    const bool category = isSet(m_channel_id) || m_isBeforChannel;
    m_doneButton->setEnabled(magazine && category && !m_sending);
}

void QVReleaseArticleViewController::forgetChoice()
{
    m_base_id = QJsonValue(QJsonValue::Null);
    m_channel_id = QJsonValue(QJsonValue::Null);
    m_isBeforChannel = false;
    updateDoneButton();
}

void QVReleaseArticleViewController::selectMagazineRow(int row)
{
    const QList<BXMagazineModelPtr> list = magazines();
    if (row < 0 || row >= list.size())
        return;
    const BXMagazineModelPtr tapped = list[row];
    if (tapped->base_id().isNull())
        return; // a record without an id cannot be sent
    const bool again = sameId(tapped->base_id().json(), m_base_id);
    for (const BXMagazineModelPtr &m : list)
        m->setIsSelected(false);
    if (again) {
        m_base_id = QJsonValue(QJsonValue::Null);
    } else {
        tapped->setIsSelected(true);
        m_base_id = tapped->base_id().json();
    }
    if (_middleTableView)
        for (UITableViewCell *c : _middleTableView->visibleCells())
            if (auto *cell = qobject_cast<QVReleaseArticleCell *>(c))
                cell->layoutSubviews();
    updateDoneButton();
}

void QVReleaseArticleViewController::touchBtns(QVReleaseArticleViewItem *item)
{
    if (!item)
        return;
    const QJsonValue id = QJsonValue::fromVariant(item->property("categoryId"));
    const bool again = sameId(id, m_channel_id);
    if (QVReleaseArticleViewItem *before = itemForCategory(m_channel_id))
        before->setSelected(false);
    if (again) {
        m_channel_id = QJsonValue(QJsonValue::Null);
    } else {
        item->setSelected(true);
        m_channel_id = id;
    }
    updateDoneButton();
}

void QVReleaseArticleViewController::touchNewQuis()
{
    auto *create = new BXCreateHuiYeViewController();
    create->setAdd_magazine_Sucess(true);
    BXpushViewController(create);
}

void QVReleaseArticleViewController::insertHuiYeView(const BXMagazineModelPtr &magazine)
{
    if (!m_form || !magazine)
        return;
    QList<BXMagazineModelPtr> list;
    for (const BXMagazineModelPtr &m : m_form->magazine_list())
        if (!m->base_id().isNull() || !m->title().isEmpty())
            list << m;
    magazine->setIsSelected(false);
    list.prepend(magazine);
    m_form->setMagazine_list(list);
    if (_middleTableView)
        _middleTableView->reloadData();
    RemoveListNullview();
}

// ---------------------------------------------------------------- table

int QVReleaseArticleViewController::numberOfSectionsInTableView(UITableView *table)
{
    if (table != _middleTableView)
        return BXCustomViewController::numberOfSectionsInTableView(table);
    return 1;
}

int QVReleaseArticleViewController::tableViewNumberOfRowsInSection(UITableView *table, int section)
{
    if (table != _middleTableView)
        return BXCustomViewController::tableViewNumberOfRowsInSection(table, section);
    return int(magazines().size());
}

double QVReleaseArticleViewController::tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != _middleTableView)
        return BXCustomViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
    return 50;
}

UITableViewCell *QVReleaseArticleViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != _middleTableView)
        return BXCustomViewController::tableViewCellForRowAtIndexPath(table, indexPath);
    const QString identifier = QString::fromLatin1(QVReleaseArticleCell::kReuseIdentifier);
    auto *cell = qobject_cast<QVReleaseArticleCell *>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new QVReleaseArticleCell(UITableViewCell::Style::Default, identifier);
        table->noteCellCreated();
    }
    const QList<BXMagazineModelPtr> list = magazines();
    if (indexPath.row < list.size())
        cell->setModel(list[indexPath.row]);
    cell->setObjectName(QStringLiteral("magazineRow_%1").arg(indexPath.row));
    return cell;
}

void QVReleaseArticleViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != _middleTableView)
        return BXCustomViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
    selectMagazineRow(indexPath.row);
}

// ---------------------------------------------------------------- recommendation

bool QVReleaseArticleViewController::eventFilter(QObject *o, QEvent *e)
{
    // A typed return ends editing instead of adding a line.
    // The event's type first: while the text view is being destroyed, it must not be read.
    if (e->type() == QEvent::KeyPress && o == _recommendTextView) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            _recommendTextView->clearFocus();
            return true;
        }
    }
    return BXCustomViewController::eventFilter(o, e);
}

void QVReleaseArticleViewController::textViewDidChange()
{
    if (!_recommendTextView || m_inTextChange)
        return;
    m_inTextChange = true;
    QString text = _recommendTextView->text();
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        _recommendTextView->setText(text);
    }
    m_inTextChange = false;
    if (_recommendPlaceHolder)
        _recommendPlaceHolder->setVisible(text.isEmpty());
    const QRectF tv = UI::frame(_recommendTextView);
    // An empty text measures as one line.
    const double h = text.isEmpty() ? _fontHeight
                                    : SizeCalculate::sc_calculateHeightInFont(text, _recommendTextView->font(), tv.width() - 15);
    const double tvHeight = std::max(h + 10, 60.0);
    UI::setFrame(_recommendTextView, QRectF(tv.x(), tv.y(), tv.width(), tvHeight));
    const double line2Bottom = _topViewLine2 ? UI::frame(_topViewLine2).bottom() : 92;
    if (_topView) {
        QRectF top = UI::frame(_topView);
        if (tvHeight > _topViewHeight - line2Bottom && int(h) != beforHeight)
            top.setHeight(line2Bottom + tvHeight + 10);
        beforHeight = int(h);
        if (h <= _fontHeight)
            top.setHeight(_topViewHeight);
        UI::setFrame(_topView, top);
    }
    layoutSections(true);
}

void QVReleaseArticleViewController::layoutSections(bool animated)
{
    if (!_topView || !_middleView || !_bottomView || !_mainScrollView)
        return;
    const QRectF mid0 = UI::frame(_middleView);
    const QRectF bot0 = UI::frame(_bottomView);
    const double midY = UI::frame(_topView).bottom() + 10;
    const double botY = midY + mid0.height() + 10;
    QPointer<UIView> mid(_middleView), bot(_bottomView);
    QPointer<UIScrollView> scroll(_mainScrollView);
    UI::animate(
        this, animated ? 0.2 : 0,
        [=](double t) {
            if (mid)
                UI::setFrame(mid, QRectF(mid0.x(), mid0.y() + (midY - mid0.y()) * t, mid0.width(), mid0.height()));
            if (bot)
                UI::setFrame(bot, QRectF(bot0.x(), bot0.y() + (botY - bot0.y()) * t, bot0.width(), bot0.height()));
        },
        {});
    scroll->setContentSize(QSizeF(0, botY + bot0.height()));
}

void QVReleaseArticleViewController::endEditing()
{
    if (_titleField)
        _titleField->clearFocus();
    if (_recommendTextView)
        _recommendTextView->clearFocus();
}

// ---------------------------------------------------------------- confirm

void QVReleaseArticleViewController::onClickDone()
{
    // Only what the button allows: a choice made, no add under way, none just done.
    if (m_sending || !m_bxAddPrepare || (m_doneButton && !m_doneButton->isEnabled()))
        return;
    const QString rel = m_controllerStyle == 1 ? QStringLiteral("article.edit") : QStringLiteral("article.add");
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, m_bxAddPrepare->actions());
    if (!action)
        return;
    // The link the form was prepared with and shows, never one copied since.
    const QString link = m_controllerStyle == 0 ? m_preparedLink : QString();
    if (m_controllerStyle == 0 && link.isEmpty()) {
        showProgressHUDString(QStringLiteral("请复制或者编写一个文章连接"));
        return;
    }
    BXArticleModelPtr article = m_bxAddPrepare->article();
    if (m_controllerStyle == 1 && !article)
        return; // nothing to edit
    endEditing();
    BXParamDic params;
    const QString title = _titleField ? _titleField->text() : QString();
    const QString description = _recommendTextView ? _recommendTextView->text() : QString();
    if (m_controllerStyle == 0) {
        params.insert(QStringLiteral("url"), link);
        params.insert(QStringLiteral("title"), title);
        params.insert(QStringLiteral("description"), description);
        BXUrlcontenPtr content = m_bxAddPrepare->url_content();
        params.insert(QStringLiteral("img_id"), pictureId(content ? content->img_info() : nullptr));
        if (isSet(m_base_id))
            params.insert(QStringLiteral("magazine"), m_base_id.toVariant());
        if (isSet(m_channel_id))
            params.insert(QStringLiteral("category"), m_channel_id.toVariant());
    } else {
        params.insert(QStringLiteral("id"), article->base_id().json().toVariant());
        params.insert(QStringLiteral("title"), title);
        params.insert(QStringLiteral("description"), description);
        params.insert(QStringLiteral("img_id"), pictureId(article->img_info()));
        if (isSet(m_channel_id))
            params.insert(QStringLiteral("category"), m_channel_id.toVariant());
        if (isSet(m_base_id))
            params.insert(QStringLiteral("magazine"), m_base_id.toVariant());
    }
    // The magazine title for the article screen, read before the choice is forgotten.
    QString magazineTitle;
    for (const BXMagazineModelPtr &m : magazines())
        if (sameId(m->base_id().json(), m_base_id))
            magazineTitle = m->title();

    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    m_sending = true;
    updateDoneButton();
    QPointer<QVReleaseArticleViewController> self(this);
    auto finished = [self]() {
        if (!self)
            return false;
        self->m_sending = false;
        self->removLoadingMessage();
        return true;
    };
    BXApiHelper::defaultBXApiHelper()->apiAdd_prepare(
        action, params, {},
        [self, finished, link, magazineTitle](int apiStatus, const QString &info, const BXData &data) {
            if (!finished())
                return;
            self->Removehttperrorview();
            if (apiStatus != 1) {
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
                self->updateDoneButton();
                return;
            }
            if (self->m_controllerStyle == 1) {
                // Done: the button stays off while the screen leaves.
                self->forgetChoice();
                self->showSynProgressHUDString(info.isEmpty() ? QStringLiteral("编辑文章成功") : info, 2.0, [self]() {
                    if (self)
                        self->BXpopView();
                });
                return;
            }
            // Added, with or without the record: the choice goes, so a second tap cannot add
            // the link again.
            BXArticleModelPtr added = data.as<BXArticleModel>();
            self->forgetChoice();
            for (const BXMagazineModelPtr &m : self->magazines())
                m->setIsSelected(false);
            if (self->_middleTableView)
                self->_middleTableView->reloadData();
            if (self->_bottomCollection)
                for (QVReleaseArticleViewItem *item : self->_bottomCollection->findChildren<QVReleaseArticleViewItem *>())
                    if (item->isSelected())
                        item->setSelected(false);
            if (!link.isEmpty()) {
                BXCDataHelper *store = BXCDataHelper::sharedInstance();
                if (ATSettingPtr setting = store->setting()) {
                    setting->setPastboard(link);
                    store->save();
                }
            }
            self->showSynProgressHUDString(info.isEmpty() ? QStringLiteral("添加文章成功") : info, 2.0,
                                           [self, added, magazineTitle]() {
                if (!self || !added || added->base_id().isNull())
                    return;
                auto *detail = new BXWenZhangInfoViewController();
                detail->setSelectTabHomeBack(true);
                detail->setParams(QVariantMap{{QStringLiteral("id"), added->base_id().stringValue()}});
                const QString url = added->url();
                if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
                    detail->setUrl(url);
                detail->setMagazineTitle(magazineTitle);
                self->BXpushViewController(detail);
            });
        },
        [self, finished](int, const QString &info) {
            if (!finished())
                return;
            if (!info.isEmpty())
                self->showProgressHUDString(info);
            self->updateDoneButton();
        },
        [self, finished](const QString &text) {
            if (!finished())
                return;
            if (!text.isEmpty())
                self->showProgressHUDString(text);
            self->updateDoneButton();
        });
}
