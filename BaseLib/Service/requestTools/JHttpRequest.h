#pragma once
#include "Platform/Foundation/OrderedMap.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class HttpRequest;

// Thin wrapper over the HTTP client: user agent, time-out, retry and headers on every request,
// each outcome reduced to one text.
class JHttpRequest : public QObject
{
    Q_OBJECT
public:
    using HeaderSource = std::function<QVariantMap()>;
    using Complete = std::function<void(const QString &body)>;
    using Failed = std::function<void(const QString &text)>;

    static JHttpRequest *defaultJHttpRequest();
    void setJhttpRequestDataSourceBlock(HeaderSource source);

    // Both return the started request (owned by the HTTP client; valid until it finishes).
    HttpRequest *asyncGetRequest(const QString &url, Complete complete, Failed failed);
    HttpRequest *asyncPostRequest(const QString &url, const OrderedMap &parameters, const OrderedMap &filePaths,
                                  Complete complete, Failed failed);

private:
    JHttpRequest();
    HeaderSource m_source;
};
