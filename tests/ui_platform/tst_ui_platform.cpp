/*
 * Exercises the widget-based UI layer under QtTest: the screen-size option, fractional frames,
 * navigation, tab and modal life cycles, alerts and action sheets, progress HUDs, frame holds,
 * image animation and lookup, responder-chain actions, and label colour and spinner painting.
 * Before each test function, init gives it a fresh home directory, app paths, user defaults, a
 * zero time scale and a 375×667 screen, so no test depends on another's settings. Probe screens
 * append their life-cycle events to a list that the tests compare in order. Recorder collects the
 * button indexes that alerts and sheets report to their delegates.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIFrameHold.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <QtTest>

namespace {
// A screen that writes down its life cycle.
class Probe : public UIViewController
{
    Q_OBJECT
public:
    // The log is borrowed, not owned: each test declares its list before the window, so the list
    // outlives every probe the window tears down.
    explicit Probe(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // Q_INVOKABLE lets the method be found by name through the meta-object. The responder-chain
    // test reaches it that way and logs an entry such as "S:action:back".
    Q_INVOKABLE void customAction(QObject *sender) { m_log->append(m_name + ":action:" + sender->objectName()); }

protected:
    void viewDidLoad() override { m_log->append(m_name + ":load"); }
    // Layout passes are counted, not logged, so however many of them run, they never disturb the
    // ordered life-cycle comparisons.
    void viewWillLayoutSubviews() override { ++layouts; }
    void viewWillAppear(bool) override { m_log->append(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_log->append(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_log->append(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_log->append(m_name + ":didDisappear"); }

public:
    // Public so pushPopLifeCycle can check that at least one layout pass ran on a pushed screen.
    int layouts = 0;

private:
    QString m_name;
    QStringList *m_log;
};

// A single list serves both delegates. Sheet indexes are offset by 100 so a mixed list can tell
// alert button 1 from sheet button 1; for example, a sheet's cancel button at index 2 is recorded
// as 102.
struct Recorder : UIAlertViewDelegate, UIActionSheetDelegate {
    QList<int> pressed;
    void alertViewClickedButtonAtIndex(UIAlertView *, int i) override { pressed.append(i); }
    void actionSheetClickedButtonAtIndex(UIActionSheet *, int i) override { pressed.append(100 + i); }
};

}

class UIPlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Resetting the pointer destroys the previous test's home before the new one takes its
        // place.
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        // A time scale of 0 makes animated transitions finish inside the call that starts them.
        // That is why the logs can be compared right after an animated push or present.
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(true);
        // screenOption changes this global size, and the "absent" row and later frame arithmetic
        // expect 375×667 again.
        UI::setScreenSize(QSize(375, 667));
    }

    void screenOption_data()
    {
        // Each row gives the arguments, the screen size expected afterwards, and whether the
        // option is accepted.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("absent") << QStringList{"Quiv"} << QSize(375, 667) << true;
        QTest::newRow("separate") << QStringList{"Quiv", "--screen", "320x568"} << QSize(320, 568) << true;
        QTest::newRow("joined") << QStringList{"Quiv", "--screen=414x736"} << QSize(414, 736) << true;
        // This row shows that an upper-case X is accepted and that no program name is needed
        // before the option.
        QTest::newRow("small") << QStringList{"--screen", "320X480"} << QSize(320, 480) << true;
        // A well-formed size that is not one of the accepted screens is refused and leaves the
        // default size in place.
        QTest::newRow("unknown size") << QStringList{"--screen", "400x700"} << QSize(375, 667) << false;
        QTest::newRow("garbage") << QStringList{"--screen", "big"} << QSize(375, 667) << false;
        QTest::newRow("missing value") << QStringList{"--screen"} << QSize(375, 667) << false;
    }
    void screenOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QSize, expected);
        QFETCH(bool, ok);
        QString error;
        QCOMPARE(UIApplication::applyScreenOption(args, &error), ok);
        // The error text is empty exactly when the call succeeds, and filled exactly when it
        // fails.
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(UI::screenSize(), expected);
    }

    void framesKeepFractions()
    {
        UIView parent;
        auto *v = new UIView(&parent);
        // The frame keeps its fractions, while the widget geometry is rounded: 537.6 becomes 538
        // and 10.14 becomes 10.
        UI::setFrame(v, QRectF(60, 537.6, 200, 10.14));
        QCOMPARE(UI::frame(v), QRectF(60, 537.6, 200, 10.14));
        QCOMPARE(v->geometry(), QRect(60, 538, 200, 10));
        v->move(10, 10); // moved by Qt directly: the widget's own geometry wins
        // Once Qt moves the widget, the frame follows its integer geometry, so the stored 537.6
        // and 10.14 are gone.
        QCOMPARE(UI::frame(v), QRectF(10, 10, 200, 10));
        UI::setTag(v, 7);
        // viewWithTag searches below the parent; a tag no view carries gives nullptr.
        QCOMPARE(UI::viewWithTag(&parent, 7), v);
        QCOMPARE(UI::viewWithTag(&parent, 8), nullptr);
    }

    void pushPopLifeCycle()
    {
        QStringList log;
        UIWindow window;
        auto *root = new Probe("A", &log);
        auto *nav = new UINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        QCOMPARE(log, (QStringList{"A:load", "A:willAppear", "A:didAppear"}));
        log.clear();

        auto *b = new Probe("B", &log);
        // The guard turns null once the popped screen is actually freed.
        QPointer<Probe> bp(b);
        nav->pushViewController(b, true);
        // The incoming screen loads first. Then the will-phases run, old screen before new, and
        // then the did-phases in the same order.
        QCOMPARE(log, (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
        QCOMPARE(nav->topViewController(), b);
        QCOMPARE(b->navigationController(), nav);
        QVERIFY(b->layouts >= 1);
        // A covered screen's view is hidden, not removed.
        QVERIFY(root->view()->isHidden());
        log.clear();

        auto *c = new Probe("C", &log);
        // This push is unanimated, and the log is cleared afterwards, so only the pop sequence is
        // compared.
        nav->pushViewController(c, false);
        QCOMPARE(nav->viewControllers().size(), 3);
        log.clear();
        const auto popped = nav->popToRootViewController(true);
        QCOMPARE(popped.size(), 2);
        // Popping to the root from C gives the middle screen B no callbacks; only the top screen
        // and the root take part.
        QCOMPARE(log, (QStringList{"C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}));
        QCOMPARE(nav->viewControllers(), (QList<UIViewController *>{root}));
        // The popped screens are freed later, not inside the pop, so the test waits for the guard
        // before checking it.
        waitUntil([&] { return bp.isNull(); });
        QVERIFY2(bp.isNull(), "popped screens are freed");
        // Popping with only the root left returns nullptr and keeps the root.
        QCOMPARE(nav->popViewController(true), nullptr); // root stays
    }

    void animatedPushTakesTimeAndFinishesOnNextPush()
    {
        Scheduler::instance().setTimeScale(0.05); // 0.3 s slide = 15 ms
        QStringList log;
        UIWindow window;
        auto *nav = new UINavigationController(new Probe("A", &log));
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        log.clear();
        nav->pushViewController(new Probe("B", &log), true);
        // With a nonzero scale, the animated push returns while the slide is still running, so B
        // has not yet had didAppear.
        QVERIFY(nav->isTransitioning());
        QVERIFY(!log.contains("B:didAppear"));
        nav->pushViewController(new Probe("C", &log), true); // the first slide ends at once
        QVERIFY(log.contains("B:didAppear"));
        waitUntil([&] { return !nav->isTransitioning(); });
        QVERIFY(log.contains("C:didAppear"));
        // The slide ends with the top screen's view at x = 0.
        QCOMPARE(UI::frame(nav->topViewController()->view()).x(), 0.0);
    }

    void presentAndDismiss()
    {
        QStringList log;
        UIWindow window;
        auto *a = new Probe("A", &log);
        auto *nav = new UINavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        log.clear();

        auto *m = new Probe("M", &log);
        auto *modalNav = new UINavigationController(m);
        a->presentViewController(modalNav, true);
        QCOMPARE(log, (QStringList{"M:load", "A:willDisappear", "M:willAppear", "A:didDisappear", "M:didAppear"}));
        // A screen inside a navigation controller presents on behalf of that container, so the
        // presenting controller is nav, not a.
        QCOMPARE(m->presentingViewController(), nav);
        QCOMPARE(a->presentedViewController(), modalNav);
        QCOMPARE(a->presentingViewController(), nullptr);
        QCOMPARE(UIApplication::windowOf(m->view()), &window);

        // A second presentation from the same chain is refused.
        auto *extra = new Probe("X", &log);
        a->presentViewController(extra, false);
        // The refused screen is never reparented, so the test deletes it itself.
        QVERIFY(extra->parent() == nullptr);
        delete extra;

        log.clear();
        bool completed = false;
        m->dismissViewController(true, [&] { completed = true; });
        // With a time scale of 0, the completion has already run by the time dismissViewController
        // returns.
        QVERIFY(completed);
        QCOMPARE(log, (QStringList{"M:willDisappear", "A:willAppear", "M:didDisappear", "A:didAppear"}));
        QCOMPARE(a->presentedViewController(), nullptr);
        QVERIFY(!nav->view()->isHidden());
    }

    void tabsSwitchAndHideBar()
    {
        QStringList log;
        UIWindow window;
        auto *tabs = new UITabBarController;
        auto *n1 = new UINavigationController(new Probe("T1", &log));
        auto *n2 = new UINavigationController(new Probe("T2", &log));
        tabs->setViewControllers({n1, n2});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // Only the selected tab loads at first; T2 loads on its first selection, as the next log
        // shows.
        QCOMPARE(log, (QStringList{"T1:load", "T1:willAppear", "T1:didAppear"}));
        log.clear();
        tabs->setSelectedIndex(1);
        QCOMPARE(log, (QStringList{"T2:load", "T1:willDisappear", "T2:willAppear", "T1:didDisappear", "T2:didAppear"}));
        // tabBarController is found even through the navigation controller between the screen and
        // the tabs.
        QCOMPARE(n2->topViewController()->tabBarController(), tabs);
        tabs->setTabBarHidden(true, true);
        QVERIFY(tabs->tabBar()->isHidden());
        tabs->setTabBarHidden(false, false);
        QVERIFY(!tabs->tabBar()->isHidden());
        // Expected y = 667 − 667/568 × 39 ≈ 667 − 45.80 = 621.20, so the bar's height grows with
        // the screen's height in the ratio 667:568.
        QCOMPARE(UI::frame(tabs->tabBar()).y(), 667 - 667 / 568.0 * 39);
    }

    void alertButtonsByIndex()
    {
        UIWindow window;
        window.makeKeyAndVisible();
        Recorder rec;
        // The cancel title comes before the other titles in an alert, so cancel is index 0 and the
        // other button is index 1.
        auto *alert = new UIAlertView("标题", "内容", &rec, "取消", {"确定"});
        QPointer<UIAlertView> ap(alert);
        alert->show();
        QCOMPARE(UIAlertView::topAlert(), alert);
        QCOMPARE(alert->buttonTitles(), (QStringList{"取消", "确定"}));
        QCOMPARE(alert->cancelButtonIndex(), 0);
        // Each button is found by the object name "alertButton" followed by its index.
        auto *ok = alert->panelView()->findChild<UIButton *>("alertButton1");
        QVERIFY(ok);
        ok->click();
        // The click reports index 1 to the delegate and takes the alert off the visible list at
        // once. The alert object itself is freed later.
        QCOMPARE(rec.pressed, (QList<int>{1}));
        QVERIFY(UIAlertView::visibleAlerts().isEmpty());
        waitUntil([&] { return ap.isNull(); });
        QVERIFY(ap.isNull());

        // A sheet lists its other buttons first and its cancel button last. Cancel is therefore
        // index 2, recorded as 102.
        auto *sheet = new UIActionSheet(QString(), &rec, "取消", QString(), {"拍照", "从手机相册选择"});
        sheet->showInView(&window);
        QCOMPARE(UIActionSheet::topSheet()->buttonTitles(), (QStringList{"拍照", "从手机相册选择", "取消"}));
        QCOMPARE(sheet->cancelButtonIndex(), 2);
        sheet->dismissWithClickedButtonIndex(2);
        QCOMPARE(rec.pressed.last(), 102);

        // With a destructive title, the order is destructive, then the others, then cancel. This
        // sheet has no delegate and is never shown.
        auto *destructive = new UIActionSheet("t", nullptr, "取消", "删除", {"编辑"});
        QCOMPARE(destructive->buttonTitles(), (QStringList{"删除", "编辑", "取消"}));
        QCOMPARE(destructive->destructiveButtonIndex(), 0);
        delete destructive;
    }

    void hudHidesOnTime()
    {
        Scheduler::instance().setTimeScale(1); // the hide waits its 2 s until the test ends them below
        UIWindow window;
        window.makeKeyAndVisible();
        auto *hud = UIProgressHUD::showHUDAddedTo(&window, true);
        hud->setMode(UIProgressHUD::Mode::Text);
        hud->setLabelText("网络加载失败");
        bool gone = false;
        hud->setCompletionBlock([&] { gone = true; });
        // The hide waits 2.0 s at a time scale of 1, so the HUD stays findable and visible for the
        // checks below.
        hud->hide(true, 2.0);
        QCOMPARE(UIProgressHUD::HUDForView(&window), hud);
        QCOMPARE(UIProgressHUD::visibleHUDs().size(), 1);
        QCOMPARE(UIProgressHUD::visibleHUDs().first()->labelText(), QString("网络加载失败"));
        // What the hide set going has run out; its moment has not.
        QVERIFY(settleSent());
        // The completion block has not run while the delay is still pending.
        QVERIFY(!gone);
        QCOMPARE(UIProgressHUD::visibleHUDs().size(), 1);
        Scheduler::instance().setTimeScale(0); // the moment is over
        // The wait alone asserts nothing; the checks that follow it do.
        waitUntil([&] { return gone; });
        QVERIFY(gone);
        QVERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        // With no HUD left on the view, hideHUDForView reports false.
        QCOMPARE(UIProgressHUD::hideHUDForView(&window, false), false);
    }

    void hudDiesWithItsView()
    {
        auto *host = new UIView;
        auto *hud = UIProgressHUD::showHUDAddedTo(host, false);
        hud->hide(true, 1.0);
        delete host; // the delayed hide must not fire into freed memory
        Scheduler::instance().setTimeScale(0); // its moment is over: the hide would run now
        QVERIFY(settleSent());
        // Deleting the host removed the HUD from the visible list, even though its hide was still
        // pending.
        QVERIFY(UIProgressHUD::visibleHUDs().isEmpty());
    }

    // A panel belongs to the screen it was shown over: when another screen comes over that one (a
    // push, a presentation, another tab) or it leaves, the panel goes, answered as by Escape, so its
    // buttons never act on the screen that came; one that belongs to the application stays.
    void panelsGoWithTheirScreen_data()
    {
        // Each row names one way the screen can be covered or left; every row must dismiss both of
        // the screen's panels.
        QTest::addColumn<QString>("way");
        for (const char *way : {"push", "present", "tab", "pop"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void panelsGoWithTheirScreen()
    {
        QFETCH(QString, way);
        QStringList log;
        UIWindow window;
        auto *tabs = new UITabBarController;
        auto *a = new Probe("A", &log);
        auto *stack = new UINavigationController(new Probe("R", &log));
        // Pushing a onto R means a pop leaves a screen behind, and that a's panels go with it.
        stack->pushViewController(a, false);
        tabs->setViewControllers({stack, new UINavigationController(new Probe("T2", &log))});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();

        Recorder screens, application;
        // "取消" is not the cancel button here: Escape's choice is what the screen's panels get.
        auto *alert = new UIAlertView("标题", "内容", &screens, "确定", {"取消"});
        QPointer<UIAlertView> ap(alert);
        alert->show();
        // With a destructive title and no others, the sheet's order is destructive at index 0 and
        // cancel at index 1.
        auto *sheet = new UIActionSheet(QString(), &screens, "取消", "删除");
        QPointer<UIActionSheet> sp(sheet);
        sheet->showInView(a->view());
        auto *pushMessage = new UIAlertView("新消息", QString(), &application, "忽略", {"查看"});
        // A panel that belongs to the application survives any change of screen.
        pushMessage->setBelongsToApplication(true);
        pushMessage->show();
        QCOMPARE(UIButtonPanel::visiblePanels().size(), 3);

        if (way == "push")
            stack->pushViewController(new Probe("B", &log), false);
        else if (way == "present")
            a->presentViewController(new Probe("M", &log), false);
        else if (way == "tab")
            tabs->setSelectedIndex(1);
        else
            stack->popViewController(false);
        // The alert reports 1, not its cancel index 0, and the sheet reports 101, which is its
        // cancel index 1 plus the offset.
        QCOMPARE(screens.pressed, (QList<int>{1, 101}));
        // Either the panel is already freed, or it is still alive but hidden.
        QVERIFY(!ap || !ap->isVisible());
        QVERIFY(!sp || !sp->isVisible());
        QCOMPARE(UIButtonPanel::visiblePanels(), (QList<UIButtonPanel *>{pushMessage}));
        QVERIFY(application.pressed.isEmpty());
        // The application's panel still answers normally afterwards: index 1 is recorded as 1.
        pushMessage->dismissWithClickedButtonIndex(1, false);
        QCOMPARE(application.pressed, (QList<int>{1}));
    }

    // An alert or sheet still up when its window goes is freed with it, unanswered; one deleted
    // by its owner takes its card along.
    void panelsDieWithTheirWindow()
    {
        Recorder rec;
        // The window is created on the heap so it can be deleted partway through the test.
        auto *window = new UIWindow;
        window->makeKeyAndVisible();
        auto *alert = new UIAlertView("标题", "内容", &rec, "取消", {"确定"});
        QPointer<UIAlertView> ap(alert);
        alert->show();
        auto *sheet = new UIActionSheet(QString(), &rec, "取消", QString(), {"拍照"});
        QPointer<UIActionSheet> sp(sheet);
        sheet->showInView(window);
        QCOMPARE(UIButtonPanel::visiblePanels().size(), 2);
        delete window;
        QVERIFY(ap.isNull());
        QVERIFY(sp.isNull());
        QVERIFY(UIButtonPanel::visiblePanels().isEmpty());
        // Deleting the window freed both panels without calling their delegate.
        QVERIFY(rec.pressed.isEmpty());

        UIWindow other;
        other.makeKeyAndVisible();
        auto *owned = new UIAlertView("标题", "内容", nullptr, "取消");
        owned->show();
        // The guard watches the panel's card, which must be freed together with the alert.
        QPointer<QWidget> card(owned->panelView());
        QVERIFY(card);
        delete owned;
        QVERIFY(card.isNull());
        QVERIFY(UIButtonPanel::visiblePanels().isEmpty());
    }

    // While a hold is on, the window paints nothing; what changed meanwhile is painted once it
    // ends, however it ends, and painting goes on as usual after it.
    void framesWaitForTheHold_data()
    {
        // A hold can end in three ways: by an explicit release, by running out its limit, or by
        // being destroyed.
        QTest::addColumn<QString>("end");
        QTest::newRow("released") << "release";
        QTest::newRow("at its limit") << "limit";
        QTest::newRow("freed") << "free";
    }
    void framesWaitForTheHold()
    {
        QFETCH(QString, end);
        UIWindow window;
        window.makeKeyAndVisible();
        auto *label = new UILabel(QRectF(10, 10, 200, 30), &window);
        label->setText(QStringLiteral("一"));
        label->show();
        int paints = 0;
        // Counts the paint events that reach the label. Returning false lets each paint go ahead
        // as usual.
        struct Counter : QObject {
            int *n;
            explicit Counter(int *n) : n(n) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*n;
                return false;
            }
        } counter(&paints);
        label->installEventFilter(&counter);
        // The count is taken from the first paint onward and then reset, so only paints that come
        // during or after the hold are counted.
        QTRY_VERIFY(paints > 0);
        paints = 0;
        // Only the "limit" row gets the short limit, which can run out within QTRY_VERIFY's wait.
        // The long limit means the other rows end only by release or destruction.
        auto hold = std::make_unique<UIFrameHold>(label, end == "limit" ? 2000 : 60000);
        label->setText(QStringLiteral("二"));
        // Even repaint() paints nothing while the hold is on.
        label->repaint();
        QVERIFY(settleSent()); // the repaints asked for wait, whatever was posted ran
        QCOMPARE(paints, 0);
        QVERIFY(hold->isHolding());
        if (end == "release")
            hold->release();
        else if (end == "free")
            hold.reset();
        // The paint that was held back arrives once the hold ends.
        QTRY_VERIFY(paints > 0);
        // After ending, the hold is either destroyed or no longer holding.
        QVERIFY(!hold || !hold->isHolding());
        paints = 0;
        label->setText(QStringLiteral("三"));
        // A later change paints as usual, so the hold has left no lasting block behind.
        QTRY_VERIFY(paints > 0);
    }

    void frameAnimationRunsItsCount()
    {
        UIImageView iv;
        QList<QPixmap> frames;
        // The frames are 1 to 22 pixels wide, so the width of a frame tells which frame it is.
        for (int i = 0; i < 22; ++i)
            frames << UIImage::placeholder(QSize(i + 1, 1));
        iv.setImage(frames.last());
        iv.setAnimationImages(frames);
        // 22 frames × 0.05 s gives 1.1 s, which runs at once under init's time scale of 0.
        iv.setAnimationDuration(22 * 0.05);
        iv.setAnimationRepeatCount(1);
        iv.startAnimating();
        QVERIFY(iv.isAnimating());
        waitUntil([&] { return !iv.isAnimating(); });
        QVERIFY(!iv.isAnimating());
        QCOMPARE(iv.displayedImage().width(), 22); // the still image stays
    }

    void missingImageIsPlaceholder()
    {
        // A missing name still yields a non-null pixmap, which isPlaceholder recognises, while
        // exists reports false for it.
        const QPixmap p = UIImage::named("no_such_image_anywhere");
        QVERIFY(!p.isNull());
        QVERIFY(UIImage::isPlaceholder(p));
        QVERIFY(!UIImage::exists("no_such_image_anywhere"));
        // Names with and without an extension find our own icons at their own size.
        QVERIFY(UIImage::exists("reloadError.png"));
        QCOMPARE(UIImage::named("reloadError.png").size(), QSize(128, 128));
        // The name is given without an extension here, yet it finds its icon at 12×21.
        QCOMPARE(UIImage::named("icon_fanhui").size(), QSize(12, 21));
        QVERIFY(!UIImage::isPlaceholder(UIImage::named("bexoAcIndicatoranimation_17.png")));
    }

    void actionTravelsUpTheResponderChain()
    {
        QStringList log;
        UIWindow window;
        auto *screen = new Probe("S", &log);
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        // The button sits two levels below the screen's view, so the action must climb more than
        // one step to reach the screen.
        auto *holder = new UIView(screen->view());
        auto *button = new UIButton(holder);
        button->setObjectName("back");
        // With a null target, the action is looked up by name along the responder chain. It
        // reaches Probe::customAction with the button as sender.
        button->addTarget(nullptr, "customAction");
        button->click();
        QVERIFY(log.contains("S:action:back"));
        // sendAction returns false when no responder has a method by that name.
        QVERIFY(!UIResponder::sendAction("nothingAnswersThis", nullptr, button));
    }

private:
    // Owned here so the temporary home lasts for the whole test function; init replaces it each
    // time.
    std::unique_ptr<TestHome> m_home;

private Q_SLOTS:
    // A label draws the colour it was given, whichever way it was given.
    void labelTextColourHoweverSet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("setTextColor") << "method";
        QTest::newRow("palette") << "palette";
        QTest::newRow("style sheet") << "sheet";
    }
    void labelTextColourHoweverSet()
    {
        QFETCH(QString, how);
        const QColor want(0x31, 0x60, 0xfe);
        // The label has no parent; grab() renders it without showing a window.
        UILabel label(QRectF(0, 0, 120, 30));
        label.setFont(UIFont::boldSystemFont(24));
        label.setText(QStringLiteral("荟页荟页"));
        if (how == "method") {
            label.setTextColor(want);
        } else if (how == "palette") {
            QPalette p = label.palette();
            p.setColor(QPalette::WindowText, want);
            label.setPalette(p);
        } else {
            label.setStyleSheet(QStringLiteral("color: %1").arg(want.name()));
            // ensurePolished applies the style sheet now, so textColor already reflects it.
            label.ensurePolished();
        }
        QCOMPARE(label.textColor(), want);
        // Only exact matches with the colour count. Anti-aliased edges do not match, but 24-point
        // bold text has more than 10 solid pixels.
        const QImage img = label.grab().toImage();
        int hits = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == want)
                    ++hits;
        QVERIFY(hits > 10);
    }

    // A brief message lets clicks through; a spinner takes them.
    void textHudLetsClicksThrough()
    {
        // The point (160, 222) lies inside the button's frame, which spans x 100–220 and y
        // 200–244.
        UIView host(QRectF(0, 0, 320, 480));
        auto *button = new UIButton(&host);
        button->setFrame(QRectF(100, 200, 120, 44));
        host.show();
        auto *text = UIProgressHUD::showHUDAddedTo(&host, false);
        text->setMode(UIProgressHUD::Mode::Text);
        // A text-mode HUD is passed over by hit testing, so childAt still finds the button under
        // it.
        QCOMPARE(host.childAt(QPoint(160, 222)), button);
        text->hide(false);
        auto *spinner = UIProgressHUD::showHUDAddedTo(&host, false);
        // A spinner-mode HUD is hit instead, so it takes the click.
        QCOMPARE(host.childAt(QPoint(160, 222)), spinner);
        spinner->hide(false);
    }

    // A spinner's step repaints its spokes only: not the rest of the message, nor what it covers (a
    // loading cover lies over a whole screen and turns until the page is in).
    void spinnerStepRepaintsOnlyTheSpokes()
    {
        UIView host(QRectF(0, 0, 320, 480));
        host.setBackgroundColor(Qt::white);
        auto *button = new UIButton(&host);
        button->setFrame(QRectF(20, 400, 120, 44));
        auto *hud = UIProgressHUD::showHUDAddedTo(&host, false);
        hud->setLabelText(QStringLiteral("加载中..."));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, QuivTest::kWaitMs));
        // The wait for exposure and the event flush use up the pending paints, so the paints seen
        // afterwards come from the step alone.
        QCoreApplication::processEvents();
        struct Paints : QObject {
            QList<QPair<QObject *, QRect>> seen;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    seen << qMakePair(o, static_cast<QPaintEvent *>(e)->rect());
                return false;
            }
        } paints;
        // The filter is installed on the application, so it sees the paint events of every widget.
        qApp->installEventFilter(&paints);
        QTimer *step = nullptr;
        // The step timer is picked out by its interval of 80.
        for (QTimer *t : hud->findChildren<QTimer *>())
            if (t->interval() == 80)
                step = t;
        QVERIFY(step);
        // Calling the timeout signal directly runs a single step without waiting for the timer.
        QVERIFY(QMetaObject::invokeMethod(step, "timeout"));
        QTRY_VERIFY(!paints.seen.isEmpty());
        qApp->removeEventFilter(&paints);
        // The HUD's box, translated into host coordinates.
        const QRectF box = hud->boxFrame().translated(hud->pos());
        for (const auto &[object, rect] : paints.seen) {
            auto *widget = qobject_cast<QWidget *>(object);
            QVERIFY(widget == &host || host.isAncestorOf(widget));
            // Each paint rectangle is mapped into host coordinates so it can be compared with the
            // box.
            const QRect onHost = widget == &host ? rect : QRect(widget->mapTo(&host, rect.topLeft()), rect.size());
            // Every painted area must fit within 40×40 and lie inside the HUD's box.
            QVERIFY2(onHost.width() <= 40 && onHost.height() <= 40 && box.contains(onHost),
                     qPrintable(QStringLiteral("%1 painted %2,%3 %4x%5").arg(QString::fromLatin1(widget->metaObject()->className()))
                                    .arg(onHost.x()).arg(onHost.y()).arg(onHost.width()).arg(onHost.height())));
        }
        // The button under the HUD is never repainted by the step.
        QVERIFY(std::none_of(paints.seen.begin(), paints.seen.end(), [button](const auto &p) { return p.first == button; }));
        hud->hide(false);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test, with each row
// of its data function.
QTEST_MAIN(UIPlatformTest)
#include "tst_ui_platform.moc"
