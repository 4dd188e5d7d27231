#include "ShareExtension/QVShareViewController.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "ShareExtension/QVShareRequest.h"
#include "Source/Category/UIViewFrame.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Shared/QVPublishImages.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseShareViewItem.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QShortcut>
#include <QTextDocument>
#include <limits>

// The confirm image lives with the account screens' images.
static void initShareImages() { Q_INIT_RESOURCE(accounts); }

namespace {
const int kItemTagBase = 8200;
// Items laid out at most: the first ones of a longer list; the sheet stays quick to open and close.
const int kMaxCategoryItems = QVAddPrepare::kMaxCategories;
const double kBarHeight = 64;
const QColor kRed(0xFF, 0x46, 0x46);
const QString kLoadFailed = QStringLiteral("加载失败");

bool isSet(const QJsonValue &v) { return QVShareValue::isId(v); }

// Black text on a clear ground, by palette (a style sheet would cost the start a style).
void clearInput(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(false);
}

QColor lineGrey(double alpha)
{
    QColor c(Qt::lightGray);
    c.setAlphaF(alpha);
    return c;
}
// The light backdrop the sheet lies on.
QColor backdropColor() { return QColor(247, 247, 249); }
// The thin dark strips between the sections.
QColor stripColor() { return QColor(28, 28, 30, 26); }

double textHeight(const QString &text, const QFont &font, double width)
{
    const double big = std::numeric_limits<float>::max();
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, big), Qt::TextWordWrap, text).height();
}
}

QVShareViewController::QVShareViewController(const QList<QVShareItem> &items, QObject *parent)
    : UIViewController(parent)
    , m_items(items)
{
    setTitle(QStringLiteral("发布到荟页"));
}

QVShareViewController::~QVShareViewController()
{
    // The magazine table asks this screen for rows; it goes while the screen is whole.
    releaseView();
}

// ---------------------------------------------------------------- start

void QVShareViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    QVPublishImages::load();
    initShareImages();
    view()->setBackgroundColor(Qt::transparent);
    // Escape is the desktop's close button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view(), this, [this]() { cancelView(); });
    escape->setContext(Qt::WindowShortcut);

    // Every start reads the group store again; nothing is kept between runs.
    const QVShareGroupState state = QVShareGroupState::read();
    m_baseUrl = state.baseUrl();
    if (!state.active || m_baseUrl.isEmpty()) {
        refuse(HudKind::Info, QStringLiteral("您还没有登录哦，快去荟页登录一下吧！"));
        return;
    }
    _launchURL = state.launchURL;
    // A token that cannot travel as a header line is no token, as in Quiv.
    if (state.token.isEmpty() || !QVShareRequest::usableToken(state.token)) {
        refuse(HudKind::Error, QStringLiteral("用户信息错误，请到客户端重新登录"));
        return;
    }
    _user_Token = state.token;
    showHud(HudKind::Spinner, QString());
    loadText();
}

void QVShareViewController::loadText()
{
    const QVShareLink found = QVShareIntake::findLink(m_items);
    if (!found.ok()) {
        refuse(HudKind::Info, found.refusalText());
        return;
    }
    _base_url = found.link;
    initUI();
}

void QVShareViewController::refuse(HudKind kind, const QString &text)
{
    showHud(kind, text);
    dispatchTimeCancel();
}

void QVShareViewController::initUI()
{
    const QRectF screen(0, 0, UI::screenWidth(), UI::screenHeight());
    auto *shadow = new UIView(screen, view());
    shadow->setObjectName(QStringLiteral("_shadowView"));
    shadow->setBackgroundColor(backdropColor());
    UI::setAlpha(shadow, 0);
    shadow->show();
    shadow->lower();
    _shadowView = shadow;
    // A spinner shown before the backdrop moves onto it, under the top bar.
    if (m_hud)
        m_hud->moveToView(shadow);
    initMainView();
    requestReleasehttpdata();
}

