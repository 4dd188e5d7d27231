/*
 * Turns service actions into HTTP requests and JSON answers into BXRes results. It builds the
 * Token and X-Device-Info headers from a pluggable BXHeaderFacts source and hands every write to
 * BXOutbox. For reads, it records the read with BXReads, unpacks the answer, lets BXUnknownWrites
 * settle unanswered writes and replays later writes over the result. It also runs the two-stage
 * launch, keeping the second stage's BXLunch for the error route. It decides which URLs count as
 * the service's own, so the HTTP wrapper attaches headers only to them.
 */
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"

#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {
const QString kNoAction = QStringLiteral("网络异常");
const QString kBadData = QStringLiteral("服务器数据异常");
const QString kDefaultVersionHost = QStringLiteral("http://127.0.0.1:8642");

// The header source, router hook and version host override are function-local statics shared by
// every call; each stays empty until its setter runs.
std::function<BXHeaderFacts()> &factsSource()
{
    static std::function<BXHeaderFacts()> s;
    return s;
}
std::function<void(const QJsonObject &)> &routerHook()
{
    static std::function<void(const QJsonObject &)> h;
    return h;
}
QString &versionHostOverride()
{
    static QString h;
    return h;
}

// Six-decimal fixed text: for example, 116.4 becomes "116.400000".
QString fixed(double v) { return QString::asprintf("%f", v); }

bool webScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int effectivePort(const QUrl &url)
{
    // A URL without a port counts as 443 for https and 80 otherwise, so an explicit default port
    // and no port compare equal.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}
}

BXApiHelper::BXApiHelper() = default;

BXApiHelper *BXApiHelper::defaultBXApiHelper()
{
    // Creating the client is the one moment the wrapper's header source is installed.
    static BXApiHelper *instance = [] {
        auto *h = new BXApiHelper();
        JHttpRequest::defaultJHttpRequest()->setJhttpRequestDataSourceBlock([] { return httpHederDic(); });
        JHttpRequest::defaultJHttpRequest()->setHeaderHostCheck([](const QUrl &url) { return isServiceAddress(url); });
        return h;
    }();
    return instance;
}

BXActionPtr BXApiHelper::actionWithRel(const QString &rel, const QList<BXActionPtr> &dataArray)
{
    // A null rel matches nothing, while an empty but non-null rel still matches an action whose
    // rel field is empty.
    if (rel.isNull())
        return nullptr;
    for (const BXActionPtr &a : dataArray)
        if (a && a->hasField(QStringLiteral("rel")) && a->rel() == rel)
            return a;
    return nullptr;
}

QVariantMap BXApiHelper::httpHederDic()
{
    // Without a facts source, every value comes from a default-constructed BXHeaderFacts.
    const BXHeaderFacts f = factsSource() ? factsSource()() : BXHeaderFacts();
    QJsonObject device;
    // The lng and lat keys are always present and are empty without a fix. os_version, carrier and
    // uuid are left out entirely when their flags are false.
    device.insert(QStringLiteral("lng"), f.hasLocation ? fixed(f.longitude) : QString());
    device.insert(QStringLiteral("lat"), f.hasLocation ? fixed(f.latitude) : QString());
    device.insert(QStringLiteral("os_type"), QStringLiteral("2"));
    if (f.hasOsVersion)
        device.insert(QStringLiteral("os_version"), f.os_version);
    if (f.hasCarrier)
        device.insert(QStringLiteral("carrier"), f.carrier);
    if (f.hasUuid)
        device.insert(QStringLiteral("uuid"), f.uuid);
    device.insert(QStringLiteral("network"), f.access_model);
    // Seconds since the epoch, taken when the header is built, so each request carries its own
    // time.
    device.insert(QStringLiteral("time"), QString::number(QDateTime::currentSecsSinceEpoch()));
    device.insert(QStringLiteral("version"), QStringLiteral("5"));
    device.insert(QStringLiteral("api_version"), QString::fromLatin1(kApiVersion));
    device.insert(QStringLiteral("screenwidth"), fixed(f.screenWidth));
    device.insert(QStringLiteral("screenheight"), fixed(f.screenHeight));

    QVariantMap dic;
    // A null token is sent as an empty string rather than left out, so the Token header is always
    // present.
    dic.insert(QStringLiteral("Token"), f.token.isNull() ? QString(QLatin1String("")) : f.token);
    dic.insert(QStringLiteral("X-Device-Info"),
               QString::fromUtf8(QJsonDocument(device).toJson(QJsonDocument::Compact)));
    return dic;
}

