#include "Platform/Network/HttpClient.h"

#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/GzipInflate.h"
#include "Platform/Network/SendOnce.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThreadPool>
#include <algorithm>
#include <QStringDecoder>

#include <iconv.h>

#ifndef QUIV_SHORT_VERSION
#define QUIV_SHORT_VERSION "0"
#endif

namespace {
int g_timeoutMs = 10000;
int g_deadlineMs = 30000;
// The deadline of a DeadlineScope in force, if any.
std::optional<QDeadlineTimer> g_scopeDeadline;
qint64 g_maxBodyBytes = GzipInflate::Limits().maxBytes;

const QString kTimeoutText = QStringLiteral("请求超时，请检查网络");
const QString kConnectionText = QStringLiteral("网络连接失败，请检查网络");
const QString kTooLargeText = QStringLiteral("服务器返回的数据过大");
const QString kCorruptText = QStringLiteral("服务器返回的数据无法解压");
const QString kFileText = QStringLiteral("上传文件无法读取");
const QString kSecureText = QStringLiteral("安全连接失败，请检查网络");
const QString kOtherText = QStringLiteral("网络请求失败");
// Set while a handler runs for an outcome that never got to the service.
bool g_handingUnreached = false;

QByteArray headerValue(const HttpHeaderList &headers, const QByteArray &name)
{
    return HttpClient::headerValue(headers, name);
}

QByteArray charsetOf(const QByteArray &contentType) { return HttpClient::charsetOf(contentType); }
}

QByteArray HttpClient::headerValue(const HttpHeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QByteArray HttpClient::charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.size() > 8 && p.left(8).toLower() == "charset=") {
            QByteArray v = p.mid(8).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

namespace {
// Charsets Qt does not know (GBK, GB18030, Big5...) go through the C library's iconv.
bool iconvDecode(const QByteArray &charset, const QByteArray &in, QString *out)
{
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == iconv_t(-1))
        return false;
    QByteArray buf;
    buf.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = buf.data();
    size_t dstLeft = size_t(buf.size());
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // Skip a bad byte rather than lose the whole text.
                ++src;
                --srcLeft;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return false;
    buf.truncate(int(buf.size() - int(dstLeft)));
    *out = QString::fromUtf8(buf);
    return true;
}

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        return QString::fromUtf8(body);
    QStringDecoder decoder(charset.constData());
    if (decoder.isValid())
        return decoder.decode(body);
    QString text;
    if (iconvDecode(charset, body, &text))
        return text;
    return QString::fromUtf8(body);
}

QString reasonFor(int status)
{
    switch (status) {
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 304: return QStringLiteral("Not Modified");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 408: return QStringLiteral("Request Timeout");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return QString();
    }
}

HttpResponse failure(HttpResponse::Failure kind, const QString &text)
{
    HttpResponse r;
    r.failure = kind;
    r.errorText = text;
    return r;
}

HttpResponse transportFailure(QNetworkReply::NetworkError e)
{
    // A write the connection closed on before its answer: Qt would have sent it again.
    if (SendOnce::refusedResend(e))
        return failure(HttpResponse::Failure::Connection, kConnectionText);
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError: {
        HttpResponse r = failure(HttpResponse::Failure::Connection, kConnectionText);
        r.unreached = true;
        return r;
    }
    case QNetworkReply::SslHandshakeFailedError: {
        HttpResponse r = failure(HttpResponse::Failure::Other, kSecureText);
        r.unreached = true;
        return r;
    }
    case QNetworkReply::TimeoutError:
        return failure(HttpResponse::Failure::Timeout, kTimeoutText);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return failure(HttpResponse::Failure::Connection, kConnectionText);
    default:
        return failure(HttpResponse::Failure::Other, kOtherText);
    }
}

bool isTransportError(QNetworkReply::NetworkError e)
{
    // Below 200: connection and proxy errors; no usable HTTP answer came with them.
    return e != QNetworkReply::NoError && int(e) < 200;
}

QByteArray quotedFormName(const QString &s)
{
    QByteArray b = s.toUtf8();
    b.replace('"', "%22");
    b.replace('\r', "%0D");
    b.replace('\n', "%0A");
    return b;
}
}