void QVShareViewController::initMainView()
{
    const double W = UI::screenWidth();
    auto *bar = new UIView(QRectF(0, 0, W, kBarHeight), _shadowView);
    bar->setObjectName(QStringLiteral("_navBar"));
    bar->setBackgroundColor(Qt::white);
    _navBar = bar;

    auto *line = new UIView(QRectF(0, 63, W, 1), bar);
    line->setBackgroundColor(lineGrey(0.8));

    auto *close = new UIButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFrame(QRectF(0, 20, 66, 44));
    close->setImage(UIImage::named(QStringLiteral("icon_x")));
    close->addAction([this]() { cancelView(); });
    _closeButton = close;

    auto *done = new UIButton(bar);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setFrame(QRectF(W - 66, 20, 66, 44));
    done->setImage(UIImage::named(QStringLiteral("导航确认")), UIButton::Normal);
    done->setImage(UIImage::named(QStringLiteral("huiduihao")), UIButton::Disabled);
    done->setEnabled(false);
    done->setExclusiveTouch(true);
    done->addAction([this]() { updateToQuiv(); });
    _doneButton = done;

    auto *title = new UILabel(QRectF(66, 20, W - 132, 44), bar);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setText(QStringLiteral("发布到荟页"));
    title->setFont(UIFont::boldSystemFont(16));
    title->setTextColor(Qt::black);
    title->setTextAlignment(Qt::AlignHCenter);
    bar->show();
    bar->raise();
}

void QVShareViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    QPointer<UIView> shadow(_shadowView);
    if (!shadow)
        return;
    UI::animate(this, 0.3, [shadow](double t) {
        if (shadow)
            UI::setAlpha(shadow, t);
    });
}

// ---------------------------------------------------------------- messages and closing

void QVShareViewController::showHud(HudKind kind, const QString &text, double hideAfter)
{
    dismissHud();
    QWidget *host = _shadowView ? static_cast<QWidget *>(_shadowView) : static_cast<QWidget *>(view());
    UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(host, true);
    hud->setObjectName(QStringLiteral("shareHUD"));
    if (kind == HudKind::Spinner) {
        hud->setMode(UIProgressHUD::Mode::Indeterminate);
        hud->setSquare(true);
    } else {
        hud->setMode(UIProgressHUD::Mode::Text);
        hud->setLabelText(text);
        if (kind == HudKind::Error)
            hud->setColor(QColor(150, 32, 32, 220));
        else if (kind == HudKind::Success)
            hud->setColor(QColor(28, 120, 64, 220));
    }
    m_hud = hud;
    m_hudKind = kind;
    m_hudText = text;
    // The top bar stays above every message: closing works in any state.
    if (_navBar)
        _navBar->raise();
    QPointer<QVShareViewController> self(this);
    QPointer<UIProgressHUD> mine(hud);
    hud->setCompletionBlock([self, mine]() {
        if (self && self->m_hud == mine) {
            self->m_hudKind = HudKind::None;
            self->m_hudText.clear();
        }
    });
    if (hideAfter >= 0)
        hud->hide(true, hideAfter);
    if (kind != HudKind::Spinner)
        emit messageShown(kind, text);
}

void QVShareViewController::dismissHud()
{
    if (m_hud)
        m_hud->hide(false);
    m_hud = nullptr;
    m_hudKind = HudKind::None;
    m_hudText.clear();
}

void QVShareViewController::dispatchTimeCancel()
{
    MainQueue::after(1.5, this, [this]() { cancelView(); });
}

void QVShareViewController::cancelView()
{
    if (m_closing)
        return;
    m_closing = true;
    endEditing();
    QPointer<UIView> shadow(_shadowView);
    QPointer<QVShareViewController> self(this);
    auto finish = [self]() {
        if (self)
            emit self->closed(self->m_posted);
    };
    if (!shadow) {
        MainQueue::async(this, finish);
        return;
    }
    const double from = UI::alpha(shadow);
    UI::animate(
        this, 0.3,
        [shadow, from](double t) {
            if (shadow)
                UI::setAlpha(shadow, from * (1.0 - t));
        },
        finish);
}

// ---------------------------------------------------------------- prepare

