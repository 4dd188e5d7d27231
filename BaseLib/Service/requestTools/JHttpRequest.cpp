/*
 * Builds the service's GET and POST requests, sends them through the shared HTTP client, and
 * reduces each outcome to one completion or one failure text. Each request first passes its checks
 * in order: the address length (raw, then escaped), then the host check that guards where header
 * values may go. A refused request returns null and fails on a later event-loop turn. Header
 * values come from the header source once per request, and values holding control characters are
 * dropped. JSON requests attach a reader that decodes the body where the client reads it, cutting
 * lists to the ListHeadScope cap in force when the request was started.
 */
#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include "Platform/Foundation/DebugLog.h"
#include "BaseLib/Service/requestTools/JsonListHeads.h"
#include "Platform/Network/BoundedDownload.h"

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
    // An answered non-200 fails by its status line before ok() is asked, so a 500 carrying a JSON
    // body never reaches `complete`. Anything else is settled by ok(), failing with the client's
    // error text. A missing handler makes its branch do nothing.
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
            complete(r.text, r.digest.isValid() ? r.digest.value<QJsonValue>() : QJsonValue(QJsonValue::Undefined));
    };
}

// The list cap of the ListHeadScope in force (0: whole lists).
qsizetype g_listCap = 0;

// Runs where the client reads the body (a worker thread for a large one), before its text is
// decoded: a JSON answer needs no text, so neither its text nor its body outlives this.
HttpRequest::Reader jsonReader()
{
    // The cap is captured by value when the reader is built, that is, when the request starts. A
    // scope that ends before the body arrives therefore does not change how the body is cut.
    return [cap = g_listCap](HttpResponse &r) {
        const QByteArray charset = HttpClient::charsetOf(HttpClient::headerValue(r.headers, "Content-Type")).toLower();
        // A body declared UTF-8, or declaring no charset, is parsed as it is. Any other charset is
        // decoded to text and re-encoded as UTF-8, because decodeJson takes UTF-8 bytes.
        const bool utf8 = charset.isEmpty() || charset == "utf-8" || charset == "utf8";
        const QJsonValue json = JHttpRequest::decodeJson(utf8 ? r.body : HttpClient::decodeText(r).toUtf8(), cap);
        if (json.isUndefined())
            return; // the text is kept: a POST's failure shows it
        // Emptying the body once the value is stored as the digest lets the bytes go as soon as
        // the reader returns.
        r.digest = QVariant::fromValue(json);
        r.body = QByteArray();
    };
}
}

// Scopes nest: each saves the cap in force and its destructor restores it, so they must end in
// reverse order of creation, as stack objects do.
JHttpRequest::ListHeadScope::ListHeadScope(qsizetype cap)
    : m_previous(g_listCap)
{
    g_listCap = cap;
}

JHttpRequest::ListHeadScope::~ListHeadScope() { g_listCap = m_previous; }

qsizetype JHttpRequest::listHeadCap() { return g_listCap; }

QVariantMap JHttpRequest::headerValues() const
{
    return m_source ? m_source() : QVariantMap();
}

QJsonValue JHttpRequest::decodeJson(const QByteArray &utf8, qsizetype listCap)
{
    if (utf8.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QByteArray text = utf8;
    // With a cap, the scanner both checks the text and trims it, and text it finds malformed is
    // Undefined here. Example: cap 2 on {"data":{"list":[1,2,3]}} parses as
    // {"data":{"list":[1,2]}}.
    if (listCap > 0) {
        bool ok = false;
        text = JsonListHeads::cut(utf8, listCap, &ok);
        if (!ok)
            return QJsonValue(QJsonValue::Undefined);
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    // Only an object or an array counts as an answer; anything else gives Undefined.
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue JHttpRequest::decodeJson(const QString &text) { return decodeJson(text.toUtf8(), 0); }

JHttpRequest::JHttpRequest() = default;

JHttpRequest *JHttpRequest::defaultJHttpRequest()
{
    // Created on the first call and never deleted.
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
    // Reached only when both a header source and a host check are set and the check rejects the
    // host. Without a source no headers would go anywhere, so nothing is refused.
    BXLog(QStringLiteral("request refused: %1 is not a host of the service").arg(url.host()));
    failLater(failed);
    return true;
}

bool JHttpRequest::overlong(const QString &url, const Failed &failed)
{
    // An address past the cap came from a hostile launch document or answer: it is neither
    // parsed nor sent, as for the launch address and web pages.
    if (BoundedDownload::addressLengthOk(url))
        return false;
    BXLog(QStringLiteral("request refused: an address of %1 characters").arg(url.size()));
    failLater(failed);
    return true;
}

void JHttpRequest::failLater(const Failed &failed)
{
    // Queued on the application object so `failed` never runs inside the call that started the
    // request: the caller first sees null returned, then the failure.
    QMetaObject::invokeMethod(qApp, [failed] {
        if (failed)
            failed(QStringLiteral("网络异常"));
    }, Qt::QueuedConnection);
}

void JHttpRequest::addHeadersInRequest(HttpHeaderList &headers) const
{
    // Without a source nothing is added. The explicit-values overload below also adds nothing in
    // that case.
    if (!m_source)
        return;
    // Asked anew for every request, so each carries the token and device facts of its moment.
    addHeadersInRequest(headers, m_source());
}

void JHttpRequest::addHeadersInRequest(HttpHeaderList &headers, const QVariantMap &dic) const
{
    if (!m_source)
        return;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        // Only values of type QString are sent; a number or a bool in the map is skipped, not
        // converted.
        if (it.value().typeId() != QMetaType::QString)
            continue;
        // The check runs on the UTF-8 bytes, so bytes of non-ASCII text (0x80 and above) pass.
        const QByteArray value = it.value().toString().toUtf8();
        // A value that could end the header line is not sent at all.
        if (std::any_of(value.cbegin(), value.cend(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; }))
            continue;
        headers.append({it.key().toUtf8(), value});
    }
}

QString JHttpRequest::escapedUrl(const QString &url)
{
    // TolerantMode accepts common slips such as a bare space, and FullyEncoded percent-escapes
    // them; for example "a b" becomes "a%20b".
    return QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

QString JHttpRequest::paramText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole values below 9e15 print as integers: 12.0 gives "12", while 12.5 gives "12.5"
        // through 15 significant digits. The bound keeps the qint64 cast exact, since doubles hold
        // integers exactly up to 2^53 (about 9.007e15).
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
        // A JSON number or bool goes back through this switch as a double or a bool; null, arrays
        // and objects give an empty string.
        return j.isDouble() || j.isBool() ? paramText(j.toVariant()) : QString();
    }
    default:
        // Other types use QVariant's own text conversion: an int 7 gives "7", and a type without a
        // conversion gives an empty string.
        return value.toString();
    }
}

