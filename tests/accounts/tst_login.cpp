/*
 * Tests the login screen, with FakeKit standing in for the share kit and replies set per path on
 * the fixture's server. open() installs a launch with the given platform switches and without the
 * given rels, then pushes a login screen with back type 0. The tests cover the form checks, the
 * login button's state, password and platform logins, push binding, refused and failed logins,
 * which platform entries appear, tab selection on back type 1, and the form shifting on a 320x480
 * screen. init installs the kit and clears the installed check, and cleanup undoes both before
 * tearing the fixture down.
 */
#include "AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/ShareKit.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"

#include <QApplication>
#include <QVariantAnimation>

namespace {
// A share kit whose platform logins succeed with a fixed account (or fail).
class FakeKit : public ShareKit
{
public:
    // When false, each login answers Failed and stores no account.
    bool succeed = true;
    // Template for the account a successful login stores; login copies it and names the copy after
    // the platform, so next itself stays unchanged.
    ShareKitAccount next;
    QStringList asked;
    // Records the platform, stores the account on success, and hands the response to finish
    // together with the completion. abandonedAuthorisationShowsNothing has to fire the scheduler
    // before anything arrives.
    void login(const QString &platform, QObject *presenter, Completion completion) override
    {
        asked << platform;
        ShareKitResponse r;
        r.platform = platform;
        r.responseCode = succeed ? Success : Failed;
        if (succeed) {
            ShareKitAccount a = next;
            a.platformName = platform;
            setAccount(platform, a);
        }
        finish(presenter, std::move(completion), r);
    }
};
}

