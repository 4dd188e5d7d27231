#include "Source/Views/PublicController/BXCustomViewController.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Category/LimitInput.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/BXShellHooks.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/BXUnknownState.h"

#include <QEvent>
#include <utility>
#include <QUrl>

namespace {
const int kNullListTag = 1000;
const int kHttpErrorTag = 2234;
const QColor kScreenGrey(242, 242, 242);

void registerScreenActions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Every view controller answers the back actions, not only screens of this class.
    UIResponder::registerControllerAction("BXleftNavButtonClicked", [](QObject *c, QObject *sender) {
        ::BXleftNavButtonClicked(qobject_cast<UIViewController *>(c), sender);
    });
    UIResponder::registerControllerAction("BXleftNavToRootButtonClicked", [](QObject *c, QObject *sender) {
        ::BXleftNavToRootButtonClicked(qobject_cast<UIViewController *>(c), sender);
    });
}
}

BXCustomViewController::BXCustomViewController(QObject *parent)
    : UIViewController(parent)
{
    registerScreenActions();
    LimitInput::sharedInstance();
    BXChanges::observe(this, {}, [this](const BXChange &change) { followChange(change); });
    // A header record's state (a like, a subscription, a follow) whose last write got no answer: its
    // control is drawn waiting, and while the screen shows it the service is asked again until it says.
    auto *askAgain = new BXAskWhileUnknown(
        this, [this] { return BXChanges::stateUnknown(headerRecords()); },
        [this] {
            // Hidden: it asks as it next appears.
            if (isVisible())
                readsChanged();
        });
    BXUnknownWrites::observeAll(this, [this, askAgain](const QList<BXUnknownWrites::Told> &told) {
        const BXModelList records = headerRecords();
        if (records.isEmpty())
            return;
        BXChanges::Held held;
        held.add(records);
        bool touched = false;
        for (const BXUnknownWrites::Told &t : told)
            if (held.mayTouch(t.record) && BXChanges::apply(records, t.record, false).touched) {
                headerRecordsChanged(t.record);
                touched = true;
            }
        if (touched)
            askAgain->update();
    });
}

BXCustomViewController::~BXCustomViewController()
{
    // By now the object is only a BXCustomViewController; the real class was noted at load.
    BXLog(QStringLiteral("<%1: 0x%2>___dealloc___")
              .arg(m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className)
              .arg(quintptr(this), 0, 16));
    BXUtilityFunc::cancelPerformRequestAndNotification(this);
    // Tables inside the view ask this screen for data; they go while it is whole.
    releaseView();
}

bool BXCustomViewController::wantsLoadFailedOverlay(const QMetaObject *mo)
{
    static const QStringList names{QStringLiteral("BXDiscoveryViewController"), QStringLiteral("BXMagazineCoverViewController"),
                                   QStringLiteral("BXHomeMainViewController"), QStringLiteral("BXMyHuiYeViewController"),
                                   QStringLiteral("BXWebViewController")};
    for (; mo; mo = mo->superClass())
        if (names.contains(QString::fromLatin1(mo->className())))
            return true;
    return false;
}

void BXCustomViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_className = QString::fromLatin1(metaObject()->className());
    const QRectF screen = UI::screenBounds();
    if (wantsLoadFailedOverlay(metaObject())) {
        auto *base = new BXBaseView(screen);
        setView(base);
        m_noNetworkView = base;
    }
    setSystemNavigationnarHidden(true);
    UIView *v = view();
    UI::setFrame(v, screen);
    v->setBackgroundColor(kScreenGrey);
    auto *bar = new BXCustomNaviBarView(QRectF(QPointF(0, 0), BXCustomNaviBarView::barSize()), 1, v);
    bar->setM_viewCtrlParent(this);
    m_bar = bar;
    bar->show();
    setNarBarviewColorbg(QColor(250, 250, 250));
    const QRectF bf = UI::frame(bar);
    auto *line = new UILabel(QRectF(0, bf.height() - 1, bf.width(), 1), bar);
    line->setObjectName(QStringLiteral("naviBarBottomLine"));
    UI::setBackgroundColor(line, QColor(156, 156, 156));
    line->setAutoFillBackground(true);
    UI::setAlpha(line, 0.45);
    line->show();
    m_barLine = line;
    setP_PullingTableKit_Enable(true);
}

