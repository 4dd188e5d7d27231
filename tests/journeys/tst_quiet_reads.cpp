// Reads the user did not ask for, in the whole shell against the development world. A list that
// waits for the service's word on a lost delete asks again and again by itself; while those reads
// are refused or their connection drops it says nothing, its rows still waiting, and only a
// refresh the user asks for says it failed. Identical reads asked at the same moment are one
// request. A list whose first page cannot come says so and offers "重新载入", also the home feed
// drawn from the launch cache while the service is down.
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "DevRoutes.h"
#include "tests/journeys/ListRows.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/SaidMessages.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/journeys/WaitingNotes.h"
#include "tests/support/ClientAnswers.h"

#include <QtTest>

namespace {
using Messages = SaidMessages;

using ListRows::idsIn;
using ListRows::rowOf;

void confirmAlert()
{
    QTRY_VERIFY(UIAlertView::topAlert());
    QWidget *b = UIAlertView::topAlert()->panelView()->findChild<QWidget *>(QStringLiteral("alertButton1"));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用")));
}
}

class TestQuietReads : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    // The reads of the home feed's first page the service got.
    int firstPageReads() const
    {
        int n = 0;
        for (const TestRequest &r : m_server->requests(QStringLiteral("/api.php/home/home")))
            if (r.queryValue("page").isEmpty() || r.queryValue("page") == QLatin1String("1"))
                ++n;
        return n;
    }
    // Once the feed has its rows, its refresh is over and nothing of it is on its way: how often its
    // first page was read.
    int firstPageReadsOnceLoaded(BXRecommendViewController *feed)
    {
        [&] { QTRY_VERIFY(!feed->rows().isEmpty()); }();
        [&] { QTRY_VERIFY(!feed->tableView()->isRefreshing()); }();
        waitForAnswers();
        settle();
        return firstPageReads();
    }

    // The list's next ask while it waits, delivered now.
    static bool askNow(UITableView *table)
    {
        for (QTimer *t : table->findChildren<QTimer *>(QStringLiteral("_bx_ask_while_unknown")))
            if (t->isActive()) {
                t->start(0);
                return true;
            }
        return false;
    }

    // From now on the service refuses every read `read`, and carries the write out without an answer.
    void refuseFromNow(const QString &read, const QString &write)
    {
        m_server->failFirst(pathOf(read), 100000, refusal());
        DevService::closeUnanswered(*m_world, write);
    }

    // The list `name` shown with a row whose delete was sent and lost (the service did it): the
    // list, the row's id, the delete's rel and the read that settles it.
    UIPullingTableView *waitingList(const QString &name, qint64 *id, QString *write, QString *read)
    {
        UIPullingTableView *list = nullptr;
        if (name == QStringLiteral("评论")) {
            const QString words = QStringLiteral("等着服务说的评论");
            this->write("article.comment_add", {{"id", kArticle}, {"content", words}});
            *id = m_world->value("SELECT id FROM comments WHERE content = ?", {words}).toLongLong();
            *write = QStringLiteral("article.comment_delete");
            *read = QStringLiteral("article.comments");
            homeScreen();
            BXWenZhangCommentViewController *comments = openComments(0, kArticle);
            list = qobject_cast<UIPullingTableView *>(comments->tableView());
            [&] { QTRY_VERIFY(idsIn(list).contains(*id)); }();
            auto *row = rowOf<BXArticleCommentCell>(list, *id);
            if (!row || !row->deleteButton()->isVisible())
                return nullptr;
            refuseFromNow(*read, *write);
            tap(row->deleteButton());
        } else {
            *write = QStringLiteral("magazine.delete");
            *read = QStringLiteral("my.magazine");
            selectTab(3);
            auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
            [&] { QTRY_VERIFY(mine && !mine->getSectionTableview().isEmpty()); }();
            settle();
            for (const BXMagazineModelPtr &m : mine->getSectionTableview())
                if (!*id && !m_world->count("SELECT count(*) FROM magazines WHERE id = ? AND is_default != 0", {m->base_id().longLongValue()}))
                    *id = m->base_id().longLongValue();
            list = qobject_cast<UIPullingTableView *>(mine->tableView());
            auto *row = rowOf<BXMyHuiYeTableViewCell>(list, *id);
            if (!row)
                return nullptr;
            refuseFromNow(*read, *write);
            row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
            settle();
            tap(row->findChild<UIButton *>("Menu_delete_btn_"));
        }
        confirmAlert();
        settle();
        return list;
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        closeAlerts();
        endTest();
    }

    // A delete whose answer was lost; the list asks the service again by itself for a minute of its
    // schedule while its reads are refused, then while their connection drops. Nothing is said: the
    // row says the delete's sentence and stays, and the same read never goes out twice at once. F5 then says
    // the refusal.
    void aWaitingListSaysNothingItDidNotAsk_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("list");
        for (const char *list : {"评论", "我的荟页"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, 375x667").arg(QString::fromUtf8(list)))) << QSize(375, 667) << QString::fromUtf8(list);
            QTest::newRow(qPrintable(QStringLiteral("%1, 320x480").arg(QString::fromUtf8(list)))) << QSize(320, 480) << QString::fromUtf8(list);
        }
    }
    void aWaitingListSaysNothingItDidNotAsk()
    {
        QFETCH(QString, list);
        launch(true);
        qint64 id = 0;
        QString write, read;
        Messages messages;
        const QString readPath = pathOf(list == QStringLiteral("评论") ? "article.comments" : "my.magazine");
        // The most reads of the list on their way at once.
        int together = 0;
        QObject watch;
        connect(HttpClient::shared(), &HttpClient::requestStarted, &watch, [&together, readPath] {
            together = std::max(together, inFlight(readPath));
        });
        UIPullingTableView *table = waitingList(list, &id, &write, &read);
        QVERIFY(table);
        QCOMPARE(pathOf(read), readPath);
        QTRY_VERIFY(requests(write) == 1 && inFlight(pathOf(write)) == 0);
        // What the user did is answered where it was done, in the row: the outcome is not known.
        auto note = [table, id] { return WaitingNotes::ofRow(rowOf<BXBindableCell>(table, id)); };
        QTRY_COMPARE(note(), BXUnknownWrites::outcomeText(write));
        // A minute of its schedule (asks at 2, 6, 14, 30 and 60 s), each ask delivered in turn once
        // the one before has ended: three refused, then two whose connection drops.
        for (int ask = 0; ask < 5; ++ask) {
            if (ask == 3)
                m_server->failFirst(readPath, 100000, TestReply::drop());
            const int before = requests(read);
            QTRY_VERIFY(inFlight(readPath) == 0 && askNow(table));
            QTRY_VERIFY(requests(read) > before && inFlight(readPath) == 0);
            settle();
        }
        QVERIFY(table->isVisible());
        QVERIFY2(messages.said.isEmpty(), qPrintable(messages.said.join(" | ")));
        QCOMPARE(note(), BXUnknownWrites::outcomeText(write));
        QVERIFY(idsIn(table).contains(id));
        if (list == QStringLiteral("评论")) {
            auto *row = rowOf<BXArticleCommentCell>(table, id);
            QVERIFY(row && row->property("stateUnknown").toBool());
        }
        // Every read of it went out alone.
        QCOMPARE(together, 1);

        // The user's refresh says what it met.
        m_server->failFirst(readPath, 100000, refusal());
        messages.said.clear();
        table->launchRefreshing();
        QTRY_VERIFY(messages.said.contains(QStringLiteral("服务暂时不可用")));
        QCOMPARE(requests(write), 1);
    }

    // Started from the launch cache while the service is down, the home feed says its first page
    // could not come and offers "重新载入"; once the service is up, that loads it. At start and on
    // "重新载入" the first page is read, then refreshed once: two reads, never more.
    void theHomeFeedSaysItCannotLoad_data() { sizes(); }
    void theHomeFeedSaysItCannotLoad()
    {
        launch(true, false);
        QCOMPARE(firstPageReadsOnceLoaded(homeScreen()->recommendController()), 2);
        const quint16 port = m_server->port();
        quitApp();
        m_world.reset();
        m_server.reset();

        QFETCH(QSize, screen);
        m_stages.clear();
        AppDelegate::setStageObserver([this](const QString &s) { m_stages << s; });
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(m_stages.contains("root"));
        QVERIFY(m_stages.contains("launch list from cache"));
        if (UIWindow *w = AppDelegate::shared()->window())
            w->resize(screen);
        settle();
        BXRecommendViewController *feed = homeScreen()->recommendController();
        QWidget *failed = nullptr;
        QTRY_VERIFY((failed = feed->view()->findChild<QWidget *>("listLoadFailedView")) && failed->isVisible());
        auto *reload = failed->findChild<UIButton *>("reloadButton");
        QVERIFY(reload && reload->isVisible());
        QCOMPARE(reload->title(), QStringLiteral("重新载入"));
        QVERIFY(failed->findChild<UILabel *>("httpErrorLabel"));
        QCOMPARE(failed->findChild<UILabel *>("httpErrorLabel")->text(), QStringLiteral("数据加载失败，点击重试"));
        QVERIFY(feed->rows().isEmpty());

        m_server = std::make_unique<TestServer>(port, nullptr);
        QVERIFY(m_server->isListening());
        QString error;
        m_world = DevService::start(*m_server, {m_data->path(), false, {}, {}}, &error);
        QVERIFY2(m_world, qPrintable(error));
        const int before = firstPageReads();
        tap(reload);
        QCOMPARE(firstPageReadsOnceLoaded(feed) - before, 2);
        QTRY_VERIFY(!feed->view()->findChild<QWidget *>("listLoadFailedView")
                    || !feed->view()->findChild<QWidget *>("listLoadFailedView")->isVisible());
    }
};

QTEST_MAIN(TestQuietReads)
#include "tst_quiet_reads.moc"
