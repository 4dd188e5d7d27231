#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "Source/Shared/QVPublishImages.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPainter>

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
    QVPublishForm::Look look;
    look.whiteSections = true;
    look.tableName = QStringLiteral("_middleTableView");
    look.categoryAreaName = QStringLiteral("_bottomCollection");
    look.sameId = sameId;
    m_formView = new QVPublishForm(look, this);
    m_askEdit = new BXAskWhileUnknown(this, [this] { return m_editUnknown; }, [this] {
        if (isVisible())
            askEditSettled();
    });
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
    // An add whose answer never came (in this run or an earlier one) is settled by a read of the
    // user's articles, on any screen.
    BXUnknownWrites::observe(this, [this](const BXChange &record, bool known) {
        if (known && record.info.value(QStringLiteral("created")).toBool()
            && record.info.value(QStringLiteral("rel")).toString() == QLatin1String("article.add")) {
            const QVariantMap key = record.info.value(QStringLiteral("key")).toMap();
            addSettled(key.value(QStringLiteral("url")).toString(), key.value(QStringLiteral("magazine")).toLongLong(),
                       record.info.value(QStringLiteral("made")).toBool());
        }
    });
    // The add ✓ would send, when one of the same link into the same magazine has an outcome nobody
    // knows: said, and ✓ off.
    m_addHeld = new BXHeldSend(
        this, [this] { return addWrite(); }, [this](bool) { drawDone(); });
    // Sent all the same at the user's word, when nothing can say whether it was made.
    m_addHeld->setSendAgain([this] { onClickDone(); });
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
        // One prepare for the appearance, however many reasons ask for it.
        const bool prepare = app->viewwillAppearbool() || app->viewwillRefreshWenZhangView();
        app->setViewwillRefreshWenZhangView(false);
        if (prepare)
            MainQueue::after(0.1, this, [this]() { requestReleasehttpdata(); });
        // Back from a pushed screen: the link may have changed meanwhile.
        else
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
        // Not asked twice for a link whose prepare is on its way (the copied link read again
        // meanwhile asks for it too).
        if (link.isEmpty() || link == m_requestedLink)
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
                self->prepareFailed(info, link);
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
            QVPublishForm *form = self->m_formView;
            if (sameLink && form->titleField() && form->recommendTextView()) {
                BXUrlcontenPtr before = self->m_form->url_content();
                if (form->titleField()->text() != (before ? before->title() : QString()))
                    keptTitle = form->titleField()->text();
                keptRecommendation = form->recommendTextView()->text();
            }
            // So do the magazine and the column the user chose, where the new form still offers them.
            const QJsonValue keptMagazine = sameLink ? self->m_base_id : QJsonValue(QJsonValue::Null);
            const QJsonValue keptColumn = sameLink ? self->m_channel_id : QJsonValue(QJsonValue::Null);
            self->m_form = self->m_bxAddPrepare;
            self->m_preparedLink = link;
            // A new form starts with no choice; the edit style then applies the article's own.
            self->forgetChoice();
            form->remove();
            self->settingView();
            self->loadHeaderdata();
            if (!keptTitle.isEmpty())
                form->titleField()->setText(keptTitle);
            if (!keptRecommendation.isEmpty()) {
                form->recommendTextView()->setText(keptRecommendation);
                self->textViewDidChange();
            }
            if (!self->magazines().isEmpty()) {
                if (self->m_controllerStyle == 1) {
                    self->settingSelcetData();
                } else {
                    // An add of this link whose outcome is unknown: the form shows the magazine it
                    // was sent into (and so says so, with ✓ off); another magazine may be chosen.
                    QJsonValue magazine = keptMagazine;
                    for (const QVariantMap &sent : BXHeldWrites::unknownSent(QStringLiteral("article.add")))
                        if (!isSet(magazine) && sent.value(QStringLiteral("url")).toString() == link.trimmed())
                            magazine = QJsonValue::fromVariant(sent.value(QStringLiteral("magazine")));
                    self->keepChoice(magazine, keptColumn);
                }
                form->table()->reloadData();
                form->scrollView()->setContentOffset(QPointF(0, 0), true);
            } else {
                self->showNoMagazines();
            }
            self->updateDoneButton();
        },
        [self, current, link](int, const QString &info) {
            if (!current())
                return;
            self->removLoadingMessage();
            self->prepareFailed(info, link);
        },
        [self, current, link](const QString &text) {
            if (!current())
                return;
            self->removLoadingMessage();
            self->prepareFailed(text, link);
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
    forgetForm();
    removLoadingMessage();
    showProgressHUDString(QStringLiteral("请复制或者编写一个文章连接"));
}

