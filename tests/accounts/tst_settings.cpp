/*
 * Tests for the settings screen, driven through the AccountsFixture `f`. open builds the screen,
 * gives it two actions pointing at the fake server, and pushes it. The tests cover group layout by
 * sign-in state, cache size display and clearing through a confirmation alert, the push switch
 * against PushClient and the stored setting, and logout. Logout cases include token replacement
 * and the fallback to a freshly fetched token. Before each test, init resets the shared push
 * service and starts it with fixed arguments, so push state never carries over between tests.
 */
#include "AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "BaseLib/BaseModle/SysInfoManager.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Input/UISwitch.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"

#include <QDir>
#include <QThreadPool>
#include <QFile>
#include "Platform/UI/UIImageCache.h"

class TestSettings : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // The image cache's folder, which the screen measures and clears.
    static QString cacheFolder() { return UIImageCache::shared().diskFolder(); }
    // A zero or negative size leaves the folder untouched, which is what the "empty" case relies
    // on. Otherwise one file of `bytes` 'x' characters is written, and it is closed at scope end,
    // before the screen is opened.
    void fillCache(qint64 bytes)
    {
        if (bytes <= 0)
            return;
        QDir().mkpath(cacheFolder());
        QFile file(QDir(cacheFolder()).filePath("img.cache"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    // Only files directly in the folder are summed; subfolders are not counted.
    static qint64 folderSize(const QString &path)
    {
        qint64 n = 0;
        for (const QFileInfo &fi : QDir(path).entryInfoList(QDir::Files))
            n += fi.size();
        return n;
    }

    // The edit and change-password entries each need an action with the matching rel.
    // entriesOpenTheirScreens checks that each screen receives its own.
    QList<BXActionPtr> settingActions()
    {
        return {BXAction::fromJson(QJsonObject{{"rel", "my.edit"}, {"method", "POST"}, {"href", f.server->url("/api.php/my/edit")}}),
                BXAction::fromJson(QJsonObject{{"rel", "account.change_pwd"}, {"method", "POST"},
                                               {"href", f.server->url("/api.php/account/change_pwd")}})};
    }
    BXSettingViewController *open()
    {
        auto *s = new BXSettingViewController();
        // The actions are set before the push so they are already in place when the screen is
        // shown.
        s->setActionArr(settingActions());
        return f.push(s);
    }
    UISwitch *pushSwitch(BXSettingViewController *s) { return f.find<UISwitch>(s, "remindSwitch"); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        PushClient::defaultService()->resetForTests();
        PushClient::defaultService()->startApp("2200000000", "ABCDEFGHIJKL");
    }
    void cleanup()
    {
        f.tearDown();
    }

    void groupsFollowTheAccount_data()
    {
        QTest::addColumn<int>("signedInAs"); // 0 signed out, else login type
        QTest::addColumn<bool>("topGroup");
        QTest::addColumn<bool>("logOut");
        QTest::newRow("signed out") << 0 << false << false;
        QTest::newRow("password account") << 1 << true << true;
        QTest::newRow("open-platform account") << 2 << false << true;
    }
    void groupsFollowTheAccount()
    {
        QFETCH(int, signedInAs);
        QFETCH(bool, topGroup);
        QFETCH(bool, logOut);
        if (signedInAs)
            f.signIn(42, signedInAs);
        auto *s = open();
        auto *top = f.find<QWidget>(s, "topGroup");
        auto *second = f.find<QWidget>(s, "secondGroup");
        QCOMPARE(!top->isHidden(), topGroup);
        // The second group sits 10 below the top group's bottom when the top group is shown, and
        // otherwise 10 from the top.
        QCOMPARE(UI::frame(second).y(), topGroup ? UI::frame(top).bottom() + 10 : 10.0);
        QCOMPARE(s->view()->findChild<UIButton *>("logOutBtn") != nullptr, logOut);
    }

    void cacheSizeAndClearing_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << qint64(0) << "已清除";
        // Sizes use 1024-based units with two decimals: 1.5 × 1024 × 1024 = 1572864 bytes shows as
        // 1.50M, 512000 bytes as 500.00K, and 2048 bytes as 2.00K.
        QTest::newRow("1.5 MB") << qint64(1.5 * 1024 * 1024) << "1.50M";
        QTest::newRow("500 KB") << qint64(500 * 1024) << "500.00K";
    }
    void cacheSizeAndClearing()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        fillCache(bytes);
        auto *s = open();
        QCOMPARE(f.find<QLabel>(s, "cacheSizeLabel")->text(), shown);
        f.tap(f.find<UIButton>(s, "clearBtn"));
        // An empty cache gets a HUD instead of the confirmation alert.
        if (bytes == 0) {
            QCOMPARE(f.hudTexts(), QStringList{"无需清除"});
            QVERIFY(UIAlertView::visibleAlerts().isEmpty());
            return;
        }
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("提示"));
        QCOMPARE(alert->message(), QString("确定要清除所有缓存数据吗？"));
        QCOMPARE(alert->buttonTitles(), (QStringList{"取消", "确定"}));
        // Index 1 is the second listed button, the confirm; the cancel test below dismisses with
        // index 0.
        alert->dismissWithClickedButtonIndex(1);
        QTRY_VERIFY(f.said("缓存清理完毕"));
        QCOMPARE(folderSize(cacheFolder()), 0);
        QCOMPARE(f.find<QLabel>(s, "cacheSizeLabel")->text(), QString("已清除"));
    }

    void cancellingTheClearKeepsTheCache()
    {
        fillCache(2048);
        auto *s = open();
        f.tap(f.find<UIButton>(s, "clearBtn"));
        QVERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        // A clearing runs on the pool and hands back on the main thread: any that started is over.
        QVERIFY(settleSent());
        // Every pooled task is waited for, so a clearing that did start has finished before the
        // folder is measured.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(QuivTest::kWaitMs));
        QVERIFY(settleSent());
        QCOMPARE(folderSize(cacheFolder()), 2048);
        QCOMPARE(f.find<QLabel>(s, "cacheSizeLabel")->text(), QString("2.00K"));
    }

    void pushSwitchWithoutTokenIsRefused()
    {
        auto *s = open();
        // No push token has been stored yet, so the tap only shows a HUD and the switch stays off.
        QVERIFY(!pushSwitch(s)->isOn());
        f.tap(pushSwitch(s));
        QCOMPARE(f.hudTexts(), QStringList{"请在系统设置打开消息推送"});
        QVERIFY(!pushSwitch(s)->isOn());
    }

    void pushSwitchOnBindsTheAccount_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("account");
        // The bound push account is "00000" followed by the user id: 123 gives "00000123", and
        // signed out gives just "00000".
        QTest::newRow("signed in") << 123 << false << "00000123";
        QTest::newRow("signed out") << 0 << false << "00000";
        QTest::newRow("registration fails") << 123 << true << "00000123";
    }
    void pushSwitchOnBindsTheAccount()
    {
        QFETCH(int, user);
        QFETCH(bool, fail);
        QFETCH(QString, account);
        if (user)
            f.signIn(user);
        const QByteArray token = PushClient::deviceToken();
        auto setting = BXCDataHelper::sharedInstance()->setting();
        setting->setPushtoken(token);
        // A stored token with the switch stored off is what lets the tap try to register.
        setting->setPushswitch(0);
        setting->save();
        PushClient::defaultService()->setFailNextRegistration(fail);
        auto *s = open();
        QVERIFY(!pushSwitch(s)->isOn());
        f.tap(pushSwitch(s));
        PushClient *push = PushClient::defaultService();
        QTRY_COMPARE(push->account(), account);
        QCOMPARE(push->channel(), QString("appstore"));
        if (fail) {
            QTRY_VERIFY(f.said("打开消息推送失败"));
            QVERIFY(!pushSwitch(s)->isOn());
            // A failed registration leaves both the stored switch and the on-screen switch off.
            QCOMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 0);
        } else {
            QTRY_COMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 1);
            QVERIFY(pushSwitch(s)->isOn());
            QVERIFY(push->isRegistered());
        }
    }

    void logoutPushReportsTheToken()
    {
        const QByteArray token = PushClient::deviceToken();
        auto setting = BXCDataHelper::sharedInstance()->setting();
        setting->setPushtoken(token);
        setting->setPushswitch(0);
        setting->save();
        auto *s = open();
        // Called directly, doLogoutPush reports the stored token with user_id "0", binds the push
        // account to "00000", and stores the switch as on.
        s->doLogoutPush();
        QTRY_COMPARE(f.server->requestCount("/api.php/main/register_push_device"), 1);
        QCOMPARE(PushClient::defaultService()->account(), QString("00000"));
        QCOMPARE(f.server->lastRequest().formValue("device_token"), PushClient::tokenText(token));
        QCOMPARE(f.server->lastRequest().formValue("user_id"), QString("0"));
        QCOMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 1);
    }

    void pushSwitchOffUnregisters()
    {
        const QByteArray token = PushClient::deviceToken();
        auto setting = BXCDataHelper::sharedInstance()->setting();
        setting->setPushtoken(token);
        setting->save();
        // Registering the device before opening the screen makes the switch start on.
        PushClient::defaultService()->registerDevice(token, {}, {});
        auto *s = open();
        QVERIFY(pushSwitch(s)->isOn());
        f.tap(pushSwitch(s));
        QTRY_COMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 0);
        QVERIFY(PushClient::defaultService()->isUnRegisterStatus());
    }

    void logOutWithNewToken()
    {
        f.signIn(42);
        SysInfoManager::defaultSysManager()->setZbToken("user-token");
        f.server->setJson("/api.php/account/logout", envelope(QJsonObject{{"token", "anon-2"}}, 1, 1, "已退出"));
        auto *s = open();
        f.tap(f.find<UIButton>(s, "logOutBtn"));
        QVERIFY(f.hudTexts().contains("退出中..."));
        QTRY_VERIFY(f.top() == f.root.data());
        const TestRequest req = f.server->requests("/api.php/account/logout").value(0);
        QCOMPARE(req.method, QByteArray("POST"));
        // Logout is a POST with an empty form.
        QCOMPARE(req.form, TestPairs());
        QCOMPARE(f.groupToken(), QString("anon-2"));
        QVERIFY(!f.account()->active());
        QCOMPARE(f.account()->base_id(), 0);
        QCOMPARE(f.account()->login_type(), 0);
        QVERIFY(!f.groupActive());
        QVERIFY(settleSent());
        // When the logout answer carries a usable token, no separate token fetch is made.
        QCOMPARE(f.server->requestCount("/api.php/main/get_token"), 0);
        // The next request carries the new token.
        bool answered = false;
        // A feedback request is sent through the launch actions, and any of its three callbacks
        // marks it answered. Only its Token header matters here.
        BXApiHelper::defaultBXApiHelper()->apiMainFeedback(
            BXApiHelper::actionWithRel("main.feedback", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()),
            {}, {}, [&](int, const QString &, const BXData &) { answered = true; },
            [&](int, const QString &) { answered = true; }, [&](const QString &) { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE(f.server->requests("/api.php/main/feedback").value(0).header("Token"), QByteArray("anon-2"));
    }

    void logOutRebindsPushToTheAnonymousAccount()
    {
        f.signIn(42);
        PushClient::defaultService()->setAccount("0000042");
        f.server->setJson("/api.php/account/logout", envelope(QJsonObject{{"token", "anon-2"}}));
        auto *s = open();
        f.tap(f.find<UIButton>(s, "logOutBtn"));
        QTRY_COMPARE(f.top(), f.root.data());
        // Logging out rebinds push from the signed-in account to the anonymous "00000".
        QTRY_COMPARE(PushClient::defaultService()->account(), QString("00000"));
    }

    // An answer that gives no usable token, and the service's -9, both end with a
    // token fetched anew rather than the old one kept.
    void logOutTokenFallbacks_data()
    {
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("signedOut");
        // Every case except -9 signs the user out and returns to the root. With -9 the account and
        // screen stay, but the token is still replaced.
        QTest::newRow("no token") << 1 << QJsonValue(QJsonObject{}) << true;
        QTest::newRow("empty token") << 1 << QJsonValue(QJsonObject{{"token", ""}}) << true;
        QTest::newRow("data not an object") << 1 << QJsonValue(QJsonArray{}) << true;
        // A token containing a line break is treated like a missing one and replaced by a fetched
        // token.
        QTest::newRow("token with a line break")
            << 1 << QJsonValue(QJsonObject{{"token", "anon\r\nX-Injected: 1"}}) << true;
        QTest::newRow("-9") << -9 << QJsonValue(QJsonObject{}) << false;
    }
    void logOutTokenFallbacks()
    {
        QFETCH(int, apiStatus);
        QFETCH(QJsonValue, data);
        QFETCH(bool, signedOut);
        f.signIn(42);
        SysInfoManager::defaultSysManager()->setZbToken("refused-token");
        f.server->setJson("/api.php/account/logout", envelope(data, 1, apiStatus));
        f.server->setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "fresh-token"}}));
        auto *s = open();
        f.tap(f.find<UIButton>(s, "logOutBtn"));
        QTRY_COMPARE(f.server->requestCount("/api.php/main/get_token"), 1);
        QTRY_COMPARE(f.groupToken(), QString("fresh-token"));
        // The fetched token must reach the group, the stored setting and SysInfoManager alike.
        QTRY_COMPARE(BXCDataHelper::sharedInstance()->setting()->token(), QString("fresh-token"));
        QCOMPARE(SysInfoManager::defaultSysManager()->zbToken(), QString("fresh-token"));
        QCOMPARE(!f.account()->active(), signedOut);
        QTRY_COMPARE(f.top() == f.root.data(), signedOut);
    }

    void logOutRefusedOrFailed_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("other status") << TestReply::json(envelope({}, 1, 0, "退出失败")) << "退出失败";
        QTest::newRow("server failure") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护";
        // A transport failure has no specific message to check, only that the busy HUD ended and
        // something was said after it.
        QTest::newRow("transport failure") << TestReply::raw("", "text/plain", 502) << "";
    }
    void logOutRefusedOrFailed()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.signIn(42);
        f.server->setReply("/api.php/account/logout", reply);
        auto *s = open();
        f.tap(f.find<UIButton>(s, "logOutBtn"));
        // The answer's end, however long a busy machine takes to bring it.
        QTRY_VERIFY(!f.hudTexts().contains("退出中..."));
        QTRY_VERIFY(f.saidAfter("退出中..."));
        if (!message.isEmpty())
            QVERIFY2(f.said(message), qPrintable(f.huds->seen.join('|')));
        QVERIFY(f.account()->active());
        QCOMPARE(f.account()->login_type(), 1);
        QVERIFY(f.groupActive());
        // A failed logout changes nothing: the account stays active with login type 1, and the
        // settings screen stays on top.
        QCOMPARE(f.top(), s);
    }

    void entriesOpenTheirScreens()
    {
        f.signIn(5);
        auto *s = open();
        f.tap(f.find<UIButton>(s, "editInfoBtn"));
        f.settle();
        auto *edit = qobject_cast<BXEditInformationViewController *>(f.top());
        QVERIFY(edit);
        // Each entry must pass the action with its own rel to the screen it opens.
        QCOMPARE(edit->m_action()->rel(), QString("my.edit"));
        f.nav->popViewController(false);
        f.settle();
        f.tap(f.find<UIButton>(s, "changePasswordBtn"));
        f.settle();
        auto *pwd = qobject_cast<BXChangePassWordViewController *>(f.top());
        QVERIFY(pwd);
        QCOMPARE(pwd->m_action()->rel(), QString("account.change_pwd"));
    }

    void editEntryWhileSignedOutOpensLogin()
    {
        auto *s = open();
        // Called directly while signed out, the edit entry opens the login screen with back type 0
        // instead of the edit screen.
        s->onClickEdit();
        f.settle();
        auto *login = qobject_cast<QVLoginViewController *>(f.top());
        QVERIFY(login);
        QCOMPARE(login->bxLoginBackType(), 0);
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