namespace {
// Qt shows a widget's children with it, but a child made once its parent is on screen stays hidden
// until shown. A screen built as it appears shows what it made, as one built before would; what
// the build hid on purpose stays hidden.
void showBuiltChildren(QWidget *parent)
{
    for (QObject *o : parent->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child->isWindow())
            continue;
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
        else if (!child->isHidden())
            showBuiltChildren(child);
    }
}
}

void BXCustomViewController::viewWillLayoutSubviews()
{
    // A layout pass caused by the build itself does not start a second build. A screen
    // inside a container is built when it starts to appear, after its viewWillAppear, so
    // that screen sees no view yet on its first appearance and sends its first load once.
    const bool contained = parentViewController() || presentingViewController();
    if (contained && appearance() == Appearance::Disappeared)
        return;
    if (!m_hasBeenAppear && !m_building) {
        m_building = true;
        // The first loads a screen starts as it builds go with it when it is left before they answer.
        bindReads(this, [this] { viewHasBeenLoad(); });
        m_building = false;
        m_hasBeenAppear = true;
        if (view()->isVisible())
            showBuiltChildren(view());
    }
}

void BXCustomViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (!m_missedChanges.isEmpty() && m_reloadAfterChanges) {
        const QList<BXChange> changes = std::exchange(m_missedChanges, {});
        m_reloadAfterChanges(changes);
    }
    if (std::exchange(m_signInChanged, false))
        signInChanged();
    // Shown again with a state nobody knows: the service is asked now.
    if (BXChanges::stateUnknown(headerRecords()))
        m_readsChanged = true;
    if (std::exchange(m_readsChanged, false))
        readsChanged();
    if (UITabBarController *tabs = bx_tabBarController()) {
        if (auto *nav = qobject_cast<UINavigationController *>(tabs->selectedViewController())) {
            const QList<UIViewController *> stack = nav->viewControllers();
            tabs->setTabBarHidden(!stack.isEmpty() && nav->topViewController() != stack.first(), true);
        }
    }
    ensureBackButton();
    if (m_bar && !m_bar->isHidden())
        m_bar->raise();
}

void BXCustomViewController::reloadWhenShownAfter(const QList<BXChangeKind> &kinds,
                                                  std::function<void(const QList<BXChange> &)> reload)
{
    // Once per screen: a second call only replaces the reload.
    const bool observing = bool(m_reloadAfterChanges);
    m_reloadAfterChanges = std::move(reload);
    if (observing)
        return;
    m_reloadKinds = kinds;
    BXChanges::observe(this, kinds, [this](const BXChange &change) {
        // A change written again over an older answer is one the screen has already had.
        if (!isVisible() && !change.isReplay())
            m_missedChanges << change;
    });
}

void BXCustomViewController::readsChanged()
{
    if (UIView *v = view())
        for (UIPullingTableView *t : v->findChildren<UIPullingTableView *>())
            PullingTable(t).reloadInPlace();
}

void BXCustomViewController::followChange(const BXChange &change)
{
    if (!change.isReplay() && change.kind != BXChangeKind::Account && change.write()
        && newestReadOf(this) < change.write()) {
        // Reads of its lists are the lists' own to load again (the table kit does it).
        QList<BXReadKey> listed;
        if (isViewLoaded())
            for (UIPullingTableView *t : view()->findChildren<UIPullingTableView *>())
                listed << readsShownBy(t);
        bool stale = false;
        for (const BXReadKey &k : readsShownBy(this))
            stale |= !listed.contains(k) && BXReads::makesStale(change, k);
        if (stale)
            markReadsChanged();
    }
    if (change.kind == BXChangeKind::Account) {
        if (change.isReplay())
            return;
        if (isVisible())
            signInChanged();
        else
            m_signInChanged = true;
        return;
    }
    const BXModelList records = headerRecords();
    if (records.isEmpty())
        return;
    const BXChanges::Applied applied = BXChanges::apply(records, change, false);
    if (applied.patched)
        headerRecordsChanged(change);
    // A write whose answer never came, about a record the screen draws (an article's like, a user's
    // follow): it may have been made, so the screen asks the service, unless it asked since.
    if (applied.touched && change.info.value(QStringLiteral("unknown")).toBool() && !change.isReplay()
        && newestReadOf(this) < change.write())
        markReadsChanged();
}

void BXCustomViewController::markReadsChanged()
{
    // After the write's sender has handled its outcome (stored the profile, removed its row, said
    // its failure); a hidden screen asks as it next starts to appear.
    m_readsChanged = true;
    if (isVisible())
        MainQueue::async(this, [this] {
            if (std::exchange(m_readsChanged, false))
                readsChanged();
        });
}