void QVShareViewController::requestReleasehttpdata()
{
    if (!m_request)
        m_request = new QVShareRequest(this);
    m_request->setBaseUrl(m_baseUrl);
    const QUrl url = QVShareRequest::join(m_baseUrl, QStringLiteral("article/add_prepare"));
    m_request->get(url, {{QStringLiteral("url"), _base_url}}, _user_Token, [this](const QVShareAnswer &a) {
        // A failure is never read as "no magazines": it shows and the sheet stays open.
        if (!a.httpOk() || !a.isJson || a.sysStatus() != 1 || a.apiStatus() != 1) {
            const QString info = a.isJson ? a.info() : QString();
            showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info);
            return;
        }
        const auto *made = std::any_cast<QVAddPreparePtr>(&a.record);
        m_addPrepare = made && *made ? *made : QVAddPrepare::modelFromDictionary(a.data());
        if (!m_addPrepare->magazine_list.isEmpty())
            dismissHud();
        else
            refuse(HudKind::Info, QStringLiteral("你还没有荟页,快去客户端创建第一个荟页吧！"));
        settingView();
        emit formShown();
    }, [](const QVShareAnswer &a) -> std::any {
        // The records are made on the thread that parsed the answer.
        return QVAddPrepare::modelFromDictionary(a.data());
    });
}

QList<QVMagazinePtr> QVShareViewController::magazines() const
{
    return m_addPrepare ? m_addPrepare->magazine_list : QList<QVMagazinePtr>();
}

// ---------------------------------------------------------------- form

QList<QRectF> QVShareViewController::flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight)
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

