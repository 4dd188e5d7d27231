#include "AppDelegate/AppDelegate.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/ShareKit.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QAbstractNetworkCache>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QNetworkAccessManager>

namespace {
BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}
}

bool AppDelegate::isOwnURL(const QUrl &url)
{
    return url.isValid() && ownTargetFromText(url.toString()).has_value();
}

std::optional<AppDelegate::OwnTarget> AppDelegate::ownTargetFromText(const QString &text)
{
    // Ids are digits only, at most 19 of them (they stay exact as 64-bit integers).
    static const QRegularExpression own(QStringLiteral("^quiv://(article|magazine):([0-9]{1,19})/?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = own.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return OwnTarget{m.captured(1).toLower(), m.captured(2)};
}

bool AppDelegate::openURLFromSource(const QUrl &url)
{
    if (url.isValid())
        return openURLFromSource(url.toString());
    // A large id does not fit a URL's port field, so the parser refused the address;
    // its text survives only in the parser's message.
    static const QRegularExpression source(QStringLiteral("source was \"(.*)\";"));
    const QRegularExpressionMatch m = source.match(url.errorString());
    if (m.hasMatch() && ownTargetFromText(m.captured(1)))
        return openURLFromSource(m.captured(1));
    BXLog(QStringLiteral("opened URL ignored: not an address"));
    return false;
}

bool AppDelegate::openURLFromSource(const QString &text)
{
    const QUrl url(text);
    // Every opened URL goes to the share kit; our own ones also open their screen.
    const bool shareKitTookIt = url.isValid() && handleOpenURL(url);
    const std::optional<OwnTarget> target = ownTargetFromText(text);
    if (!target) {
        if (!shareKitTookIt)
            BXLog(QStringLiteral("opened URL ignored: not one of ours"));
        return shareKitTookIt;
    }
    stage(QStringLiteral("opened URL"));
    m_openURL = url;
    // Before the tabs are the root (also during the token step) it waits its turn.
    if (!tabsAreRoot() || !BXApiHelper::defaultBXApiHelper()->bxLunch() || !m_pending.isEmpty()) {
        m_pending.append(PendingOpening{std::nullopt, *target});
        deliverPending();
        return true;
    }
    openOwnTarget(*target);
    return true;
}

void AppDelegate::openOwnTarget(const OwnTarget &target)
{
    if (holdUntilIntroSeen(PendingOpening{std::nullopt, target}))
        return;
    if (target.kind == QLatin1String("article"))
        bxswitchArticle(QJsonValue(target.id));
    else
        bxswitchmagazine(QJsonValue(target.id));
}

bool AppDelegate::handleOpenURL(const QUrl &url)
{
    // Sign-in call-backs of the open platforms come back as URLs.
    return ShareKit::instance().handleOpenURL(url);
}

void AppDelegate::bxswitchArticle(const QJsonValue &articleId)
{
    if (BXValue(articleId).isNull() || BXValue(articleId).longLongValue() < 0)
        return;
    auto *screen = new BXWenZhangInfoViewController();
    screen->setParams(QVariantMap{{QStringLiteral("id"), BXValue(articleId).stringValue()}});
    screen->setM_action(launchAction(QStringLiteral("article.detail")));
    showObject(screen);
}

void AppDelegate::bxswitchmagazine(const QJsonValue &magazineId)
{
    if (BXValue(magazineId).isNull() || BXValue(magazineId).longLongValue() < 0)
        return;
    auto *screen = new BXMagazineCoverViewController();
    screen->setParams(QVariantMap{{QStringLiteral("id"), BXValue(magazineId).stringValue()}});
    screen->setM_action(launchAction(QStringLiteral("magazine.detail")));
    showObject(screen);
}

void AppDelegate::showObject(UIViewController *screen)
{
    // On the screen the user sees: above a presented or pushed screen, not under it on the tab.
    if (!tabsAreRoot()) {
        screen->deleteLater();
        return;
    }
    JumpHelper::showOnVisibleScreen(m_window->rootViewController(), screen);
}

void AppDelegate::checkAppVerFailed()
{
    BXActionPtr action = launchAction(QStringLiteral("main.update"));
    if (!action || action->href().isEmpty())
        return;
    // One check at a time, and none while the prompt is on screen.
    if (m_versionCheckInFlight || (m_versionAlert && m_versionAlert->isVisible()))
        return;
    m_versionCheckInFlight = true;
    QPointer<AppDelegate> self(this);
    BXApiHelper::defaultBXApiHelper()->apimainUpdate(
        action, {}, {},
        [self](int, const QString &, const BXData &data) {
            if (!self)
                return;
            self->m_versionCheckInFlight = false;
            if (const auto prompt = versionPromptFromAnswer(data.json()))
                self->presentVersionPrompt(*prompt);
        },
        [self](int, const QString &) {
            if (self)
                self->m_versionCheckInFlight = false;
        },
        [self](const QString &) {
            if (self)
                self->m_versionCheckInFlight = false;
        });
}

void AppDelegate::presentVersionPrompt(const VersionPrompt &prompt)
{
    if (m_versionAlert && m_versionAlert->isVisible())
        return;
    auto *alert = new UIAlertView(prompt.title, prompt.message, this, QString(), prompt.buttons);
    alert->setObjectName(QStringLiteral("versionAlert"));
    alert->setProperty("link", prompt.link);
    m_versionAlert = alert;
    // Asked of the user, not of a screen: it stays whatever screen comes or goes.
    alert->setBelongsToApplication(true);
    alert->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(UIAlertView *alert, int index)
{
    if (alert && index == 0)
        openExternalLink(alert->property("link").toString());
}

void AppDelegate::showProgressString(const QString &text)
{
    QWidget *host = UIApplication::firstWindow();
    if (!host)
        host = m_window;
    if (!host)
        return;
    UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(host, true);
    hud->setMode(UIProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->hide(true, 2.0);
    if (m_window && host != m_window)
        hud->moveToView(m_window);
}

void AppDelegate::applicationWillResignActive()
{
    m_away = true;
}

void AppDelegate::applicationDidBecomeActive()
{
    // Focus moving inside the application is no coming back.
    if (!m_away)
        return;
    m_away = false;
    if (BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch()) {
        const QJsonObject ios = lunch->ios();
        if (ios.contains(QStringLiteral("check_version"))
            && BXValue(ios.value(QStringLiteral("check_version"))).intValue() == 1)
            checkAppVerFailed();
    }
    if (m_tabBarController) {
        if (m_tabBarController->selectedIndex() != 0)
            SetpastBoardStr();
        else
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("pastBoard"));
    }
}

void AppDelegate::applicationDidEnterBackground()
{
    BXLog(QStringLiteral("applicationDidEnterBackground"));
}

void AppDelegate::applicationDidReceiveMemoryWarning()
{
    BXLog(QStringLiteral("memory warning"));
    if (QAbstractNetworkCache *cache = HttpClient::shared()->networkAccessManager()->cache())
        cache->clear();
}

AppDelegate::ApplicationState AppDelegate::applicationState() const
{
    switch (QGuiApplication::applicationState()) {
    case Qt::ApplicationActive:
        return ApplicationState::Active;
    case Qt::ApplicationInactive:
        return ApplicationState::Inactive;
    default:
        return ApplicationState::Background;
    }
}
