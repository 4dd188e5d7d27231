#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/BXIntroView.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/LaunchCache/BXLunchDatabase.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/support/AppQuit.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
QJsonObject action(const QString &rel, const QString &method, const QString &href)
{
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
}

QStringList visibleTexts(QWidget *root)
{
    QStringList out;
    if (!root)
        return out;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (UI::isVisibleInTree(l) && !l->text().isEmpty())
            out << l->text();
    for (UIButton *b : root->findChildren<UIButton *>())
        if (UI::isVisibleInTree(b) && !b->currentTitle().isEmpty())
            out << b->currentTitle();
    return out;
}

UIButton *buttonTitled(QWidget *root, const QString &title)
{
    for (UIButton *b : root->findChildren<UIButton *>())
        if (b->currentTitle() == title && UI::isVisibleInTree(b))
            return b;
    return nullptr;
}
}

// A service that accepts any request and then trickles its answer, a byte at a time, so
// that no idle time-out ever fires.
class TrickleServer : public QTcpServer
{
public:
    // Drips a byte every 50 ms, endlessly or `drips` times and then nothing more.
    explicit TrickleServer(int drips = -1)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, drips] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                ++requests;
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n{");
                auto *drip = new QTimer(socket);
                auto left = std::make_shared<int>(drips);
                connect(drip, &QTimer::timeout, socket, [socket, drip, left] {
                    socket->write(" ");
                    if (--*left == 0)
                        drip->stop();
                });
                drip->start(50);
            }
        });
    }
    int closed = 0;
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int requests = 0;
};

// A picture service that sends the head and the first half of every answer at once and the rest
// only when told, so a test can act while a picture is on its way.
class HalfPictureServer : public QTcpServer
{
public:
    static constexpr int kBytes = 2048;
    HalfPictureServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                m_sockets << socket;
                // Cacheable, so the client keeps it in the URL cache as it arrives.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n"
                              "Content-Length: " + QByteArray::number(kBytes) + "\r\n\r\n" + QByteArray(kBytes / 2, 'p'));
            }
        });
    }
    void sendTheRest()
    {
        for (QTcpSocket *socket : std::as_const(m_sockets))
            if (socket)
                socket->write(QByteArray(kBytes / 2, 'p'));
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/picture.png").arg(serverPort()); }

private:
    QList<QPointer<QTcpSocket>> m_sockets;
};

