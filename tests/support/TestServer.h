#pragma once
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;
class QHostAddress;

using TestHeaderList = QList<QPair<QByteArray, QByteArray>>;
using TestPairs = QList<QPair<QString, QString>>;

// A file part of a multipart form as the server received it.
struct TestFilePart {
    QString field;
    QString fileName;
    QString contentType;
    QByteArray data;
};

// One request as the server received it, decoded.
struct TestRequest {
    QByteArray method;
    QString path;          // decoded path without the query
    QByteArray rawQuery;   // as sent, still encoded
    TestPairs query;       // decoded pairs in the order sent
    TestHeaderList headers;
    QByteArray body;
    TestPairs form;        // URL-encoded or multipart fields, in order
    QList<TestFilePart> files;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    QString queryValue(const QString &key) const;
    QString formValue(const QString &key) const;
};

// What the server does with one request.
struct TestReply {
    enum class Kind {
        Answer, // an HTTP answer, after delayMs
        Hang,   // never answer; the client has to give up
        Drop,   // abort the connection without an answer (a reset)
        Close,  // close the connection without an answer, once the whole request was read
    };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    TestHeaderList headers;
    int delayMs = 0;
    bool gzip = false; // compress body and send Content-Encoding: gzip

    static TestReply json(const QJsonValue &value, int status = 200);
    static TestReply raw(const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8",
                         int status = 200);
    static TestReply hang();
    static TestReply drop();
    static TestReply closeUnanswered();
    // A small gzip body that inflates to `inflatedBytes` zero bytes.
    static TestReply gzipBomb(qint64 inflatedBytes = 16ll * 1024 * 1024);
    TestReply &delayed(int ms) { delayMs = ms; return *this; }
    TestReply &gzipped() { gzip = true; return *this; }
    TestReply &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
        return *this;
    }
};

// The answer envelope of the service: {"sys_status":..,"api_status":..,"info":..,"data":..}.
QJsonObject envelope(const QJsonValue &data = QJsonObject(), int sysStatus = 1, int apiStatus = 1,
                     const QString &info = QString());

QByteArray gzipCompress(const QByteArray &data);

// Readable pairs in QCOMPARE failures.
char *toString(const TestPairs &pairs);

Q_DECLARE_METATYPE(TestReply)