// ---------------------------------------------------------------------------

HttpRequest::HttpRequest(QNetworkAccessManager *nam, QByteArray method, QUrl url, HttpHeaderList headers,
                         QByteArray body, Handler handler, Reader reader, Delivery delivery, QObject *parent)
    : QObject(parent)
    , m_nam(nam)
    , m_method(std::move(method))
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_body(std::move(body))
    , m_delivery(m_method == "GET" ? delivery : Delivery::AtMostOnce)
    , m_handler(std::move(handler))
    , m_reader(std::move(reader))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpRequest::onIdleTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpRequest::onDeadline);
}

static int defaultPortOf(const QUrl &u)
{
    const QString scheme = u.scheme().toLower();
    return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

static bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPortOf(a) == defaultPortOf(b);
}

void HttpRequest::startAttempt()
{
    ++m_attempts;
    m_timedOut = false;
    m_redirectRefused = false;
    m_tooLarge = false;
    m_received.clear();
    QNetworkRequest req(m_url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setRawHeader("User-Agent", HttpClient::userAgent().toUtf8());
    // Asking for gzip ourselves keeps Qt from inflating behind our back without limits.
    req.setRawHeader("Accept-Encoding", "gzip");
    for (const auto &h : m_headers)
        req.setRawHeader(h.first, h.second);
    if (isAtMostOnce())
        m_reply = SendOnce::send(m_nam, req, m_method, m_body);
    else
        m_reply = m_nam->get(req);
    // Without a bound the network thread reads on as fast as the peer sends, whatever we take.
    // Qt offers no way to bound a reply before its request starts: should this thread be held
    // between the two lines while an answer already flows, that reply reads without the bound.
    m_reply->setReadBufferSize(HttpClient::kReadBufferBytes);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onReplyFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &HttpRequest::onRedirected);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpRequest::onReadyRead);
    // A declared length past the cap is refused before any of it arrives.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply || m_tooLarge)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > HttpClient::maxBodyBytes() &&
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 != 3) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    // The time-out counts idle time: any progress restarts it.
    connect(m_reply, &QNetworkReply::downloadProgress, &m_timer, qOverload<>(&QTimer::start));
    connect(m_reply, &QNetworkReply::uploadProgress, &m_timer, qOverload<>(&QTimer::start));
    m_timer.start(HttpClient::timeoutMs());
}

bool HttpRequest::mayRetry() const
{
    // A read is safe to send again, once; a write is never sent twice.
    if (isAtMostOnce() || m_attempts >= 2 || m_deadlinePassed)
        return false;
    return m_until.isForever() || m_until.remainingTime() >= HttpClient::timeoutMs();
}

void HttpRequest::onRedirected(const QUrl &target)
{
    if (!m_reply)
        return;
    const QUrl to = m_reply->url().resolved(target);
    // A write is never turned into a GET, nor sent again; other hosts never see our headers.
    if (isAtMostOnce() || !sameOrigin(m_url, to)) {
        m_redirectRefused = true;
        m_reply->abort();
        return;
    }
    emit m_reply->redirectAllowed();
}

void HttpRequest::onReadyRead()
{
    if (!m_reply || m_tooLarge)
        return;
    // Taken as it arrives, so the end does not copy the whole body at once; past the cap it is
    // dropped, not buffered on.
    if (m_received.size() + m_reply->bytesAvailable() > HttpClient::maxBodyBytes()) {
        m_tooLarge = true;
        m_received.clear();
        m_reply->abort();
        return;
    }
    if (m_received.isEmpty()) {
        const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > 0 && declared <= HttpClient::maxBodyBytes())
            m_received.reserve(qsizetype(declared));
    }
    m_received += m_reply->readAll();
}

void HttpRequest::onDeadline()
{
    m_deadlinePassed = true;
    onIdleTimeout();
}

void HttpRequest::onIdleTimeout()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort();
}