void QVShareViewController::settingView()
{
    if (_mainScrollView)
        return; // built once
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double scrollHeight = H - kBarHeight;
    auto *scroll = new UIScrollView(QRectF(0, kBarHeight, W, scrollHeight), _shadowView);
    scroll->setObjectName(QStringLiteral("_mainScrollView"));
    scroll->setShowsScrollIndicators(false);
    _mainScrollView = scroll;
    QWidget *content = scroll->contentView();

    // Top: title, link, recommendation.
    auto *top = new UIView(QRectF(0, 10, W, 0), content);
    top->setObjectName(QStringLiteral("_topView"));
    _topView = top;
    auto *title = new UITextField(top);
    title->setObjectName(QStringLiteral("_titleField"));
    UI::setFrame(title, QRectF(15, 0, W - 30, 45));
    title->setPlaceholder(QStringLiteral("请输入标题"));
    title->setFont(UIFont::systemFont(15));
    title->setFrame(false);
    clearInput(title);
    connect(title, &QLineEdit::returnPressed, title, [title]() { title->clearFocus(); });
    title->show();
    _titleField = title;
    auto *line1 = new UIView(QRectF(0, 45, W, 1), top);
    line1->setObjectName(QStringLiteral("_topViewLine1"));
    line1->setBackgroundColor(lineGrey(0.5));
    _topViewLine1 = line1;
    auto *link = new UITextField(top);
    link->setObjectName(QStringLiteral("_URLField"));
    UI::setFrame(link, QRectF(15, 46, W - 30, 45));
    link->setFont(UIFont::systemFont(11));
    link->setFrame(false);
    clearInput(link);
    link->setReadOnly(true);
    link->setFocusPolicy(Qt::NoFocus);
    UI::setUserInteractionEnabled(link, false);
    link->show();
    _URLField = link;
    auto *line2 = new UIView(QRectF(0, 91, W, 1), top);
    line2->setObjectName(QStringLiteral("_topViewLine2"));
    line2->setBackgroundColor(lineGrey(0.5));
    _topViewLine2 = line2;
    const double line2Bottom = 92;
    auto *rec = new UITextView(top);
    rec->setObjectName(QStringLiteral("_recommendTextView"));
    UI::setFrame(rec, QRectF(15, line2Bottom + 5, W - 30, 60));
    rec->setFont(UIFont::systemFont(15));
    rec->setFrameShape(QFrame::NoFrame);
    clearInput(rec);
    clearInput(rec->viewport());
    rec->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rec->document()->setDocumentMargin(0);
    rec->installEventFilter(this);
    rec->show();
    _recommendTextView = rec;
    _fontHeight = textHeight(QStringLiteral("推荐语"), rec->font(), W - 30 - 15);
    auto *placeholder = new UILabel(QRectF(15, line2Bottom, W - 30, 45), top);
    placeholder->setObjectName(QStringLiteral("_recommendPlaceHolder"));
    placeholder->setText(QStringLiteral("输入推荐语"));
    placeholder->setTextColor(UIcolortool::colorWithHexString(QStringLiteral("BBBBBB")));
    placeholder->setFont(rec->font());
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    _recommendPlaceHolder = placeholder;
    _topViewHeight = UI::frame(rec).bottom() + 10;
    top->setFrame(QRectF(0, 10, W, _topViewHeight));
    beforHeight = 0;

    auto strip = [&](const QString &name) {
        auto *s = new UIView(QRectF(0, 0, W, 10), content);
        s->setObjectName(name);
        s->setBackgroundColor(stripColor());
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        return s;
    };
    _topMaginView = strip(QStringLiteral("_topMaginView"));
    frameOf(_topMaginView).setY(frameOf(top).y() + frameOf(top).height());

    auto sectionHeader = [&](UIView *section, const QString &text, QPointer<UILabel> &label, QPointer<UIView> &line,
                             const QString &prefix) {
        auto *l = new UILabel(QRectF(15, 0, W - 30, 45), section);
        l->setObjectName(prefix + QStringLiteral("Label"));
        l->setText(text);
        l->setTextColor(Qt::black);
        l->setFont(UIFont::systemFont(15));
        label = l;
        auto *u = new UIView(QRectF(0, 45, W, 1), section);
        u->setObjectName(prefix + QStringLiteral("Line"));
        u->setBackgroundColor(kRed);
        line = u;
    };

    // Magazines.
    auto *middle = new UIView(QRectF(0, top->frame().bottom() + 10, W, 0), content);
    middle->setObjectName(QStringLiteral("_middleView"));
    _middleView = middle;
    sectionHeader(middle, QStringLiteral("选择荟页"), _middleViewLabel, _middleViewLine, QStringLiteral("_middleView"));
    auto *table = new UITableView(QRectF(0, 46, W, 200), middle);
    table->setObjectName(QStringLiteral("_bottomTableView"));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    table->setRowHeight(50);
    table->setDataSource(this);
    table->setTableDelegate(this);
    _bottomTableView = table;
    middle->setFrame(QRectF(0, middle->frame().y(), W, table->frame().bottom()));
    _midMaginView = strip(QStringLiteral("_midMaginView"));
    frameOf(_midMaginView).setY(middle->frame().bottom());

    // Categories.
    auto *bottom = new UIView(QRectF(0, middle->frame().bottom() + 10, W, 0), content);
    bottom->setObjectName(QStringLiteral("_bottomView"));
    _bottomView = bottom;
    sectionHeader(bottom, QStringLiteral("选择栏目"), _bottomViewLabel, _bottomViewLine, QStringLiteral("_bottomView"));
    const double areaWidth = W - 30;
    auto *area = new UIView(QRectF(15, 46, areaWidth, 10), bottom);
    area->setObjectName(QStringLiteral("_middleCollection"));
    _middleCollection = area;
    const QList<QVCategoryPtr> categories =
        m_addPrepare ? m_addPrepare->category_list.mid(0, kMaxCategoryItems) : QList<QVCategoryPtr>();
    QList<QSizeF> sizes;
    for (const QVCategoryPtr &c : categories)
        sizes << QVReleaseShareViewItem::sizeForName(c->name);
    double areaHeight = 10;
    const QList<QRectF> frames = flowFrames(sizes, areaWidth, &areaHeight);
    for (int i = 0; i < categories.size(); ++i) {
        const QVCategoryPtr &c = categories[i];
        auto *item = new QVReleaseShareViewItem(frames[i], area);
        item->setObjectName(QStringLiteral("categoryItem_%1").arg(QVShareValue::text(c->base_id)));
        item->setTitleText(c->name);
        item->setSelected(false);
        const int id = QVShareValue::toInt(c->base_id);
        UI::setTag(item, id > std::numeric_limits<int>::max() - kItemTagBase ? id : id + kItemTagBase);
        item->setProperty("categoryId", c->base_id.toVariant());
        QPointer<QVReleaseShareViewItem> weak(item);
        item->addAction([this, weak]() {
            if (weak)
                touchBtns(weak);
        });
        item->show();
    }
    area->setFrame(QRectF(15, 46, areaWidth, areaHeight));
    bottom->setFrame(QRectF(0, bottom->frame().y(), W, area->frame().bottom() + 10));

    // A tap beside the inputs puts the keyboard away.
    QPointer<QVShareViewController> self(this);
    for (QWidget *w : QList<QWidget *>{top, middle, bottom})
        new UITapGestureRecognizer(w, [self](UITapGestureRecognizer *) {
            if (self)
                self->endEditing();
        });

    // Filling: the prepared title and link; the recommendation starts empty.
    const std::shared_ptr<QVURLContent> prepared = m_addPrepare ? m_addPrepare->url_content : nullptr;
    title->setText(prepared ? prepared->title : QString());
    title->setCursorPosition(0);
    link->setPlaceholder(prepared ? prepared->url : QString());
    rec->setText(QString());
    connect(rec, &QPlainTextEdit::textChanged, this, [this]() { textViewDidChange(); });
    placeholder->show();

    scroll->setContentSize(QSizeF(0, bottom->frame().bottom()));
    scroll->setContentOffset(QPointF(0, 0));
    for (QWidget *w : QList<QWidget *>{top, middle, bottom, _topMaginView.data(), _midMaginView.data()})
        w->show();
    scroll->show();
    if (_navBar)
        _navBar->raise();
    if (m_hud)
        m_hud->raise();
    if (_navBar)
        _navBar->raise();
    table->reloadData();
}

