// The pages of a list that loads again in place, when single pages are slow, refused or failed:
// every page the list had is asked once, in turn, and the row at the top of the view keeps its
// place; a page refused midway keeps the rows in hand and the old ones after them, says so, and
// the end still pages; a list refused under one sign-in state loads again under the next; a
// refresh that fails says so. The whole shell against the development world.
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

namespace {
// Long enough for the steps taken while a page is held, on a busy machine.
constexpr int kHold = 1500;
constexpr int kLanded = 60000;
const QString kRefusal = QStringLiteral("服务暂时不可用，请稍后再试");

// What the service does to one page of an action.
enum class Fate { Held, Refused, Failed };

// One notch of the wheel, downwards, over the table.
void wheelDown(UITableView *t)
{
    const QPointF at(t->width() / 2.0, t->height() / 2.0);
    QWheelEvent e(at, t->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t, &e);
}

QString joined(const QList<int> &pages)
{
    QStringList out;
    for (int p : pages)
        out << QString::number(p);
    return out.join(QLatin1Char(','));
}

QString hudText()
{
    const QList<UIProgressHUD *> huds = UIProgressHUD::visibleHUDs();
    return huds.isEmpty() ? QString() : huds.first()->detailsLabelText() + huds.first()->labelText();
}
}

class TestReloadPages : public QObject, public ShellJourney
{
    Q_OBJECT

    QHash<QPair<QString, int>, Fate> m_fates;

    // From now on the answer to page `page` of `rel` meets `fate`; the world's own holds stay.
    void pageMeets(const QString &rel, int page, Fate fate)
    {
        if (m_fates.isEmpty()) {
            DevWorld *world = m_world.get();
            m_server->setAnswerFilter([this, world](const TestRequest &req, TestReply &reply) {
                reply.delayMs = qMax(reply.delayMs, world->hold(req.path));
                const auto it = m_fates.constFind({req.path, devPage(req)});
                if (it == m_fates.constEnd())
                    return;
                const int delay = reply.delayMs;
                if (*it == Fate::Refused)
                    reply = TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal));
                else if (*it == Fate::Failed)
                    reply = TestReply::raw("Service Unavailable", "text/plain", 503);
                reply.delayMs = *it == Fate::Held ? qMax(delay, kHold) : delay;
            });
        }
        m_fates.insert({pathOf(rel), page}, fate);
    }
    void pagesAnswer() { m_fates.clear(); }

    // The pages of `rel` asked since the `from`th request of it, in order.
    QList<int> pagesAsked(const QString &rel, int from) const
    {
        QList<int> out;
        const QList<TestRequest> all = m_server->requests(pathOf(rel));
        for (qsizetype i = from; i < all.size(); ++i)
            out << devPage(all.at(i));
        return out;
    }

    static UIPullingTableView *tableOf(UIViewController *feed)
    {
        UIPullingTableView *t = nullptr;
        [&] { QTRY_VERIFY((t = feed->view()->findChild<UIPullingTableView *>()) && !listsLoading(feed)); }();
        return t;
    }

    static int rowCount(UITableView *t)
    {
        int n = 0;
        for (const BXModelAryPtr &a : PullingTable(t).p_dataAry())
            n += a->count();
        return n;
    }

    static QStringList rowIds(UITableView *t)
    {
        QStringList out;
        for (const BXModelAryPtr &a : PullingTable(t).p_dataAry())
            for (const BXModelPtr &r : a->rows)
                out << BXChanges::identityOf(r);
        return out;
    }

    // The feed loaded to page `pages` and scrolled into its last page.
    void loadPages(UIViewController *feed, UIPullingTableView *table, const QString &rel, int pages)
    {
        QTRY_VERIFY(rowCount(table) > 0 && !listsLoading(feed));
        while (pagesAsked(rel, 0).value(m_server->requestCount(pathOf(rel)) - 1) < pages) {
            const int asked = m_server->requestCount(pathOf(rel));
            table->setContentOffset(QPointF(0, table->maximumOffset().y()), false);
            table->launchLoadingMore();
            QTRY_VERIFY(m_server->requestCount(pathOf(rel)) > asked && !listsLoading(feed));
        }
        table->setContentOffset(QPointF(0, table->maximumOffset().y() - table->height() / 2), false);
        settle();
    }

    // Waits until the list has loaded again (every page in, nothing on its way).
    void landed(UIViewController *feed, UIPullingTableView *table, const QString &rel)
    {
        QTRY_VERIFY(!table->isPictureHeld() && !listsLoading(feed) && inFlight(pathOf(rel)) == 0);
        settle();
        QTRY_VERIFY(!table->isPictureHeld() && !listsLoading(feed) && inFlight(pathOf(rel)) == 0);
    }

    // The column feed over eight columns (the account's choice in the world), loaded afresh.
    BXChannelViewController *wideColumnFeed(BXHomeMainViewController *home)
    {
        for (int c = 1; c <= 8; ++c)
            m_world->exec("INSERT OR REPLACE INTO my_columns VALUES (?,?,?)", {DevWorld::kMe, c == 8 ? 9 : c, c});
        UserDefaults::standard().setBool(true, QStringLiteral("LanMuORviewfrist"));
        f_segment(home, 1);
        BXChannelViewController *feed = home->channelController();
        UIPullingTableView *t = tableOf(feed);
        const int asked = m_server->requestCount(pathOf("home.category_article"));
        t->launchRefreshing();
        [&] { QTRY_VERIFY(m_server->requestCount(pathOf("home.category_article")) > asked && !listsLoading(feed)); }();
        return feed;
    }

    // One of the account's magazines whose articles the feed shows.
    qint64 ownMagazineShown(UIViewController *feed)
    {
        for (qint64 m : idsHeld(feed, Entity::Magazine))
            if (m_world->count("SELECT count(*) FROM magazines WHERE id = ? AND owner = ?", {m, DevWorld::kMe}))
                return m;
        return 0;
    }

    void rename(qint64 magazine)
    {
        write("magazine.edit", {{"id", magazine}, {"title", QStringLiteral("改了名的荟页")}, {"description", QStringLiteral("简介")}});
    }

