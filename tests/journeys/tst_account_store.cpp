// The account store damaged or held locked by another program when Quiv starts, in the whole shell
// against the development world: a store that cannot be read as a database is set aside and made
// anew, a locked one is waited for a moment and read once it is free; either way the user who signs
// in stays signed in, also after the next start.
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/UI/UIControls.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/LogWatch.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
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

private slots:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void aDamagedOrLockedStoreKeepsTheNextSignIn_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("store");
        for (const char *store : {"random bytes", "half", "locked, signed in meanwhile", "locked, then free"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(store, name))) << size << QString::fromLatin1(store);
    }
    void aDamagedOrLockedStoreKeepsTheNextSignIn()
    {
        QFETCH(QString, store);
        launch(true);
        quitApp();
        const bool locked = store.startsWith("locked");
        std::unique_ptr<BXSQLiteDB> other;
        if (locked) {
            other = std::make_unique<BXSQLiteDB>();
            QVERIFY(other->open(BXCDataHelper::storePath()));
            QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else {
            damage(store);
            if (QTest::currentTestFailed())
                return;
        }
        LogWatch log;
        launch(false);
        selectTab(4);
        QTRY_VERIFY_WITH_TIMEOUT(meTabGuest(), 10000);
        if (store == "locked, then free") {
            // The stored account, read once the other program lets go: every screen follows it.
            QVERIFY(other->exec(QStringLiteral("COMMIT")));
            other.reset();
            QTRY_VERIFY_WITH_TIMEOUT(meTabSignedIn(), 20000);
        } else {
            signIn();
            selectTab(4);
            QTRY_VERIFY_WITH_TIMEOUT(meTabSignedIn(), 10000);
            if (other) {
                QVERIFY(other->exec(QStringLiteral("COMMIT")));
                other.reset();
                QTRY_VERIFY_WITH_TIMEOUT(BXCDataHelper::sharedInstance()->isOpen(), 20000);
            }
        }
        QVERIFY(meTabSignedIn());
        // What was done is said in the log.
        if (locked) {
            QVERIFY2(!log.lines.filter(QStringLiteral("locked by another program")).isEmpty(), qPrintable(log.lines.join('\n')));
        } else {
            QVERIFY2(!log.lines.filter(QStringLiteral("set aside as ATDataModel.sqlite.unreadable-")).isEmpty(),
                     qPrintable(log.lines.join('\n')));
            QCOMPARE(QDir(AppPaths::documents()).entryList({QStringLiteral("ATDataModel.sqlite.unreadable-*")}).size(), 1);
        }

        // The next start.
        quitApp();
        launch(false);
        selectTab(4);
        QTRY_VERIFY_WITH_TIMEOUT(meTabSignedIn(), 10000);
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->base_id(), DevWorld::kMe);
    }
};

QTEST_MAIN(TestAccountStore)
#include "tst_account_store.moc"
