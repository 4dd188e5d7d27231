/*
 * Exercises the screen base class and the pieces it builds on: the custom navigation bar, the
 * launch view's placeholders, the base view's load-failed overlay, brief messages and spinners,
 * and the push, present and back rules. CountingScreen counts builds and reloadData calls.
 * ActivityPage derives from a local class named BXWebViewController, which gets the load-failed
 * overlay as its root view, and lays a full-screen button under it to show whether taps pass the
 * overlay. Tests set BXShellHooks functions to choose the reachability status and to count launch
 * reruns; cleanup clears them because they capture test locals. The scheduler's time scale starts
 * at 0, and timed tests raise it so that, for example, 0.002 turns 5 s into 10 ms.
 */
#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/BXShellHooks.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QtTest>

namespace {
// A screen that counts its builds and offers a reload action.
class CountingScreen : public BXCustomViewController
{
    Q_OBJECT
public:
    // Incremented by each viewHasBeenLoad call; the tests expect exactly one per screen.
    int builds = 0;
    // Counted by reloadData, which is Q_INVOKABLE so the error overlay can call it by name as
    // "reloadData".
    int reloads = 0;
    Q_INVOKABLE void reloadData() { ++reloads; }

protected:
    void viewDidLoad() override
    {
        BXCustomViewController::viewDidLoad();
        // The back item is given no target, only the action name; the back tests rely on that name
        // reaching the screen through the responder chain.
        setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal("icon_fanhui", nullptr, "BXleftNavButtonClicked"),
                          nullptr);
    }
    void viewHasBeenLoad() override
    {
        ++builds;
        // Checks that a layout pass triggered during the build does not start another build.
        view()->layoutIfNeeded(); // a layout pass inside the build does not build again
    }
};

// Named like the web page screen: it gets the load-failed overlay as its root view.
class BXWebViewController : public BXCustomViewController
{
    Q_OBJECT
};
// Turns the overlay on in viewDidLoad, so the overlay is up at first appearance when the
// reachability hook reports offline.
class ActivityPage : public BXWebViewController
{
    Q_OBJECT
public:
    int contentTaps = 0;

protected:
    void viewDidLoad() override
    {
        BXWebViewController::viewDidLoad();
        noNetworkView()->setDisplayNoInternetView(true);
    }
    void viewHasBeenLoad() override
    {
        auto *content = new UIButton(view());
        content->setObjectName("pageContent");
        // Fills the screen below the 64-point bar, so a tap at (160, 300) lands on it unless the
        // overlay is above.
        content->setFrame(QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64));
        content->addAction([this] { ++contentTaps; });
        content->show();
    }
};

// Finds the button that createLeftNavViewNormal names "leftNavButton" inside the screen's bar.
UIButton *backButton(BXCustomViewController *s)
{
    return s->m_viewNaviBar()->findChild<UIButton *>("leftNavButton");
}
}

