// Ways in and out of screens in the whole shell against the development world: no screen
// traps the user (a picker that outlives its page, a link that opens under the screen on view,
// a push message that opens an empty screen, a way out that drops the user's choice), and the
// answers show where they belong (the search keyword, a failed collect, an activity page's link).
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include "AppDelegate/BXIntroView.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/HomeMain/Controller/OrderViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Platform/UI/UIWebView.h"
#include "tests/support/HudRecorder.h"
#include "DevRoutes.h"

#include <QDateTime>
#include <QRegularExpression>

class TestTraps : public QObject, public ShellJourney
{
    Q_OBJECT
    HudRecorder m_huds;

    static UIWindow *window() { return AppDelegate::shared()->window(); }
    // The screen the user sees: the top of whatever stands over the tabs.
    static UIViewController *seen() { return UIViewController::visibleLeaf(window()->rootViewController()); }
    static bool onScreen(UIViewController *vc) { return vc && vc->isViewLoaded() && vc->view()->isVisible(); }
    static void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window(), Qt::Key(key), modifiers);
        settle();
    }
    static void pressAlert(const QString &name, int index)
    {
        UIAlertView *alert = nullptr;
        [&] {
            QTRY_VERIFY(([&] {
                for (UIAlertView *a : UIAlertView::visibleAlerts())
                    if (a->objectName() == name)
                        alert = a;
                return alert != nullptr;
            }()));
        }();
        if (alert)
            alert->dismissWithClickedButtonIndex(index, false);
        settle();
    }
    static void pushMessage(const QJsonObject &payload)
    {
        AppDelegate::shared()->didReceiveRemoteNotification(payload.toVariantMap(), AppDelegate::ApplicationState::Active);
        pressAlert(QStringLiteral("pushAlert"), 1); // "查看"
    }
    // The tab bar stands on the window's bottom edge and the tab's screen fills the room above it.
    static void tabBarShownUnder(UIViewController *root)
    {
        QVERIFY(!tabs()->isTabBarHidden());
        QVERIFY(tabs()->tabBar()->isVisible());
        const QRectF bar = tabs()->tabBar()->frame();
        QCOMPARE(bar.bottom(), double(window()->height()));
        QCOMPARE(UI::frame(root->navigationController()->view()).height(), bar.top());
        QCOMPARE(UI::frame(root->view()).bottom(), bar.top());
    }

    // "我的文章" on the my-magazines tab, its first row's collect picker open.
    BXMyHuiYeViewController *openCollectPicker()
    {
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        if (!mine)
            return nullptr;
        [&] { QTRY_VERIFY(mine->bxMymagazine()); }();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        [&] { QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty() && mine->collectRoutine()); }();
        auto *row = cell<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), 0, 0);
        if (!row)
            return nullptr;
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        tap(row->findChild<UIButton *>("Menuv_shouru_btn_"));
        [&] { QTRY_VERIFY(mine->collectRoutine()->isOpen()); }();
        settle();
        return mine;
    }

    OrderViewController *openColumnChooser()
    {
        BXHomeMainViewController *home = homeScreen();
        f_segment(home, 1);
        auto *chooser = qobject_cast<OrderViewController *>(home->presentedViewController());
        if (chooser)
            chooser->layoutPass();
        return chooser;
    }

    // The journeys that do not depend on the screen's size run at 375x667.
    static const inline QSize kPhone{375, 667};
    static void oneSize()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << kPhone;
    }

