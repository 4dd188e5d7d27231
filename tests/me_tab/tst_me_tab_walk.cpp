/*
 * Runs the application's real start-up against a development service whose fixture world lives in
 * a temporary directory, then walks the me tab from signed out, through login and the signed-in
 * header, into settings and log-out, and back to the signed-out header. init builds a fresh test
 * home, paths and config, starts the world on a loopback server and points the API helper's
 * version host at it; cleanup undoes this in reverse order. A stage observer collects the names
 * AppDelegate reports, so the walk waits for "root" before it touches the tab bar. Widgets are
 * found by object name under each screen's view.
 */
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "DevService.h"
#include "tests/support/AppQuit.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The real start-up against the development service's fixture world, then the
// user's walk: me tab, login, back to the tab, settings, log-out, back again.
class TestMeTabWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> data;
    // Null when DevService::start fails, with the reason left in init's error string.
    std::unique_ptr<DevWorld> world;
    QStringList stages;

    // Null-safe, so a widget that does not exist counts as not shown rather than crashing the
    // check.
    static bool shown(QWidget *w) { return w && UI::isVisibleInTree(w); }
    // Looks only under the screen's view and returns null with a warning when no child has the
    // name; W defaults to QWidget for plain taps and visibility checks.
    template<class W = QWidget> static W *find(UIViewController *screen, const char *name)
    {
        W *w = screen->view()->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    static void tap(QWidget *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clears first so the field ends holding exactly text, whatever an earlier step or a saved
    // value left in it.
    static void type(QLineEdit *field, const QString &text)
    {
        field->clear();
        field->insert(text);
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        server = std::make_unique<TestServer>();
        QString error;
        data = std::make_unique<QTemporaryDir>();
        // On failure start returns null and fills error, which QVERIFY2 then prints.
        world = DevService::start(*server, {data->path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        // Sends the app's API requests, from start-up onward, to the loopback server instead of
        // its configured host.
        BXApiHelper::setVersionHost(server->baseUrl());
        // An app left over from an earlier run is quit before the observer is attached, so stages
        // holds only this launch's names.
        quitRunningApp();
        AppDelegate::setStageObserver([this](const QString &s) { stages << s; });
    }
    void cleanup()
    {
        // The observer is detached before the app quits, so the closing app never calls into a
        // lambda that captures this.
        AppDelegate::setStageObserver({});
        quitRunningApp();
        BXApiHelper::setVersionHost(QString());
        // The world is released before the server it was started on.
        world.reset();
        server.reset();
    }

    void loginMeTabSettingsLogout()
    {
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(stages.contains("root"));
        BXTabBarController *tabs = AppDelegate::shared()->tabBarController();
        QVERIFY(tabs);
        // Index 4 is the me tab; its navigation controller's root must be
        // BXMineMainViewController.
        tabs->setSelectedIndex(4);
        auto *nav = qobject_cast<UINavigationController *>(tabs->viewControllers().value(4));
        QVERIFY(nav);
        auto *me = qobject_cast<BXMineMainViewController *>(nav->viewControllers().value(0));
        QVERIFY(me);
        // The header's login button is visible only while signed out.
        QTRY_VERIFY(shown(me->view()->findChild<QWidget *>("Header_login_btn_")));

        // Login from the header's button, with the real login button.
        tap(find(me, "Header_login_btn_"));
        QTRY_VERIFY(qobject_cast<QVLoginViewController *>(nav->topViewController()));
        auto *login = nav->topViewController();
        type(find<QLineEdit>(login, "accountTextField_"), "13800138000");
        type(find<QLineEdit>(login, "passwordTextField_"), "any-password");
        tap(find(login, "loginBtn_"));
        QTRY_COMPARE(nav->topViewController(), me);
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());

        // Back on the tab: the account's header and the counts of my.home.
        QTRY_COMPARE(find<QLabel>(me, "Header_UserName_label_")->text(), QString("开发用户"));
        // The counts come from the world's my.home answer, which the tab reads once it is signed
        // in.
        QTRY_COMPARE(find<QLabel>(me, "header_fans_")->text(), QString("粉丝 5"));
        QCOMPARE(find<QLabel>(me, "header_interest_")->text(), QString("关注 4"));
        QVERIFY(!shown(find(me, "Header_login_btn_")));
        QVERIFY(me->bxMyHomeModel());

        // Settings with the answer's list, then log-out.
        tap(find(me, "setting_btn_"));
        QTRY_VERIFY(qobject_cast<BXSettingViewController *>(nav->topViewController()));
        auto *settings = qobject_cast<BXSettingViewController *>(nav->topViewController());
        // The settings screen must keep the action list of the answer, which has to include
        // my.edit.
        QVERIFY(BXApiHelper::actionWithRel("my.edit", settings->actionArr()));
        // Events are pumped and a layout pass forced before the log-out button is looked for; QTRY
        // then waits until it exists.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        settings->layoutPass();
        QTRY_VERIFY(settings->view()->findChild<UIButton *>("logOutBtn"));
        tap(find(settings, "logOutBtn"));
        QTRY_COMPARE(nav->topViewController(), me);

        // Signed out again: the prompt is back, the account's texts and counts are gone.
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        // The signed-out state must also be written to the shared group defaults, not just to the
        // account in memory.
        QVERIFY(!UserDefaults::suite(AppConfig::groupIdentifier()).objectForKey("User_Active_State").toBool());
        QTRY_VERIFY(shown(find(me, "Header_login_btn_")));
        QCOMPARE(find<QLabel>(me, "Header_UserName_label_")->text(), QString());
        QVERIFY(!shown(find(me, "header_fans_")));
        QVERIFY(!shown(find(me, "shareBtn_")));
        // Exactly one log-out request reaches the server.
        QCOMPARE(server->requestCount("/api.php/account/logout"), 1);
    }
};

QTEST_MAIN(TestMeTabWalk)
#include "tst_me_tab_walk.moc"