class ScreensTest : public QObject
{
    Q_OBJECT
private slots:
    // The 320 by 568 screen is what the frame checks below assume, such as a 320 by 64 bar.
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
        UI::setScreenSize(QSize(320, 568));
    }
    void cleanup()
    {
        // The hooks tests install may hold their locals.
        BXShellHooks::reachabilityStatus = {};
        BXShellHooks::requestHttpSwitchMain = {};
        BXShellHooks::setViewwillAppearbool = {};
        BXShellHooks::viewwillAppearbool = {};
        // Puts back the 375 by 667 size used by other tests.
        UI::setScreenSize(QSize(375, 667));
    }

    // ------------------------------------------------------------ bar

    void barSidesHoldAViewOrAButton()
    {
        // On the 320-wide screen the title spans x 70 to 250, and the right button frame starts at
        // x 236.
        BXCustomNaviBarView bar(QRectF(QPointF(0, 0), BXCustomNaviBarView::barSize()), 1);
        QCOMPARE(UI::frame(&bar), QRectF(0, 0, 320, 64));
        QCOMPARE(UI::frame(bar.m_labelTitle()), QRectF(70, 27, 180, 30));
        QCOMPARE(BXCustomNaviBarView::rightBtnFrame(), QRectF(236, 0, 64, 64));
        QVERIFY(bar.m_ViewBg() && !bar.m_imgViewBg());

        // A view with an empty frame gets the default left slot (0, 20, 66, 44); a view with its
        // own frame keeps it.
        auto *zero = new UIView;
        bar.setLeftView(zero, nullptr);
        QCOMPARE(UI::frame(zero), QRectF(0, 20, 66, 44));
        auto *own = new UIView(QRectF(5, 25, 40, 30));
        bar.setRightBtn(own, nullptr);
        QCOMPARE(UI::frame(own), QRectF(5, 25, 40, 30));
        auto *centre = new UIView;
        bar.setCenterBtn(centre, nullptr);
        // The centre slot fills what the two 66-point side slots leave: 320 − 2 × 66 = 188.
        QCOMPARE(UI::frame(centre), QRectF(66, 20, 188, 44));

        // A button after a view takes the view off the bar, and the reverse.
        QPointer<UIView> oldView(zero);
        UIButton *b = BXCustomNaviBarView::createLeftNaviBarBtnByTitle("取消", QSizeF(50, 30), nullptr, "x");
        // A 50 by 30 title button sits 15 from the left, at y 27, so its bottom is at 57 inside
        // the 64-point bar.
        QCOMPARE(b->frame(), QRectF(15, 27, 50, 30));
        bar.setLeftView(nullptr, b);
        QVERIFY(!oldView || oldView->parentWidget() != &bar);
        QCOMPARE(bar.m_btnLeft(), b);
        QCOMPARE(bar.m_LeftView(), nullptr);
        QVERIFY(b->isExclusiveTouch());
        QPointer<UIButton> oldButton(b);
        auto *v2 = new UIView;
        bar.setLeftView(v2, b); // the button argument is ignored with a view
        QVERIFY(!oldButton || oldButton->parentWidget() != &bar);
        QCOMPARE(bar.m_btnLeft(), nullptr);

        // Hiding the original items touches buttons and the title only.
        UIButton *rb = BXCustomNaviBarView::createRightNaviBarBtnByTitle("完成", QSizeF(50, 30), nullptr, "x", 14);
        // Mirrors the left button: 320 − 50 − 15 = 255.
        QCOMPARE(rb->frame(), QRectF(320 - 50 - 15, 27, 50, 30));
        QVERIFY(rb->adjustsTitleToFit());
        // With 14 as the last argument, the title may shrink down to 8/14 of its size, about 0.57.
        QCOMPARE(rb->minimumTitleScale(), 8.0 / 14.0);
        bar.setRightBtn(nullptr, rb);
        // Hides the right button and the title, but not the left view v2.
        bar.hideOriginalBarItem(true);
        QVERIFY(rb->isHidden());
        QVERIFY(bar.m_labelTitle()->isHidden());
        QVERIFY(!v2->isHidden());
        bar.hideOriginalBarItem(false);

        // A cover over the title hides the title only; taking it away brings all back.
        QWidget search;
        auto *field = new UIView(&search);
        // The cover is moved onto the bar, though it was made inside `search`, and takes the
        // title's frame.
        bar.showCoverViewOnTitleView(field);
        QCOMPARE(field->parentWidget(), &bar);
        QCOMPARE(UI::frame(field), UI::frame(bar.m_labelTitle()));
        QVERIFY(bar.m_labelTitle()->isHidden());
        QVERIFY(!rb->isHidden());
        bar.hideCoverView(field);
        QVERIFY(!bar.m_labelTitle()->isHidden());
        QVERIFY(field->isHidden());
        // A cover over the whole bar fades in and hides the button items.
        bar.showCoverView(field, true);
        QVERIFY(rb->isHidden());
        QCOMPARE(UI::alpha(field), 1.0);
        bar.showCoverView(nullptr, true);
    }

    void longTitleIsCut()
    {
        BXCustomNaviBarView bar(QRectF(0, 0, 320, 64), 1);
        // The title frame stays 180 wide despite this call, so the long title is cut with an
        // ellipsis.
        bar.setTitleframeWidth(50);
        const QString title = QString("很长的标题").repeated(10);
        bar.setTitle(title);
        QCOMPARE(UI::frame(bar.m_labelTitle()).width(), 180.0);
        QVERIFY(bar.m_labelTitle()->visibleText().size() < title.size());
        QVERIFY(bar.m_labelTitle()->visibleText().endsWith(QChar(0x2026)));
        // Shifts the title's x by the given amount: 70 − 20 = 50.
        bar.setlabeltitleframe(-20);
        QCOMPARE(UI::frame(bar.m_labelTitle()).x(), 50.0);
    }

    // ------------------------------------------------------------ launch view

    void launchAnimationGeometry()
    {
        // Loads the 22 frames named Launch_image_01.png to Launch_image_22.png; %02d pads the
        // number to two digits.
        BXLaunchView launch(UI::screenBounds());
        QList<QPixmap> frames;
        for (int i = 1; i <= 22; ++i)
            frames << UIImage::named(QString::asprintf("Launch_image_%02d.png", i));
        UIImageView *anim = launch.InstallDefaultAnimationImages(frames);
        QVERIFY(!anim->isAnimating());
        // Installing does not start the animation; it runs once in 1.1 s inside a container tagged
        // 1002, which RemoveDefaultImage takes away.
        QCOMPARE(UI::frame(anim), QRectF(0, 80, 320, 320));
        QCOMPARE(anim->animationDuration(), 1.1);
        QCOMPARE(anim->animationRepeatCount(), 1);
        QCOMPARE(UI::tag(anim->parentWidget()), 1002);
        auto *bottom = launch.findChild<UIImageView *>("launchBottomImage");
        const QRectF bf = UI::frame(bottom);
        QCOMPARE(bf.x(), 60.0);
        QCOMPARE(bf.width(), 200.0);
        QVERIFY(qAbs(bf.height() - 10.14263) < 1e-3);
        QVERIFY(qAbs(bf.y() - 537.572) < 1e-2);
        launch.RemoveDefaultImage();
        QCOMPARE(UI::viewWithTag(&launch, 1002), nullptr);
        launch.RemoveDefaultImage(); // nothing there: nothing happens
    }

    void placeholderLayers()
    {
        // With no image the label sits at height / 2 − 64 = 136.
        BXLaunchView v(QRectF(0, 0, 300, 400));
        v.addNullListView(QPixmap(), "暂无内容");
        auto *label = v.findChild<UILabel *>("nullListLabel");
        QCOMPARE(label->text(), QString("暂无内容"));
        QCOMPARE(UI::frame(label), QRectF(0, 400 / 2 - 64, 300, 30));
        QCOMPARE(label->textColor(), QColor(0xb6, 0xb6, 0xb6));
        v.RemoveNullListView();
        const QPixmap img = UIImage::named("icon_no_message.png");
        // With a 100-point image centred at x 100 and y 200 − 64 = 86, the label moves to 86 + 100
        // + 10 = 196.
        v.addNullListView(img, "没有消息");
        auto *iv = v.findChild<UIImageView *>("nullListImage");
        QCOMPARE(UI::frame(iv), QRectF(100, 150 - 64, 100, 100));
        QCOMPARE(UI::frame(v.findChild<UILabel *>("nullListLabel")).y(), 86 + 100 + 10.0);
        v.RemoveNullListView();

        int reloads = 0;
        // The logo lies at x (300 − 90) / 2 = 105 and y 155 − 60 = 95. The label is at 95 + 90 +
        // 27 = 212, and the 110-wide button at x 95 and y 212 + 50 = 262; its click calls the
        // given closure.
        v.addHttpErrorImage("网络异常", [&] { ++reloads; });
        auto *logo = v.findChild<UIImageView *>("httpErrorImage");
        QCOMPARE(UI::frame(logo), QRectF(105, (400 - 90) / 2.0 - 60, 90, 90));
        auto *err = v.findChild<UILabel *>("httpErrorLabel");
        QCOMPARE(UI::frame(err).y(), 95 + 90 + 27.0);
        auto *button = v.findChild<UIButton *>("reloadButton");
        QCOMPARE(button->title(), QString("重新载入"));
        QCOMPARE(button->frame(), QRectF(95, 212 + 50, 110, 34));
        button->click();
        QCOMPARE(reloads, 1);
        v.RemoveHttpErrorImage();
        // The error layer is tagged 1001, and removal leaves nothing with that tag.
        QCOMPARE(UI::viewWithTag(&v, 1001), nullptr);
    }

    // ------------------------------------------------------------ load-failed overlay

    void loadFailedOverlay()
    {
        int status = 0;
        int launches = 0;
        // Status 0 is offline for retry; each call of the launch hook is counted.
        BXShellHooks::reachabilityStatus = [&] { return status; };
        BXShellHooks::requestHttpSwitchMain = [&] { ++launches; };
        BXBaseView base(UI::screenBounds());
        base.setDisplayNoInternetView(true);
        base.layoutIfNeeded();
        QVERIFY(base.isDisplayNoInternetView());
        QVERIFY(!base.reloadView()->isHidden());
        // The reload view fills the screen below the bar: 568 − 64 = 504 high; the image is
        // centred at x (320 − 128) / 2 = 96.
        QCOMPARE(UI::frame(base.reloadView()), QRectF(0, 64, 320, 504));
        QCOMPARE(UI::frame(base.reloadImageView()), QRectF(96, 188 - 32, 128, 128));
        QCOMPARE(base.reloadLabel()->text(), QString("数据加载失败，点击重试"));
        QCOMPARE(UI::backgroundColor(&base), QColor(Qt::white));

        // Offline taps animate and leave the view up; the text comes back after 5 s.
        Scheduler::instance().setTimeScale(0.002); // 5 s = 10 ms
        // Offline, a retry shows "加载中..." and plays a 17-frame animation; a second retry leaves
        // the frame index as it was.
        base.retry();
        QCOMPARE(base.reloadLabel()->text(), QString("加载中..."));
        QVERIFY(base.reloadImageView()->isAnimating());
        QCOMPARE(base.reloadImageView()->animationImages().size(), 17);
        const int frame = base.reloadImageView()->currentFrameIndex();
        base.retry(); // the running animation goes on
        QCOMPARE(base.reloadImageView()->currentFrameIndex(), frame);
        QCOMPARE(launches, 0);
        // After the 5 s timeout, 10 ms at this scale, the failed text returns and the overlay
        // stays up.
        QTRY_COMPARE(base.reloadLabel()->text(), QString("数据加载失败，点击重试"));
        QVERIFY(!base.reloadImageView()->isAnimating());
        QVERIFY(base.isDisplayNoInternetView());

        // Back online: the tap hides the view and reruns the launch step.
        status = 1;
        // Online, retry calls the launch hook once and takes the overlay down.
        base.retry();
        QCOMPARE(launches, 1);
        QVERIFY(!base.isDisplayNoInternetView());
        QVERIFY(!base.reloadImageView()->isAnimating());

        // An empty text falls back to "加载中...".
        base.setReloadText("");
        QCOMPARE(base.reloadLabel()->text(), QString("加载中..."));
        base.setReloadText("重试");
        QCOMPARE(base.reloadLabel()->text(), QString("重试"));
    }

    // ------------------------------------------------------------ screen base

    void buildOnceAndFiveScreensGetTheOverlay()
    {
        UIWindow window;
        auto *screen = new CountingScreen;
        window.setRootViewController(new UINavigationController(screen));
        window.makeKeyAndVisible();
        // One build on first appearance; the layout pass and the frame change that follow do not
        // rebuild.
        QCOMPARE(screen->builds, 1);
        QVERIFY(screen->hasBeenAppear());
        screen->layoutPass();
        UI::setFrame(screen->view(), QRectF(0, 0, 568, 320)); // as after a rotation
        QCOMPARE(screen->builds, 1);
        // CountingScreen gets no overlay; only screens like ActivityPage do.
        QCOMPARE(screen->noNetworkView(), nullptr);
        QCOMPARE(screen->view()->backgroundColor(), QColor(242, 242, 242));
        QCOMPARE(screen->GetviewNaviBarHeight(), 64.0);
        auto *line = screen->m_viewNaviBar()->findChild<UILabel *>("naviBarBottomLine");
        // The bar's bottom line is the last point row of the 64-point bar, at 45% alpha.
        QCOMPARE(UI::frame(line), QRectF(0, 63, 320, 1));
        QCOMPARE(UI::alpha(line), 0.45);
        QVERIFY(screen->p_PullingTableKit_Enable());

        // Offline, one of the five screens shows the reload view below the bar, over its content.
        int status = 0;
        BXShellHooks::reachabilityStatus = [&] { return status; };
        // The launch hook does nothing here; only the overlay's state is checked.
        BXShellHooks::requestHttpSwitchMain = [] {};
        UIWindow w2;
        auto *web = new ActivityPage;
        w2.setRootViewController(new UINavigationController(web));
        w2.makeKeyAndVisible();
        QVERIFY(web->noNetworkView());
        // For this kind of screen the overlay is the root view, and the bar lies inside it.
        QCOMPARE(static_cast<QWidget *>(web->noNetworkView()), static_cast<QWidget *>(web->view()));
        QCOMPARE(web->m_viewNaviBar()->parentWidget(), web->view());
        QVERIFY(web->noNetworkView()->isDisplayNoInternetView());
        QVERIFY(UI::isVisibleInTree(web->noNetworkView()->reloadView()));
        QWidget *under = w2.childAt(160, 300);
        QVERIFY(under);
        // The tap reaches the overlay, not the content: contentTaps stays 0 and the label turns to
        // "加载中...".
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&w2, QPoint(160, 300)));
        QCOMPARE(web->contentTaps, 0);
        QCOMPARE(web->noNetworkView()->reloadLabel()->text(), QString("加载中..."));
        // Online again: the next layout pass hides it and the content takes the taps.
        status = 1;
        // The reachability check runs on layout, so once online a pass hides the overlay and the
        // same tap reaches the content.
        web->layoutPass();
        QVERIFY(!web->noNetworkView()->isDisplayNoInternetView());
        under = w2.childAt(160, 300);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&w2, QPoint(160, 300)));
        QCOMPARE(web->contentTaps, 1);
    }

    void pushPopAndTheBackRule()
    {
        QStringList flags;
        // Records each value passed to the hook; every push and present in this test passes false.
        BXShellHooks::setViewwillAppearbool = [&](bool on) { flags << (on ? "YES" : "NO"); };
        UIWindow window;
        auto *tabs = new UITabBarController;
        auto *root = new CountingScreen;
        auto *nav = new UINavigationController(root);
        tabs->setViewControllers({nav, new UINavigationController(new CountingScreen)});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        QVERIFY(!tabs->isTabBarHidden());

        auto *second = new CountingScreen;
        root->BXpushViewController(second);
        QCOMPARE(flags, QStringList{"NO"});
        QCOMPARE(nav->topViewController(), second);
        // Pushing onto a tab's stack hides the tab bar; popping back to the root shows it again.
        QVERIFY(tabs->isTabBarHidden()); // hidden on a pushed screen
        QCOMPARE(second->bx_tabBarController(), tabs);
        // The standard back button reaches the screen through the responder chain.
        backButton(second)->click();
        QCOMPARE(nav->topViewController(), root);
        QVERIFY(!tabs->isTabBarHidden());
        // On the root of a tab's stack back does nothing.
        backButton(root)->click();
        QCOMPARE(nav->topViewController(), root);
        QCOMPARE(window.rootViewController(), tabs);

        // On the root of a presented stack back dismisses the stack.
        auto *modal = new CountingScreen;
        auto *modalNav = new UINavigationController(modal);
        root->BXpresentViewController(modalNav);
        QCOMPARE(flags, (QStringList{"NO", "NO"}));
        // The presented stack hangs from the tab controller, not from the screen that presented
        // it.
        QCOMPARE(modal->presentingViewController(), tabs);
        auto *deeper = new CountingScreen;
        modal->BXpushViewControllerNOAnimation(deeper);
        // Pops from deeper back to the modal stack's root before the back tap dismisses the stack.
        deeper->BXleftNavToRootButtonClicked();
        QCOMPARE(modalNav->topViewController(), modal);
        backButton(modal)->click();
        QCOMPARE(root->presentedViewController(), nullptr);

        // A screen outside any stack: push does nothing but still clears the flag.
        auto *loose = new CountingScreen;
        QPointer<CountingScreen> other(new CountingScreen);
        loose->BXpushViewController(other);
        QCOMPARE(flags, (QStringList{"NO", "NO", "NO", "NO"}));
        QCOMPARE(other->navigationController(), nullptr);
        loose->BXleftNavButtonClicked(); // nothing to pop or dismiss
        QTRY_VERIFY(other.isNull()); // the screen that could not be shown is freed
        delete loose;

        // With no hook the application delegate's own flag is cleared.
        BXShellHooks::setViewwillAppearbool = {};
        // Set to true first so the check shows that the push cleared it.
        AppDelegate::shared()->setViewwillAppearbool(true);
        auto *third = new CountingScreen;
        root->BXpushViewControllerNOAnimation(third);
        QVERIFY(!AppDelegate::shared()->viewwillAppearbool());
    }

    void backActionReachesAnyViewController()
    {
        // The back action is answered by every view controller, not only by screens of the base class.
        UIWindow window;
        auto *root = new CountingScreen;
        auto *nav = new UINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The back action is found even for a plain UIViewController once any screen has
        // registered the actions.
        CountingScreen screen; // registers the screen-wide actions
        auto *plain = new UIViewController;
        root->BXpushViewControllerNOAnimation(plain);
        QWidget *item = BXCustomNaviBarView::createLeftNavViewNormal("icon_fanhui", nullptr, "BXleftNavButtonClicked");
        UI::addSubview(plain->view(), item);
        item->findChild<UIButton *>("leftNavButton")->click();
        QCOMPARE(nav->topViewController(), root);
    }

    void wheelScrollsTheNearestScrollView()
    {
        UIScrollView outer(QRectF(0, 0, 320, 400));
        outer.setContentSize(QSizeF(640, 400));
        auto *inner = new UIScrollView(QRectF(0, 0, 320, 400));
        // The inner view can only scroll down, and the outer one only sideways.
        inner->setContentSize(QSizeF(320, 2000));
        outer.addSubview(inner);
        outer.show();
        // Qt hands a real wheel event up the parents while they ignore it.
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(inner, &down);
        QVERIFY(down.isAccepted());
        // One wheel notch of 120 units scrolls 40 points.
        QCOMPARE(inner->contentOffset(), QPointF(0, 40));
        QWheelEvent side(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(inner, &side);
        QVERIFY(!side.isAccepted()); // the inner one cannot move sideways: it passes the event on
        // The event was left ignored by the inner view; it is marked accepted again so the outer
        // view's handling can be read from it.
        side.setAccepted(true);
        QApplication::sendEvent(&outer, &side);
        QCOMPARE(outer.contentOffset(), QPointF(40, 0));
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 1200), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(inner, &up);
        // A 1200-unit upward step would pass the start and stops at offset 0.
        QCOMPARE(inner->contentOffset(), QPointF(0, 0)); // never before the start
    }

    void emptyListOverlayIsOneAtATime()
    {
        UIWindow window;
        auto *screen = new CountingScreen;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        screen->createListNullview("暂无文章", QRectF(0, 64, 320, 200), QPixmap());
        // The second call replaces the first overlay, keeping its text, image and frame, under tag
        // 1000.
        screen->createListNullview("暂无荟页", QRectF(0, 100, 320, 300), UIImage::named("icon_list_default.png"));
        const QList<BXLaunchView *> overlays = screen->view()->findChildren<BXLaunchView *>();
        QCOMPARE(overlays.size(), 1);
        BXLaunchView *o = overlays.first();
        QCOMPARE(UI::tag(o), 1000);
        QCOMPARE(UI::frame(o), QRectF(0, 100, 320, 300));
        QCOMPARE(o->backgroundColor(), QColor(Qt::white));
        const QList<UILabel *> labels = o->findChildren<UILabel *>("nullListLabel");
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QString("暂无荟页"));
        QVERIFY(o->findChild<UIImageView *>("nullListImage"));

        // An overlay under a table of the screen is found and removed too.
        screen->RemoveListNullview();
        auto *table = new UITableView(QRectF(0, 64, 320, 504), screen->view());
        // With a table given, the overlay goes inside the table, and RemoveListNullview still
        // finds it by tag.
        screen->createListNullview("空", QRectF(0, 0, 320, 100), QPixmap(), table);
        QCOMPARE(UI::viewWithTag(screen->view(), 1000)->parentWidget(), table);
        screen->RemoveListNullview();
        QCOMPARE(UI::viewWithTag(screen->view(), 1000), nullptr);
        screen->RemoveListNullview(); // none left: nothing happens
    }

    void networkErrorOverlayKeepsItsFrame()
    {
        UIWindow window;
        auto *screen = new CountingScreen;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        // An empty text shows the default "网络异常，加载失败" on an overlay tagged 2234.
        screen->Loadinghttperrorview(QString(), QRectF(0, 64, 320, 504), screen, "reloadData");
        auto *o = qobject_cast<BXLaunchView *>(UI::viewWithTag(screen->view(), 2234));
        QVERIFY(o);
        QCOMPARE(o->backgroundColor(), QColor(0xef, 0xf3, 0xf8));
        QCOMPARE(o->findChild<UILabel *>("httpErrorLabel")->text(), QString("网络异常，加载失败"));
        // A second call changes only the text; the overlay, its frame and its single label are
        // kept.
        screen->Loadinghttperrorview("服务器开小差了", QRectF(0, 0, 100, 100), screen, "reloadData");
        QCOMPARE(screen->view()->findChildren<BXLaunchView *>().size(), 1);
        QCOMPARE(UI::frame(o), QRectF(0, 64, 320, 504));
        const auto labels = o->findChildren<UILabel *>("httpErrorLabel");
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QString("服务器开小差了"));
        // The reload button calls reloadData by name on the screen given as target.
        o->findChild<UIButton *>("reloadButton")->click();
        QCOMPARE(screen->reloads, 1);
        screen->Removehttperrorview();
        QCOMPARE(UI::viewWithTag(screen->view(), 2234), nullptr);
    }

    // A brief message lets clicks and typing through to the screen under it, and one
    // shown just before the screen closes stays on the window for its full time.
    void briefMessagesLetThroughAndOutliveTheScreen()
    {
        // At scale 0.25 a two-second message lasts half a second.
        Scheduler::instance().setTimeScale(0.25); // 2 s = 0.5 s
        UIWindow window;
        auto *root = new CountingScreen;
        auto *nav = new UINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *field = new UITextField(root->view());
        UI::setFrame(field, QRectF(20, 100, 200, 40));
        field->show();
        auto *button = new UIButton(root->view());
        button->setFrame(QRectF(20, 250, 200, 44));
        button->show();
        int clicks = 0;
        button->addAction([&clicks] { ++clicks; });
        field->setFocus();
        root->showProgressHUDString("请输入密码");
        QTRY_VERIFY(!UIProgressHUD::visibleHUDs().isEmpty());
        const QPoint centre = button->mapTo(&window, button->rect().center());
        QWidget *hit = window.childAt(centre);
        // The message does not cover the button: the widget under its centre is the button or one
        // of its children.
        QVERIFY(hit == button || button->isAncestorOf(hit));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, centre));
        QCOMPARE(clicks, 1);
        QCOMPARE(UIProgressHUD::visibleHUDs().last()->focusPolicy(), Qt::NoFocus);
        // The message takes no focus, so typing still goes to the field.
        QTest::keyClicks(field, "abc");
        QCOMPARE(field->text(), QString("abc"));

        auto *second = new CountingScreen;
        nav->pushViewController(second, false);
        second->showProgressHUDString("修改成功");
        QPointer<CountingScreen> gone(second);
        // The message shown on `second` is moved to the window when the screen is popped and
        // freed, and stays until its time runs out.
        nav->popViewController(false);
        QTRY_VERIFY(!gone);
        QVERIFY(!UIProgressHUD::visibleHUDs().isEmpty());
        UIProgressHUD *left = UIProgressHUD::visibleHUDs().last();
        QCOMPARE(left->labelText(), QString("修改成功"));
        QVERIFY(UI::isVisibleInTree(left));
        QCOMPARE(left->parentWidget(), &window);
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        Scheduler::instance().setTimeScale(0);
    }

    // A new brief message takes the place of the one on screen, on the same screen or after
    // the first one's screen closed and left it on the window; a spinner stays.
    void aNewBriefMessageReplacesTheOneShown()
    {
        Scheduler::instance().setTimeScale(0.25); // 2 s = 0.5 s
        UIWindow window;
        auto *root = new CountingScreen;
        auto *nav = new UINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // Collects only text-mode messages, so spinners are left out of the count.
        const auto texts = [] {
            QStringList out;
            for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
                if (h->mode() == UIProgressHUD::Mode::Text)
                    out << h->labelText();
            return out;
        };
        root->showProgressHUDString("请输入密码");
        root->showProgressHUDString("密码错误");
        QCOMPARE(texts(), QStringList{"密码错误"});

        auto *second = new CountingScreen;
        nav->pushViewController(second, false);
        second->showLoadingClearcolorWithTitle("加载中...", QString());
        second->showProgressHUDString("修改成功");
        QPointer<CountingScreen> gone(second);
        nav->popViewController(false);
        QTRY_VERIFY(!gone);
        // The message left on the window by the closed screen is replaced by the next one, yet the
        // spinner stays.
        QCOMPARE(texts(), QStringList{"修改成功"}); // on the window now
        root->showLoadingClearcolorWithTitle("加载中...", QString());
        root->showProgressHUDString("已删除");
        QCOMPARE(texts(), QStringList{"已删除"});
        // Two remain: the text message and the spinner.
        QCOMPARE(UIProgressHUD::visibleHUDs().size(), 2);
        // Removes the spinner; the text message goes when its time runs out.
        root->removLoadingMessage();
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        Scheduler::instance().setTimeScale(0);
    }

    void messagesAndSpinners()
    {
        Scheduler::instance().setTimeScale(0.05); // 2 s = 100 ms
        UIWindow window;
        auto *screen = new CountingScreen;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        screen->showProgressHUDString("网络加载失败");
        UIProgressHUD *hud = UIProgressHUD::HUDForView(screen->view());
        QVERIFY(hud);
        QCOMPARE(hud->mode(), UIProgressHUD::Mode::Text);
        QCOMPARE(hud->labelText(), QString("网络加载失败"));
        // One event pass does not close a message shown for two seconds.
        QCoreApplication::processEvents(); // not closed at once
        QVERIFY(UIProgressHUD::HUDForView(screen->view()));
        QTRY_VERIFY(!UIProgressHUD::HUDForView(screen->view()));

        bool done = false;
        // The callback runs once the message's 2 s have passed.
        screen->showSynProgressHUDString("编辑成功", 2.0, [&] { done = true; });
        QTRY_VERIFY(done);

        // Spinner without a cover: removed without the 0.5 s fade of a cover.
        Scheduler::instance().setTimeScale(0);
        screen->showLoadingClearcolorWithTitle("加载中...", QString());
        // A second spinner replaces the first and keeps its title and details; the box is square.
        screen->showLoadingClearcolorWithTitle("删除中...", "请稍候");
        QList<UIProgressHUD *> shown = UIProgressHUD::visibleHUDs();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->labelText(), QString("删除中..."));
        QCOMPARE(shown.first()->detailsLabelText(), QString("请稍候"));
        QVERIFY(shown.first()->isSquare());
        screen->removLoadingMessage();
        QVERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        screen->removLoadingMessage(); // nothing shown: nothing happens

        // With the white cover: the spinner lies in the cover and leaves with it after the fade.
        Scheduler::instance().setTimeScale(0.05); // 0.5 s = 25 ms
        // The spinner lies in a full-screen white cover added to the screen's view.
        screen->showLoadingWithTitle("登录中...", QString());
        QPointer<UIView> cover = screen->loadingCover();
        QVERIFY(cover);
        QCOMPARE(cover->parentWidget(), static_cast<QWidget *>(screen->view()));
        QCOMPARE(UI::frame(cover), UI::screenBounds());
        QVERIFY(UIProgressHUD::HUDForView(cover));
        screen->removLoadingMessage();
        // The cover is still there during its 0.5 s fade and is gone after it.
        QVERIFY(cover); // still fading
        QTRY_VERIFY(!screen->loadingCover());
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());

        // This variant sets the cover's frame; a later showLoadingWithTitle keeps that frame.
        screen->showLoadingWithTitleSety("加载中...", QString(), 10, QRectF(0, 64, 320, 100));
        QCOMPARE(UI::frame(screen->loadingCover()), QRectF(0, 64, 320, 100));
        screen->showLoadingWithTitle("加载中...", QString()); // an existing cover keeps its frame
        QCOMPARE(UI::frame(screen->loadingCover()), QRectF(0, 64, 320, 100));
        Scheduler::instance().setTimeScale(0);
        screen->removLoadingMessage();
        QTRY_VERIFY(!screen->loadingCover());

        // This variant draws a red 150 by 150 box.
        screen->showLoadingOnlyWithTitle("t", "m");
        UIProgressHUD *red = UIProgressHUD::HUDForView(screen->view());
        QCOMPARE(red->color(), QColor(255, 0, 0));
        QCOMPARE(red->boxFrame().size(), QSizeF(150, 150));
    }

    void infoAlertAndUtilities()
    {
        UIWindow window;
        window.makeKeyAndVisible();
        CountingScreen screen;
        screen.DlogInfomessage("提示", "内容");
        UIAlertView *a = UIAlertView::topAlert();
        QVERIFY(a);
        QCOMPARE(a->title(), QString("提示"));
        // An info alert has one button, "知道了".
        QCOMPARE(a->buttonTitles(), QStringList{"知道了"});
        a->dismissWithClickedButtonIndex(0);
        // The dot in "a.b" stays unescaped; the space, each listed punctuation mark and each byte
        // of the non-ASCII character become %XX escapes.
        QCOMPARE(BXCustomViewController::encodeToPercentEscapeString("http://a.b/c?d=1&e=中#f !*'();:@+$,[]"),
                 QString("http%3A%2F%2Fa.b%2Fc%3Fd%3D1%26e%3D%E4%B8%AD%23f%20%21%2A%27%28%29%3B%3A%40%2B%24%2C%5B%5D"));
    }

    void barOperationsAndDeallocLog()
    {
        LogWatch log;
        {
            UIWindow window;
            auto *screen = new CountingScreen;
            window.setRootViewController(screen);
            window.makeKeyAndVisible();
            screen->setNaviBarTitle("发现");
            QCOMPARE(screen->m_viewNaviBar()->m_labelTitle()->text(), QString("发现"));
            screen->hideNaviBar(true);
            QVERIFY(screen->m_viewNaviBar()->isHidden());
            screen->hideNaviBar(false);
            screen->showOrHiddenviewNaviBar(false);
            // Hiding moves the bar up by its full 64-point height instead of hiding it.
            QCOMPARE(UI::frame(screen->m_viewNaviBar()).y(), -64.0);
            screen->showOrHiddenviewNaviBar(true);
            QCOMPARE(UI::frame(screen->m_viewNaviBar()).y(), 0.0);
            auto *other = new UIView(screen->view());
            other->show();
            // Brings the bar back to the last place among the view's children, above views added
            // after it.
            screen->bringNaviBarToTopmost();
            QCOMPARE(screen->view()->children().last(), screen->m_viewNaviBar());
        }
        // The screen is freed as the window goes out of scope, and its dealloc line names the
        // class and address.
        log.stop();
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(), [](const QString &l) {
            return l.startsWith("<CountingScreen: 0x") && l.endsWith(">___dealloc___");
        }));
    }

    void nothingReachesAFreedScreen()
    {
        auto *screen = new CountingScreen;
        screen->view();
        int fired = 0;
        // The task is bound to the screen as context, and the observer is removed when the screen
        // is deleted, so neither fires after the delete.
        MainQueue::after(0.5, screen, [&] { ++fired; });
        NotificationCenter::defaultCenter().addObserver(screen, "pastBoard", [&](const QVariant &, const QVariantMap &) { ++fired; });
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("pastBoard"), 1);
        delete screen;
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("pastBoard"), 0);
        NotificationCenter::defaultCenter().postNotification("pastBoard");
        QVERIFY(fireScheduled(0.5)); // past the freed screen's task
        QVERIFY(settleSent());
        QCOMPARE(fired, 0);
    }

    void rendersToPng()
    {
        UIWindow window;
        auto *screen = new CountingScreen;
        window.setRootViewController(new UINavigationController(screen));
        window.makeKeyAndVisible();
        screen->setNaviBarTitle("荟页");
        screen->setNaviBarRightBtn(nullptr, BXCustomNaviBarView::createRightNaviBarBtnByTitle("完成", QSizeF(50, 30), nullptr, "x"));
        screen->createListNullview("暂无内容", QRectF(0, 64, 320, 504), UIImage::named("icon_list_default.png"));
        // QUIV_SCREENSHOT_DIR keeps the pictures for a look.
        QTemporaryDir tmp;
        // Pictures go to a temporary folder unless QUIV_SCREENSHOT_DIR names one to keep them.
        const QString dir = qEnvironmentVariableIsSet("QUIV_SCREENSHOT_DIR") ? qEnvironmentVariable("QUIV_SCREENSHOT_DIR") : tmp.path();
        const QString path = dir + "/screen_empty_list.png";
        QVERIFY(window.grab().save(path));
        QImage img(path);
        QCOMPARE(img.size(), QSize(320, 568));
        QCOMPARE(img.pixelColor(160, 300), QColor(Qt::white)); // the overlay's white
        // The screen's own bar, with its title, lies over the system bar.
        int dark = 0;
        // Of the 40 × 25 = 1000 pixels under the title, more than 20 must be dark.
        for (int x = 140; x < 180; ++x)
            for (int y = 30; y < 55; ++y)
                dark += img.pixelColor(x, y).lightness() < 100;
        QVERIFY2(dark > 20, "the bar title is drawn");

        screen->RemoveListNullview();
        // Null target and action: the overlay is drawn for the picture only.
        screen->Loadinghttperrorview(QString(), QRectF(0, 64, 320, 504), nullptr, nullptr);
        screen->showLoadingClearcolorWithTitle("加载中...", QString());
        QVERIFY(window.grab().save(dir + "/screen_error_spinner.png"));
        screen->removLoadingMessage();
        screen->Removehttperrorview();

        auto *alert = new UIAlertView(QString(), "您还没有登录，请先登录", nullptr, "取消", {"确定"});
        alert->show();
        QVERIFY(window.grab().save(dir + "/screen_alert.png"));
        alert->dismissWithClickedButtonIndex(0);
    }

private:
    // Replaced in each init, so each test gets a fresh TestHome.
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
