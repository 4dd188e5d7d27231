#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include "Platform/Foundation/DebugLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
// Reduces an outcome to `complete` with the answer (status 200) or `failed` with one text.
HttpRequest::Handler reduce(std::function<void(const HttpResponse &)> complete, JHttpRequest::Failed failed)
{
    return [complete = std::move(complete), failed = std::move(failed)](const HttpResponse &r) {
        // Any status but 200 is reported by its status line, whatever the body holds.
        if (r.answered && r.statusCode != 200) {
            if (failed)
                failed(r.statusLine);
        } else if (r.ok()) {
            if (complete)
                complete(r);
        } else if (failed) {
            failed(r.errorText);
        }
    };
}

std::function<void(const HttpResponse &)> plain(JHttpRequest::Complete complete)
{
    return [complete = std::move(complete)](const HttpResponse &r) {
        if (complete)
            complete(r.text);
    };
}

std::function<void(const HttpResponse &)> decoded(JHttpRequest::Decoded complete)
{
    return [complete = std::move(complete)](const HttpResponse &r) {
        if (complete)
            complete(r.text, r.digest.value<QJsonValue>());
    };
}

// Runs where the client reads the body (a worker thread for a large one).
void readJson(HttpResponse &r) { r.digest = QVariant::fromValue(JHttpRequest::decodeJson(r.text)); }
}

QJsonValue JHttpRequest::decodeJson(const QString &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

JHttpRequest::JHttpRequest() = default;

JHttpRequest *JHttpRequest::defaultJHttpRequest()
{
    static JHttpRequest *instance = new JHttpRequest();
    return instance;
}

void JHttpRequest::setJhttpRequestDataSourceBlock(HeaderSource source) { m_source = std::move(source); }

void JHttpRequest::setHeaderHostCheck(std::function<bool(const QUrl &)> check) { m_hostCheck = std::move(check); }

bool JHttpRequest::refused(const QUrl &url, const Failed &failed) const
{
    // The token and device facts go to the service only, whoever built the action.
    if (!m_source || !m_hostCheck || m_hostCheck(url))
        return false;
    BXLog(QStringLiteral("request refused: %1 is not a host of the service").arg(url.host()));
    QMetaObject::invokeMethod(qApp, [failed] {
        if (failed)
            failed(QStringLiteral("网络异常"));
    }, Qt::QueuedConnection);
    return true;
}

void JHttpRequest::addHeadersInRequest(HttpHeaderList &headers) const
{
    if (!m_source)
        return;
    // Asked anew for every request, so each carries the token and device facts of its moment.
    const QVariantMap dic = m_source();
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            continue;
        const QByteArray value = it.value().toString().toUtf8();
        // A value that could end the header line is not sent at all.
        if (std::any_of(value.cbegin(), value.cend(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; }))
            continue;
        headers.append({it.key().toUtf8(), value});
    }
}

QString JHttpRequest::escapedUrl(const QString &url)
{
    return QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

QString JHttpRequest::paramText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QJsonValue: {
        const QJsonValue j = value.toJsonValue();
        if (j.isString())
            return j.toString();
        return j.isDouble() || j.isBool() ? paramText(j.toVariant()) : QString();
    }
    default:
        return value.toString();
    }
}

HttpRequest *JHttpRequest::get(const QString &url, HttpRequest::Handler handler, HttpRequest::Reader reader,
                               const Failed &failed)
{
    const QString escaped = escapedUrl(url);
    BXLog(escaped);
    if (refused(QUrl(escaped), failed))
        return nullptr;
    HttpHeaderList headers;
    addHeadersInRequest(headers);
    return HttpClient::shared()->get(QUrl(escaped), headers, std::move(handler), std::move(reader));
}

HttpRequest *JHttpRequest::post(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                                HttpRequest::Handler handler, HttpRequest::Reader reader, const Failed &failed)
{
    const QString escaped = escapedUrl(url);
    BXLog(escaped);
    if (refused(QUrl(escaped), failed))
        return nullptr;
    QList<QPair<QString, QString>> fields;
    for (const auto &p : parameters.items())
        fields.append({p.first, paramText(p.second)});
    QList<HttpFilePart> files;
    for (const auto &p : filePaths.items()) {
        const QString path = p.second.toString();
        BXLog(QStringLiteral("-------key:%1,value:%2").arg(p.first, path));
        files.append({p.first, path});
    }
    HttpHeaderList headers;
    addHeadersInRequest(headers);
    return HttpClient::shared()->postForm(QUrl(escaped), fields, files, headers, std::move(handler), std::move(reader));
}

HttpRequest *JHttpRequest::asyncGetRequest(const QString &url, Complete complete, Failed failed)
{
    return get(url, reduce(plain(std::move(complete)), failed), {}, failed);
}

HttpRequest *JHttpRequest::asyncPostRequest(const QString &url, const OrderedMap &parameters,
                                            const OrderedMap &filePaths, Complete complete, Failed failed)
{
    return post(url, parameters, filePaths, reduce(plain(std::move(complete)), failed), {}, failed);
}

HttpRequest *JHttpRequest::asyncGetJson(const QString &url, Decoded complete, Failed failed)
{
    return get(url, reduce(decoded(std::move(complete)), failed), readJson, failed);
}

HttpRequest *JHttpRequest::asyncPostJson(const QString &url, const OrderedMap &parameters,
                                         const OrderedMap &filePaths, Decoded complete, Failed failed)
{
    return post(url, parameters, filePaths, reduce(decoded(std::move(complete)), failed), readJson, failed);
}
