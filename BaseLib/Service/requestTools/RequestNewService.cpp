#include "BaseLib/Service/requestTools/RequestNewService.h"

#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include <QJsonDocument>
#include <QMutexLocker>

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

void RequestNewService::doRequestWithBXAction(const BXActionPtr &action, const BXParamDic &params,
                                              const BXParamDic &files, Success success, Faild faild)
{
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
                });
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
