#include "BaseLib/Service/requestTools/RequestNewService.h"

#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QThread>

namespace {
const QString kServiceFailure = QStringLiteral("请求服务器异常");
}

RequestNewService::RequestNewService() = default;

RequestNewService *RequestNewService::defaultService()
{
    static RequestNewService *instance = new RequestNewService();
    return instance;
}

QString RequestNewService::queryUrl(const QString &href, const BXParamDic &params)
{
    // Keys and values are encoded one by one, so "&", "=", "#", "+" or "%" inside a value
    // reach the service as they were rather than splitting the query.
    // The parameters belong to the query, before any "#fragment" of the href.
    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    QString url = hash < 0 ? href : href.left(hash);
    const QString fragment = hash < 0 ? QString() : href.mid(hash);
    for (const auto &p : params.items()) {
        url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        url += QString::fromLatin1(HttpClient::formEncode(p.first)) + QLatin1Char('=') +
               QString::fromLatin1(HttpClient::formEncode(JHttpRequest::paramText(p.second)));
    }
    return url + fragment;
}

QString RequestNewService::readKey(const QString &url, const QVariantMap &headerValues)
{
    // What makes two reads one: the address, who asks (the token), how much of its lists is read,
    // and the writes accepted before it (a read asked after a write must see it).
    return url + QLatin1Char('\n') + headerValues.value(QStringLiteral("Token")).toString()
           + QLatin1Char('\n') + QString::number(JHttpRequest::listHeadCap()) + QLatin1Char('\n')
           + QString::number(BXReads::writesAccepted());
}

void RequestNewService::startShared(const SharedReadPtr &read, const QVariantMap &headerValues)
{
    read->answered = false;
    const std::weak_ptr<SharedRead> weak = read;
    QMutexLocker locker(&m_lock);
    HttpRequest *request = JHttpRequest::defaultJHttpRequest()->asyncGetJson(
        read->url, headerValues,
        [this, weak](const QString &, const QJsonValue &json) {
            answerShared(weak, [&json](const Caller &c) {
                if (c.success)
                    c.success(json);
            });
        },
        [this, weak](const QString &text) {
            answerShared(weak, [&text](const Caller &c) {
                if (c.faild)
                    c.faild(text);
            });
        });
    read->request = request;
    // A refused address fails on a later turn, through the failure above.
    if (request)
        connect(request, &HttpRequest::finished, this, [this, weak] { endedShared(weak); });
}

void RequestNewService::forget(const SharedReadPtr &read)
{
    const auto it = m_reads.constFind(read->key);
    if (it != m_reads.constEnd() && *it == read)
        m_reads.erase(it);
}

void RequestNewService::answerShared(const std::weak_ptr<SharedRead> &weak, const std::function<void(const Caller &)> &hand)
{
    const SharedReadPtr read = weak.lock();
    if (!read || read->answered)
        return;
    read->answered = true;
    // A read asked from here on goes out anew (a caller may ask again as it handles this answer).
    forget(read);
    const QList<Caller> callers = std::exchange(read->callers, {});
    for (const Caller &c : callers)
        if (c.alive())
            hand(c);
}

void RequestNewService::endedShared(const std::weak_ptr<SharedRead> &weak)
{
    const SharedReadPtr read = weak.lock();
    if (!read || read->answered)
        return;
    read->answered = true;
    forget(read);
    QList<Caller> waiting;
    for (const Caller &c : std::as_const(read->callers))
        if (c.alive())
            waiting << c;
    read->callers.clear();
    if (waiting.isEmpty())
        return;
    // Cancelled with its first caller (whose screen went) while others wait for it: theirs goes out
    // again, once the cancelling is over.
    const QString url = read->url;
    QMetaObject::invokeMethod(
        this, [this, url, waiting] { joinOrStart(url, JHttpRequest::defaultJHttpRequest()->headerValues(), waiting); },
        Qt::QueuedConnection);
}

void RequestNewService::joinOrStart(const QString &url, const QVariantMap &headerValues, const QList<Caller> &callers)
{
    const QString key = readKey(url, headerValues);
    if (const SharedReadPtr joined = m_reads.value(key)) {
        joined->callers << callers;
        return;
    }
    auto read = std::make_shared<SharedRead>();
    read->key = key;
    read->url = url;
    read->callers = callers;
    m_reads.insert(key, read);
    startShared(read, headerValues);
}

void RequestNewService::doRequestWithBXAction(const BXActionPtr &action, const BXParamDic &params,
                                              const BXParamDic &files, Success success, Faild faild)
{
    // Reads asked on the main thread are shared while they are on their way.
    if (action && action->method() == QLatin1String("GET") && BXWrites::effectOf(action->rel()) == BXWrites::Effect::Read
        && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Asked once: the request that goes out carries what its key was made of.
        joinOrStart(queryUrl(action->href(), params), JHttpRequest::defaultJHttpRequest()->headerValues(),
                    {Caller{BXReads::currentOwner(), BXReads::hasOwner(), std::move(success), std::move(faild)}});
        return;
    }
    bool refused = false;
    {
        QMutexLocker locker(&m_lock);
        const QString method = action ? action->method() : QString();
        if (method == QLatin1String("GET")) {
            JHttpRequest::defaultJHttpRequest()->asyncGetJson(
                queryUrl(action->href(), params),
                [success](const QString &, const QJsonValue &json) {
                    if (success)
                        success(json);
                },
                [faild](const QString &text) {
                    if (faild)
                        faild(text);
                },
                // A GET that writes (a recommendation) goes out once, like a POST.
                BXWrites::effectOf(action->rel()) == BXWrites::Effect::Read ? HttpRequest::Delivery::MayRepeat
                                                                           : HttpRequest::Delivery::AtMostOnce);
        } else if (method == QLatin1String("POST")) {
            JHttpRequest::defaultJHttpRequest()->asyncPostJson(
                action->href(), params, files,
                [success, faild](const QString &body, const QJsonValue &v) {
                    if (!v.isUndefined()) {
                        if (success)
                            success(v);
                    } else if (faild) {
                        faild(body);
                    }
                },
                [faild](const QString &text) {
                    if (faild)
                        faild(text);
                });
        } else {
            refused = true;
        }
    }
    // Outside the lock: the callback may well start the next request.
    if (refused && faild)
        faild(kServiceFailure);
}
