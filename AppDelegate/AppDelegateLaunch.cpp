#include "AppDelegate/AppDelegate.h"

#include "AppDelegate/BXIntroView.h"
#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"
#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/LaunchCache/BXLunchDatabase.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/PublicController/BXSendAgain.h"
#include "Platform/UI/UIControls.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/PublicController/BXSheetWrites.h"

#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

namespace {
const QString kFirstLaunch = QStringLiteral("firstLaunchv1.0");
const QString kHelpVersion = QStringLiteral("helpVersion");
const QString kMainLaunchURL = QStringLiteral("Main_Launch_URL");
const QString kUserTokenString = QStringLiteral("User_Token_String");
// The version host whose launch document filled the launch cache, and the base address that
// document named (the cache holds the actions only).
const QString kLaunchCacheHost = QStringLiteral("Launch_Cache_Host");
const QString kLaunchCacheBase = QStringLiteral("Launch_Cache_Base");
constexpr int kLaunchViewTag = 1000;
int g_launchStepDeadlineMs = 60000;
constexpr int kIntroTag = 999;

// Runs a step once, after the window's first paint has reached the screen, or earlier when
// something that needs it comes first (runNow).
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget *window, std::function<void()> step)
        : QObject(window)
        , m_step(std::move(step))
    {
        window->installEventFilter(this);
    }
    void runNow()
    {
        if (!m_step)
            return;
        const std::function<void()> step = std::move(m_step);
        m_step = nullptr;
        deleteLater();
        step();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // After the paint the frame is flushed; the next turn of the event loop comes after it.
        if (e->type() == QEvent::Paint && m_step && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] { runNow(); });
        }
        return false;
    }

private:
    std::function<void()> m_step;
    bool m_queued = false;
};

AppDelegate::StageObserver &stageObserver()
{
    static AppDelegate::StageObserver o;
    return o;
}

UserDefaults &group()
{
    return UserDefaults::suite(AppConfig::groupIdentifier());
}

// The launch step's requests end by what is left of the step's deadline, so none of them (nor a
// retry of one) runs on past it.
QDeadlineTimer leftOfStep(const QTimer *stepDeadline)
{
    return QDeadlineTimer(stepDeadline && stepDeadline->isActive() ? qint64(stepDeadline->remainingTime())
                                                                   : qint64(HttpClient::deadlineMs()));
}

// What the start-up needs of a launch list: the token step's action.
bool launchListUsable(const BXLunchPtr &lunch)
{
    return lunch && BXApiHelper::actionWithRel(QStringLiteral("main.get_token"), lunch->actions());
}
}

void AppDelegate::setStageObserver(StageObserver observer)
{
    stageObserver() = std::move(observer);
}

void AppDelegate::stage(const QString &name)
{
    if (stageObserver())
        stageObserver()(name);
}

UIWindow *AppDelegate::window() const { return m_window; }
UINavigationController *AppDelegate::viewController() const { return m_viewController; }
BXTabBarController *AppDelegate::tabBarController() const { return m_tabBarController; }

QWidget *AppDelegate::windowViewWithTag(int tag) const
{
    return m_window ? m_window->viewWithTag(tag) : nullptr;
}

