// The real sendToQuiv: refusals with their texts and exit codes, the timed close, standard
// input and text files, that the token never reaches its output, and a close during the post
// on a display of its own.
#include "ExtensionFixture.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareViewController.h"
#include "XDisplay.h"
#include "tests/support/BuildTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ExtensionFixture;

class tst_extension_exe : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
        qint64 ms = 0;
        qint64 saidMs = -1; // when it first said something on standard error
    };
    Run run(const QStringList &args, const QByteArray &input = QByteArray(), double timeScale = 0,
            bool withDisplay = true, const QString &deadDisplay = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIV_HOME", home->path());
        if (withDisplay) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            // A terminal without any display: opening one would end the program.
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            if (!deadDisplay.isEmpty())
                env.insert("DISPLAY", deadDisplay);
        }
        env.insert("QUIV_TIME_SCALE", QString::number(timeScale));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(BuildTree::built("ShareExtension/sendToQuiv"), args);
        if (!input.isNull()) {
            p.write(input);
            p.closeWriteChannel();
        }
        Run r;
        QByteArray err;
        QObject listening; // goes before what its connection writes into
        connect(&p, &QProcess::readyReadStandardError, &listening, [&] {
            err += p.readAllStandardError();
            if (r.saidMs < 0 && err.contains("sendToQuiv: "))
                r.saidMs = t.elapsed();
        });
        // The test service answers on this thread's loop while the process runs.
        (void)waitUntil([&p] { return p.state() == QProcess::NotRunning; });
        r.ms = t.elapsed();
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(err + p.readAllStandardError());
        return r;
    }
    QString base() const { return server->baseUrl() + QStringLiteral("/api.php"); }

    // Where the sheet puts the first magazine row and the first category item at 375x667, in
    // window coordinates: the same sheet opened here against the same service lays out as the
    // program does (the same fonts, sizes in pixels).
    struct Spots {
        QPoint row, category, done, close;
    };
    Spots spotsOnSheet()
    {
        UIApplication::setUp({"--screen", "375x667"});
        Scheduler::instance().setTimeScale(0.02);
        Scheduler::instance().setAnimationsEnabled(false);
        UIWindow window;
        auto *vc = new QVShareViewController({QVShareItem::url(QStringLiteral("https://www.example.com/a"))});
        window.setRootViewController(vc);
        window.makeKeyAndVisible();
        Spots s;
        if (!waitUntil([vc] { return vc->mainScrollView() != nullptr; }))
            return s;
        auto centre = [&window](QWidget *w) { return w ? w->mapTo(&window, w->rect().center()) : QPoint(); };
        auto *table = vc->view()->findChild<UITableView *>(QStringLiteral("_bottomTableView"));
        s.row = centre(table ? table->cellForRowAtIndexPath(IndexPath{0, 0}) : nullptr);
        s.category = centre(vc->view()->findChild<QWidget *>(QStringLiteral("categoryItem_101")));
        s.done = centre(vc->doneButton());
        s.close = centre(vc->closeButton());
        server->clearRequests();
        return s;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        server = std::make_unique<TestServer>();
        serveDefaults(*server);
    }
    void cleanup()
    {
        server.reset();
        home.reset();
    }

    void refusals_data()
    {
        QTest::addColumn<int>("state"); // 0 signed in; 1 signed out; 2 nothing stored; 3 no token
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        const QString signIn = QStringLiteral("您还没有登录哦，快去荟页登录一下吧！");
        QTest::newRow("signed out") << 1 << QStringList{"https://www.example.com/a"} << QByteArray() << signIn;
        QTest::newRow("never signed in") << 2 << QStringList{"https://www.example.com/a"} << QByteArray() << signIn;
        QTest::newRow("no token") << 3 << QStringList{"https://www.example.com/a"} << QByteArray()
                                  << QStringLiteral("用户信息错误，请到客户端重新登录");
        QTest::newRow("empty text") << 0 << QStringList{"--text", ""} << QByteArray() << QStringLiteral("没有发现URL");
        QTest::newRow("empty stdin") << 0 << QStringList{"-"} << QByteArray("") << QStringLiteral("没有发现URL");
        QTest::newRow("text without link") << 0 << QStringList{"--text", QStringLiteral("只是一段话")} << QByteArray()
                                           << QStringLiteral("项目中没有发现链接");
        QTest::newRow("bad link in stdin") << 0 << QStringList{"-"} << QByteArray("look: http://") << QStringLiteral("该URL不合法");
        QTest::newRow("file address") << 0 << QStringList{"file:///etc/hostname"} << QByteArray() << QStringLiteral("该URL不合法");
        QTest::newRow("script address") << 0 << QStringList{"javascript:alert(document.cookie)"} << QByteArray()
                                        << QStringLiteral("该URL不合法");
        QTest::newRow("nothing handed") << 0 << QStringList{} << QByteArray() << QStringLiteral("暂不支持该类型发布到荟页");
        QTest::newRow("not a text file") << 0 << QStringList{"--text-file", "/nonexistent/x.txt"} << QByteArray()
                                         << QStringLiteral("暂不支持该类型发布到荟页");
    }
    void refusals()
    {
        QFETCH(int, state);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        if (state == 0)
            seedGroup(base(), kToken, true);
        else if (state == 1)
            seedGroup(base(), kToken, false);
        else if (state == 3)
            seedGroup(base(), QStringLiteral(""), true);
        const Run r = run(args, input);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(text), qPrintable(r.err));
        QVERIFY(!r.err.contains(kToken));
        QCOMPARE(server->requestCount(), 0);
    }

    // A refusal stays on screen for 1.5 s before the sheet closes (timed from the moment it says
    // so, not from the program's start, which a busy machine makes slow).
    void refusalClosesAfterItsMessage()
    {
        seedGroup(base(), kToken, false);
        const Run r = run({"https://www.example.com/a"}, QByteArray(), 1.0);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.ms >= 1500, qPrintable(QString::number(r.ms)));
        QVERIFY(r.saidMs >= 0);
        QVERIFY2(r.ms - r.saidMs < 10000, qPrintable(QString::number(r.ms - r.saidMs)));
    }

    // A link taken from standard input with words after it reaches the service, which the
    // executable asks with the token; the group store is read at every start.
    void linkFromStdinIsPrepared()
    {
        seedGroup(base(), kToken, true);
        server->setReply(QStringLiteral("/api.php/article/add_prepare"),
                         TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该链接已失效，无法收录"))));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIV_HOME", home->path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // What the sheet puts off (a timed close) comes at once, in its order.
        env.insert("QUIV_TIME_SCALE", "0");
        p.setProcessEnvironment(env);
        p.start(BuildTree::built("ShareExtension/sendToQuiv"), {"-"});
        p.write(QStringLiteral("分享一篇文章 https://www.example.com/s?id=1&f=2 来自某某阅读\n").toUtf8());
        p.closeWriteChannel();
        QVERIFY(server->waitForRequests(1));
        QByteArray err;
        QTRY_VERIFY((err += p.readAllStandardError()).contains(QStringLiteral("该链接已失效，无法收录").toUtf8()));
        const TestRequest req = server->lastRequest();
        QCOMPARE(req.queryValue("url"), QStringLiteral("https://www.example.com/s?id=1&f=2"));
        QCOMPARE(req.header("Token"), kToken.toUtf8());
        // A failed prepare keeps the sheet open for the user to close. A real-time pause: nothing
        // outside the program follows its own queue; a timed close, scaled to nothing, would be in.
        QVERIFY(!p.waitForFinished(2000));
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished(QuivTest::kWaitMs);

        // Quiv signs out meanwhile: the next start refuses.
        seedGroup(base(), kToken, false);
        QCOMPARE(run({"https://www.example.com/a"}).exitCode, 1);

        // Reading leaves the group store as Quiv wrote it: owner-only.
        const QString folder = AppPaths::groupContainer(AppConfig::groupIdentifier());
        const QString file = UserDefaults::suite(AppConfig::groupIdentifier()).filePath();
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Closing the sheet (its close button, Escape) while its post is on its way: the sheet says it
    // is sending, and the process ends after the answer with the post's outcome as its last
    // words and its status. The real program on a display of its own, clicked and typed at; the
    // service holds the post simply by not being asked to answer until the sheet said so.
    // With the sheet left open, the post waits for its deadline (not the idle time-out of a read);
    // without an answer by then the open sheet says the outcome is unknown and a second ✓ sends
    // nothing, and the close ends with status 4.
    void closeWhilePosting_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const TestReply added = TestReply::json(envelope(QJsonObject{{"id", 8801}}, 1, 1, QStringLiteral("文章已收入荟页")));
        const QString posted = QStringLiteral("发布成功！请转到荟页查看");
        const QString unknown = QStringLiteral("发布结果未知，请转到荟页查看");
        QTest::newRow("close button, added") << false << true << added << 0 << 0 << posted;
        QTest::newRow("Escape, added") << true << true << added << 0 << 0 << posted;
        QTest::newRow("close button, refused")
            << false << true << TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该荟页已被删除"))) << 0 << 1
            << QStringLiteral("该荟页已被删除");
        // No answer by the request's deadline: it may or may not have been added.
        QTest::newRow("Escape, never answered") << true << true << TestReply::hang() << 3000 << 4 << unknown;
        // The idle time-out shortened to 1.5 s (a read's; the prepare's answer comes at once).
        QTest::newRow("open, added after the idle time-out") << true << false << TestReply(added).delayed(4000) << 0 << 0
                                                             << posted;
        QTest::newRow("open, never answered") << true << false << TestReply::hang() << 3000 << 4 << unknown;
        QTest::newRow("open, closed unanswered") << false << false << TestReply::closeUnanswered() << 0 << 4 << unknown;
    }
    void closeWhilePosting()
    {
        QFETCH(bool, escape);
        QFETCH(bool, closeFirst);
        QFETCH(TestReply, reply);
        QFETCH(int, deadlineMs);
        QFETCH(int, status);
        QFETCH(QString, text);
        if (!XDisplay::toolsPresent())
            QSKIP("Xvfb, xdotool and xwd are not installed (scripts/setup installs them)");
        seedGroup(base(), kToken, true);
        server->setReply(QStringLiteral("/api.php/article/add"), reply);
        const Spots spots = spotsOnSheet();
        QVERIFY(!spots.row.isNull() && !spots.category.isNull());
        QVERIFY2(spots.category.y() < 667, "the category items lie below the window");

        XDisplay x;
        QVERIFY(x.start());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIV_HOME", home->path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.name());
        env.remove("WAYLAND_DISPLAY");
        for (const char *scale : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI"})
            env.remove(scale);
        env.insert("QUIV_TIME_SCALE", "0");
        if (deadlineMs > 0)
            env.insert("QUIV_SHARE_DEADLINE_MS", QString::number(deadlineMs));
        if (reply.delayMs > 0)
            env.insert("QUIV_SHARE_TIMEOUT_MS", "1500");
        p.setProcessEnvironment(env);
        p.start(BuildTree::built("ShareExtension/sendToQuiv"), {"--screen", "375x667", "https://www.example.com/a"});
        QVERIFY(p.waitForStarted(QuivTest::kWaitMs));
        auto end = qScopeGuard([&p] {
            p.kill();
            p.waitForFinished(QuivTest::kWaitMs);
        });
        QString window;
        QTRY_VERIFY(!(window = x.windowOf(p.processId())).isEmpty());
        x.xdotool({"windowfocus", "--sync", window});
        // The form is on screen once the first row has something drawn in it (left of the spinner).
        const QRect row(0, spots.row.y() - 20, 120, 40);
        auto formDrawn = [&] {
            const QImage shot = x.grab(window).copy(row);
            int differing = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int i = 0; i < shot.width(); ++i)
                    differing += shot.pixel(i, y) != shot.pixel(0, 0);
            return !shot.isNull() && differing > 30;
        };
        QTRY_VERIFY(formDrawn());
        QCOMPARE(server->requestCount(QStringLiteral("/api.php/article/add_prepare")), 1);

        // From here until the sheet says it is sending, the service answers nothing. One run of
        // the tool: the row, the category, the confirm button, then the close.
        if (closeFirst)
            server->holdAnswers([](const TestRequest &) { return true; });
        auto click = [&window](QPoint at) {
            return QStringList{"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"};
        };
        const QStringList closing = escape ? QStringList{"key", "Escape"} : click(spots.close);
        QStringList input = click(spots.row) + click(spots.category) + click(spots.done);
        if (closeFirst)
            input += closing;
        x.xdotool(input);
        QByteArray err;
        // Waits for the words on standard error.
        auto waitToSay = [&](const QString &words) {
            const QByteArray line = ("sendToQuiv: " + words).toUtf8();
            (void)waitUntil([&] {
                err += p.readAllStandardError();
                return err.contains(line) || p.state() != QProcess::Running;
            });
            return err.contains(line);
        };
        if (closeFirst) {
            QVERIFY2(waitToSay(QStringLiteral("正在发布，请稍候…")), err.constData());
            QCOMPARE(p.state(), QProcess::Running);
            server->holdAnswers({});
            server->releaseAllHeld();
        } else if (status == 4) {
            // The open sheet says so and stays; ✓ again sends nothing (the close below waits for any
            // post on its way, so a second one would have arrived by the end).
            QVERIFY2(waitToSay(text), err.constData());
            QCOMPARE(p.state(), QProcess::Running);
            x.xdotool(click(spots.done) + closing);
        }

        // Now the service answers (or, held, lets the request run into its deadline).
        QTRY_VERIFY(p.state() == QProcess::NotRunning);
        err += p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        // What it said, in order: sending, then the outcome last.
        QStringList words;
        for (const QString &line : QString::fromUtf8(err).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("sendToQuiv: ")))
                words << line.mid(12);
        const QStringList said = closeFirst ? QStringList{QStringLiteral("正在发布，请稍候…"), text} : QStringList{text};
        QCOMPARE(words, said);
        const QList<TestRequest> posts = server->requests(QStringLiteral("/api.php/article/add"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].formValue("magazine"), QStringLiteral("3001"));
        QCOMPARE(posts[0].formValue("category"), QStringLiteral("101"));
    }

    // Help, the version and a bad option are answered on a terminal without a display.
    void helpAndBadOptions_data()
    {
        QTest::addColumn<bool>("withDisplay");
        QTest::newRow("with a display") << true;
        QTest::newRow("without a display") << false;
    }
    void helpAndBadOptions()
    {
        QFETCH(bool, withDisplay);
        const Run help = run({"--help"}, QByteArray(), 0, withDisplay);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith("Usage: sendToQuiv"), qPrintable(help.err));
        const Run version = run({"--version"}, QByteArray(), 0, withDisplay);
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("sendToQuiv "));
        const Run bad = run({"--bogus"}, QByteArray(), 0, withDisplay);
        QCOMPARE(bad.exitCode, 2);
        QVERIFY(bad.err.contains("--bogus"));
        QVERIFY(bad.err.contains("Usage: sendToQuiv"));
    }

    // A link handed over where no display can be opened ends with a message and a status, not
    // an abort.
    void linkWithoutADisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("none named") << QString();
        QTest::newRow("one that does not answer") << QString(":987");
    }
    void linkWithoutADisplay()
    {
        QFETCH(QString, display);
        seedGroup(base(), kToken, true);
        const Run r = run({"https://www.example.com/a"}, QByteArray(), 0, false, display);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("sendToQuiv: no display"), qPrintable(r.err));
        QCOMPARE(server->requestCount(), 0);
    }

    // Installing the desktop entries never makes sendToQuiv the default program for text
    // files or links, alone or beside an editor and a browser; the file manager's "send to"
    // menus offer it. Checked with the desktop's own tools in a scratch data folder.
    void desktopEntriesNeverTakeTheDefault_data()
    {
        QTest::addColumn<bool>("others");
        QTest::newRow("the only program") << false;
        QTest::newRow("beside an editor and a browser") << true;
    }
    void desktopEntriesNeverTakeTheDefault()
    {
        QFETCH(bool, others);
        const QString gio = QStandardPaths::findExecutable("gio");
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        const QString update = QStandardPaths::findExecutable("update-desktop-database");
        if (gio.isEmpty() || xdgMime.isEmpty() || update.isEmpty())
            QSKIP("gio, xdg-mime and update-desktop-database are not installed (scripts/setup installs them)");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = scratch.path();
        for (const char *d : {"home/applications", "home/Thunar/sendto", "home/kio/servicemenus", "system/applications",
                              "config", "bin"})
            QVERIFY(QDir().mkpath(root + "/" + d));
        auto write = [](const QString &path, const QByteArray &text, bool executable = false) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            if (executable)
                f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        for (const char *program : {"editor", "browser"})
            write(root + "/bin/" + program, "#!/bin/sh\n", true);
        // Installed as a user installs them: this build's entries into the data folder's own places
        // (they name this build's sendToQuiv by its path: it need not be on the PATH).
        const QString packaging = BuildTree::built("packaging");
        const QList<QPair<QString, QString>> entries{
            {"sendtoquiv.desktop", "applications/sendtoquiv.desktop"},
            {"Thunar/sendto/sendtoquiv.desktop", "Thunar/sendto/sendtoquiv.desktop"},
            {"kio/servicemenus/sendtoquiv.desktop", "kio/servicemenus/sendtoquiv.desktop"}};
        for (const auto &e : entries)
            QVERIFY2(QFile::copy(packaging + "/" + e.first, root + "/home/" + e.second), qPrintable(e.first));
        if (others) {
            write(root + "/system/applications/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\nMimeType=text/plain;text/uri-list;\n");
            write(root + "/system/applications/browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n"
                  "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        }
        QProcessEnvironment env;
        env.insert("PATH", root + "/bin:" + qEnvironmentVariable("PATH"));
        env.insert("HOME", root);
        env.insert("XDG_DATA_HOME", root + "/home");
        env.insert("XDG_DATA_DIRS", root + "/system");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_CONFIG_DIRS", root + "/config");
        auto tool = [&](const QString &program, const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(program, args);
            const bool done = p.waitForFinished(QuivTest::kWaitMs);
            return done ? QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
                        : QStringLiteral("(did not finish)");
        };
        // The folders' caches brought up to date, as a package or the user's desktop does.
        tool(update, {root + "/home/applications"});
        tool(update, {root + "/system/applications"});
        for (const QString &type : {QString("text/plain"), QString("text/uri-list"), QString("text/x-uri"),
                                    QString("application/x-mswinurl"), QString("x-scheme-handler/http"),
                                    QString("x-scheme-handler/https")}) {
            const QString byGio = tool(gio, {"mime", type});
            QVERIFY2(!byGio.contains("sendtoquiv") && !byGio.contains("did not finish"), qPrintable(type + ": " + byGio));
            const QString byXdg = tool(xdgMime, {"query", "default", type}).trimmed();
            QVERIFY2(!byXdg.contains("sendtoquiv") && !byXdg.contains("did not finish"), qPrintable(type + ": " + byXdg));
            if (others && type == "text/plain")
                QCOMPARE(byXdg, QString("editor.desktop"));
            if (others && type == "x-scheme-handler/https")
                QCOMPARE(byXdg, QString("browser.desktop"));
        }
        // Every entry starts this build's sendToQuiv by its full path, and the application entry is
        // one the desktop's own check accepts.
        const QString program = QFileInfo(BuildTree::built("ShareExtension/sendToQuiv")).canonicalFilePath();
        static const QRegularExpression exec(QStringLiteral("\\nExec=(\\S+) --text-file %f\\n"));
        for (const auto &e : entries) {
            QFile f(root + "/home/" + e.second);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const QRegularExpressionMatch m = exec.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const QFileInfo started(m.captured(1));
            QVERIFY2(started.isAbsolute() && started.isExecutable(), qPrintable(started.filePath()));
            QCOMPARE(started.canonicalFilePath(), program);
        }
        if (const QString validate = QStandardPaths::findExecutable("desktop-file-validate"); !validate.isEmpty()) {
            const QString validated = tool(validate, {root + "/home/applications/sendtoquiv.desktop"});
            QVERIFY2(validated.trimmed().isEmpty(), qPrintable(validated));
        }
        // Offered for text and link files in the "send to" menus, running the share target.
        for (const auto &e : entries.mid(1)) {
            QFile f(root + "/home/" + e.second);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(text.contains("MimeType=text/plain;text/uri-list;"), qPrintable(e.second));
        }
    }
};

QTEST_MAIN(tst_extension_exe)
#include "tst_extension_exe.moc"
