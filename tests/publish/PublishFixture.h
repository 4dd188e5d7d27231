/*
 * Builds and tears down the world each publish case runs in. setUp puts back every process-wide
 * store and service it touches, starts a TestServer, and points the launch record's actions at it.
 * openTabs then builds the window, and the find, tap, settle and said helpers drive and read the
 * screens. Cases call setUp, optionally openTabs and selectPublishTab, then tearDown. The window
 * is released before the server and the launch record, so no screen outlives what it reads.
 */
#pragma once
// A fresh home and stores, the loopback service with the publishing actions, and the tab
// container with the publish screen as the root of its third tab.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/support/HudRecorder.h"
#include "tests/support/OwnService.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

class PublishFixture
{
public:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<UIWindow> window;
    QPointer<BXTabBarController> tabs;
    QPointer<QVReleaseArticleViewController> publish;
    std::unique_ptr<HudRecorder> huds;

    // Turns every dot of a relation name into a slash under /api.php/. For example,
    // "article.add_prepare" becomes "/api.php/article/add_prepare", the path the cases register
    // answers under. QString(rel) copies first because replace works in place and rel is const.
    static QString pathOf(const QString &rel) { return "/api.php/" + QString(rel).replace('.', '/'); }
    // The JSON of an action record whose href is the test server's URL for that relation. A client
    // that follows the action reaches whatever answer is registered under pathOf(rel).
    QJsonObject action(const QString &rel, const QString &method = "POST") const
    {
        return QJsonObject{{"rel", rel}, {"method", method}, {"href", server->url(pathOf(rel))}};
    }
    // The same action parsed into a BXAction, for screens that take an action object directly, as
    // the edit screen does through setM_action.
    BXActionPtr actionRecord(const QString &rel, const QString &method = "POST") const
    {
        return BXAction::fromJson(action(rel, method));
    }

    // The screen defaults to 375x667. flowLayout calls tearDown and then setUp again with other
    // widths, so every reset here must tolerate a second run in the same case.
    void setUp(const QSize &screen = QSize(375, 667))
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        BXCDataHelper::resetForTests();
        // A new home is a new process's: no write of an earlier case is waited for.
        BXUnknownWrites::resetForTests();
        AppDelegate::resetForTests();
        AnalyticsClient::resetForTests();
        UI::setScreenSize(screen);
        // Scheduled delays run at a scaled time and animations are off, so timed messages and
        // transitions end inside the QTRY waits and fireScheduled calls.
        Scheduler::instance().setTimeScale(0.05);
        huds = std::make_unique<HudRecorder>();
        // The recorder watches every application event. That lets said() report a message that has
        // already gone before a case looks.
        qApp->installEventFilter(huds.get());
        Scheduler::instance().setAnimationsEnabled(false);
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        BXCDataHelper::sharedInstance()->saveSettingStaticInfo();
        DebugLog::setConsoleEnabled(false);
        // The server must exist before makeOwnService and setLaunch, since both build URLs from
        // it.
        server = std::make_unique<TestServer>();
        makeOwnService(*server);
        // The default launch offers magazine.add; a case that needs it absent calls
        // setLaunch(false) after setUp.
        setLaunch(true);
    }
    // Replaces the launch record of BXApiHelper's shared instance. Its menu always offers
    // article.add_prepare and its actions always include article.detail; magazine.add is added
    // only when withMagazineAdd is true.
    void setLaunch(bool withMagazineAdd)
    {
        QJsonArray actions{action("article.detail", "GET")};
        if (withMagazineAdd)
            actions.append(action("magazine.add"));
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(
            QJsonObject{{"menu", QJsonArray{action("article.add_prepare", "GET")}}, {"actions", actions}}));
    }
    // The window goes first, so its screens are destroyed while the server and launch record still
    // exist. Pending events run while the recorder is still installed, and the recorder goes last.
    void tearDown()
    {
        window.reset();
        server.reset();
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
        // Puts the default screen size back for the next case, even after a case that used another
        // width.
        UI::setScreenSize(QSize(375, 667));
        QCoreApplication::processEvents();
        huds.reset();
    }

    // The five tabs; the third holds the publish screen (style 0).
    void openTabs()
    {
        window = std::make_unique<UIWindow>();
        QList<UIViewController *> navs;
        for (int i = 0; i < 5; ++i) {
            // Index 2 becomes the publish screen and is also kept in publish; the other four are
            // plain BXCustomViewController roots. The static_cast gives both arms of the
            // conditional one pointer type.
            UIViewController *root = i == 2 ? static_cast<UIViewController *>(publish = new QVReleaseArticleViewController())
                                            : new BXCustomViewController();
            auto *nav = new UINavigationController(root);
            nav->setNavigationBarHidden(true);
            navs << nav;
        }
        // The tab container is itself wrapped in a navigation controller with a hidden bar, and
        // that wrapper is the window's root.
        tabs = new BXTabBarController();
        tabs->setViewControllers(navs);
        auto *root = new UINavigationController(tabs);
        root->setNavigationBarHidden(true);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }
    // Selects the publish tab as a tap on its item does.
    void selectPublishTab()
    {
        // Goes through the tab bar's selection call rather than setSelectedIndex. Cases that use
        // setSelectedIndex directly bypass this path.
        tabs->tabBarDidSelectItemAtIndex(tabs->tabBar(), 2);
        settle();
    }
    UINavigationController *tab(int i) const
    {
        // value(i) gives null for an index out of range, and qobject_cast gives null for a
        // non-navigation controller. So tab() and top() return null instead of failing.
        return qobject_cast<UINavigationController *>(tabs->viewControllers().value(i));
    }
    UIViewController *top(int i = 2) const { return tab(i) ? tab(i)->topViewController() : nullptr; }
    // Five rounds of events let chains of posted events run. Each tab's top screen then gets a
    // layout pass so the frames cases read are current, and a last round handles what layout
    // posted. The tabs check lets this run before openTabs.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (int t = 0; t < 5; ++t)
            if (tabs && tab(t) && tab(t)->topViewController())
                tab(t)->topViewController()->layoutPass();
        QCoreApplication::processEvents();
    }

    // QVERIFY inside a helper returns from the helper only: the case records the failure but
    // continues. The username is "u" followed by the id, for example "u42".
    static void signIn(qint64 id = 42)
    {
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(
            QJsonObject{{"id", id}, {"username", QStringLiteral("u%1").arg(id)}}));
    }

    // Looks through the screen's whole view tree by object name. On a miss it logs the name and
    // returns null, so the name is in the log before any use of the null.
    template<class W = QWidget> static W *find(UIViewController *screen, const QString &name)
    {
        W *w = screen->view()->findChild<W *>(name);
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    // Clicks the centre of the widget in its own coordinates, whatever covers it. clickOnScreen
    // instead clicks whatever lies on top.
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(0, 0), w->size()).center()); }

    static QStringList hudTexts()
    {
        QStringList out;
        // Only HUDs that are not hiding and have a label count, so a bare spinner adds no text.
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (!h->isHiding() && !h->labelText().isEmpty())
                out << h->labelText();
        return out;
    }
    // Whether a message with this text was up since the set-up: a brief message lives a moment,
    // and a busy machine may first look after it is gone.
    bool said(const QString &text) const { return huds->seen.contains(text) || hudTexts().contains(text); }
    // True while any HUD that is not hiding is in indeterminate mode, which is how the cases
    // recognise a spinner.
    static bool spinnerShown()
    {
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (!h->isHiding() && h->mode() == UIProgressHUD::Mode::Indeterminate)
                return true;
        return false;
    }
};