// An HTTP service on 127.0.0.1 for tests (and the development service): routes per path,
// canned or computed answers, failures on demand, and a log of every request received (tests
// read it; the development service turns it off). Every request is framed before it is taken: one
// larger than maxRequestBytes() is answered 413, one whose length is ambiguous (Content-Length
// with Transfer-Encoding, two lengths, a coding that is not chunked) 400; the connection closes.
class TestServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<TestReply(const TestRequest &)>;

    // Listens on a free port of 127.0.0.1 at once; see isListening().
    explicit TestServer(QObject *parent = nullptr);
    // Listens on the given port instead (0: a free one).
    TestServer(quint16 port, QObject *parent);
    // Listens on another loopback address (127.0.0.2 stands for a foreign host in tests).
    TestServer(const QHostAddress &address, quint16 port, QObject *parent);

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://<address>:<port>"
    QString url(const QString &pathAndQuery) const;

    // A route is a path, optionally with "?k=v&..." pairs that the request's query must hold;
    // the route naming the most pairs wins. Methods are not told apart. A path ending in "/*"
    // matches every path below it that no exact route names.
    void setReply(const QString &route, const TestReply &reply);
    void setJson(const QString &route, const QJsonValue &value, int status = 200);
    void setHandler(const QString &route, Handler handler);
    // Registers a route that must be the only handler of its path and query: false, and the
    // route is left as it was, when one is already registered (setHandler replaces instead).
    bool addHandler(const QString &route, Handler handler);
    bool hasRoute(const QString &route) const;
    // Answers for paths without a route (default: 404 with an empty body).
    void setFallback(Handler handler);
    // The first n requests of a path get `failure` (a hang unless told), the later ones their route.
    void failFirst(const QString &path, int n, const TestReply &failure = TestReply::hang());
    void clearRoutes();

    // Off: nothing of any request is kept (requests() stays empty).
    void setRecording(bool on);
    bool isRecording() const { return m_recording; }
    // Largest request taken (head, body and framing); 32 MiB unless changed.
    static constexpr qint64 kDefaultMaxRequestBytes = 32ll << 20;
    void setMaxRequestBytes(qint64 bytes) { m_maxRequestBytes = bytes > 0 ? bytes : kDefaultMaxRequestBytes; }
    qint64 maxRequestBytes() const { return m_maxRequestBytes; }

    // Connections: at most maxConnections() are kept (half the descriptors the process may open
    // unless changed); past it, and whenever accepting fails, the one idle longest is closed. When
    // every kept one waits for its answer, a new one is not kept: it is answered 503 (with a body)
    // once its request is in, and closed. One idle (no answer pending) for the idle time-out (30 s
    // unless changed) is closed.
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    void setIdleTimeoutMs(int ms);
    void setMaxConnections(int n); // 0: the default
    int maxConnections() const;
    int connectionCount() const;

    QList<TestRequest> requests() const { return m_requests; }
    QList<TestRequest> requests(const QString &path) const;
    int requestCount(const QString &path = QString()) const;
    TestRequest lastRequest() const { return m_requests.isEmpty() ? TestRequest() : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until at least n requests arrived (true) or the time ran out (by
    // default the suite's limit for a wait, tests/support/Waits.h).
    bool waitForRequests(int n, int timeoutMs = -1);

    // Called after each answer is written, and with status 0 for a connection closed unanswered
    // (the development service prints it).
    using AnswerLog = std::function<void(const TestRequest &, int status)>;
    void setAnswerLog(AnswerLog log) { m_answerLog = std::move(log); }
    // Sees every reply before it is sent, whichever route made it (the development service holds
    // answers through it).
    using AnswerFilter = std::function<void(const TestRequest &, TestReply &)>;
    void setAnswerFilter(AnswerFilter filter) { m_answerFilter = std::move(filter); }

    // Answers held until the test lets them go: from now on a request `which` takes (null: none)
    // gets its answer, made as ever, only when released; the test, not the clock, orders them.
    using HoldRule = std::function<bool(const TestRequest &)>;
    void holdAnswers(HoldRule which) { m_holdRule = std::move(which); }
    // The requests whose answers are held, in the order they came.
    QList<TestRequest> heldRequests() const;
    int heldCount() const { return int(m_heldAnswers.size()); }
    // Writes the `index`th held answer now (false when there is none, or its connection is gone).
    bool releaseHeld(int index = 0);
    void releaseAllHeld();

    static TestRequest decode(const QHttpServerRequest &request);

signals:
    void requestReceived();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString path;
        TestPairs needs;
        Handler handler;
    };
    void answer(QPointer<QTcpSocket> socket, const TestRequest &req, const TestReply &reply);
    void write(QTcpSocket *socket, const TestRequest &req, const TestReply &reply);

    quint16 m_port = 0;
    QString m_host;
    QList<Route> m_routes;
    QHash<QString, int> m_failLeft;
    QHash<QString, TestReply> m_failReply;
    Handler m_fallback;
    QList<TestRequest> m_requests;
    bool m_recording = true;
    qint64 m_maxRequestBytes = kDefaultMaxRequestBytes;
    QList<QPointer<QTcpSocket>> m_held;
    QPointer<QObject> m_tcp; // the listening server
    AnswerLog m_answerLog;
    AnswerFilter m_answerFilter;
    struct HeldAnswer {
        QPointer<QTcpSocket> socket;
        TestRequest request;
        TestReply reply;
    };
    HoldRule m_holdRule;
    QList<HeldAnswer> m_heldAnswers;
    friend class TestRequestGuard;
};
