// The whole application on the comment list of an article, left alone for two minutes, in the
// application's own time with its animations: the CPU it uses (every thread, user and system time)
// in the first and the second minute, and the reads it sends. "waiting": a delete of the user's own
// comment went out and its answer was lost (the service deleted it), and every read of the comments
// is refused since, so the list asks again and again on its schedule (2, 6, 14, 30, 60, 90 s).
// "idle": the same list with nothing waiting; "address book": "通讯录朋友" after a follow whose answer
// was lost, its re-reads refused, on the same schedule: both for comparison on the same machine.
// Run: bench/waiting/run.sh (a real X display of its own, each row a run of its own) or
// build/bench/waiting/bench_waiting <function:row> [-platform offscreen]
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/BuildTree.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The event loop alone for `ms`: nothing polls meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}

class BenchWaiting : public QObject, public ShellJourney
{
    Q_OBJECT

    // Two minutes left alone from now: the CPU of each, and the reads of `reads` sent in each.
    void measure(const char *label, const QString &reads)
    {
        const double t0 = cpuSeconds();
        const int r0 = m_server->requestCount(reads);
        runFor(60000);
        const double t1 = cpuSeconds();
        const int r1 = m_server->requestCount(reads);
        runFor(60000);
        const double t2 = cpuSeconds();
        const int r2 = m_server->requestCount(reads);
        std::printf("%-8s first minute %.3f%% of a core (%d reads), second minute %.3f%% (%d reads)\n", label,
                    100 * (t1 - t0) / 60, r1 - r0, 100 * (t2 - t1) / 60, r2 - r1);
        std::fflush(stdout);
    }

private slots:
    void init() { startTestInAppTime(); }
    void cleanup() { endTestInAppTime(); }

    void commentList_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("idle") << QSize(375, 667) << false;
        QTest::newRow("waiting") << QSize(375, 667) << true;
    }

    void addressBook_data() { QTest::addColumn<QSize>("screen"), QTest::newRow("375x667") << QSize(375, 667); }
    void addressBook()
    {
        Scheduler::instance().setAnimationsEnabled(true);
        launch(true);
        homeScreen();
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(BuildTree::source("tools/devserver/fixtures/contacts.vcf"), "AddressBookFile");
        auto *friends = new BXAddFriendViewController();
        qobject_cast<UIViewController *>(top(0))->navigationController()->pushViewController(friends, false);
        QTRY_VERIFY_WITH_TIMEOUT(!friends->sectionDic().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(inFlight(pathOf("contacts.check_data")) == 0, 10000);
        settle();
        // A friend with an account, not the viewer, not followed, and the follow button of that row.
        UIButton *button = nullptr;
        UITableView *t = friends->tableView();
        for (int s = 0; s < t->numberOfSections() && !button; ++s)
            for (int r = 0; r < t->numberOfRowsInSection(s) && !button; ++r)
                if (auto *row = cell<BXAddressBookTableCell>(t, s, r))
                    if (row->model() && row->model()->user() && !row->model()->user()->base_id().isNull()
                        && row->model()->user()->base_id().longLongValue() != DevWorld::kMe
                        && row->actionButton() && row->actionButton()->title() == QStringLiteral("关注"))
                        button = row->actionButton();
        QVERIFY(button);
        const QString reads = pathOf("contacts.check_data");
        m_server->failFirst(reads, 100000, TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用"))));
        DevService::closeUnanswered(*m_world, "user.follow");
        tap(button);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount(pathOf("user.follow")) == 1 && inFlight(pathOf("user.follow")) == 0, 10000);
        measure("address", reads);
    }
    void commentList()
    {
        QFETCH(bool, waiting);
        Scheduler::instance().setAnimationsEnabled(true);
        launch(true);
        const QString words = QStringLiteral("等着服务说的评论");
        write("article.comment_add", {{"id", 3016}, {"content", words}});
        const qint64 id = m_world->value("SELECT id FROM comments WHERE content = ?", {words}).toLongLong();
        homeScreen();
        BXWenZhangCommentViewController *comments = openComments(0, 3016);
        QTRY_VERIFY_WITH_TIMEOUT(idsIn(comments->tableView()).contains(id), 10000);
        settle();
        const QString reads = pathOf("article.comments");
        if (waiting) {
            m_server->failFirst(reads, 100000, TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用"))));
            DevService::closeUnanswered(*m_world, "article.comment_delete");
            auto *row = rowOf<BXArticleCommentCell>(comments->tableView(), id);
            QVERIFY(row && row->deleteButton()->isVisible());
            tap(row->deleteButton());
            QTRY_VERIFY(UIAlertView::topAlert());
            clickAlert(1);
            QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount(pathOf("article.comment_delete")) == 1
                                         && inFlight(pathOf("article.comment_delete")) == 0,
                                     10000);
        }
        measure(waiting ? "waiting" : "idle", reads);
        QVERIFY(idsIn(comments->tableView()).contains(id));
    }
};

QTEST_MAIN(BenchWaiting)
#include "main.moc"