private Q_SLOTS:
    void init()
    {
        startTest();
        m_huds.seen.clear();
        qApp->installEventFilter(&m_huds);
    }
    void cleanup()
    {
        qApp->removeEventFilter(&m_huds);
        endTest();
    }

    // The collect picker of "我的文章" closes when its page is left, the tab bar comes back with
    // the magazines page, and the create screen opened from the picker keeps the bar away.
    void collectPickerGoesWithItsPage_data() { sizes(); }
    void collectPickerGoesWithItsPage()
    {
        launch(true);
        BXMyHuiYeViewController *mine = openCollectPicker();
        QVERIFY(mine);
        BXCollectRoutine *collect = mine->collectRoutine();
        QVERIFY(tabs()->isTabBarHidden());

        tap(find<UIButton>(mine, "myhuiye_btn_"));
        QVERIFY(!collect->isOpen());
        QVERIFY(!collect->dimLayer()->isVisible());
        tabBarShownUnder(mine);
        QVERIFY(find(mine, "_tableView")->isVisible());

        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QVERIFY(!collect->isOpen());
        QVERIFY(!collect->dimLayer()->isVisible());
        QVERIFY(UI::frame(collect->picker()).top() >= UI::frame(find(mine, "main_wenzhang_view_")).height());
        tabBarShownUnder(mine);

        // With the slides on: the picker goes down as the create screen comes, and the bar stays away.
        QVERIFY(openCollectPicker() == mine);
        Scheduler::instance().setTimeScale(1);
        Scheduler::instance().setAnimationsEnabled(true);
        tap(collect->picker()->newMagazineButton());
        auto *create = shown<BXCreateHuiYeViewController>(3);
        QTRY_VERIFY(!collect->dimLayer()->isVisible());
        QTRY_VERIFY(!onScreen(mine));
        QVERIFY(tabs()->isTabBarHidden());
        QTRY_VERIFY(tabs()->tabBar()->isHidden());
        QVERIFY(onScreen(create));
        Scheduler::instance().setAnimationsEnabled(false);
        Scheduler::instance().setTimeScale(0);
        tap(find(create, "backItem")->findChild<UIButton *>());
        QTRY_COMPARE(top(3), static_cast<UIViewController *>(mine));
        settle();
        tabBarShownUnder(mine);
    }

    // A quiv:// link opened, or a push message's "查看" pressed, while a screen stands over the tabs
    // lands on top of it, and one Escape goes back to that screen.
    void openingLandsOnTheScreenSeen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("push"); // else a link
        for (const char *over : {"push message", "login screen", "column chooser"})
            QTest::newRow(qPrintable(QStringLiteral("link over ") + over)) << kPhone << QString::fromLatin1(over) << false;
        for (const char *over : {"login screen", "column chooser"})
            QTest::newRow(qPrintable(QStringLiteral("push over ") + over)) << kPhone << QString::fromLatin1(over) << true;
    }
    void openingLandsOnTheScreenSeen()
    {
        introSeenBefore();
        QFETCH(QString, over);
        QFETCH(bool, push);
        launch(true, over != "login screen");
        // A returning user: the first-use guides (which Escape closes first) were seen before.
        for (const char *seenBefore : {"wenzhang_yindao_image", "HuiYeInfo_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(seenBefore));
        homeScreen();
        const QJsonObject articlePush{{"rel", "article.detail"}, {"id", 3016}, {"aps", QJsonObject{{"alert", "好文推荐"}}}};
        if (over == "push message") {
            pushMessage(articlePush);
        } else if (over == "login screen") {
            tap(tabs()->tabBar()->items().value(3)); // signed out: the sign-in prompt
            pressAlert(QStringLiteral("loginGate"), 1);
            QTRY_VERIFY(qobject_cast<QVLoginViewController *>(seen()));
        } else {
            QVERIFY(openColumnChooser());
        }
        settle();
        UIViewController *under = seen();
        QVERIFY(under && onScreen(under));
        QVERIFY(under != top(0));

        if (push) {
            pushMessage(articlePush);
            auto *article = qobject_cast<BXWenZhangInfoViewController *>(seen());
            QVERIFY(article);
            QTRY_VERIFY(onScreen(article));
            QTRY_VERIFY(article->bxArticleDetailModel());
            QCOMPARE(article->bxArticleDetailModel()->article()->base_id().longLongValue(), 3016);
        } else {
            QVERIFY(AppDelegate::shared()->openURLFromSource(QStringLiteral("quiv://magazine:501")));
            settle();
            auto *magazine = qobject_cast<BXMagazineCoverViewController *>(seen());
            QVERIFY(magazine);
            QCOMPARE(magazine->params().value("id").toString(), QString("501"));
            QTRY_VERIFY(onScreen(magazine));
            QTRY_VERIFY(magazine->bxMagazineCoverListModel());
            QCOMPARE(magazine->bxMagazineCoverListModel()->magazine()->title(), m_world->magazine(501).value("title").toString());
        }

        press(Qt::Key_Escape);
        QTRY_COMPARE(seen(), under);
        QTRY_VERIFY(onScreen(under));
    }

    // A screen's alert goes with its screen: the magazine editor's "leave without saving?" alert is up
    // when an article comes over the editor (a quiv:// link handed to the running Quiv, a push
    // message's "查看"). The alert closes as the article comes, so its 确定 can never close the article;
    // back from the article is the editor as the user left it, and its alert, asked again, closes the
    // editor alone. Escape answers the alert with 取消.
    void aScreensAlertGoesWhenAnotherScreenComesOverIt_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("push"); // else a link
        for (const QSize size : {kPhone, QSize(320, 480)}) {
            const QString at = QStringLiteral(", %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("link" + at)) << size << false;
            QTest::newRow(qPrintable("push message" + at)) << size << true;
        }
    }
    void aScreensAlertGoesWhenAnotherScreenComesOverIt()
    {
        QFETCH(bool, push);
        introSeenBefore();
        launch(true);
        for (const char *seenBefore : {"wenzhang_yindao_image", "HuiYeInfo_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(seenBefore));
        homeScreen();
        const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id LIMIT 1", {DevWorld::kMe}).toLongLong();
        BXMagazineCoverViewController *detail = pushMagazine(0, magazine);
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(0);
        QTRY_VERIFY(editor->bxMagazineCreate());
        settle();
        const QString typed = QStringLiteral("还没保存的名字");
        editor->titleTextField_()->clear();
        editor->titleTextField_()->insert(typed);
        auto leaveAlert = [] {
            for (UIAlertView *a : UIAlertView::visibleAlerts())
                if (a->objectName() == QLatin1String("backAlert"))
                    return a;
            return static_cast<UIAlertView *>(nullptr);
        };
        auto asksToLeave = [&] {
            tap(editor->backItem());
            QTRY_VERIFY(leaveAlert());
            QCOMPARE(leaveAlert()->message(), QStringLiteral("确定返回后,编辑资料将不被保存！"));
        };

        asksToLeave();
        press(Qt::Key_Escape);
        QVERIFY(!leaveAlert());
        QCOMPARE(seen(), static_cast<UIViewController *>(editor));
        QCOMPARE(editor->titleTextField_()->text(), typed);

        asksToLeave();
        if (push) {
            const QJsonObject articlePush{{"rel", "article.detail"}, {"id", 3016}, {"aps", QJsonObject{{"alert", "好文推荐"}}}};
            pushMessage(articlePush);
        } else {
            QVERIFY(AppDelegate::shared()->openURLFromSource(QStringLiteral("quiv://article:3016")));
        }
        settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(seen());
        QVERIFY(article);
        QTRY_VERIFY(onScreen(article));
        QVERIFY(!leaveAlert());
        QVERIFY(UIAlertView::visibleAlerts().isEmpty());
        QTRY_VERIFY(article->bxArticleDetailModel());
        QCOMPARE(article->bxArticleDetailModel()->article()->base_id().longLongValue(), 3016);
        QVERIFY(nav(0)->viewControllers().contains(editor));

        press(Qt::Key_Escape);
        QTRY_COMPARE(seen(), static_cast<UIViewController *>(editor));
        QTRY_VERIFY(onScreen(editor));
        QVERIFY(!leaveAlert());
        QCOMPARE(editor->titleTextField_()->text(), typed);
        QPointer<BXFoundMainViewController> gone(editor);
        asksToLeave();
        clickAlert(1); // 确定
        QTRY_COMPARE(seen(), static_cast<UIViewController *>(detail));
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(m_server->requestCount(DevRoutes::apiPath("magazine.edit")), 0);
    }

    // A push message opens its target, or opens nothing and says why: a target that needs an id
    // and has none, a page that is no web address ("内容不存在"), a user the service does not know
    // (its refusal, and no empty page of that user left open).
    void pushOpensItsTargetOrSaysWhy_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("opens"); // the screen's class, or none
        QTest::addColumn<QString>("says");
        const QString none;
        QTest::newRow("user without id") << kPhone << QByteArray(R"({"rel":"user.home"})") << none << "内容不存在";
        QTest::newRow("user with an empty id") << kPhone << QByteArray(R"({"rel":"user.home","id":""})") << none << "内容不存在";
        QTest::newRow("magazine without id") << kPhone << QByteArray(R"({"rel":"magazine.detail"})") << none << "内容不存在";
        QTest::newRow("article without id") << kPhone << QByteArray(R"({"rel":"article.detail"})") << none << "内容不存在";
        QTest::newRow("user with id") << kPhone << QByteArray(R"({"rel":"user.home","id":701})") << "BXFangKeMineViewController" << none;
        QTest::newRow("user the service does not know") << kPhone << QByteArray(R"({"rel":"user.home","id":99999})") << none
                                                        << "该用户不存在";
        QTest::newRow("page without address") << kPhone << QByteArray(R"({"rel":"redirect.url","page_title":"活动"})") << none
                                              << "内容不存在";
        QTest::newRow("page of another scheme") << kPhone
                                                << QByteArray("{\"rel\":\"redirect.url\",\"href\":\"quiv://article:3016\",\"page_title\":\"活动\"}")
                                                << none << "内容不存在";
        QTest::newRow("page of a relative address") << kPhone
                                                    << QByteArray(R"({"rel":"redirect.url","href":"/activity","page_title":"活动"})")
                                                    << none << "内容不存在";
        QTest::newRow("web page") << kPhone << QByteArray(R"({"rel":"redirect.url","href":"BASE/pages/activity.html","page_title":"活动"})")
                                  << "COActivityCenterController" << none;
    }
    void pushOpensItsTargetOrSaysWhy()
    {
        introSeenBefore();
        QFETCH(QByteArray, payload);
        QFETCH(QString, opens);
        QFETCH(QString, says);
        launch(true);
        UIViewController *home = homeScreen();
        QJsonObject message = QJsonDocument::fromJson(payload.replace("BASE", m_server->baseUrl().toUtf8())).object();
        message.insert("aps", QJsonObject{{"alert", "你有一条新消息"}});
        pushMessage(message);
        if (opens.isEmpty()) {
            QTRY_VERIFY(m_huds.seen.contains(says));
            QTRY_COMPARE(seen(), home);
            QVERIFY(onScreen(home));
            QTRY_VERIFY(!window()->rootViewController()->presentedViewController());
            return;
        }
        QCOMPARE(QString::fromLatin1(seen()->metaObject()->className()), opens);
        if (auto *user = qobject_cast<BXFangKeMineViewController *>(seen())) {
            QTRY_VERIFY(user->bxMyHomeModel() && user->bxMyHomeModel()->user());
            QCOMPARE(user->bxMyHomeModel()->user()->nickname(), m_world->user(701).value("nickname").toString());
            QVERIFY(user->followButton()->isVisible());
        }
    }

    // A first start that brings a push message (it waits for the tabs, then for the intro), or a
    // link opened while the intro is up: the intro comes first, and the target opens once it has
    // been seen, not under it, with only its own guide over it. The home's guide waits until the
    // home is what the user sees.
    void firstStartOpensItsTargetAfterTheIntro_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("brings");
        QTest::newRow("push, 375x667") << kPhone << "push";
        QTest::newRow("link, 320x480") << QSize(320, 480) << "link";
    }
    void firstStartOpensItsTargetAfterTheIntro()
    {
        QFETCH(QString, brings);
        QVariantMap options;
        if (brings == "push")
            options.insert("remoteNotification",
                           QVariantMap{{"rel", "article.detail"}, {"id", 3016}, {"aps", QVariantMap{{"alert", "好文推荐"}}}});
        launch(true, false, {}, options);
        if (brings == "link")
            QVERIFY(AppDelegate::shared()->openURLFromSource(QStringLiteral("quiv://article:3016")));
        auto *intro = window()->findChild<BXIntroView *>();
        QVERIFY(intro && intro->isVisible());
        auto *home = qobject_cast<BXHomeMainViewController *>(top(0));
        QVERIFY(home);
        QCOMPARE(seen(), static_cast<UIViewController *>(home));
        // Nor once what the start set going has run out (the app's delays run at once here).
        QVERIFY(settleSent());
        QCOMPARE(seen(), static_cast<UIViewController *>(home));
        QVERIFY(!window()->findChild<QWidget *>("wenzhangGuide"));

        emit intro->lastPageTapped();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(seen());
        QVERIFY(article);
        QTRY_VERIFY(article->bxArticleDetailModel());
        QCOMPARE(article->bxArticleDetailModel()->article()->base_id().longLongValue(), 3016);
        QTRY_VERIFY(!window()->findChild<BXIntroView *>());
        QTRY_VERIFY(window()->findChild<QWidget *>("wenzhangGuide"));
        settle();
        QVERIFY(!home->guideImageView());

        press(Qt::Key_Escape); // closes the article's guide
        QTRY_VERIFY(!window()->findChild<QWidget *>("wenzhangGuide"));
        press(Qt::Key_Escape); // leaves the article
        QTRY_COMPARE(seen(), static_cast<UIViewController *>(home));
        QTRY_VERIFY(home->guideImageView() && home->guideImageView()->isVisible());
    }

    // Every way out of the column chooser keeps the choice as its × button does.
    void columnChoiceKeptOnEveryWayOut_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("way");
        for (const char *way : {"close button", "Escape", "mouse back button", "Alt+Left"})
            QTest::newRow(way) << kPhone << QString::fromLatin1(way);
    }
    void columnChoiceKeptOnEveryWayOut()
    {
        QFETCH(QString, way);
        launch(true);
        OrderViewController *chooser = openColumnChooser();
        QVERIFY(chooser);
        QTRY_COMPARE(chooser->selectObjectArr().size(), 3);
        chooser->touchTile({1, 4}); // a fourth column joins
        QStringList ids;
        for (const auto &c : chooser->selectObjectArr())
            ids << c->base_id().stringValue();
        QCOMPARE(ids.size(), 4);

        if (way == "close button")
            tap(chooser->view()->findChild<UIButton *>("closeButton"));
        else if (way == "Escape")
            press(Qt::Key_Escape);
        else if (way == "Alt+Left")
            press(Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(chooser->view(), Qt::BackButton, {}, QPoint(100, 300));
        settle();
        QTRY_VERIFY(!homeScreen()->presentedViewController());
        QCOMPARE(UserDefaults::standard().objectForKey("category").toString(), ids.join(','));
        QTRY_COMPARE(m_server->requestCount("/api.php/my/category_edit"), 1);
        QCOMPARE(m_server->requests("/api.php/my/category_edit").first().formValue("ids"), ids.join(','));
    }

    // The search sends its keyword without blanks: "城市 观察" finds the magazine "城市观察".
    void searchKeywordWithoutBlanks_data() { oneSize(); }
    void searchKeywordWithoutBlanks()
    {
        launch(true);
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        QVERIFY(discovery);
        discovery->tapSearchView();
        auto *search = shown<BXSearchViewController>(1);
        auto *field = find<QLineEdit>(search, "serchtextfield_");
        QVERIFY(field);
        field->insert(QStringLiteral("城市 观察"));
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        QTRY_VERIFY(m_server->requestCount("/api.php/search/search") >= 1);
        QCOMPARE(m_server->requests("/api.php/search/search").last().queryValue("keyword"), QString("城市观察"));

        tap(find<UIButton>(search, "huiye_btn_"));
        const auto titles = [&] {
            QStringList out;
            for (UILabel *l : search->tableView(0)->findChildren<UILabel *>())
                if (UI::isVisibleInTree(l))
                    out << l->text();
            return out;
        };
        QTRY_VERIFY(titles().contains(QStringLiteral("城市观察")));
    }

    // On the my-magazines tab a collect that fails leaves the picker open with its confirm off
    // until the picker closes; opened again, it collects.
    void failedCollectKeepsConfirmOff_data() { oneSize(); }
    void failedCollectKeepsConfirmOff()
    {
        launch(true);
        const QString path = QStringLiteral("/api.php/article/add_to_magazine");
        BXMyHuiYeViewController *mine = openCollectPicker();
        QVERIFY(mine);
        BXCollectRoutine *collect = mine->collectRoutine();
        UIButton *confirm = collect->picker()->confirmButton();
        // The service fails it (a collect whose answer is lost is another matter: the service settles it).
        m_server->failFirst(path, 1, TestReply::json(envelope({}, 0, 0, "收入失败")));
        tap(confirm);
        QTRY_COMPARE(m_server->requestCount(path), 1);
        // The failure's text shows once the answer is in.
        QTRY_VERIFY(m_huds.seen.contains(QStringLiteral("收入失败")));
        QVERIFY(collect->isOpen());
        QVERIFY(!confirm->isEnabled());
        tap(confirm);
        press(Qt::Key_Return);
        QCOMPARE(m_server->requestCount(path), 1);

        tap(collect->picker()->cancelButton());
        QVERIFY(!collect->isOpen());
        QVERIFY(confirm->isEnabled());
        QVERIFY(openCollectPicker() == mine);
        const qint64 article = collect->bxSelect_Article()->base_id().longLongValue();
        const qint64 magazine = collect->bxSelect_Magazine()->base_id().longLongValue();
        tap(confirm);
        QTRY_COMPARE(m_server->requestCount(path), 2);
        QTRY_VERIFY(!collect->isOpen());
        QVERIFY(confirm->isEnabled());
        QCOMPARE(m_server->requests(path).last().formValue("id"), QString::number(article));
        QCOMPARE(m_server->requests(path).last().formValue("magazine"), QString::number(magazine));
    }

    // The activity page's message names its magazine under "base_id"; the magazine opens.
    void activityPageOpensItsMagazine_data() { oneSize(); }
    void activityPageOpensItsMagazine()
    {
        introSeenBefore();
        launch(true);
        const QString base = m_server->baseUrl();
        m_server->setHandler("/pages/summer-reading.html", [base](const TestRequest &) {
            return TestReply::raw(QStringLiteral(
                "<html><head><title>ready</title></head><body>"
                "<button id=\"magazine\" onclick=\"send({action:{rel:'magazine.detail',method:'GET',"
                "href:'%1/api.php/magazine/detail',page_title:'城市观察'},base_id:501,data:{}})\">去活动荟页</button>"
                "<script>function send(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage("
                "JSON.stringify(m));}</script></body></html>").arg(base).toUtf8(), "text/html; charset=utf-8");
        });
        homeScreen();
        AppDelegate::shared()->didReceiveRemoteNotification(
            QVariantMap{{"rel", "redirect.url"}, {"href", base + "/pages/summer-reading.html"}, {"page_title", "夏日阅读季"}},
            AppDelegate::ApplicationState::Inactive);
        settle();
        auto *page = qobject_cast<COActivityCenterController *>(seen());
        QVERIFY(page);
        QTRY_VERIFY(page->webView());
        QTRY_COMPARE(page->webView()->evaluateJavaScriptAndWait("document.title").toString(), QString("ready"));
        // The page's messages are taken at most one per half second: this is the first.
        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10), "timemsec");
        page->webView()->evaluateJavaScript("document.getElementById('magazine').click()");
        QTRY_VERIFY(qobject_cast<BXMagazineCoverViewController *>(seen()));
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(seen());
        QTRY_VERIFY(magazine->bxMagazineCoverListModel());
        QCOMPARE(magazine->bxMagazineCoverListModel()->magazine()->title(), m_world->magazine(501).value("title").toString());
        QVERIFY(m_huds.seen.filter(QStringLiteral("异常")).isEmpty());
    }
};

QTEST_MAIN(TestTraps)
#include "tst_traps.moc"
