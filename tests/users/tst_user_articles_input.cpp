// A user's article list with the desktop's inputs: wheel paging, touchpad swipes,
// shift+wheel and right clicks on the rows' menus, and Escape on the share sheet,
// the report question, the login gate and the collect picker — each with the same
// outcome as the touch form, read from what the loopback service received.
#include "tests/users/UsersFixture.h"

#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

namespace {
// A wheel or touchpad step over a widget, delivered as the windowing system does.
void wheel(QWidget *w, QPoint pixels, QPoint angle, Qt::ScrollPhase phase, Qt::KeyboardModifiers mods = {})
{
    // The event goes to the widget's centre with its global position mapped, and sendEvent
    // delivers it at once, so the widget has handled it by the time this returns.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // Arguments in QWheelEvent order: position, global position, pixel delta, angle delta, no
    // buttons, modifiers, phase, not inverted.
    QWheelEvent e(at, w->mapToGlobal(at), pixels, angle, Qt::NoButton, mods, phase, false);
    QApplication::sendEvent(w, &e);
}

// A sideways swipe: a touchpad gesture (pixels, with its phases) or a shift+wheel turn.
void swipeLeft(QWidget *w, bool touchpad)
{
    // The touchpad form is a begin, four updates of -12 pixels sideways and 1 down (angle -24, 2)
    // and an end, mostly horizontal at 48 pixels left against 4 down.
    if (touchpad) {
        wheel(w, {}, {}, Qt::ScrollBegin);
        for (int i = 0; i < 4; ++i)
            wheel(w, QPoint(-12, 1), QPoint(-24, 2), Qt::ScrollUpdate);
        wheel(w, {}, {}, Qt::ScrollEnd);
    } else {
        // The wheel form is one vertical notch of -120 with Shift held; only the modifier makes it
        // sideways.
        wheel(w, {}, QPoint(0, -120), Qt::NoScrollPhase, Qt::ShiftModifier);
    }
}
}

