// A feed that loads again in place walks its pages, one after another, and the walk owns the list
// from its first page to its last: the service's answers are held and let go by the test, one at a
// time, and after each page is asked and after each is answered the test delivers every event
// that reaches a home feed or its header (the queued tasks and timers, a layout pass, the feed's
// own refresh and a pull, a change that loads it again, a change written into its rows, the tab
// switched away and back, a screen pushed over the home and popped, the banner drawn again, a
// read of the same page by another caller). Each walk asks every page once, in turn, and the row
// at the top of the view keeps its place. The whole shell against the development world.
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QElapsedTimer>

namespace {
constexpr int kWait = 30000;

QString joined(const QList<int> &pages)
{
    QStringList out;
    for (int p : pages)
        out << QString::number(p);
    return out.join(QLatin1Char(','));
}
}

class TestPageWalk : public QObject, public ShellJourney
{
    Q_OBJECT

    const QString m_rel = QStringLiteral("home.home");
    QStringList m_log; // what happened, in order, for a failure's message
    int m_walks = 0;   // first pages asked so far

    QString path() const { return pathOf(m_rel); }

    QList<int> pagesAsked(int from) const
    {
        QList<int> out;
        const QList<TestRequest> all = m_server->requests(path());
        for (qsizetype i = from; i < all.size(); ++i)
            out << devPage(all.at(i));
        return out;
    }

    static int rowCount(UITableView *t)
    {
        int n = 0;
        for (const BXModelAryPtr &a : PullingTable(t).p_dataAry())
            n += a->count();
        return n;
    }

    // The feed loaded to page `pages`, scrolled into its last page.
    void loadPages(BXRecommendViewController *feed, UIPullingTableView *table, int pages)
    {
        QTRY_VERIFY(rowCount(table) > 0 && !listsLoading(feed));
        while (pagesAsked(0).value(m_server->requestCount(path()) - 1) < pages) {
            const int asked = m_server->requestCount(path());
            table->setContentOffset(QPointF(0, table->maximumOffset().y()), false);
            table->launchLoadingMore();
            QTRY_VERIFY(m_server->requestCount(path()) > asked && !listsLoading(feed));
        }
        table->setContentOffset(QPointF(0, table->maximumOffset().y() - table->height() / 2), false);
        settle();
    }

    bool quiet(BXRecommendViewController *feed, UIPullingTableView *table) const
    {
        return !table->isPictureHeld() && !listsLoading(feed) && inFlight(path()) == 0 && m_server->heldCount() == 0;
    }

    // Every event that reaches the recommend feed or its header, now. `page1Asked`: the walk's
    // first page is on its way (another caller's read of it joins it).
    void deliverEverything(BXHomeMainViewController *home, BXRecommendViewController *feed, UIPullingTableView *table,
                           bool page1Asked)
    {
        // Queued tasks, timers and layout passes.
        settle();
        // The feed's own refresh (the one after a first page), a pull, F5: part of the walk while
        // it runs (after it, a refresh is a refresh).
        if (table->isPictureHeld()) {
            table->launchRefreshing();
            settle();
        }
        // A change that loads the list again (a write naming its read): it waits for the walk, and
        // is asked for once (later walks are not asked again).
        if (m_walks == 1) {
            PullingTable(table).reloadInPlace();
            settle();
        }
        // A change written into the rows: the first row's article read.
        if (BXModelAryPtr rows = PullingTable(table).getDataAryInSection(0))
            if (auto *frame = dynamic_cast<BXHomeRunQuivTableViewCellFrameModel *>(rows->at(0).get()))
                if (frame->bxArticleModel())
                    BXChanges::announce(BXChangeKind::Like, frame->bxArticleModel()->base_id().json(),
                                        {{QStringLiteral("is_like"), 1}});
        settle();
        // The rows drawn again as the home appears (rows of articles read meanwhile turn grey).
        feed->reloadTable();
        // Another tab, and back: the home appears again.
        selectTab(1);
        selectTab(0);
        // A screen pushed over the home and popped.
        home->BXpushViewController(new BXCustomViewController());
        settle();
        nav(0)->popViewController(false);
        settle();
        // The banner drawn again.
        if (AdView *ad = feed->adView())
            ad->reloadData();
        settle();
        // Another caller reads the first page while the walk's is on its way: one request.
        if (page1Asked && feed->recommendaction()) {
            QObject reader;
            PullingTableKitDataSource::bindReads(&reader, [&] {
                BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(feed->recommendaction(), {}, {},
                                                                           [](int, const QString &, const BXData &) {},
                                                                           [](int, const QString &) {}, [](const QString &) {});
            });
            settle();
        }
        settle();
    }

