#pragma once
// The whole application (real start-up, tab bar, pushes and pops, real widgets) against the
// development world, for tests of journeys that cross screens. A test class derives from it and
// calls startTest() and endTest() from its init() and cleanup().
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "DevService.h"
#include "tests/support/AppQuit.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/journeys/ListRows.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

class ShellJourney
{
protected:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<DevWorld> m_world;
    QStringList m_stages;
    // Called with each start-up stage as it comes, so a test can act at a stage before the next.
    std::function<void(const QString &)> m_onStage;

    void startTest()
    {
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        m_data = std::make_unique<QTemporaryDir>();
        quitApp();
    }
    // In the application's own time, as a user meets it: nothing the lists wait for is cut short.
    void startTestInAppTime()
    {
        startTest();
        Scheduler::instance().setTimeScale(1);
    }
    void endTestInAppTime()
    {
        Scheduler::instance().setTimeScale(0);
        endTest();
    }

    // Closes the alerts a test left open, as their first button does.
    static void closeAlerts()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
    }

    void endTest()
    {
        quitApp();
        BXApiHelper::setVersionHost(QString());
        m_world.reset();
        m_server.reset();
        m_home.reset();
    }

    // Drops the running application (its files stay), as when it quits.
    void quitApp()
    {
        AppDelegate::setStageObserver({});
        quitRunningApp();
    }

    // Starts the service on the world's folder (from the seed when `fresh`) and the application,
    // on a fresh world signed in as the development account unless told otherwise; `refusals` as
    // the service's --refuse takes them, `options` as the application's launch options.
    void launch(bool fresh, bool signInFirst = true, const QStringList &refusals = {}, const QVariantMap &options = {})
    {
        QFETCH(QSize, screen);
        UI::setScreenSize(screen);
        // The service keeps its address when the application starts again (the addresses its records
        // carry stay the same); a fresh world gets a free port.
        const quint16 port = !fresh && m_server ? m_server->port() : 0;
        m_world.reset();
        m_server.reset();
        m_server = std::make_unique<TestServer>(port, nullptr);
        if (!m_server->isListening())
            m_server = std::make_unique<TestServer>();
        QString error;
        m_world = DevService::start(*m_server, {m_data->path(), fresh, {}, refusals}, &error);
        QVERIFY2(m_world, qPrintable(error));
        BXApiHelper::setVersionHost(m_server->baseUrl());
        m_stages.clear();
        AppDelegate::setStageObserver([this](const QString &s) {
            m_stages << s;
            if (m_onStage)
                m_onStage(s);
        });
        AppDelegate::shared()->didFinishLaunchingWithOptions(options);
        QTRY_VERIFY(m_stages.contains("root"));
        QVERIFY(tabs());
        if (UIWindow *w = AppDelegate::shared()->window())
            w->resize(screen);
        settle();
        if (fresh && signInFirst)
            signIn();
    }

    // A returning user, called before launch(): the intro was seen in an earlier run, so what a
    // push message or a link opens does not wait for it (a fresh home's intro stays up otherwise).
    static void introSeenBefore() { UserDefaults::standard().setInteger(AppDelegate::kIntroVersion, "helpVersion"); }

    // A returning user on a fresh world, signed in: the intro and the first-time guides were seen in
    // an earlier run (each would cover the window and take the keys).
    void launchSeen()
    {
        introSeenBefore();
        for (const char *guide : {"home_yindao_image", "pindao_yindao_image", "wenzhang_yindao_image",
                                  "HuiYeInfo_yindao_image", "myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true);
    }

    // Signs in on the me tab with the development account (or the world's user of that mobile
    // number), as a new user does.
    void signIn(const QString &number = QStringLiteral("13800138000"))
    {
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")));
        tap(find<UIButton>(me, "Header_login_btn_"));
        auto *login = shown<QVLoginViewController>(4);
        find<QLineEdit>(login, "accountTextField_")->insert(number);
        find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
        tap(find<UIButton>(login, "loginBtn_"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        selectTab(0);
    }

    // The me tab, once it holds the signed-in account's answer.
    BXMineMainViewController *signedInMeTab()
    {
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        [&] { QTRY_VERIFY(me && me->bxMyHomeModel()); }();
        return me;
    }

    // Signs out in the settings opened from the me tab.
    void signOut()
    {
        BXMineMainViewController *me = signedInMeTab();
        QVERIFY(me);
        tap(find<UIButton>(me, "setting_btn_"));
        auto *settings = shown<BXSettingViewController>(4);
        QTRY_VERIFY(find<UIButton>(settings, "logOutBtn"));
        tap(find<UIButton>(settings, "logOutBtn"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        selectTab(0);
    }

    // Whether the world holds that one user follows another.
    bool follows(qint64 follower, qint64 followee)
    {
        return m_world->count("SELECT count(*) FROM follows WHERE follower = ? AND followee = ?", {follower, followee}) > 0;
    }

    // Sends a write the way the screens do: the action from the launch document, through the
    // API client, and waits for its answer.
    void write(const QString &rel, const BXParamDic &params)
    {
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        BXActionPtr action = BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
        QVERIFY2(action, qPrintable(rel));
        // Shared, not captured by reference: an answer after a failed wait finds it still there.
        struct Outcome {
            int status = 0;
            bool done = false;
        };
        auto out = std::make_shared<Outcome>();
        BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
            action, params, {}, [out](int s, const QString &, const BXData &) { out->status = s, out->done = true; },
            [out](int, const QString &) { out->done = true; }, [out](const QString &) { out->done = true; });
        QTRY_VERIFY(out->done);
        QCOMPARE(out->status, 1);
    }

    static BXTabBarController *tabs() { return AppDelegate::shared()->tabBarController(); }
    static UINavigationController *nav(int i) { return qobject_cast<UINavigationController *>(tabs()->viewControllers().value(i)); }
    static UIViewController *top(int i) { return nav(i) ? nav(i)->topViewController() : nullptr; }
    // Delivers now the next ask of every list, form and sheet that asks the service again while what
    // it shows is unknown (and of the app's watch of what the share sheet keeps), instead of after its
    // pause (seconds that double). True when one was waiting.
    static bool askNow()
    {
        QSet<QTimer *> timers;
        QObjectList roots{AppDelegate::shared(), AppDelegate::shared()->tabBarController()};
        for (QWidget *w : QApplication::topLevelWidgets())
            roots << w;
        for (QObject *root : std::as_const(roots))
            if (root)
                for (QTimer *t : root->findChildren<QTimer *>(QStringLiteral("_bx_ask_while_unknown")))
                    if (t->isActive())
                        timers << t;
        for (QTimer *t : std::as_const(timers))
            t->start(0);
        return !timers.isEmpty();
    }
    // What the share sheet kept meanwhile is looked for now, instead of at the app's next look.
    static void watchKeptNow()
    {
        for (QTimer *t : AppDelegate::shared()->findChildren<QTimer *>(QStringLiteral("_bx_watch_kept")))
            t->start(0);
    }

    // The writes the account store keeps (-1 when it cannot be read).
    static qint64 rowsKept()
    {
        BXSQLiteDB db;
        const auto rows = db.open(BXCDataHelper::storePath()) ? db.query(QStringLiteral("SELECT count(*) FROM \"ATOutbox\"")) : std::nullopt;
        return rows && !rows->isEmpty() ? rows->first().value(0).toLongLong() : -1;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (int t = 0; t < 5; ++t)
            if (UIViewController *vc = top(t))
                vc->layoutPass();
        QCoreApplication::processEvents();
    }
    static void selectTab(int i)
    {
        tabs()->tabBarDidSelectItemAtIndex(tabs()->tabBar(), i);
        settle();
    }
    static void tap(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
        settle();
    }
    template<class T> static T *shown(int tab)
    {
        T *vc = nullptr;
        [&] { QTRY_VERIFY((vc = qobject_cast<T *>(top(tab)))); }();
        settle();
        return vc;
    }
    static void back(int tab)
    {
        UIViewController *was = top(tab);
        nav(tab)->popViewController(false);
        settle();
        QVERIFY(top(tab) != was);
    }
    template<class W = QWidget> static W *find(UIViewController *vc, const char *name)
    {
        return vc ? vc->view()->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    template<class C> static C *cell(UITableView *t, int section, int row)
    {
        t->scrollToRowAtIndexPath({section, row}, UITableView::ScrollPosition::Top, false);
        t->layoutIfNeeded();
        QCoreApplication::processEvents();
        return qobject_cast<C *>(t->cellForRowAtIndexPath({section, row}));
    }
    // The detail of magazine `id`, opened over the top screen of `tab`, once its answer is in.
    static BXMagazineCoverViewController *pushMagazine(int tab, qint64 id)
    {
        auto *detail = new BXMagazineCoverViewController();
        detail->setParams({{QStringLiteral("id"), QString::number(id)}});
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(detail, false);
        [&] { QTRY_VERIFY(shown<BXMagazineCoverViewController>(tab)->bxMagazineCoverListModel()); }();
        return detail;
    }
    // The article `id`, pushed over the top screen of `tab` as a link opens it, once its answer is in.
    static BXWenZhangInfoViewController *pushArticle(int tab, qint64 id)
    {
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{QStringLiteral("id"), QString::number(id)}});
        qobject_cast<BXCustomViewController *>(top(tab))->BXpushViewController(article);
        auto *shownArticle = shown<BXWenZhangInfoViewController>(tab);
        [&] { QTRY_VERIFY(shownArticle->bxArticleDetailModel()); }();
        return shownArticle;
    }
    // "我的荟页" on its tab, once its magazines' answer is in.
    BXMyHuiYeViewController *myMagazines()
    {
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        [&] { QTRY_VERIFY(mine && mine->bxMymagazine()); }();
        return mine;
    }
    // "我的荟页" read page after page to its end, as the user scrolls it.
    BXMyHuiYeViewController *myMagazinesToTheEnd()
    {
        BXMyHuiYeViewController *mine = myMagazines();
        UIPullingTableView *table = mine->tableView();
        for (int page = 0; page < 20 && !table->reachedTheEnd(); ++page) {
            [&] { QTRY_VERIFY(!table->isRefreshing() && !table->isLoadingMore()); }();
            table->launchLoadingMore();
            [&] { QTRY_VERIFY(!table->isLoadingMore()); }();
            settle();
        }
        [&] { QVERIFY2(table->reachedTheEnd(), "我的荟页 not read to its end"); }();
        return mine;
    }
    // One of the magazines "我的荟页" lists that the user may delete (not the default one), once it
    // lists any; 0 when none.
    qint64 deletableMagazine(BXMyHuiYeViewController *mine)
    {
        [&] { QTRY_VERIFY(!mine->getSectionTableview().isEmpty()); }();
        settle();
        for (const BXMagazineModelPtr &m : mine->getSectionTableview())
            if (!m_world->count("SELECT count(*) FROM magazines WHERE id = ? AND is_default != 0", {m->base_id().longLongValue()}))
                return m->base_id().longLongValue();
        return 0;
    }
    // The message centre opened from the me tab, once its system messages are in.
    BXMessageViewController *systemMessages()
    {
        BXMineMainViewController *meTab = signedInMeTab();
        tap(find<UIButton>(meTab, "my_message_btn_"));
        auto *messages = shown<BXMessageViewController>(4);
        [&] { QTRY_VERIFY(!idsIn(messages->systemTable()).isEmpty()); }();
        settle();
        return messages;
    }
    // The comments of `article`, pushed over the top screen of `tab`, once their answer is in.
    static BXWenZhangCommentViewController *openComments(int tab, qint64 article)
    {
        auto *comments = new BXWenZhangCommentViewController();
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        BXActionPtr a = BXApiHelper::actionWithRel("article.comments", lunch ? lunch->actions() : QList<BXActionPtr>());
        auto action = std::make_shared<BXAction>(*a);
        QUrl url(a->href());
        url.setQuery(QStringLiteral("id=%1").arg(article));
        action->setHref(url.toString());
        comments->setM_action(action);
        comments->setParams({{"id", QString::number(article)}});
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(comments, false);
        comments = shown<BXWenZhangCommentViewController>(tab);
        [&] { QTRY_VERIFY(comments->commentsModel()); }();
        return comments;
    }
    // The ids of the rows a list holds, and the row that shows record `id`, scrolled into view.
    static QList<qint64> idsIn(UITableView *table) { return ListRows::idsIn(table); }
    template<class Cell> static Cell *rowOf(UITableView *table, qint64 id) { return ListRows::rowOf<Cell>(table, id); }
    // The button `index` of the alert on top.
    static void clickAlert(int index)
    {
        UIAlertView *a = UIAlertView::topAlert();
        QVERIFY(a);
        QWidget *b = a->panelView()->findChild<QWidget *>(QStringLiteral("alertButton%1").arg(index));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // "删除" in the menu of the row that shows record `id`, once its confirmation is up.
    template<class Cell> static void askToDeleteByMenu(UITableView *table, qint64 id)
    {
        auto *row = rowOf<Cell>(table, id);
        QVERIFY(row);
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        tap(row->template findChild<UIButton *>("Menu_delete_btn_"));
        QTRY_VERIFY(UIAlertView::topAlert());
    }
    // "删除" in the menu of the row that shows record `id`, then "确定".
    template<class Cell> static void deleteByMenu(UITableView *table, qint64 id)
    {
        askToDeleteByMenu<Cell>(table, id);
        if (QTest::currentTestFailed())
            return;
        clickAlert(1);
        settle();
    }

    // The publish tab with `link` copied, once its prepare answer for that link is in.
    QVReleaseArticleViewController *publishTab(const QString &link)
    {
        QGuiApplication::clipboard()->setText(link);
        AppDelegate::shared()->setPasteboardStr(link);
        selectTab(2);
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
        [&] {
            QVERIFY2(publish, "no publish tab");
            QTRY_VERIFY(publish->bxAddPrepare() && publish->preparedLink() == link);
        }();
        settle();
        return publish;
    }

    BXHomeMainViewController *homeScreen()
    {
        selectTab(0);
        auto *home = qobject_cast<BXHomeMainViewController *>(nav(0)->viewControllers().value(0));
        [&] { QTRY_VERIFY(home && home->recommendController() && home->channelController()); }();
        return home;
    }

    // On "我的文章" of `mine`: its first article's menu, then "收入" (the collect picker).
    static void collectFirstOfMyArticles(BXMyHuiYeViewController *mine)
    {
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
        auto *row = cell<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), 0, 0);
        QVERIFY(row);
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        tap(row->findChild<UIButton *>("Menuv_shouru_btn_"));
    }

    static QStringList pickerTitles(BXCollectRoutine *collect)
    {
        QStringList out;
        if (collect && collect->bxMagazine_list())
            for (const auto &m : collect->bxMagazine_list()->magazine_list())
                out << m->title();
        return out;
    }

    void sizes()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("320x480") << QSize(320, 480);
    }

    static void f_segment(BXHomeMainViewController *home, int i)
    {
        home->view()->findChild<UISegmentedControl *>("segmented")->tapSegment(i);
        settle();
    }

};
