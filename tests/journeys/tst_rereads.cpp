// Reads Quiv asks by itself while a write's outcome is unknown, in the whole shell against the
// development world: the screens and schedules that wait on the same write ask the same read once,
// never moments apart; and the article screen asks for its comments itself, quietly, while a
// comment written there is unknown, so its bar settles without the comment list.
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "DevRoutes.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/SaidMessages.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QTimer>
#include <QtTest>

namespace {
TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用")));
}

// The timers of the schedules that ask while something `screen` shows is unknown.
QList<QTimer *> schedulesOf(QObject *screen)
{
    QList<QTimer *> out;
    for (QTimer *t : screen->findChildren<QTimer *>(QStringLiteral("_bx_ask_while_unknown")))
        if (t->isActive())
            out << t;
    return out;
}

// No schedule of `screen` asks within the moment.
bool noneDue(QObject *screen)
{
    for (QTimer *t : schedulesOf(screen))
        if (t->remainingTime() < 1000)
            return false;
    return true;
}
}

class TestRereads : public QObject, public ShellJourney
{
    Q_OBJECT

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    // The moments (of the schedules' own time, in ms) at which `screen`'s schedules asked.
    struct Asks {
        QList<qint64> detail, comments;
    };
    qint64 m_clock = 0;
    // Plays `ms` of the schedules' time on `screen`, in order: the next due timer is delivered at
    // once (every other shortened by the same pause), its reads are let through and answered, and
    // the moment of each read noted. A step takes the real time its reads take, a small part of
    // any pause.
    void playSchedules(UIViewController *screen, qint64 ms, Asks *asks)
    {
        const qint64 end = m_clock + ms;
        for (;;) {
            const QList<QTimer *> timers = schedulesOf(screen);
            qint64 next = end - m_clock;
            for (QTimer *t : timers)
                next = std::min<qint64>(next, t->remainingTime());
            next = std::max<qint64>(next, 0);
            QList<QTimer *> due;
            for (QTimer *t : timers) {
                const int left = t->remainingTime();
                if (left - next <= 50)
                    due << t;
                else
                    t->start(int(left - next));
            }
            m_clock += next;
            if (due.isEmpty())
                return;
            const int detail = requests("article.detail"), comments = requests("article.comments");
            for (QTimer *t : std::as_const(due))
                if (t->isActive())
                    t->start(0);
            QVERIFY(waitUntil([&] {
                return std::none_of(due.cbegin(), due.cend(), [](QTimer *t) { return t->isActive() && t->remainingTime() == 0; });
            }));
            settle();
            QVERIFY(waitForAnswers(QString()));
            settle();
            if (requests("article.detail") > detail)
                asks->detail << m_clock;
            if (requests("article.comments") > comments)
                asks->comments << m_clock;
        }
    }

    static QString barNote(UIViewController *screen)
    {
        auto *label = find<UILabel>(screen, "commentNote_");
        return label && UI::isVisibleInTree(label) ? label->text() : QString();
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        closeAlerts();
        endTest();
    }

    // A profile save whose answer was lost, while the service refuses the account read: the start's
    // schedule, the editor's and the one its note waits on all ask the account. The editor asks, the
    // others stand down or ask with it: two asks due moments apart send one read, though the first's
    // answer came before the second's moment.
    void identicalRereadsGoOutOnce_data() { sizes(); }
    void identicalRereadsGoOutOnce()
    {
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        me->onClickEditInfo();
        auto *form = shown<BXEditInformationViewController>(4);
        auto *nick = find<QLineEdit>(form, "nickNameTextField_");
        QTRY_VERIFY(!nick->text().isEmpty());
        nick->clear();
        nick->insert(QStringLiteral("没有回音的名字"));
        DevService::closeUnanswered(*m_world, "my.edit");
        m_server->failFirst(pathOf("my.home"), 100000, refusal());
        const int before = requests("my.home");

        tap(find<UIButton>(form, "saveBtn"));
        QTRY_VERIFY(requests("my.edit") == 1 && inFlight(pathOf("my.edit")) == 0);
        // Asked at once, once.
        QTRY_VERIFY(requests("my.home") > before && inFlight(pathOf("my.home")) == 0);
        QTRY_VERIFY(schedulesOf(form).size() >= 2);
        settle();
        QCOMPARE(requests("my.home"), before + 1);

        // The editor's two asks, due moments apart: the first now, the next half a second later.
        const QList<QTimer *> asks = schedulesOf(form);
        asks[1]->start(500);
        asks[0]->start(0);
        QTRY_VERIFY(requests("my.home") > before + 1 && inFlight(pathOf("my.home")) == 0 && noneDue(form));
        settle();
        QCOMPARE(requests("my.home"), before + 2);
        QCOMPARE(requests("my.edit"), 1);
        QVERIFY(find<UIButton>(form, "saveBtn") && !find<UIButton>(form, "saveBtn")->isEnabled());
    }

