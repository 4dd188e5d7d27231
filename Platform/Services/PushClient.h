#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// The push-notification client, desktop edition. There is no outside push
// service on the desktop: the device token is made once and kept in an
// owner-only file, registrations are kept locally, and payloads arrive through
// the running instance (see SingleInstance). Callbacks always come back on the
// main loop, never inside the call that asked for them.
class PushClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    static PushClient *defaultService();

    // Must precede the other operations.
    void startApp(const QString &accessId, const QString &accessKey);
    bool isStarted() const { return m_started; }
    QString accessId() const { return m_accessId; }

    // YES after the device was unregistered, until initForReregister runs.
    bool isUnRegisterStatus() const;
    // Leaves the unregistered state, then runs the block.
    void initForReregister(Callback block);
    // Exactly one of the callbacks runs when the unregistration ends.
    void unRegisterDevice(Callback success, Callback failure);

    // The token as lower-case hexadecimal; the token is also registered (no callbacks).
    QString registerDeviceToken(const QByteArray &deviceToken);
    void setAccount(const QString &account);
    QString account() const;
    void setChannel(const QString &channel);
    QString channel() const;
    // Exactly one callback runs.
    void registerDevice(const QByteArray &deviceToken, Callback success, Callback failure);
    bool isRegistered() const;

    void handleLaunching(const QVariantMap &launchOptions, Callback success, Callback failure);
    void handleReceiveNotification(const QVariantMap &payload);
    int receivedCount() const { return m_received; }

    // The system side of remote notifications: answers with
    // didRegisterForRemoteNotifications(token) on the main loop.
    void registerForRemoteNotifications();
    int remoteRegistrationCount() const { return m_remoteRegistrations; }
    int unregisterCount() const { return m_unregisters; }

    // The device token of this installation (made on first use, kept owner-only).
    static QByteArray deviceToken();
    static QString tokenText(const QByteArray &token);

    // Tests: make the next registration (or unregistration) fail, forget everything.
    void setFailNextRegistration(bool fail) { m_failRegister = fail; }
    void setFailNextUnregistration(bool fail) { m_failUnregister = fail; }
    void resetForTests();

Q_SIGNALS:
    void didRegisterForRemoteNotifications(const QByteArray &token);

private:
    PushClient();
    QVariantMap state() const;
    void saveState(const QVariantMap &s) const;
    void setStateValue(const QString &key, const QVariant &value);
    // success or failure, from the main loop as a service would answer.
    void answerLater(bool fail, Callback success, Callback failure);
    static QString folder();

    bool m_started = false;
    QString m_accessId;
    QString m_accessKey;
    int m_received = 0;
    int m_remoteRegistrations = 0;
    int m_unregisters = 0;
    bool m_failRegister = false;
    bool m_failUnregister = false;
};
