/*
 * Sets up remote push for the application and routes incoming push messages.
 * pushSettingWithLaunchOptions connects the push client, takes a launch message once, starts the
 * client and, when the stored push switch is on, re-registers the device; the client's token
 * callback then saves the token, registers it with the push service and submits it to the
 * application's API. Received messages either raise an alert or are routed directly. Routing is
 * queued in m_pending until the tabs are the root, so earlier messages are delivered first.
 */
#include "AppDelegate/AppDelegate.h"

#include "Source/Views/PublicController/JumpHelper.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Category/UIViewBUIView.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kFirstPush = QStringLiteral("firstPush");

// Compact JSON of the payload, used only for logging.
QString payloadText(const QVariantMap &payload)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
}
}

void AppDelegate::pushSettingWithLaunchOptions(const QVariantMap &launchOptions)
{
    PushClient *client = PushClient::defaultService();
    // UniqueConnection keeps repeated set-ups from connecting the token slot more than once, which
    // would register the token twice.
    connect(client, &PushClient::didRegisterForRemoteNotifications, this,
            &AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken, Qt::UniqueConnection);

    const QVariant remote = launchOptions.value(QStringLiteral("remoteNotification"));
    // The message that started the application is routed once; the set-ups that
    // login and log-out run again with the same options leave it alone.
    if (remote.isValid() && !m_launchPushTaken) {
        m_launchPushTaken = true;
        BXLog(QStringLiteral("come from push notice"));
        client->handleLaunching(
            launchOptions, [] { BXLog(QStringLiteral("launch notice taken")); },
            [] { BXLog(QStringLiteral("launch notice failed")); });
        doRemoteNotifi(remote.toMap());
    }

    client->startApp(AppConfig::string(QStringLiteral("push_access_id")),
                     AppConfig::string(QStringLiteral("push_access_key")));

    ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting();
    // A missing setting or a push switch of zero skips registration entirely; the client is still
    // started above.
    if (!setting || !setting->pushswitch())
        return;

    QPointer<AppDelegate> self(this);
    // QPointer guards against the delegate being destroyed before the client's callback runs. The
    // unregister status is checked again because it may have changed by then.
    auto registration = [self, client] {
        if (!self || client->isUnRegisterStatus())
            return;
        self->registerPush();
    };
    // Three cases: the client is already unregistered, so it only re-inits; the firstPush key
    // exists from an earlier run, so the device is unregistered first and re-inited whether that
    // succeeds or fails; on the first run the key is written and synced before the re-init.
    if (client->isUnRegisterStatus()) {
        client->initForReregister(registration);
    } else if (UserDefaults::standard().contains(kFirstPush)) {
        client->unRegisterDevice([client, registration] { client->initForReregister(registration); },
                                 [client, registration] { client->initForReregister(registration); });
    } else {
        UserDefaults::standard().setBool(false, kFirstPush);
        UserDefaults::standard().synchronize();
        client->initForReregister(registration);
    }
}

void AppDelegate::registerPush()
{
    PushClient::defaultService()->registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
{
    PushClient *client = PushClient::defaultService();
    // tokenText is the client's text form of the raw token, used for the API and logging, while
    // the raw bytes go into the setting and to registerDevice.
    const QString tokenText = client->registerDeviceToken(deviceToken);
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    if (ATSettingPtr setting = store->setting()) {
        setting->setPushtoken(deviceToken);
        store->save();
    }
    // The outcome of the push service registration is stored as the push switch, 1 or 0, which
    // pushSettingWithLaunchOptions reads on the next set-up.
    auto success = [tokenText] {
        BXLog(QStringLiteral("push registration done"));
        if (ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting()) {
            setting->setPushswitch(1);
            BXCDataHelper::sharedInstance()->save();
        }
    };
    auto failure = [] {
        BXLog(QStringLiteral("push registration failed"));
        if (ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting()) {
            setting->setPushswitch(0);
            BXCDataHelper::sharedInstance()->save();
        }
    };
    ATAccountPtr account = store->account();
    const bool active = account && account->active();
    // With no active account, base_id is not read and an empty id is passed along with active
    // false.
    client->setAccount(pushAccountName(active, active ? QString::number(account->base_id()) : QString()));
    client->setChannel(QStringLiteral("appstore"));
    client->registerDevice(deviceToken, success, failure);
    submitPushDeviceToken(tokenText);
    BXLog(QStringLiteral("deviceTokenStr is %1").arg(tokenText));
}

void AppDelegate::submitPushDeviceToken(const QString &tokenText)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("main.register_push_device"),
                                                     lunch ? lunch->actions() : QList<BXActionPtr>());
    // If the launch data holds no action with this rel, the token is never sent to the server.
    if (!action)
        return;
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    const bool active = account && account->active();
    BXParamDic params;
    params.insert(QStringLiteral("device_token"), tokenText);
    // A user id of "0" stands for no active account.
    params.insert(QStringLiteral("user_id"), active ? QString::number(account->base_id()) : QStringLiteral("0"));
    // All result callbacks are empty, so a failed submission is neither retried nor reported.
    BXApiHelper::defaultBXApiHelper()->apiMainRegisterPushDeviceRequest(
        action, params, {}, [](int, const QString &, const BXData &) {}, [](int, const QString &) {},
        [](const QString &) {});
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload, ApplicationState state)
{
    PushClient::defaultService()->handleReceiveNotification(payload);
    BXLog(payloadText(payload));
    stage(QStringLiteral("push message"));
    // Active shows an alert whose index 1 button routes the message; index 0 only dismisses it.
    // Inactive routes at once. Any other state is only handed to the client and logged.
    if (state == ApplicationState::Active) {
        const QString title = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString();
        QPointer<AppDelegate> self(this);
        auto *alert = new UIAlertView(title, QString(), nullptr, QStringLiteral("忽略"), {QStringLiteral("查看")});
        alert->setObjectName(QStringLiteral("pushAlert"));
        // The application's: a screen that closes meanwhile (one leaving by itself after its
        // message) does not take it along.
        showApplicationAlert(alert, [self, payload](int index) {
            if (index == 1 && self)
                self->doRemoteNotifi(payload);
        });
    } else if (state == ApplicationState::Inactive) {
        doRemoteNotifi(payload);
    }
}

void AppDelegate::doRemoteNotifi(const QVariantMap &payload)
{
    BXLog(payloadText(payload));
    // Until the tabs are the root (launch view, token step, network-error view) it waits its turn.
    if (!tabsAreRoot() || !m_pending.isEmpty()) {
        m_pending.append(PendingOpening{payload, std::nullopt});
        deliverPending();
        return;
    }
    routePush(payload);
}

void AppDelegate::routePush(const QVariantMap &payload)
{
    // Without a window or root controller the message is dropped; when holdUntilIntroSeen returns
    // true it is not routed here.
    if (!m_window || !m_window->rootViewController() || holdUntilIntroSeen(PendingOpening{payload, std::nullopt}))
        return;
    JumpHelper::defaultManager()->pushJumpFromViewController(m_window->rootViewController(),
                                                             QJsonObject::fromVariantMap(payload));
}
