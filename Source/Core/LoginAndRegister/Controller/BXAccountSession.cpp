#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

namespace BXAccountSession {

void rerunPushSetup()
{
    AppDelegate *d = AppDelegate::shared();
    d->pushSettingWithLaunchOptions(d->launchOptions_());
}

void storeRequestToken(const QString &token)
{
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(token, QStringLiteral("User_Token_String"));
    group.synchronize();
    SysInfoManager::defaultSysManager()->setZbToken(token);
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
