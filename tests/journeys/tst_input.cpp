// Desktop input in the whole shell against the development world, with events delivered where
// the pointer is: one turn of the wheel past a list's top refreshes it once, and a screen that
// waits for an answer is left by its back item, Escape or the mouse's back button, which drops
// the request it waited for.
#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/BXIntroView.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "DevService.h"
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
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialContributeController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "tests/support/BuildTree.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestInput : public QObject, public ShellJourney
{
    Q_OBJECT

    // The application on a fresh world, signed in as the development account, on the home tab.
    void launch(const QSize &screen)
    {
        UI::setScreenSize(screen);
        // The first-time guides were seen in an earlier run (each would cover the window).
        for (const char *guide : {"home_yindao_image", "pindao_yindao_image", "wenzhang_yindao_image",
                                  "HuiYeInfo_yindao_image", "myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        m_server = std::make_unique<TestServer>();
        QString error;
        m_world = DevService::start(*m_server, {m_data->path(), true, {}, {}}, &error);
        QVERIFY2(m_world, qPrintable(error));
        BXApiHelper::setVersionHost(m_server->baseUrl());
        bool root = false;
        AppDelegate::setStageObserver([&root](const QString &s) { root |= s == QLatin1String("root"); });
        // Off however this ends: a failed wait returns only from here, and the test goes on.
        const auto unobserve = qScopeGuard([] { AppDelegate::setStageObserver({}); });
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(root);
        window()->resize(screen);
        settle();
        // A first run shows the intro over the window: the user starts the app from its last page.
        if (auto *intro = window()->findChild<BXIntroView *>())
            emit intro->lastPageTapped();
        QTRY_VERIFY(!window()->findChild<BXIntroView *>());
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_")));
        click(find(me, "Header_login_btn_"));
        QTRY_VERIFY(qobject_cast<QVLoginViewController *>(top(4)));
        UIViewController *login = top(4);
        find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
        find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
        click(find(login, "loginBtn_"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        selectTab(0);
    }

    static UIWindow *window() { return AppDelegate::shared()->window(); }
    // The widget a real pointer event at the middle of `w` reaches, and the point in it.
    static QWidget *under(QWidget *w, QPointF *local)
    {
        const QPoint at = w->mapTo(window(), w->rect().center());
        QWidget *hit = window()->childAt(at);
        if (!hit)
            hit = window();
        *local = hit->mapFrom(window(), QPointF(at));
        return hit;
    }
    static void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(w);
        QPointF at;
        QWidget *hit = under(w, &at);
        QTest::mouseClick(hit, button, {}, at.toPoint());
        settle();
    }
    // One notch of the mouse wheel towards the top, where the pointer rests over `list`: to the
    // widget under the pointer, then up its parents until one takes it, as the window system's
    // wheel goes (an event sent by hand is not passed on by Qt).
    static void notchUp(QWidget *list)
    {
        QPointF at;
        for (QWidget *w = under(list, &at); w; w = w->parentWidget()) {
            const QPointF local = w->mapFrom(window(), QPointF(list->mapTo(window(), list->rect().center())));
            QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
            if (e.isAccepted() || w->isWindow())
                return;
        }
    }
    // A turn of the wheel: notch after notch, what a notch asked for answered before the next.
    static void turnUp(QWidget *list, int notches)
    {
        for (int i = 0; i < notches; ++i) {
            notchUp(list);
            QVERIFY(settleSent());
        }
    }
    QStringList apiPathsSince(int from) const
    {
        QStringList out;
        const QList<TestRequest> all = m_server->requests();
        for (int i = from; i < all.size(); ++i)
            if (all[i].path.startsWith(QLatin1String("/api.php/")))
                out << all[i].path;
        return out;
    }
    static int requestsInFlight(const QString &path)
    {
        int n = 0;
        for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
            n += !r->isFinished() && r->url().path() == path;
        return n;
    }

    UIPullingTableView *homeFeed()
    {
        selectTab(0);
        auto *home = qobject_cast<BXHomeMainViewController *>(top(0));
        [&] { QTRY_VERIFY(home && home->recommendController()); }();
        BXRecommendViewController *feed = home ? home->recommendController() : nullptr;
        [&] { QTRY_VERIFY(feed && feed->rows().size() >= 10); }();
        // Signing in loads the feed again as it shows: wait for that answer.
        [&] {
            QTRY_VERIFY(feed && !feed->tableView()->isRefreshing() && !feed->tableView()->isLoadingMore()
                            && !feed->tableView()->isPictureHeld());
        }();
        return feed ? feed->tableView() : nullptr;
    }
    UIPullingTableView *myArticles()
    {
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        [&] { QTRY_VERIFY(mine && mine->bxMymagazine()); }();
        if (!mine)
            return nullptr;
        click(find(mine, "mywenzhang_btn_"));
        [&] { QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty()); }();
        return mine->tableView_wenzhang();
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        Scheduler::instance().setTimeScale(0);
        endTest();
    }

    // Twenty notches past the top refresh a list once, as one pull does; a notch after the
    // wheel has been quiet is the start of a new turn, and a single one does nothing.
    void oneWheelTurnIsOneRefresh_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("home");
        QTest::newRow("home feed, 375x667") << QSize(375, 667) << true;
        QTest::newRow("my articles, 320x480") << QSize(320, 480) << false;
    }
    void oneWheelTurnIsOneRefresh()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, home);
        launch(screen);
        UIPullingTableView *list = home ? homeFeed() : myArticles();
        QVERIFY(list);
        QTRY_VERIFY(!list->isRefreshing());
        QCOMPARE(list->contentOffset().y(), list->minimumOffset().y());

        // What one refresh asks for.
        int from = int(m_server->requests().size());
        list->launchRefreshing();
        QTRY_VERIFY(!list->isRefreshing());
        const QStringList oneRefresh = apiPathsSince(from);
        QVERIFY(!oneRefresh.isEmpty());

        // App time runs slower than the clock, so "quiet for a moment" is long against the
        // answer a notch waits for even on a busy machine.
        Scheduler::instance().setTimeScale(5);
        from = int(m_server->requests().size());
        turnUp(list, 20);
        QTRY_VERIFY(!list->isRefreshing());
        QCOMPARE(apiPathsSince(from), oneRefresh);

        QTRY_VERIFY(list->wheelRefreshArmed());
        from = int(m_server->requests().size());
        notchUp(list);
        settle();
        QVERIFY(!list->isRefreshing());
        QCOMPARE(apiPathsSince(from), QStringList());
        QTRY_VERIFY(list->wheelRefreshArmed());
        turnUp(list, 3);
        QTRY_VERIFY(!list->isRefreshing());
        QCOMPARE(apiPathsSince(from), oneRefresh);
    }

    // A screen whose answer never comes: its spinner is up, and each way back leaves the screen
    // and drops the request. The comments draw the shared bar; the search screen hides it and
    // draws its own, with its own back arrow.
    void aWaitingScreenCanBeLeft_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("way");
        QTest::newRow("comments, back item, 375x667") << QSize(375, 667) << "comments" << "item";
        QTest::newRow("comments, back item, 320x480") << QSize(320, 480) << "comments" << "item";
        QTest::newRow("comments, Escape, 375x667") << QSize(375, 667) << "comments" << "escape";
        QTest::newRow("comments, mouse back button, 320x480") << QSize(320, 480) << "comments" << "mouse";
        QTest::newRow("search, back item, 375x667") << QSize(375, 667) << "search" << "item";
        QTest::newRow("search, back item, 320x480") << QSize(320, 480) << "search" << "item";
        QTest::newRow("search, mouse back button, 375x667") << QSize(375, 667) << "search" << "mouse";
        QTest::newRow("search, Escape, 320x480") << QSize(320, 480) << "search" << "escape";
    }
    void aWaitingScreenCanBeLeft()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, waiting);
        QFETCH(QString, way);
        launch(screen);
        const int tab = waiting == "comments" ? 0 : 1;
        UIViewController *under = nullptr;
        QString path;
        if (waiting == "comments") {
            UIPullingTableView *feed = homeFeed();
            QVERIFY(feed);
            feed->scrollToRowAtIndexPath({0, 0}, UITableView::ScrollPosition::Top, false);
            settle();
            auto *row = qobject_cast<BXHomeRunQuivTableViewCell *>(feed->cellForRowAtIndexPath({0, 0}));
            QVERIFY(row);
            click(row->findChild<UIButton *>("Article_click_btn_"));
            QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(top(0)));
            auto *article = qobject_cast<BXWenZhangInfoViewController *>(top(0));
            QTRY_VERIFY(article->bxArticleDetailModel() && UIProgressHUD::visibleHUDs().isEmpty());
            under = article;
            path = QStringLiteral("/api.php/article/comments");
            m_server->failFirst(path, 1, TestReply::hang());
            click(find(article, "Nav_dianzan_btn_"));
            QTRY_VERIFY(qobject_cast<BXWenZhangCommentViewController *>(top(0)));
        } else {
            selectTab(1);
            under = top(1);
            QTRY_VERIFY(find(under, "searchView") && UI::isVisibleInTree(find(under, "searchView")));
            click(find(under, "searchView"));
            QTRY_VERIFY(qobject_cast<BXSearchViewController *>(top(1)));
            path = QStringLiteral("/api.php/search/search");
            m_server->failFirst(path, 1, TestReply::hang());
            auto *field = find<QLineEdit>(top(1), "serchtextfield_");
            field->insert(QStringLiteral("咖啡"));
            QTest::keyClick(field, Qt::Key_Return);
            settle();
            QCOMPARE(UIProgressHUD::visibleHUDs().value(0) ? UIProgressHUD::visibleHUDs().value(0)->detailsLabelText()
                                                             : QString(),
                     QStringLiteral("loading..."));
        }
        QPointer<UIViewController> waitingScreen = top(tab);
        QTRY_VERIFY(m_server->requestCount(path) == 1);
        QCOMPARE(requestsInFlight(path), 1);
        QVERIFY(!UIProgressHUD::visibleHUDs().isEmpty());
        QWidget *backItem = waitingScreen->backItem();
        QVERIFY(backItem && UI::isVisibleInTree(backItem));

        if (way == "item")
            click(backItem);
        else if (way == "escape")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_Escape);
        else
            click(backItem, Qt::BackButton);
        QTRY_COMPARE(top(tab), under);
        QTRY_VERIFY(!waitingScreen);
        QTRY_COMPARE(requestsInFlight(path), 0);
        if (waiting == "comments") {
            // The article screen still answers: its comments open again, once the button is what
            // shows at its place (nothing of the screen that went, nor its spinner, over it).
            QWidget *comments = find(under, "Nav_dianzan_btn_");
            QVERIFY(comments);
            QTRY_VERIFY2(([&] {
                             QPointF at;
                             QWidget *hit = TestInput::under(comments, &at);
                             return hit == comments || comments->isAncestorOf(hit);
                         }()),
                         qPrintable(QStringLiteral("over the comments button: %1").arg([&] {
                             QPointF at;
                             QWidget *hit = TestInput::under(comments, &at);
                             return QString::fromLatin1(hit->metaObject()->className()) + QLatin1Char(' ') +
                                    hit->objectName();
                         }())));
            click(comments);
            QTRY_VERIFY(qobject_cast<BXWenZhangCommentViewController *>(top(0)));
            QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        }
    }

    // A screen left with one Escape while a text field has the caret, as without it: the field
    // ends typing as the screen goes. The contribute screen's search field takes the caret as
    // it opens. F5 refreshes the address book while its search field has the caret.
    void oneEscapeLeavesWhileTyping_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("field");
        QTest::newRow("login, 375x667") << QSize(375, 667) << "login" << "passwordTextField_";
        QTest::newRow("feedback, 320x480") << QSize(320, 480) << "feedback" << "contentTextView_";
        QTest::newRow("address book, 375x667") << QSize(375, 667) << "address book" << "_searchTextField";
        QTest::newRow("address book, 320x480") << QSize(320, 480) << "address book" << "_searchTextField";
        QTest::newRow("contribute, 320x480") << QSize(320, 480) << "contribute" << "";
    }
    void oneEscapeLeavesWhileTyping()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, which);
        QFETCH(QString, field);
        launch(screen);
        window()->activateWindow();
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(BuildTree::source("tools/devserver/fixtures/contacts.vcf"), "AddressBookFile");
        selectTab(4);
        auto *from = qobject_cast<BXCustomViewController *>(top(4));
        QVERIFY(from);
        if (which == "login") {
            from->BXpushViewController(new QVLoginViewController());
        } else if (which == "feedback") {
            from->BXpushViewController(new BXFeedBackViewController());
        } else if (which == "address book") {
            from->BXpushViewController(new BXAddFriendViewController());
        } else {
            auto *special = new QVSpecialDetailsController();
            BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
            special->setAction(BXApiHelper::actionWithRel("special.detail", lunch->actions()));
            special->setBase_id(300); // takes contributions
            from->BXpushViewController(special);
            QTRY_VERIFY(top(4) == special && special->headerView()
                            && UI::isVisibleInTree(special->headerView()->contributeBtn()));
            from = special;
            click(special->headerView()->contributeBtn());
            QTRY_VERIFY(qobject_cast<QVSpecialContributeController *>(top(4)));
        }
        QTRY_VERIFY(top(4) != from);
        settle();
        QPointer<UIViewController> typing = top(4);
        if (which == "address book") {
            auto *friends = qobject_cast<BXAddFriendViewController *>(typing.data());
            QTRY_VERIFY(!friends->sectionDic().isEmpty() && UIProgressHUD::visibleHUDs().isEmpty());
        }
        QWidget *input = field.isEmpty() ? nullptr : find(typing, qPrintable(field));
        if (input)
            click(input);
        QTRY_VERIFY(QApplication::focusWidget() && typing->view()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget())
                || qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()));
        if (which == "address book") {
            const int uploads = m_server->requestCount("/api.php/contacts/check_data");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            QTRY_COMPARE(m_server->requestCount("/api.php/contacts/check_data"), uploads + 1);
            QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(from));
        QTRY_VERIFY(!typing);
    }
};

QTEST_MAIN(TestInput)
#include "tst_input.moc"
