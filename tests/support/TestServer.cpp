#include "tests/support/TestServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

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

} // namespace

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
    m_port = listen(address, port);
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
    return QTest::qWaitFor([&] { return m_requests.size() >= n; }, timeoutMs);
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
    answer(QPointer<QTcpSocket>(socket), req, reply);
    emit requestReceived();
    return true;
}

void TestServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Every request is handled above; nothing reaches here.
}

void TestServer::answer(QPointer<QTcpSocket> socket, const TestRequest &req, const TestReply &reply)
{
    switch (reply.kind) {
    case TestReply::Kind::Hang:
        m_held.append(socket);
        return;
    case TestReply::Kind::Drop:
        // Out of the server's read handler before the socket goes away.
        QTimer::singleShot(0, this, [socket] {
            if (socket)
                socket->abort();
        });
        return;
    case TestReply::Kind::Answer:
        break;
    }
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, [this, socket, req, reply] {
            if (socket)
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
    out += "\r\n";
    out += body;
    socket->write(out);
    if (m_answerLog)
        m_answerLog(req, reply.status);
}
