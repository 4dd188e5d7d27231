#pragma once
#include "Platform/Services/ShareKit.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// The application's wrapper of the social share kit: registers the service's
// keys, keeps the allowed-target switches in the user defaults and logs a user
// in through WeChat, QQ or Weibo.
class ShareKitHelper : public QObject, public ShareKitDelegate
{
    Q_OBJECT
public:
    // Platform type numbers of the open-platform login.
    enum SnsType { SnsWechatSession = 15, SnsQQ = 20, SnsSina = 11 };

    // Configures the kit again on every call.
    static ShareKitHelper *defaultShareKitHelper();

    void setShareKitInfo();
    void defaultAllowSnsInfo();

    void setAllowWX(bool on);
    void setAllowQQ(bool on);
    void setAllowSINA(bool on);
    bool getAllowWX() const;
    bool getAllowQQ() const;
    bool getAllowSINA() const;

    // The kit's name of a platform type number; empty for an unknown number.
    static QString platformName(int snsType);

    using AccountBlock = std::function<void(const ShareKitAccount &)>;
    using ResponseBlock = std::function<void(const ShareKitResponse &)>;

    void applyByController(QObject *controller, int snsType, AccountBlock success, ResponseBlock failed);
    bool isOauthAndTokenNotExpiredWithSnsType(int snsType) const;
    std::optional<ShareKitAccount> getAccountWithSnsType(int snsType) const;
    void cancelSnsAccountWithSnsType(int snsType, ResponseBlock success, ResponseBlock failed);

    // The allowed kit targets, from the switches.
    QStringList checkAllowSns();
    QStringList allowSnsList() const { return m_allowSns; }

    ResponseBlock shareSuccess;
    ResponseBlock shareFailed;
    QImage sharedImage;
    QVariantMap dicAllowSns;

    // ShareKitDelegate
    void didFinishShare(const ShareKitResponse &response) override;
    void didCloseKitScreen() override;

private:
    ShareKitHelper();
    QStringList m_allowSns;
};