// The shared URL cache: 100 MiB on disk under "nsurlcache" (owner-only), for every
// request that goes through the application's HTTP client.
void AppDelegate::installURLCache()
{
    QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
    const QString dir = AppPaths::home() + QStringLiteral("/Caches/nsurlcache");
    auto *current = qobject_cast<QNetworkDiskCache *>(nam ? nam->cache() : nullptr);
    if (!nam || (current && QDir::cleanPath(current->cacheDirectory()) == QDir::cleanPath(dir)))
        return; // already in place for this home
    AppPaths::ensurePrivateDir(AppPaths::home() + QStringLiteral("/Caches"));
    AppPaths::ensurePrivateDir(dir);
    auto *cache = new QNetworkDiskCache(nam);
    cache->setCacheDirectory(dir);
    cache->setMaximumCacheSize(104857600);
    nam->setCache(cache);
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    stage(QStringLiteral("finish launching"));
    installURLCache();
    // A write the store has no room for, among the user's own that wait for the service's word, is
    // the user's to send all the same.
    BXaskWhenTheStoreIsFull();
    m_window = new UIWindow();
    m_window->setBackgroundColor(Qt::white);
    m_window->installEventFilter(this);
    m_articlereadflage.clear();

    // createdefaultview: first, so the first pixels do not wait for the store and the services.
    auto *launch = qobject_cast<BXLaunchView *>(windowViewWithTag(kLaunchViewTag));
    if (!launch) {
        launch = new BXLaunchView(m_window->bounds(), m_window);
        launch->setTag(kLaunchViewTag);
        launch->setBackgroundColor(Qt::white);
        m_window->addSubview(launch);
    }
    // Frames are drawn as they are shown, not held for the life of the process.
    BXLaunchAnimationView *animation = launch->InstallDefaultAnimation(BXLaunchView::launchFrameNames());
    m_window->makeKeyAndVisible();
    if (animation)
        animation->startAnimating();
    stage(QStringLiteral("launch animation"));

    // installdata and the services: once the launch animation is on screen (they write the
    // store and settings to disk, which a fresh home's first frame should not wait for), and
    // in any case before the launch step.
    m_viewwillAppearbool = true;
    QPointer<AfterFirstFrame> rest = new AfterFirstFrame(m_window, [this, launchOptions] {
        if (!UserDefaults::standard().boolForKey(kFirstLaunch)) {
            SysInfoManager::defaultSysManager()->removeObjectForTheTOKEN();
            BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
            BXCDataHelper::sharedInstance()->saveSettingStaticInfo();
            UserDefaults::standard().setBool(true, kFirstLaunch);
            UserDefaults::standard().synchronize();
            stage(QStringLiteral("first-run reset"));
        }

        AnalyticsClient::shared().startWithAppkey(AnalyticsClient::configuredAppKey(), 1);
        SysInfoManager::defaultSysManager()->build();
        ShareKitHelper::defaultShareKitHelper()->setShareKitInfo();
        m_launchOptions = launchOptions;
        pushSettingWithLaunchOptions(launchOptions);
        stage(QStringLiteral("services started"));
    });

    MainQueue::after(1.1, this, [this, rest] {
        if (rest)
            rest->runNow();
        if (!m_agedOnce) {
            m_agedOnce = true;
            BXLunchDatabase::updateLunchDatabase();
        }
        requestHttpSwitchMain();
    });
    return true;
}

void AppDelegate::setLaunchStepDeadlineMs(int ms) { g_launchStepDeadlineMs = ms > 0 ? ms : 60000; }
int AppDelegate::launchStepDeadlineMs() { return g_launchStepDeadlineMs; }

void AppDelegate::armLaunchDeadline()
{
    ++m_launchRun;
    if (!m_launchDeadline) {
        m_launchDeadline = new QTimer(this);
        m_launchDeadline->setSingleShot(true);
        connect(m_launchDeadline, &QTimer::timeout, this, &AppDelegate::launchDeadlinePassed);
    }
    m_launchDeadline->start(g_launchStepDeadlineMs);
}

// A service that answers too slowly (a byte at a time, say) would keep each request alive up
// to its own deadline and then its retry: the step as a whole gives up instead.
void AppDelegate::launchDeadlinePassed()
{
    ++m_launchRun; // late answers of this run build nothing
    BXLog(QStringLiteral("launch step: no answer in time"));
    if (launchListUsable(BXApiHelper::defaultBXApiHelper()->bxLunch())) {
        createhttperrorview(HttpClient::timeoutText());
    } else {
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
        launchDocumentFailed(HttpClient::timeoutText());
    }
}

void AppDelegate::requestHttpSwitchMain()
{
    stage(QStringLiteral("launch step"));
    armLaunchDeadline();
    if (!m_lunchDB)
        m_lunchDB = std::make_shared<BXLunchDatabase>();
    // Asked before the file is opened: a damaged cache is dropped by this check, and the
    // database is then created afresh for this run's answer.
    const bool fromDatabase = BXLunchDatabase::lunchFromDatabase();
    m_lunchDB->createDB();
    // The cache belongs to the version host that filled it.
    const bool ownCache = UserDefaults::standard().stringForKey(kLaunchCacheHost) == BXApiHelper::versionHost();
    // Without the base it was fetched with, a cache cannot say which origin is the service's.
    const QString cachedBase = UserDefaults::standard().stringForKey(kLaunchCacheBase);
    if (fromDatabase && ownCache && !cachedBase.isEmpty()) {
        BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
        if (BXLunchPtr cached = m_lunchDB->loadDataFromDB(api->bxLunch()))
            api->setBxLunch(cached);
        if (launchListUsable(api->bxLunch())) {
            // The group store may have lost it (a damaged file moved aside): the own pages, the
            // request road and the share extension all read the base from there.
            group().setObject(cachedBase, kMainLaunchURL);
            group().synchronize();
            stage(QStringLiteral("launch list from cache"));
            installview();
            return;
        }
        BXLog(QStringLiteral("launch cache unusable: fetching the launch document"));
    }
    BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
    QVSpeedTestTool::analyticsBeginRecord();
    launchStage1();
}

