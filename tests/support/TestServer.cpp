#include "tests/support/TestServer.h"
#include "tests/support/Waits.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <QElapsedTimer>

#include <algorithm>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

class TestRequestGuard;

namespace {

QString formDecode(QByteArray s)
{
    s.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(s));
}

TestPairs decodePairs(const QByteArray &text)
{
    TestPairs out;
    if (text.isEmpty())
        return out;
    for (const QByteArray &part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        if (eq < 0)
            out.append({formDecode(part), QString()});
        else
            out.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
    }
    return out;
}

QByteArray headerOf(const TestHeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Value of a parameter such as boundary="x" or name="y" in a header value.
QByteArray headerParam(const QByteArray &value, const QByteArray &name)
{
    for (const QByteArray &p : value.split(';')) {
        const QByteArray t = p.trimmed();
        const int eq = t.indexOf('=');
        if (eq < 0 || t.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = t.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

void decodeMultipart(TestRequest &r, const QByteArray &boundary)
{
    const QByteArray delim = "--" + boundary;
    int pos = r.body.indexOf(delim);
    while (pos >= 0) {
        pos += delim.size();
        if (r.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const int headEnd = r.body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            break;
        const int next = r.body.indexOf("\r\n" + delim, headEnd + 4);
        if (next < 0)
            break;
        TestHeaderList partHeaders;
        for (const QByteArray &line : r.body.mid(pos, headEnd - pos).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0)
                partHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const QByteArray data = r.body.mid(headEnd + 4, next - headEnd - 4);
        const QByteArray disposition = headerOf(partHeaders, "Content-Disposition");
        const QString name = QString::fromUtf8(headerParam(disposition, "name"));
        if (disposition.contains("filename=")) {
            r.files.append({name, QString::fromUtf8(headerParam(disposition, "filename")),
                            QString::fromUtf8(headerOf(partHeaders, "Content-Type")), data});
        } else {
            r.form.append({name, QString::fromUtf8(data)});
        }
        pos = next + 2;
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}

constexpr qsizetype kMaxHeadBytes = 256 * 1024;
constexpr qsizetype kMaxLineBytes = 4 * 1024;

// What a connection is doing, kept on its socket: when it last read or wrote, and how many of its
// answers are still to be written (a delayed or a held one).
const char *const kLastActive = "quivLastActive";
const char *const kPending = "quivPending";

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

void touch(QObject *socket) { socket->setProperty(kLastActive, nowMs()); }
void addPending(QObject *socket, int delta)
{
    socket->setProperty(kPending, socket->property(kPending).toInt() + delta);
    touch(socket);
}

// Connections kept at once: half the descriptors this process may open, the rest left for its
// files and the like. Past it the connection idle longest is closed to make room.
int connectionBound()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 512;
    return int(std::clamp<rlim_t>(limit.rlim_cur / 2, 8, 4096));
}

// Descriptors this process may still open (a large number when it cannot tell).
int descriptorsLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    int open = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++open;
        closedir(d);
    }
    return int(limit.rlim_cur) - open;
}

// Hands the server sockets that are framed by a TestRequestGuard before the HTTP parser reads them.
// It keeps a bounded number of connections, closes those idle past a time-out, and when accepting
// fails (no descriptor left) pauses instead of being woken again at once by the waiting client.
class GuardedTcpServer : public QTcpServer
{
public:
    GuardedTcpServer(TestServer *owner)
        : QTcpServer(owner)
        , m_owner(owner)
        , m_bound(connectionBound())
    {
        m_sweep.setSingleShot(true);
        m_sweep.setTimerType(Qt::PreciseTimer); // a coarse one fires early, only to be armed again
        connect(&m_sweep, &QTimer::timeout, this, [this] { closeIdle(); });
        connect(this, &QTcpServer::acceptError, this, [this] { pauseForDescriptors(); });
    }
    // Once the HTTP server has taken its new sockets (connected after it, so this runs after it).
    void followServer();
    void setIdleTimeoutMs(int ms)
    {
        m_idleMs = ms;
        if (m_sweep.isActive())
            armSweep();
    }
    int idleTimeoutMs() const { return m_idleMs; }
    void setMaxConnections(int n) { m_bound = n > 0 ? n : connectionBound(); }
    int maxConnections() const { return m_bound; }
    int connectionCount()
    {
        prune();
        return int(m_live.size());
    }

protected:
    void incomingConnection(qintptr handle) override;

private:
    // Out of descriptors, a waiting client would wake the server again and again while every
    // accept fails: it stops accepting for a moment instead, having closed the idlest connection.
    void pauseForDescriptors()
    {
        pauseAccepting();
        closeIdlest();
        QTimer::singleShot(200, this, [this] { resumeAccepting(); });
    }
    void prune()
    {
        m_live.removeIf([](const QPointer<QTcpSocket> &s) { return !s || s->state() == QAbstractSocket::UnconnectedState; });
    }
    static bool idle(const QTcpSocket *s) { return s->property(kPending).toInt() == 0 && s->bytesToWrite() == 0; }
    static void close(QTcpSocket *s)
    {
        s->disconnectFromHost();
        QTimer::singleShot(2000, s, [s] { s->abort(); });
    }
    // Closes the idle connection that waited longest; false when every one is busy.
    bool closeIdlest()
    {
        prune();
        QTcpSocket *oldest = nullptr;
        for (const QPointer<QTcpSocket> &s : std::as_const(m_live))
            if (s->state() == QAbstractSocket::ConnectedState && idle(s) &&
                (!oldest || s->property(kLastActive).toLongLong() < oldest->property(kLastActive).toLongLong()))
                oldest = s;
        if (!oldest)
            return false;
        close(oldest);
        m_live.removeOne(oldest);
        return true;
    }
    void closeIdle()
    {
        prune();
        const qint64 now = nowMs();
        for (const QPointer<QTcpSocket> &s : std::as_const(m_live))
            if (s->state() == QAbstractSocket::ConnectedState && idle(s) &&
                now - s->property(kLastActive).toLongLong() >= m_idleMs)
                close(s);
        armSweep();
    }
    // The sweep sleeps until the first idle connection is due: a client that keeps its connection
    // open does not wake the server every second. Activity only puts a due time later, so a sweep
    // that finds nothing due arms itself again.
    void armSweep()
    {
        const qint64 now = nowMs();
        qint64 next = -1;
        for (const QPointer<QTcpSocket> &s : std::as_const(m_live)) {
            if (!s || s->state() != QAbstractSocket::ConnectedState)
                continue;
            // A busy one is idle from its last answer on, a time-out from now at the soonest.
            const qint64 due = idle(s) ? s->property(kLastActive).toLongLong() + m_idleMs : now + m_idleMs;
            next = next < 0 ? due : std::min(next, due);
        }
        if (next < 0)
            m_sweep.stop();
        else
            m_sweep.start(int(std::clamp<qint64>(next - now, 0, m_idleMs)));
    }

    TestServer *m_owner;
    QList<QPointer<TestRequestGuard>> m_fresh;
    QList<QPointer<QTcpSocket>> m_live;
    QTimer m_sweep;
    int m_bound;
    int m_idleMs = TestServer::kDefaultIdleTimeoutMs;
};

} // namespace

// Frames each request on a connection as its bytes arrive, ahead of the HTTP parser (which keeps
// a body whole before anyone sees it, and takes Transfer-Encoding over Content-Length where a
// proxy in front may take the other): a request past the size limit is answered 413, one whose
// end is ambiguous 400, and the connection closes before the parser sees more of it.
class TestRequestGuard : public QObject
{
public:
    // Busy: a connection past the bound while every kept one waits for its answer. The server
    // never sees it: its request is read and dropped, and it is answered 503 once the request is
    // whole (or after kBusyWaitMs), so the client learns why rather than finding it closed.
    enum Mode { Pass, Busy };
    static constexpr int kBusyWaitMs = 2000;

    TestRequestGuard(QTcpSocket *socket, TestServer *server, Mode mode = Pass)
        : QObject(socket)
        , m_socket(socket)
        , m_server(server)
        , m_busy(mode == Busy)
    {
        // Connected before the server's own reader, so it runs first on every arrival.
        connect(socket, &QIODevice::readyRead, this, &TestRequestGuard::scan);
        if (m_busy) {
            connect(socket, &QIODevice::readyRead, this, &TestRequestGuard::dropRead);
            QTimer::singleShot(kBusyWaitMs, this, [this] {
                if (m_state != State::Refused)
                    refuse(503);
            });
        }
    }

    // Runs after the server's reader: what it left in the socket was scanned already.
    void afterServer()
    {
        if (m_socket)
            m_seen = std::min(m_seen, m_socket->bytesAvailable());
    }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, Trailer, Refused };

    void scan();
    // Takes bytes of the current line (a chunk size or a trailer); true once it is complete.
    bool takeLine(const QByteArray &data, qsizetype &i);
    void headComplete();
    void chunkSizeComplete();
    void refuse(int status);
    // One whole request has been framed.
    void framed()
    {
        if (m_busy)
            refuse(503);
    }
    // What a busy connection sent is not kept (no server reads it).
    void dropRead()
    {
        if (m_socket)
            m_socket->readAll();
        afterServer();
    }

    QPointer<QTcpSocket> m_socket;
    QPointer<TestServer> m_server;
    bool m_busy = false;
    State m_state = State::Head;
    QByteArray m_buf;       // the head so far, or the current line
    qint64 m_left = 0;      // body or chunk bytes (with the chunk's CRLF) still to come
    qint64 m_message = 0;   // bytes of the current request so far
    qint64 m_seen = 0;      // bytes at the head of the socket's buffer that were scanned already
    TestRequest m_request;  // method and path, for the answer log
};

namespace {
void GuardedTcpServer::incomingConnection(qintptr handle)
{
    prune();
    const bool full = m_live.size() >= m_bound && !closeIdlest();
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Accepting fails once no descriptor is left (and Qt then tries again at once): stop short of it.
    if (descriptorsLeft() < 16)
        pauseForDescriptors();
    if (full) {
        // Every kept connection is waiting for its answer: this client is told so (503) rather
        // than closed without a word, and is not kept.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        new TestRequestGuard(socket, m_owner, TestRequestGuard::Busy);
        return;
    }
    touch(socket);
    connect(socket, &QIODevice::readyRead, socket, [socket] { touch(socket); });
    connect(socket, &QIODevice::bytesWritten, socket, [socket] { touch(socket); });
    m_live.append(socket);
    // One armed already is due no later than this one.
    if (!m_sweep.isActive())
        armSweep();
    m_fresh.append(new TestRequestGuard(socket, m_owner));
    addPendingConnection(socket);
}

void GuardedTcpServer::followServer()
{
    for (const QPointer<TestRequestGuard> &guard : std::exchange(m_fresh, {}))
        if (guard && guard->parent())
            connect(static_cast<QTcpSocket *>(guard->parent()), &QIODevice::readyRead, guard.data(),
                    &TestRequestGuard::afterServer);
}
}

void TestRequestGuard::scan()
{
    if (m_state == State::Refused || !m_socket || !m_server)
        return;
    // Only looked at: the server's reader takes the same bytes right after (or some of them,
    // and comes back for the rest).
    const qint64 available = m_socket->bytesAvailable();
    const QByteArray data = m_socket->peek(available).mid(m_seen);
    m_seen = available;
    qsizetype i = 0;
    while (i < data.size() && m_state != State::Refused) {
        switch (m_state) {
        case State::Head: {
            // Empty lines before a request line are allowed and skipped.
            if (m_buf.isEmpty() && (data[i] == '\r' || data[i] == '\n')) {
                ++i;
                break;
            }
            const qsizetype from = std::max<qsizetype>(0, m_buf.size() - 3);
            const qsizetype take = std::min<qsizetype>(data.size() - i, kMaxHeadBytes + 4 - m_buf.size());
            m_buf += data.mid(i, take);
            const qsizetype end = m_buf.indexOf("\r\n\r\n", from);
            if (end < 0) {
                i += take;
                if (m_buf.size() > kMaxHeadBytes)
                    refuse(431);
                break;
            }
            // What follows the head goes back to the body.
            const qsizetype headBytes = end + 4;
            i += take - (m_buf.size() - headBytes);
            m_buf.truncate(headBytes);
            m_message = headBytes;
            headComplete();
            break;
        }
        case State::Body:
        case State::ChunkData: {
            const qint64 take = std::min<qint64>(m_left, data.size() - i);
            i += take;
            m_left -= take;
            m_message += take;
            if (m_left == 0) {
                m_state = m_state == State::Body ? State::Head : State::ChunkSize;
                if (m_state == State::Head)
                    framed();
            }
            break;
        }
        case State::ChunkSize:
            if (takeLine(data, i))
                chunkSizeComplete();
            break;
        case State::Trailer:
            if (takeLine(data, i)) {
                const bool end = m_buf == "\r\n";
                m_buf.clear();
                if (end) {
                    m_state = State::Head;
                    framed();
                }
            }
            break;
        case State::Refused:
            break;
        }
        if (m_state != State::Refused && m_message > m_server->maxRequestBytes())
            refuse(413);
        if (m_state == State::Head && m_left == 0 && m_buf.isEmpty())
            m_message = 0;
    }
}

bool TestRequestGuard::takeLine(const QByteArray &data, qsizetype &i)
{
    const qsizetype nl = data.indexOf('\n', i);
    const qsizetype take = (nl < 0 ? data.size() : nl + 1) - i;
    m_buf += data.mid(i, take);
    i += take;
    m_message += take;
    if (m_buf.size() > kMaxLineBytes) {
        refuse(400);
        return false;
    }
    return nl >= 0;
}

void TestRequestGuard::headComplete()
{
    const QList<QByteArray> lines = m_buf.split('\n');
    m_buf.clear();
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    m_request = TestRequest();
    m_request.method = requestLine.value(0);
    m_request.path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
    QList<QByteArray> lengths;
    QList<QByteArray> codings;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QByteArray line = lines[k];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "content-length")
            lengths << line.mid(colon + 1).trimmed();
        else if (name == "transfer-encoding")
            codings << line.mid(colon + 1).trimmed().toLower();
    }
    // Two ways to find the end of one body are a way to hide a second request in it.
    if (!codings.isEmpty() && !lengths.isEmpty()) {
        refuse(400);
        return;
    }
    if (!codings.isEmpty()) {
        if (codings.size() != 1 || codings.first() != "chunked") {
            refuse(400);
            return;
        }
        m_state = State::ChunkSize;
        return;
    }
    if (lengths.size() > 1) {
        refuse(400);
        return;
    }
    bool ok = true;
    const qint64 length = lengths.isEmpty() ? 0 : lengths.first().toLongLong(&ok);
    if (!ok || length < 0 || (!lengths.isEmpty() && !std::all_of(lengths.first().cbegin(), lengths.first().cend(), [](char c) { return c >= '0' && c <= '9'; }))) {
        refuse(400);
        return;
    }
    if (m_message + length > m_server->maxRequestBytes()) {
        refuse(413);
        return;
    }
    m_left = length;
    m_state = length > 0 ? State::Body : State::Head;
    if (length == 0)
        framed();
}

