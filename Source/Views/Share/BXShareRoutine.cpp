/*
 * Turns a share record into the texts each target needs, fills the kit's shared content, checks
 * the target's switch and client, then either posts the share or copies the link. A success is
 * reported on the main loop, through the Host's optional callbacks. The file also sends report
 * requests for content once an alert is confirmed. It builds a Host for a screen whose messages
 * stop once that screen is destroyed. Every Host callback is checked before it is called.
 */
#include "Source/Views/Share/BXShareRoutine.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/ShareKit.h"
#include "Platform/UI/UIAlertView.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/Widgets/BXBundleImage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace {

// A field that is null or missing counts as absent; an empty string is present.
bool isAbsent(const BXShare &share, const QString &field)
{
    const QJsonValue v = share.fieldValue(field);
    return v.isNull() || v.isUndefined();
}

// CopyLink and unknown tags map to an empty platform name.
QString platformForTag(int tag)
{
    switch (tag) {
    case BXShareRoutine::WechatSession:
        return ShareKit::WechatSession;
    case BXShareRoutine::WechatTimeline:
        return ShareKit::WechatTimeline;
    case BXShareRoutine::QQ:
        return ShareKit::QQ;
    case BXShareRoutine::Sina:
        return ShareKit::Sina;
    case BXShareRoutine::Email:
        return ShareKit::Email;
    default:
        return {};
    }
}

void show(const BXShareRoutine::Host &host, const QString &text)
{
    if (host.showMessage)
        host.showMessage(text);
}

void queueReport(const BXShareRoutine::Host &host)
{
    if (!host.report)
        return;
    // The report goes out on the next pass of the main loop, and not at all once the screen is gone.
    QObject *owner = host.presenter ? host.presenter : QCoreApplication::instance();
    MainQueue::async(owner, host.report);
}

}

// A negative limit, or a string that already fits, returns the string unchanged. Otherwise it
// keeps the first `limit` UTF-16 units and steps back one unit so a surrogate pair is not split.
// For example, with limit 3 and "ab" + emoji + "c" (5 units), units 2 and 3 form the pair, so the
// result is "ab".
QString BXShareRoutine::cutToLimit(const QString &s, int limit)
{
    if (limit < 0 || s.size() <= limit)
        return s;
    int n = limit;
    if (n > 0 && s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate())
        --n;
    return s.left(n);
}

// mailText stays unset only when title and text are both empty and desc is absent; an empty desc
// gives an empty mailText. With title "A", empty desc and link "L": mailText is "A\nL", title
// becomes "A\n", weiboText is "A\n\nL", and kitTitle stays "A".
BXShareRoutine::Texts BXShareRoutine::composeTexts(const BXShare &share)
{
    Texts t;
    const bool textAbsent = isAbsent(share, QStringLiteral("desc"));
    t.text = cutToLimit(share.desc());
    t.title = cutToLimit(share.title());
    t.link = share.url();
    t.resourceUrl = share.picUrl();
    // The bundled default image is attached only when there is no picture URL.
    t.attachDefaultImage = t.resourceUrl.isEmpty();
    t.kitTitle = t.title;

    const QString lf = QStringLiteral("\n");
    if (!t.title.isEmpty()) {
        if (!t.text.isEmpty()) {
            t.mailText = t.text + lf + t.link;
        } else {
            t.mailText = t.title + lf + t.link;
            t.title = t.title + lf;
        }
    } else if (!t.text.isEmpty()) {
        t.mailText = t.text + lf + t.link;
    } else if (!textAbsent) {
        t.mailText = QString();
    }
    t.weiboText = (t.title.isEmpty() ? t.text : t.title) + lf + t.link;
    return t;
}