void AppDelegate::launchStage1()
{
    QPointer<AppDelegate> self(this);
    const int run = m_launchRun;
    auto current = [self, run]() { return self && self->m_launchRun == run; };
    const HttpClient::DeadlineScope withinStep(leftOfStep(m_launchDeadline));
    BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(
        nullptr, {}, {},
        [self, current](int, const QString &info, const BXData &data) {
            if (!current())
                return;
            self->stage(QStringLiteral("launch stage 1"));
            BXLunchPtr first = BXLunch::fromJson(data.json());
            BXActionPtr launch = first ? first->launch() : nullptr;
            // An address past the web screens' cap is bad input: never requested, never kept.
            if (launch && !BoundedDownload::addressLengthOk(launch->href())) {
                BXLog(QStringLiteral("launch document's launch address is longer than %1 characters")
                          .arg(BoundedDownload::kMaxAddressLength));
                group().removeObjectForKey(kMainLaunchURL);
                self->launchDocumentFailed(HttpClient::tooLargeText());
                return;
            }
            const QString base = launch ? baseAddressFromLaunchHref(launch->href()) : QString();
            if (base.isEmpty())
                group().removeObjectForKey(kMainLaunchURL);
            else
                group().setObject(base, kMainLaunchURL);
            group().synchronize();
            if (launch) {
                self->launchStage2(launch);
            } else {
                BXLog(QStringLiteral("launch document names no launch action"));
                self->launchDocumentFailed(info);
            }
        },
        [self, current](int, const QString &info) {
            BXLog(QStringLiteral("error=%1").arg(info));
            if (current())
                self->launchDocumentFailed(info);
        },
        [self, current](const QString &text) {
            BXLog(QStringLiteral("error=%1").arg(text));
            if (current())
                self->launchDocumentFailed(text);
        });
}

void AppDelegate::launchStage2(const BXActionPtr &launch)
{
    QPointer<AppDelegate> self(this);
    const int run = m_launchRun;
    auto current = [self, run]() { return self && self->m_launchRun == run; };
    const HttpClient::DeadlineScope withinStep(leftOfStep(m_launchDeadline));
    BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(
        launch, {}, {},
        [self, current](int apiStatus, const QString &info, const BXData &) {
            if (!current())
                return;
            self->stage(QStringLiteral("launch stage 2"));
            BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
            // Only a complete answer becomes the launch list and the cache.
            if (apiStatus != 1 || !launchListUsable(api->bxLunch())) {
                BXLog(QStringLiteral("launch document refused: api_status %1").arg(apiStatus));
                api->setBxLunch(nullptr);
                self->launchDocumentFailed(info);
                return;
            }
            QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("launch_time"), QStringLiteral("launch页加载时长"));
            if (self->m_lunchDB->saveDataForDataBase(api->bxLunch())) {
                UserDefaults::standard().setObject(BXApiHelper::versionHost(), kLaunchCacheHost);
                UserDefaults::standard().setObject(group().stringForKey(kMainLaunchURL), kLaunchCacheBase);
                UserDefaults::standard().synchronize();
            }
            self->installview();
        },
        [self, current](int, const QString &info) {
            BXLog(QStringLiteral("error=%1").arg(info));
            if (current()) {
                BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
                self->launchDocumentFailed(info);
            }
        },
        [self, current](const QString &text) {
            BXLog(QStringLiteral("error=%1").arg(text));
            if (current()) {
                BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
                self->launchDocumentFailed(text);
            }
        });
}

// A launch document that cannot be completed leaves the user a way on: the
// network-error view, whose button runs the launch step again.
void AppDelegate::launchDocumentFailed(const QString &text)
{
    stage(QStringLiteral("launch document failed"));
    createhttperrorview(text);
    m_errorRetriesLaunch = true;
}

