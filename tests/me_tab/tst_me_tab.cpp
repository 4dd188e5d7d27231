/*
 * Tests the "me" tab and the screens it opens, run against the loopback service that
 * AccountsFixture provides. Each test starts from init, which resets the fixture and the analytics
 * log and serves a default my.home answer; cleanup tears both down again. Tests push the tab, let
 * it settle, and then check header labels, row geometry, requests counted by the server, analytics
 * event ids and the screen left on top. serveHome can be called again mid-test to change what the
 * next my.home request returns.
 */
#include "tests/support/AppQuit.h"
#include "tests/support/ClientAnswers.h"
#include "tests/accounts/AccountsFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXOpenAddressBookViewController.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include <QDesktopServices>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

// Receives URLs that QDesktopServices routes to it through the "open" slot, so link taps can be
// counted without launching anything.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // One entry per URL handed over, in arrival order; the rating test compares its size with the
    // expected count.
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &u) { urls << u; }
};

// The me tab against the loopback service: header per account state, and what
// each entry opens with what it hands over.
class TestMeTab : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // The href served for my.edit, used to prove that the edit screen and the settings screen got
    // the action from the answer and not from elsewhere.
    QString editHref() const { return f.server->url("/api.php/my/edit"); }

    // my.home in the launch menu; the service answers with the given counts.
    void serveHome(int apiStatus = 1, const QJsonValue &messageCount = QJsonValue::Undefined)
    {
        // The tab looks up my.home in the launch menu, so the menu must name the loopback URL
        // before the tab asks for it.
        BXApiHelper::defaultBXApiHelper()->bxLunch()->setMenu(
            {BXAction::fromJson(QJsonObject{{"rel", "my.home"}, {"method", "GET"}, {"href", f.server->url("/api.php/my/home")}})});
        // Two setting actions: a signed-in settings screen is expected to receive exactly this
        // list, hence the count 2 in entries_data.
        const QJsonArray setting{QJsonObject{{"rel", "account.change_pwd"}, {"method", "POST"},
                                             {"href", f.server->url("/api.php/account/change_pwd")}},
                                 QJsonObject{{"rel", "my.edit"}, {"method", "POST"}, {"href", editHref()}}};
        QJsonArray actions;
        // Six actions go into the answer; the message screen is later expected to receive all six
        // (actionArr size 6).
        for (const char *rel : {"article.report", "my.subscribe", "my.following", "my.follower", "my.user_recommend",
                                "my.message_sys"})
            actions.append(QJsonObject{{"rel", rel}, {"method", "GET"},
                                       {"href", f.server->url(AccountsFixture::pathOf(rel))}});
        // follower_count is a string "9" while following_count is the number 7, so the header must
        // render both forms ("粉丝 9", "关注 7").
        QJsonObject data{{"user", AccountsFixture::user(42, {{"following_count", 7}, {"follower_count", "9"}})},
                         {"setting", setting},
                         {"actions", actions},
                         {"share", QJsonObject{{"title", "我的荟页"}, {"url", "http://s/u/42"}}}};
        // message_count is left out when undefined, which lets the "no count" row test an answer
        // that lacks the key entirely.
        if (!messageCount.isUndefined())
            data.insert("message_count", messageCount);
        // Any apiStatus other than 1 carries a failure message, which lets
        // refusedHomeAnswerKeepsTheLastOne serve a refusal.
        f.server->setJson("/api.php/my/home", envelope(data, 1, apiStatus, apiStatus == 1 ? "" : "失败"));
    }
    BXMineMainViewController *openTab()
    {
        // Settling after the push lets the appearance run and send its my.home request before the
        // caller inspects the tab.
        auto *tab = f.push(new BXMineMainViewController());
        f.settle();
        return tab;
    }
    // A null widget counts as hidden, so a missing name fails the check rather than crashing.
    static bool shown(QWidget *w) { return w && UI::isVisibleInTree(w); }
    // Reads the analytics log line by line and returns the id of each "type":"event" entry in
    // logged order. It returns an empty list if the file cannot be opened. A line that is not
    // valid JSON parses to an empty object and is skipped.
    QStringList events() const
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }

