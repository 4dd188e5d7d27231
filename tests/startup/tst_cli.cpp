#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

// The Quiv executable: options, and a second start handing its message to the running one.
class TestCli : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QUIV_HOME", home->path());
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("QUIV_TIME_SCALE", "0");
        return e;
    }
    int run(const QStringList &args, QString *err = nullptr, const QProcessEnvironment &extra = {},
            const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment e = env();
        e.insert(extra);
        p.setProcessEnvironment(e);
        p.start(BuildTree::built("app/Quiv"), args);
        if (!input.isEmpty() && p.waitForStarted(5000)) {
            p.write(input);
            p.closeWriteChannel();
        }
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

private Q_SLOTS:
    void init() { home = std::make_unique<TestHome>(); }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown screen") << QStringList{"--screen", "12x7"} << "12x7";
        QTest::newRow("version host not web") << QStringList{"--version-host", "ftp://h"} << "--version-host";
        QTest::newRow("missing payload") << QStringList{"--push", "/nonexistent/p.json"} << "cannot read";
        QTest::newRow("payload not an object") << QStringList{"--push", "ARRAY"} << "not a JSON object";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    }
    void badOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const QString array = home->path() + "/array.json";
        QFile f(array);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[1,2]");
        f.close();
        args.replaceInStrings("ARRAY", array);
        QString err;
        QCOMPARE(run(args, &err), 2);
        QVERIFY2(err.contains(says), qPrintable(err));
    }

    // A payload file is never read past 1 MiB.
    void pushPayloadIsBounded()
    {
        const QString path = home->path() + "/big.json";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray((1 << 20) + 1, ' '));
        f.close();
        QString err;
        QCOMPARE(run({"--push", path}, &err), 2);
        QVERIFY2(err.contains("too large"), qPrintable(err));
    }

    // Only a regular file is read: a named pipe that no one writes, a pipe or an endless device
    // is refused at once with a clear message, never waited on.
    void pushPayloadOnlyFromAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("named pipe no one writes") << "FIFO" << QByteArray();
        QTest::newRow("pipe of 2 MiB") << "/dev/stdin" << "{\"rel\":\"" + QByteArray(2 << 20, 'x') + "\"}";
        QTest::newRow("endless device") << "/dev/zero" << QByteArray();
        QTest::newRow("folder") << "HOME" << QByteArray();
    }
    void pushPayloadOnlyFromAFile()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, input);
        if (path == "FIFO") {
            path = home->path() + "/payload.fifo";
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (path == "HOME") {
            path = home->path();
        }
        QString err;
        QCOMPARE(run({"--push", path}, &err, {}, input), 2);
        QVERIFY2(err.contains("is not a regular file"), qPrintable(err));
    }

    // The crash hook is in place before options are read and before a hand-over.
    void earlyFaultLeavesReport_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("option parsing") << "options" << QStringList{"--version-host", "http://127.0.0.1:1"};
        QTest::newRow("hand-over") << "handover" << QStringList{"quiv://article:1"};
    }
    void earlyFaultLeavesReport()
    {
        QFETCH(QString, point);
        QFETCH(QStringList, args);
        QProcessEnvironment extra;
        extra.insert("QUIV_TEST_FAULT", point);
        QCOMPARE(run(args, nullptr, extra), -2); // went down
        QFile report(home->path() + "/Documents/Exception.txt");
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("test fault at " + point.toUtf8()));
    }

    void secondStartHandsOver()
    {
        TestServer server;
        QVERIFY(server.isListening());
        server.setJson("/api.php/launch?test=1",
                       envelope(QJsonObject{{"launch", QJsonObject{{"rel", "launch"}, {"method", "GET"}, {"href", server.url("/api.php/launch")}}}}));
        server.setJson("/api.php/launch",
                       envelope(QJsonObject{{"actions", QJsonArray{QJsonObject{{"rel", "main.get_token"}, {"method", "POST"}, {"href", server.url("/api.php/main/get_token")}}}}}));
        server.setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "t"}}));

        // A returning user: the intro, which a first run's openings wait for, was seen before.
        UserDefaults::standard().setInteger(5, "helpVersion");
        QProcess first;
        first.setProcessEnvironment(env());
        first.start(BuildTree::built("app/Quiv"), {"--startup-trace", "--version-host", server.baseUrl()});
        QString out;
        auto read = [&] { out += QString::fromUtf8(first.readAllStandardOutput()); return out; };
        QTRY_VERIFY_WITH_TIMEOUT(read().contains(" root"), 20000);

        QProcess second;
        second.setProcessEnvironment(env());
        second.start(BuildTree::built("app/Quiv"), {"quiv://article:12"});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(read().contains("opened URL"), 10000);
        // The article screen is on top of the tab's stack, and on screen.
        QTRY_VERIFY_WITH_TIMEOUT(read().contains("top screen: BXWenZhangInfoViewController (on screen)"), 10000);

        const QString payload = home->path() + "/push.json";
        QFile f(payload);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"rel\":\"article.detail\",\"id\":5,\"aps\":{\"alert\":\"x\"}}");
        f.close();
        QProcess third;
        third.setProcessEnvironment(env());
        third.start(BuildTree::built("app/Quiv"), {"--push", payload});
        QTRY_VERIFY_WITH_TIMEOUT(third.state() == QProcess::NotRunning, 20000);
        QCOMPARE(third.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(read().contains("push message"), 10000);
        QCOMPARE(server.requestCount("/api.php/launch"), 2); // the later starts fetched nothing

        first.terminate();
        if (!first.waitForFinished(5000))
            first.kill();
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