QWidget *BXCustomViewController::createStandardBackView()
{
    QWidget *v = BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                              "BXleftNavButtonClicked");
    v->setObjectName(QStringLiteral("standardBackView"));
    if (auto *b = v->findChild<UIButton *>(QStringLiteral("leftNavButton")))
        b->setObjectName(QStringLiteral("standardBackButton"));
    return v;
}

// Every screen that can go back shows a way back, whatever its own build put on the
// bar: one with an empty left side gets the standard button (a screen that sets its
// own later replaces it).
void BXCustomViewController::ensureBackButton()
{
    if (!m_bar || !canGoBack())
        return;
    if (m_bar->m_LeftView() || m_bar->m_btnLeft())
        return;
    m_bar->setLeftView(createStandardBackView(), nullptr);
}

QWidget *BXCustomViewController::backItem()
{
    if (!canGoBack() || !m_bar)
        return nullptr;
    // A screen that hides the shared bar draws its own, with its way back where the bar has
    // it: a left nav view on the screen's view.
    if (m_bar->isHidden()) {
        QWidget *own = view()->findChild<QWidget *>(QStringLiteral("leftNavView"), Qt::FindDirectChildrenOnly);
        return own ? own->findChild<UIButton *>() : nullptr;
    }
    UIButton *button = m_bar->m_btnLeft();
    // The left view may be the button itself (a close button that saves on the way out).
    if (!button)
        button = qobject_cast<UIButton *>(m_bar->m_LeftView());
    if (!button && m_bar->m_LeftView())
        button = m_bar->m_LeftView()->findChild<UIButton *>();
    return button;
}

bool BXCustomViewController::navigateBack(bool animated)
{
    if (!canGoBack())
        return false;
    auto *button = qobject_cast<UIButton *>(backItem());
    if (button && button->isEnabled() && UI::isVisibleInTree(button)) {
        button->click();
        return true;
    }
    return UIViewController::navigateBack(animated);
}

// ---------------------------------------------------------------- bar

void BXCustomViewController::setNaviBarTitle(const QString &text)
{
    if (m_bar)
        m_bar->setTitle(text);
}
void BXCustomViewController::setNaviBarLeftBtn(QWidget *view, UIButton *button)
{
    if (m_bar)
        m_bar->setLeftView(view, button);
}
void BXCustomViewController::setNaviBarRightBtn(QWidget *view, UIButton *button)
{
    if (m_bar)
        m_bar->setRightBtn(view, button);
}
void BXCustomViewController::setNaviBarCenterBtn(QWidget *view, UIButton *button)
{
    if (m_bar)
        m_bar->setCenterBtn(view, button);
}
void BXCustomViewController::setNaviBarTitleframe(double dx)
{
    if (m_bar)
        m_bar->setlabeltitleframe(dx);
}
void BXCustomViewController::setTitleframeWidth(double w)
{
    if (m_bar)
        m_bar->setTitleframeWidth(w);
}
void BXCustomViewController::setNarBarviewColorbg(const QColor &c)
{
    if (m_bar)
        m_bar->setNarviewColorbg(c);
}
void BXCustomViewController::setNarBarviewImagebg(const QPixmap &image)
{
    if (m_bar)
        m_bar->setNarImagebg(image);
}
void BXCustomViewController::naviBarAddCoverView(QWidget *view)
{
    if (m_bar && view)
        m_bar->showCoverView(view, true);
}
void BXCustomViewController::naviBarAddCoverViewOnTitleView(QWidget *view)
{
    if (m_bar && view)
        m_bar->showCoverViewOnTitleView(view);
}
void BXCustomViewController::naviBarRemoveCoverView(QWidget *view)
{
    if (m_bar)
        m_bar->hideCoverView(view);
}
void BXCustomViewController::hideNaviBar(bool hide)
{
    if (m_bar)
        m_bar->setHidden(hide);
}
void BXCustomViewController::bringNaviBarToTopmost()
{
    if (m_bar)
        m_bar->raise();
}
void BXCustomViewController::setNarLineLabelColor(const QColor &c)
{
    if (m_barLine)
        UI::setBackgroundColor(m_barLine, c);
}
double BXCustomViewController::GetviewNaviBarHeight() const { return m_bar ? UI::frame(m_bar).height() : 0; }