void HttpRequest::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    m_cancelled->store(true);
    m_timer.stop();
    m_deadline.stop();
    m_handler = nullptr;
    m_received = QByteArray();
    m_outcome = HttpResponse();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    emit finished();
    deleteLater();
    // Answers that ended after this one's no longer wait for it.
    if (auto *client = qobject_cast<HttpClient *>(parent()))
        QMetaObject::invokeMethod(client, &HttpClient::deliver, Qt::QueuedConnection);
}

void HttpRequest::onReplyFinished()
{
    m_timer.stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply || m_finished)
        return;
    reply->deleteLater();
    reply->disconnect(this);

    if (m_tooLarge) {
        settle(failure(HttpResponse::Failure::Inflate, kTooLargeText));
        return;
    }
    if (m_redirectRefused) {
        settle(failure(HttpResponse::Failure::Connection, kConnectionText));
        return;
    }

    const QNetworkReply::NetworkError err = reply->error();
    if (m_timedOut || err == QNetworkReply::TimeoutError) {
        if (mayRetry()) {
            startAttempt();
            return;
        }
        settle(failure(HttpResponse::Failure::Timeout, kTimeoutText));
        return;
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(err) || !statusAttr.isValid()) {
        settle(transportFailure(err == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : err));
        return;
    }

    // A redirect of a write is refused whether or not Qt offered to follow it (it does not for a
    // body it cannot send again).
    if (isAtMostOnce() && statusAttr.toInt() / 100 == 3 && reply->hasRawHeader("Location")) {
        settle(failure(HttpResponse::Failure::Connection, kConnectionText));
        return;
    }

    HttpResponse r;
    r.answered = true;
    r.statusCode = statusAttr.toInt();
    QString reason = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    if (reason.isEmpty())
        reason = reasonFor(r.statusCode);
    r.statusLine = QStringLiteral("HTTP/1.1 %1").arg(r.statusCode);
    if (!reason.isEmpty())
        r.statusLine += QLatin1Char(' ') + reason;
    r.headers = reply->rawHeaderPairs();
    if (reply->bytesAvailable() > HttpClient::maxBodyBytes()) {
        settle(failure(HttpResponse::Failure::Inflate, kTooLargeText));
        return;
    }
    QByteArray raw = std::move(m_received);
    m_received = QByteArray();
    raw += reply->readAll();
    if (raw.size() > HttpClient::maxBodyBytes()) {
        settle(failure(HttpResponse::Failure::Inflate, kTooLargeText));
        return;
    }
    settle(std::move(r), std::move(raw), true);
}

namespace {
// Inflates and decodes a body into `r`, then lets the reader have it. Touches nothing shared.
HttpResponse readBody(HttpResponse r, QByteArray raw, const HttpRequest::Reader &reader)
{
    const QByteArray encoding = headerValue(r.headers, "Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        GzipInflate::Limits limits;
        limits.maxBytes = HttpClient::maxBodyBytes();
        switch (GzipInflate::inflate(raw, &r.body, limits)) {
        case GzipInflate::Result::Ok:
            break;
        case GzipInflate::Result::TooLarge:
            r.failure = HttpResponse::Failure::Inflate;
            r.errorText = kTooLargeText;
            break;
        case GzipInflate::Result::Corrupt:
            r.failure = HttpResponse::Failure::Inflate;
            r.errorText = kCorruptText;
            break;
        }
    } else {
        r.body = std::move(raw);
    }
    if (r.failure == HttpResponse::Failure::None) {
        if (reader)
            reader(r);
        // What the reader made of the body stands for it; otherwise the body is read as text.
        if (!r.digest.isValid())
            r.text = HttpClient::decodeText(r);
    }
    return r;
}
}

QString HttpClient::decodeText(const HttpResponse &r)
{
    return ::decodeText(r.body, headerValue(r.headers, "Content-Type"));
}

