#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIAlertView.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class BXMagazineModel;
class BXAddressBookList;
class BXLunchDatabase;
class BXTabBarController;
class UIViewController;
class UINavigationController;
class UIWindow;
class QWidget;

// The application delegate: start-up, push set-up, application events, and the
// small state that screens of several features share. Screens reach it through
// AppDelegate::shared().
class AppDelegate : public QObject, public UIAlertViewDelegate
{
    Q_OBJECT
public:
    // The application's one delegate (created on first use; start-up runs only
    // through didFinishLaunchingWithOptions).
    static AppDelegate *shared();
    // Tests: drop the delegate so the next shared() starts from scratch.
    static void resetForTests();
    // The shell's own images (tabs, launch frames, intro pages).
    static void loadResources();
    ~AppDelegate() override;

    // ---- start-up ----
    // The start-up: services, launch animation, and 1.1 s later the launch step.
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    // The launch step: launch list (cache or two-stage launch document), then the token step.
    void requestHttpSwitchMain();
    // How long the launch step may take before the network-error view shows: 60 s.
    static void setLaunchStepDeadlineMs(int ms);
    static int launchStepDeadlineMs();
    // The token step.
    void installview();
    // Stores the request token in the application group and the settings row.
    void savetoken(const QString &token);
    void setupViewControllers();
    void customizeTabBarForController(BXTabBarController *tabs);
    void removelaunchviewSwitchRootview();
    void setrootview();
    // The network-error view; its button reruns the token step, or the launch step
    // when the launch document could not be completed.
    void createhttperrorview(const QString &text);
    void NewRequestClickbutton();
    void isShowHelpView();
    void showHelpView();
    void hideHelpView();
    void introDidFinish();

    UIWindow *window() const;
    UINavigationController *viewController() const;
    BXTabBarController *tabBarController() const;
    BXLunchDatabase *quiv_lunch_DB() const { return m_lunchDB.get(); }
    // The window's view with that tag (1000 launch or network-error view, 999 intro).
    QWidget *windowViewWithTag(int tag) const;

    // Start-up stages as they happen ("launch step", "token", "tabs", ...); --startup-trace prints them.
    using StageObserver = std::function<void(const QString &stage)>;
    static void setStageObserver(StageObserver observer);

    // ---- push ----
    void pushSettingWithLaunchOptions(const QVariantMap &launchOptions);
    void registerPush();
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    void submitPushDeviceToken(const QString &tokenText);
    enum class ApplicationState { Active, Inactive, Background };
    void didReceiveRemoteNotification(const QVariantMap &payload, ApplicationState state);
    void doRemoteNotifi(const QVariantMap &payload);

    // ---- application events ----
    // An URL that opened the application (quiv://article:12); false when it is not ours.
    bool openURLFromSource(const QUrl &url);
    // The same from the address as typed: the id is read from the text, so any id of
    // digits opens (a URL's port field cannot hold ids above 65535).
    bool openURLFromSource(const QString &text);
    // "quiv://article:<digits>" or "quiv://magazine:<digits>": the kind and the id.
    struct OwnTarget {
        QString kind;
        QString id;
    };
    static std::optional<OwnTarget> ownTargetFromText(const QString &text);
    bool handleOpenURL(const QUrl &url);
    static bool isOwnURL(const QUrl &url);
    void bxswitchArticle(const QJsonValue &articleId);
    void bxswitchmagazine(const QJsonValue &magazineId);
    void checkAppVerFailed();
    // The version alert: "立即更新" (index 0) opens the link stored with the alert.
    void alertViewClickedButtonAtIndex(UIAlertView *alert, int index) override;
    void showProgressString(const QString &text);
    // Runs once each time the application comes back: from minimised, or when it
    // regains focus from another application (not on every focus flicker).
    void applicationDidBecomeActive();
    // The application went away (minimised, or another application took the focus).
    void applicationWillResignActive();
    // Push messages and opened URLs that wait for the tabs (tests).
    int pendingOpeningCount() const { return int(m_pending.size()); }
    void applicationDidEnterBackground();
    void applicationDidReceiveMemoryWarning();
    ApplicationState applicationState() const;

    // ---- cross-screen state ----
    // Ids of the articles read in this run.
    QList<QJsonValue> &articlereadflage() { return m_articlereadflage; }
    void addReadArticle(const QJsonValue &articleId);
    bool checkReadflage(const QJsonValue &articleId) const;

    QString pasteboardStr() const { return m_pasteboardStr; }
    void setPasteboardStr(const QString &s);
    // Reads the copied link from the clipboard. A text without "http" keeps the earlier link;
    // a refused link forgets it.
    bool SetpastBoardStr();

    std::shared_ptr<BXMagazineModel> addmagazineModel() const { return m_addmagazineModel; }
    void setAddmagazineModel(std::shared_ptr<BXMagazineModel> m);

    bool viewwillAppearbool() const { return m_viewwillAppearbool; }
    void setViewwillAppearbool(bool on) { m_viewwillAppearbool = on; }
    bool viewwillRefreshWenZhangView() const { return m_viewwillRefreshWenZhangView; }
    void setViewwillRefreshWenZhangView(bool on) { m_viewwillRefreshWenZhangView = on; }

    // 0: the my-magazines tab, 1: a user's article list.
    int ArticleListType() const { return m_articleListType; }
    void setArticleListType(int t) { m_articleListType = t; }