void QVReleaseArticleViewController::forgetForm()
{
    m_preparedLink.clear();
    m_bxAddPrepare = nullptr;
    m_form = nullptr;
    forgetChoice();
    m_formView->remove();
}

void QVReleaseArticleViewController::prepareFailed(const QString &text, const QString &link)
{
    // A refused link never shows its refusal over the form of the link copied before it: that
    // form goes, with its choice, and nothing of it can be added any more.
    if (m_controllerStyle == 0 && m_form && link != m_preparedLink)
        forgetForm();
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
    if (!m_formView->middleView() || !m_formView->table())
        return;
    createListNullview(kNoMagazineText, UI::frame(m_formView->table()), QPixmap(), m_formView->middleView());
}

QList<BXMagazineModelPtr> QVReleaseArticleViewController::magazines() const
{
    return m_form ? m_form->magazine_list() : QList<BXMagazineModelPtr>();
}

// ---------------------------------------------------------------- form

void QVReleaseArticleViewController::settingView()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    double scrollHeight = H - 64;
    if (m_controllerStyle == 0)
        scrollHeight -= H * 39 / 568;
    QList<QVPublishForm::Category> categories;
    if (m_bxAddPrepare)
        for (const BXCategoryModelPtr &c :
             m_bxAddPrepare->listHeadAs<BXCategoryModel>(QStringLiteral("category_list"), kMaxCategoryItems))
            categories << QVPublishForm::Category{c->base_id().json(), c->base_id().stringValue(), c->name(),
                                                  int(c->base_id().longLongValue() + kItemTagBase)};
    m_formView->build(
        view(), QRectF(0, GetviewNaviBarHeight(), W, scrollHeight), this, this, categories,
        [](const QRectF &frame, QWidget *area) { return new QVReleaseArticleViewItem(frame, area); },
        [this](QVReleaseCategoryItem *item) { touchBtns(qobject_cast<QVReleaseArticleViewItem *>(item)); });

    auto *newBtn = new OutlinedButton(kRed, 10.5, m_formView->middleView());
    newBtn->setObjectName(QStringLiteral("_newQuivBtn"));
    newBtn->setFrame(QRectF(W - 80, 12, 66, 21));
    newBtn->setTitle(QStringLiteral("新建荟页"));
    newBtn->setTitleColor(kRed);
    newBtn->setTitleFont(UIFont::systemFont(14));
    newBtn->addAction([this]() { touchNewQuis(); });
    newBtn->show();
    _newQuivBtn = newBtn;

    UIScrollView *scroll = m_formView->scrollView();
    const double contentHeight = scroll->contentSize().height();
    // Built scrolled to its end, so that the form slides down into view.
    scroll->setContentOffset(QPointF(0, std::max(0.0, contentHeight - scrollHeight)));
    scroll->show();
    UI::addSubview(view(), scroll);
    bringNaviBarToTopmost();
    // A note shown before the form was built again makes room in the new form too.
    if (const QString note = BXoutcomeNoteOf(this); !note.isEmpty())
        BXshowOutcomeNote(this, note);
}

void QVReleaseArticleViewController::loadHeaderdata()
{
    UITextField *title = m_formView->titleField();
    if (!m_bxAddPrepare || !title)
        return;
    if (m_controllerStyle == 0) {
        BXUrlcontenPtr content = m_bxAddPrepare->url_content();
        title->setText(content ? content->title() : QString());
        m_formView->linkField()->setPlaceholder(content ? content->url() : QString());
        m_formView->recommendTextView()->setText(QString());
    } else {
        BXArticleModelPtr article = m_bxAddPrepare->article();
        title->setText(article ? article->title() : QString());
        m_formView->linkField()->setPlaceholder(article ? article->url() : QString());
        m_formView->recommendTextView()->setText(article ? article->base_description() : QString());
    }
    textViewDidChange();
}

