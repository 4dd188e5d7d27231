// The test service, which the development service runs on, against clients that send too much or
// frame a request two ways: it can keep no log, and it refuses such requests before its HTTP
// parser holds them.
#include "Platform/Network/HttpClient.h"
#include "tests/support/TestServer.h"

#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Sends the bytes on a fresh connection and reads until the server closes it (or 5 s pass).
struct Exchange {
    QByteArray answer;
    bool closedByServer = false;
};

Exchange exchange(quint16 port, const QList<QByteArray> &parts, const QByteArray &waitFor = {})
{
    Exchange out;
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { out.answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { out.closedByServer = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return out;
    for (const QByteArray &part : parts) {
        socket.write(part);
        // The next part only once the previous one is answered, when asked.
        if (!waitFor.isEmpty() && &part != &parts.last())
            (void)waitUntil([&] { return out.answer.count(waitFor) > parts.indexOf(part); });
    }
    (void)waitUntil([&] { return out.closedByServer; });
    out.answer += socket.readAll();
    return out;
}

// Writes a chunked body from a thread of its own until the connection fails (or `most` bytes).
class ChunkedFlood
{
public:
    ChunkedFlood(quint16 port, qint64 most)
    {
        m_thread = std::thread([this, port, most] {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            if (::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(c);
                m_done = true;
                return;
            }
            const QByteArray head = "POST /p HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
            const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
            bool ok = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            while (ok && m_sent < most) {
                const ssize_t n = ::send(c, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                ok = n > 0;
                if (ok)
                    m_sent += n;
            }
            if (ok)
                (void)::send(c, "0\r\n\r\n", 5, MSG_NOSIGNAL);
            m_cut = !ok;
            ::shutdown(c, SHUT_WR);
            char sink[4096];
            while (::recv(c, sink, sizeof sink, 0) > 0) {
            }
            ::close(c);
            m_done = true;
        });
    }
    ~ChunkedFlood() { m_thread.join(); }
    bool done() const { return m_done; }
    bool cut() const { return m_cut; }
    qint64 sent() const { return m_sent; }

private:
    std::thread m_thread;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_done{false};
};
}

class TestTestService : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    int m_handled = 0;
    QList<QPair<QString, int>> m_logged;

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY(m_server->isListening());
        m_handled = 0;
        m_logged.clear();
        m_server->setHandler("/*", [this](const TestRequest &r) {
            ++m_handled;
            return TestReply::raw(r.body, "text/plain");
        });
        m_server->setAnswerLog([this](const TestRequest &r, int status) { m_logged.append({r.path, status}); });
    }
    void cleanup() { m_server.reset(); }

    // Off, the service keeps nothing of the requests it answers; tests keep the log by default.
    void recordingOffKeepsNothing()
    {
        QVERIFY(m_server->isRecording());
        m_server->setRecording(false);
        const QString body(100 * 1024, QChar('b'));
        int answered = 0;
        for (int i = 0; i < 20; ++i)
            HttpClient::shared()->postForm(QUrl(m_server->url("/p")), {{"content", body}}, {}, {},
                                           [&](const HttpResponse &r) { answered += r.statusCode == 200; });
        QTRY_COMPARE(answered, 20);
        QCOMPARE(m_handled, 20);
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(m_server->requests().isEmpty());

        m_server->setRecording(true);
        HttpClient::shared()->get(QUrl(m_server->url("/g")), {}, [&](const HttpResponse &) { ++answered; });
        QTRY_COMPARE(answered, 21);
        QCOMPARE(m_server->requestCount("/g"), 1);
    }

    // A request past the limit is answered 413 (a head past 256 KiB 431) and its connection closed,
    // before the handler or the parser holds it.
    void requestPastTheLimitIsRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("declared length past the limit")
            << QList<QByteArray>{"POST /p HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1048577\r\n\r\n"}
            << QByteArray("HTTP/1.1 413");
        QTest::newRow("chunk past the limit")
            << QList<QByteArray>{"POST /p HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n"}
            << QByteArray("HTTP/1.1 413");
        QTest::newRow("endless head")
            << QList<QByteArray>{"GET /p HTTP/1.1\r\nX-Pad: " + QByteArray(300 * 1024, 'a')} << QByteArray("HTTP/1.1 431");
    }
    void requestPastTheLimitIsRefused()
    {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QByteArray, status);
        m_server->setMaxRequestBytes(1 << 20);
        const Exchange out = exchange(m_server->port(), parts);
        QVERIFY2(out.answer.startsWith(status), out.answer.constData());
        QVERIFY(out.closedByServer);
        QCOMPARE(m_handled, 0);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A body that keeps coming is cut once it passes the limit: what the service took is bounded
    // by the limit and the connection's buffers, never the whole stream.
    void endlessBodyIsCut()
    {
        m_server->setMaxRequestBytes(1 << 20);
        const qint64 stream = 256ll << 20;
        ChunkedFlood flood(m_server->port(), stream);
        QTRY_VERIFY(flood.done());
        QVERIFY(flood.cut());
        QVERIFY2(flood.sent() < stream, qPrintable(QString::number(flood.sent())));
        QCOMPARE(m_handled, 0);
        QCOMPARE(m_logged, (QList<QPair<QString, int>>{{"/p", 413}}));
    }

    // A request framed two ways (a length and chunks, or two lengths) is answered 400 and its
    // connection closed: nothing hidden in its body is answered as a request of its own.
    void ambiguousLengthIsRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answered");
        const QByteArray smuggled = "GET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        QTest::newRow("length, then chunked")
            << "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 46\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("chunked, then length")
            << "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + smuggled
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("two lengths")
            << "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nContent-Length: 46\r\n\r\n" + smuggled
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("a coding that is not chunked")
            << "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip\r\n\r\n" + smuggled << QByteArray("HTTP/1.1 400");
    }
    void ambiguousLengthIsRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answered);
        const Exchange out = exchange(m_server->port(), {request});
        QVERIFY2(out.answer.startsWith(answered), out.answer.constData());
        QCOMPARE(out.answer.count("HTTP/1.1"), 1);
        QVERIFY(out.closedByServer);
        QCOMPARE(m_server->requestCount("/smuggled"), 0);
        QCOMPARE(m_handled, 0);
    }

    // Framing follows each request to its end: a chunked request within the limit is answered
    // whole, and a request after it on the same connection is framed afresh.
    void requestsWithinTheLimitAreAnswered()
    {
        m_server->setMaxRequestBytes(1 << 20);
        const QByteArray chunked = "POST /c HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
        const QByteArray next = "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "0\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const Exchange out = exchange(m_server->port(), {chunked, next}, "HTTP/1.1");
        QVERIFY2(out.answer.startsWith("HTTP/1.1 200"), out.answer.constData());
        QVERIFY2(out.answer.contains("hello world"), out.answer.constData());
        QVERIFY2(out.answer.contains("HTTP/1.1 400"), out.answer.constData());
        QVERIFY(out.closedByServer);
        QCOMPARE(m_server->requestCount("/c"), 1);
        QCOMPARE(m_server->requests("/c").first().body, QByteArray("hello world"));
        QCOMPARE(m_server->requestCount("/smuggled"), 0);
        QCOMPARE(m_handled, 1);
    }
};

QTEST_GUILESS_MAIN(TestTestService)
#include "tst_test_service.moc"
