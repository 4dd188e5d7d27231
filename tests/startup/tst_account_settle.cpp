// Killed while a sign-in, a sign-out or a profile save is on its way: the development service has
// done it and holds its answer, the Quiv that sent it is killed (SIGKILL) before the answer lands,
// and after the next start Quiv and the service agree. The Quiv that is killed is this program
// run again as a child (the whole shell, driven through its screens); the next start is the real
// Quiv executable on the same data folder.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "DevService.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/support/AppQuit.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {
const char kChildWrite[] = "QUIV_SETTLE_CHILD_WRITE";
const char kChildService[] = "QUIV_SETTLE_CHILD_SERVICE";
const QString kNewName = QStringLiteral("新的昵称");

// The child: a Quiv that signs in (unless the write is the sign-in), makes the write through its
// screens, says "sent" and runs on until it is killed.
namespace Child {
BXTabBarController *tabs() { return AppDelegate::shared()->tabBarController(); }
UIViewController *top(int i)
{
    auto *nav = tabs() ? qobject_cast<UINavigationController *>(tabs()->viewControllers().value(i)) : nullptr;
    return nav ? nav->topViewController() : nullptr;
}
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (int t = 0; t < 5; ++t)
        if (UIViewController *vc = top(t))
            vc->layoutPass();
    QCoreApplication::processEvents();
}
template<class W = QWidget> W *find(UIViewController *vc, const char *name)
{
    return vc ? vc->view()->findChild<W *>(QString::fromLatin1(name)) : nullptr;
}
bool tap(QWidget *w)
{
    if (!w)
        return false;
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
    settle();
    return true;
}
template<class T> T *shown(int tab)
{
    T *vc = nullptr;
    (void)QTest::qWaitFor([&] { settle(); return (vc = qobject_cast<T *>(top(tab))) != nullptr; }, 20000);
    return vc;
}
int fail(const char *why)
{
    std::fprintf(stderr, "child: %s\n", why);
    return 3;
}
bool signedIn() { return BXCDataHelper::sharedInstance()->account() && BXCDataHelper::sharedInstance()->account()->active(); }

int run(const QString &write, const QString &service)
{
    Scheduler::instance().setTimeScale(0);
    Scheduler::instance().setAnimationsEnabled(false);
    UserDefaults::standard().setInteger(AppDelegate::kIntroVersion, QStringLiteral("helpVersion"));
    BXApiHelper::setVersionHost(service);
    JumpHelper::install();
    bool root = false;
    AppDelegate::setStageObserver([&root](const QString &s) { root = root || s == QLatin1String("root"); });
    AppDelegate::shared()->didFinishLaunchingWithOptions({});
    if (!QTest::qWaitFor([&] { return root; }, 20000))
        return fail("no tabs");
    tabs()->tabBarDidSelectItemAtIndex(tabs()->tabBar(), 4);
    settle();
    auto *me = qobject_cast<BXMineMainViewController *>(top(4));
    if (!me)
        return fail("no me tab");
    auto signIn = [&] {
        (void)QTest::qWaitFor([&] { settle(); return find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")); }, 20000);
        if (!tap(find<UIButton>(me, "Header_login_btn_")))
            return false;
        auto *login = shown<QVLoginViewController>(4);
        if (!login)
            return false;
        find<QLineEdit>(login, "accountTextField_")->insert(QStringLiteral("13800138000"));
        find<QLineEdit>(login, "passwordTextField_")->insert(QStringLiteral("any-password"));
        return tap(find<UIButton>(login, "loginBtn_"));
    };
    if (write == QLatin1String("account.login")) {
        if (!signIn())
            return fail("no login");
    } else {
        if (!signIn() || !QTest::qWaitFor([] { return signedIn(); }, 20000))
            return fail("not signed in");
        (void)QTest::qWaitFor([&] { settle(); return top(4) == me && me->bxMyHomeModel(); }, 20000);
        if (write == QLatin1String("account.logout")) {
            if (!tap(find<UIButton>(me, "setting_btn_")))
                return fail("no settings");
            auto *settings = shown<BXSettingViewController>(4);
            (void)QTest::qWaitFor([&] { settle(); return find<UIButton>(settings, "logOutBtn") != nullptr; }, 20000);
            if (!tap(find<UIButton>(settings, "logOutBtn")))
                return fail("no sign-out");
        } else {
            me->onClickEditInfo();
            auto *profile = shown<BXEditInformationViewController>(4);
            auto *nick = find<QLineEdit>(profile, "nickNameTextField_");
            if (!nick)
                return fail("no profile");
            nick->clear();
            nick->insert(kNewName);
            if (!tap(find<UIButton>(profile, "saveBtn")))
                return fail("no save");
        }
    }
    std::printf("sent\n");
    std::fflush(stdout);
    return QApplication::exec();
}
}
}

