// The development service as the tests and the command line use it, over real HTTP.
#include "DevService.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <sys/resource.h>

class TestDevService : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<DevWorld> m_world;
    QNetworkAccessManager m_net;

    bool start(DevService::Options options = {}, QString *error = nullptr)
    {
        m_world.reset();
        m_server = std::make_unique<TestServer>();
        options.dataDir = m_dir->path();
        QString why;
        m_world = DevService::start(*m_server, options, &why);
        if (error)
            *error = why;
        return bool(m_world);
    }

    QNetworkReply *post(const QString &path, const QByteArray &token, const QByteArray &form = {})
    {
        QNetworkRequest req(QUrl(m_server->url(path)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        if (!token.isEmpty())
            req.setRawHeader("Token", token);
        return m_net.post(req, form);
    }
    QJsonObject answer(QNetworkReply *reply)
    {
        [&] { QTRY_VERIFY(reply->isFinished()); }();
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // The quiv-devserver program's exit code and what it wrote on standard error.
    static QPair<int, QString> runService(const QStringList &args)
    {
        QProcess p;
        p.start(BuildTree::built(QStringLiteral("tools/devserver/quiv-devserver")), args);
        if (!p.waitForFinished(QuivTest::kWaitMs)) {
            p.kill();
            p.waitForFinished(QuivTest::kWaitMs);
            return {-1, QString()};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        m_world.reset();
        m_server.reset();
        m_dir.reset();
    }

    // Idle keep-alive connections past what the service may keep: it closes the idle ones to make
    // room, whether its bound or the descriptors run out first, and still answers a new client.
    // (Before, accepting stopped for good once the descriptors ran out.)
    void manyIdleConnectionsStillAnswerANewOne_data()
    {
        QTest::addColumn<int>("descriptors");
        QTest::addColumn<int>("connections");
        QTest::newRow("64 descriptors, 150 connections") << 64 << 150;
        QTest::newRow("256 descriptors, 400 connections") << 256 << 400;
    }
    void manyIdleConnectionsStillAnswerANewOne()
    {
        QFETCH(int, descriptors);
        QFETCH(int, connections);
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QProcess service;
        service.setChildProcessModifier([descriptors] {
            const rlimit limit{rlim_t(descriptors), rlim_t(descriptors)};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        service.start(BuildTree::built(QStringLiteral("tools/devserver/quiv-devserver")),
                      {"--port", QString::number(port), "--data", m_dir->path()});
        auto listening = [port] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(500);
        };
        QTRY_VERIFY(service.state() == QProcess::NotRunning || listening());
        QCOMPARE(service.state(), QProcess::Running);
        const QByteArray request = "GET /api.php/nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < connections; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, port);
            s->write(request);
            idle.push_back(std::move(s));
        }
        // Each is answered, or closed by the service to make room; none is left waiting.
        auto settled = [&idle] {
            return std::all_of(idle.cbegin(), idle.cend(), [](const std::unique_ptr<QTcpSocket> &s) {
                return s->state() == QAbstractSocket::UnconnectedState || s->peek(16).startsWith("HTTP/1.1 404");
            });
        };
        QTRY_VERIFY(settled());

        QTcpSocket fresh;
        fresh.connectToHost(QHostAddress::LocalHost, port);
        fresh.write(request);
        QTRY_VERIFY(fresh.peek(16).startsWith("HTTP/1.1 404"));
        idle.clear();
        service.kill();
        service.waitForFinished(QuivTest::kWaitMs);
    }

    // A connection idle past the time-out is closed; one whose answer is on its way is not.
    void idleConnectionsAreClosed()
    {
        TestServer server;
        server.setIdleTimeoutMs(300);
        server.setReply("/slow", TestReply::raw("late").delayed(1500));
        server.setReply("/quick", TestReply::raw("now"));
        QTcpSocket quick, slow;
        for (auto *s : {&quick, &slow})
            s->connectToHost(QHostAddress::LocalHost, server.port());
        quick.write("GET /quick HTTP/1.1\r\nHost: h\r\n\r\n");
        slow.write("GET /slow HTTP/1.1\r\nHost: h\r\n\r\n");
        QTRY_COMPARE(quick.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(quick.readAll().endsWith("now"));
        QTRY_VERIFY(slow.bytesAvailable() > 0 || slow.state() == QAbstractSocket::UnconnectedState);
        QVERIFY(slow.readAll().endsWith("late"));
        QTRY_COMPARE(slow.state(), QAbstractSocket::UnconnectedState);
    }

    // Past its bound the server closes the connection idle longest, not the new one.
    void connectionBoundClosesTheIdlest()
    {
        TestServer server;
        server.setMaxConnections(3);
        server.setReply("/x", TestReply::raw("x"));
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 4; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, server.port());
            s->write("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
            QTRY_VERIFY(s->bytesAvailable() > 0);
            sockets.push_back(std::move(s));
        }
        QTRY_COMPARE(sockets[0]->state(), QAbstractSocket::UnconnectedState);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(sockets[i]->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server.connectionCount(), 3);
    }

    // Every connection the service may keep waits for a held answer: a new client is still answered
    // (503 with a body, then closed), the held ones keep waiting for theirs, and once one of them
    // ends the next client is served again. (Before, the new client was closed without an answer.)
    void newClientIsAnsweredWhenEveryConnectionWaits_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("plain") << QByteArray("GET /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::newRow("with a form") << QByteArray("POST /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                                   "Content-Length: 7\r\n\r\na=1&b=2");
        QTest::newRow("chunked") << QByteArray("POST /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                               "Transfer-Encoding: chunked\r\n\r\n3\r\na=1\r\n0\r\n\r\n");
    }
    void newClientIsAnsweredWhenEveryConnectionWaits()
    {
        QFETCH(QByteArray, request);
        QVERIFY(start());
        m_server->setMaxConnections(3);
        DevService::holdAnswers(*m_world, QStringLiteral("main.config"), DevService::kHoldMaxMs);
        const QByteArray config = "GET /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, m_server->port());
            s->write(config);
            held.push_back(std::move(s));
        }
        QTRY_COMPARE(m_server->requestCount("/api.php/main/config"), 3);

        QTcpSocket turnedAway;
        turnedAway.connectToHost(QHostAddress::LocalHost, m_server->port());
        turnedAway.write(request);
        QTRY_COMPARE(turnedAway.state(), QAbstractSocket::UnconnectedState);
        const QByteArray answer = turnedAway.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 503 "), answer.constData());
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n") + 4;
        QVERIFY2(bodyAt > 4 && answer.size() > bodyAt, answer.constData());
        QVERIFY(answer.left(bodyAt).contains("Content-Length: " + QByteArray::number(answer.size() - bodyAt)));
        // It was not taken as a request of the world, and pushed no held one out.
        QCOMPARE(m_server->requestCount("/api.php/main/config"), 3);
        for (const auto &s : held) {
            QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
            QCOMPARE(s->bytesAvailable(), 0);
        }

        // One held client gives up: its room serves the next one.
        held.front()->abort();
        QTRY_COMPARE(m_server->connectionCount(), 2);
        DevService::holdAnswers(*m_world, QStringLiteral("main.config"), 0);
        QTcpSocket next;
        next.connectToHost(QHostAddress::LocalHost, m_server->port());
        next.write(config);
        QTRY_VERIFY(next.peek(16).startsWith("HTTP/1.1 200"));
    }

    // A contact with the account's own number is the account (the row then hides its button),
    // never "not registered"; another number of the world is that user, an unknown one none.
    void contactsNameTheViewerToo()
    {
        QVERIFY(start());
        const QByteArray token = m_world->issueToken().toUtf8();
        QVERIFY(m_world->bindToken(token, DevWorld::kMe));
        const QString mine = m_world->value("SELECT mobile FROM users WHERE id = ?", {DevWorld::kMe}).toString();
        const QVariant otherId = m_world->value("SELECT id FROM users WHERE id != ? AND mobile != '' ORDER BY id", {DevWorld::kMe});
        const QString other = m_world->value("SELECT mobile FROM users WHERE id = ?", {otherId}).toString();
        QVERIFY(!mine.isEmpty());
        QVERIFY(!other.isEmpty());
        const QJsonArray entries{QJsonObject{{"name", "我"}, {"mobile", mine}}, QJsonObject{{"name", "朋友"}, {"mobile", other}},
                                 QJsonObject{{"name", "路人"}, {"mobile", "10000000009"}}};
        const QByteArray form = "data=" + QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(entries).toJson()));
        const QJsonObject a = answer(post("/api.php/contacts/check_data", token, form));
        QCOMPARE(a.value("api_status").toInt(), 1);
        const QJsonArray rows = a.value("data").toObject().value("data").toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]["user"]["id"].toVariant().toLongLong(), DevWorld::kMe);
        QCOMPARE(rows[1]["user"]["id"].toVariant().toLongLong(), otherId.toLongLong());
        QVERIFY(!rows[2].toObject().contains("user"));
    }

    // A held sign-in is in the world at once; its answer comes only after the hold, and no later
    // answer waits once the hold is lifted.
    void heldAnswerComesLateWhileTheWriteIsMade()
    {
        DevService::Options options;
        options.holds.insert(QStringLiteral("account.login"), 700);
        QVERIFY(start(options));
        const QByteArray token = m_world->issueToken().toUtf8();

        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = post("/api.php/account/login", token, "mobile=13800138000&password=123456");
        QTRY_COMPARE(m_world->accountOf(token), DevWorld::kMe);
        QVERIFY(!reply->isFinished());
        QCOMPARE(answer(reply).value("api_status").toInt(), 1);
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));

        // Other actions are not held: a sign-out is answered while a sign-in still waits for its
        // answer (held past the test), in order rather than by the clock.
        const int pastTheTest = DevService::kHoldMaxMs;
        DevService::holdAnswers(*m_world, QStringLiteral("account.login"), pastTheTest);
        QCOMPARE(answer(post("/api.php/account/logout", token)).value("api_status").toInt(), 1);
        QNetworkReply *heldLogin = post("/api.php/account/login", token, "mobile=13800138000&password=123456");
        QTRY_COMPARE(m_world->accountOf(token), DevWorld::kMe);
        QCOMPARE(answer(post("/api.php/account/logout", token)).value("api_status").toInt(), 1);
        QVERIFY(!heldLogin->isFinished());
        heldLogin->abort();
        // The runtime call holds and lets go.
        DevService::holdAnswers(*m_world, QStringLiteral("account.logout"), 500);
        clock.restart();
        QCOMPARE(answer(post("/api.php/account/logout", token)).value("api_status").toInt(), 1);
        QVERIFY(clock.elapsed() >= 500);
        DevService::holdAnswers(*m_world, QStringLiteral("account.logout"), pastTheTest);
        QNetworkReply *heldLogout = post("/api.php/account/logout", token);
        QTRY_VERIFY(m_world->accountOf(token) != DevWorld::kMe);
        DevService::holdAnswers(*m_world, QStringLiteral("account.login"), 0);
        QCOMPARE(answer(post("/api.php/account/login", token, "mobile=13800138000&password=123456")).value("api_status").toInt(), 1);
        QVERIFY(!heldLogout->isFinished());
        heldLogout->abort();
    }

    // A fixed answer and a refusal are held as a computed one is.
    void holdsReachFixedAndRefusedAnswers()
    {
        DevService::Options options;
        options.refusals << QStringLiteral("magazine.subscribe:订阅维护中");
        options.holds.insert(QStringLiteral("main.config"), 400);
        options.holds.insert(QStringLiteral("magazine.subscribe"), 400);
        QVERIFY(start(options));
        for (const char *path : {"/api.php/main/config", "/api.php/magazine/subscribe"}) {
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(answer(post(path, {})).value("sys_status").toInt(), 1);
            QVERIFY2(clock.elapsed() >= 400, path);
        }
    }

    void badHoldsStopTheStart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("no time") << "account.login";
        QTest::newRow("no action") << ":500";
        QTest::newRow("words for time") << "account.login:soon";
        QTest::newRow("zero") << "account.login:0";
        QTest::newRow("negative") << "account.login:-5";
        QTest::newRow("too long") << "account.login:600001";
        QTest::newRow("past int") << "account.login:99999999999";
        QTest::newRow("not an action name") << "login:500";
    }
    void badHoldsStopTheStart()
    {
        QFETCH(QString, value);
        DevService::Options options;
        QString error;
        QVERIFY(!DevService::addHold(options, value, &error));
        QVERIFY(options.holds.isEmpty());
        QVERIFY2(error.startsWith("--hold " + value + ":"), qPrintable(error));
    }

    void badHoldsEndTheProgram()
    {
        DevService::Options options;
        options.holds.insert(QStringLiteral("account.loginn"), 500);
        QString error;
        QVERIFY(!start(options, &error));
        QCOMPARE(error, QString("--hold account.loginn: the service hands out no action of that name"));

        // The program says why and does not start.
        const auto [code, text] = runService({"--port", "1", "--data", m_dir->path(), "--hold", "account.login:later"});
        QCOMPARE(code, 1);
        QVERIFY2(text.contains("--hold account.login:later: give an action and milliseconds"), qPrintable(text));
    }

    // An action told to close is carried out in the world, then its connection closes without a
    // byte of answer (a raw socket: Qt's own client would send the request again); let go, it
    // answers again. A bad or unknown action stops the start, and the program says so.
    void closedActionIsMadeAndNotAnswered()
    {
        DevService::Options options;
        options.closes << QStringLiteral("article.like");
        QVERIFY(start(options));
        const QByteArray token = DevService::signedInToken(*m_world).toUtf8();
        const QString liked = QStringLiteral("SELECT COUNT(*) FROM likes WHERE user = ? AND article = ?");
        m_world->exec(QStringLiteral("DELETE FROM likes WHERE article = 3001"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(QuivTest::kWaitMs));
        socket.write("POST /api.php/article/like HTTP/1.1\r\nHost: 127.0.0.1\r\nToken: " + token
                     + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\nid=3001");
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(m_world->count(liked, {DevWorld::kMe, 3001}), 1);

        DevService::closeUnanswered(*m_world, QStringLiteral("article.like"), false);
        QCOMPARE(answer(post("/api.php/article/like", token, "id=3001")).value("api_status").toInt(), 1);

        QString error;
        options.closes = QStringList{QStringLiteral("article.likee")};
        QVERIFY(!start(options, &error));
        QCOMPARE(error, QString("--close article.likee: the service hands out no action of that name"));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(probe.serverPort());
        probe.close();
        const auto [code, text] = runService({"--port", port, "--data", m_dir->path(), "--close", "like"});
        QCOMPARE(code, 1);
        QVERIFY2(text.contains("--close like: not an action name"), qPrintable(text));
    }

    // A reset starts the world again from its seed but keeps the devices' sign-in: a device
    // signed in before is the account after, one that never signed in stays a guest.
    void resetKeepsTheSignIn()
    {
        QVERIFY(start());
        const QByteArray mine = DevService::signedInToken(*m_world).toUtf8();
        const QByteArray guest = m_world->issueToken().toUtf8();
        QCOMPARE(answer(post("/api.php/article/like", mine, "id=3016")).value("api_status").toInt(), 1);
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE article = 3016"), 1);

        DevService::Options options;
        options.reset = true;
        QVERIFY(start(options));
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE article = 3016"), 0);
        const QJsonObject me = answer(post("/api.php/my/home", mine));
        QCOMPARE(me.value("api_status").toInt(), 1);
        QCOMPARE(me.value("data").toObject().value("user").toObject().value("nickname").toString(), QString("开发用户"));
        // The account read answers a guest with a user without an id.
        auto guestsHome = [](const QJsonObject &a) {
            return a.value("api_status").toInt() == 1
                && a.value("data").toObject().value("user").toObject().value("id").toInt(-1) == 0;
        };
        QVERIFY(guestsHome(answer(post("/api.php/my/home", guest))));
        // Signing out after the reset ends it as before.
        QCOMPARE(answer(post("/api.php/account/logout", mine)).value("api_status").toInt(), 1);
        QVERIFY(guestsHome(answer(post("/api.php/my/home", mine))));
    }

    // A folder whose file is not a world is reset all the same, with no sessions to keep.
    void resetOfABrokenFileStartsClean()
    {
        QFile f(m_dir->filePath("world.sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
        f.close();
        DevService::Options options;
        options.reset = true;
        QVERIFY(start(options));
        QCOMPARE(m_world->count("SELECT count(*) FROM sessions"), 0);
    }

    // "%" and "_" in a search are characters: they find the names that hold them, not everything.
    void searchTakesWildcardsAsCharacters_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("found");
        QTest::newRow("percent") << "%" << true;
        QTest::newRow("underscore") << "_" << true;
        QTest::newRow("inside") << "0%纯" << true;
        QTest::newRow("percent standing for more") << "1%咖啡" << false;
        QTest::newRow("underscore standing for one") << "纯_啡" << false;
        QTest::newRow("backslash") << "\\" << false;
    }
    void searchTakesWildcardsAsCharacters()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, found);
        QVERIFY(start());
        const QByteArray me = DevService::signedInToken(*m_world).toUtf8();
        QCOMPARE(answer(post("/api.php/magazine/add", me, "title=100%25%E7%BA%AF%E5%92%96%E5%95%A1_%E6%89%8B%E8%AE%B0")).value("api_status").toInt(), 1);
        QUrlQuery q;
        q.addQueryItem("type", "1");
        q.addQueryItem("keyword", keyword);
        const QJsonObject a = answer(post("/api.php/search/search?" + q.toString(QUrl::FullyEncoded), me));
        QStringList titles;
        for (const QJsonValue &m : a.value("data").toObject().value("magazine_list").toArray())
            titles << m.toObject().value("title").toString();
        QCOMPARE(titles, found ? QStringList{"100%纯咖啡_手记"} : QStringList());
    }

    // A path the world does not serve is not found; one it serves is answered.
    void unservedPathsAreNotFound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown action") << "/api.php/no/such" << 404;
        QTest::newRow("unknown path") << "/nothing-here" << 404;
        QTest::newRow("served") << "/api.php/main/config" << 200;
    }
    void unservedPathsAreNotFound()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QVERIFY(start());
        QNetworkReply *reply = post(path, {});
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        reply->deleteLater();
    }

    // A request that says "Connection: close" gets its answer and then the end of the connection;
    // one that does not keeps it open for the next.
    void connectionCloseIsHonoured_data()
    {
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close") << QByteArray("Connection: close\r\n") << true;
        QTest::newRow("among tokens") << QByteArray("Connection: TE, Close\r\n") << true;
        QTest::newRow("keep-alive") << QByteArray("Connection: keep-alive\r\n") << false;
        QTest::newRow("nothing said") << QByteArray() << false;
    }
    void connectionCloseIsHonoured()
    {
        QFETCH(QByteArray, connection);
        QFETCH(bool, closes);
        QVERIFY(start());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(QuivTest::kWaitMs));
        socket.write("GET /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n" + connection + "\r\n");
        QByteArray got;
        QTRY_VERIFY((got += socket.readAll()).contains("\"sys_status\""));
        QVERIFY(got.startsWith("HTTP/1.1 200"));
        QCOMPARE(got.contains("Connection: close\r\n"), closes);
        if (closes) {
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        } else {
            // Kept open: a second request on it is answered.
            socket.write("GET /api.php/main/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QTRY_COMPARE((got += socket.readAll()).count("\"sys_status\""), 2);
            QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        }
    }

    // The rating row's address, as the launch document names it, is a page of the world.
    void ratingOpensAPage()
    {
        QVERIFY(start());
        QString href;
        for (const QJsonValue &a : answer(post("/api.php/launch", {})).value("data").toObject().value("actions").toArray())
            if (a.toObject().value("rel") == "my.rate")
                href = a.toObject().value("href").toString();
        QVERIFY(href.startsWith(m_server->baseUrl()));
        QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(href)));
        QTRY_VERIFY(reply->isFinished());
        reply->deleteLater();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
        QVERIFY(QString::fromUtf8(reply->readAll()).contains("<title>给我们评分</title>"));
    }
};

QTEST_MAIN(TestDevService)
#include "tst_dev_service.moc"
