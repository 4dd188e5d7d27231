#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

namespace BXAccountSession {

void rerunPushSetup()
{
    AppDelegate *d = AppDelegate::shared();
    d->pushSettingWithLaunchOptions(d->launchOptions_());
}

QString pushAccountName()
{
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    if (account && account->active())
        return QStringLiteral("00000") + QString::number(account->base_id());
    return QStringLiteral("00000");
}

namespace {
void storePushSwitch(int on)
{
    if (ATSettingPtr s = BXCDataHelper::sharedInstance()->setting()) {
        s->setPushswitch(on);
        s->save();
    }
}

void registerNow(const QByteArray &token, const QString &account, std::function<void(bool)> done)
{
    PushClient *push = PushClient::defaultService();
    if (push->isUnRegisterStatus())
        return;
    BXLog(push->registerDeviceToken(token));
    if (ATSettingPtr s = BXCDataHelper::sharedInstance()->setting()) {
        s->setPushtoken(token);
        s->save();
    }
    push->setAccount(account);
    push->setChannel(QStringLiteral("appstore"));
    push->registerDevice(
        token,
        [done]() {
            storePushSwitch(1);
            if (done)
                done(true);
        },
        [done]() {
            storePushSwitch(0);
            if (done)
                done(false);
        });
}
}

void reregisterPush(const QByteArray &token, const QString &account, std::function<void(bool)> done)
{
    PushClient *push = PushClient::defaultService();
    auto registration = [token, account, done]() { registerNow(token, account, done); };
    if (push->isUnRegisterStatus()) {
        push->initForReregister(registration);
        return;
    }
    push->unRegisterDevice([push, registration]() { push->initForReregister(registration); },
                           [push, registration]() { push->initForReregister(registration); });
}

bool storeRequestToken(const QString &token)
{
    // Neither store gets a token that cannot travel as a header line.
    if (!SysInfoManager::isUsableToken(token))
        return false;
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(token, QStringLiteral("User_Token_String"));
    group.synchronize();
    return SysInfoManager::defaultSysManager()->setZbToken(token);
}

void saveToken(const QString &token)
{
    AppDelegate::shared()->savetoken(token);
}

void forgetRequestToken()
{
    SysInfoManager::defaultSysManager()->removeObjectForTheTOKEN();
}

void applyToken(const QString &href, std::function<void(const QString &)> success, std::function<void()> failed)
{
    SysInfoManager::defaultSysManager()->applyZBTokenFromBEXOCenter(href, std::move(success), std::move(failed));
}

}
