#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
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

namespace {
// What the service's account read said: signed in as its user (any login kind the write named),
// or a guest.
void settleTo(int apiStatus, const QJsonValue &data, const QStringList &begun)
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const ATAccountPtr before = store->account();
    const bool wasIn = before && before->active();
    const int loginType = before && before->active() ? int(before->login_type())
                          : begun.contains(QStringLiteral("account.login_by_open")) ? 2 : 1;
    const BXUserPtr user = apiStatus == 1 ? BXUser::fromJson(data.toObject().value(QStringLiteral("user"))) : nullptr;
    const bool signedIn = user && user->base_id().longLongValue() >= 1;
    if (signedIn) {
        store->saveCopyAccountInfo(user->toDictionary());
        if (ATAccountPtr account = store->account()) {
            account->setLogin_type(loginType);
            account->save();
        }
    } else if (wasIn) {
        store->saveAccountStaticInfo();
    }
    BXLog(QStringLiteral("account settled with the service: %1").arg(signedIn ? QStringLiteral("signed in")
                                                                              : QStringLiteral("a guest")));
    if (signedIn != wasIn)
        rerunPushSetup();
}
}

void settleWithService(std::function<void()> done)
{
    const QStringList begun = BXCDataHelper::accountWritesBegun();
    if (begun.isEmpty()) {
        done();
        return;
    }
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    const BXLunchPtr lunch = api->bxLunch();
    // The me tab's own read: the launch menu names it (the actions may, too).
    BXActionPtr read;
    if (lunch) {
        read = BXApiHelper::actionWithRel(QStringLiteral("my.home"), lunch->menu());
        if (!read)
            read = BXApiHelper::actionWithRel(QStringLiteral("my.home"), lunch->actions());
    }
    if (!read) {
        BXLog(QStringLiteral("account not settled: the launch list offers no account read"));
        done();
        return;
    }
    BXLog(QStringLiteral("settling the account with the service after %1").arg(begun.join(QLatin1Char(','))));
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [once] {
        if (*once)
            std::exchange(*once, nullptr)();
    };
    api->requestWithBXAction(
        read, BXParamDic(), BXParamDic(),
        [begun, finish](int apiStatus, const QString &, const BXData &data) {
            settleTo(apiStatus, data.json(), begun);
            BXCDataHelper::forgetAccountWrites();
            finish();
        },
        [finish](int status, const QString &info) {
            BXLog(QStringLiteral("account not settled: service failure %1 %2").arg(status).arg(info));
            finish();
        },
        [finish](const QString &text) {
            BXLog(QStringLiteral("account not settled: %1").arg(text));
            finish();
        });
}

}
