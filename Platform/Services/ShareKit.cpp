/*
 * Gives the share kit its desktop behaviour. postShare and login settle a response code and hand
 * it to finish, which posts the completion to MainQueue so it never runs inside the call.
 * instance() returns a kit installed by tests while that kit exists, and otherwise a
 * DesktopShareKit whose hasClient admits e-mail only. E-mail shares build a mailto: link from the
 * content's title and e-mail text and open it with xdg-open, or with QDesktopServices when
 * xdg-open is not found, giving 200 or 500. Other known targets answer 5015, and anything else
 * answers 5016. The configured app ids are used only to recognise callback URLs.
 */
#include "Platform/Services/ShareKit.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

const QString ShareKit::WechatSession = QStringLiteral("wxsession");
const QString ShareKit::WechatTimeline = QStringLiteral("wxtimeline");
const QString ShareKit::QQ = QStringLiteral("qq");
const QString ShareKit::Qzone = QStringLiteral("qzone");
const QString ShareKit::Sina = QStringLiteral("sina");
const QString ShareKit::Email = QStringLiteral("email");
const QString ShareKit::Sms = QStringLiteral("sms");
const QString ShareKit::Twitter = QStringLiteral("twitter");

namespace {
// How long the opener may keep running before the mail program counts as opened.
const int kMailOpenerPatienceMs = 3000;

QPointer<ShareKit> &installed()
{
    // A QPointer, so a deleted installed kit reads as null and instance() falls back to the
    // desktop kit.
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

namespace {
// The kit of a desktop: no WeChat, QQ or Weibo client to hand a share to.
class DesktopShareKit : public ShareKit
{
public:
    bool hasClient(const QString &platform) const override { return platform == Email; }
};
}

ShareKit &ShareKit::instance()
{
    // An installed kit takes precedence for as long as it is alive.
    if (installed())
        return *installed();
    static ShareKit *desktop = new DesktopShareKit();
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
    // Both parts are percent-encoded; with empty content the link is "mailto:?subject=&body=".
    QByteArray enc = "mailto:?subject=" + QUrl::toPercentEncoding(m_content.title)
        + "&body=" + QUrl::toPercentEncoding(m_content.emailText);
    return QUrl::fromEncoded(enc, QUrl::StrictMode);
}

void ShareKit::finish(QObject *presenter, Completion completion, ShareKitResponse response)
{
    // Without a completion nothing is posted; any logging has already happened before this point.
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
    // Only the first target is used; an empty list gives an empty name, which falls through to the
    // unknown-platform answer.
    const QString platform = platforms.value(0);
    ShareKitResponse r;
    r.platform = platform;
    if (platform == Email) {
        // guarded separates a presenter that was given and has since been deleted, whose
        // completion is dropped, from no presenter at all, where finish uses the kit as context.
        QPointer<QObject> guard(presenter);
        const bool guarded = presenter != nullptr;
        openMail(mailUrl(), [this, r, guard, guarded, completion = std::move(completion)](bool opened) mutable {
            r.responseCode = opened ? Success : Failed;
            if (!opened)
                r.message = QStringLiteral("no mail program");
            if (m_logEnabled)
                BXLog(QStringLiteral("share to %1: %2").arg(r.platform).arg(r.responseCode));
            if (guarded && !guard)
                return;
            finish(guard, std::move(completion), r);
        });
        return;
    }
    // Every known target other than e-mail answers 5015 here, whatever hasClient says.
    if (isKnownPlatform(platform)) {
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

void ShareKit::openMail(const QUrl &url, std::function<void(bool)> done)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // In this branch done runs inside the call, but the completion still arrives later through
        // finish.
        done(QDesktopServices::openUrl(url));
        return;
    }
    // The opener ends with an error when no mail program takes the link; when one
    // does, it may wait for that program to close, so a run that is still going
    // after a short while counts as opened.
    auto *proc = new QProcess(this);
    // Exit, start failure and timeout can each answer; the shared flag lets only the first one
    // reach done. For example, if the opener is still running at 3000 ms, the answer is true and
    // its later exit code is ignored.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](bool opened) {
        if (*answered)
            return;
        *answered = true;
        done(opened);
    };
    connect(proc, &QProcess::finished, proc, [proc, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        proc->deleteLater();
    });
    connect(proc, &QProcess::errorOccurred, proc, [proc, answer](QProcess::ProcessError e) {
        // Other errors, such as a crash, are followed by finished, which answers false for them.
        if (e == QProcess::FailedToStart) {
            answer(false);
            proc->deleteLater();
        }
    });
    // Wall-clock time of an outside program, not an application delay.
    auto *patience = new QTimer(proc);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, proc, [proc, answer] {
        // If the opener has already exited, finished has answered and the timeout does nothing.
        if (proc->state() != QProcess::NotRunning)
            answer(true);
    });
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded while error output reaches the terminal.
    proc->setStandardOutputFile(QProcess::nullDevice());
    proc->start(opener, {QString::fromLatin1(url.toEncoded())});
    patience->start(kMailOpenerPatienceMs);
}

bool ShareKit::hasClient(const QString &platform) const
{
    // The base kit assumes every client is present; the desktop kit narrows this to e-mail.
    Q_UNUSED(platform);
    return true;
}

void ShareKit::login(const QString &platform, QObject *presenter, Completion completion)
{
    ShareKitResponse r;
    r.platform = platform;
    // Only these three targets are treated as login platforms; any other, e-mail included, answers
    // 5016.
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
    // Success only when an account was stored: cancelling the same platform twice gives 200 and
    // then 500.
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
    // A missing account, an empty token, an invalid date or a date not later than now all give
    // false.
    return a && !a->accessToken.isEmpty() && a->expirationDate.isValid()
        && a->expirationDate > QDateTime::currentDateTimeUtc();
}

bool ShareKit::handleOpenURL(const QUrl &url)
{
    // WeChat calls back with its application id as scheme, QQ with "tencent" + its id.
    const QString scheme = url.scheme();
    // A URL without a scheme cannot match any of the rules below.
    if (scheme.isEmpty())
        return false;
    if (!m_wxAppId.isEmpty() && scheme.compare(m_wxAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_qqAppId.isEmpty() && scheme.compare(QStringLiteral("tencent") + m_qqAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_sinaRedirect.isEmpty()) {
        const QUrl redirect(m_sinaRedirect);
        // The redirect matches on scheme and host only, so any path on that host is claimed.
        if (redirect.isValid() && redirect.scheme() == scheme && redirect.host() == url.host())
            return true;
    }
    return false;
}