// ---------------------------------------------------------------- choices

void QVShareViewController::updateDoneButton()
{
    if (!_doneButton)
        return;
    _doneButton->setEnabled(isSet(_base_id) && isSet(_channel_id) && !m_posting && !m_posted && !m_closing);
}

void QVShareViewController::selectMagazineRow(int row)
{
    const QList<QVMagazinePtr> list = magazines();
    if (row < 0 || row >= list.size())
        return;
    const QVMagazinePtr tapped = list[row];
    if (!isSet(tapped->base_id))
        return; // a magazine without an id cannot be sent
    const bool again = QVShareValue::sameId(tapped->base_id, _base_id);
    for (const QVMagazinePtr &m : list)
        m->setIsSelected(false);
    if (again) {
        _base_id = QJsonValue(QJsonValue::Null);
    } else {
        tapped->setIsSelected(true);
        _base_id = tapped->base_id;
    }
    if (_bottomTableView)
        for (UITableViewCell *c : _bottomTableView->visibleCells())
            if (auto *cell = qobject_cast<QVReleaseArticleCell *>(c))
                cell->layoutSubviews();
    updateDoneButton();
}

QVReleaseShareViewItem *QVShareViewController::itemForCategory(const QJsonValue &id) const
{
    if (!_middleCollection || !isSet(id))
        return nullptr;
    for (QVReleaseShareViewItem *item : _middleCollection->findChildren<QVReleaseShareViewItem *>())
        if (QVShareValue::sameId(QJsonValue::fromVariant(item->property("categoryId")), id))
            return item;
    return nullptr;
}

void QVShareViewController::touchBtns(QVReleaseShareViewItem *item)
{
    if (!item)
        return;
    const QJsonValue id = QJsonValue::fromVariant(item->property("categoryId"));
    if (!isSet(id))
        return;
    const bool again = QVShareValue::sameId(id, _channel_id);
    if (QVReleaseShareViewItem *before = itemForCategory(_channel_id))
        before->setSelected(false);
    if (again) {
        _channel_id = QJsonValue(QJsonValue::Null);
    } else {
        item->setSelected(true);
        _channel_id = id;
    }
    updateDoneButton();
}

// ---------------------------------------------------------------- table

int QVShareViewController::tableViewNumberOfRowsInSection(UITableView *, int)
{
    return int(magazines().size());
}

double QVShareViewController::tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &)
{
    return 50;
}

UITableViewCell *QVShareViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    const QString identifier = QString::fromLatin1(QVReleaseArticleCell::kReuseIdentifier);
    auto *cell = qobject_cast<QVReleaseArticleCell *>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new QVReleaseArticleCell(UITableViewCell::Style::Default, identifier);
        table->noteCellCreated();
    }
    const QList<QVMagazinePtr> list = magazines();
    if (indexPath.row < list.size())
        cell->setModel(list[indexPath.row]);
    cell->setObjectName(QStringLiteral("magazineRow_%1").arg(indexPath.row));
    return cell;
}