// Runs the article list against the same world as the touch tests but drives it with wheel events,
// right clicks and Escape, checking the menu host, the alerts and the requests recorded.
class TestUserArticlesInput : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    std::shared_ptr<UsersWorld> world;
    const QString path = "/api.php/user/article";

    BXMyArticleListViewController *open()
    {
        auto *s = new BXMyArticleListViewController();
        s->setM_action(BXAction::fromJson(QJsonObject{{"rel", "user.article"}, {"method", "GET"}, {"href", f.server->url(path + "?id=7")}}));
        f.push(s);
        // QTRY macros return on failure, so they sit in lambdas; open waits for the first request
        // and then for the refresh to end.
        [&] { QTRY_COMPARE(f.server->requestCount(path), 1); }();
        [&] { QTRY_VERIFY(!s->tableView()->isRefreshing()); }();
        f.settle();
        // Activating the window gives Escape a focused target.
        f.window->activateWindow();
        return s;
    }
    static BXMyWenZhangTableViewCell *row(BXMyArticleListViewController *s, int section, int r)
    {
        s->tableView()->scrollToRowAtIndexPath({section, r}, UITableView::ScrollPosition::Middle, false);
        s->tableView()->layoutIfNeeded();
        QCoreApplication::processEvents();
        return qobject_cast<BXMyWenZhangTableViewCell *>(s->tableView()->cellForRowAtIndexPath({section, r}));
    }
    // Escape goes to whichever widget holds focus, so it reaches the sheet or alert on top; the
    // window is the fallback when nothing has focus.
    void escape() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), Qt::Key_Escape); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        world = std::make_shared<UsersWorld>();
        world->groups = dateGroups(5);
        // A single magazine, so the picker offers one choice.
        world->myMagazines = QJsonArray{QJsonObject{{"id", 31}, {"title", "我的荟页"}}};
        serveUsers(*f.server, world);
        setUsersLaunch(*f.server);
    }
    void cleanup()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(1, false);
        f.tearDown();
    }

    void wheelPagesTheList()
    {
        auto *s = open();
        UIPullingTableView *t = s->tableView();
        QCOMPARE(t->numberOfSections(), 3);
        // A negative y angle scrolls down; up to 500 notches reach the bottom, stopping as soon as
        // the offset hits its maximum.
        for (int i = 0; i < 500 && t->contentOffset().y() < t->maximumOffset().y(); ++i)
            wheel(t, {}, QPoint(0, -120), Qt::NoScrollPhase);
        // Twenty more notches at the bottom ask for more; page 2 carries no next_page, so the
        // count of 2 below checks that no third request follows.
        for (int i = 0; i < 20; ++i)
            wheel(t, {}, QPoint(0, -120), Qt::NoScrollPhase);
        QTRY_COMPARE(t->numberOfSections(), 5);
        QTRY_VERIFY(!t->isLoadingMore());
        QCOMPARE(f.server->requestCount(path), 2);
        QCOMPARE(f.server->requests(path).last().queryValue("page"), QString("2"));
    }

    void sidewaysScrollsAndRightClicksOpenTheMenu_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("touchpad swipe") << "touchpad";
        QTest::newRow("shift+wheel") << "shift";
        // Each input must open the same menu a left swipe opens.
        QTest::newRow("right click") << "right";
    }
    void sidewaysScrollsAndRightClicksOpenTheMenu()
    {
        QFETCH(QString, input);
        auto *s = open();
        auto act = [&](QWidget *w) {
            if (input == "right")
                QTest::mouseClick(w, Qt::RightButton, {}, QPoint(w->width() / 2, w->height() / 2));
            else
                swipeLeft(w, input == "touchpad");
        };
        BXMyWenZhangTableViewCell *first = row(s, 0, 0);
        QVERIFY(first);
        const double before = s->tableView()->contentOffset().y();
        act(first->mainview_());
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        QCOMPARE(s->tableView()->contentOffset().y(), before); // the list did not scroll
        // The main view slides left by exactly its own width, uncovering the menu buttons.
        QTRY_COMPARE(UI::frame(first->mainview_()).x(), -UI::frame(first->mainview_()).width());
        QVERIFY(first->findChild<UIButton *>("Menu_share_btn_")->isVisible());
        // The same input on another row closes the open menu, as a swipe does.
        act(row(s, 1, 0)->mainview_());
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        // Escape closes it too; the screen stays.
        QTest::mouseClick(first->mainview_(), Qt::RightButton);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        escape();
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
    }

    void escapeClosesTheShareSheetAndAnswersTheReportWithCancel()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *c = row(s, 0, 1);
        QTest::mouseClick(c->mainview_(), Qt::RightButton);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menu_share_btn_"));
        QTRY_VERIFY(s->bxshareview());
        escape();
        QTRY_VERIFY(!s->bxshareview());

        // The report question: Escape is "取消", nothing is sent.
        QTest::mouseClick(row(s, 0, 1)->mainview_(), Qt::RightButton);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(row(s, 0, 1)->findChild<UIButton *>("Menu_share_btn_"));
        QTRY_VERIFY(s->bxshareview());
        QTest::mouseClick(s->bxshareview()->findChild<QWidget *>("reportRow"), Qt::LeftButton);
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        QCOMPARE(UIAlertView::topAlert()->title(), QString("确认举报"));
        // Spies on the alert's clicked signal to read which answer Escape gave.
        QSignalSpy answered(UIAlertView::topAlert(), &UIButtonPanel::clicked);
        escape();
        // Escape gives exactly one answer and leaves no alert open.
        QCOMPARE(answered.size(), 1);
        QVERIFY(!UIAlertView::topAlert());
        QCOMPARE(answered.first().first().toInt(), 1); // "取消"
        f.settle();
        // Settling lets any queued request go out before the count is read.
        QCOMPARE(f.server->requestCount("/api.php/article/report"), 0);
    }

    void escapeAnswersTheLoginGateAndClosesThePicker()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *c = row(s, 0, 0);
        QTest::mouseClick(c->mainview_(), Qt::RightButton);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menuv_shouru_btn_"));
        // Signed out, the collect button raises the alert named loginGate.
        QTRY_VERIFY(UIAlertView::topAlert() && UIAlertView::topAlert()->objectName() == "loginGate");
        escape();
        // Escape answers the gate at once, and no login screen is pushed or presented.
        QVERIFY(!UIAlertView::topAlert());
        f.settle();
        QCOMPARE(f.top(), static_cast<UIViewController *>(s)); // no login screen
        QVERIFY(!s->presentedViewController());

        // After signing in, the same button opens the picker; row 0 of section 1 is article 103.
        f.signIn(1001);
        c = row(s, 1, 0);
        QTest::mouseClick(c->mainview_(), Qt::RightButton);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menuv_shouru_btn_"));
        BXCollectRoutine *routine = s->collectRoutine();
        QTRY_VERIFY(routine->isOpen());
        escape();
        QTRY_VERIFY(!routine->isOpen());
        f.settle();
        // Closing the picker with Escape sends no add_to_magazine request.
        QCOMPARE(f.server->requestCount("/api.php/article/add_to_magazine"), 0);
    }
};

QTEST_MAIN(TestUserArticlesInput)
#include "tst_user_articles_input.moc"