void BXCustomViewController::showOrHiddenviewNaviBar(bool show)
{
    if (!m_bar)
        return;
    QPointer<BXCustomNaviBarView> bar(m_bar);
    const QRectF start = UI::frame(bar);
    const double targetY = show ? 0 : -start.height();
    UI::animate(
        this, 0.3,
        [bar, start, targetY](double t) {
            if (bar)
                UI::setFrame(bar, QRectF(start.x(), start.y() + (targetY - start.y()) * t, start.width(), start.height()));
        },
        {}, UI::Curve::EaseOut);
}

void BXCustomViewController::setSystemNavigationnarHidden(bool hidden)
{
    UINavigationController *nav = navigationController();
    if (!nav)
        return;
    if (UIView *bar = nav->navigationBar()) {
        if (hidden)
            bar->lower();
        else
            bar->raise();
    }
}

// ---------------------------------------------------------------- messages

void BXCustomViewController::showProgressHUDString(const QString &text)
{
    showProgressHUDString(text, static_cast<QWidget *>(UIApplication::firstWindow()));
}

namespace {
// Keeps a brief message on screen for its full time: when the screen's view goes
// (popped, dismissed) the message moves onto the window instead of going with it.
class HudKeeper : public QObject
{
public:
    HudKeeper(UIProgressHUD *hud, QWidget *view, UIWindow *window)
        : QObject(hud), m_hud(hud), m_view(view), m_window(window)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_view && e->type() == QEvent::Hide && m_hud && m_window && !m_hud->isHiding()) {
            m_view->removeEventFilter(this);
            m_hud->moveToView(m_window);
        }
        return false;
    }

private:
    QPointer<UIProgressHUD> m_hud;
    QPointer<QWidget> m_view;
    QPointer<UIWindow> m_window;
};
}

void BXCustomViewController::showProgressHUDString(const QString &text, QWidget *oblveView)
{
    // What a read Quiv asked by itself brought (a refusal, a lost connection) is not the user's news.
    if (BXReads::handingQuietly())
        return;
    // A write whose answer never came is said where the user wrote it, by the row or the control
    // that waits for it (BXChanges::showRowWaiting, showWaiting), for as long as nobody knows: no
    // brief message over it. The rows drawn as the write was announced unknown are laid out at the
    // next turn, so that is where it looks; with no note saying it, the brief message says it.
    if (BXUnknownWrites::isOutcomeText(text)) {
        if (BXChanges::notesSay(view(), text))
            return;
        QPointer<BXCustomViewController> self(this);
        QPointer<QWidget> window(oblveView);
        QMetaObject::invokeMethod(
            this,
            [self, text, window] {
                if (!self)
                    return;
                self->layoutPass();
                if (!BXChanges::notesSay(self->view(), text))
                    self->showBriefMessage(text, window);
            },
            Qt::QueuedConnection);
        return;
    }
    showBriefMessage(text, oblveView);
}

void BXCustomViewController::showBriefMessage(const QString &text, QWidget *oblveView)
{
    UIView *v = view();
    UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(v, true);
    hud->setMode(UIProgressHUD::Mode::Text);
    hud->setLabelText(text);
    UIWindow *window = UIApplication::windowOf(v);
    if (!window && oblveView)
        window = UIApplication::windowOf(oblveView);
    if (window)
        new HudKeeper(hud, v, window);
    hud->hide(true, 2.0);
}

void BXCustomViewController::showSynProgressHUDString(const QString &text, double seconds, std::function<void()> completion)
{
    UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(UIProgressHUD::Mode::Text);
    hud->setLabelText(text);
    if (completion)
        hud->setCompletionBlock(std::move(completion));
    hud->hide(true, seconds);
}

void BXCustomViewController::showProgressHUDString(const QString &text, double seconds)
{
    showSynProgressHUDString(text, seconds, {});
}

UIProgressHUD *BXCustomViewController::spinnerOnView(const QString &title, const QString &message)
{
    UIView *v = view();
    UIProgressHUD::hideHUDForView(v, false);
    auto *hud = UIProgressHUD::showHUDAddedTo(v, false);
    hud->setMode(UIProgressHUD::Mode::Indeterminate);
    hud->setSquare(true);
    hud->setLabelText(title);
    hud->setDetailsLabelText(message);
    return hud;
}

void BXCustomViewController::showLoadingClearcolorWithTitle(const QString &title, const QString &message)
{
    spinnerOnView(title, message);
}

