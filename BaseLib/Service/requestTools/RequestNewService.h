#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <functional>
#include <memory>

class HttpRequest;

// Turns a server action into one GET with a query or one form POST and decodes the answer as JSON.
// A write (an action whose effect is not a read) goes out at most once, whatever its method.
class RequestNewService : public QObject
{
    Q_OBJECT
public:
    // `value` is the decoded JSON, or undefined when a GET answer was empty or not JSON.
    using Success = std::function<void(const QJsonValue &value)>;
    using Faild = std::function<void(const QString &text)>;

    static RequestNewService *defaultService();

    // Exactly one of success and faild runs, once, on the main thread. A read asked while an
    // identical one is on its way (the same address, token and list cap, with no write accepted
    // between them) is that one: both callers get its answer, each to read for itself. A caller
    // whose owner (BXReads::OwnerScope) is gone by then gets nothing, as a cancelled read.
    void doRequestWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                               Success success, Faild faild);
    // Reads on their way that callers share (tests).
    int sharedReadsInFlight() const { return int(m_reads.size()); }

    // The GET address: href plus the parameters, each key and value percent-encoded.
    static QString queryUrl(const QString &href, const BXParamDic &params);

private:
    RequestNewService();
    struct Caller {
        QPointer<QObject> owner;
        bool owned = false;
        Success success;
        Faild faild;
        bool alive() const { return !owned || owner; }
    };
    struct SharedRead {
        QString key;
        QString url;
        QList<Caller> callers;
        QPointer<HttpRequest> request;
        bool answered = false;
    };
    using SharedReadPtr = std::shared_ptr<SharedRead>;
    static QString readKey(const QString &url, const QVariantMap &headerValues);
    // Joins the read of `url` on its way, or starts it, for `callers`.
    void joinOrStart(const QString &url, const QVariantMap &headerValues, const QList<Caller> &callers);
    void startShared(const SharedReadPtr &read, const QVariantMap &headerValues);
    // Hands the outcome to every caller still there, in the order they asked.
    void answerShared(const std::weak_ptr<SharedRead> &weak, const std::function<void(const Caller &)> &hand);
    // The request went without an answer (its first caller's screen went): asked again for the others.
    void endedShared(const std::weak_ptr<SharedRead> &weak);
    void forget(const SharedReadPtr &read);
    QRecursiveMutex m_lock;
    QHash<QString, SharedReadPtr> m_reads;
};
