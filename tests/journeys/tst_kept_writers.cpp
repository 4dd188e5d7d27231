// Kept writes belong to whoever wrote them, in the whole shell against the development world: a
// feedback whose answer never came is shown, held and offered again only to the account (or the
// guest) that wrote it, never under another's token; and the store's bound counts each writer's
// rows apart and never closes the way out: signed in with 600 unknown writes of another account or
// of one's own, a like, 退出登录 and 登录 still go, and none of those writes is dropped.
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Views/PublicController/BXSendAgain.h"
#include "tests/journeys/LostWriteScreens.h"
#include "tests/support/ClientAnswers.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
using ReloadPlace::pathOf;

const QString kLostText = QStringLiteral("只给写它的人看的意见");
const QString kLostContact = QStringLiteral("13800138000");
// Another user of the development world, signed in on the same device.
const QString kOtherNumber = QStringLiteral("13910000700");
constexpr qint64 kOther = 700;
constexpr int kManyRows = 600;
}

class TestKeptWriters : public QObject, public LostWriteScreens
{
    Q_OBJECT

    // What 意见反馈 shows: its text, its contact and its note.
    struct Shown {
        QString text, contact, note;
        bool offeredAgain = false;
    };
    Shown shownBy(BXFeedBackViewController *form)
    {
        settle();
        return {find<QPlainTextEdit>(form, "contentTextView_")->toPlainText(), find<QLineEdit>(form, "mobileTextField_")->text(),
                BXOutcomeNote::said(form->view()), sendAgainChoice(form) != nullptr};
    }
    // The feedbacks the service heard with that text, and under whose token.
    QList<QByteArray> tokensThatSent(const QString &text) const
    {
        QList<QByteArray> tokens;
        for (const TestRequest &r : m_server->requests(pathOf("main.feedback")))
            if (r.formValue("content") == text)
                tokens << r.header("Token");
        return tokens;
    }
    static QByteArray token() { return SysInfoManager::defaultSysManager()->zbToken().toUtf8(); }