// A null share does nothing; otherwise the sheet closes first.
void BXShareRoutine::fasongshare(const BXSharePtr &share, int tag, const Host &host)
{
    if (!share)
        return;
    if (host.closeSheet)
        host.closeSheet();
    const Texts t = composeTexts(*share);

    ShareKit &kit = ShareKit::instance();
    // This is the kit's shared content, so a field skipped below (an empty title, or platform URLs
    // when there is no link) keeps whatever an earlier share put there.
    ShareKitContent &c = kit.content();
    if (!t.kitTitle.isEmpty())
        c.title = t.kitTitle;
    c.resourceUrl = t.resourceUrl;
    if (!t.link.isEmpty()) {
        c.qqUrl = t.link;
        c.qzoneUrl = t.link;
        c.wechatTimelineUrl = t.link;
        c.wechatSessionUrl = t.link;
    }
    // An unset mailText becomes an empty email and SMS text.
    c.emailText = t.mailText.value_or(QString());
    c.smsText = c.emailText;
    c.sinaText = t.weiboText;

    const UserDefaults &defaults = UserDefaults::standard();
    // A target whose client is missing acts as one switched off.
    auto switchOn = [&](const QString &key) {
        // A target is allowed only when both its user-defaults flag and its client are present.
        return defaults.boolForKey(key) && kit.hasClient(platformForTag(tag));
    };
    bool allowed = true;
    // Sina is refused without a message, and Email is never checked. CopyLink copies only a
    // non-empty link and returns before posting, as does any unknown tag.
    switch (tag) {
    case WechatSession:
    case WechatTimeline:
        allowed = switchOn(QStringLiteral("allowWX"));
        if (!allowed)
            show(host, QStringLiteral("未安装客户端"));
        break;
    case QQ:
        allowed = switchOn(QStringLiteral("allowQQ"));
        if (!allowed)
            show(host, QStringLiteral("未安装客户端"));
        break;
    case Sina:
        allowed = switchOn(QStringLiteral("allowSINA"));
        break;
    case Email:
        break;
    case CopyLink:
        if (!t.link.isEmpty()) {
            QGuiApplication::clipboard()->setText(t.link);
            show(host, QStringLiteral("复制成功"));
            if (host.reportsCopiedLink)
                queueReport(host);
        }
        return;
    default:
        return;
    }
    if (!allowed)
        return;

    const QImage image = t.attachDefaultImage ? BXBundleImage::image(QStringLiteral("image_default")) : QImage();
    // The callback captures the host by value, so its callbacks outlive this call; only a success
    // queues the report.
    kit.postShare({platformForTag(tag)}, t.text, image, host.presenter, [host](const ShareKitResponse &r) {
        if (r.responseCode == ShareKit::Success) {
            show(host, QStringLiteral("分享成功"));
            queueReport(host);
        } else {
            show(host, QStringLiteral("分享失败"));
        }
    });
}

// Returns false when no action has this rel. Otherwise it sends the id with callbacks that ignore
// every outcome, so true only means the request was started.
bool BXShareRoutine::submitShare(const QString &rel, const QList<BXActionPtr> &actions, const QJsonValue &baseId)
{
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, actions);
    if (!action)
        return false;
    BXParamDic params;
    params.insert(QStringLiteral("id"), baseId.toVariant());
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, BXParamDic(), [](int, const QString &, const BXData &) {}, [](int, const QString &) {},
        [](const QString &) {});
    return true;
}

// Only button index 0 sends the report; any other index dismisses it silently.
void BXShareRoutine::reportConfirmed(int index, QObject *screen, const QString &rel, const QList<BXActionPtr> &actions,
                                     const QJsonValue &baseId, std::function<void(const QString &)> showMessage)
{
    if (index != 0)
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, actions);
    if (!action)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("id"), baseId.toVariant());
    QPointer<QObject> guard(screen);
    // A null screen lets messages through. A screen that was given and has since been destroyed
    // silences them, and so do empty texts.
    const bool guarded = screen != nullptr;
    auto say = [guard, guarded, showMessage](const QString &text) {
        if ((guarded && !guard) || !showMessage || text.isEmpty())
            return;
        showMessage(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, BXParamDic(),
        [say](int apiStatus, const QString &info, const BXData &) {
            // Status 1 with no info shows a default success text. Any other status shows the
            // server's info, or nothing when it is empty.
            if (apiStatus == 1)
                say(info.isEmpty() ? QStringLiteral("举报成功") : info);
            else
                say(info);
        },
        [say](int, const QString &info) { say(info); }, [say](const QString &text) { say(text); });
}

void BXShareRoutine::confirmReport(QWidget *screen, const QString &rel, const QList<BXActionPtr> &actions,
                                   const QJsonValue &baseId, std::function<void(const QString &)> showMessage)
{
    auto *alert = new UIAlertView(QStringLiteral("确认举报"),
                                  QStringLiteral("如果想将此内容举报为不当，请点击“确定”。此内容将提交荟页团队审核！"),
                                  nullptr, QStringLiteral("确定"), {QStringLiteral("取消")});
    // The alert holds the screen weakly.
    QPointer<QWidget> weakScreen(screen);
    // Once a given screen has been destroyed, the alert's answer is dropped before any request is
    // sent.
    showWithCompletionHandler(alert, [weakScreen, guarded = screen != nullptr, rel, actions, baseId, showMessage](int index) {
        if (guarded && !weakScreen)
            return;
        reportConfirmed(index, weakScreen.data(), rel, actions, baseId, showMessage);
    });
}

// closeSheet is left unset. Messages go to the screen's progress HUD only while it exists, and the
// screen is also the owner that cancels a queued report.
BXShareRoutine::Host BXShareRoutine::hostForScreen(BXCustomViewController *screen, std::function<void()> report,
                                                   bool reportsCopiedLink)
{
    Host h;
    h.presenter = screen;
    QPointer<BXCustomViewController> weak(screen);
    h.showMessage = [weak](const QString &text) {
        if (weak)
            weak->showProgressHUDString(text);
    };
    h.report = std::move(report);
    h.reportsCopiedLink = reportsCopiedLink;
    return h;
}