// Stands in for the desktop browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// The real application delegate from launch to the five tabs, against the test service.
class TestStartup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    QStringList stages;

    QString base() const { return server->url("/api.php"); }

    // The service as the development world answers it.
    void serveWorld(int checkVersion = 0)
    {
        server->setJson("/api.php/launch?test=1",
                        envelope(QJsonObject{{"launch", action("launch", "GET", server->url("/api.php/launch"))}}));
        QJsonArray actions{action("main.get_token", "POST", server->url("/api.php/main/get_token")),
                           action("main.config", "GET", server->url("/api.php/main/config")),
                           action("main.update", "GET", server->url("/api.php/main/update")),
                           action("main.register_push_device", "POST", server->url("/api.php/main/register_push_device")),
                           action("article.detail", "GET", server->url("/api.php/article/detail"))};
        QJsonArray menu{action("home.home", "GET", server->url("/api.php/home/home"))};
        server->setJson("/api.php/launch", envelope(QJsonObject{{"menu", menu}, {"actions", actions}}));
        server->setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "tok-1"}}));
        server->setJson("/api.php/main/config",
                        envelope(QJsonObject{{"ios", QJsonObject{{"check_version", checkVersion}, {"wechat", 1}}}}));
        server->setJson("/api.php/main/update",
                        envelope(QJsonObject{{"update_description", "新版本"}, {"link", "https://example.com/q"},
                                             {"version", 6}, {"version_string", "6.0"},
                                             {"ios", QJsonObject{{"is_force", false}}}}));
        server->setJson("/api.php/main/register_push_device", envelope());
    }

    // A new process on the same home: every singleton forgets its memory.
    void restart()
    {
        quitRunningApp();
        stages.clear();
    }

    void launch()
    {
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
    }
    // A returning user: the intro, which a first run's openings wait for, was seen before.
    static void introSeenBefore() { UserDefaults::standard().setInteger(AppDelegate::kIntroVersion, "helpVersion"); }
    bool waitForStage(const QString &s) { return waitUntil([&] { return stages.contains(s); }); }
    UserDefaults &group() { return UserDefaults::suite(AppConfig::groupIdentifier()); }
    QWidget *launchView() { return AppDelegate::shared()->windowViewWithTag(1000); }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        server = std::make_unique<TestServer>();
        QVERIFY(server->isListening());
        BXApiHelper::setVersionHost(server->baseUrl());
        restart();
        JumpHelper::install();
        AppDelegate::setStageObserver([this](const QString &s) { stages << s; });
    }
    void cleanup()
    {
        AppDelegate::setLaunchStepDeadlineMs(60000);
        HttpClient::setTimeoutMs(10000);
        Reachability::useSystemNetwork();
        restart();
        AppDelegate::setStageObserver({});
        server.reset();
    }

    void twoStageLaunchToFiveTabs()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(stages.contains("first-run reset"));
        QCOMPARE(server->requestCount("/api.php/launch"), 2);
        const QList<TestRequest> launches = server->requests("/api.php/launch");
        QCOMPARE(launches[0].queryValue("test"), QStringLiteral("1"));
        QVERIFY(launches[1].rawQuery.isEmpty());
        QCOMPARE(server->requestCount("/api.php/main/get_token"), 1);
        QVERIFY(!server->requests("/api.php/main/get_token").first().formValue("DEVICE_INFO").isEmpty());

        BXTabBarController *tabs = AppDelegate::shared()->tabBarController();
        QVERIFY(tabs);
        QStringList titles;
        for (BXTabBarItem *item : tabs->tabBar()->items())
            titles << item->title();
        QCOMPARE(titles, (QStringList{"首页", "发现", "发文", "荟页", "我的"}));
        QCOMPARE(tabs->selectedIndex(), 0);
        QVERIFY(!launchView() || !UI::isVisibleInTree(launchView()));
        QCOMPARE(AppDelegate::shared()->window()->rootViewController(), AppDelegate::shared()->viewController());

        QCOMPARE(group().stringForKey("Main_Launch_URL"), base());
        QCOMPARE(group().stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QCOMPARE(BXCDataHelper::sharedInstance()->setting()->token(), QStringLiteral("tok-1"));
        QVERIFY(UserDefaults::standard().boolForKey("firstLaunchv1.0"));
        auto *cache = qobject_cast<QNetworkDiskCache *>(HttpClient::shared()->networkAccessManager()->cache());
        QVERIFY(cache);
        QCOMPARE(cache->maximumCacheSize(), qint64(104857600));
        QVERIFY(cache->cacheDirectory().startsWith(home->path()));

        // main.config replaces the switches once it answers.
        QVERIFY(waitForStage("main.config"));
        QCOMPARE(BXApiHelper::defaultBXApiHelper()->bxLunch()->ios().value("wechat").toInt(), 1);
        QCOMPARE(server->requestCount("/api.php/main/update"), 0);

        // Intro pages once per intro version.
        QVERIFY(AppDelegate::shared()->windowViewWithTag(999));
        QCOMPARE(UserDefaults::standard().integerForKey("helpVersion"), qint64(5));
    }

    void cachedSecondStart()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("main.config"));
        restart();
        group().setObject(QStringLiteral("http://marker/"), "Main_Launch_URL");
        server->clearRequests();
        server->setJson("/api.php/main/config", envelope(QJsonObject{{"ios", QJsonObject{{"qq", 1}}}}, 1, 0));

        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(stages.contains("launch list from cache"));
        QVERIFY(!stages.contains("first-run reset"));
        QCOMPARE(server->requestCount("/api.php/launch"), 0);
        QCOMPARE(server->requestCount("/api.php/main/get_token"), 0);
        // The base the cache was fetched with is the one stored, whatever the group store held.
        QCOMPARE(group().stringForKey("Main_Launch_URL"), base());
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        QVERIFY(lunch);
        QCOMPARE(lunch->menu().size(), 1);
        QCOMPARE(lunch->actions().size(), 5);
        // An answer with api_status 0 leaves the switches empty.
        QTRY_COMPARE(server->requestCount("/api.php/main/config"), 1);
        QVERIFY(waitForAnswers("/api.php/main/config"));
        QVERIFY(lunch->ios().isEmpty());
        QVERIFY(!lunch->launch());
        // The intro was shown before: not again.
        QVERIFY(!AppDelegate::shared()->windowViewWithTag(999));
    }

    void firstRunForgetsOldState()
    {
        serveWorld();
        UserDefaults::standard().setObject(4, "helpVersion");
        SysInfoManager::defaultSysManager()->setZbToken(QStringLiteral("stale"));
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", 8}, {"username", "x"}}));
        restart();
        launch();
        QVERIFY(waitForStage("root"));
        QCOMPARE(server->requestCount("/api.php/main/get_token"), 1);
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        QCOMPARE(group().stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(AppDelegate::shared()->windowViewWithTag(999));
    }

    // Without a launch list no tabs are built, even with a stored token; the retry
    // runs the whole launch step and gets up to the tabs once the service is back.
    void stageOneFailsWithStoredToken()
    {
        serveWorld();
        UserDefaults::standard().setBool(true, "firstLaunchv1.0");
        SysInfoManager::defaultSysManager()->setZbToken(QStringLiteral("kept"));
        restart();
        server->setReply("/api.php/launch?test=1", TestReply::raw("oops", "text/plain", 500));
        launch();
        QVERIFY(waitForStage("network-error view"));
        QCOMPARE(server->requestCount("/api.php/launch"), 1);
        QCOMPARE(server->requestCount("/api.php/main/get_token"), 0);
        QVERIFY(!AppDelegate::shared()->tabBarController());
        QVERIFY(!BXApiHelper::defaultBXApiHelper()->bxLunch());
        serveWorld();
        buttonTitled(launchView(), "重新载入")->click();
        QVERIFY(waitForStage("root"));
        QVERIFY(AppDelegate::shared()->tabBarController());
        QVERIFY(BXApiHelper::defaultBXApiHelper()->bxLunch());
    }

    void stageOneFailsWithoutToken()
    {
        serveWorld();
        server->setReply("/api.php/launch?test=1", TestReply::drop());
        launch();
        QVERIFY(waitForStage("network-error view"));
        QWidget *view = launchView();
        QVERIFY(view);
        QVERIFY(visibleTexts(view).contains("网络连接失败，请检查网络"));
        UIButton *reload = buttonTitled(view, "重新载入");
        QVERIFY(reload);
        // The button reruns the whole launch step; a second click while it runs does nothing.
        stages.clear();
        const int launches = server->requestCount("/api.php/launch");
        server->setReply("/api.php/launch?test=1", TestReply::drop());
        reload->click();
        reload->click();
        QVERIFY(waitForStage("network-error view"));
        QVERIFY(stages.contains("launch step"));
        QCOMPARE(stages.count("launch step"), 1);
        QVERIFY(!stages.contains("token step"));
        QCOMPARE(server->requestCount("/api.php/launch"), launches + 1);
        QVERIFY(!AppDelegate::shared()->tabBarController());
        // Once it has ended, the button answers again; the service is back.
        serveWorld();
        buttonTitled(launchView(), "重新载入")->click();
        QVERIFY(waitForStage("root"));
        QVERIFY(AppDelegate::shared()->tabBarController());
    }

    void savetokenKeepsTheRowOnEmptyText()
    {
        QVERIFY(BXCDataHelper::sharedInstance()->saveSettingStaticInfo());
        AppDelegate::shared()->savetoken("abc");
        QCOMPARE(group().stringForKey("User_Token_String"), QStringLiteral("abc"));
        QCOMPARE(BXCDataHelper::sharedInstance()->setting()->token(), QStringLiteral("abc"));
        AppDelegate::shared()->savetoken(QString());
        QVERIFY(group().contains("User_Token_String"));
        QCOMPARE(group().stringForKey("User_Token_String"), QString());
        BXCDataHelper::resetForTests();
        QCOMPARE(BXCDataHelper::sharedInstance()->setting()->token(), QStringLiteral("abc"));
        // The group file holding the token is readable by its owner only.
        const QFile::Permissions p = QFileInfo(group().filePath()).permissions();
        QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void emptyTokenShowsTheErrorView()
    {
        serveWorld();
        server->setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", ""}}));
        launch();
        QVERIFY(waitForStage("network-error view"));
        QVERIFY(!AppDelegate::shared()->tabBarController());
        QCOMPARE(group().stringForKey("User_Token_String"), QString());
    }

    // A launch document that cannot be completed offers a retry of the launch step.
    void launchDocumentFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("no launch action") << "no-launch" << "版本已停用";
        QTest::newRow("stage 2 server failure") << "stage2-server" << "维护中";
        QTest::newRow("stage 2 server failure without info") << "stage2-server-silent" << "网络异常，加载失败";
        QTest::newRow("stage 2 api_status 0") << "stage2-api" << "签名错误";
        QTest::newRow("stage 2 without the token action") << "stage2-incomplete" << "网络异常，加载失败";
        QTest::newRow("stage 2 transport failure") << "stage2-transport" << "网络连接失败，请检查网络";
    }
    void launchDocumentFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        serveWorld();
        if (kind == "no-launch")
            server->setJson("/api.php/launch?test=1", envelope(QJsonObject{}, 1, 0, text));
        else if (kind == "stage2-server")
            server->setJson("/api.php/launch", envelope(QJsonObject{}, 0, 0, text));
        else if (kind == "stage2-server-silent")
            server->setJson("/api.php/launch", envelope(QJsonObject{}, -2, 0, QString()));
        else if (kind == "stage2-api")
            server->setJson("/api.php/launch",
                            envelope(QJsonObject{{"actions", QJsonArray{action("main.get_token", "POST", server->url("/api.php/main/get_token"))}}},
                                     1, 0, text));
        else if (kind == "stage2-incomplete")
            server->setJson("/api.php/launch",
                            envelope(QJsonObject{{"actions", QJsonArray{action("main.config", "GET", server->url("/api.php/main/config"))}}}));
        else
            server->setReply("/api.php/launch", TestReply::drop());
        launch();
        QVERIFY(waitForStage("network-error view"));
        QVERIFY(!stages.contains("token step"));
        QWidget *view = launchView();
        QVERIFY(view);
        const QStringList texts = visibleTexts(view);
        QVERIFY2(texts.contains(text), qPrintable(texts.join('|')));
        if (kind == "no-launch")
            QVERIFY(!group().contains("Main_Launch_URL"));
        // Nothing of a refused answer is kept: no launch list, no cache for the next start.
        QVERIFY(!BXApiHelper::defaultBXApiHelper()->bxLunch());
        QVERIFY(!BXLunchDatabase::lunchFromDatabase());

        // The service recovers; "重新载入" runs the launch step again, up to the tabs.
        serveWorld();
        UIButton *reload = buttonTitled(view, "重新载入");
        QVERIFY(reload);
        reload->click();
        QVERIFY(waitForStage("root"));
        QVERIFY(AppDelegate::shared()->tabBarController());
        QCOMPARE(group().stringForKey("Main_Launch_URL"), base());
    }

    // The launch address is held to the web screens' 64 KiB cap: a longer one is neither requested
    // nor kept (the base an earlier start kept goes too), and the start ends on the network-error
    // view saying why. One at the cap is taken.
    void launchAddressPastTheCap_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("10 MB") << qsizetype(10 << 20) << false;
        QTest::newRow("one past 64 KiB") << BoundedDownload::kMaxAddressLength + 1 << false;
        QTest::newRow("64 KiB") << BoundedDownload::kMaxAddressLength << true;
    }
    void launchAddressPastTheCap()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, taken);
        QString href = server->url("/api.php/launch/second?pad=");
        href += QString(size - href.size(), QLatin1Char('a'));
        server->setJson("/api.php/launch?test=1", envelope(QJsonObject{{"launch", action("launch", "GET", href)}}));
        server->setJson("/api.php/launch/second", envelope(QJsonObject{}, 1, 0, QStringLiteral("维护中")));
        group().setObject(base(), "Main_Launch_URL");
        launch();
        QVERIFY(waitForStage("network-error view"));
        QCOMPARE(server->requestCount("/api.php/launch/second"), taken ? 1 : 0);
        QCOMPARE(group().contains("Main_Launch_URL"), taken);
        QVERIFY(QFileInfo(group().filePath()).size() < 3 * BoundedDownload::kMaxAddressLength);
        const QStringList texts = visibleTexts(launchView());
        QVERIFY2(texts.contains(taken ? QStringLiteral("维护中") : HttpClient::tooLargeText()), qPrintable(texts.join('|')));
    }

    // A launch answer that trickles in ends on the network-error view once the launch step's
    // one deadline has passed, retries included; a late answer changes nothing, and
    // "重新载入" runs the step again.
    void tricklingLaunchAnswerEndsOnTheErrorView_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("launch document") << 1;
        QTest::newRow("launch list") << 2;
    }
    void tricklingLaunchAnswerEndsOnTheErrorView()
    {
        QFETCH(int, stage);
        TrickleServer trickle;
        QVERIFY(trickle.isListening());
        serveWorld();
        if (stage == 1)
            BXApiHelper::setVersionHost(trickle.base());
        else
            server->setJson("/api.php/launch?test=1",
                            envelope(QJsonObject{{"launch", action("launch", "GET", trickle.base() + "/api.php/launch")}}));
        AppDelegate::setLaunchStepDeadlineMs(1500);
        launch();
        QVERIFY(waitForStage("network-error view"));
        QVERIFY(!stages.contains("token step"));
        QVERIFY(trickle.requests >= 1);
        QWidget *view = launchView();
        QVERIFY(view);
        QVERIFY2(visibleTexts(view).contains(HttpClient::timeoutText()), qPrintable(visibleTexts(view).join('|')));
        QVERIFY(!BXApiHelper::defaultBXApiHelper()->bxLunch());

        // The service recovers: the retry runs the whole step again, up to the tabs.
        BXApiHelper::setVersionHost(server->baseUrl());
        serveWorld();
        UIButton *reload = buttonTitled(view, "重新载入");
        QVERIFY(reload);
        reload->click();
        QVERIFY(waitForStage("root"));
        QVERIFY(AppDelegate::shared()->tabBarController());
        AppDelegate::setLaunchStepDeadlineMs(60000);
    }

    // An answer that stalls when the step's deadline leaves its request no room for a retry: the
    // step ends on the error view at once, and no second request is started behind it.
    void launchAnswerStallingNearTheDeadlineIsNotRetried()
    {
        // 1.2 s of bytes, then silence: the idle time-out comes at 2.2 s, when less than one idle
        // time-out is left of the step's 2.5 s.
        TrickleServer stall(24);
        QVERIFY(stall.isListening());
        BXApiHelper::setVersionHost(stall.base());
        HttpClient::setTimeoutMs(1000);
        AppDelegate::setLaunchStepDeadlineMs(2500);
        launch();
        QVERIFY(waitForStage("network-error view"));
        QWidget *view = launchView();
        QVERIFY(view);
        QVERIFY2(visibleTexts(view).contains(HttpClient::timeoutText()), qPrintable(visibleTexts(view).join('|')));
        // The request is closed, and nothing is sent after it.
        QTRY_COMPARE(stall.closed, 1);
        QVERIFY(settleSent());
        QCOMPARE(stall.requests, 1);
        HttpClient::setTimeoutMs(10000);
    }

    // Quitting while a picture (asked for from the URL cache, as screens ask) is on its way: its
    // answer ending after the quit harms nothing, and the next start runs.
    void quitWhileAPictureIsOnItsWay()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("root"));
        HalfPictureServer pictures;
        QVERIFY(pictures.isListening());
        QNetworkRequest request{QUrl(pictures.url())};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QObject context;
        bool ended = false;
        bool arrived = false;
        QNetworkReply *reply = BoundedDownload::get(HttpClient::shared()->networkAccessManager(), request,
                                                    BoundedDownload::kPictureCap, &context,
                                                    [&ended](const BoundedDownload::Bytes &) { ended = true; });
        connect(reply, &QNetworkReply::readyRead, &context, [&arrived] { arrived = true; });
        QTRY_VERIFY(arrived);

        restart();
        pictures.sendTheRest();
        QTRY_VERIFY(ended);

        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(AppDelegate::shared()->tabBarController());
    }

    void versionCheckFromConfig()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QList<QUrl> &opened = catcher.urls;
        serveWorld(1);
        launch();
        QVERIFY(waitForStage("main.config"));
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView *alert = UIAlertView::topAlert();
        QCOMPARE(alert->title(), QStringLiteral("升级提示"));
        QCOMPARE(alert->message(), QStringLiteral("新版本"));
        QCOMPARE(alert->buttonTitles(), (QStringList{"立即更新", "暂不更新"}));
        // Focus that never left the application is no coming back, and while the
        // prompt is up no second check or prompt comes.
        AppDelegate::shared()->applicationDidBecomeActive();
        AppDelegate::shared()->applicationWillResignActive();
        AppDelegate::shared()->applicationDidBecomeActive();
        QVERIFY(settleSent());
        QCOMPARE(server->requestCount("/api.php/main/update"), 1);
        QCOMPARE(UIAlertView::visibleAlerts().size(), 1);
        alert->dismissWithClickedButtonIndex(1, false);
        QVERIFY(opened.isEmpty());
        // Coming back from minimised checks again; "立即更新" hands the link to the browser.
        QWidget *window = AppDelegate::shared()->window();
        window->setWindowState(Qt::WindowMinimized);
        window->setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(server->requestCount("/api.php/main/update"), 2);
        QTRY_VERIFY(UIAlertView::topAlert());
        // Two ways back at once (the window and the focus) still make one check and one prompt.
        AppDelegate::shared()->applicationDidBecomeActive();
        QVERIFY(settleSent());
        QCOMPARE(server->requestCount("/api.php/main/update"), 2);
        QCOMPARE(UIAlertView::visibleAlerts().size(), 1);
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://example.com/q")}));
        QDesktopServices::unsetUrlHandler("https");
    }

    void openedURLWaitsForTheTabs()
    {
        introSeenBefore();
        serveWorld();
        launch();
        QVERIFY(!AppDelegate::shared()->openURLFromSource(QUrl("http://article:12")));
        QVERIFY(AppDelegate::shared()->openURLFromSource(QUrl("quiv://article:12")));
        QCOMPARE(AppDelegate::shared()->openURL(), QUrl("quiv://article:12"));
        QVERIFY(waitForStage("root"));
        auto *nav = qobject_cast<UINavigationController *>(AppDelegate::shared()->tabBarController()->selectedViewController());
        QTRY_COMPARE(nav->viewControllers().size(), 2);
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(nav->topViewController());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QStringLiteral("12"));
        QVERIFY(article->m_action());
        QCOMPARE(article->m_action()->rel(), QStringLiteral("article.detail"));
    }

    void openedURLOnceTheListExists_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("id");
        QTest::newRow("magazine") << "quiv://magazine:7" << "BXMagazineCoverViewController" << "7";
        QTest::newRow("article") << "quiv://article:65535" << "BXWenZhangInfoViewController" << "65535";
        QTest::newRow("other host") << "quiv://user:7" << "" << "";
        QTest::newRow("other scheme") << "https://article:7" << "" << "";
        QTest::newRow("no id") << "quiv://article" << "" << "";
        QTest::newRow("article id above 65535") << "quiv://article:123456789012" << "BXWenZhangInfoViewController" << "123456789012";
        QTest::newRow("magazine id of 19 digits") << "quiv://magazine:9223372036854775807" << "BXMagazineCoverViewController" << "9223372036854775807";
        QTest::newRow("id with letters") << "quiv://article:12ab" << "" << "";
        QTest::newRow("id with a path") << "quiv://article:12/x" << "" << "";
    }
    void openedURLOnceTheListExists()
    {
        QFETCH(QString, url);
        QFETCH(QString, cls);
        QFETCH(QString, id);
        introSeenBefore();
        serveWorld();
        launch();
        QVERIFY(waitForStage("root"));
        auto *nav = qobject_cast<UINavigationController *>(AppDelegate::shared()->tabBarController()->selectedViewController());
        AppDelegate::shared()->openURLFromSource(QUrl(url));
        QCoreApplication::processEvents();
        if (cls.isEmpty()) {
            QCOMPARE(nav->viewControllers().size(), 1);
            return;
        }
        QTRY_COMPARE(nav->viewControllers().size(), 2);
        UIViewController *top = nav->topViewController();
        QCOMPARE(QString::fromLatin1(top->metaObject()->className()), cls);
        if (auto *m = qobject_cast<BXMagazineCoverViewController *>(top))
            QCOMPARE(m->params().value("id").toString(), id);
        if (auto *a = qobject_cast<BXWenZhangInfoViewController *>(top))
            QCOMPARE(a->params().value("id").toString(), id);
    }

    // Becoming active: the home tab lets its screen read the pasteboard; other tabs read it here.
    void becomingActiveReadsTheCopiedLink()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("root"));
        int posts = 0;
        QObject watcher;
        NotificationCenter::defaultCenter().addObserver(&watcher, "pastBoard", [&](const QVariant &, const QVariantMap &) { ++posts; });
        AppDelegate *d = AppDelegate::shared();
        QGuiApplication::clipboard()->setText("看 https://a.com/1");
        d->applicationDidBecomeActive();
        QCOMPARE(posts, 1);
        QCOMPARE(d->pasteboardStr(), QStringLiteral("https://a.com/1")); // the home screen read it

        d->tabBarController()->setSelectedIndex(1);
        QGuiApplication::clipboard()->setText("https://a.com/2");
        d->applicationWillResignActive();
        d->applicationDidBecomeActive();
        QCOMPARE(posts, 1);
        QCOMPARE(d->pasteboardStr(), QStringLiteral("https://a.com/2"));
        QCOMPARE(server->requestCount("/api.php/main/update"), 0); // check_version is 0
    }

    // The load-failed overlay's retry runs the launch step again: new tabs, main.config again.
    void launchStepAgainBuildsNewTabs()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("main.config"));
        QPointer<BXTabBarController> first = AppDelegate::shared()->tabBarController();
        AppDelegate::shared()->tabBarController()->setSelectedIndex(4);
        stages.clear();
        AppDelegate::shared()->requestHttpSwitchMain();
        QVERIFY(waitForStage("root"));
        QVERIFY(waitForStage("main.config"));
        QVERIFY(stages.contains("launch list from cache"));
        BXTabBarController *second = AppDelegate::shared()->tabBarController();
        QVERIFY(second && second != first);
        QCOMPARE(second->selectedIndex(), 0);
        QCOMPARE(AppDelegate::shared()->window()->rootViewController(), AppDelegate::shared()->viewController());
        QTRY_VERIFY(!first);
        QCOMPARE(server->requestCount("/api.php/main/config"), 2);
        QVERIFY(!stages.contains("intro"));
    }

    // Offline, the tab roots show the load-failed overlay; its retry runs the launch step.
    void loadFailedOverlayRetriesTheLaunchStep()
    {
        serveWorld();
        Reachability::useFakeNetwork(Reachability::NotReachable);
        launch();
        QVERIFY(waitForStage("root"));
        auto *home = qobject_cast<BXHomeMainViewController *>(
            qobject_cast<UINavigationController *>(AppDelegate::shared()->tabBarController()->selectedViewController())->topViewController());
        QVERIFY(home && home->noNetworkView());
        QTRY_VERIFY(UI::isVisibleInTree(home->noNetworkView()->reloadView()));
        QCOMPARE(home->noNetworkView()->reloadLabel()->text(), QStringLiteral("数据加载失败，点击重试"));

        Reachability::setFakeStatus(Reachability::ReachableViaWiFi);
        stages.clear();
        home->noNetworkView()->retry();
        QVERIFY(waitForStage("root"));
        QVERIFY(stages.contains("launch step"));
        Reachability::useSystemNetwork();
    }

    void introCloses_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("last page tapped") << "tap";
        QTest::newRow("swiped past the end") << "swipe";
        QTest::newRow("keys: arrows, then Enter on the last page") << "keys";
    }
    void introCloses()
    {
        QFETCH(QString, way);
        serveWorld();
        UserDefaults::standard().setObject(6, "helpVersion");
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(!AppDelegate::shared()->windowViewWithTag(999)); // 6 counts as seen
        UserDefaults::standard().removeObjectForKey("helpVersion");
        AppDelegate::shared()->isShowHelpView();
        auto *intro = qobject_cast<BXIntroView *>(AppDelegate::shared()->windowViewWithTag(999));
        QVERIFY(intro);
        QCOMPARE(intro->pageCount(), 4);
        QCOMPARE(UserDefaults::standard().integerForKey("helpVersion"), qint64(5));
        LogWatch log;
        int posts = 0;
        QVariant object;
        QObject watcher;
        NotificationCenter::defaultCenter().addObserver(&watcher, "Notif_HomeYinDao", [&](const QVariant &o, const QVariantMap &) {
            ++posts;
            object = o;
        });
        if (way == "swipe") {
            QTest::mouseClick(intro, Qt::LeftButton); // a click turns a page
            QCOMPARE(intro->currentPage(), 1);
            for (int i = 1; i < 4; ++i)
                intro->nextPage();
            QVERIFY(log.lines.contains(QStringLiteral("引导结束==========")));
        } else if (way == "keys") {
            QTest::keyClick(intro, Qt::Key_Right);
            QTest::keyClick(intro, Qt::Key_Right);
            QTest::keyClick(intro, Qt::Key_Left);
            QCOMPARE(intro->currentPage(), 1);
            QTest::keyClick(intro, Qt::Key_Return);
            QTest::keyClick(intro, Qt::Key_Right);
            QCOMPARE(intro->currentPage(), 3);
            QCOMPARE(posts, 0);
            QTest::keyClick(intro, Qt::Key_Return);
        } else {
            intro->setCurrentPage(3);
            QVERIFY(intro->lastPageButton());
            intro->lastPageButton()->click();
        }
        log.stop();
        QCOMPARE(posts, 1);
        QCOMPARE(object.toString(), QStringLiteral("1"));
        QTRY_VERIFY(!AppDelegate::shared()->windowViewWithTag(999));
    }

    // A damaged group store is moved aside and starts empty: a start from the launch cache stores
    // the base, the token and the sign-in state again, so own pages get the token and the share
    // extension finds the signed-in user. A cache without its base is not used.
    void aGroupStoreMovedAsideIsFilledAgain()
    {
        introSeenBefore();
        serveWorld();
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", 7}, {"nickname", "用户"}}));
        QVERIFY(group().boolForKey("User_Active_State"));
        const QString file = group().filePath();
        restart();
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a settings file");
        damaged.close();
        server->clearRequests();

        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(stages.contains("launch list from cache"));
        QVERIFY(QFile::exists(file + ".corrupt"));
        QCOMPARE(server->requestCount("/api.php/launch"), 0);
        QCOMPARE(group().stringForKey("Main_Launch_URL"), base());
        QCOMPARE(group().stringForKey("User_Token_String"), QStringLiteral("tok-1"));
        QVERIFY(group().boolForKey("User_Active_State"));
        const QMap<QByteArray, QByteArray> headers = BXWebHosts::headersForURL(QUrl(server->url("/pages/a.html")));
        QCOMPARE(headers.value("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-1"));

        // A cache kept before its base was: the document is fetched again, and names the base.
        restart();
        UserDefaults::standard().removeObjectForKey("Launch_Cache_Base");
        group().removeObjectForKey("Main_Launch_URL");
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(!stages.contains("launch list from cache"));
        QCOMPARE(server->requestCount("/api.php/launch"), 2);
        QCOMPARE(group().stringForKey("Main_Launch_URL"), base());
    }

    // The launch cache belongs to the version host that filled it.
    void launchCacheOfAnotherHostIsNotUsed()
    {
        serveWorld();
        launch();
        QVERIFY(waitForStage("main.config"));
        QVERIFY(BXLunchDatabase::lunchFromDatabase());
        restart();
        server = std::make_unique<TestServer>(); // another version host
        QVERIFY(server->isListening());
        serveWorld();
        BXApiHelper::setVersionHost(server->baseUrl());
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(!stages.contains("launch list from cache"));
        QCOMPARE(server->requestCount("/api.php/launch"), 2);
        // Back on the same host, the cache it filled serves the next start.
        restart();
        server->clearRequests();
        launch();
        QVERIFY(waitForStage("root"));
        QVERIFY(stages.contains("launch list from cache"));
        QCOMPARE(server->requestCount("/api.php/launch"), 0);
    }

    // Push messages and opened URLs that come before the tabs (also during the token
    // step) open in order once the tabs are up, each once; the launch message is not
    // routed again by the push set-up that login and log-out run.
    void openingsBeforeTheTabsKeepTheirOrder()
    {
        introSeenBefore();
        serveWorld();
        // The token step's answer waits until the openings are in.
        server->holdAnswers([](const TestRequest &r) { return r.path == "/api.php/main/get_token"; });
        AppDelegate *d = AppDelegate::shared();
        d->didFinishLaunchingWithOptions({{"remoteNotification", QVariantMap{{"rel", "article.detail"}, {"id", 33}}}});
        QVERIFY(waitForStage("token step"));
        QVERIFY(d->openURLFromSource(QStringLiteral("quiv://magazine:70000")));
        d->didReceiveRemoteNotification(QVariantMap{{"rel", "magazine.detail"}, {"id", 8}},
                                        AppDelegate::ApplicationState::Inactive);
        QCOMPARE(d->pendingOpeningCount(), 3);
        QVERIFY(!stages.contains("root"));
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseAllHeld();
        QVERIFY(waitForStage("root"));
        QCOMPARE(d->pendingOpeningCount(), 0);
        auto *presented = qobject_cast<UINavigationController *>(d->window()->rootViewController()->presentedViewController());
        QVERIFY(presented);
        QStringList shown;
        for (UIViewController *vc : presented->viewControllers()) {
            if (auto *a = qobject_cast<BXWenZhangInfoViewController *>(vc))
                shown << "article " + a->params().value("id").toString();
            if (auto *m = qobject_cast<BXMagazineCoverViewController *>(vc))
                shown << "magazine " + m->params().value("id").toString();
        }
        // The opened URL lands on the screen in view (the push message's), in its turn.
        QCOMPARE(shown, (QStringList{"article 33", "magazine 70000", "magazine 8"}));
        auto *tab = qobject_cast<UINavigationController *>(d->tabBarController()->selectedViewController());
        QCOMPARE(tab->viewControllers().size(), 1);

        d->pushSettingWithLaunchOptions(d->launchOptions_());
        QCoreApplication::processEvents();
        QCOMPARE(presented->viewControllers().size(), 3);
        QCOMPARE(d->pendingOpeningCount(), 0);
    }

    void pushMessageAtLaunchOpensOnceTabsAreUp()
    {
        introSeenBefore();
        serveWorld();
        AppDelegate::shared()->didFinishLaunchingWithOptions(
            {{"remoteNotification", QVariantMap{{"rel", "article.detail"}, {"id", 33}}}});
        QVERIFY(waitForStage("root"));
        auto *root = AppDelegate::shared()->window()->rootViewController();
        QTRY_VERIFY(root->presentedViewController());
        auto *nav = qobject_cast<UINavigationController *>(root->presentedViewController());
        QVERIFY(nav);
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(nav->viewControllers().value(0));
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QStringLiteral("33"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