void TestRequestGuard::chunkSizeComplete()
{
    QByteArray size = m_buf.trimmed();
    m_buf.clear();
    const qsizetype semicolon = size.indexOf(';');
    if (semicolon >= 0)
        size.truncate(semicolon);
    bool ok = false;
    const qint64 n = size.trimmed().toLongLong(&ok, 16);
    if (!ok || n < 0) {
        refuse(400);
        return;
    }
    if (n == 0) {
        m_state = State::Trailer;
        return;
    }
    if (m_message + n > m_server->maxRequestBytes()) {
        refuse(413);
        return;
    }
    m_left = n + 2; // the data and its CRLF
    m_state = State::ChunkData;
}

void TestRequestGuard::refuse(int status)
{
    m_state = State::Refused;
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    // The parser sees nothing more of this connection.
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    socket->setReadBufferSize(64 * 1024);
    const QByteArray reason = status == 413   ? "Payload Too Large"
                              : status == 431 ? "Request Header Fields Too Large"
                              : status == 503 ? "Service Unavailable"
                                              : "Bad Request";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    QByteArray body;
    if (status == 503) {
        body = "Every connection of the service is waiting for its answer; try again shortly.\n";
        head += "Content-Type: text/plain; charset=utf-8\r\nRetry-After: 1\r\n";
    }
    socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
    if (m_server && m_server->m_answerLog)
        m_server->m_answerLog(m_request, status);
}

