#pragma once
#include "Platform/Foundation/OrderedMap.h"
#include "Platform/Network/HttpClient.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// Thin wrapper over the HTTP client: user agent, time-out, retry and headers on every request,
// each outcome reduced to one text.
class JHttpRequest : public QObject
{
    Q_OBJECT
public:
    using HeaderSource = std::function<QVariantMap()>;
    using Complete = std::function<void(const QString &body)>;
    using Failed = std::function<void(const QString &text)>;
    // The body and what it reads as JSON (an object or an array, else undefined).
    using Decoded = std::function<void(const QString &body, const QJsonValue &json)>;

    static JHttpRequest *defaultJHttpRequest();
    void setJhttpRequestDataSourceBlock(HeaderSource source);
    // Where the headers may go. A request to any other address is not sent: it fails with
    // "网络异常", as one whose address is past the address cap does.
    void setHeaderHostCheck(std::function<bool(const QUrl &)> check);

    // Both return the started request (owned by the HTTP client; valid until it finishes), or
    // null when the address was refused (`failed` then runs on a later turn of the event loop).
    HttpRequest *asyncGetRequest(const QString &url, Complete complete, Failed failed);
    HttpRequest *asyncPostRequest(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                                  Complete complete, Failed failed);
    // The same, with the body read as JSON off the UI thread when it is large. A GET that writes
    // goes out at most once (HttpRequest::Delivery); a POST always does.
    HttpRequest *asyncGetJson(const QString &url, Decoded complete, Failed failed,
                              HttpRequest::Delivery delivery = HttpRequest::Delivery::MayRepeat);
    HttpRequest *asyncPostJson(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                               Decoded complete, Failed failed);
    // An object or an array; undefined when the text is empty or not JSON.
    static QJsonValue decodeJson(const QString &text);
    // The same of UTF-8 bytes; with a cap, each list directly under "data" keeps only its first
    // `listCap` entries (the rest is checked, never built).
    static QJsonValue decodeJson(const QByteArray &utf8, qsizetype listCap);

    // JSON requests started while one lives read each list of their answer's "data" only as far
    // as `cap` entries: for screens that show a bounded part of lists an answer may make huge.
    class ListHeadScope
    {
    public:
        explicit ListHeadScope(qsizetype cap);
        ~ListHeadScope();
        ListHeadScope(const ListHeadScope &) = delete;
        ListHeadScope &operator=(const ListHeadScope &) = delete;

    private:
        qsizetype m_previous;
    };

    // The list cap of the ListHeadScope in force (0: whole lists).
    static qsizetype listHeadCap();
    // What the header source gives now (empty without one): asked once for a request, so it may be
    // looked at before the request is sent with it.
    QVariantMap headerValues() const;
    // asyncGetJson with the header values asked for it (headerValues()).
    HttpRequest *asyncGetJson(const QString &url, const QVariantMap &headerValues, Decoded complete, Failed failed);

    // Adds the header source's entries whose value is text; others are skipped.
    void addHeadersInRequest(HttpHeaderList &headers) const;
    void addHeadersInRequest(HttpHeaderList &headers, const QVariantMap &values) const;

    // A legal URL text: characters that may not stand in a URL are percent-escaped (UTF-8),
    // existing escapes and the delimiters stay as they are.
    static QString escapedUrl(const QString &url);
    // A parameter value as plain text (a number as its decimal text).
    static QString paramText(const QVariant &value);

private:
    JHttpRequest();
    bool refused(const QUrl &url, const Failed &failed) const;
    // True (and `failed` runs on a later turn) for an address past the cap.
    static bool overlong(const QString &url, const Failed &failed);
    static void failLater(const Failed &failed);
    HttpRequest *get(const QString &url, HttpRequest::Handler handler, HttpRequest::Reader reader, const Failed &failed,
                     const QVariantMap *headerValues = nullptr,
                     HttpRequest::Delivery delivery = HttpRequest::Delivery::MayRepeat);
    HttpRequest *post(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                      HttpRequest::Handler handler, HttpRequest::Reader reader, const Failed &failed);
    HeaderSource m_source;
    std::function<bool(const QUrl &)> m_hostCheck;
};
