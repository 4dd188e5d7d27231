// Many kept rows taken in at a signed-in start, in the whole shell against the development world:
// thousands of writes an earlier version kept in its table of unknown writes are taken in a slice at
// a time while the window answers. A link handed over meanwhile opens, a like tapped meanwhile goes
// at once (it waits for none of the rows still to come), and no turn of the event loop is long. The
// slices are let go one by one, so each step lands where the test puts it.
#include "BaseLib/Service/requestTools/BXSettleWalk.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Services/SingleInstance.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QtTest>
#include <ctime>
#include <future>

namespace {
using ReloadPlace::pathOf;

constexpr int kRows = 5000;
constexpr qint64 kArticle = 3016;
// A take-in that walks its rows pairwise spent 0.9 s and more in one turn at 2,000 rows, and a walk
// a row for 5,000 rows minutes. Now the longest turn takes 30–50 ms of processor time on a quiet
// machine and about twice that on one with every core busy (cache, clock), where CI runs. A build
// with the sanitizers runs several times slower: its longer wait limit scales the bound alike.
constexpr double kLongestTurnMs = 250.0 * QuivTest::kWaitMs / 90000;

// The main thread's processor time, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest turn of the event loop while it lives: a timer of 0 ms runs once a turn, and the
// main thread's processor time between two of its runs is what one turn took (a busy machine that
// lets the thread wait adds nothing to it).
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = threadCpuMs();
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};
}

class TestKeptTakeIn : public QObject, public ShellJourney
{
    Q_OBJECT

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

    // `rows` publishes into the user's magazine, each of its own link, in the table of unknown writes
    // an earlier version kept, as such a version left them.
    void keepEarlierRows(int rows)
    {
        const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id", {DevWorld::kMe}).toLongLong();
        QVERIFY(magazine);
        BXSQLiteDB db;
        QVERIFY(db.open(BXCDataHelper::storePath()));
        QVERIFY(db.transaction([&] {
            if (!db.exec(QStringLiteral("CREATE TABLE \"ATUnknownWrite\" (\"body\" BLOB)")))
                return false;
            for (int n = 0; n < rows; ++n) {
                const QJsonObject body{
                    {"rel", "article.add"},
                    {"params", QJsonArray{QJsonArray{"url", QStringLiteral("https://blog.example.com/kept-%1").arg(n)},
                                          QJsonArray{"title", QStringLiteral("来自 blog.example.com 的文章")},
                                          QJsonArray{"description", ""}, QJsonArray{"img_id", 0},
                                          QJsonArray{"magazine", double(magazine)}, QJsonArray{"category", 8}}},
                    {"href", m_server->url(pathOf("article.add"))},
                    {"idKey", ""},
                    {"excluded", QJsonArray{}},
                    {"sameSince", 0},
                    {"match", QJsonObject{}}};
                if (!db.exec(QStringLiteral("INSERT INTO \"ATUnknownWrite\" (\"body\") VALUES (?)"),
                             {QJsonDocument(body).toJson(QJsonDocument::Compact)}))
                    return false;
            }
            return true;
        }));
    }

    // Lets the next slice of kept rows go once the one before has been taken in; false when all are in.
    static bool nextSlice()
    {
        bool let = false;
        waitUntil([&let] { return (let = let || BXUnknownWrites::takeInNextForTests()) || !BXUnknownWrites::restoring(); });
        return let;
    }

    static BXWenZhangInfoViewController *articleShown()
    {
        for (int tab = 0; tab < 5; ++tab)
            if (auto *article = qobject_cast<BXWenZhangInfoViewController *>(top(tab)))
                return article;
        return nullptr;
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        BXUnknownWrites::holdTakeInForTests(false);
        closeAlerts();
        endTest();
    }

