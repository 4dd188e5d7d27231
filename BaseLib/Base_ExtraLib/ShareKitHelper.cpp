/*
 * Wraps the ShareKit singleton for the app. It configures the kit's keys and links from AppConfig
 * and keeps three on/off switches for the WeChat, QQ and Weibo targets in the standard user
 * defaults. It also turns the kit's callback-based login, authorization check and cancel into
 * success and failure callbacks keyed by SnsType numbers. platformName is the one mapping from
 * those numbers to kit names, and an empty name stands for any unknown number. The helper makes
 * itself the kit's delegate on login and forwards finished shares to shareSuccess or shareFailed.
 */
#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"

#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QPointer>

namespace {
const QString kAllowWX = QStringLiteral("allowWX");
const QString kAllowQQ = QStringLiteral("allowQQ");
const QString kAllowSINA = QStringLiteral("allowSINA");
}

ShareKitHelper::ShareKitHelper() = default;

ShareKitHelper *ShareKitHelper::defaultShareKitHelper()
{
    // Created once and never deleted. setShareKitInfo still runs on every call, so each fetch
    // reapplies the kit settings and the switch defaults.
    static ShareKitHelper *helper = new ShareKitHelper();
    helper->setShareKitInfo();
    return helper;
}

void ShareKitHelper::setShareKitInfo()
{
    // Keys and addresses are settings; none is compiled in.
    ShareKit &kit = ShareKit::instance();
    kit.setLogEnabled(false);
    kit.setAppKey(AppConfig::string(QStringLiteral("sharekit_app_key")));
    const QString link = AppConfig::string(QStringLiteral("share_link_url"));
    kit.setWXAppId(AppConfig::string(QStringLiteral("wechat_app_id")),
                   AppConfig::string(QStringLiteral("wechat_app_secret")), link);
    kit.setQQWithAppId(AppConfig::string(QStringLiteral("qq_app_id")), AppConfig::string(QStringLiteral("qq_app_key")),
                       link);
    kit.openSinaSSOWithRedirectURL(AppConfig::string(QStringLiteral("weibo_redirect_url")));
    defaultAllowSnsInfo();
}

void ShareKitHelper::defaultAllowSnsInfo()
{
    UserDefaults &d = UserDefaults::standard();
    for (const QString &key : {kAllowWX, kAllowQQ, kAllowSINA}) {
        // Only missing switches are written, so a user's earlier false choice survives; a fresh
        // install starts with all three on.
        if (!d.contains(key)) {
            d.setBool(true, key);
            d.synchronize();
        }
    }
}

void ShareKitHelper::setAllowWX(bool on)
{
    UserDefaults::standard().setBool(on, kAllowWX);
    UserDefaults::standard().synchronize();
}

void ShareKitHelper::setAllowQQ(bool on)
{
    UserDefaults::standard().setBool(on, kAllowQQ);
    UserDefaults::standard().synchronize();
}

void ShareKitHelper::setAllowSINA(bool on)
{
    UserDefaults::standard().setBool(on, kAllowSINA);
    UserDefaults::standard().synchronize();
}

bool ShareKitHelper::getAllowWX() const
{
    return UserDefaults::standard().boolForKey(kAllowWX);
}

bool ShareKitHelper::getAllowQQ() const
{
    return UserDefaults::standard().boolForKey(kAllowQQ);
}

bool ShareKitHelper::getAllowSINA() const
{
    return UserDefaults::standard().boolForKey(kAllowSINA);
}

QString ShareKitHelper::platformName(int snsType)
{
    switch (snsType) {
    case SnsWechatSession:
        return ShareKit::WechatSession;
    case SnsQQ:
        return ShareKit::QQ;
    case SnsSina:
        return ShareKit::Sina;
    default:
        return {};
    }
}

void ShareKitHelper::applyByController(QObject *controller, int snsType, AccountBlock success, ResponseBlock failed)
{
    const QString name = platformName(snsType);
    ShareKit &kit = ShareKit::instance();
    // Set before the platform check, so even an unknown type leaves this helper installed as the
    // kit's delegate.
    kit.setDelegate(this);
    if (name.isEmpty()) {
        if (failed)
            failed(ShareKitResponse{ShareKit::UnknownPlatform, QString(), QStringLiteral("unknown platform")});
        return;
    }
    // The login callback reads the account through a guarded pointer; if the kit object no longer
    // exists, success gets a default ShareKitAccount.
    QPointer<ShareKit> kitRef(&kit);
    kit.login(name, controller, [kitRef, name, success, failed](const ShareKitResponse &response) {
        if (response.responseCode == ShareKit::Success) {
            if (success)
                success(kitRef ? kitRef->account(name).value_or(ShareKitAccount{}) : ShareKitAccount{});
        } else if (failed) {
            failed(response);
        }
    });
}

bool ShareKitHelper::isOauthAndTokenNotExpiredWithSnsType(int snsType) const
{
    const QString name = platformName(snsType);
    return !name.isEmpty() && ShareKit::instance().isOauthAndTokenNotExpired(name);
}

std::optional<ShareKitAccount> ShareKitHelper::getAccountWithSnsType(int snsType) const
{
    const QString name = platformName(snsType);
    if (name.isEmpty())
        return std::nullopt;
    return ShareKit::instance().account(name);
}

void ShareKitHelper::cancelSnsAccountWithSnsType(int snsType, ResponseBlock success, ResponseBlock failed)
{
    // An unknown type passes an empty name to the kit; whatever response comes back is routed by
    // its code alone.
    ShareKit::instance().cancelAuthorisation(platformName(snsType), [success, failed](const ShareKitResponse &r) {
        if (r.responseCode == ShareKit::Success) {
            if (success)
                success(r);
        } else if (failed) {
            failed(r);
        }
    });
}

QStringList ShareKitHelper::checkAllowSns()
{
    // Rebuilt from the switches on each call. For example, with WX on, QQ off and SINA on, the
    // list is WechatSession, WechatTimeline, Sina, Sms, Email, Twitter. The last three are always
    // present.
    m_allowSns.clear();
    if (getAllowWX())
        m_allowSns << ShareKit::WechatSession << ShareKit::WechatTimeline;
    if (getAllowQQ())
        m_allowSns << ShareKit::QQ;
    if (getAllowSINA())
        m_allowSns << ShareKit::Sina;
    m_allowSns << ShareKit::Sms << ShareKit::Email << ShareKit::Twitter;
    return m_allowSns;
}

void ShareKitHelper::didFinishShare(const ShareKitResponse &response)
{
    // Only Success reaches shareSuccess; every other code goes to shareFailed, and an unset
    // callback simply drops the result.
    if (response.responseCode == ShareKit::Success) {
        if (shareSuccess)
            shareSuccess(response);
    } else if (shareFailed) {
        shareFailed(response);
    }
}

void ShareKitHelper::didCloseKitScreen()
{
    BXLog(QStringLiteral("share kit screen closed"));
}
