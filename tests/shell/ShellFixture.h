/*
 * Shared set-up for the shell tests. resetShellWorld puts every singleton and store the shell
 * touches back to a known state. ShellWindow builds the five-tab window the way start-up does.
 * signIn stores an account so code that follows sees an active user. tst_push_setup creates its
 * TestHome first and then calls resetShellWorld.
 */
#pragma once
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/support/TestHome.h"

#include <QJsonObject>
#include <QtTest>
#include <memory>

// A fresh home, stores and singletons for each test of the shell.
inline void resetShellWorld()
{
    AppPaths::resetForTests();
    UserDefaults::resetForTests();
    AppConfig::clearOverrides();
    // Console logging is turned off so test output holds only Qt Test's own lines.
    DebugLog::setConsoleEnabled(false);
    Scheduler::instance().setTimeScale(0);
    BXCDataHelper::resetForTests();
    AppDelegate::resetForTests();
    // The launch list, router hook and version host are cleared, so service addresses or routing
    // installed by one test never reach the next.
    PushClient::defaultService()->resetForTests();
    BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
    BXApiHelper::setRouterHook(nullptr);
    BXApiHelper::setVersionHost(QString());
}

// The five tabs in a window, as the start-up builds them.
struct ShellWindow {
    std::unique_ptr<UIWindow> window;
    BXTabBarController *tabs = nullptr;
    UINavigationController *root = nullptr;

    ShellWindow()
    {
        window = std::make_unique<UIWindow>();
        QList<UIViewController *> navs;
        for (UIViewController *vc : QList<UIViewController *>{
                 new BXHomeMainViewController(), new BXDiscoveryViewController(), new QVReleaseArticleViewController(),
                 new BXMyHuiYeViewController(), new BXMineMainViewController()})
        {
            // Each tab root is wrapped in its own navigation controller with a hidden bar, so
            // screens push inside their tab.
            auto *nav = new UINavigationController(vc);
            nav->setNavigationBarHidden(true);
            navs << nav;
        }
        tabs = new BXTabBarController();
        tabs->setViewControllers(navs);
        // The tab controller is itself wrapped in a root navigation controller, which gives
        // screens a place to be pushed or presented over the whole tab bar.
        root = new UINavigationController(tabs);
        root->setNavigationBarHidden(true);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // QList::value returns null for an index outside 0..4, and qobject_cast returns null for
    // anything that is not a navigation controller, so callers must check the result.
    UINavigationController *tab(int i) const { return qobject_cast<UINavigationController *>(tabs->viewControllers().value(i)); }
};

inline void signIn(qint64 id)
{
    // The account holds only an id and a username built from it, for example 123 gives "u123". A
    // failing QVERIFY here returns from signIn only, and the calling test carries on.
    QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(
        QJsonObject{{"id", id}, {"username", QStringLiteral("u%1").arg(id)}}));
    QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
}