void QVReleaseArticleViewController::settingSelcetData()
{
    BXArticleModelPtr article = m_bxAddPrepare ? m_bxAddPrepare->article() : nullptr;
    if (!article)
        return;
    if (!article->base_description().isEmpty() && m_formView->recommendPlaceholder())
        m_formView->recommendPlaceholder()->hide();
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

void QVReleaseArticleViewController::keepChoice(const QJsonValue &magazine, const QJsonValue &column)
{
    if (isSet(magazine))
        for (const BXMagazineModelPtr &m : magazines()) {
            const bool match = sameId(m->base_id().json(), magazine);
            m->setIsSelected(match);
            if (match)
                m_base_id = m->base_id().json();
        }
    if (isSet(column))
        touchBtns(itemForCategory(column));
    updateDoneButton();
}

QVReleaseArticleViewItem *QVReleaseArticleViewController::itemForCategory(const QJsonValue &id) const
{
    return qobject_cast<QVReleaseArticleViewItem *>(m_formView->itemForCategory(id));
}

// ---------------------------------------------------------------- choices

void QVReleaseArticleViewController::updateDoneButton()
{
    if (m_addHeld)
        m_addHeld->update();
    drawDone();
}

void QVReleaseArticleViewController::drawDone()
{
    if (!m_doneButton)
        return;
    const bool magazine = isSet(m_base_id);
    const bool category = isSet(m_channel_id) || m_isBeforChannel;
    m_doneButton->setEnabled(magazine && category && !m_sending && !addUnknown() && !m_editUnknown);
}

std::optional<BXHeldSend::Write> QVReleaseArticleViewController::addWrite() const
{
    if (m_controllerStyle != 0 || m_preparedLink.trimmed().isEmpty() || !isSet(m_base_id) || !m_bxAddPrepare)
        return std::nullopt;
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("article.add"), m_bxAddPrepare->actions());
    if (!action)
        return std::nullopt;
    // What tells one add from another: the link and the magazine.
    BXParamDic params;
    params.insert(QStringLiteral("url"), m_preparedLink);
    params.insert(QStringLiteral("magazine"), m_base_id.toVariant());
    return BXHeldSend::Write{action->rel(), params, action->href(), action->params()};
}

bool QVReleaseArticleViewController::addUnknown() const
{
    return m_addHeld && m_addHeld->held();
}

QList<QWidget *> QVReleaseArticleViewController::formViews() const
{
    return {m_formView->scrollView()};
}

void QVReleaseArticleViewController::addSettled(const QString &link, qint64 magazine, bool added)
{
    // Added while the form holds what was sent: as after its answer, the link is not offered again
    // there; not added: it may be sent now. Another link of the form, however alike its title, or
    // another magazine, is left as it is.
    if (added && m_controllerStyle == 0 && !link.isEmpty() && link == m_preparedLink.trimmed()
        && BXValue(m_base_id).longLongValue() == magazine)
        clearAfterAdd(m_preparedLink);
    updateDoneButton();
}

void QVReleaseArticleViewController::clearAfterAdd(const QString &link)
{
    forgetChoice();
    for (const BXMagazineModelPtr &m : magazines())
        m->setIsSelected(false);
    if (UITableView *table = m_formView->table())
        table->reloadData();
    if (UIView *area = m_formView->categoryArea())
        for (QVReleaseArticleViewItem *item : area->findChildren<QVReleaseArticleViewItem *>())
            if (item->isSelected())
                item->setSelected(false);
    if (!link.isEmpty()) {
        BXCDataHelper *store = BXCDataHelper::sharedInstance();
        if (ATSettingPtr setting = store->setting()) {
            setting->setPastboard(link);
            store->save();
        }
    }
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
    // A record without an id cannot be sent.
    QVPublishForm::toggleMagazine<BXMagazineModel>(
        magazines(), row, m_base_id, [](const BXMagazineModel &m) { return m.base_id().json(); }, isSet, sameId,
        m_formView->table());
    updateDoneButton();
}

void QVReleaseArticleViewController::touchBtns(QVReleaseArticleViewItem *item)
{
    if (!item)
        return;
    m_formView->toggleCategory(item, m_channel_id);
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
    if (UITableView *table = m_formView->table())
        table->reloadData();
    RemoveListNullview();
}

// ---------------------------------------------------------------- table

int QVReleaseArticleViewController::numberOfSectionsInTableView(UITableView *table)
{
    if (table != m_formView->table())
        return BXCustomViewController::numberOfSectionsInTableView(table);
    return 1;
}

int QVReleaseArticleViewController::tableViewNumberOfRowsInSection(UITableView *table, int section)
{
    if (table != m_formView->table())
        return BXCustomViewController::tableViewNumberOfRowsInSection(table, section);
    return int(magazines().size());
}