void HttpRequest::settle(HttpResponse r, QByteArray raw, bool hasBody)
{
    auto *client = qobject_cast<HttpClient *>(parent());
    m_deadline.stop();
    if (m_finished || !client)
        return;
    client->m_queue.append(this);
    // A large body, or a compressed one of any size (it may inflate to the cap), is read off the
    // UI thread; its outcome keeps its place in the queue.
    const QByteArray encoding = headerValue(r.headers, "Content-Encoding").trimmed();
    if (hasBody && (raw.size() >= HttpClient::kWorkerReadBytes || !encoding.isEmpty())) {
        QPointer<HttpRequest> self(this);
        const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
        m_largeBody = raw.size() >= HttpClient::kReleaseBytes;
        QThreadPool::globalInstance()->start([self, client, cancelled, r = std::move(r), raw = std::move(raw), reader = m_reader]() mutable {
            // A request its screen let go of is not read: its body goes back to the system here.
            if (cancelled->load()) {
                const bool large = raw.size() >= HttpClient::kReleaseBytes;
                raw = QByteArray();
                if (large)
                    ProcessStats::releaseFreeMemory();
                return;
            }
            HttpResponse done = readBody(std::move(r), std::move(raw), reader);
            if (cancelled->load()) {
                // Freed here, not on the window's thread.
                done = HttpResponse();
                ProcessStats::releaseFreeMemory();
                return;
            }
            QMetaObject::invokeMethod(
                client,
                [self, client, done = std::move(done)]() mutable {
                    if (self && !self->m_finished) {
                        self->m_outcome = std::move(done);
                        self->m_settled = true;
                    } else {
                        // Let go of meanwhile: what was read is freed off the window's thread.
                        QThreadPool::globalInstance()->start([gone = std::move(done)]() mutable {
                            gone = HttpResponse();
                            ProcessStats::releaseFreeMemory();
                        });
                    }
                    client->deliver();
                },
                Qt::QueuedConnection);
        });
        return;
    }
    m_outcome = hasBody ? readBody(std::move(r), std::move(raw), m_reader) : std::move(r);
    m_settled = true;
    client->deliver();
}

void HttpRequest::finish(const HttpResponse &r)
{
    if (m_finished)
        return;
    m_finished = true;
    Handler h = std::move(m_handler);
    m_handler = nullptr;
    if (h) {
        const bool outer = g_handingUnreached;
        g_handingUnreached = r.unreached;
        h(r);
        g_handingUnreached = outer;
    }
    emit finished();
    deleteLater();
    // What a huge answer held and its reader did not keep goes back to the system once it is let
    // go, off the window's thread (it would stay resident, and later answers fill around it).
    if (m_largeBody)
        QTimer::singleShot(0, [] { QThreadPool::globalInstance()->start([] { ProcessStats::releaseFreeMemory(); }); });
}

// ---------------------------------------------------------------------------

HttpClient::HttpClient()
    : m_nam(new QNetworkAccessManager(this))
{
    // We decide about redirects like a browser would; time-outs are ours.
    m_nam->setTransferTimeout(0);
}

HttpClient *HttpClient::shared()
{
    // Lives until the process ends; requests may outlive any owner.
    static HttpClient *client = new HttpClient();
    return client;
}

QString HttpClient::userAgent()
{
    QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty())
        v = QStringLiteral(QUIV_SHORT_VERSION);
    return QStringLiteral("quiv-app/%1").arg(v);
}

void HttpClient::setTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : 10000; }
int HttpClient::timeoutMs() { return g_timeoutMs; }
void HttpClient::setDeadlineMs(int ms) { g_deadlineMs = ms > 0 ? ms : 30000; }
int HttpClient::deadlineMs() { return g_deadlineMs; }

HttpClient::DeadlineScope::DeadlineScope(QDeadlineTimer deadline)
    : m_previous(g_scopeDeadline)
{
    g_scopeDeadline = deadline;
}

HttpClient::DeadlineScope::~DeadlineScope() { g_scopeDeadline = m_previous; }

void HttpClient::setMaxBodyBytes(qint64 bytes) { g_maxBodyBytes = bytes > 0 ? bytes : GzipInflate::Limits().maxBytes; }
qint64 HttpClient::maxBodyBytes() { return g_maxBodyBytes; }
QString HttpClient::tooLargeText() { return kTooLargeText; }
QString HttpClient::timeoutText() { return kTimeoutText; }
QString HttpClient::connectionText() { return kConnectionText; }

