/*
 * Replaces the base tab controller's plain bar with a BXTabBar and builds one BXTabBarItem per
 * view controller. It keeps the bar's selected item and the base selectedIndex in step. layoutBar
 * is where all geometry is set: it pins the bar to the bottom of the view (or just below it when
 * hidden), sizes the selected controller's view and a navigation stack's top screen, and then
 * raises the bar. Loading, selection, layout passes, finished pushes or pops and hide/show slides
 * all run it. As the bar's delegate, the controller decides each touch through login and
 * pasteboard checks, the outer delegate and the re-touch pop-to-root.
 */
#include "Source/Views/TabBarController/BXTabBarController.h"

#include "AppDelegate/AppDelegate.h"
#include "Source/Views/PublicController/UIViewControllerNavigation.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Category/BXLocalized.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"

namespace {
// A screen still to be built takes its frame as it appears; a resize now would build it
// before its viewWillAppear is over.
bool built(UIViewController *vc)
{
    auto *screen = qobject_cast<BXCustomViewController *>(vc);
    // Any controller that is not a BXCustomViewController counts as built.
    return !screen || screen->hasBeenAppear();
}
}

// Shown by tabBarShouldSelectItemAtIndex when index 2 is touched while the pasteboard string is
// empty.
const QString BXTabBarController::kNoCopiedLinkText = QStringLiteral("请先复制想要的文章链接~");

BXTabBarController::BXTabBarController(QObject *parent)
    : UITabBarController(parent)
{
    AppDelegate::loadResources();
}

BXTabBarController::~BXTabBarController() = default;

BXTabBar *BXTabBarController::tabBar()
{
    // The result of view() is discarded. The call is there to load the view, which is where m_bar
    // is created; before that m_bar is null.
    view();
    return m_bar;
}

void BXTabBarController::viewDidLoad()
{
    UITabBarController::viewDidLoad();
    // The plain bar of the base stays out of sight; ours is drawn instead.
    if (UIView *plain = UITabBarController::tabBar())
        plain->hide();
    auto *bar = new BXTabBar(view());
    bar->setDelegate(this);
    bar->setBackgroundColor(Qt::transparent);
    bar->setFrame(QRectF()); // no height of its own yet: the layout gives the standard one
    m_bar = bar;
    UI::addSubview(view(), bar);
    QList<BXTabBarItem *> items;
    for (UIViewController *vc : viewControllers()) {
        auto *item = new BXTabBarItem();
        // An untitled container takes its first child's title, for example a navigation stack
        // whose root screen carries the name.
        item->setTitle(vc->title().isEmpty() && !vc->childViewControllers().isEmpty()
                           ? vc->childViewControllers().first()->title()
                           : vc->title());
        items << item;
    }
    bar->setItems(items);
    // Before controllers are set, selectedIndex may be -1 or past the end, so it is range-checked
    // before it is used as an index.
    if (selectedIndex() >= 0 && selectedIndex() < items.size())
        bar->setSelectedItem(items[selectedIndex()]);
    layoutBar();
}

void BXTabBarController::setViewControllers(const QList<UIViewController *> &list)
{
    UITabBarController::setViewControllers(list);
    // A screen shown after a push or a pop takes the height the tab has now, not the one
    // the stack had when the move began.
    for (UIViewController *vc : list)
        if (auto *nav = qobject_cast<UINavigationController *>(vc))
            connect(nav, &UINavigationController::didShowViewController, this, [this] { layoutBar(); });
    // Before viewDidLoad there is no bar. viewDidLoad later builds the items from
    // viewControllers() itself.
    if (!m_bar)
        return;
    QList<BXTabBarItem *> items;
    for (UIViewController *vc : list) {
        auto *item = new BXTabBarItem();
        item->setTitle(vc->title().isEmpty() && !vc->childViewControllers().isEmpty()
                           ? vc->childViewControllers().first()->title()
                           : vc->title());
        items << item;
    }
    m_bar->setItems(items);
    if (!items.isEmpty())
        m_bar->setSelectedItem(items.first());
    layoutBar();
}

