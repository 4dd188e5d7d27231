/*
 * Keeps the process-wide device facts, network state, location and access token that every API
 * request carries. The constructor registers headerFacts() with BXApiHelper, so each request reads
 * the current token, location and system info. build() runs once: it starts the reachability
 * watcher, starts location updates and fills the SystemInfo record. applyZBTokenFromBEXOCenter()
 * reuses a stored token or posts the device info to obtain one, then keeps it through
 * setZbToken(), which writes storage before memory.
 */
#include "BaseLib/BaseModle/SysInfoManager.h"

#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Tool/Keychain/CHKeychain.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/CarrierInfo.h"
#include "Platform/Services/DeviceFacts.h"
#include "Platform/Services/Reachability.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <memory>

namespace {

// One storage key shared by setZbToken, removeObjectForTheTOKEN and the stored-token check in
// applyZBTokenFromBEXOCenter.
const QString kTokenKey = QStringLiteral("zbToken");

// One slot shared by defaultSysManager, resetForTests and the header lambda, so the lambda always
// reads whichever instance exists now.
SysInfoManager *&current()
{
    static SysInfoManager *instance = nullptr;
    return instance;
}

// Access codes are -1 for no network, 1 for Wi-Fi and 0 for cellular; any other status still sets
// the key, with empty text.
QString accessModelFor(int status)
{
    switch (status) {
    case Reachability::NotReachable:
        return QStringLiteral("-1");
    case Reachability::ReachableViaWiFi:
        return QStringLiteral("1");
    case Reachability::ReachableViaWWAN:
        return QStringLiteral("0");
    default:
        return QString(""); // present but empty
    }
}

// A token travels as a header value: line breaks or other control characters would
// split the header line (or the stored value), so such a token is no token. Nor is one longer
// than any real token: it would be stored and sent with every request.
bool usableToken(const QString &token)
{
    // Empty text is never a usable token.
    if (token.isEmpty() || token.size() > SysInfoManager::kMaxTokenLength)
        return false;
    for (const QChar c : token) {
        const ushort u = c.unicode();
        // Rejects C0 controls, DEL and the C1 range, and the Unicode line and paragraph
        // separators.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// The token inside the answer's data, or nothing.
QString tokenFromAnswer(const QString &body)
{
    // Expects an object whose "data" object holds a string "token"; a numeric token, bad JSON or a
    // missing level all give empty text.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return QString();
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!data.isObject())
        return QString();
    const QJsonValue token = data.toObject().value(QStringLiteral("token"));
    return token.isString() ? token.toString() : QString();
}

}

SysInfoManager *SysInfoManager::defaultSysManager()
{
    SysInfoManager *&s = current();
    // Created on first use; only resetForTests deletes it.
    if (!s)
        s = new SysInfoManager;
    return s;
}

void SysInfoManager::resetForTests()
{
    SysInfoManager *&s = current();
    delete s;
    // With the slot cleared, the next defaultSysManager() builds a fresh instance, and the header
    // lambda gives empty facts meanwhile.
    s = nullptr;
}

SysInfoManager::SysInfoManager()
{
    // Every request from now on carries the token and the device facts.
    BXApiHelper::setHeaderFactsSource([] {
        SysInfoManager *s = current();
        // Looking the instance up on each call avoids holding a pointer to one that resetForTests
        // has deleted.
        return s ? s->headerFacts() : BXHeaderFacts{};
    });
}

SysInfoManager::~SysInfoManager() = default;

QString SysInfoManager::deviceIdentifierKey()
{
    return QStringLiteral("com.quiv.app.deviceIdentifier");
}

void SysInfoManager::build()
{
    if (m_built)
        return;
    // Set first, so a repeated call does not add a second watcher setup or reset the system info.
    m_built = true;
    // Reachability starts before getSysInfo(), so access_model can reflect the current status.
    checkNetWork();
    setupCLLocationManager();
    // A null completion is wrapped, so a fix reported later only updates m_location.
    startLocationCompletion(nullptr);
    auto info = std::make_shared<SystemInfo>();
    info->init(getSysInfo());
    // Replaces the empty record checkNetWork made; the reachability handlers read m_systemInfo
    // when they run, so they update this one.
    m_systemInfo = info;
}

QJsonObject SysInfoManager::getSysInfo()
{
    QString carrier;
    if (const auto provider = CarrierInfo::subscriberCellularProvider())
        carrier = provider->mobileCountryCode + provider->mobileNetworkCode;
    else
        carrier = QString("");

    const QSizeF points = DeviceFacts::screenSizePoints();
    const double scale = DeviceFacts::screenScale();
    // Without a watcher, -1 goes to accessModelFor.
    const int status = m_reachability ? int(m_reachability->currentReachabilityStatus()) : -1;

    QJsonObject dic;
    dic.insert(QStringLiteral("uuid"), GETUUIDString());
    dic.insert(QStringLiteral("app_version"), QStringLiteral("5"));
    dic.insert(QStringLiteral("device_modle"), DeviceFacts::machine());
    dic.insert(QStringLiteral("os_type"), QStringLiteral("1"));
    dic.insert(QStringLiteral("os_version"), DeviceFacts::systemVersion());
    dic.insert(QStringLiteral("carrier"), carrier);
    // Pixels with six decimals: 375 points at scale 2 gives "750.000000".
    dic.insert(QStringLiteral("screenwidth"), QString::asprintf("%f", points.width() * scale));
    dic.insert(QStringLiteral("screenheight"), QString::asprintf("%f", points.height() * scale));
    dic.insert(QStringLiteral("app_name"), DeviceFacts::bundleIdentifier());
    dic.insert(QStringLiteral("access_model"), accessModelFor(status));
    return dic;
}

QString SysInfoManager::GETUUIDString()
{
    const QVariant stored = CHKeychain::load(deviceIdentifierKey());
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty()) {
        // A stored identifier that is too long is replaced, and the keychain is overwritten with a
        // fresh vendor identifier.
        if (stored.toString().size() <= kMaxDeviceIdentifierLength)
            return stored.toString();
        BXLog(QStringLiteral("device identifier of %1 characters is longer than any identifier, replaced")
                  .arg(stored.toString().size()));
    }
    const QString fresh = DeviceFacts::identifierForVendor();
    CHKeychain::save(deviceIdentifierKey(), fresh);
    return fresh;
}