void BXCustomViewController::showLoadingWithTitle(const QString &title, const QString &message)
{
    showLoadingWithTitleSety(title, message, 0, UI::screenBounds());
}

void BXCustomViewController::showLoadingWithTitleSety(const QString &title, const QString &message, double,
                                                      const QRectF &frame)
{
    UIView *v = view();
    if (!m_cover) {
        auto *cover = new UIView(frame);
        cover->setObjectName(QStringLiteral("loadingCover"));
        cover->setBackgroundColor(Qt::white);
        m_cover = cover;
    }
    UI::setAlpha(m_cover, 1.0);
    UI::addSubview(v, m_cover);
    UIProgressHUD *hud = spinnerOnView(title, message);
    hud->moveToView(m_cover);
}

void BXCustomViewController::showLoadingOnlyWithTitle(const QString &title, const QString &message)
{
    UIView *v = view();
    auto *hud = UIProgressHUD::showHUDAddedTo(v, true);
    hud->setMode(UIProgressHUD::Mode::Indeterminate);
    hud->setSquare(true);
    hud->setMinSize(QSizeF(150, 150));
    hud->setColor(QColor(255, 0, 0));
    hud->setLabelText(title);
    hud->setDetailsLabelText(message);
}

bool BXCustomViewController::passesCheck(const QString &failure)
{
    if (failure.isEmpty())
        return true;
    showProgressHUDString(failure);
    return false;
}

BXSysFailureBlock BXCustomViewController::sysFailureMessage()
{
    QPointer<BXCustomViewController> self(this);
    return [self](int, const QString &info) {
        if (!self)
            return;
        self->removLoadingMessage();
        if (!info.isEmpty())
            self->showProgressHUDString(info);
    };
}

BXHttpFailureBlock BXCustomViewController::httpFailureMessage(const QString &fixedText)
{
    QPointer<BXCustomViewController> self(this);
    return [self, fixedText](const QString &text) {
        if (!self)
            return;
        self->removLoadingMessage();
        // A write whose outcome is unknown is never said to have failed; one that could not be kept
        // (and was not sent) says so as it stands.
        if (BXUnknownWrites::isOutcomeText(text) || text == OutboxStore::notKeptText())
            self->showProgressHUDString(text);
        else if (!text.isEmpty())
            self->showProgressHUDString(fixedText.isEmpty() ? text : fixedText);
    };
}

namespace {
// The loading message is a spinner; brief text messages (a refusal's info, "删除成功") keep their time.
void hideSpinners(QWidget *view)
{
    if (!view)
        return;
    for (UIProgressHUD *h : view->findChildren<UIProgressHUD *>(Qt::FindDirectChildrenOnly))
        if (h->mode() != UIProgressHUD::Mode::Text)
            h->hide(true);
}
}

void BXCustomViewController::removLoadingMessage()
{
    UIView *v = view();
    QPointer<UIView> cover = m_cover;
    if (cover && cover->parentWidget() == v) {
        QPointer<BXCustomViewController> self(this);
        UI::animate(
            this, 0.5, [cover](double t) {
                if (cover)
                    UI::setAlpha(cover, 1.0 - t);
            },
            [self, cover]() {
                if (cover)
                    UI::removeFromSuperview(cover);
                if (!self)
                    return;
                if (self->m_cover == cover)
                    self->m_cover = nullptr;
                hideSpinners(self->view());
            });
        return;
    }
    if (cover)
        UI::removeFromSuperview(cover);
    m_cover = nullptr;
    hideSpinners(v);
}

// ---------------------------------------------------------------- overlays

BXLaunchView *BXCustomViewController::overlayWithTag(int tag) const
{
    if (!isViewLoaded())
        return nullptr;
    return qobject_cast<BXLaunchView *>(UI::viewWithTag(const_cast<BXCustomViewController *>(this)->view(), tag));
}

void BXCustomViewController::createListNullview(const QString &text, const QRectF &frame, const QPixmap &promptImage)
{
    createListNullview(text, frame, promptImage, nullptr);
}

