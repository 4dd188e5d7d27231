#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// What the request headers need to know of the device at the moment a request is built.
// The device-information singleton fills it; until then headers carry empty values.
struct BXHeaderFacts {
    QString token;
    bool hasLocation = false;
    double longitude = 0;
    double latitude = 0;
    QString os_version;
    QString carrier;
    QString uuid;
    QString access_model;
    bool hasOsVersion = false, hasCarrier = false, hasUuid = false;
    double screenWidth = 0;  // points
    double screenHeight = 0; // points
};

// The one door to the server: keeps the launch record, finds actions by rel,
// runs every request and reduces it to exactly one callback.
class BXApiHelper : public QObject
{
    Q_OBJECT
public:
    static BXApiHelper *defaultBXApiHelper();
    // The API version every request and web page announces.
    static constexpr const char *kApiVersion = "v1.4.0";

    static BXActionPtr actionWithRel(const QString &rel, const QList<BXActionPtr> &dataArray);
    // Header name -> value; built anew for every request.
    static QVariantMap httpHederDic();

    BXLunchPtr bxLunch() const { return m_bxLunch; }
    void setBxLunch(BXLunchPtr lunch) { m_bxLunch = std::move(lunch); }

    void requestWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                             BXSuccessBlock success, BXSysFailureBlock bxSysFailure, BXHttpFailureBlock httpFailure,
                             BXResInfoHook getResInfo = {}, BXParseHook getParseModel = {});
    BXResPtr resFromApiResponseDic(const QJsonValue &response, const BXSysFailureBlock &bxSysFailure,
                                   const BXHttpFailureBlock &httpFailure);

    void apiLunchWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                              BXSuccessBlock success, BXSysFailureBlock bxSysFailure, BXHttpFailureBlock httpFailure);

#define BX_TYPED_REQUEST(name)                                                                                  \
    void name(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,                      \
              BXSuccessBlock success, BXSysFailureBlock bxSysFailure, BXHttpFailureBlock httpFailure);
#include "BaseLib/Service/requestTools/BXApiTypedRequests.def"
#undef BX_TYPED_REQUEST

    // Seams filled by later layers.
    static void setHeaderFactsSource(std::function<BXHeaderFacts()> source);
    // Receives the router order for html5.error after a negative sys_status.
    static void setRouterHook(std::function<void(const QJsonObject &order)> hook);
    // The host of the first launch stage, e.g. "http://127.0.0.1:8642".
    static QString versionHost();
    static void setVersionHost(const QString &host);

    // The one rule of "own" for web pages, the page bridge and every request's headers: an http or
    // https address of the launch base address's origin (scheme, parsed host and port, the default
    // port of the scheme when none is named) or of a dot-bounded subdomain of its host under the
    // same scheme and port. Another port or scheme of the same host is another server.
    static bool isOwnOrigin(const QUrl &url);
    // Where a request may go with the headers: the own origin, or the version host's origin (with
    // its subdomains) that serves the launch document before the base address is known.
    static bool isServiceAddress(const QUrl &url);
    // `url` is of `origin`'s scheme and port, on its host or a dot-bounded subdomain of it.
    static bool sameOrigin(const QUrl &url, const QUrl &origin);

private:
    BXApiHelper();
    BXLunchPtr m_bxLunch;
};
