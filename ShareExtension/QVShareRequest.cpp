#include "ShareExtension/QVShareRequest.h"

#include "ShareExtension/QVShareRecords.h"
#include "Platform/Network/SendOnce.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>

namespace {
int &timeoutSetting()
{
    static int ms = 20000;
    return ms;
}
int &deadlineSetting()
{
    static int ms = 60000;
    return ms;
}

const QString kLoadFailed = QStringLiteral("加载失败");

// Failures that come before the request leaves this machine: the service cannot have seen it.
bool neverSent(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}
}

int QVShareAnswer::sysStatus() const { return QVShareValue::toInt(json.value(QStringLiteral("sys_status"))); }
int QVShareAnswer::apiStatus() const { return QVShareValue::toInt(json.value(QStringLiteral("api_status"))); }
QString QVShareAnswer::info() const
{
    const QJsonValue v = json.value(QStringLiteral("info"));
    return v.isString() ? v.toString() : QString();
}
QJsonObject QVShareAnswer::data() const { return json.value(QStringLiteral("data")).toObject(); }

QVShareRequest::QVShareRequest(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{
    // The token goes to the service's host only: a redirect elsewhere is not followed.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QByteArray QVShareRequest::encode(const QString &value)
{
    // QByteArray::toPercentEncoding leaves exactly the unreserved characters as they are.
    return value.toUtf8().toPercentEncoding();
}

QUrl QVShareRequest::join(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setQuery(QString());
    url.setFragment(QString());
    QString p = url.path();
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    url.setPath(p + QLatin1Char('/') + tail);
    url.setQuery(QString()); // no "?" at all
    return url;
}

QByteArray QVShareRequest::formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += encode(f.first) + '=' + encode(f.second);
    }
    return out;
}

void QVShareRequest::setTimeoutMs(int ms) { timeoutSetting() = ms; }
int QVShareRequest::timeoutMs() { return timeoutSetting(); }
void QVShareRequest::setDeadlineMs(int ms) { deadlineSetting() = ms > 0 ? ms : 60000; }
int QVShareRequest::deadlineMs() { return deadlineSetting(); }

bool QVShareRequest::sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool QVShareRequest::usableToken(const QString &token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

bool QVShareRequest::prepare(QNetworkRequest *req, const QString &token, Handler &handler)
{
    // The token goes to the base address's host alone, and only as one clean header line.
    if (!m_base.isValid() || !sameOrigin(req->url(), m_base) || !usableToken(token)) {
        QVShareAnswer a;
        a.errorText = kLoadFailed;
        QTimer::singleShot(0, this, [a, handler = std::move(handler)] {
            if (handler)
                handler(a);
        });
        return false;
    }
    req->setRawHeader("Token", token.toUtf8());
    req->setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req->setTransferTimeout(timeoutMs());
    return true;
}

void QVShareRequest::get(const QUrl &url, const QList<QPair<QString, QString>> &query, const QString &token,
                         Handler handler, Reader reader)
{
    QUrl target = url;
    if (!query.isEmpty())
        target.setQuery(QString::fromLatin1(formBody(query)), QUrl::StrictMode);
    QNetworkRequest req(target);
    if (!prepare(&req, token, handler))
        return;
    start(m_nam->get(req), std::move(handler), std::move(reader));
}

void QVShareRequest::postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, const QString &token,
                              Handler handler)
{
    QNetworkRequest req(url);
    if (!prepare(&req, token, handler))
        return;
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The post adds a copy of the link each time it arrives: it goes out once, and waits for its
    // answer until the deadline, however long the service is silent meanwhile.
    req.setTransferTimeout(0);
    start(SendOnce::send(m_nam, req, "POST", formBody(fields)), std::move(handler));
}

void QVShareRequest::start(QNetworkReply *reply, Handler handler, Reader reader)
{
    // However slowly an answer trickles in, it ends by the deadline.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(deadlineMs());
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes)
            reply->abort();
    });
    // Taken as it arrives, so the end does not copy the whole answer at once.
    auto received = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received] {
        if (received->size() + reply->bytesAvailable() > kMaxAnswerBytes) {
            reply->abort();
            return;
        }
        if (received->isEmpty()) {
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (declared > 0 && declared <= kMaxAnswerBytes)
                received->reserve(qsizetype(declared));
        }
        *received += reply->readAll();
    });
    // The reply belongs to this object, so a closed sheet drops its answer unheard.
    connect(reply, &QNetworkReply::finished, this, [this, reply, received, handler = std::move(handler), reader = std::move(reader)]() {
        reply->deleteLater();
        QVShareAnswer a;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        a.answered = status.isValid() && reply->error() != QNetworkReply::OperationCanceledError
                     && reply->error() != QNetworkReply::TimeoutError;
        a.httpStatus = status.toInt();
        if (!a.answered) {
            a.errorText = kLoadFailed;
            a.mayHaveArrived = !neverSent(reply->error());
            if (handler)
                handler(a);
            return;
        }
        // A large answer is read off the UI thread, so the sheet (and its close button) keeps answering.
        QByteArray body = std::move(*received);
        *received = QByteArray();
        body += reply->readAll();
        QPointer<QVShareRequest> self(this);
        QThreadPool::globalInstance()->start([self, body, a, handler, reader]() {
            QVShareAnswer parsed = a;
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
            parsed.isJson = err.error == QJsonParseError::NoError && doc.isObject();
            if (parsed.isJson)
                parsed.json = doc.object();
            if (parsed.isJson && reader)
                parsed.record = reader(parsed);
            // Back on the UI thread; the request may be gone by then, the application is not.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, parsed = std::move(parsed), handler]() mutable {
                    if (self && handler)
                        handler(parsed);
                    // A large document is freed where it was made, off the UI thread.
                    QThreadPool::globalInstance()->start([doomed = std::move(parsed)] {});
                },
                Qt::QueuedConnection);
        });
    });
}