void BXTabBarController::setSelectedIndex(int index)
{
    // Out-of-range indexes, including -1, are ignored entirely, so neither the base nor the bar
    // changes.
    if (index < 0 || index >= viewControllers().size())
        return;
    UITabBarController::setSelectedIndex(index);
    if (m_bar) {
        const QList<BXTabBarItem *> items = m_bar->items();
        // The bar may hold fewer live items than there are controllers, so the list is checked
        // again here.
        if (index < items.size())
            m_bar->setSelectedItem(items[index]);
    }
    layoutBar();
}

void BXTabBarController::viewWillAppear(bool animated)
{
    UITabBarController::viewWillAppear(animated);
    // Re-applying the current index puts the bar's item back in step and lays it out. The saved
    // hidden state is then applied without a slide.
    setSelectedIndex(selectedIndex());
    setTabBarHidden(m_hidden, false);
}

void BXTabBarController::viewDidLayoutSubviews()
{
    UITabBarController::viewDidLayoutSubviews();
    layoutBar();
}

void BXTabBarController::layoutBar()
{
    if (!m_bar || !isViewLoaded())
        return;
    const QRectF bounds = UI::bounds(view());
    double barHeight = m_bar->frame().height();
    // With no height set yet, 39 points are scaled by screen height over 568. For example, 667
    // gives about 45.8.
    if (barHeight <= 0)
        barHeight = UI::screenHeight() / 568.0 * 39.0;
    double top, contentHeight;
    // A hidden bar sits just below the view's bottom edge, and the content takes the full height.
    if (m_hidden) {
        top = bounds.height();
        contentHeight = bounds.height();
    } else {
        top = bounds.height() - barHeight;
        const double minimum = m_bar->minimumContentHeight() > 0 ? m_bar->minimumContentHeight() : barHeight;
        // A translucent bar lets the content run beneath it. Otherwise the content stops at the
        // smallest item height from the bottom. For example, bounds 568 with minimum 35 gives 533,
        // which is 4 points under the bar's top at 529.
        contentHeight = m_bar->isTranslucent() ? bounds.height() : bounds.height() - minimum;
    }
    m_bar->setFrame(QRectF(0, top, bounds.width(), barHeight));
    if (UIViewController *selected = selectedViewController())
        if (selected->isViewLoaded()) {
            UI::setFrame(selected->view(), QRectF(0, 0, bounds.width(), contentHeight));
            // The stack does not follow its own size: its top screen keeps the tab's full
            // height (its place across a sliding move is left as it is).
            if (auto *nav = qobject_cast<UINavigationController *>(selected))
                if (UIViewController *top = nav->topViewController(); top && top->isViewLoaded() && built(top)) {
                    QRectF f = UI::frame(top->view());
                    f.setSize(QSizeF(bounds.width(), contentHeight));
                    UI::setFrame(top->view(), f);
                }
        }
    // Raised last, because resizing the content views can put them above the bar and its items.
    m_bar->raiseWithItems();
}

void BXTabBarController::setTabBarHidden(bool hidden, bool animated)
{
    m_hidden = hidden;
    // This token identifies the slide. Callbacks of an older slide see a larger m_barMoves and do
    // nothing.
    const int move = ++m_barMoves;
    if (!m_bar)
        return;
    // Showing happens before the slide so the bar is seen moving in. Hiding waits for finish,
    // after the bar has left.
    if (!hidden)
        m_bar->setHidden(false);
    QPointer<BXTabBarController> self(this);
    auto finish = [self] {
        // m_hidden is checked again at the end, so a show that came in meanwhile keeps the bar
        // visible.
        if (self && self->m_bar && self->m_hidden)
            self->m_bar->setHidden(true);
    };
    if (!animated) {
        layoutBar();
        finish();
        return;
    }
    // layoutBar is run only to learn the end frame. The start frame is then restored, so the
    // animation moves y alone, for example from 529 to 568 when hiding.
    const QRectF from = m_bar->frame();
    layoutBar();
    const QRectF to = m_bar->frame();
    m_bar->setFrame(from);
    QPointer<BXTabBar> bar(m_bar);
    UI::animate(
        this, 0.24,
        [self, bar, from, to, move](double t) {
            if (bar && self && self->m_barMoves == move)
                bar->setFrame(QRectF(from.x(), from.y() + (to.y() - from.y()) * t, to.width(), to.height()));
        },
        [self, finish, move] {
            if (!self || self->m_barMoves != move)
                return;
            // A last full layout settles both content and bar at the final state.
            self->layoutBar();
            finish();
        });
}