class TestLogin : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    FakeKit kit;

    QVLoginViewController *open(const QJsonObject &ios = {}, const QStringList &without = {})
    {
        f.setLaunch(ios, without);
        auto *login = new QVLoginViewController();
        // Back type 0 is the plain case; backTypeOne builds its own screen with type 1.
        login->setBxLoginBackType(0);
        return f.push(login);
    }
    QLineEdit *field(QVLoginViewController *s, const char *name) { return f.find<QLineEdit>(s, name); }
    void fill(QVLoginViewController *s, const QString &account, const QString &password)
    {
        f.type(field(s, "accountTextField_"), account);
        f.type(field(s, "passwordTextField_"), password);
    }

    // Waits for the form's next move and holds every move under way half way, as a frame of it
    // leaves the form; the moves held, oldest first.
    static QList<QPointer<QVariantAnimation>> holdHalfway(QWidget *view)
    {
        // Only direct child animations of the view that are running count as moves under way.
        auto running = [view] {
            QList<QPointer<QVariantAnimation>> out;
            for (QVariantAnimation *a : view->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly))
                if (a->state() == QAbstractAnimation::Running)
                    out << a;
            return out;
        };
        // Wrapped in a lambda because QTRY_VERIFY returns from the enclosing function, which here
        // returns a value.
        [&] { QTRY_VERIFY(!running().isEmpty()); }();
        // The list is taken again after the wait, so every move running at that moment is held,
        // not just the first one seen.
        const QList<QPointer<QVariantAnimation>> held = running();
        for (QVariantAnimation *a : held) {
            // Each animation is paused first so that the time set next stays put. The QPointer
            // list lets animations deleted later read as null.
            a->pause();
            a->setCurrentTime(a->duration() / 2);
        }
        return held;
    }
    // Lets held moves reach their ends: the latest first, then the ones it overtook, oldest first,
    // so the last to end is one that went the other way.
    static void finishLatestFirst(QList<QPointer<QVariantAnimation>> moves)
    {
        QVERIFY(moves.size() > 1);
        // The last entry moves to the front, so [a, b, c] ends as [c, a, b]. Null entries, from
        // animations already gone, are skipped.
        moves.move(moves.size() - 1, 0);
        for (QVariantAnimation *a : moves)
            if (a)
                a->setCurrentTime(a->duration());
        // Lets the events from the ends of the animations be handled before the caller reads the
        // frame.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        kit.succeed = true;
        kit.asked.clear();
        // openPlatformLogin expects the open id, nickname and icon URL from this account in its
        // request.
        kit.next = ShareKitAccount{QString(), "open-42", "微信用户", "http://img/icon.png", "tok", QDateTime()};
        ShareKit::setInstance(&kit);
        // An empty installed check is the default; tests that need platform entries install their
        // own.
        QVLoginViewController::setInstalledCheck({});
    }
    void cleanup()
    {
        // The kit is a member of this test object, so the share kit must stop pointing at it after
        // each test.
        ShareKit::setInstance(nullptr);
        QVLoginViewController::setInstalledCheck({});
        f.tearDown();
    }

    void formCheck_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty account") << "" << "secret1" << "请输入账号";
        QTest::newRow("letter") << "1380013800a" << "secret1" << "请输入正确的电话号码";
        QTest::newRow("begins with 2") << "23800138000" << "secret1" << "手机号码输入不正确,请重新输入";
        QTest::newRow("ten digits") << "1380013800" << "secret1" << "手机号码输入不正确,请重新输入";
        QTest::newRow("no password") << "13800138000" << "" << "请输入密码";
    }
    // Return in the password field runs the login, whatever the button's state.
    void formCheck()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        auto *s = open();
        fill(s, account, password);
        QTest::keyClick(field(s, "passwordTextField_"), Qt::Key_Return);
        // Return reaches the same check as the button, so each row's message appears even when the
        // button is disabled.
        QCOMPARE(f.hudTexts(), QStringList{message});
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void loginButtonFollowsBothFields()
    {
        auto *s = open();
        auto *btn = f.find<UIButton>(s, "loginBtn_");
        // The button is enabled only while both fields have text, and its background goes from
        // grey to red when it is enabled.
        QVERIFY(!btn->isEnabled());
        QCOMPARE(UI::backgroundColor(btn), QColor(0xC7, 0xC7, 0xC7));
        f.type(field(s, "accountTextField_"), "1");
        QVERIFY(!btn->isEnabled());
        f.type(field(s, "passwordTextField_"), "p");
        QVERIFY(btn->isEnabled());
        QCOMPARE(UI::backgroundColor(btn), QColor(0xFF, 0x46, 0x46));
        field(s, "accountTextField_")->clear();
        QVERIFY(!btn->isEnabled());
    }

    void passwordLoginSignsIn()
    {
        f.server->setJson("/api.php/account/login", envelope(QJsonObject{{"user", f.user(42)}}));
        auto *s = open();
        QPointer<QVLoginViewController> guard(s);
        fill(s, "13800138000", "s3cret-pw");
        f.tap(f.find<UIButton>(s, "loginBtn_"));
        // The loading HUD is up before the answer arrives.
        QVERIFY(f.hudTexts().contains("登录中..."));
        QTRY_VERIFY(f.said("登录成功"));

        QCOMPARE(f.server->requestCount("/api.php/account/login"), 1);
        const TestRequest req = f.server->requests("/api.php/account/login").first();
        QCOMPARE(req.form, (TestPairs{{"username", "13800138000"}, {"password", "s3cret-pw"}}));
        QVERIFY(f.account()->active());
        QCOMPARE(f.account()->base_id(), 42);
        // A password login stores login type 1; a platform login stores 2 (see openPlatformLogin).
        QCOMPARE(f.account()->login_type(), 1);
        QVERIFY(f.groupActive());
        QVERIFY(AppDelegate::shared()->viewwillRefreshWenZhangView());
        // The screen leaves once the message has been shown.
        QTRY_VERIFY(f.top() == f.root.data());
        // The password must not appear in any line the fixture logged.
        for (const QString &line : f.log)
            QVERIFY2(!line.contains("s3cret-pw"), qPrintable(line));
        // What was stored survives a reopen of the store.
        BXCDataHelper::resetForTests();
        QCOMPARE(f.account()->login_type(), 1);
    }

    // Only a password login binds the push account to the user.
    void pushAccountAfterLogin_data()
    {
        QTest::addColumn<bool>("password");
        QTest::newRow("password") << true;
        QTest::newRow("open platform") << false;
    }
    void pushAccountAfterLogin()
    {
        QFETCH(bool, password);
        PushClient::defaultService()->resetForTests();
        // Every platform counts as installed, so the "wechat" entry is shown.
        QVLoginViewController::setInstalledCheck([](int) { return true; });
        f.server->setJson("/api.php/account/login", envelope(QJsonObject{{"user", f.user(42)}}));
        f.server->setJson("/api.php/account/login_by_open", envelope(QJsonObject{{"user", f.user(42)}}));
        auto *s = open(QJsonObject{{"wechat", 1}});
        if (password) {
            fill(s, "13800138000", "secret");
            f.tap(f.find<UIButton>(s, "loginBtn_"));
        } else {
            f.tap(f.find<UIButton>(s, "weChatLoginView_"));
        }
        QTRY_COMPARE(f.top(), f.root.data());
        if (password) {
            // The push account is the user id padded to seven digits, so 42 becomes "0000042", and
            // the registration sends the plain id.
            QTRY_COMPARE(PushClient::defaultService()->account(), QString("0000042"));
            QTRY_COMPARE(f.server->requestCount("/api.php/main/register_push_device"), 1);
            QCOMPARE(f.server->requests("/api.php/main/register_push_device").first().formValue("user_id"), QString("42"));
        } else {
            // After a platform login nothing binds the push account: it stays empty and no
            // registration is sent.
            QVERIFY(settleSent());
            QCOMPARE(PushClient::defaultService()->account(), QString());
            QCOMPARE(f.server->requestCount("/api.php/main/register_push_device"), 0);
        }
    }

    void registerPushAgain_data()
    {
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("message");
        // Without a stored push token the message appears at once and nothing else happens.
        QTest::newRow("no push token") << false << false << "请在系统设置打开消息推送";
        QTest::newRow("registered") << true << false << "";
        QTest::newRow("registration fails") << true << true << "打开消息推送失败";
    }
    void registerPushAgain()
    {
        QFETCH(bool, hasToken);
        QFETCH(bool, fail);
        QFETCH(QString, message);
        f.signIn(42);
        PushClient *push = PushClient::defaultService();
        push->resetForTests();
        push->startApp("2200000000", "ABCDEFGHIJKL");
        // Only the next registration with the push client fails; the account is still bound first
        // (see the check of account below).
        push->setFailNextRegistration(fail);
        if (hasToken) {
            auto setting = BXCDataHelper::sharedInstance()->setting();
            // Saving the device token in the settings lets doRegisterPush go past its token check.
            setting->setPushtoken(PushClient::deviceToken());
            setting->save();
        }
        auto *s = open();
        s->doRegisterPush();
        if (!hasToken) {
            QCOMPARE(f.hudTexts(), QStringList{message});
            return;
        }
        QTRY_COMPARE(push->account(), QString("0000042"));
        if (fail) {
            QTRY_VERIFY(f.said(message));
            // A failed registration leaves the push switch at 0 and sends nothing; a successful
            // one sends the user id and sets the switch to 1.
            QCOMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 0);
            QVERIFY(settleSent());
            QCOMPARE(f.server->requestCount("/api.php/main/register_push_device"), 0);
        } else {
            QTRY_COMPARE(f.server->requestCount("/api.php/main/register_push_device"), 1);
            QCOMPARE(f.server->lastRequest().formValue("user_id"), QString("42"));
            QCOMPARE(BXCDataHelper::sharedInstance()->setting()->pushswitch(), 1);
        }
    }

    void refusedLogins_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with info") << TestReply::json(envelope({}, 1, 0, "密码错误")) << "密码错误";
        QTest::newRow("refused without info") << TestReply::json(envelope({}, 1, 0)) << "登录失败";
        // An accepted reply with no user, or with a user that has no id, is treated as a failed
        // login with the generic message.
        QTest::newRow("accepted without a user") << TestReply::json(envelope(QJsonObject{}, 1, 1, "登录成功")) << "登录失败";
        QTest::newRow("user without an id") << TestReply::json(envelope(QJsonObject{{"user", QJsonObject{{"nickname", "x"}}}}))
                                            << "登录失败";
        QTest::newRow("server failure") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护";
        // Sent, and no answer of the service's came: it may have signed the user in.
        QTest::newRow("transport failure") << TestReply::raw("oops", "text/plain", 500) << "登录结果未知，请在“我的”页查看";
        QTest::newRow("dropped") << TestReply::drop() << "登录结果未知，请在“我的”页查看";
    }
    void refusedLogins()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.server->setReply("/api.php/account/login", reply);
        auto *s = open();
        fill(s, "13800138000", "secret");
        f.tap(f.find<UIButton>(s, "loginBtn_"));
        QTRY_VERIFY(f.said(message));
        // The loading HUD has been replaced, and no account, login type or group state is left
        // behind.
        QVERIFY(!f.hudTexts().contains("登录中..."));
        QVERIFY(!f.account()->active());
        QCOMPARE(f.account()->login_type(), 0);
        QVERIFY(!f.groupActive());
        // The message's time runs out: the form stays.
        QVERIFY(fireScheduled(10));
        QCOMPARE(f.top(), s);
    }

    void openPlatformEntries_data()
    {
        QTest::addColumn<QJsonObject>("ios");
        QTest::addColumn<bool>("installed");
        // The letters w, q and s name the "wechat", "qq" and "weibo" entries that should be
        // visible.
        QTest::addColumn<QString>("shown"); // w q s
        QTest::newRow("no switches") << QJsonObject{} << true << "";
        QTest::newRow("all on, clients installed") << QJsonObject{{"wechat", 1}, {"qq", 1}, {"weibo", 1}} << true << "wqs";
        // With no clients installed only the "weibo" entry remains, so the installed check does
        // not govern that entry.
        QTest::newRow("all on, no clients") << QJsonObject{{"wechat", 1}, {"qq", 1}, {"weibo", 1}} << false << "s";
        QTest::newRow("text 1 counts") << QJsonObject{{"wechat", "1"}} << true << "w";
        // Only 1, as a number or as the text "1", switches an entry on; 0 and 2 both leave it off.
        QTest::newRow("zero is off") << QJsonObject{{"wechat", 0}, {"qq", 2}, {"weibo", 0}} << true << "";
    }
    void openPlatformEntries()
    {
        QFETCH(QJsonObject, ios);
        QFETCH(bool, installed);
        QFETCH(QString, shown);
        QVLoginViewController::setInstalledCheck([installed](int) { return installed; });
        auto *s = open(ios);
        QCOMPARE(!f.find<QWidget>(s, "weChatLoginView_")->isHidden(), shown.contains('w'));
        QCOMPARE(!f.find<QWidget>(s, "QQLoginView_")->isHidden(), shown.contains('q'));
        QCOMPARE(!f.find<QWidget>(s, "sinaLoginView_")->isHidden(), shown.contains('s'));
        // The container of the entries is hidden exactly when no entry is shown.
        QCOMPARE(f.find<QWidget>(s, "loginThreeView_")->isHidden(), shown.isEmpty());
    }

    void openPlatformLogin_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("type");
        QTest::newRow("wechat") << "weChatLoginView_" << "wechat";
        QTest::newRow("qq") << "QQLoginView_" << "qq";
        QTest::newRow("weibo") << "sinaLoginView_" << "weibo";
    }
    void openPlatformLogin()
    {
        QFETCH(QString, entry);
        QFETCH(QString, type);
        // Each entry sends its own type with the kit account's fields, and the sex value is sent
        // as "0".
        QVLoginViewController::setInstalledCheck([](int) { return true; });
        f.server->setJson("/api.php/account/login_by_open", envelope(QJsonObject{{"user", f.user(7)}}));
        auto *s = open(QJsonObject{{"wechat", 1}, {"qq", 1}, {"weibo", 1}});
        f.tap(f.find<UIButton>(s, entry));
        QTRY_VERIFY(f.said("登录成功"));
        const TestRequest req = f.server->lastRequest();
        QCOMPARE(req.path, QString("/api.php/account/login_by_open"));
        QCOMPARE(req.formValue("type"), type);
        QCOMPARE(req.formValue("openid"), QString("open-42"));
        QCOMPARE(req.formValue("nickname"), QString("微信用户"));
        QCOMPARE(req.formValue("img_url"), QString("http://img/icon.png"));
        QCOMPARE(req.formValue("sex"), QString("0"));
        QCOMPARE(f.account()->login_type(), 2);
        QCOMPARE(f.account()->base_id(), 7);
        QTRY_VERIFY(f.top() == f.root.data());
    }

    void abandonedAuthorisationShowsNothing()
    {
        // The kit refuses the authorisation: no request is sent, no HUD appears, and the screen
        // stays.
        kit.succeed = false;
        QVLoginViewController::setInstalledCheck([](int) { return true; });
        auto *s = open(QJsonObject{{"wechat", 1}});
        f.tap(f.find<UIButton>(s, "weChatLoginView_"));
        // The kit answers on the app's clock.
        QVERIFY(fireScheduled(10));
        QVERIFY(settleSent());
        // The "wechat" entry asks the kit for the WechatSession platform exactly once.
        QCOMPARE(kit.asked, QStringList{ShareKit::WechatSession});
        QCOMPARE(f.server->requestCount(), 0);
        QCOMPARE(f.hudTexts(), QStringList());
        QCOMPARE(f.top(), s);
    }

    void missingOpenLoginAddress()
    {
        // With the platform login rel left out of the launch, the tap shows the server data error
        // before anything is sent.
        auto *s = open(QJsonObject{{"weibo", 1}}, {"account.login_by_open"});
        f.tap(f.find<UIButton>(s, "sinaLoginView_"));
        QTRY_VERIFY(f.said("服务器数据错误"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void returnInAccountMovesToPassword()
    {
        auto *s = open();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        field(s, "accountTextField_")->setFocus();
        // Return in the account field only moves focus to the password field; it neither checks
        // nor sends.
        QTest::keyClick(field(s, "accountTextField_"), Qt::Key_Return);
        QTRY_VERIFY(field(s, "passwordTextField_")->hasFocus());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
        QCOMPARE(f.hudTexts(), QStringList());
    }


    // Back type 1: the back button, and an open-platform login without a copied
    // link, select the first tab; a password login never does.
    void backTypeOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("pasteboard");
        QTest::addColumn<int>("tab");
        QTest::newRow("back button") << "back" << "" << 0;
        QTest::newRow("open login") << "open" << "" << 0;
        QTest::newRow("open login with a copied link") << "open" << "http://a.com/x" << 1;
        QTest::newRow("password login") << "password" << "" << 1;
    }
    void backTypeOne()
    {
        QFETCH(QString, how);
        QFETCH(QString, pasteboard);
        QFETCH(int, tab);
        // The pasteboard text decides the tab after a platform login: with a link the first tab is
        // not selected.
        AppDelegate::shared()->setPasteboardStr(pasteboard);
        QVLoginViewController::setInstalledCheck([](int) { return true; });
        f.setLaunch(QJsonObject{{"wechat", 1}});
        f.server->setJson("/api.php/account/login", envelope(QJsonObject{{"user", f.user(3)}}));
        f.server->setJson("/api.php/account/login_by_open", envelope(QJsonObject{{"user", f.user(3)}}));
        // Two tabs, each with its own navigation stack; the login screen is pushed onto the second
        // tab while that tab is selected.
        auto *tabs = new UITabBarController();
        auto *nav0 = new UINavigationController(new BXCustomViewController());
        auto *nav1 = new UINavigationController(new BXCustomViewController());
        tabs->setViewControllers({nav0, nav1});
        f.window->setRootViewController(tabs);
        tabs->setSelectedIndex(1);
        auto *login = new QVLoginViewController();
        login->setBxLoginBackType(1);
        nav1->pushViewController(login, false);
        // The events are handled a few times and then a layout pass is forced, so the pushed
        // screen is shown and laid out before it is tapped.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        login->layoutPass();
        if (how == "back") {
            f.tap(f.find<UIButton>(login, "backButton"));
        } else if (how == "open") {
            f.tap(f.find<UIButton>(login, "weChatLoginView_"));
        } else {
            fill(login, "13800138000", "secret");
            f.tap(f.find<UIButton>(login, "loginBtn_"));
        }
        // Every path ends with the login screen popped off the second tab's stack, after which the
        // selected tab is compared.
        QTRY_COMPARE(nav1->viewControllers().size(), 1);
        QCOMPARE(tabs->selectedIndex(), tab);
    }

    void smallScreenShiftsTheForm()
    {
        const QSize saved = UI::screenSize();
        UI::setScreenSize(QSize(320, 480));
        auto *s = open();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        // The view's y before any field has focus; focus on 320x480 raises the form by 20 and the
        // end of editing brings it back. The log lines "111" and "222" mark the two handlers.
        const double y = UI::frame(s->view()).y();
        field(s, "accountTextField_")->setFocus();
        QTRY_COMPARE(UI::frame(s->view()).y(), y - 20);
        QVERIFY(f.log.contains("111"));
        field(s, "accountTextField_")->clearFocus();
        QTRY_COMPARE(UI::frame(s->view()).y(), y);
        QVERIFY(f.log.contains("222"));
        UI::setScreenSize(saved);
    }

    // Moving between the fields, also in the middle of a move, never drifts the form.
    void smallScreenFormDoesNotDrift()
    {
        const QSize saved = UI::screenSize();
        UI::setScreenSize(QSize(320, 480));
        // A move lasts twenty seconds: the test, not the clock, says how far each one got.
        Scheduler::instance().setTimeScale(100);
        Scheduler::instance().setAnimationsEnabled(true);
        auto *s = open();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        const double y = UI::frame(s->view()).y();
        QList<QPointer<QVariantAnimation>> moves;
        // Focus alternates between the fields three times, and each move is held half way before
        // the next starts, so six moves overlap.
        for (int i = 0; i < 3; ++i) {
            field(s, "accountTextField_")->setFocus();
            moves << holdHalfway(s->view()); // mid-move
            field(s, "passwordTextField_")->setFocus();
            moves << holdHalfway(s->view());
        }
        // Even with the moves finishing out of order, the form ends exactly 20 above its start,
        // not moved by the sum of the moves.
        finishLatestFirst(moves);
        QCOMPARE(UI::frame(s->view()).y(), y - 20);
        field(s, "passwordTextField_")->clearFocus();
        // The move back is held, and then focus enters and leaves the account field again, so
        // moves in both directions overlap before they all finish.
        moves = holdHalfway(s->view());
        field(s, "accountTextField_")->setFocus();
        field(s, "accountTextField_")->clearFocus();
        finishLatestFirst(moves + holdHalfway(s->view()));
        QCOMPARE(UI::frame(s->view()).y(), y);
        Scheduler::instance().setAnimationsEnabled(false);
        Scheduler::instance().setTimeScale(0.1);
        UI::setScreenSize(saved);
    }

    // On 320x480 "注册新账号" is not covered by the open-platform entries, which stay on screen.
    void smallScreenRegisterStaysClickable()
    {
        const QSize saved = UI::screenSize();
        UI::setScreenSize(QSize(320, 480));
        QVLoginViewController::setInstalledCheck([](int) { return true; });
        auto *s = open(QJsonObject{{"wechat", 1}, {"qq", 1}, {"weibo", 1}});
        auto *reg = f.find<UIButton>(s, "registerBtn_");
        QWidget *main = f.find<QWidget>(s, "mainView_");
        // The widget under the button's centre must be the button or one of its children, so
        // nothing drawn over it takes the click.
        const QPoint centre = reg->mapTo(main, reg->rect().center());
        QWidget *hit = main->childAt(centre);
        QVERIFY2(hit == reg || reg->isAncestorOf(hit), hit ? qPrintable(hit->objectName()) : "nothing");
        for (const char *name : {"weChatLoginView_", "QQLoginView_", "sinaLoginView_"}) {
            QWidget *entry = f.find<QWidget>(s, name);
            // Each entry must lie fully inside the form and must not overlap the register button.
            const QRect r(entry->mapTo(main, QPoint(0, 0)), entry->size());
            QVERIFY2(!r.intersects(QRect(reg->mapTo(main, QPoint(0, 0)), reg->size())), name);
            QVERIFY2(main->rect().contains(r), name);
        }
        UI::setScreenSize(saved);
    }

    // A field that has the keyboard when the screen goes never reaches the end-of-editing handler.
    void closingWithAFocusedFieldRunsNoHandler()
    {
        const QSize saved = UI::screenSize();
        UI::setScreenSize(QSize(320, 480));
        auto *s = open();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        // The raise handler has run ("111"); after the log is cleared, deleting the screen must
        // not log the end-of-editing marker.
        field(s, "accountTextField_")->setFocus();
        QTRY_VERIFY(f.log.contains("111"));
        f.log.clear();
        delete s;
        QVERIFY(!f.log.contains("222"));
        UI::setScreenSize(saved);
    }

    void entriesOpenRegistrationAndRecovery()
    {
        auto *s = open();
        f.tap(f.find<UIButton>(s, "registerBtn_"));
        f.settle();
        QVERIFY(qobject_cast<BXRegisterViewController *>(f.top()));
        // Back to the login screen before its second entry is tapped, so that the screen opened on
        // top is the recovery screen.
        f.nav->popViewController(false);
        f.settle();
        f.tap(f.find<UIButton>(s, "forgotBtn_"));
        f.settle();
        QVERIFY(qobject_cast<QVFindPassWordViewController *>(f.top()));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
