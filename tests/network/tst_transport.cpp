/*
 * End-to-end tests of the HTTP transport. Each test points a request at a local server: a
 * TestServer, a raw QTcpServer, or the POSIX-socket thread in EndlessAnswer. It then checks what
 * reached the wire and what the callbacks received. Most tests go through `run`, which sends one
 * BXAction through RequestNewService's default service and waits for its single outcome; others
 * call JHttpRequest or HttpClient directly when they need the raw response, the request handle or
 * a deadline scope. init gives every test a fresh home, preferences and server, and resets the
 * client's limits, which single tests then lower. cleanup drops the hooks before the server and
 * home go.
 */
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QNetworkDiskCache>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTcpServer>
#include <QThreadPool>
#include <QSemaphore>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Registers OrderedMap with Qt's meta-type system so that it can travel inside a QVariant, as
// QTest data columns and QFETCH require of the types they carry.
Q_DECLARE_METATYPE(OrderedMap)

namespace {
// What the service's two callbacks saw.
struct ServiceOutcome {
    // Count of success callbacks; with `failures` it lets a test prove exactly one callback fired,
    // not one of each.
    int successes = 0;
    int failures = 0;
    // Starts as Undefined, not Null, so a success that delivered no value compares equal to the
    // `none` rows of answerBodies_data.
    QJsonValue value = QJsonValue(QJsonValue::Undefined);
    // Text of the most recent failure callback; stays empty if only the success callback ran.
    QString text;
    // Set if any callback ran on a thread other than the application's; once true it is never
    // cleared.
    bool offMainThread = false;
    int calls() const { return successes + failures; }
};

// Builds a bare action holding only a method and an href; tests that need a rel set it on the
// returned pointer afterwards.
BXActionPtr makeAction(const QString &method, const QString &href)
{
    auto a = std::make_shared<BXAction>();
    a->setMethod(method);
    a->setHref(href);
    return a;
}

// Runs one request through the service and waits for its callback, and for what it set going
// (a second callback would have come by then).
ServiceOutcome run(const BXActionPtr &action, const BXParamDic &params = {}, const BXParamDic &files = {})
{
    // Held by shared pointer so the callbacks own the outcome too: a late callback arriving after
    // `run` has returned still writes into live storage instead of a destroyed local.
    auto out = std::make_shared<ServiceOutcome>();
    RequestNewService::defaultService()->doRequestWithBXAction(
        action, params, files,
        [out](const QJsonValue &v) {
            // OR-ed rather than assigned, so a single off-thread callback marks the whole outcome.
            out->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            ++out->successes;
            out->value = v;
        },
        [out](const QString &t) {
            out->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            ++out->failures;
            out->text = t;
        });
    (void)waitUntil([out] { return out->calls() > 0; });
    (void)settleSent();
    // A copy is returned, so a callback that somehow comes after this point is not seen by the
    // caller.
    return *out;
}

// An answer that never ends, written from a thread of its own as fast as the connection takes it:
// what it has sent is what the client side holds or has taken in (the client's buffers and the
// kernel's), whatever the client's event loop does meanwhile.
class EndlessAnswer
{
public:
    // Binds to loopback port 0 so the kernel picks a free port, then reads the chosen port back
    // with getsockname; m_port is set only when bind, listen and getsockname all succeed.
    explicit EndlessAnswer(bool chunked)
        : m_chunked(chunked)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(m_listen, 4) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        // The serving thread starts at once and blocks in accept until the client connects.
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: m_stop ends the send loop, release() wakes a thread still parked on m_go,
    // and shutting down both sockets breaks a blocked accept or send. Only then can join return.
    // The listening socket is closed after the join so its descriptor is not reused while the
    // thread may still touch it.
    ~EndlessAnswer()
    {
        m_stop = true;
        release();
        ::shutdown(m_listen, SHUT_RDWR);
        // m_conn is -1 before a connection is accepted and again once the thread has closed it, so
        // a closed descriptor number is never shut down.
        if (const int c = m_conn.load(); c >= 0)
            ::shutdown(c, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    // Any path would do: serve() reads the request once and never looks at its content.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port)); }
    // Counts body bytes only; the status line and headers are sent before the loop and are not
    // added.
    qint64 sent() const { return m_sent.load(); }
    // Becomes true once the send loop has stopped, which happens when the client has closed or
    // reset the connection or the destructor ran.
    bool ended() const { return m_ended.load(); }
    // The answer flows only from here on.
    void release()
    {
        // m_go is a C++20 atomic wait/notify pair: serve() blocks in m_go.wait(false) until this
        // store and notify.
        m_go = true;
        m_go.notify_all();
    }

private:
    void serve()
    {
        // Accepts exactly one connection; an early return leaves m_sent at 0 and m_ended false.
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        m_conn = c;
        char request[8192];
        (void)::recv(c, request, sizeof request, 0);
        // Blocks until release(), so nothing of the answer flows before the test asks for it.
        m_go.wait(false);
        const std::string head = m_chunked
            ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
            : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
        // Each block is 64 KiB of spaces, which never becomes valid JSON.
        const std::string data(64 * 1024, ' ');
        // In chunked mode each block is framed as one chunk whose hex size 10000 is 65536, exactly
        // 64 × 1024 bytes. No terminating zero-size chunk is ever sent, so the body has no end in
        // either mode.
        std::string block = m_chunked ? "10000\r\n" + data + "\r\n" : data;
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which would kill the test process.
        bool ok = ::send(c, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
        // Runs until a send fails or returns 0, for instance once the client closes, or until the
        // destructor sets m_stop.
        while (ok && !m_stop) {
            const ssize_t n = ::send(c, block.data(), block.size(), MSG_NOSIGNAL);
            // A send interrupted by a signal is simply tried again and counts nothing.
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                m_sent += n;
        }
        // m_ended is published before the descriptor is cleared and closed, so a test that sees it
        // can rely on the loop being over.
        m_ended = true;
        // Cleared before close so the destructor never shuts down a descriptor number the kernel
        // may already have handed out again.
        m_conn = -1;
        ::close(c);
    }

    bool m_chunked;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<int> m_conn{-1};
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_go{false};
    std::thread m_thread;
};

// Returns a loopback port that a QTcpServer just held and released, so nothing listens on it and a
// connection attempt there is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 p = probe.serverPort();
    probe.close();
    return p;
}
}

// Each private slot is a test; slots ending in _data feed rows to the test of the same name, and
// init and cleanup run around every row.
class TestTransport : public QObject
{
    Q_OBJECT
    TestHome *m_home = nullptr;
    // Recreated for every test by init; tests that need a second or raw server build it locally.
    TestServer *m_server = nullptr;

private slots:
    void init()
    {
        // Each test gets its own home directory, and the app's paths and defaults are reset for
        // it.
        m_home = new TestHome;
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        m_server = new TestServer;
        // QVERIFY in init aborts the current test if the server could not bind a port.
        QVERIFY(m_server->isListening());
        // Default limits: 10 s idle time-out, 30 s overall deadline, 64 MiB body cap. 64ll << 20
        // is 67108864 bytes, the cap oversizedPlainAnswerIsRefused checks as 64 × 1024 × 1024.
        HttpClient::setTimeoutMs(10000);
        HttpClient::setDeadlineMs(30000);
        HttpClient::setMaxBodyBytes(64ll << 20);
        // Keeps the client's log lines off the test output.
        DebugLog::setConsoleEnabled(false);
    }
    void cleanup()
    {
        // The hooks tests install may hold their locals.
        DebugLog::setSink(nullptr);
        JHttpRequest::defaultJHttpRequest()->setJhttpRequestDataSourceBlock(nullptr);
        // The server is deleted before the home it was created after.
        delete m_server;
        delete m_home;
    }

