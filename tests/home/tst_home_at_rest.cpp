// The home tab at rest in the whole shell: the banner turns only while the user can see it,
// and picks up where it stopped (page and the rest of its period).
#include "tests/home/HomeFixture.h"
#include "tests/shell/ShellFixture.h"

#include "DevService.h"

#include <QTemporaryDir>
#include "Source/Views/Banner/AdView.h"

class TestHomeAtRest : public QObject
{
    Q_OBJECT
    HomeFixture f;

private Q_SLOTS:
    void bannerTurnsOnlyWhenSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another tab") << "tab";
        QTest::newRow("a screen pushed over the home") << "push";
        QTest::newRow("window minimised") << "minimise";
        QTest::newRow("another window active") << "inactive";
    }
    void bannerTurnsOnlyWhenSeen()
    {
        QFETCH(QString, how);
        f.setUpHome();
        QTemporaryDir data;
        QString error;
        const auto world = DevService::start(*f.server, {data.path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{
            {"menu", QJsonArray{f.act("home.home")}},
            {"actions", QJsonArray{f.act("home.category_article"), f.act("home.category_list")}}}));
        f.window.reset(); // the shell's own window is the one on screen
        // Real time while the home loads and the banner starts turning.
        Scheduler::instance().setTimeScale(1);

        ShellWindow s;
        QVERIFY(QTest::qWaitForWindowActive(s.window.get(), QuivTest::kWaitMs));
        auto *home = qobject_cast<BXHomeMainViewController *>(s.tab(0)->viewControllers().value(0));
        QVERIFY(home);
        QTRY_VERIFY(home->recommendController() && home->recommendController()->adView());
        QTRY_VERIFY(!home->recommendController()->tableView()->isRefreshing());
        QPointer<LoopScrollView> pager = home->recommendController()->adView()->scrollView();
        QTRY_COMPARE(pager->itemCount(), 3);
        QTRY_VERIFY(pager->turnIsRunning());
        pager->scrollToViewAtIndex(2); // a page other than the first, to see it kept
        // From here the app's time runs twenty times slower than the clock: the rest of the period
        // (up to 100 s now) does not end while the test looks, however busy the machine.
        Scheduler::instance().setTimeScale(20);
        // Some of the period passes.
        QTRY_VERIFY(pager->nextTurnIn() < 4.9);

        std::unique_ptr<QWidget> other;
        if (how == "tab") {
            QTest::mousePress(s.tabs->tabBar()->items().at(1), Qt::LeftButton);
        } else if (how == "push") {
            s.tab(0)->pushViewController(new UIViewController(), false);
        } else if (how == "minimise") {
            s.window->showMinimized();
        } else {
            other = std::make_unique<QWidget>();
            other->resize(100, 100);
            other->show();
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other.get(), QuivTest::kWaitMs));
        }
        QTRY_VERIFY(!pager->turnIsRunning());
        QVERIFY(pager->hasPendingTurn());
        const double left = pager->nextTurnIn();
        QVERIFY(left > 0 && left < 4.9);

        if (how == "tab") {
            QTest::mousePress(s.tabs->tabBar()->items().at(0), Qt::LeftButton);
        } else if (how == "push") {
            s.tab(0)->popViewController(false);
        } else if (how == "minimise") {
            s.window->showNormal();
            s.window->activateWindow();
        } else {
            other.reset();
            s.window->activateWindow();
        }
        QTRY_VERIFY(pager->turnIsRunning());
        QVERIFY(pager); // the same banner
        // Where it was: the same page, and no more than the rest of the period to wait.
        QCOMPARE(pager->currentIndex(), 2);
        QVERIFY2(pager->nextTurnIn() <= left + 0.01, qPrintable(QString::number(pager->nextTurnIn()) + " > " + QString::number(left))); // a restarted period would be near 5 s
        QVERIFY(pager->nextTurnIn() > left - 1);
        f.tearDown();
    }
};

QTEST_MAIN(TestHomeAtRest)
#include "tst_home_at_rest.moc"
