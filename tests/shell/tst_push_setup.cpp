#include "Platform/UI/UIAlertView.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>

// The push set-up that start-up, login and log-out run, and the token report.
class TestPushSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;

    void useLaunchList(bool withReport)
    {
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

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        resetShellWorld();
        server = std::make_unique<TestServer>();
        QVERIFY(server->isListening());
        QVERIFY(BXCDataHelper::sharedInstance()->saveSettingStaticInfo());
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
        QVERIFY(!UserDefaults::standard().contains("firstPush"));

        d->pushSettingWithLaunchOptions({});
        QVERIFY(client->isStarted());
        QVERIFY(UserDefaults::standard().contains("firstPush"));
        QCOMPARE(UserDefaults::standard().boolForKey("firstPush"), false);
        QTRY_VERIFY(client->isRegistered());
        QCOMPARE(client->unregisterCount(), 0);
        QCOMPARE(client->remoteRegistrationCount(), 1);
        QCOMPARE(client->account(), QStringLiteral("00000"));
        QCOMPARE(client->channel(), QStringLiteral("appstore"));
        QCOMPARE(setting()->pushtoken(), PushClient::deviceToken());
        QTRY_COMPARE(server->requestCount("/api.php/main/register_push_device"), 1);
        const TestRequest report = server->lastRequest();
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
        QCOMPARE(setting()->pushswitch(), qint64(1));
    }

    void unregisteredStateReregistersWithoutUnregistering()
    {
        useLaunchList(false);
        PushClient *client = PushClient::defaultService();
        UserDefaults::standard().setBool(false, "firstPush");
        client->startApp({}, {});
        bool done = false;
        client->unRegisterDevice([&] { done = true; }, [&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(client->isUnRegisterStatus());
        const int unregisters = client->unregisterCount();

        AppDelegate::shared()->pushSettingWithLaunchOptions({});
        QTRY_VERIFY(client->isRegistered());
        QCOMPARE(client->unregisterCount(), unregisters);
        QCOMPARE(client->remoteRegistrationCount(), 1);
        // No report without the action in the launch list.
        QTest::qWait(20);
        QCOMPARE(server->requestCount("/api.php/main/register_push_device"), 0);
    }

    void pushOffOnlyStarts()
    {
        setting()->setPushswitch(0);
        QVERIFY(BXCDataHelper::sharedInstance()->save());
        PushClient *client = PushClient::defaultService();
        AppDelegate::shared()->pushSettingWithLaunchOptions({});
        QVERIFY(client->isStarted());
        QTest::qWait(20);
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
        QTRY_COMPARE(setting()->pushswitch(), qint64(0));
        BXCDataHelper::resetForTests();
        QCOMPARE(setting()->pushswitch(), qint64(0));
    }

    void arrivingMessage_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("alert");
        QTest::newRow("active") << int(AppDelegate::ApplicationState::Active) << true;
        QTest::newRow("inactive") << int(AppDelegate::ApplicationState::Inactive) << false;
        QTest::newRow("background") << int(AppDelegate::ApplicationState::Background) << false;
    }
    void arrivingMessage()
    {
        QFETCH(int, state);
        QFETCH(bool, alert);
        PushClient *client = PushClient::defaultService();
        const QVariantMap payload{{"rel", "article.detail"}, {"id", 5},
                                  {"aps", QVariantMap{{"alert", QStringLiteral("新文章")}}}};
        AppDelegate::shared()->didReceiveRemoteNotification(payload, AppDelegate::ApplicationState(state));
        QCOMPARE(client->receivedCount(), 1);
        UIAlertView *a = UIAlertView::topAlert();
        QCOMPARE(a != nullptr, alert);
        if (a) {
            QCOMPARE(a->title(), QStringLiteral("新文章"));
            QCOMPARE(a->buttonTitles(), (QStringList{"忽略", "查看"}));
            a->dismissWithClickedButtonIndex(0, false);
            QCoreApplication::processEvents();
        }
    }
};

QTEST_MAIN(TestPushSetup)
#include "tst_push_setup.moc"