HttpRequest *JHttpRequest::get(const QString &url, HttpRequest::Handler handler, HttpRequest::Reader reader,
                               const Failed &failed, const QVariantMap *headerValues, HttpRequest::Delivery delivery)
{
    if (overlong(url, failed))
        return nullptr;
    // Checked again after escaping, since escaping lengthens the text (each escaped byte becomes
    // three characters).
    const QString escaped = escapedUrl(url);
    if (overlong(escaped, failed))
        return nullptr;
    BXLog(escaped);
    if (refused(QUrl(escaped), failed))
        return nullptr;
    HttpHeaderList headers;
    // Values the caller already took through headerValues() are sent as given, so the request
    // carries exactly what the caller looked at; otherwise the source is asked now.
    if (headerValues)
        addHeadersInRequest(headers, *headerValues);
    else
        addHeadersInRequest(headers);
    return HttpClient::shared()->get(QUrl(escaped), headers, std::move(handler), std::move(reader), delivery);
}

HttpRequest *JHttpRequest::post(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                                HttpRequest::Handler handler, HttpRequest::Reader reader, const Failed &failed)
{
    if (overlong(url, failed))
        return nullptr;
    const QString escaped = escapedUrl(url);
    if (overlong(escaped, failed))
        return nullptr;
    BXLog(escaped);
    if (refused(QUrl(escaped), failed))
        return nullptr;
    QList<QPair<QString, QString>> fields;
    // Fields keep the OrderedMap's order, each value turned to text by paramText.
    for (const auto &p : parameters.items())
        fields.append({p.first, paramText(p.second)});
    QList<HttpFilePart> files;
    for (const auto &p : filePaths.items()) {
        const QString path = p.second.toString();
        BXLog(QStringLiteral("-------key:%1,value:%2").arg(p.first, path));
        files.append({p.first, path});
    }
    // POST has no explicit-values variant, so the source is always asked here.
    HttpHeaderList headers;
    addHeadersInRequest(headers);
    return HttpClient::shared()->postForm(QUrl(escaped), fields, files, headers, std::move(handler), std::move(reader));
}

HttpRequest *JHttpRequest::asyncGetRequest(const QString &url, Complete complete, Failed failed)
{
    // No reader is passed, so the client decodes the body to text itself.
    return get(url, reduce(plain(std::move(complete)), failed), {}, failed);
}

HttpRequest *JHttpRequest::asyncPostRequest(const QString &url, const OrderedMap &parameters,
                                            const OrderedMap &filePaths, Complete complete, Failed failed)
{
    return post(url, parameters, filePaths, reduce(plain(std::move(complete)), failed), {}, failed);
}

HttpRequest *JHttpRequest::asyncGetJson(const QString &url, Decoded complete, Failed failed,
                                        HttpRequest::Delivery delivery)
{
    return get(url, reduce(decoded(std::move(complete)), failed), jsonReader(), failed, nullptr, delivery);
}

HttpRequest *JHttpRequest::asyncGetJson(const QString &url, const QVariantMap &headerValues, Decoded complete, Failed failed)
{
    // This overload always uses the default delivery, MayRepeat.
    return get(url, reduce(decoded(std::move(complete)), failed), jsonReader(), failed, &headerValues);
}

HttpRequest *JHttpRequest::asyncPostJson(const QString &url, const OrderedMap &parameters,
                                         const OrderedMap &filePaths, Decoded complete, Failed failed)
{
    return post(url, parameters, filePaths, reduce(decoded(std::move(complete)), failed), jsonReader(), failed);
}