void AppDelegate::installview()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // Tabs are never built without a launch list: back to the launch step's retry.
    if (!launchListUsable(lunch)) {
        launchDocumentFailed(QString());
        return;
    }
    stage(QStringLiteral("token step"));
    BXActionPtr getToken = BXApiHelper::actionWithRel(QStringLiteral("main.get_token"),
                                                       lunch ? lunch->actions() : QList<BXActionPtr>());
    const QString href = getToken ? getToken->href() : QString();
    QPointer<AppDelegate> self(this);
    const int run = m_launchRun;
    auto current = [self, run]() { return self && self->m_launchRun == run; };
    const HttpClient::DeadlineScope withinStep(leftOfStep(m_launchDeadline));
    SysInfoManager::defaultSysManager()->applyZBTokenFromBEXOCenter(
        href,
        [self, current](const QString &token) {
            if (!current())
                return;
            if (token.isEmpty()) {
                self->createhttperrorview(QString());
                return;
            }
            self->stage(QStringLiteral("token"));
            self->finishTokenStep(token);
        },
        [self, current] {
            if (current())
                self->createhttperrorview(QString());
        });
}

void AppDelegate::sendMainConfig()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    BXActionPtr config = BXApiHelper::actionWithRel(QStringLiteral("main.config"),
                                                     lunch ? lunch->actions() : QList<BXActionPtr>());
    QPointer<AppDelegate> self(this);
    BXApiHelper::defaultBXApiHelper()->apimainUpdate(
        config, {}, {},
        [self](int apiStatus, const QString &, const BXData &data) {
            if (!self || apiStatus != 1)
                return;
            BXLunchPtr current = BXApiHelper::defaultBXApiHelper()->bxLunch();
            if (!current)
                return;
            const QJsonObject ios = data.json().toObject().value(QStringLiteral("ios")).toObject();
            current->setIos(ios);
            self->stage(QStringLiteral("main.config"));
            if (ios.contains(QStringLiteral("check_version"))
                && BXValue(ios.value(QStringLiteral("check_version"))).intValue() == 1) {
                MainQueue::async(self, [self] {
                    if (self)
                        self->checkAppVerFailed();
                });
            }
        },
        [](int, const QString &info) { BXLog(QStringLiteral("main.config: %1").arg(info)); },
        [](const QString &text) { BXLog(QStringLiteral("main.config: %1").arg(text)); });
}

void AppDelegate::finishTokenStep(const QString &token)
{
    // A sign-in, sign-out or profile save of an earlier run was never answered: the service had done
    // it (or not) before this run asked anything, so every read the tabs ask has what it settles to.
    if (!BXCDataHelper::accountWritesBegun().isEmpty())
        BXCDataHelper::earlierWritesAsOf(BXWrites::markUnknownWrites());
    SetpastBoardStr();
    setupViewControllers();
    savetoken(token);
    // As with the base: what the group store lost comes back from the account store.
    BXCDataHelper::sharedInstance()->mirrorActiveState();
    sendMainConfig();
    removelaunchviewSwitchRootview();
    restoreKeptWrites();
    if (BXCDataHelper::accountWritesBegun().isEmpty())
        return;
    // The tabs show what is stored, and the service's account read settles it as the tabs run (its
    // answer reaches every screen as an account change). On the next turn: the read is no part of the
    // launch step.
    MainQueue::async(this, [this] { settleAccount(0); });
}

void AppDelegate::restoreKeptWrites()
{
    // Writes of an earlier run whose outcome the service has not said (or that were on their way when
    // it ended): the screens wait for them as that run's screens did, and every read asked once they
    // are in may settle them. They are read off the main thread while the tabs draw; the rows no start
    // waits for are taken out after.
    QPointer<AppDelegate> self(this);
    BXUnknownWrites::restoreKept(this, [self] {
        if (!self)
            return;
        self->stage(QStringLiteral("kept rows taken in"));
        self->clearPassedOverWrites();
    });
    // From now on what the share sheet keeps meanwhile is taken in and settled as Quiv runs.
    BXSheetWrites::watch(this);
}

void AppDelegate::clearPassedOverWrites()
{
    // On a later turn, once the first screen is drawn; the rows go in one transaction, off the main
    // thread, so neither the start nor the window waits for them.
    QPointer<AppDelegate> self(this);
    MainQueue::async(this, [self] {
        BXUnknownWrites::clearPassedOver(self, [self](int cleared) {
            if (self && cleared)
                self->stage(QStringLiteral("kept rows cleared"));
        });
    });
}