std::optional<LocationFix> SysInfoManager::currentLocation() const
{
    // A fix whose latitude or longitude is exactly 0 counts as no fix at all.
    if (m_location && m_location->latitude != 0 && m_location->longitude != 0)
        return m_location;
    return std::nullopt;
}

int SysInfoManager::netStatus() const
{
    // StatusUnknown until checkNetWork has made the watcher.
    return m_reachability ? int(m_reachability->currentReachabilityStatus()) : int(Reachability::StatusUnknown);
}

void SysInfoManager::checkNetWork()
{
    // The watcher is made once; a later call reinstalls the handlers and starts the notifier
    // again.
    if (!m_reachability)
        m_reachability = Reachability::reachabilityWithHostname(QStringLiteral("www.qq.com"), this);
    if (!m_systemInfo)
        m_systemInfo = std::make_shared<SystemInfo>();

    // The watcher's reports move to the main queue before touching the record.
    m_reachability->reachableBlock = [this](Reachability *) {
        MainQueue::async(this, [this] {
            // The status is read again when the posted task runs on the main queue, not at the
            // moment of the report.
            const int status = m_reachability->currentReachabilityStatus();
            if (m_systemInfo) {
                // Only Wi-Fi and cellular change access_model here; other statuses still reach the
                // notify callback.
                if (status == Reachability::ReachableViaWiFi)
                    m_systemInfo->setAccess_model(QStringLiteral("1"));
                else if (status == Reachability::ReachableViaWWAN)
                    m_systemInfo->setAccess_model(QStringLiteral("0"));
            }
            if (m_notifyNetStatusChange)
                m_notifyNetStatusChange(status);
        });
    };
    m_reachability->unreachableBlock = [this](Reachability *) {
        MainQueue::async(this, [this] {
            const int status = m_reachability->currentReachabilityStatus();
            if (m_systemInfo && status == Reachability::NotReachable)
                m_systemInfo->setAccess_model(QStringLiteral("-1"));
            if (m_notifyNetStatusChange)
                m_notifyNetStatusChange(status);
        });
    };
    m_reachability->startNotifier();
}

void SysInfoManager::setupCLLocationManager()
{
    // With location services off no manager is made, so startLocationCompletion finds none.
    if (!LocationManager::locationServicesEnabled())
        return;
    // Authorization is requested only when the manager is first made; later calls only re-apply
    // the accuracy, the 50 m filter and the handlers.
    if (!m_locationManager) {
        m_locationManager = new LocationManager(this);
        m_locationManager->requestWhenInUseAuthorization();
    }
    m_locationManager->setDesiredAccuracy(LocationManager::kDesiredAccuracyBest);
    m_locationManager->setDistanceFilter(50);
    m_locationManager->startUpdatingLocation();
    m_locationManager->didUpdateLocations = [this](LocationManager *m, const QList<LocationFix> &l) {
        locationManagerDidUpdateLocations(m, l);
    };
    m_locationManager->didFailWithError = [this](LocationManager *m, const QString &e) {
        locationManagerDidFailWithError(m, e);
    };
}

void SysInfoManager::startLocationCompletion(LocationCompletion completion)
{
    if (!m_locationManager) {
        // On this path the completion is not kept.
        setupCLLocationManager();
        return;
    }
    m_locationManager->startUpdatingLocation();
    // Each call replaces the earlier completion, so only the latest one receives fixes.
    m_finishLocation = [completion](const std::optional<LocationFix> &fix) {
        if (completion)
            completion(fix);
    };
}

