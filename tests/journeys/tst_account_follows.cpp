// Account writes whose answer never comes (the service acts, the answer is past the deadline): the
// service's account read settles them, and every screen that shows the account follows at once,
// the one on show included, while the service's read is answered, refused, then answered. The
// whole shell against the development world.
#include "DevRoutes.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QPlainTextEdit>

namespace {
const QString kNewName = QStringLiteral("服务那边的昵称");
const QString kRefusal = QStringLiteral("服务暂时不可用，请稍后再试");
}

class TestAccountFollows : public QObject, public ShellJourney
{
    Q_OBJECT

    static QString path(const QString &rel) { return DevRoutes::apiPath(rel); }
    int reads() const { return m_server->requestCount(path("my.home")); }
    static bool quivSignedIn() { return BXCDataHelper::sharedInstance()->account()->active(); }
    bool serviceSignedIn()
    {
        const QString token = SysInfoManager::defaultSysManager()->zbToken();
        return m_world->count("SELECT count(*) FROM sessions WHERE token = ? AND user = ?", {token, DevWorld::kMe}) > 0;
    }
    QString nameInWorld() const
    {
        return m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString();
    }

    // The service's account read is refused while `m_refuseHome` holds; every other answer is the
    // world's (its holds and closes as the service applies them).
    bool m_refuseHome = false;
    // Reads answered while refusing (the next ones only).
    int m_letThrough = 0;
    void filterAnswers()
    {
        DevWorld *w = m_world.get();
        const QString home = path("my.home");
        m_server->setAnswerFilter([this, w, home](const TestRequest &req, TestReply &reply) {
            reply.delayMs = qMax(reply.delayMs, w->hold(req.path));
            if (w->closesUnanswered(req.path))
                reply.kind = TestReply::Kind::Close;
            if (m_refuseHome && req.path == home && !(m_letThrough > 0 && m_letThrough--))
                reply = TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal));
        });
    }

    // The write's screen, filled in and ready to send, pushed on the me tab.
    UIViewController *writeScreen(const QString &write, BXMineMainViewController *me)
    {
        if (write == "my.edit") {
            me->onClickEditInfo();
            auto *editor = shown<BXEditInformationViewController>(4);
            auto *nick = find<QLineEdit>(editor, "nickNameTextField_");
            [&] { QTRY_COMPARE(nick->text(), nameInWorld()); }();
            nick->clear();
            nick->insert(kNewName);
            return editor;
        }
        if (write == "account.logout") {
            tap(find<UIButton>(me, "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            [&] { QTRY_VERIFY(find<UIButton>(settings, "logOutBtn")); }();
            return settings;
        }
        [&] { QTRY_VERIFY(UI::isVisibleInTree(find(me, "Header_login_btn_"))); }();
        tap(find<UIButton>(me, "Header_login_btn_"));
        auto *login = shown<QVLoginViewController>(4);
        if (write == "account.login") {
            find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
            find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
            return login;
        }
        tap(find<UIButton>(login, "registerBtn_"));
        auto *registration = shown<BXRegisterViewController>(4);
        find<QLineEdit>(registration, "mobileTextField_")->insert("13800138000");
        find<QLineEdit>(registration, "signTextField_")->insert("1234");
        find<QLineEdit>(registration, "passwordTextField_")->insert("123456");
        return registration;
    }
    static UIButton *sendButton(UIViewController *screen)
    {
        for (const char *name : {"saveBtn", "logOutBtn", "loginBtn_", "nextStepBtn_"})
            if (auto *b = find<UIButton>(screen, name))
                return b;
        return nullptr;
    }

    // What the account's screens show, as the service holds it after `write`.
    void meTabShows(BXMineMainViewController *me, const QString &write)
    {
        auto *loginBtn = find(me, "Header_login_btn_");
        auto *name = find<UILabel>(me, "Header_UserName_label_");
        if (write == "account.logout") {
            QTRY_VERIFY(UI::isVisibleInTree(loginBtn));
            QVERIFY(!UI::isVisibleInTree(find(me, "edit_info_view_")));
            QVERIFY(!UI::isVisibleInTree(find(me, "header_fans_")));
        } else {
            QTRY_VERIFY(!UI::isVisibleInTree(loginBtn));
            QTRY_COMPARE(name->text(), nameInWorld());
            QVERIFY(UI::isVisibleInTree(find(me, "edit_info_view_")));
            QTRY_COMPARE(find<UILabel>(me, "header_fans_")->text(), QStringLiteral("粉丝 5"));
        }
    }

    static bool waiting(QWidget *field) { return field->property("stateUnknown").toBool(); }

private Q_SLOTS:
    void init()
    {
        // Each row starts with the service's word as it is: a row that ended while refusing the
        // account read must not refuse the next row's first read (which then never fills the me tab).
        m_refuseHome = false;
        m_letThrough = 0;
        startTestInAppTime();
    }
    void cleanup()
    {
        HttpClient::setDeadlineMs(0);
        endTestInAppTime();
    }

    // The account write's answer is past its deadline while the user is on the screen; the service's
    // account read is answered at once, or refused (several times, on the waiting screens' schedule)
    // and then answered. The screen on show redraws without being left.
    static void follows()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refusedFirst");
    }
    void theMeTabFollows_data()
    {
        follows();
        for (const char *write : {"account.login", "account.logout", "account.register", "my.edit"})
            for (bool refused : {false, true}) {
                QTest::addRow("%s, %s", write, refused ? "refused first" : "answered")
                    << QSize(375, 667) << QString(write) << "me" << refused;
                if (refused)
                    QTest::addRow("%s, refused first, 320x480", write) << QSize(320, 480) << QString(write) << "me" << true;
            }
    }
    void theMeTabFollows() { theScreenOnShowFollows(); }
    void otherScreensFollow_data()
    {
        follows();
        for (const char *write : {"account.login", "account.logout", "account.register"})
            for (bool refused : {false, true})
                QTest::addRow("magazine 501, %s, %s", write, refused ? "refused first" : "answered")
                    << (refused ? QSize(320, 480) : QSize(375, 667)) << QString(write) << "magazine" << refused;
        for (bool refused : {false, true})
            QTest::addRow("我的订阅, account.logout, %s", refused ? "refused first" : "answered")
                << (refused ? QSize(320, 480) : QSize(375, 667)) << QString("account.logout") << "subscriptions" << refused;
    }
    void otherScreensFollow() { theScreenOnShowFollows(); }

private:
    void theScreenOnShowFollows()
    {
        QFETCH(QString, write);
        QFETCH(QString, shown);
        QFETCH(bool, refusedFirst);
        const bool signsIn = write == "account.login" || write == "account.register";
        launch(true, !signsIn);
        filterAnswers();
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        if (!signsIn)
            QTRY_VERIFY(me->bxMyHomeModel());

        // 我的订阅 from the signed-in me tab; magazine 501 (subscribed by the account) on the home tab.
        BXMagazineCoverViewController *magazine = nullptr;
        if (shown == "magazine") {
            homeScreen();
            magazine = pushMagazine(0, 501);
            QTRY_VERIFY(find<UIButton>(magazine, "actionBtn"));
            QCOMPARE(find<UIButton>(magazine, "actionBtn")->isSelected(), signsIn);
            selectTab(4);
        }

        UIViewController *sender = writeScreen(write, me);
        QVERIFY(sender);
        // The service acts at once; its answer comes after the deadline.
        DevService::holdAnswers(*m_world, write, 120000);
        HttpClient::setDeadlineMs(3000);
        m_refuseHome = refusedFirst;
        const int before = reads();
        tap(sendButton(sender));
        // The write is kept before it goes: the deadline holds until its request is out.
        QTRY_COMPARE(m_server->requestCount(path(write)), 1);
        HttpClient::setDeadlineMs(0);
        if (write == "my.edit")
            QTRY_COMPARE(nameInWorld(), kNewName);
        else
            QTRY_COMPARE(serviceSignedIn(), signsIn);
        // The user goes to the screen while the answer is awaited.
        if (shown == "magazine") {
            selectTab(0);
            QCOMPARE(top(0), static_cast<UIViewController *>(magazine));
        } else {
            nav(4)->popToRootViewController(false);
            settle();
            QCOMPARE(top(4), static_cast<UIViewController *>(me));
        }
        BXMyRecommendViewController *subscriptions = nullptr;
        if (shown == "subscriptions") {
            tap(find<UIButton>(me, "edit_userinfo_btn_"));
            subscriptions = ShellJourney::shown<BXMyRecommendViewController>(4);
        }
        UIViewController *onShow = shown == "magazine" ? static_cast<UIViewController *>(magazine)
                                   : subscriptions     ? static_cast<UIViewController *>(subscriptions)
                                                       : me;
        // The deadline passes: the outcome is unknown, and the service is asked.
        QTRY_VERIFY(waitForAnswers(path(write)));
        QTRY_VERIFY(reads() > before);
        if (refusedFirst) {
            // Refused: Quiv keeps what it stored and asks again while it waits.
            const int first = reads();
            QTRY_VERIFY(reads() >= first + 1);
            QCOMPARE(quivSignedIn(), write == "account.logout" || write == "my.edit");
            m_refuseHome = false;
        }
        QTRY_COMPARE(quivSignedIn(), write != "account.logout");
        if (write == "my.edit")
            QTRY_COMPARE(BXCDataHelper::sharedInstance()->account()->nickname(), kNewName);
        QTRY_VERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
        // Never left.
        QCOMPARE(shown == "magazine" ? top(0) : top(4), onShow);
        QVERIFY(onShow->isVisible());

        if (shown == "me")
            meTabShows(me, write);
        if (magazine) {
            // Subscribed by the account, not by a guest.
            QTRY_COMPARE(find<UIButton>(magazine, "actionBtn")->isSelected(), write == "account.logout");
            QVERIFY(find<UIButton>(magazine, "actionBtn")->isEnabled());
        }
        if (subscriptions) {
            // A guest's list holds none of the account's subscriptions.
            QTRY_VERIFY(!PullingTable(subscriptions->tableView()).isAnySection()
                            || subscriptions->tableView()->numberOfRowsInSection(0) == 0);
        }
        // Shown afterwards, the me tab agrees.
        if (shown != "me") {
            selectTab(4);
            nav(4)->popToRootViewController(false);
            settle();
            meTabShows(me, write);
        }
        // Each write went out once.
        QCOMPARE(m_server->requestCount(path(write)), 1);
    }

private Q_SLOTS:
    // A profile save whose answer never came, every read of the account refused since: the editor
    // opened again shows what was sent (the user's own, not waiting) with the save's sentence and ✓
    // off, and asks again while it shows; a field changed is another save, and goes at once with
    // what the form shows; left as it was sent, the service's word, when it comes, closes the editor
    // as after its answer.
    void theEditorWaitsForTheServiceName_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("asked again, 375x667") << QSize(375, 667) << false;
        QTest::newRow("✓ meanwhile, 320x480") << QSize(320, 480) << true;
        QTest::newRow("✓ meanwhile, 375x667") << QSize(375, 667) << true;
    }
    void theEditorWaitsForTheServiceName()
    {
        QFETCH(bool, saveFirst);
        launch(true);
        filterAnswers();
        BXMineMainViewController *me = signedInMeTab();
        const QString oldName = nameInWorld();
        auto *editor = qobject_cast<BXEditInformationViewController *>(writeScreen("my.edit", me));
        DevService::holdAnswers(*m_world, "my.edit", 120000);
        HttpClient::setDeadlineMs(3000);
        m_refuseHome = true;
        const int before = reads();
        const int saves = m_server->requestCount(path("my.edit"));
        tap(find<UIButton>(editor, "saveBtn"));
        QTRY_COMPARE(m_server->requestCount(path("my.edit")), saves + 1);
        HttpClient::setDeadlineMs(0);
        QTRY_VERIFY(waitForAnswers(path("my.edit")));
        QTRY_VERIFY(reads() > before);
        QCOMPARE(nameInWorld(), kNewName);
        DevService::holdAnswers(*m_world, "my.edit", 0);
        back(4);
        QCOMPARE(find<UILabel>(me, "Header_UserName_label_")->text(), oldName);
        // The me tab asks again while it shows.
        const int shownReads = reads();
        QTRY_VERIFY(reads() >= shownReads + 2);

        me->onClickEditInfo();
        editor = shown<BXEditInformationViewController>(4);
        auto *nick = find<QLineEdit>(editor, "nickNameTextField_");
        auto *description = find<QPlainTextEdit>(editor, "descriptionTextView_");
        auto *save = find<UIButton>(editor, "saveBtn");
        QCOMPARE(nick->text(), kNewName);
        QVERIFY(!waiting(nick));
        QVERIFY(!waiting(description));
        QVERIFY(!waiting(find(editor, "maleBtn_")));
        QTRY_COMPARE(BXOutcomeNote::said(editor->view()), BXUnknownWrites::outcomeText("my.edit"));
        QVERIFY(!save->isEnabled());
        const QString words = QStringLiteral("只改了简介");
        if (saveFirst) {
            description->setPlainText(words);
            QTRY_VERIFY(save->isEnabled());
            QCOMPARE(BXOutcomeNote::said(editor->view()), QString());
            // Sent at once, with what the form shows, though the account read is still refused.
            tap(save);
            QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
            QCOMPARE(m_server->requestCount(path("my.edit")), 2);
            QCOMPARE(m_server->requests(path("my.edit")).last().formValue("nickname"), kNewName);
            QCOMPARE(m_server->requests(path("my.edit")).last().formValue("description"), words);
        } else {
            // Asked again while it shows; the answer, when it comes, says the save was made: closed.
            const int editorReads = reads();
            QTRY_VERIFY(reads() > editorReads);
            QCOMPARE(top(4), static_cast<UIViewController *>(editor));
            m_refuseHome = false;
            QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
            QCOMPARE(m_server->requestCount(path("my.edit")), 1);
        }
        QTRY_COMPARE(find<UILabel>(me, "Header_UserName_label_")->text(), kNewName);
    }

    // The service refuses a write as a guest's while Quiv shows the account, or Quiv refuses a tap as a
    // guest's while the service holds a sign-in, after an account write whose answer never came and
    // reads of the account that were refused: the one refusal asks the service at once, once.
    void aRefusalAsksWhoIsSignedIn_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::newRow("请先登录 after a sign-out, 375x667") << QSize(375, 667) << "account.logout";
        QTest::newRow("请先登录 after a sign-out, 320x480") << QSize(320, 480) << "account.logout";
        QTest::newRow("您还没有登录 after a sign-in, 375x667") << QSize(375, 667) << "account.login";
        QTest::newRow("您还没有登录 after a registration, 320x480") << QSize(320, 480) << "account.register";
    }
    void aRefusalAsksWhoIsSignedIn()
    {
        QFETCH(QString, write);
        const bool signsIn = write != "account.logout";
        // In no time: the start's schedule of asking again is spent while the service refuses.
        Scheduler::instance().setTimeScale(0);
        launch(true, !signsIn);
        filterAnswers();
        homeScreen();
        BXMagazineCoverViewController *magazine = pushMagazine(0, 501);
        auto actionBtn = [&] { return find<UIButton>(magazine, "actionBtn"); };
        QCOMPARE(actionBtn()->isSelected(), signsIn);
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        UIViewController *sender = writeScreen(write, me);
        DevService::holdAnswers(*m_world, write, 120000);
        HttpClient::setDeadlineMs(3000);
        m_refuseHome = true;
        const int sent = m_server->requestCount(path(write));
        tap(sendButton(sender));
        QTRY_COMPARE(m_server->requestCount(path(write)), sent + 1);
        HttpClient::setDeadlineMs(0);
        QTRY_VERIFY(waitForAnswers(path(write)));
        QTRY_VERIFY(!BXCDataHelper::accountWritesBegun().isEmpty());
        QTRY_VERIFY(!m_stages.filter("account not settled").isEmpty());
        // Every read asked so far has been refused, and nothing asks while the magazine shows.
        selectTab(0);
        QCOMPARE(top(0), static_cast<UIViewController *>(magazine));
        QVERIFY(waitForAnswers(path("my.home")));
        QTRY_VERIFY(m_stages.filter("account not settled").size() >= AppDelegate::kAccountSettleTries);
        QVERIFY(waitForAnswers(path("my.home")));
        settle();
        const int before = reads();
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->active(), !signsIn);

        m_refuseHome = false;
        const QString tapped = actionBtn()->isSelected() ? "magazine.subscribe" : "magazine.unsubscribe";
        tap(actionBtn());
        if (signsIn) {
            // Quiv's own gate, while the service holds the sign-in.
            QTRY_VERIFY(UIAlertView::topAlert());
            UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        } else {
            QTRY_COMPARE(m_server->requestCount(path(tapped)), 1);
        }
        QTRY_COMPARE(reads(), before + 1);
        QTRY_COMPARE(BXCDataHelper::sharedInstance()->account()->active(), signsIn);
        QTRY_COMPARE(actionBtn()->isSelected(), !signsIn);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QCOMPARE(reads(), before + 1);
        QCOMPARE(m_server->requestCount(path(tapped)), signsIn ? 0 : 1);
    }

    // Started while the service refused the account read (as before the network is up): the me tab
    // has no settings actions of its answer, so the profile editor and 修改密码 ask that read
    // themselves when ✓ or 确定 is tapped, and their write goes out once the service answers.
    void theProfileFormsAskForTheirAction_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : {"my.edit", "account.change_pwd"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::addRow("%s, %s", write, qPrintable(name)) << size << QString(write);
    }
    void theProfileFormsAskForTheirAction()
    {
        QFETCH(QString, write);
        launch(true);
        quitApp();
        m_refuseHome = true;
        m_onStage = [this](const QString &) { filterAnswers(); };
        launch(false);
        m_onStage = {};
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        QTRY_VERIFY(reads() >= 1);
        QVERIFY(waitForAnswers(path("my.home")));
        QVERIFY(!me->bxMyHomeModel());
        QVERIFY(quivSignedIn());

        UIButton *send = nullptr;
        if (write == "my.edit") {
            me->onClickEditInfo();
            auto *editor = shown<BXEditInformationViewController>(4);
            auto *nick = find<QLineEdit>(editor, "nickNameTextField_");
            QTRY_VERIFY(!nick->text().isEmpty());
            nick->clear();
            nick->insert(kNewName);
            send = find<UIButton>(editor, "saveBtn");
        } else {
            tap(find<UIButton>(me, "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            QTRY_VERIFY(find<UIButton>(settings, "changePasswordBtn"));
            tap(find<UIButton>(settings, "changePasswordBtn"));
            auto *form = shown<BXChangePassWordViewController>(4);
            find<QLineEdit>(form, "oldPwdTextField_")->insert("any-password");
            find<QLineEdit>(form, "newPwdTextField_")->insert("new-password");
            find<QLineEdit>(form, "makeSurePwdTextField_")->insert("new-password");
            send = find<UIButton>(form, "doneBtn_");
        }
        QVERIFY(send);
        const int before = reads();
        m_refuseHome = false;
        tap(send);
        QTRY_COMPARE(m_server->requestCount(path(write)), 1);
        QVERIFY(reads() > before);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QCOMPARE(m_server->requestCount(path(write)), 1);
        if (write == "my.edit")
            QCOMPARE(nameInWorld(), kNewName);
    }
};

QTEST_MAIN(TestAccountFollows)
#include "tst_account_follows.moc"