void BXApiHelper::requestWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                                      BXSuccessBlock success, BXSysFailureBlock bxSysFailure,
                                      BXHttpFailureBlock httpFailure, BXResInfoHook getResInfo,
                                      BXParseHook getParseModel)
{
    // No action means no request: httpFailure gets kNoAction and nothing else runs.
    if (!action) {
        if (httpFailure)
            httpFailure(kNoAction);
        return;
    }
    const QString rel = action->rel();
    // Every write passes the outbox: held back, kept, sent, settled and announced there.
    if (BXWrites::effectOf(rel) != BXWrites::Effect::Read) {
        BXOutbox::send(action, params, files,
                       {std::move(success), std::move(bxSysFailure), std::move(httpFailure), std::move(getResInfo),
                        std::move(getParseModel)});
        return;
    }
    // A read is told to whoever binds the reads going out now (a list, a screen being built), and
    // remembers how many writes were accepted before it: its answer gets the later ones on top.
    const BXReadKey key = BXReads::keyOf(rel, params, action->href(), action->params());
    BXReads::sent(key);
    // A read that brings nothing usable is told to whoever watches its owner's reads.
    const QPointer<QObject> owner = BXReads::currentOwner();
    // One its owner asks by itself: what comes back is handed over quietly.
    const bool quietly = BXReads::asksQuietly(owner);
    // Reports to the owner captured now; if that owner object is destroyed before the answer
    // arrives, the report is dropped.
    auto readFailed = [owner](const QString &text) {
        if (owner)
            BXReads::failed(owner, text);
    };
    // Wraps the caller's system-failure callback so a sys_status other than 1 also reaches the
    // owner's watchers.
    BXSysFailureBlock sysFailure = [bxSysFailure, readFailed](int status, const QString &info) {
        if (bxSysFailure)
            bxSysFailure(status, info);
        readFailed(info);
    };
    RequestNewService::defaultService()->doRequestWithBXAction(
        action, params, files,
        [this, success, sysFailure, httpFailure, getResInfo, getParseModel, rel, readKey = key, params,
         href = action->href(), readFailed, quietly](const QJsonValue &value) {
            // The guard lives until this handler returns, covering every callback it makes.
            const BXReads::QuietHanding handing(quietly);
            const auto failedAnswer = [&httpFailure, &readFailed](const QString &text) {
                if (httpFailure)
                    httpFailure(text);
                readFailed(text);
            };
            const BXResPtr res = resFromApiResponseDic(value, sysFailure, failedAnswer);
            // A null result (a non-object or empty answer) or a sys_status other than 1 has
            // already been reported by resFromApiResponseDic, so the handler stops.
            if (!res || !res->is_validation())
                return;
            const int apiStatus = res->api_status().statusValue();
            // The record asked for, with a state that is not of its type, is no answer to read.
            if (apiStatus == 1 && !BXUnknownWrites::statesOfTheirType(readKey, res->data())) {
                failedAnswer(kBadData);
                return;
            }
            // The hooks let a caller replace the info text and the parsed data; without them, the
            // raw info and data are used.
            const QString info = getResInfo ? getResInfo(res) : res->info();
            const BXData data = getParseModel ? getParseModel(res) : BXData(res->data());
            if (apiStatus == 1) {
                // What the service says settles a state whose last write got no answer, before anyone
                // draws it; a list that holds, or would hold, a new record whose answer never came
                // says whether it was made.
                BXUnknownWrites::readAccepted(readKey, res->data());
                BXUnknownWrites::listRead(readKey, params, href, res->data());
            }
            // success runs for every valid answer whatever api_status is; the steps after it
            // branch on that status.
            if (success)
                success(apiStatus, info, data);
            // Refused as a guest while Quiv holds an account whose last write is unsettled: who is signed in is asked.
            if (apiStatus != 1)
                BXCDataHelper::refusedAsGuest(rel, res->info());
            if (apiStatus == 1)
                // Asked before writes that were accepted since: it must not undo them.
                BXWrites::replaySince(readKey.asked);
            else
                readFailed(info);
        },
        [httpFailure, readFailed, quietly](const QString &text) {
            // On transport failure the same guard applies, then both the caller and the owner's
            // watchers are told.
            const BXReads::QuietHanding handing(quietly);
            if (httpFailure)
                httpFailure(text);
            readFailed(text);
        });
}

