/*
 * Tests the platform push client and the single-instance channel. They cover the locally made
 * device token, the register and unregister cycle with its callbacks and failure switch, and the
 * local-socket hand-over from a second start to the first. init resets the home, paths, defaults,
 * scheduler and the shared push client, so registration state never carries between tests. Senders
 * run on another thread through std::async, because the listening side needs this thread's event
 * loop to accept them while QTRY waits.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/SingleInstance.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QLocalSocket>
#include <future>
#include <QtTest>
#include <memory>
#include <thread>

class TestPlatformPush : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
        PushClient::defaultService()->resetForTests();
    }

    void deviceTokenIsMadeOnceAndKeptPrivate()
    {
        const QByteArray a = PushClient::deviceToken();
        // The token is 32 bytes, made once and then read back from its file, so a second call
        // returns the same bytes.
        QCOMPARE(a.size(), 32);
        QCOMPARE(PushClient::deviceToken(), a);
        const QString path = AppPaths::home() + "/Push/device_token";
        const QFile::Permissions p = QFileInfo(path).permissions();
        // Masking out the group and other read and write bits must leave nothing, so only the
        // owner can read or write the token file.
        QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        // tokenText writes each byte as two lowercase hex digits and keeps leading zeros, so bytes
        // 00 ab 10 ff give "00ab10ff".
        QCOMPARE(PushClient::tokenText(QByteArray::fromHex("00ab10ff")), QStringLiteral("00ab10ff"));

        // A damaged token file is replaced, never handed out.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Overwrite the file with text that is not hex. The next call must make a new 32-byte
        // token, and the call after it must return that same token.
        f.write("zz-not-hex");
        f.close();
        const QByteArray b = PushClient::deviceToken();
        QCOMPARE(b.size(), 32);
        QCOMPARE(PushClient::deviceToken(), b);
    }

    void registrationLifecycle()
    {
        PushClient *c = PushClient::defaultService();
        const QByteArray token = PushClient::deviceToken();
        int ok = 0, bad = 0;
        // Not started: registration fails, and only through its callback.
        c->registerDevice(token, [&] { ++ok; }, [&] { ++bad; });
        QCOMPARE(bad, 0);
        QTRY_COMPARE(bad, 1);

        c->startApp(QString(), QString());
        c->setAccount("00000");
        c->setChannel("appstore");
        c->registerDevice(token, [&] { ++ok; }, [&] { ++bad; });
        QTRY_COMPARE(ok, 1);
        QVERIFY(c->isRegistered());
        QCOMPARE(c->account(), QStringLiteral("00000"));
        QCOMPARE(c->channel(), QStringLiteral("appstore"));

        c->unRegisterDevice([&] { ++ok; }, [&] { ++bad; });
        QTRY_COMPARE(ok, 2);
        QVERIFY(c->isUnRegisterStatus());
        QVERIFY(!c->isRegistered());
        bool ran = false;
        // initForReregister runs its callback before returning and clears the unregistered status.
        c->initForReregister([&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(!c->isUnRegisterStatus());

        // The failure switch affects one registration: failure runs once more and success stays at
        // 2.
        c->setFailNextRegistration(true);
        c->registerDevice(token, [&] { ++ok; }, [&] { ++bad; });
        QTRY_COMPARE(bad, 2);
        QCOMPARE(ok, 2);

        QSignalSpy spy(c, &PushClient::didRegisterForRemoteNotifications);
        c->registerForRemoteNotifications();
        QTRY_COMPARE(spy.count(), 1);
        // The signal carries the same device token that deviceToken() returns.
        QCOMPARE(spy.at(0).at(0).toByteArray(), token);
    }

    void secondStartHandsItsMessageOver()
    {
        SingleInstance first;
        QVERIFY(first.listen());
        QVERIFY(first.isListening());
        SingleInstance second;
        // A second listener cannot take the name while the first holds it.
        QVERIFY(!second.listen());

        QSignalSpy spy(&first, &SingleInstance::messageReceived);
        const QJsonObject msg{{"url", "quiv://article:12"}};
        // The send blocks while it waits, so it runs on another thread and this thread's event
        // loop stays free to accept the connection.
        auto sent = std::async(std::launch::async, [msg] { return SingleInstance::sendToRunning(msg, QuivTest::kWaitMs); });
        QTRY_COMPARE(spy.count(), 1);
        // get() is called only after the message has arrived, so this thread never blocks before
        // the server has read it.
        QVERIFY(sent.get());
        QCOMPARE(spy.at(0).at(0).toJsonObject(), msg);

        // Garbage on the socket is dropped, not delivered.
        LogWatch log;
        auto raw = std::async(std::launch::async, [] {
            QLocalSocket s;
            s.connectToServer(SingleInstance::serverName());
            if (!s.waitForConnected(QuivTest::kWaitMs))
                return false;
            // Incomplete JSON, followed by a hang-up before the message ends.
            s.write("[1,2");
            s.waitForBytesWritten(QuivTest::kWaitMs);
            s.disconnectFromServer();
            return true;
        });
        QVERIFY(raw.get());
        QTRY_VERIFY(log.lines.contains("single-instance message dropped: its sender hung up before its end"));
        QVERIFY(settleSent());
        // The message count is still one, so the broken message was only logged and never
        // delivered.
        QCOMPARE(spy.count(), 1);
    }

    void homesDoNotMeet()
    {
        const QString a = SingleInstance::serverName();
        TestHome other;
        AppPaths::resetForTests();
        // The server name depends on the home, so a new TestHome with reset paths gives a
        // different name.
        QVERIFY(SingleInstance::serverName() != a);
        // No server listens under the new name here, so sending fails after waiting at most 200
        // ms.
        QVERIFY(!SingleInstance::sendToRunning(QJsonObject{{"url", "quiv://article:1"}}, 200));
    }
};

QTEST_GUILESS_MAIN(TestPlatformPush)
#include "tst_platform_push.moc"
