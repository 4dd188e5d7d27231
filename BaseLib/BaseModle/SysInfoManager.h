#pragma once
#include "BaseLib/BaseModle/SystemInfo.h"
#include "Platform/Services/LocationManager.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class Reachability;
struct BXHeaderFacts;

// What the service client knows about the device: the device record, the network
// kind, one location fix, the device identifier and the request token.
class SysInfoManager : public QObject
{
    Q_OBJECT
public:
    using TokenSuccess = std::function<void(const QString &token)>;
    using TokenFailed = std::function<void()>;
    using LocationCompletion = std::function<void(const std::optional<LocationFix> &fix)>;

    static SysInfoManager *defaultSysManager();
    // Drops the singleton so the next call starts afresh (tests switch homes).
    static void resetForTests();

    // Once per instance: network watch, location, then the device record.
    void build();
    QJsonObject getSysInfo();
    // The identifier kept in the keychain; a new one is made and kept when there is none usable.
    QString GETUUIDString();
    // Identifiers are UUID texts (36 characters); a longer stored one was not made here and would
    // ride on every request's header, so it is replaced.
    static constexpr qsizetype kMaxDeviceIdentifierLength = 64;
    std::optional<LocationFix> currentLocation() const;
    int netStatus() const;

    // The token step: the stored token, else one fetched from the address with the device record.
    // Exactly one of the two callbacks runs, once, on the main thread.
    void applyZBTokenFromBEXOCenter(const QString &action, TokenSuccess success, TokenFailed failed);
    // Stores first; the memory copy changes only when the store reached disk.
    bool setZbToken(const QString &token);
    // Whether a token can be kept and sent: not empty, at most kMaxTokenLength characters, no
    // control characters.
    static constexpr qsizetype kMaxTokenLength = 4096;
    static bool isUsableToken(const QString &token);
    QString zbToken() const { return m_zbToken; }
    bool removeObjectForTheTOKEN();

    QString zbRequestUrl() const { return m_zbRequestUrl; }
    void setZbRequestUrl(const QString &url) { m_zbRequestUrl = url; }
    SystemInfoPtr systemInfo() const { return m_systemInfo; }
    void setSystemInfo(SystemInfoPtr info) { m_systemInfo = std::move(info); }
    void setNotifyNetStatusChange(std::function<void(int status)> block) { m_notifyNetStatusChange = std::move(block); }
    void setFinishLocation(LocationCompletion block) { m_finishLocation = std::move(block); }

    void checkNetWork();
    void setupCLLocationManager();
    void startLocationCompletion(LocationCompletion completion);
    void stopLocation();
    void locationManagerDidUpdateLocations(LocationManager *manager, const QList<LocationFix> &locations);
    void locationManagerDidFailWithError(LocationManager *manager, const QString &error);

    // What the request headers carry at this moment.
    BXHeaderFacts headerFacts() const;

    static QString deviceIdentifierKey();

private:
    SysInfoManager();
    ~SysInfoManager() override;

    Reachability *m_reachability = nullptr;
    std::optional<LocationFix> m_location;
    SystemInfoPtr m_systemInfo;
    LocationManager *m_locationManager = nullptr;
    LocationCompletion m_finishLocation;
    QString m_zbToken;
    QString m_zbRequestUrl;
    std::function<void(int)> m_notifyNetStatusChange;
    bool m_built = false;
};