    // `n` writes of `account` kept as unknown (a subscription each, to magazines no screen shows), as
    // Quiv keeps them: the account named in their notes, and as their writer where the store has one.
    static void keepUnknownWrites(qint64 account, int n)
    {
        BXSQLiteDB db;
        QVERIFY(db.open(BXCDataHelper::storePath()));
        const auto columns = db.query(QStringLiteral("SELECT count(*) FROM pragma_table_info('ATOutbox') WHERE \"name\" = 'writer'"));
        QVERIFY(columns);
        const bool writer = columns->value(0).value(0).toLongLong() > 0;
        QVERIFY(db.transaction([&] {
            for (int i = 0; i < n; ++i) {
                const QByteArray body = QByteArray("{\"params\":[[\"id\",") + QByteArray::number(90000 + i)
                                        + "]],\"href\":\"\",\"notes\":{\"account\":" + QByteArray::number(account) + "}}";
                const bool ok = writer ? db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\", \"writer\")"
                                                                " VALUES ('Quiv', 1, 'unknown', 'magazine.subscribe', ?, 0, ?)"),
                                                 {body, OutboxStore::accountWriter(account)})
                                       : db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                                                " VALUES ('Quiv', 1, 'unknown', 'magazine.subscribe', ?, 0)"),
                                                 {body});
                if (!ok)
                    return false;
            }
            return true;
        }));
    }
    static int unknownWritesOf(qint64 account)
    {
        BXSQLiteDB db;
        if (!db.open(BXCDataHelper::storePath()))
            return -1;
        const auto rows = db.query(QStringLiteral("SELECT count(*) FROM \"ATOutbox\" WHERE \"rel\" = 'magazine.subscribe'"
                                                  " AND CAST(\"body\" AS TEXT) LIKE ?"),
                                   {QStringLiteral("%\"account\":%1}%").arg(account)});
        return rows ? int(rows->value(0).value(0).toLongLong()) : -1;
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        closeAlerts();
        endTest();
    }

    // A feedback whose connection was cut after it may have reached the service, then 退出登录: the
    // guest's 意见反馈 shows nothing of it, holds nothing back and offers nothing; nor does another
    // account's; each sends its own feedback, which takes nothing of the lost one out. Back as the
    // writer, the form holds it with its note and its choice, also after a start; its text went only
    // under the writer's token.
    void aLostFeedbackIsOnlyItsWriters_data() { sizes(); }
    void aLostFeedbackIsOnlyItsWriters()
    {
        const QString write = QStringLiteral("main.feedback");
        launch(true);
        const QByteArray writersToken = token();
        BXFeedBackViewController *form = feedbackForm();
        find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(kLostText);
        find<QLineEdit>(form, "mobileTextField_")->insert(kLostContact);
        m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
        tap(find<UIButton>(form, "doneBtn_"));
        sentTimes(write, 1);
        QTRY_COMPARE(BXOutcomeNote::said(form->view()), BXUnknownWrites::outcomeText(write));
        back(4);

        // Each other writer: nothing of it shown, held or offered; its own feedback goes.
        int sent = 1;
        const auto asAnotherWriter = [&](const QString &own) {
            BXFeedBackViewController *other = feedbackForm();
            const Shown seen = shownBy(other);
            QCOMPARE(seen.text, QString());
            QCOMPARE(seen.contact, QString());
            QCOMPARE(seen.note, QString());
            QVERIFY(!seen.offeredAgain);
            QVERIFY(find<UIButton>(other, "doneBtn_")->isEnabled());
            QCOMPARE(requests(write), sent);
            find<QPlainTextEdit>(other, "contentTextView_")->insertPlainText(own);
            find<QLineEdit>(other, "mobileTextField_")->insert(QStringLiteral("other@example.com"));
            tap(find<UIButton>(other, "doneBtn_"));
            sentTimes(write, ++sent);
            QTRY_COMPARE(top(4), static_cast<UIViewController *>(nav(4)->viewControllers().value(0)));
        };
        signOut();
        asAnotherWriter(QStringLiteral("游客自己的意见"));
        if (QTest::currentTestFailed())
            return;
        signIn(kOtherNumber);
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->base_id(), kOther);
        asAnotherWriter(QStringLiteral("另一个账号自己的意见"));
        if (QTest::currentTestFailed())
            return;
        signOut();

        const auto heldForTheWriter = [&] {
            BXFeedBackViewController *again = feedbackForm();
            const Shown seen = shownBy(again);
            QCOMPARE(seen.text, kLostText);
            QCOMPARE(seen.contact, kLostContact);
            QCOMPARE(seen.note, BXUnknownWrites::outcomeText(write));
            QVERIFY(seen.offeredAgain);
            QVERIFY(!find<UIButton>(again, "doneBtn_")->isEnabled());
        };
        signIn();
        heldForTheWriter();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(requests(write), sent);
        QCOMPARE(tokensThatSent(kLostText), QList<QByteArray>{writersToken});
        // The next start (the service's record of requests starts anew): still held, nothing sent.
        quitApp();
        launch(false);
        heldForTheWriter();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(requests(write), 0);
    }

    // 600 writes kept as unknown, of another account or of the one signed in: a like, 退出登录 and 登录
    // go. Another account's rows take no room of this one's; where the account's own fill the store,
    // the heart asks first (取消 sends nothing) and goes at the user's word. None of them is dropped.
    void aFullStoreNeverClosesTheWayOut_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("own");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}}) {
            QTest::addRow("another account's rows, %s", qPrintable(name)) << size << false;
            QTest::addRow("the account's own rows, %s", qPrintable(name)) << size << true;
        }
    }
    void aFullStoreNeverClosesTheWayOut()
    {
        QFETCH(bool, own);
        const qint64 writer = own ? DevWorld::kMe : kOther;
        launch(true);
        quitApp();
        keepUnknownWrites(writer, kManyRows);
        if (QTest::currentTestFailed())
            return;
        launch(false);
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());

        const qint64 article = kArticle;
        auto liked = [&] { return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), article}) > 0; };
        QVERIFY(!liked());
        homeScreen();
        BXWenZhangInfoViewController *screen = pushArticle(0, article);
        QVERIFY(screen);
        auto *heart = find<UIButton>(screen, "Nav_like_btn_");
        QTRY_VERIFY(heart->isEnabled());
        tap(heart);
        if (own) {
            // The account's own unknown writes fill the store: the user chooses.
            QTRY_VERIFY(UIAlertView::topAlert());
            QCOMPARE(UIAlertView::topAlert()->message(), BXfullStoreText());
            clickAlert(0);
            settle();
            QVERIFY(waitForAnswers(QString()));
            QCOMPARE(requests("article.like"), 0);
            QVERIFY(!liked());
            QTRY_VERIFY(heart->isEnabled());
            tap(heart);
            QTRY_VERIFY(UIAlertView::topAlert());
            clickAlert(1);
        }
        QTRY_VERIFY(liked());
        sentTimes("article.like", 1);
        QVERIFY(UIAlertView::visibleAlerts().isEmpty());
        back(0);

        signOut();
        QCOMPARE(requests("account.logout"), 1);
        signIn();
        QCOMPARE(requests("account.login"), 1);
        QCOMPARE(unknownWritesOf(writer), kManyRows);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestKeptWriters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kept_writers.moc"