    // 5,000 writes of an earlier version's table at a signed-in start: while they are taken in, a
    // link handed over by a second start opens its article (the second start hears that it was
    // taken), a like tapped on it goes at once; Quiv then settles them all by itself with one walk of
    // their list, and no turn of the event loop takes long in either.
    void manyEarlierRowsHoldNothing_data() { sizes(); }
    void manyEarlierRowsHoldNothing()
    {
        introSeenBefore();
        launch(true);
        // What a process does once (the article screen's page engine starts, the answer of a like is
        // shown for the first time) is done here, no part of what is measured below.
        BXWenZhangInfoViewController *warm = pushArticle(0, kArticle);
        tap(find<UIButton>(warm, "Nav_like_btn_"));
        QTRY_COMPARE(requests("article.like"), 1);
        QTRY_VERIFY(find<UIButton>(warm, "Nav_like_btn_")->isEnabled());
        m_world->exec("DELETE FROM likes WHERE user = ? AND article = ?", {DevWorld::kMe, kArticle});
        quitApp();
        keepEarlierRows(kRows);
        if (QTest::currentTestFailed())
            return;
        BXUnknownWrites::holdTakeInForTests(true);
        const int listedBefore = requests("my.article");
        launch(false);
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        // Read, and waiting for the first slice: let go.
        bool first = false;
        QTRY_VERIFY(first = first || BXUnknownWrites::takeInNextForTests());
        TurnWatch turns;
        QVERIFY(nextSlice());
        QVERIFY(BXUnknownWrites::restoring());

        // A second start hands a link over while the rows go on being taken in.
        SingleInstance running;
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::messageReceived, this, [&running](const QJsonObject &message) {
            if (!AppDelegate::shared()->openURLFromSource(message.value("url").toString()))
                running.refuse(QStringLiteral("not opened"));
        });
        const QString link = QStringLiteral("quiv://article:%1").arg(kArticle);
        std::future<bool> handedOver = std::async(std::launch::async, [link] {
            QString refusal;
            bool unanswered = false;
            return SingleInstance::sendToRunning(QJsonObject{{"url", link}}, QuivTest::kWaitMs, &refusal, &unanswered)
                   && refusal.isEmpty();
        });
        // Slices go on while it waits for its answer, up to half the rows: the rest wait for the like.
        QVERIFY(waitUntil([&] {
            if (BXUnknownWrites::unknownCreates("article.add").size() < kRows / 2)
                nextSlice();
            return handedOver.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }));
        QVERIFY2(handedOver.get(), "the second start's hand-over was not taken");
        QVERIFY(BXUnknownWrites::restoring());
        BXWenZhangInfoViewController *article = nullptr;
        QTRY_VERIFY((article = articleShown()) && article->bxArticleDetailModel());
        QVERIFY(!article->bxArticleDetailModel()->article()->is_like().boolValue());

        // A like tapped before the rest are in goes without them.
        auto *heart = find<UIButton>(article, "Nav_like_btn_");
        QTRY_VERIFY(heart->isEnabled());
        tap(heart);
        QTRY_COMPARE(requests("article.like"), 1);
        QTRY_COMPARE(m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {DevWorld::kMe, kArticle}), 1);
        QTRY_VERIFY(heart->isEnabled());
        QVERIFY(article->bxArticleDetailModel()->article()->is_like().boolValue());
        QVERIFY(BXUnknownWrites::restoring());

        // The rest, slice by slice.
        while (nextSlice())
            ;
        QTRY_VERIFY(!BXUnknownWrites::restoring());
        // The screens told of the last slice's rows, and what that set going ran out.
        QVERIFY(settleSent());
        QCOMPARE(requests("article.like"), 1);
        QCOMPARE(requests("article.add"), 0);

        // Quiv asks by itself what became of them: their list is read once, as one walk, however
        // many rows wait on it.
        // On a slow machine its pause may have passed while the slices went in: then it asks already.
        QObject *sheetWrites = AppDelegate::shared()->findChild<QObject *>(QStringLiteral("_bx_sheet_writes"));
        QVERIFY(sheetWrites);
        auto *asks = sheetWrites->findChild<QTimer *>(QStringLiteral("_bx_ask_while_unknown"));
        QVERIFY(asks);
        if (asks->isActive())
            asks->start(0);
        // Each settled, or known to need the user's word: none is left for a walk.
        QTRY_VERIFY(!BXUnknownWrites::othersUnknown());
        QVERIFY(waitForAnswers());
        const int walked = requests("my.article") - listedBefore;
        QVERIFY2(walked > 0 && walked < 50, qPrintable(QStringLiteral("%1 reads").arg(walked)));
        for (int n = 0; n < 5; ++n)
            QCoreApplication::processEvents();
        qInfo("longest turn of the take-in and the settling: %.1f ms of processor time", turns.longest());
        QVERIFY2(turns.longest() < kLongestTurnMs, qPrintable(QStringLiteral("a turn took %1 ms").arg(turns.longest())));
    }
};

QTEST_MAIN(TestKeptTakeIn)
#include "tst_kept_take_in.moc"
