// The account store damaged, replaced or held locked by another program when Quiv starts, in the whole
// shell against the development world: a store that cannot be read as a database (or a folder in its
// place) is set aside and made anew, and the user who signs in stays signed in, also after the next
// start; a locked one is waited for without showing a guest and read once it is free; where none can
// be made, the screens say so.
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "DevRoutes.h"
#include "Platform/Foundation/OutboxStore.h"
#include "tests/journeys/SaidMessages.h"
#include "Platform/UI/UIControls.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/LogWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

class TestAccountStore : public QObject, public ShellJourney
{
    Q_OBJECT

    // The me tab shows the development account (its name, no sign-in button).
    bool meTabSignedIn()
    {
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        auto *name = find<UILabel>(me, "Header_UserName_label_");
        const QString nickname = m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString();
        return me && name && name->text() == nickname && !UI::isVisibleInTree(find(me, "Header_login_btn_"));
    }
    bool meTabGuest()
    {
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        return me && find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_"));
    }
    static void damage(const QString &how)
    {
        QFile file(BXCDataHelper::storePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() >= 8192);
        if (how == "random bytes") {
            for (char &b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            file.seek(0);
            QCOMPARE(file.write(bytes), bytes.size());
        } else {
            QVERIFY(file.resize(bytes.size() / 2));
        }
    }

    // The me tab says the store is waited for, or cannot be used, in the login prompt's place.
    bool meTabSays(const QString &text)
    {
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        auto *said = find<UILabel>(me, "Header_store_label_");
        return me && said && UI::isVisibleInTree(said) && said->text() == text && !UI::isVisibleInTree(find(me, "Header_login_btn_"));
    }
    // 发文 tapped: what the window says, and that no login gate came up.
    QString publishTabSays()
    {
        SaidMessages said;
        tabs()->tabBarShouldSelectItemAtIndex(tabs()->tabBar(), 2);
        settle();
        [&] { QTRY_VERIFY(!said.said.isEmpty()); }();
        return UIAlertView::topAlert() ? QStringLiteral("an alert") : said.said.value(0);
    }

private slots:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // A store that cannot be read as a database, or a folder in its place, is set aside beside it
    // and made anew: the user who signs in stays signed in, also after the next start.
    void aDamagedStoreKeepsTheNextSignIn_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("store");
        for (const char *store : {"random bytes", "half", "a folder"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(store, name))) << size << QString::fromLatin1(store);
    }
    void aDamagedStoreKeepsTheNextSignIn()
    {
        QFETCH(QString, store);
        launch(true);
        quitApp();
        if (store == "a folder") {
            QVERIFY(QFile::remove(BXCDataHelper::storePath()));
            QVERIFY(QDir().mkpath(BXCDataHelper::storePath()));
        } else {
            damage(store);
            if (QTest::currentTestFailed())
                return;
        }
        LogWatch log;
        launch(false);
        selectTab(4);
        QTRY_VERIFY(meTabGuest());
        signIn();
        selectTab(4);
        QTRY_VERIFY(meTabSignedIn());
        QVERIFY2(!log.lines.filter(QStringLiteral("set aside as ATDataModel.sqlite.unreadable-")).isEmpty(),
                 qPrintable(log.lines.join('\n')));
        QCOMPARE(QDir(AppPaths::documents()).entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);

        // The next start.
        quitApp();
        launch(false);
        selectTab(4);
        QTRY_VERIFY(meTabSignedIn());
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->base_id(), DevWorld::kMe);
    }

    // Held locked by another program across the start: the window never waits for it (every turn of
    // its event loop is short while the lock stays), and nobody is shown as a guest while the store is
    // waited for. The me tab says it waits and 发文 says so too (no login gate); once the other program
    // lets go, the stored account shows, also after the next start.
    void aLockedStoreIsWaitedForWithoutAGuest_data() { sizes(); }
    void aLockedStoreIsWaitedForWithoutAGuest()
    {
        launch(true);
        quitApp();
        auto other = std::make_unique<BXSQLiteDB>();
        QVERIFY(other->open(BXCDataHelper::storePath()));
        QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        LogWatch log;
        // The longest turn of the event loop from the start until the me tab says it waits: the other
        // program holds the store all along, so a main thread that waited for it would be held for the
        // whole of that wait.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0, longestTurn = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestTurn = std::max(longestTurn, clock.elapsed() - lastTurn);
            lastTurn = clock.elapsed();
        });
        turns.start();
        launch(false);
        selectTab(4);
        const QString waiting = QStringLiteral("正在读取账户，请稍候");
        QTRY_VERIFY(meTabSays(waiting));
        turns.stop();
        QVERIFY2(longestTurn < 1000, qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(longestTurn)));
        QVERIFY(!meTabGuest());
        QCOMPARE(publishTabSays(), waiting);
        QVERIFY2(!log.lines.filter(QStringLiteral("locked by another program")).isEmpty(), qPrintable(log.lines.join('\n')));
        selectTab(4);
        QVERIFY(meTabSays(waiting));

        // The stored account, read once the other program lets go: every screen follows it.
        QVERIFY(other->exec(QStringLiteral("COMMIT")));
        other.reset();
        QTRY_VERIFY(meTabSignedIn());
        quitApp();
        launch(false);
        selectTab(4);
        QTRY_VERIFY(meTabSignedIn());
    }

    // Where no store can be made (the Documents folder is a file), the me tab and 发文 say so instead
    // of offering a sign-in, and 登录 reached another way says its sign-in could not be saved: nothing
    // is sent, and it never says 登录成功.
    void aStoreThatCannotBeMadeIsSaid_data() { sizes(); }
    void aStoreThatCannotBeMadeIsSaid()
    {
        launch(true, false);
        quitApp();
        const QString docs = AppPaths::documents();
        QVERIFY(QDir(docs).removeRecursively());
        QFile asFile(docs);
        QVERIFY(asFile.open(QIODevice::WriteOnly));
        asFile.close();
        launch(false);
        selectTab(4);
        const QString cannot = QStringLiteral("本机无法保存账户，暂不能登录");
        QTRY_VERIFY(meTabSays(cannot));
        QCOMPARE(publishTabSays(), cannot);
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        auto *login = new QVLoginViewController();
        me->BXpushViewController(login);
        login = shown<QVLoginViewController>(4);
        find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
        find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
        SaidMessages said;
        tap(find<UIButton>(login, "loginBtn_"));
        QTRY_VERIFY(said.said.contains(OutboxStore::notKeptText()));
        QVERIFY(!said.said.contains(QStringLiteral("登录成功")));
        QCOMPARE(m_server->requestCount(DevRoutes::apiPath("account.login")), 0);
        QCOMPARE(top(4), static_cast<UIViewController *>(login));
    }
};

QTEST_MAIN(TestAccountStore)
#include "tst_account_store.moc"