    // A like and a comment on one article screen whose answers were lost, 10 s apart, while the
    // service refuses the article and its comments: each has its schedule, and the later one joins
    // the earlier at its first chance, so from then on the screen asks both reads at one moment,
    // every 30 s, rather than twice in each half minute.
    void schedulesOfOneScreenJoin_data() { sizes(); }
    void schedulesOfOneScreenJoin()
    {
        launch(true);
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, 3016);
        // Its comments seen this run: what they held before the comment is known, so the comment
        // goes without reading them first (a refused first read would send nothing).
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY(requests("article.comments") > 0 && inFlight(pathOf("article.comments")) == 0);
        back(0);
        QTRY_COMPARE(top(0), article);
        m_server->failFirst(pathOf("article.detail"), 100000, refusal());
        m_server->failFirst(pathOf("article.comments"), 100000, refusal());
        DevService::closeUnanswered(*m_world, "article.like");
        DevService::closeUnanswered(*m_world, "article.comment_add");
        Asks asks;
        m_clock = 0;
        tap(find<UIButton>(article, "Nav_like_btn_"));
        QTRY_VERIFY(requests("article.like") == 1 && inFlight(pathOf("article.like")) == 0);
        QTRY_VERIFY(schedulesOf(article).size() == 1);
        QVERIFY(waitForAnswers(QString()));
        playSchedules(article, 10000, &asks);

        tap(find<UIButton>(article, "btnComment_"));
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        find<UITextView>(article, "textViewComment_")->insertPlainText(QStringLiteral("十秒后丢的评论"));
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        QTRY_VERIFY(requests("article.comment_add") == 1 && inFlight(pathOf("article.comment_add")) == 0);
        QTRY_VERIFY(schedulesOf(article).size() == 2);
        QVERIFY(waitForAnswers(QString()));
        playSchedules(article, 170000, &asks);