void SysInfoManager::stopLocation()
{
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
}

void SysInfoManager::locationManagerDidUpdateLocations(LocationManager *manager, const QList<LocationFix> &)
{
    const std::optional<LocationFix> fix = manager->location();
    // A usable fix is kept, reported and stops updates; anything else clears the location and
    // reports nothing, while updates continue.
    if (fix && fix->longitude != 0 && fix->latitude != 0) {
        m_location = fix;
        if (m_finishLocation)
            m_finishLocation(fix);
        stopLocation();
    } else {
        m_location.reset();
        if (m_finishLocation)
            m_finishLocation(std::nullopt);
    }
}

void SysInfoManager::locationManagerDidFailWithError(LocationManager *, const QString &)
{
    // Clearing the location drops it from the request headers.
    m_location.reset();
    if (m_finishLocation)
        m_finishLocation(std::nullopt);
}

bool SysInfoManager::isUsableToken(const QString &token) { return usableToken(token); }

bool SysInfoManager::setZbToken(const QString &token)
{
    // An empty token is allowed through to storage; a refused one leaves both storage and
    // m_zbToken as they were.
    if (!token.isEmpty() && !usableToken(token)) {
        BXLog(QStringLiteral("token refused: too long or holding control characters"));
        return false;
    }
    // Storage comes first, so memory never holds a token that storage failed to keep.
    if (!ZBUserDefaultsManager::defaultManager()->setObject(token, kTokenKey))
        return false;
    m_zbToken = token;
    return true;
}

bool SysInfoManager::removeObjectForTheTOKEN()
{
    return ZBUserDefaultsManager::defaultManager()->removeObjectForTheKey(kTokenKey);
}

void SysInfoManager::applyZBTokenFromBEXOCenter(const QString &action, TokenSuccess success, TokenFailed failed)
{
    auto fail = [failed] {
        if (failed)
            failed();
    };
    // A token that cannot be kept fails the step, so no request goes out with an empty one.
    auto accept = [this, success, fail](const QString &token) {
        if (!setZbToken(token)) {
            fail();
            return;
        }
        if (success)
            success(token);
    };

    const QVariant stored = ZBUserDefaultsManager::defaultManager()->getObjectForTheKey(kTokenKey);
    // A usable stored token is accepted at once, and success runs before this method returns,
    // without a request.
    if (stored.typeId() == QMetaType::QString && usableToken(stored.toString())) {
        accept(stored.toString());
        return;
    }

    QString address;
    // m_zbRequestUrl takes priority over the action passed in; with neither, the step fails.
    if (!m_zbRequestUrl.isEmpty())
        address = m_zbRequestUrl;
    else if (!action.isEmpty())
        address = action;
    if (address.isEmpty()) {
        fail();
        return;
    }

    // Covers calls made before build(), so the form always has device info.
    if (!m_systemInfo) {
        auto info = std::make_shared<SystemInfo>();
        info->init(getSysInfo());
        m_systemInfo = info;
    }
    OrderedMap form;
    // The form carries the system info as compact JSON text under DEVICE_INFO.
    form.insert(QStringLiteral("DEVICE_INFO"), m_systemInfo->getObjJsonStr());

    // accept captures this, so the answer first checks that the manager still exists and fails if
    // it was deleted.
    QPointer<SysInfoManager> self(this);
    JHttpRequest::defaultJHttpRequest()->asyncPostRequest(
        address, form, OrderedMap(),
        [self, accept, fail](const QString &body) {
            const QString token = tokenFromAnswer(body);
            // Logs only a token that is present but refused; an empty or missing token fails
            // without a log.
            if (!token.isEmpty() && !usableToken(token))
                BXLog(QStringLiteral("token answer refused: the token is too long or holds control characters"));
            if (!self || !usableToken(token)) {
                fail();
                return;
            }
            accept(token);
        },
        [fail](const QString &) { fail(); });
}

BXHeaderFacts SysInfoManager::headerFacts() const
{
    BXHeaderFacts f;
    f.token = m_zbToken;
    if (const auto fix = currentLocation()) {
        f.hasLocation = true;
        f.longitude = fix->longitude;
        f.latitude = fix->latitude;
    }
    if (m_systemInfo) {
        // The has flags tell a field that was never set apart from one set to empty text.
        f.hasOsVersion = m_systemInfo->hasField(QStringLiteral("os_version"));
        f.hasCarrier = m_systemInfo->hasField(QStringLiteral("carrier"));
        f.hasUuid = m_systemInfo->hasField(QStringLiteral("uuid"));
        f.os_version = m_systemInfo->os_version();
        f.carrier = m_systemInfo->carrier();
        f.uuid = m_systemInfo->uuid();
        f.access_model = m_systemInfo->access_model();
    }
    // Screen size goes out in points, whereas getSysInfo multiplies it by the scale.
    const QSizeF points = DeviceFacts::screenSizePoints();
    f.screenWidth = points.width();
    f.screenHeight = points.height();
    return f;
}