    // Rows give an href, the parameters to append, and the query pairs the server must decode, in
    // order.
    void getQuery_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<BXParamDic>("params");
        QTest::addColumn<TestPairs>("expected");

        // The expected pairs keep zeta before alpha, the order the dictionary was filled, not
        // alphabetical order.
        QTest::newRow("no ? yet: first after ?, second after &, in key order")
            << "/api/list" << BXParamDic{{"zeta", "1"}, {"alpha", "2"}} << TestPairs{{"zeta", "1"}, {"alpha", "2"}};
        QTest::newRow("href holding ?: both after &")
            << "/api/list?page=3" << BXParamDic{{"id", "7"}, {"type", "a"}}
            << TestPairs{{"page", "3"}, {"id", "7"}, {"type", "a"}};
        // Parameters go into the query before the fragment; the fragment itself is never sent, so
        // the server sees only page and id.
        QTest::newRow("href with #fragment: parameters stay in the query")
            << "/api/list?page=3#top" << BXParamDic{{"id", "7"}} << TestPairs{{"page", "3"}, {"id", "7"}};
        // The "?b" follows "#", so it belongs to the fragment and the href has no query at all.
        // The value "#x" must be escaped to survive as a value.
        QTest::newRow("href with only #fragment")
            << "/api/list#a?b" << BXParamDic{{"id", "7"}, {"q", "#x"}} << TestPairs{{"id", "7"}, {"q", "#x"}};
        QTest::newRow("no parameters: href unchanged") << "/api/list?x=1" << BXParamDic{} << TestPairs{{"x", "1"}};
        // Numbers are turned into plain decimal text. 3.0 becomes "3", true becomes "1",
        // QJsonValue wrappers are unwrapped, and a 64-bit integer keeps all 14 digits with no
        // exponent.
        QTest::newRow("numbers as decimal text")
            << "/api/list"
            << BXParamDic{{"id", 42}, {"d", 3.0}, {"f", 1.5}, {"b", true}, {"j", QVariant::fromValue(QJsonValue(7))},
                          {"js", QVariant::fromValue(QJsonValue("t"))}, {"big", qint64(12345678901234)}}
            << TestPairs{{"id", "42"}, {"d", "3"}, {"f", "1.5"}, {"b", "1"}, {"j", "7"}, {"js", "t"},
                         {"big", "12345678901234"}};
        // Reserved characters in keys and values alike must be percent-encoded so that the server
        // decodes exactly the original text.
        QTest::newRow("reserved characters arrive unchanged")
            << "/api/list" << BXParamDic{{"q", "a&b=c#d+e%f?g/h"}, {"k&=", "v"}}
            << TestPairs{{"q", "a&b=c#d+e%f?g/h"}, {"k&=", "v"}};
        QTest::newRow("Chinese text and spaces")
            << "/api/list" << BXParamDic{{"kw", QString::fromUtf8("中文 标题")}, {"名", "x y"}}
            << TestPairs{{"kw", QString::fromUtf8("中文 标题")}, {QString::fromUtf8("名"), "x y"}};
        // An href that is already escaped must be decoded once by the server into the expected
        // text; escaping "%" again would leave literal escapes.
        QTest::newRow("href escapes kept, not doubled")
            << "/api/list?kw=%E4%B8%AD%26x" << BXParamDic{{"p", "1"}}
            << TestPairs{{"kw", QString::fromUtf8("中&x")}, {"p", "1"}};
        // Raw non-ASCII text and a space inside the href itself are escaped before sending.
        QTest::newRow("href with raw Chinese and space is escaped")
            << QString::fromUtf8("/api/list?kw=中 文") << BXParamDic{} << TestPairs{{"kw", QString::fromUtf8("中 文")}};
    }
    void getQuery()
    {
        QFETCH(QString, href);
        QFETCH(BXParamDic, params);
        QFETCH(TestPairs, expected);
        // The server matches the route by path only, so every row's query reaches the same
        // handler.
        m_server->setJson("/api/list", QJsonObject{{"ok", 1}});

        // `run` sends one GET built from the row's href and parameters and waits for its outcome.
        const ServiceOutcome out = run(makeAction("GET", m_server->url(href)), params);
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.successes, 1);
        QCOMPARE(out.value.toObject().value("ok").toInt(), 1);
        QCOMPARE(m_server->requestCount(), 1);
        const TestRequest req = m_server->lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.path, QString("/api/list"));
        // Compares the ordered pairs, so both the values and the order of the query are checked.
        QCOMPARE(req.query, expected);
    }

    void userAgentAndHeaderSource_data()
    {
        QTest::addColumn<bool>("installSource");
        QTest::newRow("no header source: only the user agent") << false;
        QTest::newRow("header source: text values sent, others skipped") << true;
    }
    void userAgentAndHeaderSource()
    {
        QFETCH(bool, installSource);
        // Captured by reference; cleanup clears the block, so the lambda cannot outlive this
        // local.
        int sourceCalls = 0;
        if (installSource)
            JHttpRequest::defaultJHttpRequest()->setJhttpRequestDataSourceBlock([&sourceCalls] {
                ++sourceCalls;
                // Only text values become headers: the number under X-Number and the list under
                // X-List are expected to be skipped.
                return QVariantMap{{"Token", "tok-1"}, {"X-Device-Info", "{\"a\":\"b\"}"}, {"X-Number", 5},
                                   {"X-List", QStringList{"a"}}};
            });
        m_server->setJson("/h", QJsonObject{{"ok", 1}});

        // Both methods must carry the same headers, since GET and POST requests are built
        // separately.
        for (const QString &method : {QString("GET"), QString("POST")}) {
            // Clears the log so that lastRequest refers to this method's request.
            m_server->clearRequests();
            const ServiceOutcome out = run(makeAction(method, m_server->url("/h")), BXParamDic{{"a", "1"}});
            QCOMPARE(out.successes, 1);
            const TestRequest req = m_server->lastRequest();
            QCOMPARE(req.method, method.toLatin1());
            QCOMPARE(req.header("User-Agent"), QByteArray("quiv-app/" QUIV_SHORT_VERSION));
            QCOMPARE(req.hasHeader("Token"), installSource);
            QCOMPARE(req.hasHeader("X-Device-Info"), installSource);
            QVERIFY(!req.hasHeader("X-Number"));
            QVERIFY(!req.hasHeader("X-List"));
            if (installSource) {
                QCOMPARE(req.header("Token"), QByteArray("tok-1"));
                QCOMPARE(req.header("X-Device-Info"), QByteArray("{\"a\":\"b\"}"));
            }
        }
        // Asked once per request, at the moment it is built.
        QCOMPARE(sourceCalls, installSource ? 2 : 0);
    }

    void urlLoggedTokenNot()
    {
        LogWatch log;
        // The token is a header value; the test proves it never reaches the log.
        JHttpRequest::defaultJHttpRequest()->setJhttpRequestDataSourceBlock(
            [] { return QVariantMap{{"Token", "secret-token-value"}}; });
        m_server->setJson("/log", QJsonObject{{"ok", 1}});
        run(makeAction("GET", m_server->url("/log")), BXParamDic{{"kw", QString::fromUtf8("中")}});
        // The logged line must equal the full URL with the query in UTF-8 percent-encoding, so a
        // whole line, not a substring, is matched.
        QVERIFY(log.lines.contains(m_server->url("/log?kw=%E4%B8%AD")));
        QVERIFY(!log.lines.join('\n').contains("secret-token-value"));
    }

    void formPost_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no file: URL-encoded") << false;
        QTest::newRow("one file: multipart") << true;
    }
    void formPost()
    {
        // Decides between a URL-encoded body and a multipart body.
        QFETCH(bool, withFile);
        QTemporaryDir dir;
        // A non-ASCII file name, whose encoding in the part header is checked below.
        const QString path = dir.filePath(QString::fromUtf8("头像.png"));
        // The length is given explicitly because the literal holds a NUL byte; the CRLF and the
        // "--tail" inside the content look like multipart delimiters, so the server must split on
        // the real boundary.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\0\x01binary\r\n--tail", 22);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        m_server->setJson("/post", QJsonObject{{"ok", 1}});
        // A value with a space and & = + %, an integer, and an empty value, which must still
        // arrive as an empty pair.
        const BXParamDic params{{"nickname", QString::fromUtf8("小 明&=+%")}, {"sex", 1}, {"a", ""}};
        const BXParamDic files = withFile ? BXParamDic{{"avatar", path}} : BXParamDic{};

        const ServiceOutcome out = run(makeAction("POST", m_server->url("/post")), params, files);
        QCOMPARE(out.successes, 1);
        QCOMPARE(m_server->requestCount(), 1);
        const TestRequest req = m_server->lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        // A POST puts its parameters in the body only, never in the query.
        QVERIFY(req.query.isEmpty());
        const TestPairs expectedForm{{"nickname", QString::fromUtf8("小 明&=+%")}, {"sex", "1"}, {"a", ""}};
        QCOMPARE(req.form, expectedForm);
        if (withFile) {
            QVERIFY(req.header("Content-Type").startsWith("multipart/form-data; boundary="));
            QCOMPARE(req.files.size(), 1);
            QCOMPARE(req.files[0].field, QString("avatar"));
            QCOMPARE(req.files[0].fileName, QString::fromUtf8("头像.png"));
            // The file part is expected to be labelled image/png.
            QCOMPARE(req.files[0].contentType, QString("image/png"));
            // The part's bytes must match exactly, NUL and CRLF included.
            QCOMPARE(req.files[0].data, bytes);
        } else {
            QVERIFY(req.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
            QVERIFY(req.files.isEmpty());
        }
    }

    void postMissingFileFailsClearly()
    {
        m_server->setJson("/post", QJsonObject{{"ok", 1}});
        // A file that does not exist is caught before any connection: the failure callback runs
        // with some text and the server sees no request.
        const ServiceOutcome out = run(makeAction("POST", m_server->url("/post")), {},
                                       BXParamDic{{"avatar", "/nonexistent/x.png"}});
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.successes, 0);
        QVERIFY(!out.text.isEmpty());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Answers with status 200 and what the service makes of them.
    void answerBodies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<int>("successes");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("failText");

        // Undefined marks rows whose success callback gets no value.
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonObject obj{{"k", QString::fromUtf8("值")}};
        QTest::newRow("GET json object") << "GET" << TestReply::json(obj) << 1 << QJsonValue(obj) << "";
        QTest::newRow("GET json array") << "GET" << TestReply::json(QJsonArray{1, 2}) << 1
                                        << QJsonValue(QJsonArray{1, 2}) << "";
        // A GET answer that is empty, not JSON, or broken JSON still counts as a success, with an
        // Undefined value.
        QTest::newRow("GET empty body: success with nothing") << "GET" << TestReply::raw("") << 1 << none << "";
        QTest::newRow("GET plain text: success with nothing")
            << "GET" << TestReply::raw("not json at all") << 1 << none << "";
        QTest::newRow("GET broken json: success with nothing")
            << "GET" << TestReply::raw("{\"sys_status\":1,", "application/json") << 1 << none << "";
        QTest::newRow("POST json object") << "POST" << TestReply::json(obj) << 1 << QJsonValue(obj) << "";
        // A POST answer that is not JSON fails instead, and the failure text is the body itself;
        // here that is the empty text.
        QTest::newRow("POST empty body: the empty text") << "POST" << TestReply::raw("") << 0 << none << "";
        QTest::newRow("POST plain text: that text")
            << "POST" << TestReply::raw(QString::fromUtf8("出错了 <b>").toUtf8()) << 0 << none
            << QString::fromUtf8("出错了 <b>");
        // The server compresses the body and the client must inflate it back into the same object.
        QTest::newRow("gzip answer is inflated")
            << "GET" << TestReply::json(obj).gzipped() << 1 << QJsonValue(obj) << "";
        // An answer whose inflated size would pass the cap is refused with the too-large text.
        QTest::newRow("gzip bomb refused")
            << "GET" << TestReply::gzipBomb() << 0 << none << QString::fromUtf8("服务器返回的数据过大");
        // The header claims gzip but the body is plain JSON, so inflating it must fail with the
        // cannot-inflate text.
        TestReply notGzip = TestReply::raw("{\"k\":1}", "application/json");
        notGzip.withHeader("Content-Encoding", "gzip");
        QTest::newRow("broken gzip refused")
            << "GET" << notGzip << 0 << none << QString::fromUtf8("服务器返回的数据无法解压");
        // With the gzip flag off the server sends the body as given; it is compressed by hand and
        // cut to its first 12 bytes, so the stream ends early.
        TestReply truncated = TestReply::json(obj).gzipped();
        truncated.gzip = false;
        truncated.body = gzipCompress(truncated.body).left(12);
        truncated.withHeader("Content-Encoding", "gzip");
        QTest::newRow("truncated gzip refused")
            << "POST" << truncated << 0 << none << QString::fromUtf8("服务器返回的数据无法解压");
        // A 500 status takes precedence over the body: the failure text is the status line, not
        // the too-large text.
        TestReply bomb500 = TestReply::gzipBomb();
        bomb500.status = 500;
        QTest::newRow("status 500 with a gzip bomb: the status line")
            << "GET" << bomb500 << 0 << none << "HTTP/1.1 500 Internal Server Error";
        QTest::newRow("status 500 with json body: the status line")
            << "GET" << TestReply::json(obj, 500) << 0 << none << "HTTP/1.1 500 Internal Server Error";
        QTest::newRow("status 404 on POST: the status line")
            << "POST" << TestReply::raw("gone", "text/plain", 404) << 0 << none << "HTTP/1.1 404 Not Found";
        // Only 200 counts as success; 201 fails with its status line.
        QTest::newRow("status 201 is not success")
            << "POST" << TestReply::json(obj, 201) << 0 << none << "HTTP/1.1 201 Created";
        // Large bodies are read off the UI thread; what the callbacks get is the same.
        const QJsonObject large{{"k", QString(300 * 1024, QChar(0x503c))}};
        QTest::newRow("GET large json object") << "GET" << TestReply::json(large) << 1 << QJsonValue(large) << "";
        QTest::newRow("POST large gzip json object")
            << "POST" << TestReply::json(large).gzipped() << 1 << QJsonValue(large) << "";
        const QString largeText = QString(300 * 1024, QChar(0x9519)) + QStringLiteral(" <b>");
        QTest::newRow("POST large plain text: that text")
            << "POST" << TestReply::raw(largeText.toUtf8()) << 0 << none << largeText;
        // A large GET answer whose JSON is cut off still succeeds with an Undefined value, like
        // the short broken one.
        QTest::newRow("GET large broken json: success with nothing")
            << "GET" << TestReply::raw("{\"k\":\"" + QByteArray(300 * 1024, 'a'), "application/json") << 1 << none << "";
    }
    void answerBodies()
    {
        QFETCH(QString, method);
        QFETCH(TestReply, reply);
        QFETCH(int, successes);
        QFETCH(QJsonValue, value);
        QFETCH(QString, failText);
        m_server->setReply("/a", reply);
        // Each row sends one request with no parameters to the route set just above.
        const ServiceOutcome out = run(makeAction(method, m_server->url("/a")));
        QCOMPARE(out.calls(), 1);
        // Callbacks must run on the main thread, even for the large rows whose bodies are read
        // elsewhere.
        QVERIFY(!out.offMainThread);
        QCOMPARE(out.successes, successes);
        // A value is compared only on success and the text only on failure, since the other field
        // keeps its default.
        if (successes) {
            QCOMPARE(out.value, value);
        } else {
            QCOMPARE(out.text, failText);
        }
        QCOMPARE(m_server->requestCount(), 1);
        // We ask for gzip ourselves so that inflation stays under our limits.
        QCOMPARE(m_server->lastRequest().header("Accept-Encoding"), QByteArray("gzip"));
    }

    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("no charset: UTF-8") << QByteArray("application/json") << "UTF-8";
        QTest::newRow("gbk") << QByteArray("application/json; charset=GBK") << "GBK";
        QTest::newRow("quoted gb18030") << QByteArray("text/html; charset=\"gb18030\"") << "GB18030";
        QTest::newRow("latin1") << QByteArray("text/plain; charset=ISO-8859-1") << "ISO-8859-1";
    }
    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QString, encoding);
        // The Latin-1 row uses "café" because Chinese text has no ISO-8859-1 encoding.
        const QString text = encoding == "ISO-8859-1" ? QString::fromUtf8("{\"k\":\"café\"}")
                                                      : QString::fromUtf8("{\"k\":\"中文标题\"}");
        QByteArray bytes;
        if (encoding == "UTF-8")
            bytes = text.toUtf8();
        else if (encoding == "ISO-8859-1")
            bytes = text.toLatin1();
        else {
            // Encode with the C library so that the test does not depend on our decoder.
            QProcess iconv;
            iconv.start("iconv", {"-f", "UTF-8", "-t", encoding});
            iconv.write(text.toUtf8());
            iconv.closeWriteChannel();
            QVERIFY(iconv.waitForFinished(QuivTest::kWaitMs));
            bytes = iconv.readAllStandardOutput();
            // The output must differ from the UTF-8 bytes, so the row really tests a conversion.
            QVERIFY(!bytes.isEmpty() && bytes != text.toUtf8());
        }
        m_server->setReply("/c", TestReply::raw(bytes, contentType));
        QString body;
        int calls = 0;
        // asyncGetRequest hands the success callback the body decoded as text, using the charset
        // taken from Content-Type, quoted or in lower case too.
        JHttpRequest::defaultJHttpRequest()->asyncGetRequest(
            m_server->url("/c"), [&](const QString &b) { ++calls; body = b; }, [&](const QString &) { ++calls; });
        // QTRY_COMPARE keeps the event loop turning until the callback has run.
        QTRY_COMPARE(calls, 1);
        QCOMPARE(body, text);
    }

    void timeoutRetriesGetOnce()
    {
        // With a 300 ms idle time-out, the hanging route expires quickly.
        HttpClient::setTimeoutMs(300);
        m_server->setReply("/slow", TestReply::hang());
        const ServiceOutcome out = run(makeAction("GET", m_server->url("/slow?id=1")));
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.text, QString::fromUtf8("请求超时，请检查网络"));
        // Two requests arrive: the first attempt and one retry, and the failure reports the
        // time-out text only after both.
        QCOMPARE(m_server->requestCount("/slow"), 2);
        // The retry carries the same query as the first attempt.
        QCOMPARE(m_server->requests()[1].query, m_server->requests()[0].query);
        QVERIFY(settleSent());
        // Still two after everything settles, so there is no third attempt.
        QCOMPARE(m_server->requestCount("/slow"), 2);
    }

    // The first attempt runs into the idle time-out; the retry's answer, written at once, must beat
    // it on a busy machine too, so the time-out is not the shortest the first one needs.
    void getSucceedsOnRetry()
    {
        // 2000 ms gives the retry's answer time to arrive even on a slow machine, as the comment
        // above explains.
        HttpClient::setTimeoutMs(2000);
        m_server->setJson("/flaky", QJsonObject{{"ok", 2}});
        // The server fails only the first request to this route; the second gets the JSON.
        m_server->failFirst("/flaky", 1);
        const ServiceOutcome out = run(makeAction("GET", m_server->url("/flaky")));
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.successes, 1);
        QCOMPARE(out.value.toObject().value("ok").toInt(), 2);
        QCOMPARE(m_server->requestCount("/flaky"), 2);
    }

    void postTimeoutIsSentOnce()
    {
        HttpClient::setTimeoutMs(300);
        m_server->setReply("/slow", TestReply::hang());
        // A POST that times out is not sent again, unlike the GET above.
        const ServiceOutcome out = run(makeAction("POST", m_server->url("/slow")), BXParamDic{{"a", "1"}});
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.text, QString::fromUtf8("请求超时，请检查网络"));
        QVERIFY(settleSent());
        QCOMPARE(m_server->requestCount("/slow"), 1);
    }

    void slowButSteadyAnswerIsNoTimeout()
    {
        HttpClient::setTimeoutMs(1500);
        // A 200 ms delay is well inside the 1500 ms idle time-out, so the request succeeds on its
        // single attempt.
        m_server->setReply("/late", TestReply::json(QJsonObject{{"ok", 1}}).delayed(200));
        const ServiceOutcome out = run(makeAction("GET", m_server->url("/late")));
        QCOMPARE(out.successes, 1);
        QCOMPARE(m_server->requestCount("/late"), 1);
    }


    // A redirect is followed only for a GET and only within scheme, host and port.
    void redirects_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("followed");
        QTest::newRow("GET 302 same host") << "GET" << false << 302 << true;
        QTest::newRow("GET 301 same host") << "GET" << false << 301 << true;
        QTest::newRow("GET 302 other port") << "GET" << true << 302 << false;
        QTest::newRow("GET 307 other port") << "GET" << true << 307 << false;
        QTest::newRow("POST 302 same host") << "POST" << false << 302 << false;
        QTest::newRow("POST 303 same host") << "POST" << false << 303 << false;
        QTest::newRow("POST 307 other port") << "POST" << true << 307 << false;
    }
    void redirects()
    {
        QFETCH(QString, method);
        QFETCH(bool, elsewhere);
        QFETCH(int, status);
        QFETCH(bool, followed);
        // A second server on another port stands for the "elsewhere" target.
        TestServer other;
        QVERIFY(other.isListening());
        TestServer *target = elsewhere ? &other : m_server;
        target->setJson("/to", QJsonObject{{"ok", 1}});
        TestReply moved = TestReply::raw("", "text/plain", status);
        // Location holds the target's absolute URL, on the same port or on the other one.
        moved.withHeader("Location", target->url("/to").toUtf8());
        m_server->setReply("/from", moved);
        // The header source lets the test check that a followed redirect still carries the token.
        JHttpRequest::defaultJHttpRequest()->setJhttpRequestDataSourceBlock([] {
            return QVariantMap{{"Token", "tok-secret"}, {"X-Device-Info", "{\"os_type\":\"2\"}"}};
        });

        const ServiceOutcome out = run(makeAction(method, m_server->url("/from")), BXParamDic{{"mobile", "x"}});
        QCOMPARE(out.calls(), 1);
        // In no row is the other server contacted, not even when the redirect points at it.
        QCOMPARE(other.requestCount(), 0);
        if (followed) {
            QCOMPARE(out.successes, 1);
            QCOMPARE(m_server->requestCount("/to"), 1);
            // The followed request to the same host carries the same Token header.
            QCOMPARE(m_server->requests("/to").first().header("Token"), QByteArray("tok-secret"));
        } else {
            QCOMPARE(out.failures, 1);
            // A redirect that is not followed ends with the connection-failed text.
            QCOMPARE(out.text, QString::fromUtf8("网络连接失败，请检查网络"));
            QCOMPARE(m_server->requestCount("/to"), 0);
            // One request to /from and none to /to: the refused redirect is neither followed nor
            // retried.
            QCOMPARE(m_server->requestCount("/from"), 1);
        }
    }

    // An answer trickled a byte at a time never restarts the clock for good: the whole request's
    // deadline ends it, and a GET whose deadline has passed is not sent again.
    void trickledAnswerEndsByItsDeadline()
    {
        // A 500 ms idle time-out with a 1000 ms deadline: a byte every 100 ms keeps the idle timer
        // from firing, so only the deadline can end the request.
        HttpClient::setTimeoutMs(500);
        HttpClient::setDeadlineMs(1000);
        int connections = 0; // before the server, whose sockets' lambdas count into it
        QTcpServer trickle;
        QVERIFY(trickle.listen(QHostAddress::LocalHost, 0));
        connect(&trickle, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = trickle.nextPendingConnection()) {
                // Parented to the server so each socket is deleted with it before `connections`
                // goes out of scope.
                s->setParent(&trickle);
                // Answers each request that arrives (an idle spare connection gets nothing).
                connect(s, &QTcpSocket::readyRead, s, [s, &connections] {
                    s->readAll();
                    ++connections;
                    // Content-Length promises 100000 bytes that never all come, so the reply can
                    // never complete.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
                    // The timer is a child of the socket and stops with it.
                    auto *t = new QTimer(s);
                    connect(t, &QTimer::timeout, s, [s] { s->write(" "); });
                    t->start(100);
                });
            }
        });
        const ServiceOutcome out = run(makeAction("GET", QStringLiteral("http://127.0.0.1:%1/t").arg(trickle.serverPort())));
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.text, QString::fromUtf8("请求超时，请检查网络"));
        // Only one connection answered a request: a GET whose deadline has passed is not retried.
        QCOMPARE(connections, 1);
    }

    // A GET that timed out idle is sent again only when its deadline leaves the retry the room of
    // one idle time-out; with less, it ends as a time-out at once.
    void retryOnlyWithRoomBeforeTheDeadline_data()
    {
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("connections");
        // With a 20 s deadline the retry has room and also stalls, giving 2 connections; no third
        // comes, since a GET is retried once at most, as in timeoutRetriesGetOnce.
        QTest::newRow("room for a retry") << 20000 << 2;
        // 12 ticks of 100 ms end at 1.2 s, and the 1 s idle time-out fires at 2.2 s. A 2.5 s
        // deadline then leaves 0.3 s, less than one idle time-out, so there is no retry and only 1
        // connection.
        QTest::newRow("no room left") << 2500 << 1;
    }
    void retryOnlyWithRoomBeforeTheDeadline()
    {
        QFETCH(int, deadlineMs);
        QFETCH(int, connections);
        HttpClient::setTimeoutMs(1000);
        // Before the server: its sockets still say they closed as it destroys them.
        int seen = 0;
        int closed = 0;
        QTcpServer stall;
        QVERIFY(stall.listen(QHostAddress::LocalHost, 0));
        connect(&stall, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = stall.nextPendingConnection()) {
                s->setParent(&stall);
                // Counts each connection the client side closes; the test expects it to match the
                // connections opened.
                connect(s, &QTcpSocket::disconnected, this, [&closed] { ++closed; });
                // A byte every 100 ms for 1.2 s, then silence: the idle time-out comes 2.2 s after the
                // start, when a deadline of 2.5 s leaves less than one idle time-out.
                connect(s, &QTcpSocket::readyRead, s, [s, &seen] {
                    s->readAll();
                    ++seen;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
                    auto *drip = new QTimer(s);
                    // The tick counter lives on the heap, shared by the timer's lambda, and is
                    // freed when the timer is destroyed with its socket.
                    auto *left = new int(12);
                    connect(drip, &QTimer::timeout, s, [s, drip, left] {
                        s->write(" ");
                        if (--*left == 0)
                            drip->stop();
                    });
                    connect(drip, &QObject::destroyed, [left] { delete left; });
                    drip->start(100);
                });
            }
        });
        int calls = 0;
        QString text;
        {
            // The request started inside this block takes this deadline; the test relies on the
            // request keeping it after the scope closes.
            const HttpClient::DeadlineScope scope{QDeadlineTimer(deadlineMs)};
            HttpClient::shared()->get(QUrl(QStringLiteral("http://127.0.0.1:%1/s").arg(stall.serverPort())), {},
                                      [&](const HttpResponse &r) {
                                          ++calls;
                                          text = r.errorText;
                                      });
        }
        // Waits until the single callback has come, whichever limit ended the request.
        QTRY_COMPARE(calls, 1);
        QCOMPARE(text, QString::fromUtf8("请求超时，请检查网络"));
        QCOMPARE(seen, connections);
        // Every connection the request opened is closed, and no further one comes.
        QTRY_COMPARE(closed, connections);
        // Checked again after waiting for the closes, to show no new connection came in the
        // meantime.
        QCOMPARE(seen, connections);
    }

    // An answer that never ends (chunked, or without a length) waits for the client instead of
    // filling its memory: while the event loop is held up, what the client side takes in stays
    // within the reply's read buffer and the connection's kernel buffers; then the body cap ends it.
    void endlessAnswerIsHeldToTheReadBuffer_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("chunked") << true;
        QTest::newRow("no length, until the connection closes") << false;
    }
    void endlessAnswerIsHeldToTheReadBuffer()
    {
        QFETCH(bool, chunked);
        // Binds a loopback port and starts the serving thread, which waits for a connection.
        EndlessAnswer endless(chunked);
        int calls = 0;
        HttpResponse outcome;
        JHttpRequest::defaultJHttpRequest()->asyncGetRequest(
            endless.url().toString(), [&](const QString &) { ++calls; }, [&](const QString &t) {
                ++calls;
                outcome.errorText = t;
            });
        // Qt takes a reply's bound only once its request is on its way, so the bound is asked for
        // just after: an answer that flows while the window's thread is held between the two is
        // read without it, whatever the client does. The answer flows once the bound is asked for.
        endless.release();
        // Waits until the answer is actually flowing before the event loop is held.
        QVERIFY(waitUntil([&] { return endless.sent() > 0; }));
        // The event loop held up: nothing of the answer is taken by the request meanwhile.
        const qint64 before = endless.sent();
        QThread::msleep(1000); // a real-time pause: the window's thread held up is what is tested
        // Bytes the server could hand to the connection while the main thread slept for one
        // second.
        const qint64 taken = endless.sent() - before;
        qInfo("%lld bytes taken while the loop was held", taken);
        // The reply's buffer plus what the kernel's socket buffers of one connection hold (a few MiB
        // on loopback; unbounded, the network thread takes tens of MiB in that second).
        const qint64 bound = HttpClient::kReadBufferBytes + (12ll << 20);
        QVERIFY2(taken <= bound, qPrintable(QStringLiteral("%1 bytes taken while the loop was held").arg(taken)));
        QTRY_COMPARE(calls, 1);
        // Once the loop turns again, reading resumes until the body cap ends the request with the
        // too-large text.
        QCOMPARE(outcome.errorText, HttpClient::tooLargeText());
        // The client has dropped the connection, so the server's sends fail and its loop ends.
        QTRY_VERIFY(endless.ended());
    }

    // A plain answer past the 64 MiB cap is refused with the same text as a gzip bomb.
    // A large or compressed answer is read while the event loop keeps turning: an event posted
    // when the answer has arrived runs before its callback, and the callback still runs once,
    // on the main thread, with the whole answer.
    void largeAnswersLeaveTheLoopTurning_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<bool>("ok");
        // A 1 MiB string, large enough to be read off the main thread.
        const QJsonObject large{{"k", QString(1024 * 1024, QChar('x'))}};
        QTest::newRow("plain") << TestReply::json(large) << true;
        QTest::newRow("gzip") << TestReply::json(large).gzipped() << true;
        QTest::newRow("gzip bomb") << TestReply::gzipBomb() << false;
    }
    void largeAnswersLeaveTheLoopTurning()
    {
        QFETCH(TestReply, reply);
        QFETCH(bool, ok);
        m_server->setReply("/big", reply);
        QStringList happened;
        // The client outlives this function; connections made to `watch` end before the locals they fill.
        QObject watch;
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        // finished fires when the answer has arrived. The queued "turn" it posts can only run when
        // the loop comes back, so "turn" listed first proves the callback did not run within that
        // turn.
        connect(nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *) {
            QMetaObject::invokeMethod(&watch, [&] { happened << "turn"; }, Qt::QueuedConnection);
        });
        bool onMain = false;
        QJsonValue json;
        JHttpRequest::defaultJHttpRequest()->asyncGetJson(
            m_server->url("/big"),
            [&](const QString &, const QJsonValue &v) {
                onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                json = v;
                happened << "answer";
            },
            [&](const QString &text) {
                onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                happened << "failure: " + text;
            });
        // One "turn" plus one callback entry; a second callback would only show up as a later
        // failure of the size check.
        QTRY_COMPARE(happened.size(), 2);
        QCOMPARE(happened.value(0), QStringLiteral("turn"));
        QVERIFY(onMain);
        if (ok) {
            QCOMPARE(happened.value(1), QStringLiteral("answer"));
            QCOMPARE(json.toObject().value("k").toString().size(), 1024 * 1024);
        } else {
            QCOMPARE(happened.value(1), QString::fromUtf8("failure: 服务器返回的数据过大"));
        }
    }

    // Callbacks run in the order the answers ended, however long each takes to read, one per
    // request; a request cancelled while its answer is read neither answers nor holds up the rest.
    void outcomesKeepTheOrderTheAnswersEnded()
    {
        // 512 KiB strings, so the large answers take longer to read than the small ones beside
        // them.
        const QJsonObject large{{"k", QString(512 * 1024, QChar('y'))}};
        const QList<QPair<QString, TestReply>> routes{{"/o1", TestReply::json(large)},
                                                      {"/o2", TestReply::json(QJsonObject{{"k", 2}})},
                                                      {"/o3", TestReply::json(large).gzipped()},
                                                      {"/o4", TestReply::raw("gone", "text/plain", 404)},
                                                      {"/o5", TestReply::json(large)},
                                                      {"/o6", TestReply::json(QJsonObject{{"k", 6}})}};
        for (const auto &r : routes)
            m_server->setReply(r.first, r.second);
        QStringList ended;
        QStringList answered;
        // QPointer reads as null once a request object is deleted, so the finished handler never
        // cancels a dangling request.
        QHash<QString, QPointer<HttpRequest>> requests;
        QObject watch;
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        // finished fires in the order the answers ended; that order becomes the expected order of
        // the callbacks.
        connect(nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *reply) {
            const QString path = reply->url().path();
            ended << path;
            // Cancelled once its answer is in, before it could be read.
            if (path == QLatin1String("/o5") && requests.value(path))
                requests.value(path)->cancel();
        });
        for (const auto &r : routes) {
            const QString path = r.first;
            // get returns the request handle; the path is captured by value, so each callback
            // records its own route.
            requests.insert(path, HttpClient::shared()->get(QUrl(m_server->url(path)), {}, [&answered, path](const HttpResponse &) {
                answered << path;
            }));
        }
        QTRY_COMPARE(ended.size(), 6);
        QTRY_COMPARE(answered.size(), 5);
        // The expected order is the order of ending with /o5 removed, since a request cancelled at
        // finish must not answer.
        QStringList expected = ended;
        expected.removeAll(QStringLiteral("/o5"));
        QCOMPARE(answered, expected);
        // Nothing more comes.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(answered.size(), 5);
    }

    // A request cancelled once its large answer is in (its screen went) is not read at all: its
    // reader never runs, neither does its handler.
    void cancelledAnswerIsNotRead()
    {
        m_server->setReply("/big", TestReply::json(QJsonObject{{"k", QString(512 * 1024, QChar('y'))}}));
        // The workers are kept busy until the request is cancelled.
        QThreadPool *pool = QThreadPool::globalInstance();
        // `hold` keeps the pool's workers parked; `busy` tells the test that each one has started.
        QSemaphore hold;
        QSemaphore busy;
        const int workers = pool->maxThreadCount();
        for (int i = 0; i < workers; ++i)
            pool->start([&hold, &busy] {
                busy.release();
                hold.acquire();
            });
        // Waits up to 10 s until every worker of the global pool is blocked, so no reader can
        // start before the cancel.
        QVERIFY(busy.tryAcquire(workers, 10000));
        // Atomic because the reader callback may run off the main thread.
        std::atomic_int reads{0};
        int answers = 0;
        QPointer<HttpRequest> request;
        QObject watch;
        bool ended = false;
        // The request is cancelled as soon as its answer is in, while every worker is still held.
        connect(HttpClient::shared()->networkAccessManager(), &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *) {
            ended = true;
            if (request)
                request->cancel();
        });
        request = HttpClient::shared()->get(QUrl(m_server->url("/big")), {}, [&answers](const HttpResponse &) { ++answers; },
                                            [&reads](HttpResponse &) { ++reads; });
        QTRY_VERIFY(ended);
        // Frees the workers, lets any queued task finish and delivers pending events, then expects
        // neither the reader nor the handler to have run.
        hold.release(workers);
        pool->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(reads.load(), 0);
        QCOMPARE(answers, 0);
    }

    void oversizedPlainAnswerIsRefused_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("declared length") << true;
        QTest::newRow("chunked, no length") << false;
    }
    void oversizedPlainAnswerIsRefused()
    {
        QFETCH(bool, withLength);
        // 64 × 1024 × 1024 = 67108864 bytes; the answer is one byte more.
        const qint64 cap = 64ll * 1024 * 1024;
        // Confirms the cap set in init is the one this test relies on.
        QCOMPARE(HttpClient::maxBodyBytes(), cap);
        QTcpServer big;
        QVERIFY(big.listen(QHostAddress::LocalHost, 0));
        connect(&big, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = big.nextPendingConnection()) {
                s->setParent(&big);
                const QByteArray chunk(1024 * 1024, 'a');
                // The first row declares the oversized length up front; the second gives no length
                // and closes to end the body.
                s->write(withLength ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: ") + QByteArray::number(cap + 1) + "\r\n\r\n"
                                    : QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"));
                // The bytes still to send live on the heap because `feed` is copied into a
                // connection; they are freed when the socket is destroyed.
                auto *left = new qint64(cap + 1);
                auto feed = [s, chunk, left] {
                    // Keeps at most 4 MiB (4 × 1 MiB chunks) queued in the socket and refills it
                    // on bytesWritten, so the server never buffers the whole 64 MiB at once.
                    while (*left > 0 && s->bytesToWrite() < 4 * chunk.size()) {
                        // The last piece may be shorter than a chunk.
                        const qint64 n = qMin<qint64>(*left, chunk.size());
                        s->write(chunk.constData(), n);
                        *left -= n;
                    }
                };
                connect(s, &QTcpSocket::bytesWritten, s, feed);
                connect(s, &QObject::destroyed, [left] { delete left; });
                // The first call starts the flow; later calls come from bytesWritten.
                feed();
            }
        });
        QByteArray body;
        QString text;
        int calls = 0;
        HttpClient::shared()->get(QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(big.serverPort())), {},
                                  [&](const HttpResponse &r) {
                                      ++calls;
                                      body = r.body;
                                      text = r.errorText;
                                  });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(text, QString::fromUtf8("服务器返回的数据过大"));
        // A refused answer hands over no body at all, not part of one.
        QVERIFY(body.isEmpty());
    }

    // API answers stay out of the shared disk cache, even when the service allows caching.
    void answersAreNotWrittenToTheDiskCache()
    {
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        // The manager takes ownership of the cache once it is set on it.
        auto *cache = new QNetworkDiskCache;
        // The cache lives under this test's home.
        cache->setCacheDirectory(m_home->path() + "/Caches/nsurlcache");
        nam->setCache(cache);
        // Headers that would let a caching client store the answer for an hour.
        m_server->setReply("/cacheable", TestReply::json(QJsonObject{{"ok", 1}})
                                             .withHeader("Cache-Control", "public, max-age=3600")
                                             .withHeader("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"));
        m_server->setReply("/nostore",
                           TestReply::json(QJsonObject{{"ok", 1}}).withHeader("Cache-Control", "no-store"));
        QCOMPARE(run(makeAction("GET", m_server->url("/cacheable"))).successes, 1);
        QCOMPARE(run(makeAction("GET", m_server->url("/nostore"))).successes, 1);
        // Neither answer left any entry in the cache, so nothing was written for either URL.
        QVERIFY(!cache->metaData(QUrl(m_server->url("/cacheable"))).isValid());
        QVERIFY(!cache->metaData(QUrl(m_server->url("/nostore"))).isValid());
        QCOMPARE(cache->cacheSize(), 0);
        // Detaches the cache so that later tests using the shared manager run without one.
        nam->setCache(nullptr);
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("refused");
        QTest::newRow("GET refused") << "GET" << true;
        QTest::newRow("POST refused") << "POST" << true;
        QTest::newRow("GET dropped") << "GET" << false;
        QTest::newRow("POST dropped") << "POST" << false;
    }
    void connectionFailures()
    {
        QFETCH(QString, method);
        QFETCH(bool, refused);
        QString href;
        // A refused connection goes to a port nobody listens on; a dropped one connects and the
        // server then drops it.
        if (refused) {
            href = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
        } else {
            m_server->setReply("/x", TestReply::drop());
            href = m_server->url("/x");
        }
        const ServiceOutcome out = run(makeAction(method, href));
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.failures, 1);
        // Both cases, and both methods, end with the same connection-failed text.
        QCOMPARE(out.text, QString::fromUtf8("网络连接失败，请检查网络"));
    }

    // The service takes the whole request, then the connection closes without an answer (in
    // order, or reset), on a connection kept from an earlier answer or on a new one. Qt's HTTP
    // layer sends such a request again on its own: a write goes out once and fails as a transport
    // failure (its outcome unknown); a read may be asked again.
    void closedUnansweredWriteGoesOutOnce_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("reset");
        // Two times two combinations for each of four rows, giving 16 rows in all.
        for (const bool kept : {false, true}) {
            for (const bool reset : {false, true}) {
                const QByteArray tail = QByteArray(kept ? ", kept" : ", new") + (reset ? ", reset" : ", closed");
                QTest::newRow("comment: form POST" + tail) << "article.comment_add" << "POST" << false << kept << reset;
                QTest::newRow("profile: multipart POST" + tail) << "my.edit" << "POST" << true << kept << reset;
                QTest::newRow("recommend: write GET" + tail) << "article.recommend" << "GET" << false << kept << reset;
                QTest::newRow("detail: read GET" + tail) << "article.detail" << "GET" << false << kept << reset;
            }
        }
    }
    void closedUnansweredWriteGoesOutOnce()
    {
        QFETCH(QString, rel);
        QFETCH(QString, method);
        QFETCH(bool, withFile);
        QFETCH(bool, kept);
        QFETCH(bool, reset);
        QTemporaryDir dir;
        BXParamDic files;
        if (withFile) {
            QFile f(dir.filePath("head.png"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A 200 KiB file, whose full arrival is checked at the end.
            f.write(QByteArray(200 * 1024, 'p'));
            files.insert("avatar", f.fileName());
        }
        // A warm-up GET leaves one open connection, so the request under test can go out over a
        // kept connection.
        if (kept) {
            m_server->setJson("/warm", QJsonObject{{"ok", 1}});
            QCOMPARE(run(makeAction("GET", m_server->url("/warm"))).successes, 1);
            QCOMPARE(m_server->connectionCount(), 1);
        }
        // drop resets the connection; closeUnanswered closes it in order, both after the whole
        // request has been read.
        m_server->setReply("/w", reset ? TestReply::drop() : TestReply::closeUnanswered());
        BXActionPtr action = makeAction(method, m_server->url("/w"));
        // The rel alone decides, through BXWrites::effectOf, whether the request counts as a write
        // or a read.
        action->setRel(rel);
        const ServiceOutcome out = run(action, BXParamDic{{"id", 3001}, {"content", "好"}}, files);
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.text, QString::fromUtf8("网络连接失败，请检查网络"));
        // A write must arrive exactly once; a read may arrive more than once, because Qt may
        // resend it.
        const bool write = BXWrites::effectOf(rel) != BXWrites::Effect::Read;
        if (write)
            QCOMPARE(m_server->requestCount("/w"), 1);
        else
            QVERIFY(m_server->requestCount("/w") >= 1);
        // The server received the whole 200 KiB file in the one request it saw.
        if (withFile)
            QCOMPARE(m_server->requests("/w").first().files.value(0).data.size(), 200 * 1024);
    }

    void unknownMethodSendsNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("noAction");
        // A null action and an empty method must both be refused.
        QTest::newRow("no action") << "" << true;
        // Methods are matched exactly: "get", "Post" and "PUT" are refused like an unknown method.
        QTest::newRow("lower-case get") << "get" << false;
        QTest::newRow("Post") << "Post" << false;
        QTest::newRow("PUT") << "PUT" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unknownMethodSendsNothing()
    {
        QFETCH(QString, method);
        QFETCH(bool, noAction);
        m_server->setJson("/x", QJsonObject{{"ok", 1}});
        // BXActionPtr() is a null pointer; the service must answer it with a failure, not send
        // anything.
        const ServiceOutcome out = run(noAction ? BXActionPtr() : makeAction(method, m_server->url("/x")));
        QCOMPARE(out.calls(), 1);
        // Every row fails with the same text and the server sees no request.
        QCOMPARE(out.text, QString::fromUtf8("请求服务器异常"));
        QCOMPARE(m_server->requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
