#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"

#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <optional>

namespace {
const QString kNoAction = QStringLiteral("网络异常");
const QString kBadData = QStringLiteral("服务器数据异常");
const QString kDefaultVersionHost = QStringLiteral("http://127.0.0.1:8642");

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

QString fixed(double v) { return QString::asprintf("%f", v); }

bool webScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int effectivePort(const QUrl &url)
{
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
    if (rel.isNull())
        return nullptr;
    for (const BXActionPtr &a : dataArray)
        if (a && a->hasField(QStringLiteral("rel")) && a->rel() == rel)
            return a;
    return nullptr;
}

QVariantMap BXApiHelper::httpHederDic()
{
    const BXHeaderFacts f = factsSource() ? factsSource()() : BXHeaderFacts();
    QJsonObject device;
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
    device.insert(QStringLiteral("time"), QString::number(QDateTime::currentSecsSinceEpoch()));
    device.insert(QStringLiteral("version"), QStringLiteral("5"));
    device.insert(QStringLiteral("api_version"), QString::fromLatin1(kApiVersion));
    device.insert(QStringLiteral("screenwidth"), fixed(f.screenWidth));
    device.insert(QStringLiteral("screenheight"), fixed(f.screenHeight));

    QVariantMap dic;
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
    if (!action) {
        if (httpFailure)
            httpFailure(kNoAction);
        return;
    }
    const QString rel = action->rel();
    const BXWrites::Effect effect = BXWrites::effectOf(rel);
    // A write of a state whose last write got no answer is not sent: it would repeat or undo a write
    // nobody knows the outcome of. The screens showing that record ask the service instead; the sender
    // hears that the outcome is still unknown, on the event loop like any answer.
    if (effect == BXWrites::Effect::Changes && BXUnknownWrites::holdsBack(rel, params, action->href(), action->params())) {
        QMetaObject::invokeMethod(
            this, [httpFailure, rel] { if (httpFailure) httpFailure(BXUnknownWrites::outcomeText(rel)); }, Qt::QueuedConnection);
        return;
    }
    // A read is told to whoever binds the reads going out now (a list, a screen being built), and
    // remembers how many writes were accepted before it: its answer gets the later ones on top.
    const BXReadKey key = BXReads::keyOf(rel, params, action->href(), action->params());
    if (effect == BXWrites::Effect::Read)
        BXReads::sent(key);
    // An account write is kept as begun before it goes, and forgotten once the service's answer
    // has been handled. A transport failure keeps it: the service may have done it all the same.
    const qint64 begun = BXCDataHelper::isAccountWrite(rel) ? BXCDataHelper::beginAccountWrite(rel) : 0;
    auto answered = [begun] {
        if (begun)
            BXCDataHelper::endAccountWrite(begun);
    };
    // No answer it can read (a transport failure, an answer that is not the service's): the account
    // write stays kept, now as one the service's account read settles (its own answer will not come).
    auto unanswered = [begun](BXHttpFailureBlock failure) {
        return [begun, failure](const QString &text) {
            if (begun)
                BXCDataHelper::accountWriteUnanswered(begun, BXWrites::markUnknownWrites());
            if (failure)
                failure(text);
        };
    };
    // A read that brings nothing usable is told to whoever watches its owner's reads.
    const QPointer<QObject> owner = effect == BXWrites::Effect::Read ? BXReads::currentOwner() : nullptr;
    // One its owner asks by itself: what comes back is handed over quietly.
    const bool quietly = BXReads::asksQuietly(owner);
    auto readFailed = [owner](const QString &text) {
        if (owner)
            BXReads::failed(owner, text);
    };
    BXSysFailureBlock sysFailure = [bxSysFailure, answered, readFailed](int status, const QString &info) {
        if (bxSysFailure)
            bxSysFailure(status, info);
        answered();
        readFailed(info);
    };
    // Whether the write went out at all: one refused before it was sent (an address that is not the
    // service's) fails without any doubt about its outcome.
    auto started = std::make_shared<bool>(false);
    QMetaObject::Connection startWatch;
    const bool toldUnknown = effect == BXWrites::Effect::Changes
                             || (effect == BXWrites::Effect::Quiet && BXUnknownWrites::quietWriteTold(rel));
    if (toldUnknown)
        startWatch = connect(HttpClient::shared(), &HttpClient::requestStarted, this, [started] { *started = true; });
    if (effect == BXWrites::Effect::Changes)
        BXUnknownWrites::sending(rel, params, action->href(), action->params());
    RequestNewService::defaultService()->doRequestWithBXAction(
        action, params, files,
        [this, success, sysFailure, badAnswer = unanswered(httpFailure), getResInfo, getParseModel, rel, effect, readKey = key, params, answered,
         href = action->href(), idKey = action->params(), readFailed, quietly](const QJsonValue &value) {
            const BXReads::QuietHanding handing(quietly);
            const auto failedAnswer = [&badAnswer, &readFailed](const QString &text) {
                badAnswer(text);
                readFailed(text);
            };
            const BXResPtr res = resFromApiResponseDic(value, sysFailure, failedAnswer);
            if (!res || !res->is_validation())
                return;
            // The record asked for, with a state that is not of its type, is no answer to read.
            if (res->api_status().statusValue() == 1 && effect == BXWrites::Effect::Read
                && !BXUnknownWrites::statesOfTheirType(readKey, res->data())) {
                failedAnswer(kBadData);
                answered();
                return;
            }
            const QString info = getResInfo ? getResInfo(res) : res->info();
            const BXData data = getParseModel ? getParseModel(res) : BXData(res->data());
            const int apiStatus = res->api_status().statusValue();
            // Every accepted write is announced here, whoever sent it and whether or not its screen
            // is still there (BXWrites::Turn says what goes before and after the sender's success).
            const bool accepted = apiStatus == 1 && effect == BXWrites::Effect::Changes;
            // What the service says settles a state whose last write got no answer, before anyone draws it.
            if (accepted)
                BXUnknownWrites::writeAccepted(rel, params, href, idKey, res->data());
            else if (apiStatus == 1 && effect == BXWrites::Effect::Read)
                BXUnknownWrites::readAccepted(readKey, res->data());
            // A list that holds, or would hold, a new record whose answer never came says whether it was made.
            if (apiStatus == 1 && effect == BXWrites::Effect::Read)
                BXUnknownWrites::listRead(readKey, params, href, res->data());
            if (accepted)
                BXWrites::announce(rel, params, href, res->data(), BXWrites::Turn::BeforeSender, idKey);
            if (success)
                success(apiStatus, info, data);
            // Refused as a guest while Quiv holds an account whose last write is unsettled: who is signed in is asked.
            if (apiStatus != 1)
                BXCDataHelper::refusedAsGuest(rel, res->info());
            if (accepted)
                BXWrites::announce(rel, params, href, res->data(), BXWrites::Turn::AfterSender, idKey);
            else if (apiStatus == 1 && effect == BXWrites::Effect::Read)
                // Asked before writes that were accepted since: it must not undo them.
                BXWrites::replaySince(readKey.asked);
            answered();
            if (apiStatus != 1)
                readFailed(info);
        },
        [failure = unanswered(httpFailure), rel, effect, params, started, href = action->href(), idKey = action->params(), readFailed,
         quietly, toldUnknown](const QString &text) {
            const BXReads::QuietHanding handing(quietly);
            // No answer: the write may have been made all the same, so what it names is asked again,
            // and the sender is told the outcome is unknown, never that it failed (a quiet write of a
            // form as well, though nothing can be asked). One that never got to the service (refused
            // connection, no such host) failed like one never sent.
            const bool reached = *started && !HttpClient::handingUnreached();
            const bool mayBeMade = toldUnknown && reached;
            if (effect == BXWrites::Effect::Changes) {
                std::optional<BXUnknownWrites::NeverSent> neverSent;
                if (!reached)
                    neverSent.emplace();
                BXWrites::announceUnknown(rel, params, href, idKey);
            }
            failure(mayBeMade ? BXUnknownWrites::outcomeText(rel) : text);
            readFailed(text);
        });
    if (startWatch)
        disconnect(startWatch);
}

BXResPtr BXApiHelper::resFromApiResponseDic(const QJsonValue &response, const BXSysFailureBlock &bxSysFailure,
                                            const BXHttpFailureBlock &httpFailure)
{
    if (!response.isObject() || response.toObject().isEmpty()) {
        if (httpFailure)
            httpFailure(kBadData);
        return nullptr;
    }
    BXResPtr res = BXRes::fromJson(response);
    // Whatever the answer says under "is_validation", the client decides it.
    res->setIs_validation(true);
    const int sysStatus = res->sys_status().statusValue();
    if (sysStatus != 1) {
        res->setIs_validation(false);
        if (bxSysFailure)
            bxSysFailure(sysStatus, res->info());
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
    const bool secondStage = bool(action);
    requestWithBXAction(
        launch, params, files, std::move(success), std::move(bxSysFailure), std::move(httpFailure),
        [](const BXResPtr &res) { return res->info(); },
        [this, secondStage](const BXResPtr &res) -> BXData {
            if (!secondStage)
                return BXData(res->data());
            BXLunchPtr lunch = BXLunch::fromJson(res->data());
            m_bxLunch = lunch;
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
    if (!webScheme(url) || host.isEmpty() || own.isEmpty() || url.scheme() != origin.scheme())
        return false;
    if (effectivePort(url) != effectivePort(origin))
        return false;
    return host == own || host.endsWith(QLatin1Char('.') + own);
}

bool BXApiHelper::isOwnOrigin(const QUrl &url)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    return sameOrigin(url, QUrl(group.stringForKey(QStringLiteral("Main_Launch_URL"))));
}

bool BXApiHelper::isServiceAddress(const QUrl &url)
{
    return isOwnOrigin(url) || sameOrigin(url, QUrl(versionHost()));
}
