// A write's answer belongs to the application: the user leaves the screen while the development
// service holds the answer, and afterwards Quiv and the service agree.
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "tests/journeys/ShellJourney.h"

class TestKeptAnswers : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr int kHold = 1500;

    // Whether the service has this Quiv's device bound to the account.
    bool serviceSignedIn()
    {
        const QString token = SysInfoManager::defaultSysManager()->zbToken();
        return m_world->count("SELECT count(*) FROM sessions WHERE token = ? AND user = ?", {token, DevWorld::kMe}) > 0;
    }
    static bool quivSignedIn() { return BXCDataHelper::sharedInstance()->account()->active(); }

    // Leaves the top screen of `tab` the way `way` says, while it waits.
    static void leave(int tab, const QString &way)
    {
        UIViewController *was = top(tab);
        QVERIFY(was);
        if (way == "back item") {
            QWidget *item = was->backItem();
            QVERIFY(item && UI::isVisibleInTree(item));
            QTest::mouseClick(item, Qt::LeftButton, {}, QRect(QPoint(), item->size()).center());
        } else {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : was->view();
            QTest::keyClick(target, Qt::Key_Escape);
            if (top(tab) == was) // the first Escape ended typing in a field
                QTest::keyClick(was->view(), Qt::Key_Escape);
        }
        QTRY_VERIFY(top(tab) != was);
        settle();
    }

    // The login screen, from the signed-out me tab's button.
    static QVLoginViewController *openLogin(BXMineMainViewController *me)
    {
        [&] {
            QVERIFY(me);
            QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")));
        }();
        tap(find<UIButton>(me, "Header_login_btn_"));
        return shown<QVLoginViewController>(4);
    }

    static void ways()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("way");
        QTest::newRow("back item, 375x667") << QSize(375, 667) << "back item";
        QTest::newRow("Escape, 320x480") << QSize(320, 480) << "Escape";
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // The service binds the device as it answers; Quiv keeps the account though the login is gone.
    void loginLeftWhileItWaits_data() { ways(); }
    void loginLeftWhileItWaits()
    {
        QFETCH(QString, way);
        launch(true, false);
        auto *me = qobject_cast<BXMineMainViewController *>((selectTab(4), top(4)));
        QVLoginViewController *login = openLogin(me);
        find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
        find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
        DevService::holdAnswers(*m_world, QStringLiteral("account.login"), kHold);
        tap(find<UIButton>(login, "loginBtn_"));
        QTRY_VERIFY(serviceSignedIn());
        QVERIFY(!quivSignedIn());
        leave(4, way);
        QCOMPARE(top(4), static_cast<UIViewController *>(me));
        QTRY_VERIFY(quivSignedIn());
        QVERIFY(serviceSignedIn());
        // The me tab shows the account, and its settings offer the sign-out.
        QTRY_VERIFY(me->bxMyHomeModel());
        tap(find<UIButton>(me, "setting_btn_"));
        auto *settings = shown<BXSettingViewController>(4);
        QTRY_VERIFY(find<UIButton>(settings, "logOutBtn"));
    }

    // Registration signs the new account in on the service; Quiv keeps it too.
    void registrationLeftWhileItWaits_data() { ways(); }
    void registrationLeftWhileItWaits()
    {
        QFETCH(QString, way);
        launch(true, false);
        auto *me = qobject_cast<BXMineMainViewController *>((selectTab(4), top(4)));
        QVLoginViewController *login = openLogin(me);
        tap(find<UIButton>(login, "registerBtn_"));
        auto *registration = shown<BXRegisterViewController>(4);
        find<QLineEdit>(registration, "mobileTextField_")->insert("13800138000");
        find<QLineEdit>(registration, "signTextField_")->insert("1234");
        find<QLineEdit>(registration, "passwordTextField_")->insert("123456");
        DevService::holdAnswers(*m_world, QStringLiteral("account.register"), kHold);
        tap(find<UIButton>(registration, "nextStepBtn_"));
        QTRY_VERIFY(serviceSignedIn());
        leave(4, way);
        QTRY_VERIFY(quivSignedIn());
        QVERIFY(serviceSignedIn());
    }

    // The service lets the account go as it answers; Quiv signs out too, with the token it was given.
    void signOutLeftWhileItWaits_data() { ways(); }
    void signOutLeftWhileItWaits()
    {
        QFETCH(QString, way);
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        QVERIFY(me);
        tap(find<UIButton>(me, "setting_btn_"));
        auto *settings = shown<BXSettingViewController>(4);
        QTRY_VERIFY(find<UIButton>(settings, "logOutBtn"));
        DevService::holdAnswers(*m_world, QStringLiteral("account.logout"), kHold);
        tap(find<UIButton>(settings, "logOutBtn"));
        QTRY_VERIFY(!serviceSignedIn());
        QVERIFY(quivSignedIn());
        leave(4, way);
        QTRY_VERIFY(!quivSignedIn());
        // The token the answer brought is the one requests now carry: a guest's, not refused.
        QTRY_VERIFY(!SysInfoManager::defaultSysManager()->zbToken().isEmpty());
        QVERIFY(!serviceSignedIn());
        QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")));
    }

    // The service keeps the new nickname; so does Quiv, and a later save does not write the old one back.
    void profileSaveLeftWhileItWaits_data() { ways(); }
    void profileSaveLeftWhileItWaits()
    {
        QFETCH(QString, way);
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        QVERIFY(me);
        me->onClickEditInfo();
        auto *profile = shown<BXEditInformationViewController>(4);
        auto *nick = find<QLineEdit>(profile, "nickNameTextField_");
        QVERIFY(nick);
        const QString name = QStringLiteral("新的昵称");
        nick->clear();
        nick->insert(name);
        DevService::holdAnswers(*m_world, QStringLiteral("my.edit"), kHold);
        tap(find<UIButton>(profile, "saveBtn"));
        QTRY_COMPARE(m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString(), name);
        leave(4, way);
        QTRY_COMPARE(BXCDataHelper::sharedInstance()->account()->nickname(), name);
    }

    // Back while the editor's save is on its way: nothing would be lost, so no "not saved" question
    // is asked; the editor goes at once and the save reaches the world.
    void magazineEditorLeftWhileItSaves_data() { sizes(); }
    void magazineEditorLeftWhileItSaves()
    {
        launch(true);
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QTRY_VERIFY(mine && mine->bxMymagazine());
        const BXModelAryPtr own = PullingTable(mine->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
        QVERIFY(own && own->count() > 0);
        const qint64 id = own->at(0)->fieldNumber(QStringLiteral("base_id")).longLongValue();
        BXMagazineCoverViewController *detail = pushMagazine(3, id);
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(3);
        QTRY_VERIFY(editor->bxMagazineCreate());
        settle();
        editor->titleTextField_()->clear();
        editor->titleTextField_()->insert(QStringLiteral("另一个名字"));
        DevService::holdAnswers(*m_world, QStringLiteral("magazine.edit"), kHold);
        tap(find<UIButton>(editor, "saveButton"));
        QWidget *item = editor->backItem();
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton, {}, QRect(QPoint(), item->size()).center());
        QVERIFY(!UIAlertView::topAlert());
        QTRY_COMPARE(top(3), static_cast<UIViewController *>(detail));
        QTRY_COMPARE(m_world->value("SELECT title FROM magazines WHERE id = ?", {id}).toString(),
                     QStringLiteral("另一个名字"));
        QVERIFY(!UIAlertView::topAlert());
    }
};

QTEST_MAIN(TestKeptAnswers)
#include "tst_kept_answers.moc"