void BXCustomViewController::createListNullview(const QString &text, const QRectF &frame, const QPixmap &promptImage,
                                                QWidget *underView)
{
    BXLaunchView *overlay = overlayWithTag(kNullListTag);
    if (!overlay) {
        overlay = new BXLaunchView(frame);
        overlay->setObjectName(QStringLiteral("listNullView"));
        overlay->setTag(kNullListTag);
        UI::addSubview(underView ? underView : view(), overlay);
    }
    overlay->setBackgroundColor(Qt::white);
    overlay->setFrame(frame);
    overlay->RemoveNullListView();
    overlay->RemoveDefaultImage();
    overlay->RemoveHttpErrorImage();
    overlay->addNullListView(promptImage, text);
    overlay->raise();
}

void BXCustomViewController::RemoveListNullview()
{
    if (BXLaunchView *o = overlayWithTag(kNullListTag))
        UI::removeFromSuperview(o);
}

bool BXCustomViewController::showFailureInEmptyList(const QString &text, UITableView *list)
{
    bool empty = true;
    for (int s = 0; list && empty && s < list->numberOfSections(); ++s)
        empty = list->numberOfRowsInSection(s) == 0;
    return showFailureInEmptyList(text, list, empty);
}

bool BXCustomViewController::showFailureInEmptyList(const QString &text, UITableView *list, bool listIsEmpty)
{
    if (!list || !listIsEmpty || text != HttpClient::tooLargeText())
        return false;
    createListNullview(text, UI::bounds(list), QPixmap(), list);
    return true;
}

void BXCustomViewController::Loadinghttperrorview(const QString &text, const QRectF &frame, QObject *target,
                                                  const char *action)
{
    const QString shown = text.isEmpty() ? QStringLiteral("网络异常，加载失败") : text;
    BXLaunchView *overlay = overlayWithTag(kHttpErrorTag);
    if (!overlay) {
        overlay = new BXLaunchView(frame);
        overlay->setObjectName(QStringLiteral("httpErrorView"));
        overlay->setTag(kHttpErrorTag);
        overlay->setBackgroundColor(BXColorUtil::colorWithHexString(QStringLiteral("eff3f8")));
        UI::addSubview(view(), overlay);
    }
    overlay->RemoveNullListView();
    overlay->RemoveDefaultImage();
    overlay->RemoveHttpErrorImage();
    overlay->addHttpErrorImage(QPixmap(), shown, target, action);
    overlay->raise();
}

void BXCustomViewController::Loadinghttperrorview(const QString &text, const QRectF &frame, std::function<void()> reload)
{
    Loadinghttperrorview(text, frame, nullptr, nullptr);
    if (BXLaunchView *overlay = overlayWithTag(kHttpErrorTag))
        if (auto *button = overlay->findChild<UIButton *>(QStringLiteral("reloadButton")))
            button->addAction(std::move(reload));
}

void BXCustomViewController::Removehttperrorview()
{
    if (BXLaunchView *o = overlayWithTag(kHttpErrorTag))
        UI::removeFromSuperview(o);
}

void BXCustomViewController::showFirstLoadFailed(const QString &text, const QRectF &frame, std::function<void()> reload)
{
    QPointer<BXCustomViewController> self(this);
    Loadinghttperrorview(text, frame, [self, reload] {
        if (!self)
            return;
        self->Removehttperrorview();
        if (reload)
            reload();
    });
    bringNaviBarToTopmost();
}

void BXCustomViewController::showRecordGone(const QString &text, const QRectF &frame)
{
    Removehttperrorview();
    RemoveListNullview();
    auto *gone = view()->findChild<BXLaunchView *>(QStringLiteral("recordGoneView"));
    if (!gone) {
        gone = new BXLaunchView(frame);
        gone->setObjectName(QStringLiteral("recordGoneView"));
        UI::addSubview(view(), gone);
    }
    gone->setBackgroundColor(Qt::white);
    gone->setFrame(frame);
    gone->RemoveNullListView();
    gone->addNullListView(UIImage::named(QStringLiteral("icon_jiazai_logo")), text);
    // The service's sentence whole, however long, on as many lines as it takes.
    if (auto *label = gone->findChild<UILabel *>(QStringLiteral("nullListLabel"))) {
        const QRectF f = UI::frame(label);
        label->setNumberOfLines(0);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        UI::setFrame(label, QRectF(20, f.y(), frame.width() - 40, std::max(f.height(), frame.height() - f.y() - 20)));
    }
    gone->show();
    gone->raise();
    bringNaviBarToTopmost();
}

QString BXCustomViewController::encodeToPercentEscapeString(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void BXCustomViewController::jumpWithAction(const BXActionPtr &action)
{
    BXShellHooks::runJumpWithAction(this, action);
}
