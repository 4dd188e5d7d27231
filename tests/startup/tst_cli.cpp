#include "DevWorld.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/SingleInstance.h"
#include "tests/support/BuildTree.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <csignal>
#include <sys/stat.h>

// The Quiv executable: options, and a second start handing its message to the running one.
class TestCli : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    QProcessEnvironment env() const { return home->childEnvironment(); }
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

    // The first Quiv, up to its tabs, against a service of three answers; `extra` adds to its
    // environment. Its output so far is in `out`.
    struct Running {
        TestServer server;
        QProcess process;
        QString out, err;
        QString read()
        {
            out += QString::fromUtf8(process.readAllStandardOutput());
            err += QString::fromLocal8Bit(process.readAllStandardError());
            return out;
        }
        ~Running()
        {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
        }
    };
    std::unique_ptr<Running> startFirst(const QProcessEnvironment &extra = {})
    {
        auto r = std::make_unique<Running>();
        TestServer &server = r->server;
        server.setJson("/api.php/launch?test=1",
                       envelope(QJsonObject{{"launch", QJsonObject{{"rel", "launch"}, {"method", "GET"}, {"href", server.url("/api.php/launch")}}}}));
        server.setJson("/api.php/launch",
                       envelope(QJsonObject{{"actions", QJsonArray{QJsonObject{{"rel", "main.get_token"}, {"method", "POST"}, {"href", server.url("/api.php/main/get_token")}}}}}));
        server.setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "t"}}));
        // A returning user: the intro, which a first run's openings wait for, was seen before.
        UserDefaults::standard().setInteger(5, "helpVersion");
        QProcessEnvironment e = env();
        e.insert(extra);
        r->process.setProcessEnvironment(e);
        r->process.start(BuildTree::built("app/Quiv"), {"--startup-trace", "--version-host", server.baseUrl()});
        Running *p = r.get();
        if (!QTest::qWaitFor([p] { return p->read().contains(" root"); }, 20000))
            qWarning() << "the first Quiv did not come up:" << p->err;
        return r;
    }
    QString writePush()
    {
        const QString payload = home->path() + "/push.json";
        QFile f(payload);
        if (f.open(QIODevice::WriteOnly))
            f.write("{\"rel\":\"article.detail\",\"id\":5,\"aps\":{\"alert\":\"x\"}}");
        return payload;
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
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));

        QString err;
        QCOMPARE(run({"quiv://article:12"}, &err), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->read().contains("opened URL"), 10000);
        // The article screen is on top of the tab's stack, and on screen.
        QTRY_VERIFY_WITH_TIMEOUT(first->read().contains("top screen: BXWenZhangInfoViewController (on screen)"), 10000);

        QCOMPARE(run({"--push", writePush()}, &err), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->read().contains("push message"), 10000);
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2); // the later starts fetched nothing
    }

    // An address Quiv does not open, handed to the running Quiv: the start that asked says so on
    // its own terminal and ends with a failure; the running Quiv opens nothing.
    void anAddressNotOpenedIsRefusedToTheSender_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("another kind") << "quiv://user:7";
        QTest::newRow("no id") << "quiv://article";
        QTest::newRow("a web page") << "https://example.com/a";
        // The answer line is as short for these as for any other.
        QTest::newRow("20,000 characters") << "quiv://user:" + QString(20000, '7');
        QTest::newRow("100,000 characters") << "quiv://user:" + QString(100000, '7');
    }
    void anAddressNotOpenedIsRefusedToTheSender()
    {
        QFETCH(QString, url);
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        QString err;
        QCOMPARE(run({url}, &err), 2);
        QVERIFY2(err.contains("not an address Quiv opens: " + url), qPrintable(err));
        QTest::qWait(200);
        first->read();
        QVERIFY(!first->out.contains("opened URL"));
        QVERIFY2(!first->err.contains("not an address Quiv opens"), qPrintable(first->err));
    }

    // A running Quiv that does not answer (stopped): the second start says nothing was handed over
    // and ends with status 2 after its wait; once that Quiv goes on it does not open the withdrawn
    // link, while the next hand-over is taken as usual.
    void aStoppedQuivGetsNothingHandedOver()
    {
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        const pid_t pid = pid_t(first->process.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QString err;
        const int status = run({"quiv://magazine:500"}, &err);
        ::kill(pid, SIGCONT);
        QCOMPARE(status, 2);
        QVERIFY2(err.contains("did not answer; nothing was handed over"), qPrintable(err));
        QTRY_VERIFY_WITH_TIMEOUT((first->read(), first->err.contains("its sender gave up waiting")), 10000);
        QCOMPARE(run({"quiv://article:12"}, &err), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->read().contains("top screen: BXWenZhangInfoViewController (on screen)"), 10000);
        QCOMPARE(first->out.count("opened URL"), 1);
        QVERIFY(!first->out.contains("BXMagazineCoverViewController"));
    }

    // A screenshot holds the data folder like any start: beside a running Quiv it refuses to run
    // and says why, with nothing fetched and no picture.
    void aScreenshotBesideARunningQuivIsRefused()
    {
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        const QString shot = home->path() + "/shot.png";
        QString err;
        QCOMPARE(run({"--screenshot", shot, "--version-host", first->server.baseUrl()}, &err), 2);
        QVERIFY2(err.contains("another Quiv runs on the data folder"), qPrintable(err));
        QVERIFY(!QFile::exists(shot));
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2);
        QCOMPARE(first->process.state(), QProcess::Running);
    }

    // A runtime folder whose path makes the socket's name too long for the system: a second start
    // on the same data folder still hands its push message over, and no second Quiv comes up.
    void aDeepRuntimeFolderStillHandsOver()
    {
        DeepFolder runtime;
        QVERIFY(QFileInfo(runtime.path()).isDir());
        QProcessEnvironment extra;
        extra.insert("XDG_RUNTIME_DIR", runtime.path());
        auto first = startFirst(extra);
        QVERIFY(first->out.contains(" root"));
        QString err;
        QCOMPARE(run({"--push", writePush()}, &err, extra), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->read().contains("push message"), 10000);
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2);
    }

    // A running Quiv whose socket cannot be reached still holds its data folder: a second start
    // there refuses to run beside it and says why.
    void anUnreachableRunningQuivIsNotJoined()
    {
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        // The same folder and name the running Quiv chose (its home, its runtime folder).
        QVERIFY(QFile::remove(SingleInstance::serverName()));
        QString err;
        QCOMPARE(run({"--push", writePush()}, &err), 2);
        QVERIFY2(err.contains("another Quiv runs on the data folder"), qPrintable(err));
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2); // the refused start fetched nothing
        QCOMPARE(first->process.state(), QProcess::Running);
    }

    // The example in the help names an article and a magazine the development world holds.
    void helpNamesWhatTheWorldHolds()
    {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(BuildTree::built("app/Quiv"), {"--help"});
        QVERIFY(p.waitForFinished(20000));
        const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
        QTemporaryDir data;
        DevWorld world;
        QString error;
        QVERIFY2(world.open(data.path(), true, &error), qPrintable(error));
        static const QRegularExpression example(QStringLiteral("quiv://(article|magazine):([0-9]+)"));
        int named = 0;
        for (auto m = example.globalMatch(help); m.hasNext(); ++named) {
            const QRegularExpressionMatch one = m.next();
            const QString table = one.captured(1) == "article" ? "articles" : "magazines";
            QVERIFY2(world.count("SELECT count(*) FROM " + table + " WHERE id = ?", {one.captured(2).toLongLong()}) == 1,
                     qPrintable(one.captured(0)));
        }
        QVERIFY2(named > 0, qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
