// Killed while a sign-in, a sign-out or a profile save is on its way: the development service has
// done it and holds its answer, the Quiv that sent it is killed (SIGKILL) before the answer lands,
// and after the next start Quiv and the service agree. The Quiv that is killed is this program
// run again as a child (the whole shell, driven through its screens); the next start is the real
// Quiv executable on the same data folder.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "DevRoutes.h"
#include "DevService.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/support/AppQuit.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {
// An account write kept as the outbox keeps one before it goes (off the main thread), then begun.
qint64 beginAccountWrite(const QString &rel)
{
    auto kept = std::make_shared<qint64>(-1);
    BXCDataHelper::sharedInstance()->keeper()->keep(BXCDataHelper::accountWriteRow(rel), qApp,
                                                    [kept](const OutboxWrite &w, OutboxStore::Refusal) { *kept = w.id; });
    if (!waitUntil([kept] { return *kept >= 0; }) || *kept <= 0)
        return 0;
    BXCDataHelper::accountWriteBegun(*kept);
    return *kept;
}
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
    (void)waitUntil([&] { settle(); return (vc = qobject_cast<T *>(top(tab))) != nullptr; });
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
    if (!waitUntil([&] { return root; }))
        return fail("no tabs");
    tabs()->tabBarDidSelectItemAtIndex(tabs()->tabBar(), 4);
    settle();
    auto *me = qobject_cast<BXMineMainViewController *>(top(4));
    if (!me)
        return fail("no me tab");
    auto signIn = [&] {
        (void)waitUntil([&] { settle(); return find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")); });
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
        if (!signIn() || !waitUntil([] { return signedIn(); }))
            return fail("not signed in");
        (void)waitUntil([&] { settle(); return top(4) == me && me->bxMyHomeModel(); });
        if (write == QLatin1String("account.logout")) {
            if (!tap(find<UIButton>(me, "setting_btn_")))
                return fail("no settings");
            auto *settings = shown<BXSettingViewController>(4);
            (void)waitUntil([&] { settle(); return find<UIButton>(settings, "logOutBtn") != nullptr; });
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
    QString nameInWorld() const
    {
        return world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString();
    }
    // The development service on the same world (its devices' sign-ins kept), refusing `refusals`.
    bool serve(const QStringList &refusals = {})
    {
        world.reset();
        server->clearRoutes();
        QString error;
        world = DevService::start(*server, {data->path(), false, {}, refusals}, &error);
        if (!world)
            qWarning("%s", qPrintable(error));
        return bool(world);
    }

    // A Quiv that sends `write` through its screens and is killed (SIGKILL) once the service has done
    // it, before its answer lands: what Quiv stores is not what the service did.
    bool killInsideTheWindow(const QString &write)
    {
        const QString path = DevRoutes::apiPath(write);
        DevService::holdAnswers(*world, write, DevService::kHoldMaxMs);
        QProcess child;
        QProcessEnvironment e = env();
        e.insert(kChildWrite, write);
        e.insert(kChildService, server->baseUrl());
        child.setProcessEnvironment(e);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        [&] { QVERIFY(child.waitForStarted(QuivTest::kWaitMs)); }();
        QString out;
        const bool sent = waitUntil([&] { out += QString::fromUtf8(child.readAllStandardOutput()); return out.contains("sent") || child.state() != QProcess::Running; })
                          && out.contains("sent");
        [&] { QVERIFY2(sent, qPrintable(out)); }();
        // The service has done it (what a held answer writes is in the world at once).
        auto done = [&] {
            if (write == "my.edit")
                return nameInWorld() == kNewName;
            const bool bound = world->count("SELECT count(*) FROM sessions WHERE user = ?", {DevWorld::kMe}) > 0;
            return write == "account.login" ? bound : !bound;
        };
        const bool made = waitUntil(done);
        const int asked = server->requestCount(path);
        child.kill();
        child.waitForFinished(QuivTest::kWaitMs);
        DevService::holdAnswers(*world, write, 0);
        if (!sent || !made || asked != 1) {
            qWarning("the write was not made once: %d", asked);
            return false;
        }
        return true;
    }

    // Starts the real Quiv on this data folder and lets it run until the account's settling has an
    // outcome; its start-up trace.
    QString startQuivUntilSettled()
    {
        readHomeAfresh();
        QProcess quiv;
        quiv.setProcessEnvironment(env());
        quiv.start(BuildTree::built("app/Quiv"), {"--startup-trace", "--version-host", server->baseUrl()});
        [&] { QVERIFY(quiv.waitForStarted(QuivTest::kWaitMs)); }();
        QString trace;
        // A time-out ends in about twice the request's 10 s idle time-out (it is tried again once).
        (void)waitUntil([&] { trace += QString::fromUtf8(quiv.readAllStandardOutput()); return trace.contains("  account settled") || trace.contains("  account not settled"); });
        quiv.terminate();
        quiv.waitForFinished(QuivTest::kWaitMs);
        readHomeAfresh();
        return trace;
    }

    // This process is the next start (the whole shell, as the child runs it); its stages go to `stages`.
    void startHere(QStringList &stages)
    {
        readHomeAfresh();
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        BXApiHelper::setVersionHost(server->baseUrl());
        JumpHelper::install();
        AppDelegate::setStageObserver([&stages](const QString &s) { stages << s; });
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
    }

    // The tabs came first: the settling's outcome is traced after the root.
    static bool rootBefore(const QString &trace, const char *outcome)
    {
        const qsizetype root = trace.indexOf("  root\n");
        const qsizetype at = trace.indexOf(QLatin1String(outcome));
        return root >= 0 && at > root;
    }

    // Quiv and the service agree, and nothing is left to settle.
    void agree(const QString &write)
    {
        const QString token = storedToken();
        QVERIFY(!token.isEmpty());
        const bool serviceIn = world->accountOf(token.toUtf8()) == DevWorld::kMe;
        ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        QCOMPARE(account->active(), serviceIn);
        QCOMPARE(UserDefaults::suite(AppConfig::groupIdentifier()).boolForKey("User_Active_State"), serviceIn);
        QCOMPARE(serviceIn, write != "account.logout");
        if (serviceIn) {
            QCOMPARE(account->base_id(), DevWorld::kMe);
            QCOMPARE(account->nickname(), nameInWorld());
        }
        if (write == "my.edit")
            QCOMPARE(account->nickname(), kNewName);
        QVERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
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
        HttpClient::setDeadlineMs(0);
        AppDelegate::setStageObserver({});
        readHomeAfresh();
        world.reset();
        server.reset();
        data.reset();
        home.reset();
    }

    void aKillInsideTheWindowIsSettledAtTheNextStart_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("sign-in") << "account.login";
        QTest::newRow("sign-out") << "account.logout";
        QTest::newRow("profile save") << "my.edit";
    }
    void aKillInsideTheWindowIsSettledAtTheNextStart()
    {
        QFETCH(QString, write);
        const QString oldName = nameInWorld();
        QVERIFY(killInsideTheWindow(write));

        // Split: what Quiv stored is not what the service did.
        readHomeAfresh();
        const qint64 serviceUser = world->accountOf(storedToken().toUtf8());
        const bool quivIn = BXCDataHelper::sharedInstance()->account()->active();
        if (write == "my.edit")
            QCOMPARE(BXCDataHelper::sharedInstance()->account()->nickname(), oldName);
        else
            QCOMPARE(quivIn, serviceUser != DevWorld::kMe);
        QVERIFY(!BXCDataHelper::accountWritesBegun().isEmpty());

        // The next start: the service's account read (a user, or a guest's user without an id) settles it.
        const QString trace = startQuivUntilSettled();
        agree(write);
        QVERIFY2(rootBefore(trace, "  account settled"), qPrintable(trace));
    }

    // Only the service's word on the account settles: a refusal of any kind, a failure of the
    // service, a time-out or an answer without a user keep what Quiv stored and the writes left
    // unanswered, and the next start that hears the word settles them.
    void anUndecidedAnswerKeepsTheStateForTheNextStart_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("answer");
        QTest::newRow("sign-in, refused") << "account.login" << "refused";
        QTest::newRow("sign-in, -9") << "account.login" << "-9";
        QTest::newRow("sign-in, time-out") << "account.login" << "time-out";
        QTest::newRow("profile save, refused") << "my.edit" << "refused";
        QTest::newRow("profile save, server failure") << "my.edit" << "server failure";
        QTest::newRow("sign-out, no user in the answer") << "account.logout" << "no user";
    }
    void anUndecidedAnswerKeepsTheStateForTheNextStart()
    {
        QFETCH(QString, write);
        QFETCH(QString, answer);
        QVERIFY(killInsideTheWindow(write));
        readHomeAfresh();
        const bool wasIn = BXCDataHelper::sharedInstance()->account()->active();
        const QString wasName = BXCDataHelper::sharedInstance()->account()->nickname();
        const QStringList kept = BXCDataHelper::accountWritesBegun();
        QVERIFY(!kept.isEmpty());
        readHomeAfresh();

        const QString myHome = DevRoutes::apiPath("my.home");
        if (answer == "refused")
            QVERIFY(serve({"my.home"}));
        else if (answer == "-9")
            server->setJson(myHome, envelope(QJsonObject(), 1, -9, "登录已过期"));
        else if (answer == "server failure")
            server->setJson(myHome, envelope(QJsonObject(), 0, 0, "服务器繁忙，请稍后再试"));
        else if (answer == "no user")
            server->setJson(myHome, envelope(QJsonObject{{"setting", QJsonArray()}}, 1, 1, ""));
        else
            DevService::holdAnswers(*world, "my.home", 25000);
        const int asked = server->requestCount(myHome);
        QString trace = startQuivUntilSettled();
        QVERIFY(server->requestCount(myHome) > asked);
        ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        QCOMPARE(account->active(), wasIn);
        QCOMPARE(account->nickname(), wasName);
        QCOMPARE(UserDefaults::suite(AppConfig::groupIdentifier()).boolForKey("User_Active_State"), wasIn);
        QCOMPARE(BXCDataHelper::accountWritesBegun(), kept);
        QVERIFY2(rootBefore(trace, "  account not settled"), qPrintable(trace));
        readHomeAfresh();

        // The next chance.
        QVERIFY(serve());
        trace = startQuivUntilSettled();
        QVERIFY2(rootBefore(trace, "  account settled"), qPrintable(trace));
        agree(write);
    }

    // What the start could not settle, the next account read that answers settles in the same run:
    // the me tab's my.home, signed in or not, and the tab shows what the service said.
    void aLaterAccountReadSettles_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("sign-in") << "account.login";
        QTest::newRow("sign-out") << "account.logout";
        QTest::newRow("profile save") << "my.edit";
    }
    void aLaterAccountReadSettles()
    {
        QFETCH(QString, write);
        QVERIFY(killInsideTheWindow(write));
        readHomeAfresh();
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->active(), write != "account.login");
        // Every read the start asks is refused; the reads after them answer.
        server->failFirst(DevRoutes::apiPath("my.home"), AppDelegate::kAccountSettleTries,
                          TestReply::json(envelope(QJsonObject(), 1, 0, "服务暂时不可用，请稍后再试")));
        QStringList stages;
        startHere(stages);
        QTRY_VERIFY(stages.count("account not settled") == AppDelegate::kAccountSettleTries);
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->active(), write != "account.login");
        QVERIFY(!BXCDataHelper::accountWritesBegun().isEmpty());

        Child::tabs()->tabBarDidSelectItemAtIndex(Child::tabs()->tabBar(), 4);
        Child::settle();
        auto *me = qobject_cast<BXMineMainViewController *>(Child::top(4));
        QVERIFY(me);
        QTRY_VERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
        agree(write);
        if (write == "account.logout") {
            QTRY_VERIFY(UI::isVisibleInTree(Child::find(me, "Header_login_btn_")));
            QVERIFY(!UI::isVisibleInTree(Child::find(me, "edit_info_view_")));
        } else {
            QTRY_COMPARE(Child::find<UILabel>(me, "Header_UserName_label_")->text(), nameInWorld());
            QVERIFY(!UI::isVisibleInTree(Child::find(me, "Header_login_btn_")));
            QVERIFY(UI::isVisibleInTree(Child::find(me, "edit_info_view_")));
        }
    }

    // A start whose account read gets no word from the service asks again while the tabs run, and the
    // service's first word settles it in that run, with nothing asked of the user. Every screen then
    // agrees with the service, and what the tabs read meanwhile, from a service that had the sign-in
    // already, is not asked again for it.
    void aStartThatCannotSettleAsksAgain_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << "refused";
        QTest::newRow("-9") << "-9";
        QTest::newRow("HTTP 500") << "500";
        QTest::newRow("time-out") << "time-out";
    }
    void aStartThatCannotSettleAsksAgain()
    {
        QFETCH(QString, failure);
        QVERIFY(killInsideTheWindow("account.login"));
        readHomeAfresh();
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        const QString myHome = DevRoutes::apiPath("my.home");
        if (failure == "refused")
            server->failFirst(myHome, 1, TestReply::json(envelope(QJsonObject(), 1, 0, "服务暂时不可用，请稍后再试")));
        else if (failure == "-9")
            server->failFirst(myHome, 1, TestReply::json(envelope(QJsonObject(), 1, -9, "登录已过期")));
        else if (failure == "500")
            server->failFirst(myHome, 1, TestReply::json(QJsonObject(), 500));
        // The reads after the first time out until the tabs' first reads are in.
        DevService::holdAnswers(*world, "my.home", DevService::kHoldMaxMs);
        HttpClient::setDeadlineMs(3000);
        QStringList stages;
        startHere(stages);
        QTRY_VERIFY(stages.contains("account not settled"));
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        auto homeTabLoading = [] {
            UIViewController *home = Child::top(0);
            for (UIPullingTableView *t : home->view()->findChildren<UIPullingTableView *>())
                if (t->isRefreshing() || t->isLoadingMore() || t->isPictureHeld())
                    return true;
            return false;
        };
        const QString home = DevRoutes::apiPath("home.home");
        QTRY_VERIFY(waitForAnswers(home, 0) && !homeTabLoading());
        const int homeReads = server->requestCount(home);
        DevService::holdAnswers(*world, "my.home", 0);
        QTRY_VERIFY(stages.contains("account settled"));
        HttpClient::setDeadlineMs(0);
        const qsizetype root = stages.indexOf("root");
        QVERIFY2(root >= 0 && root < stages.indexOf("account not settled"), qPrintable(stages.join(',')));
        agree("account.login");

        // The me tab shows the account at once; the home feed is not asked again.
        Child::tabs()->tabBarDidSelectItemAtIndex(Child::tabs()->tabBar(), 4);
        Child::settle();
        auto *me = qobject_cast<BXMineMainViewController *>(Child::top(4));
        QVERIFY(me);
        QVERIFY(!UI::isVisibleInTree(Child::find(me, "Header_login_btn_")));
        QCOMPARE(Child::find<UILabel>(me, "Header_UserName_label_")->text(), nameInWorld());
        Child::tabs()->tabBarDidSelectItemAtIndex(Child::tabs()->tabBar(), 0);
        Child::settle();
        QTRY_VERIFY(waitForAnswers(home, 0) && !homeTabLoading());
        QCOMPARE(server->requestCount(home), homeReads);
    }

    // An account write of this run has the last word over a read that went out before it or while
    // it was on its way: such an answer settles nothing, and the next read does.
    void aWriteOfThisRunOutranksAnOlderRead()
    {
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", 1001}, {"nickname", "开发用户"}});
        beginAccountWrite("account.logout"); // left by an earlier run
        readHomeAfresh();
        const BXData guest(BXModelPtr(BXMyHomeModel::fromJson(QJsonObject{{"user", QJsonObject{{"id", 0}}}})));
        auto active = [] { return BXCDataHelper::sharedInstance()->account()->active(); };

        const BXAccountSession::AccountReadAnswer before = BXAccountSession::settleOnAnswer();
        const qint64 login = beginAccountWrite("account.login");
        const BXAccountSession::AccountReadAnswer during = BXAccountSession::settleOnAnswer();
        QVERIFY(!before(1, guest));
        QVERIFY(!during(1, guest));
        QVERIFY(active());
        QCOMPARE(BXCDataHelper::accountWritesBegun(), QStringList({"account.logout", "account.login"}));

        BXCDataHelper::endAccountWrite(login);
        QVERIFY(BXAccountSession::settleOnAnswer()(1, guest));
        QVERIFY(!active());
        QVERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
    }

    // The start waits for nothing: the tabs show what is stored while the account read is held, and
    // when its answer lands every screen follows (the me tab shows the account).
    void theTabsDoNotWaitForTheAccountRead()
    {
        QVERIFY(killInsideTheWindow("account.login"));
        readHomeAfresh();
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        DevService::holdAnswers(*world, "my.home", 4000);

        QStringList stages;
        startHere(stages);
        QTRY_VERIFY(stages.contains("root"));
        QVERIFY2(!stages.contains("account settled") && !stages.contains("account not settled"), qPrintable(stages.join(',')));
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        QVERIFY(!BXCDataHelper::accountWritesBegun().isEmpty());

        Child::tabs()->tabBarDidSelectItemAtIndex(Child::tabs()->tabBar(), 4);
        Child::settle();
        auto *me = qobject_cast<BXMineMainViewController *>(Child::top(4));
        QVERIFY(me);
        QTRY_VERIFY(UI::isVisibleInTree(Child::find(me, "Header_login_btn_")));

        // The held answer lands.
        QTRY_VERIFY(stages.contains("account settled"));
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        QVERIFY(BXCDataHelper::accountWritesBegun().isEmpty());
        QTRY_COMPARE(Child::find<UILabel>(me, "Header_UserName_label_")->text(), nameInWorld());
        QVERIFY(!UI::isVisibleInTree(Child::find(me, "Header_login_btn_")));
        QVERIFY(UI::isVisibleInTree(Child::find(me, "edit_info_view_")));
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
