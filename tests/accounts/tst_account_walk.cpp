/*
 * Runs one walk through the account screens against a development service started on the fixture's
 * server. It uses a fresh temporary data directory and installs the service's launch answer as the
 * app's launch before each test. The walk fetches a device token, signs in through the login
 * screen, reads the me tab's answer, opens the settings with that answer's actions and logs out,
 * then checks the account state and the token.
 */
#include "AccountsFixture.h"

#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "DevService.h"

#include <QTemporaryDir>

// Against the development service's own fixture world: sign in, read the me
// tab's answer, open the settings with its actions and log out.
class TestAccountWalk : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Holds the service's data for one run; each init replaces it with a new directory.
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<DevWorld> world;

    // Builds a GET action for the path and sends it through the launch call or the my-home call,
    // then waits for any of the three callbacks. Only the success callback sets the result, so a
    // system or HTTP failure returns null.
    template<class T> std::shared_ptr<T> fetch(const QString &path, bool launch)
    {
        std::shared_ptr<T> out;
        bool done = false;
        auto action = BXAction::fromJson(QJsonObject{{"rel", "x"}, {"method", "GET"}, {"href", f.server->url(path)}});
        auto ok = [&](int, const QString &, const BXData &d) {
            out = d.as<T>();
            done = true;
        };
        auto sys = [&](int, const QString &) { done = true; };
        auto http = [&](const QString &) { done = true; };
        if (launch)
            BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(action, {}, {}, ok, sys, http);
        else
            BXApiHelper::defaultBXApiHelper()->apiMyHome(action, {}, {}, ok, sys, http);
        // QTRY_VERIFY returns from the function it is in, which cannot compile inside a function
        // that returns a value, so it runs inside a lambda.
        [&] { QTRY_VERIFY(done); }();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        QString error;
        data = std::make_unique<QTemporaryDir>();
        // On failure the service leaves its reason in error, and the world pointer comes back
        // empty.
        world = DevService::start(*f.server, {data->path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        auto lunch = fetch<BXLunch>("/api.php/launch", true);
        QVERIFY(lunch);
        BXApiHelper::defaultBXApiHelper()->setBxLunch(lunch);
    }
    void cleanup() { f.tearDown(); }

    void loginSettingsLogout()
    {
        // The device's token, which signing in binds to the account and signing out replaces.
        QString token;
        bool issued = false;
        // Both the success and the failure callback set issued, so a failure shows up as an empty
        // token instead of a timeout.
        SysInfoManager::defaultSysManager()->applyZBTokenFromBEXOCenter(
            f.server->url("/api.php/main/get_token"), [&](const QString &t) { token = t; issued = true; }, [&] { issued = true; });
        QTRY_VERIFY(issued);
        QVERIFY(!token.isEmpty());
        auto *login = f.push(new QVLoginViewController());
        f.type(f.find<QLineEdit>(login, "accountTextField_"), "13800138000");
        f.type(f.find<QLineEdit>(login, "passwordTextField_"), "any-password");
        f.tap(f.find<UIButton>(login, "loginBtn_"));
        QTRY_COMPARE(f.top(), f.root.data());
        QVERIFY(f.account()->active());
        // 1001 is the account the development world signs in for this number.
        QCOMPARE(f.account()->base_id(), 1001);

        auto home = fetch<BXMyHomeModel>("/api.php/my/home", false);
        QVERIFY(home);
        auto *settings = new BXSettingViewController();
        settings->setActionArr(home->setting());
        f.push(settings);
        QVERIFY(f.find<QWidget>(settings, "topGroup")->isVisible());
        f.tap(f.find<UIButton>(settings, "logOutBtn"));
        QTRY_COMPARE(f.top(), f.root.data());
        QVERIFY(!f.account()->active());
        QVERIFY(!f.groupActive());
        // After logout the device holds a newly issued development token, which must differ from
        // the token fetched before signing in.
        QVERIFY(f.groupToken().startsWith("dev-"));
        QVERIFY(f.groupToken() != token);
    }
};

QTEST_MAIN(TestAccountWalk)
#include "tst_account_walk.moc"
