// The real sendToQuiv: refusals with their texts and exit codes, the timed close, standard
// input and text files, and that the token never reaches its output.
#include "ExtensionFixture.h"

#include <QElapsedTimer>
#include <QProcess>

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
    };
    Run run(const QStringList &args, const QByteArray &input = QByteArray(), double timeScale = 0)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIV_HOME", home->path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIV_TIME_SCALE", QString::number(timeScale));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(SEND_TO_QUIV), args);
        if (!input.isNull()) {
            p.write(input);
            p.closeWriteChannel();
        }
        Run r;
        // The test service answers on this thread's loop while the process runs.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000)
            QTest::qWait(10);
        r.ms = t.elapsed();
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString base() const { return server->baseUrl() + QStringLiteral("/api.php"); }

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

    // A refusal stays on screen for 1.5 s before the sheet closes.
    void refusalClosesAfterItsMessage()
    {
        seedGroup(base(), kToken, false);
        const Run r = run({"https://www.example.com/a"}, QByteArray(), 1.0);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.ms >= 1500, qPrintable(QString::number(r.ms)));
        QVERIFY2(r.ms < 10000, qPrintable(QString::number(r.ms)));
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
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SEND_TO_QUIV), {"-"});
        p.write(QStringLiteral("分享一篇文章 https://www.example.com/s?id=1&f=2 来自某某阅读\n").toUtf8());
        p.closeWriteChannel();
        QVERIFY(server->waitForRequests(1, 15000));
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains(QStringLiteral("该链接已失效，无法收录").toUtf8()), 10000);
        const TestRequest req = server->lastRequest();
        QCOMPARE(req.queryValue("url"), QStringLiteral("https://www.example.com/s?id=1&f=2"));
        QCOMPARE(req.header("Token"), kToken.toUtf8());
        // A failed prepare keeps the sheet open for the user to close.
        QTest::qWait(2000);
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished();

        // Quiv signs out meanwhile: the next start refuses.
        seedGroup(base(), kToken, false);
        QCOMPARE(run({"https://www.example.com/a"}).exitCode, 1);

        // Reading leaves the group store as Quiv wrote it: owner-only.
        const QString folder = AppPaths::groupContainer(AppConfig::groupIdentifier());
        const QString file = UserDefaults::suite(AppConfig::groupIdentifier()).filePath();
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void helpAndBadOptions()
    {
        QCOMPARE(run({"--help"}).exitCode, 0);
        const Run bad = run({"--bogus"});
        QCOMPARE(bad.exitCode, 2);
        QVERIFY(bad.err.contains("--bogus"));
    }
};

QTEST_MAIN(tst_extension_exe)
#include "tst_extension_exe.moc"