// ---------------------------------------------------------------------------

bool TestRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray TestRequest::header(const QByteArray &name) const { return headerOf(headers, name); }

QString TestRequest::queryValue(const QString &key) const
{
    for (const auto &p : query)
        if (p.first == key)
            return p.second;
    return {};
}

QString TestRequest::formValue(const QString &key) const
{
    for (const auto &p : form)
        if (p.first == key)
            return p.second;
    return {};
}

TestReply TestReply::json(const QJsonValue &value, int status)
{
    TestReply r;
    r.status = status;
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare scalar: write it as the single element of an array and strip the brackets.
        const QByteArray a = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = a.mid(1, a.size() - 2);
    }
    return r;
}

TestReply TestReply::raw(const QByteArray &body, const QByteArray &contentType, int status)
{
    TestReply r;
    r.body = body;
    r.contentType = contentType;
    r.status = status;
    return r;
}

TestReply TestReply::hang()
{
    TestReply r;
    r.kind = Kind::Hang;
    return r;
}

TestReply TestReply::drop()
{
    TestReply r;
    r.kind = Kind::Drop;
    return r;
}

TestReply TestReply::closeUnanswered()
{
    TestReply r;
    r.kind = Kind::Close;
    return r;
}

TestReply TestReply::gzipBomb(qint64 inflatedBytes)
{
    static QHash<qint64, QByteArray> cache;
    if (!cache.contains(inflatedBytes))
        cache.insert(inflatedBytes, gzipCompress(QByteArray(inflatedBytes, '\0')));
    TestReply r;
    r.body = cache.value(inflatedBytes);
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return r;
}