void AppDelegate::accountStoreReady()
{
    // Before the token step the start takes all of it in itself.
    if (!tabBarController())
        return;
    restoreKeptWrites();
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const ATAccountPtr account = store->account();
    // The run showed nobody while it could not read the store: every screen follows the account now.
    if (account && account->active()) {
        BXWrites::announceSettled(QStringLiteral("account.login"),
                                  store->AccountTransformationBxuser(account)->user()->toDictionary(),
                                  BXWrites::markUnknownWrites());
    }
    if (BXCDataHelper::accountUnsettled())
        askForAccount();
}

void AppDelegate::askForAccount()
{
    if (m_settlingAccount)
        BXAccountSession::settleWithService({});
    else
        settleAccount(0);
}

void AppDelegate::settleAccount(int tries)
{
    // Settled meanwhile (another read's answer, the writes' own): nothing left to ask.
    m_settlingAccount = BXCDataHelper::accountUnsettled();
    if (!m_settlingAccount)
        return;
    QPointer<AppDelegate> self(this);
    auto next = [self, tries] {
        const double wait = std::min(kAccountSettleFirstWait * double(1 << tries), kAccountSettleLongestWait);
        MainQueue::after(wait, self, [self, tries] {
            if (self)
                self->settleAccount(tries + 1);
        });
    };
    // A shown screen asks on its own schedule meanwhile: the same read is not sent beside its asks,
    // and the try counts as one that did not settle.
    if (tries > 0 && BXAccountSession::screenAsks()) {
        stage(QStringLiteral("account not settled"));
        if (tries + 1 >= kAccountSettleTries)
            m_settlingAccount = false;
        else
            next();
        return;
    }
    BXAccountSession::settleWithService([self, tries, next](bool settled) {
        if (!self)
            return;
        // Said once the store no longer holds what was settled.
        BXCDataHelper::whenWritten(self, [self, settled] {
            if (self)
                self->stage(settled ? QStringLiteral("account settled") : QStringLiteral("account not settled"));
        });
        // Asked again after a while, longer each time, for as long as the service gives no word and
        // nothing else (the me tab's read) has settled it; a run left open stops asking after some
        // minutes, and the me tab's read still settles it.
        if (settled || tries + 1 >= kAccountSettleTries) {
            self->m_settlingAccount = false;
            return;
        }
        next();
    });
}

void AppDelegate::savetoken(const QString &token)
{
    if (!token.isEmpty()) {
        group().setObject(token, kUserTokenString);
        if (ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting()) {
            setting->setToken(token);
            BXCDataHelper::sharedInstance()->save();
        }
    } else {
        group().setObject(QString(), kUserTokenString);
    }
    group().synchronize();
}

void AppDelegate::setupViewControllers()
{
    if (m_viewController) {
        if (m_window && m_window->rootViewController() == m_viewController)
            m_window->setRootViewController(nullptr);
        m_viewController->deleteLater();
    }
    QList<UIViewController *> roots{new BXHomeMainViewController(), new BXDiscoveryViewController(),
                                    new QVReleaseArticleViewController(), new BXMyHuiYeViewController(),
                                    new BXMineMainViewController()};
    QList<UIViewController *> navs;
    for (UIViewController *root : roots) {
        auto *nav = new UINavigationController(root);
        nav->setNavigationBarHidden(true); // every screen draws its own bar
        navs << nav;
    }
    m_tabBarController = new BXTabBarController();
    m_tabBarController->setViewControllers(navs);
    auto *nav = new UINavigationController(m_tabBarController);
    nav->setNavigationBarHidden(true);
    m_viewController = nav;
    customizeTabBarForController(m_tabBarController);
    stage(QStringLiteral("tabs"));
}

void AppDelegate::customizeTabBarForController(BXTabBarController *tabs)
{
    static const char *names[] = {"tab_homepage", "tab_dingyue", "tab_chuangjianwenzhang", "tab_myhuiye", "tab_wode"};
    const QList<BXTabBarItem *> items = tabs->tabBar()->items();
    for (int i = 0; i < items.size() && i < 5; ++i) {
        BXTabBarItem *item = items[i];
        const QString name = QString::fromLatin1(names[i]);
        item->setBackgroundSelectedImage(QPixmap(), QPixmap());
        item->setFinishedSelectedImage(UIImage::named(name + QStringLiteral("_h")),
                                       UIImage::named(name + QStringLiteral("_n")));
    }
}