double QVReleaseArticleViewController::tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != m_formView->table())
        return BXCustomViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
    return 50;
}

UITableViewCell *QVReleaseArticleViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != m_formView->table())
        return BXCustomViewController::tableViewCellForRowAtIndexPath(table, indexPath);
    QVReleaseArticleCell *cell = QVReleaseArticleCell::dequeue(table, indexPath.row);
    const QList<BXMagazineModelPtr> list = magazines();
    if (indexPath.row < list.size())
        cell->setModel(list[indexPath.row]);
    return cell;
}

void QVReleaseArticleViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (table != m_formView->table())
        return BXCustomViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
    selectMagazineRow(indexPath.row);
}

// ---------------------------------------------------------------- recommendation

void QVReleaseArticleViewController::textViewDidChange()
{
    m_formView->textDidChange();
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
    m_formView->endEditing();
    BXParamDic params;
    const QString title = m_formView->titleField() ? m_formView->titleField()->text() : QString();
    const QString description =
        m_formView->recommendTextView() ? m_formView->recommendTextView()->text() : QString();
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
                        BXcloseSelf(self);
                });
                return;
            }
            // Added, with or without the record.
            BXArticleModelPtr added = data.as<BXArticleModel>();
            self->clearAfterAdd(link);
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
        [self, finished, rel, params, href = action->href(), idKey = action->params()](const QString &text) {
            if (!finished())
                return;
            // Sent and no answer came: the link may have been added. It is not offered again here,
            // where it would add a second copy, until the user's articles say.
            if (self->m_controllerStyle == 0 && BXUnknownWrites::outcomeUnknown(rel, params, href, idKey)) {
                self->updateDoneButton();
                return;
            }
            // An edit that may have been made: the form stays as the user left it, not offered
            // again until the article's edit data says.
            if (self->m_controllerStyle == 1 && BXUnknownWrites::isOutcomeText(text)) {
                self->m_editUnknown = true;
                self->m_editSent = params;
                BXshowOutcomeNote(self, text);
                self->updateDoneButton();
                self->m_askEdit->update();
                return;
            }
            if (!text.isEmpty())
                self->showProgressHUDString(text);
            self->updateDoneButton();
        });
}

// ---------------------------------------------------------------- an edit nobody knows

bool QVReleaseArticleViewController::editHeld(const BXArticleModelPtr &article) const
{
    if (!article)
        return false;
    auto same = [this](const QString &key, const QJsonValue &held) {
        return !m_editSent.contains(key) || sameId(QJsonValue::fromVariant(m_editSent.value(key)), held);
    };
    return article->title() == m_editSent.value(QStringLiteral("title")).toString()
           && article->base_description() == m_editSent.value(QStringLiteral("description")).toString()
           && same(QStringLiteral("magazine"), article->magazine_id().json())
           && same(QStringLiteral("category"), article->category_id().json());
}

void QVReleaseArticleViewController::askEditSettled()
{
    const BXActionPtr action = prepareAction();
    if (!action || !m_editUnknown)
        return;
    BXParamDic params;
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        params.insert(it.key(), it.value());
    QPointer<QVReleaseArticleViewController> self(this);
    // Bound to the screen, and quiet: only the service's word about the article counts.
    PullingTableKitDataSource::bindReads(this, [&] {
        BXApiHelper::defaultBXApiHelper()->apiArticle_Add_prepare(
            action, params, {},
            [self](int apiStatus, const QString &, const BXData &data) {
                const BXAddPreparePtr record = data.as<BXAddPrepare>();
                if (!self || apiStatus != 1 || !record || !record->article())
                    return;
                if (!BXChanges::isAskedRecord(record->article(), BXValue(QJsonValue::fromVariant(self->m_params.value(QStringLiteral("id")))).longLongValue()))
                    return;
                self->editSettled(self->editHeld(record->article()));
            },
            {}, {});
    });
}

void QVReleaseArticleViewController::editSettled(bool held)
{
    if (!m_editUnknown)
        return;
    m_editUnknown = false;
    m_askEdit->update();
    BXhideOutcomeNote(this);
    // Taken: closed as after its answer. Not: the form as the user left it, to be sent again.
    if (held) {
        forgetChoice();
        BXcloseSelf(this);
        return;
    }
    updateDoneButton();
}
