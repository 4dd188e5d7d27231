#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"

#if __has_include("BaseLib/BaseModle/SysInfoManager.h")
#include "BaseLib/BaseModle/SysInfoManager.h"
#define BX_HAS_SYSINFO 1
#endif

namespace {
// The delegate's push set-up and token saving arrive with the shell; until then
// the account screens log instead of failing to build.
template<class D> void pushSetup(D *d)
{
    if constexpr (requires { d->pushSettingWithLaunchOptions(d->launchOptions_()); })
        d->pushSettingWithLaunchOptions(d->launchOptions_());
    else
        BXLog(QStringLiteral("push set-up is not available"));
}
template<class D> bool delegateSaveToken(D *d, const QString &token)
{
    if constexpr (requires { d->savetoken(token); }) {
        d->savetoken(token);
        return true;
    } else {
        return false;
    }
}
}

namespace BXAccountSession {

void rerunPushSetup()
{
    pushSetup(AppDelegate::shared());
}

void storeRequestToken(const QString &token)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(token, QStringLiteral("User_Token_String"));
    group.synchronize();
#ifdef BX_HAS_SYSINFO
    SysInfoManager::defaultSysManager()->setZbToken(token);
#endif
}

void saveToken(const QString &token)
{
    if (delegateSaveToken(AppDelegate::shared(), token))
        return;
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(token, QStringLiteral("User_Token_String"));
    group.synchronize();
    if (auto setting = BXCDataHelper::sharedInstance()->setting()) {
        setting->setToken(token);
        setting->save();
    }
}

void forgetRequestToken()
{
#ifdef BX_HAS_SYSINFO
    SysInfoManager::defaultSysManager()->removeObjectForTheTOKEN();
#endif
}

void applyToken(const QString &href, std::function<void(const QString &)> success, std::function<void()> failed)
{
#ifdef BX_HAS_SYSINFO
    SysInfoManager::defaultSysManager()->applyZBTokenFromBEXOCenter(href, std::move(success), std::move(failed));
#else
    BXLog(QStringLiteral("token step is not available"));
    if (failed)
        failed();
#endif
}

}
