/*
 * Drives AppDelegate's push set-up against a loopback TestServer. init makes a fresh home, resets
 * the shell world, starts the server with the app's own service answers and saves default settings
 * with push switched on. Helpers choose whether the launch list carries the token-report action,
 * and can serve a minimal launch sequence for a full start-up. The tests cover
 * pushSettingWithLaunchOptions on a first run, on later runs, with push off and when registration
 * fails. They also cover how an arriving notification is routed, by application state and by
 * whether the tabs are up.
 */
#include "Platform/UI/UIAlertView.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/OwnService.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QtTest>

// The push set-up that start-up, login and log-out run, and the token report.
class TestPushSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;

    void useLaunchList(bool withReport)
    {
        // The launch list is installed straight into the API helper, with no launch request. It
        // holds the register_push_device action only when withReport is set, and without that
        // action no token report is sent.
        auto lunch = std::make_shared<BXLunch>();
        QList<BXActionPtr> actions;
        if (withReport) {
            auto a = std::make_shared<BXAction>();
            a->setRel(QStringLiteral("main.register_push_device"));
            a->setMethod(QStringLiteral("POST"));
            a->setHref(server->url(QStringLiteral("/api.php/main/register_push_device")));
            actions << a;
        }
        lunch->setActions(actions);
        BXApiHelper::defaultBXApiHelper()->setBxLunch(lunch);
    }
    ATSettingPtr setting() { return BXCDataHelper::sharedInstance()->setting(); }
    void serveLaunch()
    {
        // Builds a GET action whose href points at the given path on the test server.
        auto act = [this](const char *rel, const char *path) {
            return QJsonObject{{"rel", rel}, {"method", "GET"}, {"href", server->url(path)}};
        };
        // Chains the launch answers: the "?test=1" launch points at the launch path, that answer
        // lists get_token, and get_token answers with the token "t".
        BXApiHelper::setVersionHost(server->baseUrl());
        server->setJson("/api.php/launch?test=1", envelope(QJsonObject{{"launch", act("launch", "/api.php/launch")}}));
        server->setJson("/api.php/launch", envelope(QJsonObject{{"actions", QJsonArray{act("main.get_token", "/api.php/main/get_token")}}}));
        server->setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "t"}}));
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        resetShellWorld();
        server = std::make_unique<TestServer>();
        makeOwnService(*server);
        QVERIFY(server->isListening());
        QVERIFY(BXCDataHelper::sharedInstance()->saveSettingStaticInfo());
        // Saved default settings start with push on, which the later tests switch off or expect to
        // stay on.
        QCOMPARE(setting()->pushswitch(), qint64(1));
    }
    void cleanup()
    {
        server.reset();
    }

    void firstThenLaterSetUp()
    {
        useLaunchList(true);
        PushClient *client = PushClient::defaultService();
        AppDelegate *d = AppDelegate::shared();
        // "firstPush" is absent before any set-up, which marks a first run.
        QVERIFY(!UserDefaults::standard().contains("firstPush"));

        d->pushSettingWithLaunchOptions({});
        QVERIFY(client->isStarted());
        // After the first set-up the key exists and holds false.
        QVERIFY(UserDefaults::standard().contains("firstPush"));
        QCOMPARE(UserDefaults::standard().boolForKey("firstPush"), false);
        QTRY_VERIFY(client->isRegistered());
        QCOMPARE(client->unregisterCount(), 0);
        QCOMPARE(client->remoteRegistrationCount(), 1);
        QCOMPARE(client->account(), QStringLiteral("00000"));
        QCOMPARE(client->channel(), QStringLiteral("appstore"));
        // The device token is also stored in the settings.
        QCOMPARE(setting()->pushtoken(), PushClient::deviceToken());
        QTRY_COMPARE(server->requestCount("/api.php/main/register_push_device"), 1);
        const TestRequest report = server->lastRequest();
        // The report sends the token as hex text, with user_id "0" while no one is signed in.
        QCOMPARE(report.formValue("device_token"), PushClient::tokenText(PushClient::deviceToken()));
        QCOMPARE(report.formValue("user_id"), QStringLiteral("0"));

        // A later set-up while registered unregisters first, then registers again.
        signIn(123);
        d->pushSettingWithLaunchOptions({});
        QTRY_COMPARE(client->remoteRegistrationCount(), 2);
        QCOMPARE(client->unregisterCount(), 1);
        QTRY_VERIFY(client->isRegistered());
        QCOMPARE(client->account(), QStringLiteral("00000123"));
        QTRY_COMPARE(server->requestCount("/api.php/main/register_push_device"), 2);
        QCOMPARE(server->lastRequest().formValue("user_id"), QStringLiteral("123"));
        // Push stays switched on through both set-ups.
        QCOMPARE(setting()->pushswitch(), qint64(1));
    }

    void unregisteredStateReregistersWithoutUnregistering()
    {
        useLaunchList(false);
        PushClient *client = PushClient::defaultService();
        // firstPush set to false marks a later run. The client is started and unregistered, so
        // set-up finds it in the unregistered state.
        UserDefaults::standard().setBool(false, "firstPush");
        client->startApp({}, {});
        bool done = false;
        client->unRegisterDevice([&] { done = true; }, [&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(client->isUnRegisterStatus());
        const int unregisters = client->unregisterCount();

        AppDelegate::shared()->pushSettingWithLaunchOptions({});
        QTRY_VERIFY(client->isRegistered());
        // From the unregistered state set-up registers again without another unregister.
        QCOMPARE(client->unregisterCount(), unregisters);
        QCOMPARE(client->remoteRegistrationCount(), 1);
        // No report without the action in the launch list.
        QVERIFY(fireScheduled(60));
        QCOMPARE(server->requestCount("/api.php/main/register_push_device"), 0);
    }

    void pushOffOnlyStarts()
    {
        // Push is switched off and saved before set-up runs.
        setting()->setPushswitch(0);
        QVERIFY(BXCDataHelper::sharedInstance()->save());
        PushClient *client = PushClient::defaultService();
        AppDelegate::shared()->pushSettingWithLaunchOptions({});
        // With push off, set-up starts the client but never registers, and leaves "firstPush"
        // unwritten.
        QVERIFY(client->isStarted());
        QVERIFY(fireScheduled(60));
        QCOMPARE(client->remoteRegistrationCount(), 0);
        QVERIFY(!client->isRegistered());
        QVERIFY(!UserDefaults::standard().contains("firstPush"));
    }

    void failedRegistrationTurnsPushOff()
    {
        useLaunchList(false);
        PushClient *client = PushClient::defaultService();
        client->setFailNextRegistration(true);
        AppDelegate::shared()->pushSettingWithLaunchOptions({});
        // A failed registration switches push off in the settings.
        QTRY_COMPARE(setting()->pushswitch(), qint64(0));
        // Reloading the data helper still shows 0, so the switched-off value was saved and not
        // only held in memory.
        BXCDataHelper::resetForTests();
        QCOMPARE(setting()->pushswitch(), qint64(0));
    }

    // Before the tabs are up a routed message waits its turn (one pending opening);
    // one that is not routed leaves nothing behind.
    void arrivingMessage_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("press"); // the alert's button, -1 when no alert is due
        QTest::addColumn<bool>("routed");
        // When active, an alert asks first: button 1 routes the message and button 0 drops it.
        // Inactive routes at once without an alert, and background neither alerts nor routes.
        QTest::newRow("active, 查看") << int(AppDelegate::ApplicationState::Active) << 1 << true;
        QTest::newRow("active, 忽略") << int(AppDelegate::ApplicationState::Active) << 0 << false;
        QTest::newRow("inactive") << int(AppDelegate::ApplicationState::Inactive) << -1 << true;
        QTest::newRow("background") << int(AppDelegate::ApplicationState::Background) << -1 << false;
    }
    void arrivingMessage()
    {
        QFETCH(int, state);
        QFETCH(int, press);
        QFETCH(bool, routed);
        PushClient *client = PushClient::defaultService();
        const QVariantMap payload{{"rel", "article.detail"}, {"id", 5},
                                  {"aps", QVariantMap{{"alert", QStringLiteral("新文章")}}}};
        AppDelegate *d = AppDelegate::shared();
        // Every arriving message is counted by the client, whatever the state.
        d->didReceiveRemoteNotification(payload, AppDelegate::ApplicationState(state));
        QCOMPARE(client->receivedCount(), 1);
        // topAlert is the alert now on top, or null when the state raised none.
        UIAlertView *a = UIAlertView::topAlert();
        QCOMPARE(a != nullptr, press >= 0);
        if (a) {
            QCOMPARE(a->title(), QStringLiteral("新文章"));
            QCOMPARE(a->buttonTitles(), (QStringList{"忽略", "查看"}));
            QCOMPARE(d->pendingOpeningCount(), 0); // nothing routed before the answer
            a->dismissWithClickedButtonIndex(press, false);
            // Processing events lets the button's handler run before the pending openings are
            // counted.
            QCoreApplication::processEvents();
        }
        // Without tabs, a routed message waits as exactly one pending opening.
        QCOMPARE(d->pendingOpeningCount(), routed ? 1 : 0);
    }

    // With the tabs up, the routed message opens its screen at once.
    void arrivingMessageWithTheTabsUp()
    {
        // Serves the launch answers that start-up needs to build the tabs.
        serveLaunch();
        // A returning user: the intro, which a first run's openings wait for, was seen before.
        UserDefaults::standard().setInteger(AppDelegate::kIntroVersion, "helpVersion");
        AppDelegate *d = AppDelegate::shared();
        d->didFinishLaunchingWithOptions({});
        // Wait until start-up has built the tab bar and made its view controller the window's
        // root.
        QTRY_VERIFY(d->tabBarController() && d->window()->rootViewController() == d->viewController());
        d->didReceiveRemoteNotification(QVariantMap{{"rel", "article.detail"}, {"id", 5}},
                                        AppDelegate::ApplicationState::Inactive);
        // With the tabs up nothing is queued: the article screen is presented at once, in a
        // navigation controller over the root.
        QCOMPARE(d->pendingOpeningCount(), 0);
        auto *nav = qobject_cast<UINavigationController *>(d->window()->rootViewController()->presentedViewController());
        QVERIFY(nav);
        // The screen is checked by its class name, since only the name of its type is needed here.
        QCOMPARE(QString::fromLatin1(nav->topViewController()->metaObject()->className()),
                 QStringLiteral("BXWenZhangInfoViewController"));
    }
};

QTEST_MAIN(TestPushSetup)
#include "tst_push_setup.moc"