        // Joined: the last asks of the comments are at the moments the article is asked, 30 s apart.
        auto text = [](const QList<qint64> &l) {
            QStringList t;
            for (qint64 m : l)
                t << QString::number(m / 1000.0, 'f', 1);
            return t.join(' ');
        };
        const QString said = QStringLiteral("article asked at %1 s; comments at %2 s").arg(text(asks.detail), text(asks.comments));
        QVERIFY2(asks.detail.size() >= 3 && asks.comments.size() >= 3, qPrintable(said));
        const QList<qint64> detail = asks.detail.mid(asks.detail.size() - 3);
        QVERIFY2(asks.comments.mid(asks.comments.size() - 3) == detail, qPrintable(said));
        for (int i = 1; i < detail.size(); ++i)
            QVERIFY2(std::abs(detail[i] - detail[i - 1] - 30000) < 2000, qPrintable(said));
        QCOMPARE(requests("article.like"), 1);
        QCOMPARE(requests("article.comment_add"), 1);
    }

    // A comment sent from the article screen whose answer was lost (the service made it, or never
    // saw it), while the service refuses the comments: the screen asks for them by itself, at once
    // and on its schedule, saying nothing; the bar keeps the text with the note. Once the comments
    // come, the bar settles there, without the comment list: emptied (made) or the text ready to
    // send (not made). The comment list opened meanwhile reads them once, the screen beneath
    // asking nothing beside it.
    void theArticleScreenSettlesItsComment_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("made");
        for (bool made : {true, false}) {
            QTest::addRow("%s, 375x667", made ? "made" : "not made") << QSize(375, 667) << made;
            QTest::addRow("%s, 320x480", made ? "made" : "not made") << QSize(320, 480) << made;
        }
    }
    void theArticleScreenSettlesItsComment()
    {
        QFETCH(bool, made);
        launch(true);
        const QString words = QStringLiteral("文章页自己问的评论");
        auto inWorld = [&] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}); };
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, 3016);
        auto *text = find<UITextView>(article, "textViewComment_");
        auto *send = find<UIButton>(article, "btnSubmitCommemt_");
        QVERIFY(text && send);
        // The comments this run holds before the comment goes (a new record's list is read first when
        // the run holds none); counted from here on.
        openComments(0, 3016);
        back(0);
        QVERIFY(waitForAnswers(QString()));
        m_server->clearRequests();
        m_server->failFirst(pathOf("article.comments"), 100000, refusal());
        if (made)
            DevService::closeUnanswered(*m_world, "article.comment_add");
        else
            m_server->failFirst(pathOf("article.comment_add"), 1, TestReply::closeUnanswered());
        // The most reads of the comments on their way at once.
        int together = 0;
        QObject watch;
        connect(HttpClient::shared(), &HttpClient::requestStarted, &watch, [&together] {
            together = std::max(together, inFlight(pathOf("article.comments")));
        });
        SaidMessages messages;
        tap(find<UIButton>(article, "btnComment_"));
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        text->insertPlainText(words);
        tap(send);
        QTRY_VERIFY(requests("article.comment_add") == 1 && inFlight(pathOf("article.comment_add")) == 0);
        const QString sentence = QStringLiteral("评论结果未知，请在评论列表查看");
        QTRY_COMPARE(barNote(article), sentence);
        // Asked at once, refused, and asked again on the schedule: nothing said, the text kept.
        QTRY_VERIFY(requests("article.comments") == 1 && inFlight(pathOf("article.comments")) == 0);
        QTRY_VERIFY(schedulesOf(article).size() == 1);
        schedulesOf(article).first()->start(0);
        QTRY_VERIFY(requests("article.comments") == 2 && inFlight(pathOf("article.comments")) == 0);
        settle();
        QCOMPARE(barNote(article), sentence);
        QCOMPARE(text->toPlainText(), words);
        QVERIFY2(messages.said.isEmpty(), qPrintable(messages.said.join(" | ")));

        // The comment list over it reads the comments once, the screen beneath asking nothing.
        article->finishEdit();
        settle();
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY(requests("article.comments") == 3 && inFlight(pathOf("article.comments")) == 0);
        for (QTimer *t : schedulesOf(article))
            t->start(0);
        settle();
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.comments"), 3);
        // Opened by the user, the list says its refusal.
        QTRY_VERIFY(messages.said.contains(QStringLiteral("服务暂时不可用")));
        back(0);
        QVERIFY(top(0) == article && comments != top(0));
        messages.said.clear();
        // Shown again, it asks again (refused).
        QTRY_VERIFY(requests("article.comments") == 4 && inFlight(pathOf("article.comments")) == 0);
        tap(find<UIButton>(article, "btnComment_"));
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        QCOMPARE(barNote(article), sentence);
        QCOMPARE(text->toPlainText(), words);

        // The service answers: the next ask settles the bar on the article screen.
        m_server->failFirst(pathOf("article.comments"), 0, refusal());
        QVERIFY(waitForAnswers(QString()));
        const int asked = requests("article.comments");
        QTRY_VERIFY(!schedulesOf(article).isEmpty());
        for (QTimer *t : schedulesOf(article))
            t->start(0);
        QTRY_COMPARE(barNote(article), QString());
        QVERIFY(find(article, "commentBarView_")->isVisible());
        QCOMPARE(text->toPlainText(), made ? QString() : words);
        QVERIFY(requests("article.comments") > asked);
        QCOMPARE(requests("article.comment_add"), 1);
        QCOMPARE(inWorld(), made ? 1 : 0);
        QVERIFY2(messages.said.isEmpty(), qPrintable(messages.said.join(" | ")));
        QCOMPARE(together, 1);
        if (!made) {
            // The text is the user's to send, and it goes.
            tap(send);
            QTRY_COMPARE(requests("article.comment_add"), 2);
            QTRY_COMPARE(inWorld(), 1);
        }
    }
};

QTEST_MAIN(TestRereads)
#include "tst_rereads.moc"
