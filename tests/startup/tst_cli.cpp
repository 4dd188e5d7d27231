#include "DevWorld.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/SingleInstance.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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
    QString lastOut; // what the last run() printed on its standard output
    int run(const QStringList &args, QString *err = nullptr, const QProcessEnvironment &extra = {},
            const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment e = env();
        e.insert(extra);
        p.setProcessEnvironment(e);
        p.start(BuildTree::built("app/Quiv"), args);
        if (!input.isEmpty() && p.waitForStarted(QuivTest::kWaitMs)) {
            p.write(input);
            p.closeWriteChannel();
        }
        if (!p.waitForFinished(QuivTest::kWaitMs)) {
            p.kill();
            p.waitForFinished(QuivTest::kWaitMs);
            return -1;
        }
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        lastOut = QString::fromLocal8Bit(p.readAllStandardOutput());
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
            if (!process.waitForFinished(QuivTest::kWaitMs))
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
        if (!waitUntil([p] { return p->read().contains(" root"); }))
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
        QCOMPARE(lastOut, handedOverLine("quiv://article:12"));
        QTRY_VERIFY(first->read().contains("opened URL"));
        // The article screen is on top of the tab's stack, and on screen.
        QTRY_VERIFY(first->read().contains("top screen: BXWenZhangInfoViewController (on screen)"));

        QCOMPARE(run({"--push", writePush()}, &err), 0);
        QCOMPARE(lastOut, handedOverLine("the push message"));
        QTRY_VERIFY(first->read().contains("push message"));
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2); // the later starts fetched nothing
    }
    QString handedOverLine(const QString &what) const
    {
        return QStringLiteral("Quiv: handed over to the Quiv already running on the data folder %1 (%2); it is brought "
                              "to the front\n")
            .arg(home->path(), what);
    }

    // A start with nothing to hand over (options of a new start only) beside a running Quiv says in
    // one line that it went to that Quiv, rather than end silently.
    void aStartWithNothingToHandOverSaysWhereItWent_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no options") << QStringList{};
        QTest::newRow("--screen 320x568 --startup-trace") << QStringList{"--screen", "320x568", "--startup-trace"};
    }
    void aStartWithNothingToHandOverSaysWhereItWent()
    {
        QFETCH(QStringList, args);
        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        QString err;
        QCOMPARE(run(args, &err), 0);
        QCOMPARE(lastOut, handedOverLine("nothing to open"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(first->server.requestCount("/api.php/launch"), 2);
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
        // The running Quiv takes a later hand-over after what the refused one set going there.
        QCOMPARE(run({}), 0);
        QTRY_COMPARE(first->read().count("top screen:"), 2);
        QVERIFY(settleSent()); // what it wrote on its error output before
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
        QTRY_VERIFY((first->read(), first->err.contains("its sender gave up waiting")));
        QCOMPARE(run({"quiv://article:12"}, &err), 0);
        QTRY_VERIFY(first->read().contains("top screen: BXWenZhangInfoViewController (on screen)"));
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
        QTRY_VERIFY(first->read().contains("push message"));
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

    // A data folder nothing can be written in: the start says so, with status 2, and never that
    // another Quiv runs there (none does). The folder is a small file system of the start's own,
    // in a mount namespace that goes with it: full, or read-only, also with a lock file left by
    // a Quiv that ended.
    void aDataFolderThatCannotBeWrittenSaysSo_data()
    {
        QTest::addColumn<QString>("setUp"); // shell lines, the folder in $1
        QTest::addColumn<QString>("said");
        const QString mount = QStringLiteral("mount -t tmpfs -o size=64k,mode=0700 tmpfs \"$1\"");
        const QString staleLock = QStringLiteral(" && printf '2147483646\\nQuiv\\n\\n' > \"$1/quiv.lock\"");
        QTest::newRow("full disk") << mount + " && { head -c 1048576 /dev/zero > \"$1/filler\" || true; }"
                                   << "the disk is full";
        QTest::newRow("read-only folder") << mount + " && mount -o remount,ro \"$1\"" << "the folder cannot be written";
        QTest::newRow("read-only folder, a lock left behind")
            << mount + staleLock + " && mount -o remount,ro \"$1\"" << "the folder cannot be written";
    }
    void aDataFolderThatCannotBeWrittenSaysSo()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, said);
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        const QString data = home->path() + "/data";
        QVERIFY(QDir().mkpath(data));
        QProcessEnvironment e = env();
        e.insert("QUIV_HOME", data);
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(unshare, {"--map-root-user", "--mount", "sh", "-c", setUp + " && echo mounted && exec \"$2\"", "sh", data,
                          BuildTree::built("app/Quiv")});
        QVERIFY(p.waitForFinished(QuivTest::kWaitMs));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (!out.startsWith("mounted"))
            QSKIP(qPrintable("no file system of its own can be mounted here: " + err));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(err.contains(QStringLiteral("Quiv: cannot write to the data folder %1: %2").arg(data, said)), qPrintable(err));
        QVERIFY2(!err.contains("another Quiv"), qPrintable(err));
    }

    // Started where there is no display to open: one line that says so and status 2, rather than
    // the windowing platform's abort; a link on the command line is not lost silently either.
    void withoutADisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no display named") << QString() << QString() << QStringList();
        QTest::newRow("X asked for, none named") << "xcb" << QString() << QStringList();
        QTest::newRow("with a link") << QString() << QString() << QStringList{"quiv://article:12"};
        QTest::newRow("a display that does not answer") << "xcb" << ":59999" << QStringList();
    }
    void withoutADisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QStringList, args);
        QProcessEnvironment e = env();
        e.remove("QT_QPA_PLATFORM");
        e.remove("DISPLAY");
        e.remove("WAYLAND_DISPLAY");
        if (!platform.isEmpty())
            e.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty())
            e.insert("DISPLAY", display);
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(BuildTree::built("app/Quiv"), args);
        QVERIFY(p.waitForFinished(QuivTest::kWaitMs));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(err, QStringLiteral("Quiv: no display to show the window on (set DISPLAY or WAYLAND_DISPLAY, or run it in "
                                     "a desktop session)\n"));
        // Not a crash: no report is left for the next start.
        QVERIFY(!QFile::exists(home->path() + "/Documents/Exception.txt"));
    }

    // The desktop entry of this build, installed as README says, names the program by its full path:
    // a quiv:// link opened from a session whose PATH does not hold Quiv reaches the running Quiv.
    void theDesktopEntryOpensALinkWhateverThePath()
    {
        const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        const QString update = QStandardPaths::findExecutable("update-desktop-database");
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        if (xdgOpen.isEmpty() || xdgMime.isEmpty() || update.isEmpty() || validate.isEmpty())
            QSKIP("xdg-utils and desktop-file-utils are not installed (scripts/setup installs them)");
        const QString entry = BuildTree::built("packaging/quiv.desktop");
        QFile f(entry);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(entry));
        const QByteArray text = f.readAll();
        // The program it starts: an absolute path to this build's Quiv, which exists and runs.
        static const QRegularExpression exec(QStringLiteral("\\nExec=(\\S+) %u\\n"));
        const QRegularExpressionMatch m = exec.match(QString::fromUtf8(text));
        QVERIFY2(m.hasMatch(), text.constData());
        const QFileInfo program(m.captured(1));
        QVERIFY2(program.isAbsolute() && program.isFile() && program.isExecutable(), qPrintable(program.filePath()));
        QCOMPARE(program.canonicalFilePath(), QFileInfo(BuildTree::built("app/Quiv")).canonicalFilePath());
        // Everything else as packaging/ has it.
        QFile source(BuildTree::source("packaging/quiv.desktop"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(text).replace(m.captured(1), QStringLiteral("Quiv")), QString::fromUtf8(source.readAll()));

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = scratch.path();
        for (const char *d : {"data/applications", "system/applications", "config"})
            QVERIFY(QDir().mkpath(root + "/" + d));
        QVERIFY(QFile::copy(entry, root + "/data/applications/quiv.desktop"));
        // A fresh login's session: none of the build's folders on the PATH, no desktop named.
        QProcessEnvironment session = env();
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "XDG_SESSION_DESKTOP", "BROWSER", "WAYLAND_DISPLAY"})
            session.remove(name);
        session.insert("PATH", "/usr/bin:/bin");
        session.insert("HOME", root);
        session.insert("XDG_DATA_HOME", root + "/data");
        session.insert("XDG_DATA_DIRS", root + "/system");
        session.insert("XDG_CONFIG_HOME", root + "/config");
        session.insert("XDG_CONFIG_DIRS", root + "/config");
        // xdg-open hands links to a program only where a display is named; the hand-over to the
        // running Quiv needs none, so one that is not there will do.
        session.insert("DISPLAY", ":59999");
        auto tool = [&](const QString &program, const QStringList &args, int *status = nullptr) {
            QProcess p;
            p.setProcessEnvironment(session);
            p.start(program, args);
            // The hand-over is answered on the running Quiv's own loop: this one only waits.
            if (!p.waitForFinished(QuivTest::kWaitMs)) {
                p.kill();
                p.waitForFinished(QuivTest::kWaitMs);
            }
            if (status)
                *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
        };
        int status = -1;
        const QString validated = tool(validate, {entry}, &status);
        QVERIFY2(status == 0 && validated.isEmpty(), qPrintable(validated));
        tool(update, {root + "/data/applications"});
        QCOMPARE(tool(xdgMime, {"query", "default", "x-scheme-handler/quiv"}), QString("quiv.desktop"));

        auto first = startFirst();
        QVERIFY(first->out.contains(" root"));
        const QString opened = tool(xdgOpen, {"quiv://article:12"}, &status);
        QVERIFY2(status == 0, qPrintable(opened));
        QTRY_VERIFY(first->read().contains("top screen: BXWenZhangInfoViewController (on screen)"));
    }

    // The example in the help names an article and a magazine the development world holds.
    void helpNamesWhatTheWorldHolds()
    {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(BuildTree::built("app/Quiv"), {"--help"});
        QVERIFY(p.waitForFinished(QuivTest::kWaitMs));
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
