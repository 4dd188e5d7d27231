/*
 * Tests for the registration and password-recovery screens, driven through the AccountsFixture
 * `f`. Each test pushes a login screen and then the screen under test, types into fields looked up
 * by object name, and taps buttons. It then checks the HUD messages, the SMS-code countdown, what
 * the fake server recorded and the stored account. init sets up the fixture and slows app time so
 * the countdown moves only when `step` is called, and cleanup tears the fixture down. Most
 * data-driven cases run once for each screen, chosen by a `registration` column.
 */
#include "AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"

// Registration and password recovery: the SMS code with its countdown, the form
// checks, and what the service receives and the device keeps.
class TestRegister : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // Both screens over a login screen, as the login screen opens them.
    BXCustomViewController *open(bool registration)
    {
        // The login screen goes on first so that the screen under test sits above it.
        // registrationSignsIn relies on this when it checks that both are popped back to `f.root`.
        f.push(new QVLoginViewController());
        if (registration)
            return f.push(new BXRegisterViewController());
        return f.push(new QVFindPassWordViewController());
    }
    QLineEdit *field(BXCustomViewController *s, const char *name) { return f.find<QLineEdit>(s, name); }
    UIButton *codeButton(BXCustomViewController *s) { return f.find<UIButton>(s, "getSignBtn_"); }
    // isCounting is declared on each screen class rather than on the shared base, so the pointer
    // is cast to whichever of the two types it is. Only these two screen types are expected here.
    static bool counting(BXCustomViewController *s)
    {
        if (auto *r = qobject_cast<BXRegisterViewController *>(s))
            return r->isCounting();
        return qobject_cast<QVFindPassWordViewController *>(s)->isCounting();
    }
    // One call to loadtime is one countdown tick. After a tap, the first tick shows 60秒, 59 more
    // reach 1秒, and the 61st restores the button.
    static void step(BXCustomViewController *s)
    {
        if (auto *r = qobject_cast<BXRegisterViewController *>(s))
            r->loadtime();
        else
            qobject_cast<QVFindPassWordViewController *>(s)->loadtime();
    }
    // Taps the code button (as the user would; the button may refuse touches).
    void askCode(BXCustomViewController *s, const QString &mobile)
    {
        // Typing goes into the mobile field before the tap, because the code button validates that
        // field. The tap goes through the fixture, so a button whose interaction is disabled
        // ignores it.
        f.type(field(s, "mobileTextField_"), mobile);
        f.tap(codeButton(s));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Slow app time: the countdown moves only when a test steps it.
        Scheduler::instance().setTimeScale(100);
    }
    void cleanup() { f.tearDown(); }

    // The rows of the registration form are parted by visible lines.
    void registrationHasSeparators()
    {
        auto *s = open(true);
        QWidget *edit = f.find<QWidget>(s, "editView_");
        const QRect mobile = field(s, "mobileTextField_")->geometry();
        const QRect sign = field(s, "signTextField_")->geometry();
        const QRect password = field(s, "passwordTextField_")->geometry();
        auto *first = edit->findChild<QWidget *>("separatorLine1");
        auto *second = edit->findChild<QWidget *>("separatorLine2");
        QVERIFY(first && second);
        QVERIFY(UI::isVisibleInTree(first) && UI::isVisibleInTree(second));
        // Each separator must lie between the two fields it parts. The +1 allows one pixel of
        // overlap with the lower field.
        QVERIFY(first->geometry().top() >= mobile.bottom() && first->geometry().bottom() <= sign.top() + 1);
        QVERIFY(second->geometry().top() >= sign.bottom() && second->geometry().bottom() <= password.top() + 1);
        QVERIFY(first->width() >= edit->width() - 1);
        const QImage shot = edit->grab().toImage();
        // The pixel is sampled mid-width on the first separator's centre row of the grabbed image.
        // The check only proves it is not white, and on failure the sampled colour's name is
        // printed.
        const QColor px = shot.pixelColor(edit->width() / 2, first->geometry().center().y());
        QVERIFY2(px != QColor(Qt::white), qPrintable(px.name()));
    }

    void mobileCheckBeforeTheCode_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        for (bool reg : {true, false}) {
            const char *n = reg ? "register" : "recover";
            // Three invalid numbers, each expected to raise a different message: empty, containing
            // a letter, and starting with 2 instead of 1.
            QTest::addRow("%s: empty", n) << reg << "" << "请输入手机号码";
            QTest::addRow("%s: letter", n) << reg << "1380013800a" << "请输入正确的电话号码";
            QTest::addRow("%s: begins with 2", n) << reg << "23800138000" << "手机号码输入不正确,请重新输入";
        }
    }
    void mobileCheckBeforeTheCode()
    {
        QFETCH(bool, registration);
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        auto *s = open(registration);
        askCode(s, mobile);
        // Comparing against a one-element list means exactly one HUD was shown, so no second
        // message may follow the first.
        QCOMPARE(f.hudTexts(), QStringList{message});
        QVERIFY(!counting(s));
        QVERIFY(settleSent());
        // The request count is read only after settleSent succeeds, and it must be zero: a failed
        // check sends nothing.
        QCOMPARE(f.server->requestCount(), 0);
    }

    void codeRequestStartsTheCountdown_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("type");
        // The code request's `type` form value distinguishes the screens: "1" for registration,
        // "2" for recovery. It is checked against the recorded form below.
        QTest::newRow("register") << true << "1";
        QTest::newRow("recover") << false << "2";
    }
    void codeRequestStartsTheCountdown()
    {
        QFETCH(bool, registration);
        QFETCH(QString, type);
        f.server->setJson("/api.php/account/get_code", envelope({}, 1, 1, "验证码已发送"));
        auto *s = open(registration);
        askCode(s, "13800138000");
        // Counting from the tap, before any answer.
        QVERIFY(counting(s));
        // The button stops taking touches as soon as counting starts, which is what keeps a second
        // tap from restarting the countdown.
        QVERIFY(!UI::isUserInteractionEnabled(codeButton(s)));
        QTRY_VERIFY(f.said("验证码已发送"));
        QCOMPARE(f.server->lastRequest().path, QString("/api.php/account/get_code"));
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"mobile", "13800138000"}, {"type", type}}));
        QVERIFY(counting(s));

        // A second tap while counting goes on unchanged.
        step(s);
        // The first tick after the tap sets the full 60 seconds and marks the button selected.
        QCOMPARE(codeButton(s)->title(), QString("60秒"));
        QVERIFY(codeButton(s)->isSelected());
        for (int i = 0; i < 59; ++i)
            step(s);
        QCOMPARE(codeButton(s)->title(), QString("1秒"));
        step(s);
        // The 61st tick ends the countdown, restores the original title and re-enables touches.
        QCOMPARE(codeButton(s)->title(), QString("获取验证码"));
        QVERIFY(!counting(s));
        QVERIFY(UI::isUserInteractionEnabled(codeButton(s)));
        // Only the registration screen clears the selected state.
        QCOMPARE(codeButton(s)->isSelected(), !registration);
    }

    void countdownRunsOutByItself()
    {
        // A scale of 0, instead of init's 100, lets the countdown finish on its own within
        // QTRY_VERIFY's wait, with no stepping.
        Scheduler::instance().setTimeScale(0);
        f.server->setJson("/api.php/account/get_code", envelope({}, 1, 1));
        auto *s = open(true);
        askCode(s, "13800138000");
        QVERIFY(counting(s));
        QTRY_VERIFY(!counting(s));
        QCOMPARE(codeButton(s)->title(), QString("获取验证码"));
        QVERIFY(UI::isUserInteractionEnabled(codeButton(s)));
        // A countdown that runs out by itself leaves totalTime at 0.
        QCOMPARE(qobject_cast<BXRegisterViewController *>(s)->totalTime(), 0);
    }

    void refusedCodeStopsAtOnce_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        for (bool reg : {true, false}) {
            const char *n = reg ? "register" : "recover";
            // Two kinds of answer are covered: status pair (1, 0), labelled refused, and (0, 0),
            // labelled server failure. Both end the countdown at once and make the button usable
            // again, unlike the lost answers below.
            QTest::addRow("%s: refused", n) << reg << TestReply::json(envelope({}, 1, 0, "手机号已注册")) << "手机号已注册";
            QTest::addRow("%s: server failure", n) << reg << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护";
        }
    }
    void refusedCodeStopsAtOnce()
    {
        QFETCH(bool, registration);
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.server->setReply("/api.php/account/get_code", reply);
        auto *s = open(registration);
        askCode(s, "13800138000");
        QVERIFY(counting(s));
        QTRY_VERIFY(f.said(message));
        QVERIFY(!counting(s));
        QCOMPARE(codeButton(s)->title(), QString("获取验证码"));
        QVERIFY(UI::isUserInteractionEnabled(codeButton(s)));
    }

    // The code request reached the service and its answer never came: the code may be on its way,
    // so the countdown runs on and the message says the outcome is unknown.
    void lostCodeAnswerKeepsCounting_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<TestReply>("reply");
        for (bool reg : {true, false}) {
            const char *n = reg ? "register" : "recover";
            // `drop` stands for a reset connection, and `raw` for a 500 with an empty plain-text
            // body that is not the service's answer format.
            QTest::addRow("%s: reset", n) << reg << TestReply::drop();
            QTest::addRow("%s: not the service's answer", n) << reg << TestReply::raw("", "text/plain", 500);
        }
    }
    void lostCodeAnswerKeepsCounting()
    {
        QFETCH(bool, registration);
        QFETCH(TestReply, reply);
        f.server->setReply("/api.php/account/get_code", reply);
        auto *s = open(registration);
        askCode(s, "13800138000");
        QTRY_VERIFY(f.said("验证码发送结果未知，请留意短信"));
        QVERIFY(counting(s));
        QVERIFY(!UI::isUserInteractionEnabled(codeButton(s)));
        // The unknown-outcome message must not come with any network or failure wording. Every HUD
        // text seen is checked for either substring.
        for (const QString &t : f.hudTexts())
            QVERIFY2(!t.contains("网络") && !t.contains("失败"), qPrintable(t));
    }

    void leavingTheScreenStopsTheCountdown()
    {
        f.server->setJson("/api.php/account/get_code", envelope({}, 1, 1));
        auto *s = open(true);
        askCode(s, "13800138000");
        step(s);
        QCOMPARE(codeButton(s)->title(), QString("60秒"));
        // Covering the registration screen with any other screen stops its countdown straight
        // away, not only when the screen is destroyed.
        f.push(new BXCustomViewController()); // e.g. the agreement page
        QVERIFY(!counting(s));
        f.nav->popViewController(false);
        f.settle();
        // After popping back, the button shows its original title: the countdown is not resumed.
        QCOMPARE(codeButton(s)->title(), QString("获取验证码"));
    }

    void agreementWithoutAddressDoesNothing()
    {
        // With the launch configured this way, tapping the agreement button must leave the
        // registration screen on top.
        f.setLaunch({}, {"agreement"});
        auto *s = open(true);
        f.tap(f.find<UIButton>(s, "agreementBtn_"));
        f.settle();
        QCOMPARE(f.top(), s);
    }

    void registrationFormOnScreen()
    {
        auto *s = open(true);
        auto *send = f.find<UIButton>(s, "nextStepBtn_");
        // The send button's colour follows the form: (195,195,195) at first, (156,156,156) once
        // the code is filled, and (255,84,84) once the password is filled too.
        QCOMPARE(UI::backgroundColor(send), QColor(195, 195, 195));
        // The agreement box starts ticked; unticking it is what the check reports.
        QVERIFY(f.find<UIButton>(s, "readBtn_")->isSelected());
        f.tap(f.find<UIButton>(s, "readBtn_"));
        QVERIFY(!f.find<UIButton>(s, "readBtn_")->isSelected());
        f.type(field(s, "mobileTextField_"), "13800138000");
        f.tap(send);
        // With a mobile number but no code, the missing code is reported first and nothing is
        // sent.
        QCOMPARE(f.hudTexts(), QStringList{"请输入验证码"});
        f.clearHuds();
        f.type(field(s, "signTextField_"), "1234");
        QCOMPARE(UI::backgroundColor(send), QColor(156, 156, 156));
        f.type(field(s, "passwordTextField_"), "123456");
        QCOMPARE(UI::backgroundColor(send), QColor(255, 84, 84));
        f.tap(send);
        // Every field is valid at this point, so the unticked agreement box is the only check left
        // to fail.
        QCOMPARE(f.hudTexts(), QStringList{"请接受用户使用协议"});
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void registrationSignsIn()
    {
        // The account returned has base id 9, which is checked after sign-in.
        f.server->setJson("/api.php/account/register", envelope(QJsonObject{{"account", f.user(9)}}, 1, 1, "注册成功"));
        auto *s = open(true);
        f.type(field(s, "mobileTextField_"), "13800138000");
        f.type(field(s, "signTextField_"), "1234");
        f.type(field(s, "passwordTextField_"), "abc123");
        f.tap(f.find<UIButton>(s, "nextStepBtn_"));
        // Both the registration and the login screen are left.
        QTRY_COMPARE(f.top(), f.root.data());
        QCOMPARE(f.server->lastRequest().form,
                 (TestPairs{{"mobile", "13800138000"}, {"code", "1234"}, {"password", "abc123"}}));
        QVERIFY(f.account()->active());
        QCOMPARE(f.account()->base_id(), 9);
        // A registered account is signed in with login type 1, and the group state becomes active
        // as well.
        QCOMPARE(f.account()->login_type(), 1);
        QVERIFY(f.groupActive());
        // No log line may contain the typed password.
        for (const QString &line : f.log)
            QVERIFY2(!line.contains("abc123"), qPrintable(line));
    }

    void registrationNotAccepted_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << TestReply::json(envelope({}, 1, 0, "验证码错误")) << "验证码错误";
        // A success status whose data is an empty object, with no account, is still not accepted:
        // the message is shown and the user stays on the screen.
        QTest::newRow("accepted without account") << TestReply::json(envelope(QJsonObject{}, 1, 1, "请稍后")) << "请稍后";
        QTest::newRow("server failure") << TestReply::json(envelope({}, -1, 0, "系统维护")) << "系统维护";
    }
    void registrationNotAccepted()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.server->setReply("/api.php/account/register", reply);
        auto *s = open(true);
        f.type(field(s, "mobileTextField_"), "13800138000");
        f.type(field(s, "signTextField_"), "1234");
        f.type(field(s, "passwordTextField_"), "abc123");
        auto *send = f.find<UIButton>(s, "nextStepBtn_");
        f.tap(send);
        // The send button is disabled while the request is in flight and enabled again once any
        // answer is handled.
        QVERIFY(!send->isEnabled());
        QTRY_VERIFY(f.said(message));
        QVERIFY(send->isEnabled());
        QVERIFY(!f.account()->active());
        QCOMPARE(f.top(), s);
    }

    void recoveryChecksOnScreen_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        // These cases are run with the mobile number and code filled, so each reaches the password
        // checks: an empty repeat, a mismatch, and 17 characters against the 6–16 range.
        QTest::newRow("repeat empty") << "abcdef" << "" << "请确认新密码";
        QTest::newRow("mismatch") << "abcdef" << "abcdeg" << "密码输入不一致，请重新输入";
        QTest::newRow("too long") << QString(17, 'a') << QString(17, 'a') << "密码为6-16位字母、数字或符号";
    }
    void recoveryChecksOnScreen()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        auto *s = open(false);
        f.type(field(s, "mobileTextField_"), "13800138000");
        f.type(field(s, "signTextField_"), "1234");
        f.type(field(s, "newPassWordTextField_"), password);
        f.type(field(s, "makeSureTextField_"), again);
        f.tap(f.find<UIButton>(s, "nextStepBtn_"));
        QCOMPARE(f.hudTexts(), QStringList{message});
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void recoveryOutcomes_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("backToLogin");
        QTest::addColumn<bool>("stillCounting");
        QTest::newRow("accepted") << TestReply::json(envelope({}, 1, 1, "修改成功")) << "修改成功" << true << false;
        QTest::newRow("refused stops the countdown") << TestReply::json(envelope({}, 1, 0, "验证码错误")) << "验证码错误" << false << false;
        QTest::newRow("server failure keeps counting") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护" << false << true;
        QTest::newRow("no answer keeps counting") << TestReply::raw("", "text/plain", 500) << "重置结果未知，请用新密码登录确认" << false << true;
    }
    void recoveryOutcomes()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, backToLogin);
        QFETCH(bool, stillCounting);
        f.server->setJson("/api.php/account/get_code", envelope({}, 1, 1));
        f.server->setReply("/api.php/account/forget_password", reply);
        auto *s = open(false);
        QPointer<BXCustomViewController> guard(s);
        askCode(s, "13800138000");
        // The test waits for the code request to reach the server before filling in the form. That
        // way the final countdown state reflects the recovery answer, not the code request.
        QTRY_COMPARE(f.server->requestCount("/api.php/account/get_code"), 1);
        f.type(field(s, "signTextField_"), "1234");
        f.type(field(s, "newPassWordTextField_"), "abcdef");
        f.type(field(s, "makeSureTextField_"), "abcdef");
        f.tap(f.find<UIButton>(s, "nextStepBtn_"));
        // The busy HUD appears synchronously with the tap, before any answer.
        QVERIFY(f.hudTexts().contains("修改中..."));
        QTRY_COMPARE(f.server->requestCount("/api.php/account/forget_password"), 1);
        QCOMPARE(f.server->lastRequest().form,
                 (TestPairs{{"code", "1234"}, {"mobile", "13800138000"}, {"password", "abcdef"}}));
        // An accepted reset returns to the login screen without signing in. Every other outcome
        // keeps the recovery screen on top with the send button enabled again.
        if (backToLogin) {
            QTRY_VERIFY(qobject_cast<QVLoginViewController *>(f.top()));
            QVERIFY(!f.account()->active());
            return;
        }
        QTRY_VERIFY(f.said(message));
        QCOMPARE(f.top(), s);
        // A refusal stops the countdown, while a server failure or a lost answer leaves it running
        // because a code may still arrive.
        QCOMPARE(counting(s), stillCounting);
        QVERIFY(f.find<UIButton>(s, "nextStepBtn_")->isEnabled());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