QJsonObject envelope(const QJsonValue &data, int sysStatus, int apiStatus, const QString &info)
{
    return QJsonObject{{"sys_status", sysStatus}, {"api_status", apiStatus}, {"info", info}, {"data", data}};
}

QByteArray gzipCompress(const QByteArray &data)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(int(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

char *toString(const TestPairs &pairs)
{
    QStringList parts;
    for (const auto &p : pairs)
        parts << p.first + QLatin1Char('=') + p.second;
    return qstrdup(("[" + parts.join(QLatin1String(", ")) + "]").toUtf8().constData());
}

// ---------------------------------------------------------------------------

TestServer::TestServer(QObject *parent)
    : TestServer(0, parent)
{
}

TestServer::TestServer(quint16 port, QObject *parent)
    : TestServer(QHostAddress(QHostAddress::LocalHost), port, parent)
{
}

TestServer::TestServer(const QHostAddress &address, quint16 port, QObject *parent)
    : QAbstractHttpServer(parent), m_host(address.toString())
{
    auto *tcp = new GuardedTcpServer(this);
    if (tcp->listen(address, port)) {
        bind(tcp);
        connect(tcp, &QTcpServer::newConnection, tcp, [tcp] { tcp->followServer(); });
        m_port = tcp->serverPort();
        m_tcp = tcp;
    }
}

void TestServer::setIdleTimeoutMs(int ms)
{
    if (auto *tcp = static_cast<GuardedTcpServer *>(m_tcp.data()))
        tcp->setIdleTimeoutMs(ms > 0 ? ms : kDefaultIdleTimeoutMs);
}

void TestServer::setMaxConnections(int n)
{
    if (auto *tcp = static_cast<GuardedTcpServer *>(m_tcp.data()))
        tcp->setMaxConnections(n);
}

int TestServer::maxConnections() const
{
    auto *tcp = static_cast<GuardedTcpServer *>(m_tcp.data());
    return tcp ? tcp->maxConnections() : 0;
}

int TestServer::connectionCount() const
{
    auto *tcp = static_cast<GuardedTcpServer *>(m_tcp.data());
    return tcp ? tcp->connectionCount() : 0;
}

void TestServer::setRecording(bool on)
{
    m_recording = on;
    if (!on)
        m_requests.clear();
}

QString TestServer::baseUrl() const { return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port); }

QString TestServer::url(const QString &pathAndQuery) const
{
    return baseUrl() + (pathAndQuery.startsWith(QLatin1Char('/')) ? pathAndQuery : QLatin1Char('/') + pathAndQuery);
}

void TestServer::setHandler(const QString &route, Handler handler)
{
    const int q = route.indexOf(QLatin1Char('?'));
    Route r{q < 0 ? route : route.left(q), q < 0 ? TestPairs() : decodePairs(route.mid(q + 1).toUtf8()),
            std::move(handler)};
    for (Route &existing : m_routes)
        if (existing.path == r.path && existing.needs == r.needs) {
            existing.handler = std::move(r.handler);
            return;
        }
    m_routes.append(std::move(r));
}

bool TestServer::hasRoute(const QString &route) const
{
    const int q = route.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? route : route.left(q);
    const TestPairs needs = q < 0 ? TestPairs() : decodePairs(route.mid(q + 1).toUtf8());
    for (const Route &existing : m_routes)
        if (existing.path == path && existing.needs == needs)
            return true;
    return false;
}

bool TestServer::addHandler(const QString &route, Handler handler)
{
    if (hasRoute(route))
        return false;
    setHandler(route, std::move(handler));
    return true;
}

void TestServer::setReply(const QString &route, const TestReply &reply)
{
    setHandler(route, [reply](const TestRequest &) { return reply; });
}

void TestServer::setJson(const QString &route, const QJsonValue &value, int status)
{
    setReply(route, TestReply::json(value, status));
}

void TestServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

void TestServer::failFirst(const QString &path, int n, const TestReply &failure)
{
    m_failLeft.insert(path, n);
    m_failReply.insert(path, failure);
}

void TestServer::clearRoutes()
{
    m_routes.clear();
    m_failLeft.clear();
    m_failReply.clear();
    m_fallback = nullptr;
    m_answerFilter = nullptr;
}

QList<TestRequest> TestServer::requests(const QString &path) const
{
    QList<TestRequest> out;
    for (const TestRequest &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

int TestServer::requestCount(const QString &path) const
{
    return path.isEmpty() ? int(m_requests.size()) : int(requests(path).size());
}

bool TestServer::waitForRequests(int n, int timeoutMs)
{
    return waitUntil([&] { return m_requests.size() >= n; }, timeoutMs < 0 ? QuivTest::kWaitMs : timeoutMs);
}

TestRequest TestServer::decode(const QHttpServerRequest &request)
{
    TestRequest r;
    r.method = methodName(request.method());
    const QUrl u = request.url();
    r.path = u.path(QUrl::FullyDecoded);
    r.rawQuery = u.query(QUrl::FullyEncoded).toUtf8();
    r.query = decodePairs(r.rawQuery);
    r.headers = request.headers();
    r.body = request.body();
    const QByteArray type = r.header("Content-Type");
    if (type.toLower().startsWith("application/x-www-form-urlencoded"))
        r.form = decodePairs(r.body);
    else if (type.toLower().startsWith("multipart/form-data"))
        decodeMultipart(r, headerParam(type, "boundary"));
    return r;
}

bool TestServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const TestRequest req = decode(request);
    if (m_recording)
        m_requests.append(req);

    TestReply reply;
    int &left = m_failLeft[req.path];
    if (left > 0) {
        --left;
        reply = m_failReply.value(req.path);
    } else {
        const Route *best = nullptr;
        // Exact paths first; "/prefix/*" routes catch what no exact path names.
        for (int pass = 0; pass < 2 && !best; ++pass) {
            for (const Route &route : m_routes) {
                const bool wildcard = route.path.endsWith(QLatin1String("/*"));
                if (pass == 0 ? (wildcard || route.path != req.path)
                              : (!wildcard || !req.path.startsWith(route.path.chopped(1))))
                    continue;
                bool all = true;
                for (const auto &need : route.needs)
                    if (!req.query.contains(need))
                        all = false;
                if (all && (!best || route.needs.size() > best->needs.size()))
                    best = &route;
            }
        }
        if (best)
            reply = best->handler(req);
        else if (m_fallback)
            reply = m_fallback(req);
        else
            reply = TestReply::raw(QByteArray(), "text/plain", 404);
    }
    if (m_answerFilter)
        m_answerFilter(req, reply);
    if (m_holdRule && reply.kind == TestReply::Kind::Answer && m_holdRule(req)) {
        addPending(socket, 1);
        reply.delayMs = 0;
        m_heldAnswers.append({QPointer<QTcpSocket>(socket), req, reply});
    } else {
        answer(QPointer<QTcpSocket>(socket), req, reply);
    }
    emit requestReceived();
    return true;
}

QList<TestRequest> TestServer::heldRequests() const
{
    QList<TestRequest> out;
    for (const HeldAnswer &h : m_heldAnswers)
        out << h.request;
    return out;
}

bool TestServer::releaseHeld(int index)
{
    if (index < 0 || index >= m_heldAnswers.size())
        return false;
    const HeldAnswer h = m_heldAnswers.takeAt(index);
    if (!h.socket)
        return false;
    addPending(h.socket, -1);
    answer(h.socket, h.request, h.reply);
    return true;
}

void TestServer::releaseAllHeld()
{
    while (!m_heldAnswers.isEmpty())
        releaseHeld(0);
}

void TestServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Every request is handled above; nothing reaches here.
}

void TestServer::answer(QPointer<QTcpSocket> socket, const TestRequest &req, const TestReply &reply)
{
    switch (reply.kind) {
    case TestReply::Kind::Hang:
        // Held open, never idle: the client gives up and closes it.
        m_held.removeAll(nullptr);
        m_held.append(socket);
        if (socket)
            addPending(socket, 1);
        return;
    case TestReply::Kind::Drop:
        // Out of the server's read handler before the socket goes away.
        QTimer::singleShot(0, this, [socket] {
            if (socket)
                socket->abort();
        });
        return;
    case TestReply::Kind::Close:
        // An orderly end, as a service or a proxy that gives up on the request after acting on it.
        QTimer::singleShot(0, this, [socket] {
            if (socket)
                socket->disconnectFromHost();
        });
        if (m_answerLog)
            m_answerLog(req, 0);
        return;
    case TestReply::Kind::Answer:
        break;
    }
    if (reply.delayMs > 0) {
        // Never early: a coarse timer may fire 5% before its time, and a held answer is waited for.
        if (socket)
            addPending(socket, 1);
        QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, this, [this, socket, req, reply] {
            if (!socket)
                return;
            addPending(socket, -1);
            write(socket, req, reply);
        });
        return;
    }
    write(socket, req, reply);
}

void TestServer::write(QTcpSocket *socket, const TestRequest &req, const TestReply &reply)
{
    QByteArray body = reply.body;
    TestHeaderList headers = reply.headers;
    if (reply.gzip) {
        body = gzipCompress(body);
        headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // A client that asked to close gets its answer and then the end of the connection.
    bool close = false;
    for (const QByteArray &token : req.header("Connection").split(','))
        close |= token.trimmed().compare("close", Qt::CaseInsensitive) == 0;
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += body;
    socket->write(out);
    if (close)
        socket->disconnectFromHost();
    if (m_answerLog)
        m_answerLog(req, reply.status);
}
