#include "Platform/Foundation/AppPaths.h"
#include "Platform/Services/SingleInstance.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The running instance's socket: where it lives, whom it talks to, how much it reads.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    static bool privateFolder(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
               && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
    }
    void cleanup() { qunsetenv("XDG_RUNTIME_DIR"); }

    void socketLivesInPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("underRuntime");
        QTest::newRow("private runtime folder") << "0700" << true;
        QTest::newRow("runtime folder open to all") << "0777" << false;
        QTest::newRow("no runtime folder") << "" << false;
    }
    void socketLivesInPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, underRuntime);
        QTemporaryDir dir;
        if (!runtime.isEmpty()) {
            ::chmod(QFile::encodeName(dir.path()).constData(), runtime.toUInt(nullptr, 8));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        }
        const QString name = SingleInstance::serverName();
        QVERIFY(QDir::isAbsolutePath(name));
        const QString folder = QFileInfo(name).path();
        QVERIFY2(privateFolder(folder), qPrintable(folder));
        QCOMPARE(folder.startsWith(dir.path()), underRuntime);
        if (!underRuntime)
            QVERIFY(folder.startsWith(AppPaths::home()));

        SingleInstance first;
        QVERIFY(first.listen());
        QVERIFY(QFileInfo::exists(name));
        SingleInstance second;
        QVERIFY(!second.listen());
    }

    // A runtime folder so deep that a socket's path there is longer than the system takes: the
    // socket goes to a shorter private folder, and a second start still reaches the first.
    void aDeepRuntimeFolderStillGivesASocket()
    {
        DeepFolder runtime;
        QVERIFY(privateFolder(runtime.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString name = SingleInstance::serverName();
        QVERIFY(!name.isEmpty());
        QVERIFY2(QFile::encodeName(name).size() < 108, qPrintable(name));
        QVERIFY(privateFolder(QFileInfo(name).path()));

        SingleInstance first;
        QVERIFY(first.listen());
        QVERIFY(first.isListening());
        QSignalSpy spy(&first, &SingleInstance::messageReceived);
        auto sent = std::async(std::launch::async, [] {
            return SingleInstance::sendToRunning(QJsonObject{{"push", QJsonObject{}}}, QuivTest::kWaitMs);
        });
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(sent.get());
        SingleInstance second;
        QVERIFY(!second.listen());
    }

    // The home folder is held by the running instance itself, so a start that cannot reach its
    // socket (gone, or never made) still does not become a second one.
    void theHomeFolderIsHeldWithoutASocket()
    {
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->listen());
        QVERIFY(QFile::remove(SingleInstance::serverName()));
        QVERIFY(!SingleInstance::sendToRunning(QJsonObject{}, 300));
        SingleInstance second;
        QVERIFY(!second.listen());
        // Once the first has gone the folder is free again.
        first.reset();
        SingleInstance third;
        QVERIFY(third.listen());
    }

    // What the running instance cannot do goes back to the start that asked, with the reason.
    void aRefusalGoesBackToTheSender()
    {
        SingleInstance first;
        QVERIFY(first.listen());
        connect(&first, &SingleInstance::messageReceived, this, [&first](const QJsonObject &m) {
            if (m.value("url").toString() != "quiv://article:1")
                first.refuse("not an address Quiv opens: " + m.value("url").toString());
        });
        for (const QString &url : {QStringLiteral("quiv://user:7"), QStringLiteral("quiv://article:1")}) {
            auto sent = std::async(std::launch::async, [url] {
                QString refusal;
                const bool taken = SingleInstance::sendToRunning(QJsonObject{{"url", url}}, QuivTest::kWaitMs, &refusal);
                return std::make_pair(taken, refusal);
            });
            QTRY_VERIFY(sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
            const auto [taken, refusal] = sent.get();
            QVERIFY(taken);
            QCOMPARE(refusal, url == "quiv://user:7" ? QString("not an address Quiv opens: quiv://user:7") : QString());
        }
    }

    // A socket at our name that belongs to someone else gets nothing.
    void foreignSocketGetsNothing()
    {
        if (::getuid() != 0)
            QSKIP("needs root to give the socket to another user");
        SingleInstance first;
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::messageReceived);
        QVERIFY(::chown(QFile::encodeName(SingleInstance::serverName()).constData(), 65534, 65534) == 0);
        auto sent = std::async(std::launch::async, [] {
            return SingleInstance::sendToRunning(QJsonObject{{"url", "quiv://article:1"}}, 1000);
        });
        QTRY_VERIFY(sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
        QVERIFY(!sent.get());
        QVERIFY(settleSent());
        QCOMPARE(spy.count(), 0);
    }

    // Too much, or too slow: the connection is dropped and nothing is delivered.
    void connectionsAreBounded_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("stayOpen");
        QTest::newRow("over 1 MiB") << qint64(SingleInstance::kMaxMessageBytes + 10) << false;
        QTest::newRow("left open") << qint64(1) << true;
    }
    void connectionsAreBounded()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, stayOpen);
        SingleInstance first;
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::messageReceived);
        const QString name = SingleInstance::serverName();
        auto droppedByServer = std::async(std::launch::async, [name, bytes, stayOpen] {
            QLocalSocket s;
            s.connectToServer(name);
            if (!s.waitForConnected(QuivTest::kWaitMs))
                return false;
            QByteArray body = "{\"url\":\"" + QByteArray(qMax<qint64>(0, bytes - 10), 'x') + "\"}";
            body.truncate(bytes);
            s.write(body);
            s.waitForBytesWritten(QuivTest::kWaitMs);
            if (!stayOpen) {
                // The server hangs up before we are done.
                s.waitForDisconnected(QuivTest::kWaitMs);
                return s.state() == QLocalSocket::UnconnectedState;
            }
            return s.waitForDisconnected(QuivTest::kWaitMs);
        });
        QTRY_VERIFY(droppedByServer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
        QVERIFY(droppedByServer.get());
        QVERIFY(settleSent());
        QCOMPARE(spy.count(), 0);

        // The next start still gets through.
        auto sent = std::async(std::launch::async,
                               [] { return SingleInstance::sendToRunning(QJsonObject{{"url", "u"}}, QuivTest::kWaitMs); });
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(sent.get());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