int BXTabBarController::indexForViewController(UIViewController *vc) const
{
    const QList<UIViewController *> list = viewControllers();
    if (!vc)
        return -1;
    // A screen inside a navigation stack is found through its stack, since only the stacks are in
    // the list.
    UIViewController *probe = vc->navigationController() ? vc->navigationController() : vc;
    return int(list.indexOf(probe));
}

BXTabBarController *BXTabBarController::bx_tabBarController(UIViewController *vc)
{
    // Walks up the parent chain from the screen itself and returns the first BXTabBarController it
    // meets.
    for (UIViewController *c = vc; c; c = c->parentViewController())
        if (auto *tabs = qobject_cast<BXTabBarController *>(c))
            return tabs;
    return nullptr;
}

bool BXTabBarController::tabBarShouldSelectItemAtIndex(BXTabBar *, int index)
{
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    const bool active = account && account->active();
    // Index 3 needs an active account. Index 2 needs an active account and also a non-empty
    // pasteboard string.
    if (index == 3 && !active) {
        showLoginGate(this);
        return false;
    }
    if (index == 2) {
        if (!active) {
            showLoginGate(this);
            return false;
        }
        if (AppDelegate::shared()->pasteboardStr().isEmpty()) {
            AppDelegate::shared()->showProgressString(kNoCopiedLinkText);
            return false;
        }
    }
    const QList<UIViewController *> list = viewControllers();
    if (index < 0 || index >= list.size())
        return false;
    // The outer delegate can still refuse after the built-in checks pass.
    if (m_delegate && !m_delegate->tabBarControllerShouldSelectViewController(this, list[index]))
        return false;
    // Touching the selected tab again returns false, so nothing is reselected. A stack deeper than
    // its root is popped back to its root.
    if (index != selectedIndex())
        return true;
    if (auto *nav = qobject_cast<UINavigationController *>(list[index])) {
        const QList<UIViewController *> stack = nav->viewControllers();
        if (!stack.isEmpty() && nav->topViewController() != stack.first())
            nav->popToRootViewController(true);
    }
    return false;
}

void BXTabBarController::tabBarDidSelectItemAtIndex(BXTabBar *, int index)
{
    const QList<UIViewController *> list = viewControllers();
    if (index < 0 || index >= list.size())
        return;
    AppDelegate::shared()->setViewwillAppearbool(true);
    setSelectedIndex(index);
    if (m_delegate)
        m_delegate->tabBarControllerDidSelectViewController(this, selectedViewController());
}

void BXTabBarController::showLoginGate(UIViewController *presenter)
{
    // The account store is waited for (another program holds it) or cannot be used: whoever is signed
    // in is not known here, and a sign-in could not be kept. Said instead of a login.
    if (const QString store = BXCDataHelper::sharedInstance()->storeStateText(); !store.isEmpty()) {
        // When the store reports a state, only that text is shown and no sign-in alert appears.
        AppDelegate::shared()->showProgressString(store);
        return;
    }
    // Quiv holds no account, but an account write's outcome is unknown: the service may hold a
    // sign-in, so it is asked (the screens follow its word).
    BXCDataHelper::askForAccount();
    QPointer<UIViewController> weak(presenter);
    auto *alert = new UIAlertView(QString(), BXLocalizedString("no_login_title"), nullptr, QStringLiteral("取消"),
                                  {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("loginGate"));
    showWithCompletionHandler(alert, [weak](int index) {
        // Only button index 1, the single button after cancel, opens the login screen. Nothing
        // happens if the presenter has been destroyed.
        if (index != 1 || !weak)
            return;
        auto *login = new QVLoginViewController();
        login->setBxLoginBackType(0);
        ::BXpushViewController(weak, login);
    });
}