private Q_SLOTS:
    void init()
    {
        startTest();
        Scheduler::instance().setTimeScale(1);
        m_fates.clear();
    }
    void cleanup()
    {
        Scheduler::instance().setTimeScale(0);
        endTest();
    }

    // A feed ten pages deep (or scrolled within its first page) loads again after a sign-in, a
    // sign-out or a rename while its first, second and last pages are held: every page is asked once, in turn (as many as it had, more
    // where the row at the top of the view went down), and that row is where it was.
    void everyPageIsAskedOnceInTurn_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cause");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (const char *cause : {"signed in again", "signed out", "magazine renamed", "signed out, first page only"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(QLatin1String(cause)).arg(s.width()).arg(s.height())))
                    << s << QString::fromLatin1(cause);
    }
    void everyPageIsAskedOnceInTurn()
    {
        QFETCH(QString, cause);
        const bool column = cause == QLatin1String("magazine renamed");
        const QString rel = column ? QStringLiteral("home.category_article") : QStringLiteral("home.home");
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        UIViewController *feed = column ? static_cast<UIViewController *>(wideColumnFeed(home)) : home->recommendController();
        UIPullingTableView *table = tableOf(feed);
        const bool firstPageOnly = cause.endsWith(QLatin1String("first page only"));
        loadPages(feed, table, rel, firstPageOnly ? 1 : 10);
        if (cause == QLatin1String("signed in again")) {
            signOut();
            landed(feed, table, rel);
        }
        const QList<int> before = pagesAsked(rel, 0);
        const int had = before.last();
        QVERIFY(had >= (firstPageOnly ? 1 : 10));
        double topBefore = 0;
        const QString topRow = firstInView(table, &topBefore);
        QVERIFY(!topRow.isEmpty());

        const int asked = m_server->requestCount(pathOf(rel));
        for (int held : {1, 2, had})
            pageMeets(rel, held, Fate::Held);
        if (column) {
            const qint64 magazine = ownMagazineShown(feed);
            QVERIFY(magazine);
            rename(magazine);
        } else if (cause.startsWith(QLatin1String("signed out"))) {
            signOut();
        } else {
            signIn();
        }
        QTRY_VERIFY(m_server->requestCount(pathOf(rel)) > asked);
        landed(feed, table, rel);

        const QList<int> pages = pagesAsked(rel, asked);
        // A sign-out brings the account's own articles above the others: the top row went down by more than a page.
        QVERIFY2(pages.size() >= had && pages.size() <= had + (cause.startsWith(QLatin1String("signed out")) ? 3 : 1),
                 qPrintable(QStringLiteral("had %1, asked %2").arg(had).arg(joined(pages))));
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages.at(i) == i + 1, qPrintable(QStringLiteral("asked %1").arg(joined(pages))));
        double topAfter = 0;
        QCOMPARE(firstInView(table, &topAfter), topRow);
        QVERIFY2(std::abs(topAfter - topBefore) < 1, qPrintable(QStringLiteral("%1 → %2").arg(topBefore).arg(topAfter)));
    }

    // A reload whose third page is refused (or fails) keeps the two pages that came and the old
    // rows after them, says nothing (the list asked by itself, not the user), and the wheel at the end then adds the pages after those rows below them.
    void theEndPagesOnAfterARefusedPage_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("refused");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (bool refused : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(refused ? "refused" : "HTTP 503").arg(s.width()).arg(s.height())))
                    << s << refused;
    }
    void theEndPagesOnAfterARefusedPage()
    {
        QFETCH(bool, refused);
        const QString rel = QStringLiteral("home.category_article");
        launch(true);
        BXChannelViewController *feed = wideColumnFeed(homeScreen());
        UIPullingTableView *table = tableOf(feed);
        loadPages(feed, table, rel, 5);
        const QStringList rowsBefore = rowIds(table);
        const qint64 magazine = ownMagazineShown(feed);
        QVERIFY(magazine);

        pageMeets(rel, 3, refused ? Fate::Refused : Fate::Failed);
        const int asked = m_server->requestCount(pathOf(rel));
        rename(magazine);
        QTRY_VERIFY(pagesAsked(rel, asked).contains(3));
        landed(feed, table, rel);
        QCOMPARE(pagesAsked(rel, asked), QList<int>({1, 2, 3}));
        // The rows in hand and the old ones after them, in their order.
        QCOMPARE(rowIds(table), rowsBefore);
        settle();
        QVERIFY2(hudText().isEmpty(), qPrintable(QStringLiteral("said: %1").arg(hudText())));

        // The wheel at the end: the rows after those the list holds come below them.
        pagesAnswer();
        table->setContentOffset(QPointF(0, table->maximumOffset().y()), false);
        settle();
        const double end = table->maximumOffset().y();
        const int sent = m_server->requestCount(pathOf(rel));
        wheelDown(table);
        QTRY_VERIFY2(m_server->requestCount(pathOf(rel)) > sent, "the wheel at the end sent nothing");
        // One notch: the pages that bring only the rows kept go by, one after another, until one
        // brings rows below them (between two of them nothing is on its way for a moment).
        QTRY_VERIFY2(rowCount(table) > rowsBefore.size(),
                     qPrintable(QStringLiteral("asked %1").arg(joined(pagesAsked(rel, asked)))));
        QTRY_VERIFY(!listsLoading(feed) && inFlight(pathOf(rel)) == 0);
        QCOMPARE(rowIds(table).mid(0, rowsBefore.size()), rowsBefore);
        QVERIFY(table->maximumOffset().y() > end);
        QVERIFY(pagesAsked(rel, asked).contains(6));
    }

    // Both home feeds refused as the sign-in ends; once the user signs in again, both are read and
    // drawn with no pull.
    void feedsRefusedAtSignOutLoadAtSignIn_data() { sizes(); }
    void feedsRefusedAtSignOutLoadAtSignIn()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *recommend = home->recommendController();
        BXChannelViewController *column = home->channelController();
        UIPullingTableView *r = tableOf(recommend), *c = tableOf(column);
        QTRY_VERIFY(rowCount(r) > 0 && rowCount(c) > 0);
        const QStringList rels{QStringLiteral("home.home"), QStringLiteral("home.category_article")};
        for (const QString &rel : rels)
            pageMeets(rel, 1, Fate::Refused);
        QList<int> asked;
        for (const QString &rel : rels)
            asked << m_server->requestCount(pathOf(rel));
        signOut();
        for (int i = 0; i < rels.size(); ++i)
            QTRY_VERIFY(m_server->requestCount(pathOf(rels[i])) > asked[i]);
        landed(recommend, r, rels[0]);
        landed(column, c, rels[1]);
        QCOMPARE(rowCount(r), 0);
        QCOMPARE(rowCount(c), 0);

        pagesAnswer();
        asked.clear();
        for (const QString &rel : rels)
            asked << m_server->requestCount(pathOf(rel));
        signIn();
        for (int i = 0; i < rels.size(); ++i)
            QTRY_VERIFY2(m_server->requestCount(pathOf(rels[i])) > asked[i], qPrintable(rels[i]));
        QTRY_VERIFY(rowCount(r) > 0 && !r->visibleCells().isEmpty());
        f_segment(home, 1);
        QTRY_VERIFY(rowCount(c) > 0 && !c->visibleCells().isEmpty());
    }

    // A pull whose answer fails or is refused says so, as the feed's first load does; the rows stay
    // and the end still pages.
    void aFailedRefreshSaysSo_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("column");
        QTest::addColumn<bool>("refused");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (bool column : {false, true})
                for (bool refused : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3x%4")
                                                 .arg(column ? "column" : "recommend", refused ? "refused" : "HTTP 503")
                                                 .arg(s.width())
                                                 .arg(s.height())))
                        << s << column << refused;
    }
    void aFailedRefreshSaysSo()
    {
        QFETCH(bool, column);
        QFETCH(bool, refused);
        const QString rel = column ? QStringLiteral("home.category_article") : QStringLiteral("home.home");
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        if (column) {
            UserDefaults::standard().setBool(true, QStringLiteral("LanMuORviewfrist"));
            f_segment(home, 1);
        }
        UIViewController *feed = column ? static_cast<UIViewController *>(home->channelController()) : home->recommendController();
        UIPullingTableView *table = tableOf(feed);
        QTRY_VERIFY(rowCount(table) > 0 && !listsLoading(feed) && UIProgressHUD::visibleHUDs().isEmpty());
        const QStringList rows = rowIds(table);
        pageMeets(rel, 1, refused ? Fate::Refused : Fate::Failed);
        const int asked = m_server->requestCount(pathOf(rel));
        table->launchRefreshing();
        QTRY_VERIFY(m_server->requestCount(pathOf(rel)) > asked && !listsLoading(feed));
        QTRY_VERIFY2(!hudText().isEmpty(), "the failed refresh is not said");
        if (refused)
            QCOMPARE(hudText(), kRefusal);
        QCOMPARE(rowIds(table), rows);
        QVERIFY2(!table->reachedTheEnd(), qPrintable(table->footerText()));
    }
};

QTEST_MAIN(TestReloadPages)
#include "tst_reload_pages.moc"
