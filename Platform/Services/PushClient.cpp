/*
 * Keeps push registration state in one JSON map, stored as state.json in the Push folder under the
 * application home. The map is re-read on every query and rewritten whole on every change, so only
 * the start flag, credentials, counters and test switches live in memory. startApp must run first:
 * until it has, registration and unregistration fail and registerDeviceToken stores nothing.
 * Register, unregister and launch outcomes are decided during the call but delivered later through
 * answerLater, which posts at most one of the two callbacks to MainQueue. The device token is 32
 * random bytes, kept as hex in a separate file and reused across runs.
 */
#include "Platform/Services/PushClient.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {
const QString kUnregistered = QStringLiteral("unregistered");
const QString kAccount = QStringLiteral("account");
const QString kChannel = QStringLiteral("channel");
const QString kToken = QStringLiteral("token");
}

PushClient *PushClient::defaultService()
{
    // Allocated on the first call and never freed, so the pointer stays valid for the rest of the
    // process.
    static PushClient *c = new PushClient();
    return c;
}

PushClient::PushClient() = default;

QString PushClient::folder()
{
    const QString d = AppPaths::home() + QStringLiteral("/Push");
    AppPaths::ensurePrivateDir(d);
    return d;
}

QVariantMap PushClient::state() const
{
    // A missing or unreadable file yields an empty map; malformed JSON parses to a null document
    // whose object is empty, so a corrupt file also reads as no state.
    QFile f(folder() + QStringLiteral("/state.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().toVariantMap();
}

void PushClient::saveState(const QVariantMap &s) const
{
    AppPaths::writePrivateFile(folder() + QStringLiteral("/state.json"),
                               QJsonDocument(QJsonObject::fromVariantMap(s)).toJson(QJsonDocument::Compact));
}

// Read-modify-write of the whole file; an invalid QVariant removes the key instead of storing a
// null, which is how initForReregister clears the unregistered flag.
void PushClient::setStateValue(const QString &key, const QVariant &value)
{
    QVariantMap s = state();
    if (value.isValid())
        s.insert(key, value);
    else
        s.remove(key);
    saveState(s);
}

void PushClient::startApp(const QString &accessId, const QString &accessKey)
{
    m_accessId = accessId;
    m_accessKey = accessKey;
    m_started = true;
}

bool PushClient::isUnRegisterStatus() const
{
    return state().value(kUnregistered).toBool();
}

void PushClient::initForReregister(Callback block)
{
    setStateValue(kUnregistered, QVariant());
    if (block)
        block();
}

void PushClient::unRegisterDevice(Callback success, Callback failure)
{
    ++m_unregisters;
    // The test switch is consumed on every call, even when the call would fail anyway because
    // startApp has not run; the counter also counts failed attempts.
    const bool fail = !m_started || m_failUnregister;
    m_failUnregister = false;
    if (!fail) {
        QVariantMap s = state();
        s.insert(kUnregistered, true);
        // Dropping the token makes isRegistered false until registerDevice stores a new one.
        s.remove(kToken);
        saveState(s);
    }
    answerLater(fail, std::move(success), std::move(failure));
}

QString PushClient::registerDeviceToken(const QByteArray &deviceToken)
{
    // The text is returned even when nothing is stored, and empty input gives an empty string;
    // unlike registerDevice, the unregistered flag is left as it was.
    const QString text = tokenText(deviceToken);
    if (m_started && !deviceToken.isEmpty())
        setStateValue(kToken, text);
    return text;
}

void PushClient::setAccount(const QString &account)
{
    setStateValue(kAccount, account);
}

QString PushClient::account() const
{
    return state().value(kAccount).toString();
}

void PushClient::setChannel(const QString &channel)
{
    setStateValue(kChannel, channel);
}

QString PushClient::channel() const
{
    return state().value(kChannel).toString();
}

void PushClient::registerDevice(const QByteArray &deviceToken, Callback success, Callback failure)
{
    const bool fail = !m_started || deviceToken.isEmpty() || m_failRegister;
    m_failRegister = false;
    if (!fail) {
        QVariantMap s = state();
        s.insert(kToken, tokenText(deviceToken));
        // Clearing the flag is what makes isUnRegisterStatus false and lets isRegistered become
        // true.
        s.remove(kUnregistered);
        saveState(s);
    }
    answerLater(fail, std::move(success), std::move(failure));
}

void PushClient::answerLater(bool fail, Callback success, Callback failure)
{
    MainQueue::async(this, [fail, success = std::move(success), failure = std::move(failure)] {
        if (fail) {
            if (failure)
                failure();
        } else if (success) {
            success();
        }
    });
}

bool PushClient::isRegistered() const
{
    const QVariantMap s = state();
    // Both conditions are needed: after unRegisterDevice the flag is true and the token is gone,
    // so this stays false until a successful registerDevice.
    return !s.value(kUnregistered).toBool() && !s.value(kToken).toString().isEmpty();
}

void PushClient::handleLaunching(const QVariantMap &launchOptions, Callback success, Callback failure)
{
    // Only options carrying a "remoteNotification" key count as a received notification; anything
    // else runs the failure callback.
    const bool ok = launchOptions.contains(QStringLiteral("remoteNotification"));
    if (ok)
        ++m_received;
    answerLater(!ok, std::move(success), std::move(failure));
}

void PushClient::handleReceiveNotification(const QVariantMap &)
{
    ++m_received;
}

void PushClient::registerForRemoteNotifications()
{
    ++m_remoteRegistrations;
    // The token is read or created synchronously, before the post; when it could not be stored it
    // is empty and no signal is emitted, though the counter still rises.
    const QByteArray token = deviceToken();
    MainQueue::async(this, [this, token] {
        if (!token.isEmpty())
            Q_EMIT didRegisterForRemoteNotifications(token);
    });
}

QByteArray PushClient::deviceToken()
{
    const QString path = folder() + QStringLiteral("/device_token");
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray hex = f.readAll().trimmed();
        const QByteArray raw = QByteArray::fromHex(hex);
        // The stored file is accepted only if its trimmed text decodes to exactly 32 bytes and
        // re-encodes to the same digits ignoring case; for example, 62 digits decode to 31 bytes,
        // so a fresh token replaces them.
        if (raw.size() == 32 && raw.toHex() == hex.toLower())
            return raw;
    }
    QByteArray raw(32, Qt::Uninitialized);
    // Eight 32-bit draws fill the 32 bytes, each value split low byte first into four consecutive
    // positions.
    for (int i = 0; i < raw.size(); i += 4) {
        const quint32 v = QRandomGenerator::system()->generate();
        for (int k = 0; k < 4; ++k)
            raw[i + k] = char((v >> (8 * k)) & 0xff);
    }
    // Returning empty on a failed write keeps callers from using a token that would differ on the
    // next run.
    if (!AppPaths::writePrivateFile(path, raw.toHex())) {
        BXLog(QStringLiteral("device token could not be stored"));
        return {};
    }
    return raw;
}

QString PushClient::tokenText(const QByteArray &token)
{
    // Always lower-case: 32 bytes give 64 hex characters.
    return QString::fromLatin1(token.toHex());
}

void PushClient::resetForTests()
{
    // Only in-memory fields are reset; the state file and the device token file stay as they are.
    m_started = false;
    m_accessId.clear();
    m_accessKey.clear();
    m_received = 0;
    m_remoteRegistrations = 0;
    m_unregisters = 0;
    m_failRegister = false;
    m_failUnregister = false;
}
