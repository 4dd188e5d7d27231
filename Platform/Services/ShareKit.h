#pragma once
#include <QHash>
#include <QImage>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// What the social share kit answers at the end of a share or a login.
struct ShareKitResponse {
    int responseCode = 0;
    QString platform;
    QString message;
};

// An account that the kit holds after a platform's login.
struct ShareKitAccount {
    QString platformName;
    QString usid;
    QString userName;
    QString iconURL;
    QString accessToken;
    QDateTime expirationDate;
};

// The per-target texts and links of the next share.
struct ShareKitContent {
    QString title;             // the common share title
    QString qqUrl;             // links of the QQ, Qzone and WeChat shares
    QString qzoneUrl;
    QString wechatTimelineUrl;
    QString wechatSessionUrl;
    QString emailText;         // texts of the e-mail, SMS and Weibo shares
    QString smsText;
    QString sinaText;
    QString resourceUrl;       // the picture resource, by address
};

// Receives the end of work that the kit presented by itself.
class ShareKitDelegate
{
public:
    virtual ~ShareKitDelegate() = default;
    virtual void didFinishShare(const ShareKitResponse &response) = 0;
    virtual void didCloseKitScreen() {}
};

// The social share kit: keys and registrations, the content of the next
// share, posting to one target, platform logins and their accounts, and the
// URLs that platforms call back with. The desktop has none of the platform
// clients (hasClient is false for them), so those targets answer "not
// installed"; e-mail goes to the desktop's mail program through a mailto: link
// and succeeds only when one could be opened.
class ShareKit : public QObject
{
    Q_OBJECT
public:
    enum ResponseCode {
        Success = 200,
        Failed = 500,
        Cancelled = 5010,
        NotInstalled = 5015,
        UnknownPlatform = 5016,
    };

    static const QString WechatSession;
    static const QString WechatTimeline;
    static const QString QQ;
    static const QString Qzone;
    static const QString Sina;
    static const QString Email;
    static const QString Sms;
    static const QString Twitter;

    // The kit of the process; tests install a fake (not owned; nullptr restores the desktop kit).
    static ShareKit &instance();
    static void setInstance(ShareKit *kit);

    using Completion = std::function<void(const ShareKitResponse &)>;

    // Configuration.
    void setLogEnabled(bool on) { m_logEnabled = on; }
    bool logEnabled() const { return m_logEnabled; }
    void setAppKey(const QString &key) { m_appKey = key; }
    QString appKey() const { return m_appKey; }
    void setWXAppId(const QString &appId, const QString &appSecret, const QString &url);
    void setQQWithAppId(const QString &appId, const QString &appKey, const QString &url);
    void openSinaSSOWithRedirectURL(const QString &redirectUrl) { m_sinaRedirect = redirectUrl; }
    QString wechatAppId() const { return m_wxAppId; }
    QString wechatAppSecret() const { return m_wxSecret; }
    QString wechatUrl() const { return m_wxUrl; }
    QString qqAppId() const { return m_qqAppId; }
    QString qqAppKey() const { return m_qqAppKey; }
    QString qqUrl() const { return m_qqUrl; }
    QString sinaRedirectURL() const { return m_sinaRedirect; }

    // The content of the next share; set field by field before posting.
    ShareKitContent &content() { return m_content; }

    void setDelegate(ShareKitDelegate *d) { m_delegate = d; }
    ShareKitDelegate *delegate() const { return m_delegate; }

    // Posts one share to the listed targets (one in practice). The completion
    // runs once, on the main loop, with code 200 when the share went out.
    virtual void postShare(const QStringList &platforms, const QString &text, const QImage &image,
                           QObject *presenter, Completion completion);
    // Starts a platform's login; 200 stores the platform's account.
    virtual void login(const QString &platform, QObject *presenter, Completion completion);
    virtual void cancelAuthorisation(const QString &platform, Completion completion);

    std::optional<ShareKitAccount> account(const QString &platform) const;
    QHash<QString, ShareKitAccount> accounts() const { return m_accounts; }
    void setAccount(const QString &platform, const ShareKitAccount &account) { m_accounts.insert(platform, account); }
    bool isOauthAndTokenNotExpired(const QString &platform) const;

    // Whether the platform's client is there to post to (the desktop kit: e-mail only).
    virtual bool hasClient(const QString &platform) const;

    // Whether a URL that opened the application belongs to the kit.
    virtual bool handleOpenURL(const QUrl &url);

    // The mailto: link that an e-mail share opens.
    QUrl mailUrl() const;

protected:
    void finish(QObject *presenter, Completion completion, ShareKitResponse response);
    // Opens the mailto: link with the desktop's opener; `done` hears whether a mail program took it.
    void openMail(const QUrl &url, std::function<void(bool opened)> done);

    QHash<QString, ShareKitAccount> m_accounts;
    ShareKitContent m_content;

private:
    bool m_logEnabled = false;
    QString m_appKey;
    QString m_wxAppId, m_wxSecret, m_wxUrl;
    QString m_qqAppId, m_qqAppKey, m_qqUrl;
    QString m_sinaRedirect;
    ShareKitDelegate *m_delegate = nullptr;
};