void AppDelegate::removelaunchviewSwitchRootview()
{
    if (QWidget *launch = windowViewWithTag(kLaunchViewTag)) {
        launch->hide();
        launch->deleteLater();
    }
    setrootview();
    isShowHelpView();
}

void AppDelegate::setrootview()
{
    if (!m_window)
        return;
    m_window->setRootViewController(m_viewController);
    m_window->makeKeyAndVisible();
    m_retryInFlight = false;
    if (m_launchDeadline)
        m_launchDeadline->stop();
    stage(QStringLiteral("root"));
    deliverPending();
}

bool AppDelegate::tabsAreRoot() const
{
    return m_window && m_viewController && m_tabBarController && m_window->rootViewController() == m_viewController;
}

// What came before the tabs, in the order it came, each once.
void AppDelegate::deliverPending()
{
    while (!m_pending.isEmpty() && tabsAreRoot()) {
        const PendingOpening next = m_pending.takeFirst();
        if (next.push)
            routePush(*next.push);
        else if (next.url)
            openOwnTarget(*next.url);
    }
}

void AppDelegate::createhttperrorview(const QString &text)
{
    stage(QStringLiteral("network-error view"));
    if (m_launchDeadline)
        m_launchDeadline->stop();
    m_errorRetriesLaunch = false;
    m_retryInFlight = false;
    if (!m_window)
        return;
    auto *view = qobject_cast<BXLaunchView *>(windowViewWithTag(kLaunchViewTag));
    if (!view) {
        view = new BXLaunchView(m_window->bounds(), m_window);
        view->setTag(kLaunchViewTag);
        view->setBackgroundColor(QColor(0xef, 0xf3, 0xf8));
        m_window->addSubview(view);
    }
    view->RemoveNullListView();
    view->RemoveDefaultImage();
    view->RemoveHttpErrorImage();
    QPointer<AppDelegate> self(this);
    view->addHttpErrorImage(text.isEmpty() ? QStringLiteral("网络异常，加载失败") : text, [self] {
        if (self)
            self->NewRequestClickbutton();
    });
    view->raise();
    view->show();
}

void AppDelegate::NewRequestClickbutton()
{
    // One retry at a time: a second click while it runs does nothing.
    if (m_retryInFlight)
        return;
    m_retryInFlight = true;
    if (m_errorRetriesLaunch || !launchListUsable(BXApiHelper::defaultBXApiHelper()->bxLunch())) {
        m_errorRetriesLaunch = false;
        requestHttpSwitchMain();
    } else {
        installview();
    }
}

void AppDelegate::isShowHelpView()
{
    if (introSeen(UserDefaults::standard().objectForKey(kHelpVersion)))
        return;
    showHelpView();
    UserDefaults::standard().setInteger(kIntroVersion, kHelpVersion);
    UserDefaults::standard().synchronize();
}

void AppDelegate::showHelpView()
{
    if (!m_window || windowViewWithTag(kIntroTag))
        return;
    auto *intro = new BXIntroView(QStringList{QStringLiteral("引导1"), QStringLiteral("引导2"),
                                              QStringLiteral("引导3"), QStringLiteral("引导4")},
                                  m_window);
    intro->setTag(kIntroTag);
    intro->setFrame(m_window->bounds());
    connect(intro, &BXIntroView::lastPageTapped, this, &AppDelegate::hideHelpView);
    connect(intro, &BXIntroView::swipedPastEnd, this, &AppDelegate::introDidFinish);
    connect(intro, &BXIntroView::closed, this, [this] { stage(QStringLiteral("intro closed")); });
    m_window->addSubview(intro);
    intro->raise();
    intro->show();
    stage(QStringLiteral("intro"));
}

void AppDelegate::hideHelpView()
{
    if (auto *intro = qobject_cast<BXIntroView *>(windowViewWithTag(kIntroTag)))
        intro->fadeOut(0.3);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("Notif_HomeYinDao"), QStringLiteral("1"));
}

void AppDelegate::introDidFinish()
{
    BXLog(QStringLiteral("引导结束=========="));
    if (auto *intro = qobject_cast<BXIntroView *>(windowViewWithTag(kIntroTag)))
        intro->fadeOut(0.3);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("Notif_HomeYinDao"), QStringLiteral("1"));
}