    std::shared_ptr<BXAddressBookList> bxAddressBookList() const { return m_bxAddressBookList; }
    void setBxAddressBookList(std::shared_ptr<BXAddressBookList> l) { m_bxAddressBookList = std::move(l); }

    QUrl openURL() const { return m_openURL; }
    QVariantMap launchOptions_() const { return m_launchOptions; }

    // ---- rules kept apart so they can be checked on their own ----
    // The copied-link rule: the text from the first "http" on, when it forms an
    // http or https URL.
    static std::optional<QString> linkFromPasteboardText(const QString &text);
    // The base address: the launch href without a trailing "/launch" segment.
    static QString baseAddressFromLaunchHref(const QString &href);
    // The account name bound to the device for push.
    static QString pushAccountName(bool active, const QString &userId);
    // The intro version last shown counts as seen when it is at least 5.
    static bool introSeen(const QVariant &helpVersion);

    // The version answer as the user sees it; nothing when no alert is due.
    struct VersionPrompt {
        QString title;
        QString message;
        QStringList buttons;
        QString link;
    };
    static std::optional<VersionPrompt> versionPromptFromAnswer(const QJsonValue &data);
    // Links handed to the desktop browser: only http and https.
    static bool openExternalLink(const QString &link);

    static constexpr int kAppVersion = 5;

signals:
    // The copied link changed (a newer link, or none).
    void pasteboardStrChanged();
    // A created magazine waits in addmagazineModel for the screen that asked for it.
    void addmagazineModelChanged();

public:
    static constexpr int kIntroVersion = 5;
    // An account write an earlier run left unanswered is settled with the service's account read at
    // the start, asked again while the service gives no word: at most this many times in a run,
    // waiting 2 s of app time after the first and twice as long after each, 60 s at most.
    static constexpr int kAccountSettleTries = 10;
    static constexpr double kAccountSettleFirstWait = 2;
    static constexpr double kAccountSettleLongestWait = 60;

private:
    AppDelegate();

    QList<QJsonValue> m_articlereadflage;
    QString m_pasteboardStr;
    std::shared_ptr<BXMagazineModel> m_addmagazineModel;
    bool m_viewwillAppearbool = false;
    bool m_viewwillRefreshWenZhangView = false;
    int m_articleListType = 0;
    std::shared_ptr<BXAddressBookList> m_bxAddressBookList;
    QUrl m_openURL;
    QVariantMap m_launchOptions;

    void stage(const QString &name);
    void installURLCache();
    void launchStage1();
    void launchStage2(const BXActionPtr &launch);
    void launchDocumentFailed(const QString &text);
    void armLaunchDeadline();
    void launchDeadlinePassed();
    void sendMainConfig();
    // The token step's end once a token is in hand: the tabs, the stored token, main.config.
    void finishTokenStep(const QString &token);
    // Settles the account writes earlier runs left unanswered with the service's account read, asking
    // again with a growing wait while the service gives no word (`tries` asked so far).
    void settleAccount(int tries);
    // The account store, locked at the start, can be read: what it holds is taken in as at a start
    // (the account, announced to every screen when signed in; the writes it keeps).
    void accountStoreReady();
    // The kept rows the start passed over are taken out, once the first screen is up (stage
    // "kept rows cleared" when there were any).
    // The writes an earlier run kept are taken back (read off the main thread; stage "kept rows taken
    // in" once the last is in, also when there were none), then the rows passed over are cleared.
    void restoreKeptWrites();
    void clearPassedOverWrites();
    // The service's account read is wanted now (BXCDataHelper::askForAccount): asked at once, or the
    // read on its way waited for, and again on settleAccount's schedule while it gives no word.
    void askForAccount();
    bool m_settlingAccount = false;
    void presentVersionPrompt(const VersionPrompt &prompt);
    void showObject(UIViewController *screen);
    bool tabsAreRoot() const;
    void deliverPending();
    void routePush(const QVariantMap &payload);
    void openOwnTarget(const OwnTarget &target);
    bool eventFilter(QObject *o, QEvent *e) override;

    std::shared_ptr<BXLunchDatabase> m_lunchDB;
    QPointer<UIWindow> m_window;
    QPointer<UINavigationController> m_viewController;
    QPointer<BXTabBarController> m_tabBarController;
    bool m_errorRetriesLaunch = false;
    // One deadline for the whole launch step, every retry of its requests included; answers
    // of an earlier run of the step (one the deadline ended) are dropped by their number.
    QTimer *m_launchDeadline = nullptr;
    int m_launchRun = 0;
    // A "重新载入" whose launch or token step has not ended yet.
    bool m_retryInFlight = false;
    // Push messages and opened URLs that came before the tabs were the root, in order.
    struct PendingOpening {
        std::optional<QVariantMap> push;
        std::optional<OwnTarget> url;
    };
    QList<PendingOpening> m_pending;
    // What came with a first run (or while its intro is up) opens once the intro has been seen,
    // not under it.
    QList<PendingOpening> m_afterIntro;
    bool m_introOver = false;
    bool holdUntilIntroSeen(const PendingOpening &opening);
    void openAfterIntro();
    // The push message that started the application has been routed.
    bool m_launchPushTaken = false;
    bool m_agedOnce = false;
    // The application was away (minimised or without focus) since it last became active.
    bool m_away = true;
    bool m_versionCheckInFlight = false;
    QPointer<UIAlertView> m_versionAlert;
};
