#include "ShareExtension/QVShareRequest.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
int &timeoutSetting()
{
    static int ms = 20000;
    return ms;
}
const QString kLoadFailed = QStringLiteral("加载失败");
}

int QVShareAnswer::sysStatus() const { return json.value(QStringLiteral("sys_status")).toVariant().toInt(); }
int QVShareAnswer::apiStatus() const { return json.value(QStringLiteral("api_status")).toVariant().toInt(); }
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

void QVShareRequest::get(const QUrl &url, const QList<QPair<QString, QString>> &query, const QString &token,
                         Handler handler)
{
    QUrl target = url;
    if (!query.isEmpty())
        target.setQuery(QString::fromLatin1(formBody(query)), QUrl::StrictMode);
    QNetworkRequest req(target);
    req.setRawHeader("Token", token.toUtf8());
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(timeoutMs());
    start(m_nam->get(req), std::move(handler));
}

void QVShareRequest::postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, const QString &token,
                              Handler handler)
{
    QNetworkRequest req(url);
    req.setRawHeader("Token", token.toUtf8());
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(timeoutMs());
    start(m_nam->post(req, formBody(fields)), std::move(handler));
}

void QVShareRequest::start(QNetworkReply *reply, Handler handler)
{
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes)
            reply->abort();
    });
    // The reply belongs to this object, so a closed sheet drops its answer unheard.
    connect(reply, &QNetworkReply::finished, this, [reply, handler = std::move(handler)]() {
        reply->deleteLater();
        QVShareAnswer a;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        a.answered = status.isValid() && reply->error() != QNetworkReply::OperationCanceledError
                     && reply->error() != QNetworkReply::TimeoutError;
        a.httpStatus = status.toInt();
        if (a.answered) {
            const QByteArray body = reply->readAll();
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
            a.isJson = err.error == QJsonParseError::NoError && doc.isObject();
            if (a.isJson)
                a.json = doc.object();
        } else {
            a.errorText = kLoadFailed;
        }
        if (handler)
            handler(a);
    });
}