class TestAccountSettle : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DevWorld> world;

    QProcessEnvironment env() const { return home->childEnvironment(); }
    // What this data folder's stores hold, read afresh as a new process would.
    static void readHomeAfresh() { quitRunningApp(); }
    // The request token this data folder keeps (what its next start sends).
    static QString storedToken()
    {
        return ZBUserDefaultsManager::defaultManager()->getObjectForTheKey(QStringLiteral("zbToken")).toString();
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        data = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TestServer>();
        QString error;
        world = DevService::start(*server, {data->path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        DebugLog::setConsoleEnabled(false);
    }
    void cleanup()
    {
        readHomeAfresh();
        world.reset();
        server.reset();
        data.reset();
        home.reset();
    }

    void aKillInsideTheWindowIsSettledAtTheNextStart_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("path");
        QTest::newRow("sign-in") << "account.login" << "/api.php/account/login";
        QTest::newRow("sign-out") << "account.logout" << "/api.php/account/logout";
        QTest::newRow("profile save") << "my.edit" << "/api.php/my/edit";
    }
    void aKillInsideTheWindowIsSettledAtTheNextStart()
    {
        QFETCH(QString, write);
        QFETCH(QString, path);
        const QString oldName = world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString();
        DevService::holdAnswers(*world, write, DevService::kHoldMaxMs);

        // The Quiv that sends the write, killed once the service has done it.
        QProcess child;
        QProcessEnvironment e = env();
        e.insert(kChildWrite, write);
        e.insert(kChildService, server->baseUrl());
        child.setProcessEnvironment(e);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(10000));
        QString out;
        QVERIFY2(QTest::qWaitFor([&] { out += QString::fromUtf8(child.readAllStandardOutput()); return out.contains("sent") || child.state() != QProcess::Running; }, 60000)
                     && out.contains("sent"),
                 qPrintable(out));
        // The service has done it (what a held answer writes is in the world at once).
        auto done = [&] {
            if (write == "my.edit")
                return world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString() == kNewName;
            const bool bound = world->count("SELECT count(*) FROM sessions WHERE user = ?", {DevWorld::kMe}) > 0;
            return write == "account.login" ? bound : !bound;
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), 20000);
        QCOMPARE(server->requestCount(path), 1);
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        // Split: what Quiv stored is not what the service did.
        readHomeAfresh();
        const qint64 serviceUser = world->accountOf(storedToken().toUtf8());
        const bool quivIn = BXCDataHelper::sharedInstance()->account()->active();
        if (write == "my.edit")
            QCOMPARE(BXCDataHelper::sharedInstance()->account()->nickname(), oldName);
        else
            QCOMPARE(quivIn, serviceUser != DevWorld::kMe);
        QVERIFY(!BXCDataHelper::accountWritesBegun().isEmpty());
        readHomeAfresh();

        // The next start, with the answers no longer held.
        DevService::holdAnswers(*world, write, 0);
        QProcess quiv;
        quiv.setProcessEnvironment(env());
        quiv.start(BuildTree::built("app/Quiv"), {"--startup-trace", "--version-host", server->baseUrl()});
        QVERIFY(quiv.waitForStarted(10000));
        QString trace;
        QVERIFY2(QTest::qWaitFor([&] { trace += QString::fromUtf8(quiv.readAllStandardOutput()); return trace.contains(" root"); }, 30000),
                 qPrintable(trace));
        quiv.terminate();
        QVERIFY(quiv.waitForFinished(10000));

        // Quiv and the service agree.
        readHomeAfresh();
        const QString token = storedToken();
        QVERIFY(!token.isEmpty());
        const bool serviceIn = world->accountOf(token.toUtf8()) == DevWorld::kMe;
        ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        QCOMPARE(account->active(), serviceIn);
        QCOMPARE(UserDefaults::suite(AppConfig::groupIdentifier()).boolForKey("User_Active_State"), serviceIn);
        QCOMPARE(serviceIn, write != "account.logout");
        if (serviceIn) {
            QCOMPARE(account->base_id(), DevWorld::kMe);
            QCOMPARE(account->nickname(), world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString());
        }
        if (write == "my.edit")
            QCOMPARE(account->nickname(), kNewName);
        QVERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
        // Settled before the tabs were built.
        const qsizetype settled = trace.indexOf("account settled");
        QVERIFY2(settled >= 0 && settled < trace.indexOf(" root"), qPrintable(trace));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString write = qEnvironmentVariable(kChildWrite);
    if (!write.isEmpty()) {
        DebugLog::setConsoleEnabled(false);
        return Child::run(write, qEnvironmentVariable(kChildService));
    }
    TestAccountSettle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_settle.moc"