BXResPtr BXApiHelper::resFromApiResponseDic(const QJsonValue &response, const BXSysFailureBlock &bxSysFailure,
                                            const BXHttpFailureBlock &httpFailure)
{
    // A non-object answer or an empty object is reported as kBadData through httpFailure and
    // yields null, so callers check the pointer.
    if (!response.isObject() || response.toObject().isEmpty()) {
        if (httpFailure)
            httpFailure(kBadData);
        return nullptr;
    }
    BXResPtr res = BXRes::fromJson(response);
    // Whatever the answer says under "is_validation", the client decides it.
    res->setIs_validation(true);
    // Only sys_status 1 keeps the result valid; 0 or -1, for example, marks it invalid and passes
    // the status and info to bxSysFailure.
    const int sysStatus = res->sys_status().statusValue();
    if (sysStatus != 1) {
        res->setIs_validation(false);
        if (bxSysFailure)
            bxSysFailure(sysStatus, res->info());
        // A negative status also routes to the launch's html5.error action, but only once a
        // second-stage launch has stored m_bxLunch and a router hook is set.
        if (sysStatus < 0 && routerHook() && m_bxLunch) {
            if (const BXActionPtr errorAction = actionWithRel(QStringLiteral("html5.error"), m_bxLunch->actions()))
                routerHook()(QJsonObject{{QStringLiteral("action"), errorAction->toDictionary()}});
        }
    }
    return res;
}

void BXApiHelper::apiLunchWithBXAction(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
                                       BXSuccessBlock success, BXSysFailureBlock bxSysFailure,
                                       BXHttpFailureBlock httpFailure)
{
    // The new action carries only method and href, each copied only when the given action has that
    // field. Without an action, the first stage uses GET on the version host's launch path.
    auto launch = std::make_shared<BXAction>();
    if (action) {
        if (action->hasField(QStringLiteral("method")))
            launch->setMethod(action->fieldValue(QStringLiteral("method")));
        if (action->hasField(QStringLiteral("href")))
            launch->setHref(action->fieldValue(QStringLiteral("href")));
    } else {
        launch->setMethod(QStringLiteral("GET"));
        launch->setHref(versionHost() + QStringLiteral("/api.php/launch?test=1"));
    }
    // Only the second stage parses the data into a BXLunch and stores it; the first stage hands
    // back the raw data.
    const bool secondStage = bool(action);
    requestWithBXAction(
        launch, params, files, std::move(success), std::move(bxSysFailure), std::move(httpFailure),
        [](const BXResPtr &res) { return res->info(); },
        [this, secondStage](const BXResPtr &res) -> BXData {
            if (!secondStage)
                return BXData(res->data());
            BXLunchPtr lunch = BXLunch::fromJson(res->data());
            m_bxLunch = lunch;
            // Data that does not parse sets m_bxLunch to null and yields an empty BXData.
            return lunch ? BXData(BXModelPtr(lunch)) : BXData();
        });
}

void BXApiHelper::setHeaderFactsSource(std::function<BXHeaderFacts()> source) { factsSource() = std::move(source); }

void BXApiHelper::setRouterHook(std::function<void(const QJsonObject &order)> hook) { routerHook() = std::move(hook); }

QString BXApiHelper::versionHost()
{
    QString host = versionHostOverride();
    if (host.isEmpty())
        host = AppConfig::string(QStringLiteral("version_host"));
    if (host.isEmpty())
        host = kDefaultVersionHost;
    // The first launch stage goes over plain HTTP.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

void BXApiHelper::setVersionHost(const QString &host) { versionHostOverride() = host; }

bool BXApiHelper::sameOrigin(const QUrl &url, const QUrl &origin)
{
    // Compared on the parsed URL: QUrl keeps the scheme and host in lower case.
    const QString host = url.host();
    const QString own = origin.host();
    // Both URLs must share a scheme, which must be http or https, and both must have non-empty
    // hosts; https against http on the same host is refused.
    if (!webScheme(url) || host.isEmpty() || own.isEmpty() || url.scheme() != origin.scheme())
        return false;
    if (effectivePort(url) != effectivePort(origin))
        return false;
    // Subdomains count: a.svc matches origin svc, but xsvc does not, because a dot must come
    // before the origin host.
    return host == own || host.endsWith(QLatin1Char('.') + own);
}

bool BXApiHelper::isOwnOrigin(const QUrl &url)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    // The origin is the Main_Launch_URL string in the app group's defaults; when it is unset, its
    // empty host makes sameOrigin refuse.
    return sameOrigin(url, QUrl(group.stringForKey(QStringLiteral("Main_Launch_URL"))));
}

bool BXApiHelper::isServiceAddress(const QUrl &url)
{
    // A URL belongs to the service when it matches either the stored launch origin or the version
    // host.
    return isOwnOrigin(url) || sameOrigin(url, QUrl(versionHost()));
}