private Q_SLOTS:
    // The fixture must be set up first because the analytics reset and the default answer both
    // need it; startWithAppkey enables logging so events() sees this test's events.
    void init()
    {
        f.setUp();
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        serveHome();
    }
    void cleanup()
    {
        // The manager may not exist yet, and then there is no cache to drop.
        if (QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager())
            dropUrlCache(nam); // frees a cache a test installed, after the downloads that save into it
        f.tearDown();
    }

    // Signed out: a login prompt in place of the profile, no share or follow counts, and no
    // account request at all.
    void signedOutHeader()
    {
        auto *tab = openTab();
        QVERIFY(shown(f.find<QWidget>(tab, "Header_login_label_")));
        QVERIFY(shown(f.find<QWidget>(tab, "Header_login_btn_")));
        QVERIFY(!shown(f.find<QWidget>(tab, "shareBtn_")));
        QVERIFY(!shown(f.find<QWidget>(tab, "header_interest_")));
        QCOMPARE(f.find<QLabel>(tab, "Header_UserName_label_")->text(), QString());
        // Settings right under the header, the group under settings.
        const QRectF header = UI::frame(f.find<QWidget>(tab, "Headerview_"));
        const QRectF setting = UI::frame(f.find<QWidget>(tab, "setting_view_"));
        // Rows stack with an 8-unit gap: each frame starts 8 below the bottom of the one above.
        QCOMPARE(setting.y(), header.bottom() + 8);
        QCOMPARE(UI::frame(f.find<QWidget>(tab, "about_view_")).y(), setting.bottom() + 8);
        // Nothing asks for the account: not what the appearance set going, nor a pause before asking again.
        QVERIFY(settleSent());
        // Forces the retry timer so that the "ask again while unknown" path also runs; settleSent
        // before and after lets any request it starts be sent and counted.
        fireTimers(tab, "_bx_ask_while_unknown");
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/my/home"), 0);
        QVERIFY(!tab->bxMyHomeModel());
        // Opening the tab logs only the "my" event.
        QCOMPARE(events(), QStringList{"my"});
    }

    void signedOutProfileEntriesOpenLogin_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("login button") << "button";
        QTest::newRow("profile entry") << "profile";
    }
    void signedOutProfileEntriesOpenLogin()
    {
        QFETCH(QString, entry);
        auto *tab = openTab();
        // Checks both ways in: tapping the header button, and calling the profile handler
        // directly.
        if (entry == "button")
            f.tap(f.find<UIButton>(tab, "Header_login_btn_"));
        else
            tab->onClickEditInfo();
        f.settle();
        auto *login = qobject_cast<QVLoginViewController *>(f.top());
        QVERIFY(login);
        // The login screen is expected with back type 0 from either entry.
        QCOMPARE(login->bxLoginBackType(), 0);
    }

    void signedInHeaderAndProfile()
    {
        f.signIn(42);
        // The description is saved on the account before the tab opens, so the header reads "简介
        // 爱读书" from the stored account.
        BXCDataHelper::sharedInstance()->account()->setBase_description(QStringLiteral("爱读书"));
        f.account()->save();
        auto *tab = openTab();
        // QTRY because the counts come from the asynchronous my.home answer.
        QTRY_COMPARE(f.find<QLabel>(tab, "header_interest_")->text(), QString("关注 7"));
        QCOMPARE(f.find<QLabel>(tab, "header_fans_")->text(), QString("粉丝 9"));
        QCOMPARE(f.find<QLabel>(tab, "Header_UserName_label_")->text(), QString("昵称"));
        QCOMPARE(f.find<QLabel>(tab, "Header_des_label_")->text(), QString("简介 爱读书"));
        QVERIFY(!shown(f.find<QWidget>(tab, "Header_login_btn_")));
        QVERIFY(shown(f.find<QWidget>(tab, "shareBtn_")));
        QVERIFY(shown(f.find<QWidget>(tab, "header_fans_")));
        // The request uses the GET method that the launch menu gave for my.home.
        QCOMPARE(f.server->requests("/api.php/my/home").first().method, QByteArray("GET"));

        // A tap on the head image opens the profile with the answer's my.edit.
        QTest::mouseClick(f.find<QWidget>(tab, "Header_User_imageview_"), Qt::LeftButton);
        f.settle();
        auto *edit = qobject_cast<BXEditInformationViewController *>(f.top());
        QVERIFY(edit);
        QVERIFY(edit->m_action());
        QCOMPARE(edit->m_action()->href(), editHref());
    }

    void refusedHomeAnswerKeepsTheLastOne()
    {
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        // Replaces the served answer with a refusal (status 0); the first, good answer is already
        // held in the model.
        serveHome(0);
        tab->LoadMyHomeData();
        // Waits for the second request, then for its answer to be handled, so that the checks
        // below see the state after the refusal.
        QTRY_COMPARE(f.server->requestCount("/api.php/my/home"), 2);
        QVERIFY(waitForAnswers("/api.php/my/home"));
        QVERIFY(tab->bxMyHomeModel());
        QCOMPARE(f.find<QLabel>(tab, "header_interest_")->text(), QString("关注 7"));
        QVERIFY(f.hudTexts().isEmpty());
        QVERIFY2(f.huds->seen.isEmpty(), qPrintable(f.huds->seen.join('|'))); // nor one that came and went
    }

    // One row per entry button: the screen class it should push, the rel it should hand over and,
    // for settings, how many setting actions.
    void entries_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("handedOver"); // rel of the action handed over ("" none)
        QTest::addColumn<int>("settingCount");   // length of the setting list handed over, -1 n/a
        // Signed in, settings get serveHome's two setting actions; signed out there is no answer,
        // so they get 0.
        QTest::newRow("settings, signed in") << true << "setting_btn_" << "BXSettingViewController" << "" << 2;
        QTest::newRow("settings, signed out") << false << "setting_btn_" << "BXSettingViewController" << "" << 0;
        QTest::newRow("feedback") << false << "fack_btn_" << "BXFeedBackViewController" << "main.feedback" << -1;
        QTest::newRow("about") << true << "guanyu_btn_" << "BXAboutViewController" << "" << -1;
    }
    void entries()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QString, handedOver);
        QFETCH(int, settingCount);
        if (signedIn)
            f.signIn(42);
        auto *tab = openTab();
        // Only a signed-in tab fetches my.home, so only then is there a model to wait for before
        // tapping.
        if (signedIn)
            QTRY_VERIFY(tab->bxMyHomeModel());
        f.tap(f.find<UIButton>(tab, button));
        f.settle();
        QVERIFY(f.top());
        QCOMPARE(QString(f.top()->metaObject()->className()), opens);
        // Every pushed screen is read through the BXCustomViewController base to reach m_action.
        auto *screen = qobject_cast<BXCustomViewController *>(f.top());
        if (handedOver.isEmpty())
            QVERIFY(!screen->m_action());
        else
            QCOMPARE(screen->m_action()->rel(), handedOver);
        if (settingCount >= 0) {
            auto *settings = qobject_cast<BXSettingViewController *>(screen);
            QCOMPARE(settings->actionArr().size(), settingCount);
            // With a non-empty list, its my.edit must be the served one, e.g. signed in: 2
            // actions, my.edit at editHref().
            if (settingCount)
                QCOMPARE(BXApiHelper::actionWithRel("my.edit", settings->actionArr())->href(), editHref());
        }
        // Only the settings button logs my_set, once per tap.
        QCOMPARE(events().count("my_set"), button == "setting_btn_" ? 1 : 0);
    }

    // The header's share sheet shares the answer's share record; it offers no report, which would
    // name the user's own id as an article.
    void shareSheet()
    {
        // The report endpoint is served so that a stray report request would be counted instead of
        // failing.
        f.server->setJson("/api.php/article/report", envelope());
        // Seeding the clipboard shows that the copy below replaced it with the share record's URL.
        QGuiApplication::clipboard()->setText("before");
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        f.tap(f.find<UIButton>(tab, "shareBtn_"));
        auto *sheet = f.window->findChild<QWidget *>("ShareView_");
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<QWidget *>("reportRow"));
        // This button leads to the "复制成功" notice and to the share URL on the clipboard; no report
        // request is sent.
        QTest::mouseClick(sheet->findChild<QPushButton *>("shareButton5"), Qt::LeftButton);
        QTRY_VERIFY(f.said("复制成功"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/report"), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://s/u/42"));
    }

    // The settings' cache row also counts and empties the shared URL cache.
    void settingsClearTheUrlCache()
    {
        // Builds a disk cache under the fixture home holding one 4096-byte entry and installs it
        // on the shared manager; cleanup drops it again.
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(f.home->path() + "/Caches/nsurlcache");
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl("http://cached/page"));
        meta.setSaveToDisk(true);
        QIODevice *out = cache->prepare(meta);
        QVERIFY(out);
        out->write(QByteArray(4096, 'x'));
        cache->insert(out);
        nam->setCache(cache);
        QVERIFY(cache->cacheSize() > 0);

        auto *settings = f.push(new BXSettingViewController());
        // With the entry present, the label shows a size ending in "K".
        QVERIFY(f.find<QLabel>(settings, "cacheSizeLabel")->text().endsWith("K"));
        f.tap(f.find<UIButton>(settings, "clearBtn"));
        QVERIFY(UIAlertView::topAlert());
        // Button index 1 confirms the clearing alert.
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1);
        QTRY_VERIFY(f.said("缓存清理完毕"));
        QCOMPARE(cache->cacheSize(), qint64(0));
        // Both the stored size and the maximum size fall to zero, and the cached page can no
        // longer be read.
        QCOMPARE(cache->maximumCacheSize(), qint64(0));
        QVERIFY(!cache->data(QUrl("http://cached/page")));
        QCOMPARE(f.find<QLabel>(settings, "cacheSizeLabel")->text(), QString("已清除"));
    }

    // Signed in: the rows in their order, the message dot by message_count, the badge by title.
    void signedInRows_data()
    {
        QTest::addColumn<QJsonValue>("messageCount");
        QTest::addColumn<int>("title");
        QTest::addColumn<bool>("dot");
        QTest::newRow("no count") << QJsonValue(QJsonValue::Undefined) << 0 << false;
        // A count of 0 gives no dot; title 1 turns on the badge.
        QTest::newRow("zero") << QJsonValue(0) << 1 << false;
        QTest::newRow("one") << QJsonValue(1) << 2 << true;
        // The string "3" still turns on the dot, so a count sent as text is accepted.
        QTest::newRow("text 3") << QJsonValue("3") << 0 << true;
    }
    void signedInRows()
    {
        QFETCH(QJsonValue, messageCount);
        QFETCH(int, title);
        QFETCH(bool, dot);
        serveHome(1, messageCount);
        f.signIn(42);
        f.account()->setTitle(title);
        f.account()->save();
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        f.settle();
        // Walks the rows in order: each must be visible and start 8 below the previous bottom,
        // beginning at the header.
        double y = UI::frame(f.find<QWidget>(tab, "Headerview_")).bottom();
        for (const char *row : {"edit_info_view_", "friendsRecommendView_", "my_message_view_", "add_friend_view_",
                                "setting_view_", "about_view_"}) {
            QWidget *w = f.find<QWidget>(tab, row);
            QVERIFY2(shown(w), row);
            QCOMPARE(UI::frame(w).y(), y + 8);
            y = UI::frame(w).bottom();
        }
        QCOMPARE(shown(f.find<QWidget>(tab, "my_message_count_")), dot);
        // The badge follows the account title: shown for any nonzero title, hidden for 0.
        QCOMPARE(shown(f.find<QWidget>(tab, "Header_User_imageview_V")), title != 0);
        QVERIFY(shown(f.find<QWidget>(tab, "comments_view_")));
    }

    // Each signed-in entry pushes its screen with what the answer hands over.
    void signedInEntries_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("event");
        // Messages and recommendations both open BXMessageViewController and differ only in
        // pageType, "1" or "2".
        QTest::newRow("messages") << "my_message_btn_" << "BXMessageViewController" << "" << "1" << "my_msg";
        QTest::newRow("recommendations") << "friendRecommendBtn_" << "BXMessageViewController" << "" << "2" << "my_recommend";
        QTest::newRow("subscriptions") << "edit_userinfo_btn_" << "BXMyRecommendViewController" << "my.subscribe" << ""
                                       << "my_subscribe";
        // For the following and fan lists, extra is the expected screen title, not a page type.
        QTest::newRow("following") << "header_interest_btn_" << "BXInterestOrFansViewController" << "my.following"
                                   << "我的关注" << "";
        QTest::newRow("fans") << "header_fans_btn_" << "BXInterestOrFansViewController" << "my.follower" << "我的粉丝"
                              << "";
        // Without the visited flag in user defaults, the address-book row opens the first-visit
        // screen.
        QTest::newRow("address book, first time") << "add_friend_btn_" << "BXOpenAddressBookViewController" << ""
                                                  << "" << "";
    }
    void signedInEntries()
    {
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QString, rel);
        QFETCH(QString, extra);
        QFETCH(QString, event);
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        f.tap(f.find<UIButton>(tab, button));
        f.settle();
        QCOMPARE(QString(f.top()->metaObject()->className()), opens);
        auto *screen = qobject_cast<BXCustomViewController *>(f.top());
        if (!rel.isEmpty())
            QCOMPARE(screen->m_action()->rel(), rel);
        // The message screen also gets the page type and all six answer actions from serveHome.
        if (auto *m = qobject_cast<BXMessageViewController *>(screen)) {
            QCOMPARE(m->pageType(), extra);
            QCOMPARE(m->actionArr().size(), 6);
        }
        if (auto *l = qobject_cast<BXInterestOrFansViewController *>(screen))
            QCOMPARE(l->titleString(), extra);
        // The analytics event is checked only for the rows that name one.
        if (!event.isEmpty())
            QCOMPARE(events().count(event), 1);
    }

    // The address-book row opens the friends screen directly once it has been opened.
    void addressBookRowAfterFirstVisit()
    {
        // Marks the address book as already opened and access as denied before the tab opens.
        UserDefaults::standard().setObject(QStringLiteral("1"), "firstOpenAddressBook");
        UserDefaults::standard().setObject(QStringLiteral("denied"), "AddressBookAccess");
        f.signIn(42);
        auto *tab = openTab();
        f.tap(f.find<UIButton>(tab, "add_friend_btn_"));
        f.settle();
        QVERIFY(qobject_cast<BXAddFriendViewController *>(f.top()));
        // Closes any alerts still showing, without animation, so they do not carry over into later
        // tests.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(1, false);
    }

    // Signed out, the message entries open the login screen; after a log-out the
    // last answer is forgotten, so settings get no stale actions.
    void logOutForgetsTheAnswer()
    {
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        // The account info is saved before loginconfigCurrentView rebuilds the tab; afterwards the
        // model, the message row and the badge must all be gone.
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        tab->loginconfigCurrentView();
        QVERIFY(!tab->bxMyHomeModel());
        QVERIFY(!shown(f.find<QWidget>(tab, "my_message_view_")));
        QVERIFY(!shown(f.find<QWidget>(tab, "Header_User_imageview_V")));
        // With no answer held, the message entry opens login instead of messages.
        tab->onClickMessage();
        f.settle();
        QVERIFY(qobject_cast<QVLoginViewController *>(f.top()));
        // Pops the login screen so the tab is on top again for the settings tap.
        f.nav->popViewController(false);
        f.settle();
        f.tap(f.find<UIButton>(tab, "setting_btn_"));
        f.settle();
        // Settings opened after the log-out get no setting actions from the forgotten answer.
        QCOMPARE(qobject_cast<BXSettingViewController *>(f.top())->actionArr().size(), 0);
    }

    // The rating row hands only http and https addresses to the desktop.
    void ratingLink_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("opened");
        QTest::newRow("https") << "https://example.com/rate" << 1;
        QTest::newRow("file") << "file:///etc/passwd" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void ratingLink()
    {
        QFETCH(QString, href);
        QFETCH(int, opened);
        // The launch actions carry my.rate with the row's href; the row reads its link from there.
        BXApiHelper::defaultBXApiHelper()->bxLunch()->setActions(
            {BXAction::fromJson(QJsonObject{{"rel", "my.rate"}, {"method", "GET"}, {"href", href}})});
        UrlCatcher catcher;
        // Routes https and file URLs to the catcher, so any hand-off is recorded instead of
        // opening anything.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        auto *tab = openTab();
        f.tap(f.find<UIButton>(tab, "comments_btn_"));
        // The handlers are removed before the compare, so a failing compare cannot leave them
        // installed for later tests.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), opened);
    }
};

// QTEST_MAIN runs every private slot as a test, each data row once, with init before and cleanup
// after each run.
QTEST_MAIN(TestMeTab)
#include "tst_me_tab.moc"
