#include "Platform/Services/ShareKit.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"

#include <QDesktopServices>
#include <QPointer>

const QString ShareKit::WechatSession = QStringLiteral("wxsession");
const QString ShareKit::WechatTimeline = QStringLiteral("wxtimeline");
const QString ShareKit::QQ = QStringLiteral("qq");
const QString ShareKit::Qzone = QStringLiteral("qzone");
const QString ShareKit::Sina = QStringLiteral("sina");
const QString ShareKit::Email = QStringLiteral("email");
const QString ShareKit::Sms = QStringLiteral("sms");
const QString ShareKit::Twitter = QStringLiteral("twitter");

namespace {
QPointer<ShareKit> &installed()
{
    static QPointer<ShareKit> k;
    return k;
}

bool isKnownPlatform(const QString &p)
{
    return p == ShareKit::WechatSession || p == ShareKit::WechatTimeline || p == ShareKit::QQ
        || p == ShareKit::Qzone || p == ShareKit::Sina || p == ShareKit::Email || p == ShareKit::Sms
        || p == ShareKit::Twitter;
}
}

ShareKit &ShareKit::instance()
{
    if (installed())
        return *installed();
    static ShareKit *desktop = new ShareKit();
    return *desktop;
}

void ShareKit::setInstance(ShareKit *kit)
{
    installed() = kit;
}

void ShareKit::setWXAppId(const QString &appId, const QString &appSecret, const QString &url)
{
    m_wxAppId = appId;
    m_wxSecret = appSecret;
    m_wxUrl = url;
}

void ShareKit::setQQWithAppId(const QString &appId, const QString &appKey, const QString &url)
{
    m_qqAppId = appId;
    m_qqAppKey = appKey;
    m_qqUrl = url;
}

QUrl ShareKit::mailUrl() const
{
    QByteArray enc = "mailto:?subject=" + QUrl::toPercentEncoding(m_content.title)
        + "&body=" + QUrl::toPercentEncoding(m_content.emailText);
    return QUrl::fromEncoded(enc, QUrl::StrictMode);
}

void ShareKit::finish(QObject *presenter, Completion completion, ShareKitResponse response)
{
    if (!completion)
        return;
    // Completions always arrive on a later pass of the main loop, as the platforms answer.
    MainQueue::async(presenter ? presenter : this,
                     [completion = std::move(completion), response]() { completion(response); });
}

void ShareKit::postShare(const QStringList &platforms, const QString &text, const QImage &image,
                         QObject *presenter, Completion completion)
{
    Q_UNUSED(text);
    Q_UNUSED(image);
    const QString platform = platforms.value(0);
    ShareKitResponse r;
    r.platform = platform;
    if (platform == Email) {
        const bool opened = QDesktopServices::openUrl(mailUrl());
        r.responseCode = opened ? Success : Failed;
        if (!opened)
            r.message = QStringLiteral("no mail composer");
    } else if (isKnownPlatform(platform)) {
        r.responseCode = NotInstalled;
        r.message = QStringLiteral("client not installed");
    } else {
        r.responseCode = UnknownPlatform;
        r.message = QStringLiteral("unknown platform");
    }
    if (m_logEnabled)
        BXLog(QStringLiteral("share to %1: %2").arg(platform).arg(r.responseCode));
    finish(presenter, std::move(completion), r);
}

void ShareKit::login(const QString &platform, QObject *presenter, Completion completion)
{
    ShareKitResponse r;
    r.platform = platform;
    if (platform == WechatSession || platform == QQ || platform == Sina) {
        r.responseCode = NotInstalled;
        r.message = QStringLiteral("client not installed");
    } else {
        r.responseCode = UnknownPlatform;
        r.message = QStringLiteral("unknown platform");
    }
    finish(presenter, std::move(completion), r);
}

void ShareKit::cancelAuthorisation(const QString &platform, Completion completion)
{
    ShareKitResponse r;
    r.platform = platform;
    r.responseCode = m_accounts.remove(platform) ? Success : Failed;
    finish(nullptr, std::move(completion), r);
}

std::optional<ShareKitAccount> ShareKit::account(const QString &platform) const
{
    const auto it = m_accounts.constFind(platform);
    if (it == m_accounts.constEnd())
        return std::nullopt;
    return *it;
}

bool ShareKit::isOauthAndTokenNotExpired(const QString &platform) const
{
    const auto a = account(platform);
    return a && !a->accessToken.isEmpty() && a->expirationDate.isValid()
        && a->expirationDate > QDateTime::currentDateTimeUtc();
}

bool ShareKit::handleOpenURL(const QUrl &url)
{
    // WeChat calls back with its application id as scheme, QQ with "tencent" + its id.
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return false;
    if (!m_wxAppId.isEmpty() && scheme.compare(m_wxAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_qqAppId.isEmpty() && scheme.compare(QStringLiteral("tencent") + m_qqAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_sinaRedirect.isEmpty()) {
        const QUrl redirect(m_sinaRedirect);
        if (redirect.isValid() && redirect.scheme() == scheme && redirect.host() == url.host())
            return true;
    }
    return false;
}