void QVShareViewController::tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &indexPath)
{
    selectMagazineRow(indexPath.row);
}

// ---------------------------------------------------------------- recommendation

bool QVShareViewController::eventFilter(QObject *o, QEvent *e)
{
    // A typed return ends editing instead of adding a line.
    // Only a key press is looked at: the text view also sends events while it is destroyed,
    // when it must not be read as a text view any more.
    if (e->type() == QEvent::KeyPress && o == _recommendTextView) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            _recommendTextView->clearFocus();
            return true;
        }
    }
    return UIViewController::eventFilter(o, e);
}

void QVShareViewController::textViewDidChange()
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
    const double h = text.isEmpty() ? _fontHeight : textHeight(text, _recommendTextView->font(), tv.width() - 15);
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

void QVShareViewController::layoutSections(bool animated)
{
    if (!_topView || !_middleView || !_bottomView || !_mainScrollView)
        return;
    const QRectF mid0 = UI::frame(_middleView);
    const QRectF bot0 = UI::frame(_bottomView);
    const QRectF s10 = _topMaginView ? UI::frame(_topMaginView) : QRectF();
    const QRectF s20 = _midMaginView ? UI::frame(_midMaginView) : QRectF();
    const double topBottom = UI::frame(_topView).bottom();
    const double midY = topBottom + 10;
    const double botY = midY + mid0.height() + 10;
    QPointer<UIView> mid(_middleView), bot(_bottomView), s1(_topMaginView), s2(_midMaginView);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    UI::animate(this, animated ? 0.2 : 0, [=](double t) {
        if (mid)
            UI::setFrame(mid, QRectF(mid0.x(), lerp(mid0.y(), midY, t), mid0.width(), mid0.height()));
        if (bot)
            UI::setFrame(bot, QRectF(bot0.x(), lerp(bot0.y(), botY, t), bot0.width(), bot0.height()));
        // The strips follow: under the top section and under the magazine section.
        if (s1)
            UI::setFrame(s1, QRectF(s10.x(), lerp(s10.y(), topBottom, t), s10.width(), s10.height()));
        if (s2)
            UI::setFrame(s2, QRectF(s20.x(), lerp(s20.y(), midY + mid0.height(), t), s20.width(), s20.height()));
    });
    _mainScrollView->setContentSize(QSizeF(0, botY + bot0.height()));
}

void QVShareViewController::endEditing()
{
    if (_titleField)
        _titleField->clearFocus();
    if (_recommendTextView)
        _recommendTextView->clearFocus();
}

// ---------------------------------------------------------------- post

void QVShareViewController::updateToQuiv()
{
    // Only what the button allows; a post under way or done is never sent again.
    if (m_posting || m_posted || m_closing || !isSet(_base_id) || !isSet(_channel_id) || !m_request)
        return;
    endEditing();
    m_posting = true;
    updateDoneButton();
    showHud(HudKind::Spinner, QString());
    const QString title = _titleField ? _titleField->text() : QString();
    const QString description = _recommendTextView ? _recommendTextView->text() : QString();
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("category"), QVShareValue::text(_channel_id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("img_id"), QStringLiteral("0")},
        {QStringLiteral("url"), _base_url},
        {QStringLiteral("description"), description},
        {QStringLiteral("magazine"), QVShareValue::text(_base_id)},
    };
    const QUrl url = QVShareRequest::join(m_baseUrl, QStringLiteral("article/add"));
    m_request->postForm(url, fields, _user_Token, [this](const QVShareAnswer &a) {
        m_posting = false;
        const QString info = a.isJson ? a.info() : QString();
        if (!a.httpOk() || !a.isJson || a.sysStatus() != 1) {
            showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info, 2.0);
        } else if (a.apiStatus() == 1) {
            m_posted = true;
            showHud(HudKind::Success, QStringLiteral("发布成功！请转到荟页查看"));
            dispatchTimeCancel();
        } else if (a.apiStatus() == 2) {
            if (info.isEmpty())
                dismissHud();
            else
                showHud(HudKind::Info, info, 2.0);
        } else {
            showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info, 2.0);
        }
        updateDoneButton();
    });
}
