#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QJsonValue>
#include <QObject>
#include <QRecursiveMutex>
#include <functional>

// Turns a server action into one GET with a query or one form POST and decodes the answer as JSON.
class RequestNewService : public QObject
{
    Q_OBJECT
public:
    // `value` is the decoded JSON, or undefined when a GET answer was empty or not JSON.
    using Success = std::function<void(const QJsonValue &value)>;
    using Faild = std::function<void(const QString &text)>;

    static RequestNewService *defaultService();

    // Exactly one of success and faild runs, once, on the main thread.
    void doRequestWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                               Success success, Faild faild);

    // The GET address: href plus the parameters, each key and value percent-encoded.
    static QString queryUrl(const QString &href, const BXParamDic &params);

private:
    RequestNewService();
    QRecursiveMutex m_lock;
};