    // Lets the held answers go, one at a time in the order they were asked, delivering every event
    // after each page is asked and after each is answered, until the feed is quiet.
    // `whileAsked` runs while a page is held, before the events.
    void walk(BXHomeMainViewController *home, BXRecommendViewController *feed, UIPullingTableView *table, bool events,
              const std::function<void(int page)> &whileAsked = {})
    {
        for (int step = 0; step < 200; ++step) {
            QTRY_VERIFY(m_server->heldCount() > 0 || quiet(feed, table));
            if (!m_server->heldCount()) {
                // Quiet for a moment: a walk due once this one ended starts in a queued turn.
                settle();
                if (!m_server->heldCount() && quiet(feed, table))
                    return;
                continue;
            }
            const int page = devPage(m_server->heldRequests().first());
            m_walks += page == 1;
            m_log << QStringLiteral("asked %1").arg(page);
            if (whileAsked)
                whileAsked(page);
            if (events)
                deliverEverything(home, feed, table, page == 1);
            // Answered once the client is done with it: nothing of the feed on its way, or the
            // next request in.
            const int before = inFlight(path());
            const int sent = m_server->requestCount(path());
            QVERIFY(m_server->releaseHeld(0));
            QTRY_VERIFY(inFlight(path()) < before || m_server->requestCount(path()) > sent);
            settle();
            m_log << QStringLiteral("answered %1 (rows %2, held picture %3)").arg(page).arg(rowCount(table)).arg(table->isPictureHeld());
            if (events)
                deliverEverything(home, feed, table, false);
        }
        QFAIL("the walk never ended");
    }

private Q_SLOTS:
    void init()
    {
        startTest();
        // In the application's own time: its tasks run when they are due, as on a user's machine.
        Scheduler::instance().setTimeScale(1);
        m_log.clear();
        m_walks = 0;
    }
    void cleanup()
    {
        Scheduler::instance().setTimeScale(0);
        HttpClient::setDeadlineMs(0);
        if (m_server) {
            m_server->holdAnswers({});
            m_server->releaseAllHeld();
        }
        endTest();
    }