bool HttpClient::handingUnreached() { return g_handingUnreached; }

QByteArray HttpClient::formEncode(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

QString HttpClient::contentTypeForPath(const QString &path)
{
    static QMimeDatabase db;
    const QMimeType t = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!t.isValid() || t.isDefault())
        return QStringLiteral("application/octet-stream");
    return t.name();
}

void HttpClient::deliver()
{
    // In the order the answers ended, however long each took to read; a cancelled or deleted
    // request gives up its place.
    while (!m_queue.isEmpty()) {
        const QPointer<HttpRequest> head = m_queue.first();
        if (head && !head->m_finished && !head->m_settled)
            return;
        m_queue.removeFirst();
        if (head && !head->m_finished) {
            const HttpResponse outcome = std::move(head->m_outcome);
            head->m_outcome = HttpResponse();
            head->finish(outcome);
        }
    }
}

HttpRequest *HttpClient::start(const QByteArray &method, const QUrl &url, HttpHeaderList headers, QByteArray body,
                               HttpRequest::Handler handler, HttpRequest::Reader reader,
                               HttpRequest::Delivery delivery)
{
    auto *req = new HttpRequest(m_nam, method, url, std::move(headers), std::move(body), std::move(handler),
                                std::move(reader), delivery, this);
    // No address past the cap goes out, whoever built it; the outcome comes on the next turn.
    if (url.toEncoded().size() > BoundedDownload::kMaxAddressLength) {
        QTimer::singleShot(0, req, [req] { req->settle(failure(HttpResponse::Failure::Other, kOtherText)); });
        return req;
    }
    req->m_until = g_scopeDeadline ? *g_scopeDeadline : QDeadlineTimer(qint64(g_deadlineMs));
    if (!req->m_until.isForever())
        req->m_deadline.start(int(std::max<qint64>(0, req->m_until.remainingTime())));
    req->startAttempt();
    emit requestStarted(req);
    return req;
}

HttpRequest *HttpClient::get(const QUrl &url, const HttpHeaderList &headers, HttpRequest::Handler handler,
                             HttpRequest::Reader reader, HttpRequest::Delivery delivery)
{
    return start("GET", url, headers, {}, std::move(handler), std::move(reader), delivery);
}

HttpRequest *HttpClient::postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                                  const QList<HttpFilePart> &files, const HttpHeaderList &headers,
                                  HttpRequest::Handler handler, HttpRequest::Reader reader)
{
    HttpHeaderList all = headers;
    QByteArray body;
    if (files.isEmpty()) {
        for (const auto &f : fields) {
            if (!body.isEmpty())
                body += '&';
            body += formEncode(f.first) + '=' + formEncode(f.second);
        }
        all.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
    } else {
        const QByteArray boundary =
            "----QuivFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        for (const auto &f : fields) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + quotedFormName(f.first) + "\"\r\n\r\n";
            body += f.second.toUtf8() + "\r\n";
        }
        for (const HttpFilePart &p : files) {
            QFile file(p.path);
            if (!file.open(QIODevice::ReadOnly)) {
                // Report on the next turn, like any other outcome.
                auto *req = new HttpRequest(m_nam, "POST", url, {}, {}, std::move(handler), {},
                                            HttpRequest::Delivery::AtMostOnce, this);
                QTimer::singleShot(0, req, [req] { req->settle(failure(HttpResponse::Failure::File, kFileText)); });
                return req;
            }
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + quotedFormName(p.field) + "\"; filename=\"" +
                    quotedFormName(QFileInfo(p.path).fileName()) + "\"\r\n";
            body += "Content-Type: " + contentTypeForPath(p.path).toUtf8() + "\r\n\r\n";
            body += file.readAll() + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        all.append(qMakePair(QByteArray("Content-Type"), "multipart/form-data; boundary=" + boundary));
    }
    return start("POST", url, std::move(all), std::move(body), std::move(handler), std::move(reader),
                 HttpRequest::Delivery::AtMostOnce);
}