    // The recommend feed many pages deep loads again after a sign-out or a sign-in; every answer of
    // the first page is held, and each later one, and let go in turn with every event delivered
    // at each step; or nothing is held at all.
    void theWalkOwnsItsList_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("held");
        QTest::newRow("page 2 slow, signed in again, 375x667") << QSize(375, 667) << "signed in again" << 10 << true;
        QTest::newRow("page 2 slow, signed out, 375x667") << QSize(375, 667) << "signed out" << 10 << true;
        QTest::newRow("page 1 slow, signed out, 320x480") << QSize(320, 480) << "signed out" << 12 << true;
        QTest::newRow("page 1 slow, signed in again, 320x480") << QSize(320, 480) << "signed in again" << 12 << true;
        QTest::newRow("nothing held, guest reload after a sign-out, 375x667") << QSize(375, 667) << "signed out" << 12 << false;
        QTest::newRow("nothing held, guest reload after a sign-out, 320x480") << QSize(320, 480) << "signed out" << 12 << false;
    }
    void theWalkOwnsItsList()
    {
        QFETCH(QString, cause);
        QFETCH(int, pages);
        QFETCH(bool, held);
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *feed = home->recommendController();
        UIPullingTableView *table = nullptr;
        QTRY_VERIFY((table = feed->tableView()) && rowCount(table) > 0 && !listsLoading(feed));
        loadPages(feed, table, pages);
        if (cause == QLatin1String("signed in again")) {
            signOut();
            QTRY_VERIFY(quiet(feed, table));
            settle();
            QTRY_VERIFY(quiet(feed, table));
        }
        const QList<int> before = pagesAsked(0);
        const int had = before.last();
        QVERIFY(had >= pages);
        double topBefore = 0;
        const QString topRow = firstInView(table, &topBefore);
        QVERIFY(!topRow.isEmpty());

        const int asked = m_server->requestCount(path());
        if (held) {
            const QString p = path();
            m_server->holdAnswers([p](const TestRequest &r) { return r.path == p; });
        }
        if (cause == QLatin1String("signed in again"))
            signIn();
        else
            signOut();
        walk(home, feed, table, held);
        m_server->holdAnswers({});

        // Each walk (the one the sign-in change started, and one a change delivered meanwhile
        // asked for once it ended) asks its pages once, in turn.
        const QList<int> got = pagesAsked(asked);
        const QString seen = QStringLiteral("asked %1; %2").arg(joined(got), m_log.join(QStringLiteral("; ")));
        QVERIFY2(!got.isEmpty() && got.first() == 1, qPrintable(seen));
        QList<QList<int>> walks;
        for (int p : got) {
            if (p == 1)
                walks.append(QList<int>());
            walks.last() << p;
        }
        for (const QList<int> &w : std::as_const(walks)) {
            for (int i = 0; i < w.size(); ++i)
                QVERIFY2(w.at(i) == i + 1, qPrintable(seen));
            // As many as the list had (more where the row at the top went down for the sign-out).
            // The signed-in list may end before the guest's did.
            QVERIFY2((w.size() >= had || w.size() == walks.first().size()) && w.size() <= had + 3, qPrintable(seen));
        }
        QVERIFY2(walks.size() <= (held ? 2 : 1), qPrintable(seen));
        double topAfter = 0;
        QCOMPARE(firstInView(table, &topAfter), topRow);
        QVERIFY2(std::abs(topAfter - topBefore) < 1, qPrintable(QStringLiteral("%1 → %2; %3").arg(topBefore).arg(topAfter).arg(seen)));
    }

    // A walk waits for each of its pages until past the request's deadline. A walk (the sign-in's
    // or the sign-out's) ran with a short deadline; the next walk, soon after, holds one of its
    // pages until the earlier walk's bounds for its pages are long past: they were that walk's, not
    // this one's. The orders the users met: page 2 slow after signing in again; page 1 slow at
    // 320x480; the guest reload after a sign-out held at a later page.
    void anEarlierWalksBoundNeverCutsTheNext_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("slowPage");
        QTest::newRow("page 2 slow, signed in again, 375x667") << QSize(375, 667) << "signed in again" << 2;
        QTest::newRow("page 2 slow, signed in again, 320x480") << QSize(320, 480) << "signed in again" << 2;
        QTest::newRow("page 1 slow, signed in again, 320x480") << QSize(320, 480) << "signed in again" << 1;
        QTest::newRow("page 1 slow, signed out, 320x480") << QSize(320, 480) << "signed out" << 1;
        QTest::newRow("guest reload after a sign-out, page 5 slow, 375x667") << QSize(375, 667) << "signed out" << 5;
    }
    void anEarlierWalksBoundNeverCutsTheNext()
    {
        QFETCH(QString, cause);
        QFETCH(int, slowPage);
        const bool signInLast = cause == QLatin1String("signed in again");
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *feed = home->recommendController();
        UIPullingTableView *table = nullptr;
        QTRY_VERIFY((table = feed->tableView()) && rowCount(table) > 0 && !listsLoading(feed));
        loadPages(feed, table, 12);
        if (!signInLast) {
            signOut();
            QTRY_VERIFY(quiet(feed, table));
        }
        // The earlier walk, with a short deadline.
        constexpr int kShortDeadline = 3000;
        HttpClient::setDeadlineMs(kShortDeadline);
        signInLast ? signOut() : signIn();
        QTRY_VERIFY(quiet(feed, table));
        settle();
        QTRY_VERIFY(quiet(feed, table));
        QElapsedTimer sinceWalk;
        sinceWalk.start();
        HttpClient::setDeadlineMs(0);
        const int had = pagesAsked(0).last();
        double topBefore = 0;
        const QString topRow = firstInView(table, &topBefore);
        QVERIFY(!topRow.isEmpty());

        const int asked = m_server->requestCount(path());
        const QString p = path();
        m_server->holdAnswers([p](const TestRequest &r) { return r.path == p; });
        signInLast ? signIn() : signOut();
        walk(home, feed, table, false, [&](int page) {
            // The earlier walk's bounds (its deadline and the margin past it) all pass meanwhile.
            if (page == slowPage)
                QTRY_VERIFY(sinceWalk.elapsed() > kShortDeadline + 6500);
        });
        m_server->holdAnswers({});
        const QList<int> got = pagesAsked(asked);
        const QString seen = QStringLiteral("had %1, asked %2; %3").arg(had).arg(joined(got), m_log.join(QStringLiteral("; ")));
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got.at(i) == i + 1, qPrintable(seen));
        QVERIFY2((got.size() >= had || table->reachedTheEnd()) && got.size() <= had + 3, qPrintable(seen));
        double topAfter = 0;
        QCOMPARE(firstInView(table, &topAfter), topRow);
        QVERIFY2(std::abs(topAfter - topBefore) < 1, qPrintable(QStringLiteral("%1 → %2; %3").arg(topBefore).arg(topAfter).arg(seen)));
    }

    // The feed refused as the sign-in ends is empty; signing in again loads it with one read of its
    // first page (the refresh the feed asks for after a first page is that read).
    void oneFirstPageReadAfterARefusal_data() { sizes(); }
    void oneFirstPageReadAfterARefusal()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *feed = home->recommendController();
        UIPullingTableView *table = nullptr;
        QTRY_VERIFY((table = feed->tableView()) && rowCount(table) > 0 && !listsLoading(feed));
        const QString p = path();
        m_server->setAnswerFilter([p](const TestRequest &r, TestReply &reply) {
            if (r.path == p)
                reply = TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("暂时不可用")));
        });
        signOut();
        QTRY_VERIFY(quiet(feed, table) && rowCount(table) == 0);
        m_server->setAnswerFilter({});
        const int asked = m_server->requestCount(p);
        signIn();
        QTRY_VERIFY(rowCount(table) > 0 && quiet(feed, table));
        settle();
        QTRY_VERIFY(quiet(feed, table));
        QCOMPARE(pagesAsked(asked), QList<int>{1});
    }
};

QTEST_MAIN(TestPageWalk)
#include "tst_page_walk.moc"
