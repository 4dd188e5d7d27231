/*
 * Tests BXTakeMainViewController through AccountsFixture against canned handlers. init serves the
 * feed with a switchable api_status, the recommendations, and the subscribe, unsubscribe and
 * viewed writes. It also puts the recommend action into the launch data. Each test opens the
 * controller, waits for a given request count, then reads sections by tag: "0" is the empty-feed
 * row, "1" the recommendations and "2" the feed. The handlers read feedRows, recommendRows and
 * feedStatus when a request arrives, so assigning them before a load changes what that load
 * returns.
 */
#include "tests/subscriptions/SubscriptionsFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeMainViewController.h"
#include "Source/Core/TakeMain/UI/BXTakeMainTableCell.h"
#include "Source/Core/TakeMain/UI/BXTakeRecommendTableViewCell.h"

// The subscription home, opened by a small owner with its feed action: the signed-in feed,
// recommendations for signed-out users and after an empty feed, subscribing from there, and search.
class TestSubscribeHome : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // These match the hrefs subAction builds for "subscribe.home" and "subscribe.recommend", so
    // request counts on them track the controller's loads.
    const QString feedPath = QStringLiteral("/api.php/subscribe/home");
    const QString recPath = QStringLiteral("/api.php/subscribe/recommend");
    QJsonArray feedRows;
    QJsonArray recommendRows;
    // api_status of the feed answer; any value other than 1 also sends the info text "暂时无法获取".
    int feedStatus = 1;

    // open(false) leaves the controller with no feed action; emptyRoads relies on that to check
    // that nothing is requested.
    BXTakeMainViewController *open(bool withAction = true)
    {
        auto *s = new BXTakeMainViewController();
        if (withAction)
            s->setLoginTakeAction(BXAction::fromJson(subAction(*f.server, "subscribe.home", "GET")));
        f.push(s);
        return s;
    }
    // update_time is two minutes before now, so the cell shows "2分钟前". Article ids are id*10+i;
    // for example feedMagazine(21, 2) gives articles 210 and 211 with update_count 2.
    static QJsonObject feedMagazine(int id, int articles)
    {
        QJsonObject o = magazineJson(id, 1);
        o.insert("create_time", "2026-01-01 00:00:00");
        o.insert("update_time", QDateTime::currentDateTime().addSecs(-120).toString("yyyy-MM-dd HH:mm:ss"));
        o.insert("update_count", articles);
        QJsonArray list;
        for (int i = 0; i < articles; ++i)
            list.append(QJsonObject{{"id", id * 10 + i}, {"title", QStringLiteral("新文章%1").arg(i)},
                                    {"url", QStringLiteral("https://example.com/%1").arg(id * 10 + i)},
                                    {"magazine", QJsonObject{{"id", id}, {"title", QStringLiteral("荟页%1").arg(id)}}}});
        o.insert("article_list", list);
        return o;
    }
    QString header(BXTakeMainViewController *s, int section) { return s->headerTextInSection(section); }
    // True while a visible HUD in indeterminate mode is not hiding; tests wait for false to know
    // that loading ended.
    bool spinnerShown() const
    {
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (!h->isHiding() && h->mode() == UIProgressHUD::Mode::Indeterminate)
                return true;
        return false;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        feedStatus = 1;
        // Magazine 21 has two new articles and 22 none. Recommendation 31 is unsubscribed and 32
        // subscribed, which the subscribe and unsubscribe tests rely on.
        feedRows = QJsonArray{feedMagazine(21, 2), feedMagazine(22, 0)};
        recommendRows = QJsonArray{magazineJson(31, 0), magazineJson(32, 1)};
        // The recommendations are reached through the launch data's actions, set here before any
        // controller opens.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(
            BXLunch::fromJson(QJsonObject{{"actions", QJsonArray{subAction(*f.server, "subscribe.recommend", "GET")}}}));
        TestServer *srv = f.server.get();
        const QJsonArray actions{subAction(*srv, "magazine.subscribe"), subAction(*srv, "magazine.unsubscribe"),
                                 subAction(*srv, "subscribe.viewed")};
        // Capturing this lets the handler read feedRows and feedStatus at request time, between
        // loads of one test.
        f.server->setHandler(feedPath, [this, actions](const TestRequest &) {
            return TestReply::json(envelope(QJsonObject{{"magazine_list", feedRows}, {"actions", actions}}, 1, feedStatus,
                                            feedStatus == 1 ? "" : "暂时无法获取"));
        });
        f.server->setHandler(recPath, [this, actions](const TestRequest &) {
            return TestReply::json(envelope(QJsonObject{{"recommend", recommendRows}, {"actions", actions}}));
        });
        // Every write answers success here; tests check only that it was sent and with which id.
        for (const char *p : {"/api.php/magazine/subscribe", "/api.php/magazine/unsubscribe", "/api.php/subscribe/viewed"})
            f.server->setJson(p, envelope(QJsonObject(), 1, 1, QStringLiteral("操作成功")));
    }
    void cleanup()
    {
        // Puts the body limit back to 0, which the tests use after a 64-byte limit to let loads
        // through again. Doing it here also covers a test that fails before its own reset.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    // Signed in: the feed under "订阅荟页"; the cover opens the magazine and reports it viewed, a title line the article.
    void signedInFeed()
    {
        f.signIn(42);
        auto *s = open();
        QVERIFY(waitFor(*f.server, feedPath, 1));
        // Section "2" holds the feed: two rows for magazines 21 and 22.
        QTRY_COMPARE(rowCount(s->tableView(), "2"), 2);
        QTRY_VERIFY(!spinnerShown());
        QCOMPARE(header(s, 0), QString("订阅荟页"));
        // With a non-empty feed, recommendations are never requested.
        QCOMPARE(f.server->requestCount(recPath), 0);
        auto *row = cellAt<BXTakeMainTableCell>(s->tableView(), 0, 0);
        QVERIFY(row);
        // The badge shows because magazine 21 has update_count 2.
        QVERIFY(!row->bage_number_label_()->isHidden());
        QCOMPARE(row->updata_time_label_()->text(), QString("2分钟前"));
        f.tap(row->list_btn_());
        f.settle();
        auto *mag = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(mag);
        QCOMPARE(mag->params().value("id").toString(), QString("21"));
        QVERIFY(waitFor(*f.server, "/api.php/subscribe/viewed", 1));
        QCOMPARE(f.server->requests("/api.php/subscribe/viewed").first().formValue("id"), QString("21"));
        f.nav->popToViewController(s, false);
        f.settle();
        row = cellAt<BXTakeMainTableCell>(s->tableView(), 0, 0);
        // articleLine1 opens the article with i = 1, so its id is 21*10+1 = 211.
        f.tap(row->articleBox()->findChild<UIButton *>("articleLine1"));
        f.settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QString("211"));
    }

    // A first page refused as too large, of the feed or of the recommendations: the empty view
    // says why until a pull loads the page again.
    void tooLargeFirstPageSaysSoInTheEmptyView_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("recommendations") << false;
        QTest::newRow("feed") << true;
    }
    void tooLargeFirstPageSaysSoInTheEmptyView()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            f.signIn(42);
        // Signed out, the recommendations land in section "1"; signed in, the feed lands in "2".
        const QString section = signedIn ? "2" : "1";
        // Small enough that the first page, with its action hrefs, is refused.
        HttpClient::setMaxBodyBytes(64);
        auto *s = open();
        QWidget *overlay = nullptr;
        // The assignment inside QTRY_VERIFY keeps the found overlay for the label check.
        QTRY_VERIFY((overlay = s->view()->findChild<QWidget *>("listNullView")));
        QCOMPARE(overlay->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(rowCount(s->tableView(), section), 0);
        HttpClient::setMaxBodyBytes(0);
        // The limit is lifted first, so this pull is answered in full.
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(rowCount(s->tableView(), section), 2);
        QTRY_VERIFY(!s->view()->findChild<QWidget *>("listNullView"));
    }

    // An empty feed turns to the recommendations under the row "暂未订阅荟页"; subscribing turns back to the feed.
    void emptyFeedThenSubscribe()
    {
        f.signIn(42);
        // Kept so the handler returns these rows again once subscribing reloads the feed.
        const QJsonArray later = feedRows;
        feedRows = QJsonArray();
        auto *s = open();
        // An empty feed makes the controller ask for recommendations.
        QVERIFY(waitFor(*f.server, recPath, 1));
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 2);
        // Section "0" holds the single placeholder row.
        QCOMPARE(rowCount(s->tableView(), "0"), 1);
        // dingyueListNubmer_ is set while the empty-feed layout is shown, and cleared once the
        // feed returns rows.
        QVERIFY(s->dingyueListNubmer_());
        QCOMPARE(header(s, 0), QString("订阅荟页"));
        QCOMPARE(header(s, 1), QString("推荐荟页"));
        auto *empty = cellAt<BXDingYueNullTableViewCell>(s->tableView(), 0, 0);
        QVERIFY(empty);
        QCOMPARE(empty->titlelabel()->text(), QString("暂未订阅荟页"));
        // The empty row and a recommended row's body open no feed magazine.
        s->tableViewDidSelectRowAtIndexPath(s->tableView(), {0, 0});
        s->tableViewDidSelectRowAtIndexPath(s->tableView(), {1, 0});
        f.settle();
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        // Restored before the tap, so the feed reload that follows the subscribe finds rows.
        feedRows = later;
        auto *rec = cellAt<BXTakeRecommendTableViewCell>(s->tableView(), 1, 0);
        QCOMPARE(rec->take_dingyue_btn_()->currentTitle(), QString("订阅"));
        f.tap(rec->take_dingyue_btn_());
        QVERIFY(waitFor(*f.server, "/api.php/magazine/subscribe", 1));
        QCOMPARE(f.server->requests("/api.php/magazine/subscribe").first().formValue("id"), QString("31"));
        // Subscribing triggers a second feed request.
        QVERIFY(waitFor(*f.server, feedPath, 2));
        QTRY_COMPARE(rowCount(s->tableView(), "2"), 2);
        QVERIFY(!s->dingyueListNubmer_());
        // Once the feed has rows, the recommendations section is emptied.
        QCOMPARE(rowCount(s->tableView(), "1"), 0);
        QTRY_VERIFY(!spinnerShown());
    }

    // "是否取消订阅": "放弃" sends nothing, "确定" unsubscribes and the row shows "订阅" again.
    void unsubscribeAsks()
    {
        f.signIn(42);
        // An empty feed, so the recommendations show in section "1".
        feedRows = QJsonArray();
        auto *s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 2);
        // Row 1 is magazine 32, the recommendation already subscribed.
        auto *rec = cellAt<BXTakeRecommendTableViewCell>(s->tableView(), 1, 1);
        QCOMPARE(rec->take_dingyue_btn_()->currentTitle(), QString("已订阅"));
        f.tap(rec->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("是否取消订阅"));
        QCOMPARE(UIAlertView::topAlert()->buttonTitles(), (QStringList{"放弃", "确定"}));
        // Button 0 is "放弃".
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/unsubscribe"), 0);
        f.tap(cellAt<BXTakeRecommendTableViewCell>(s->tableView(), 1, 1)->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1);
        QVERIFY(waitFor(*f.server, "/api.php/magazine/unsubscribe", 1));
        QTRY_COMPARE(cellAt<BXTakeRecommendTableViewCell>(s->tableView(), 1, 1)->take_dingyue_btn_()->currentTitle(),
                     QString("订阅"));
        // Unsubscribing changes the button in place; both recommendation rows remain.
        QCOMPARE(rowCount(s->tableView(), "1"), 2);
    }

    // Signed out: recommendations only, under "推荐荟页"; a subscribe tap gets the login gate and sends nothing.
    void signedOutRecommends()
    {
        auto *s = open();
        QVERIFY(waitFor(*f.server, recPath, 1));
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 2);
        // Signed out there is no placeholder row, and the feed is never requested.
        QCOMPARE(rowCount(s->tableView(), "0"), 0);
        QCOMPARE(f.server->requestCount(feedPath), 0);
        QCOMPARE(header(s, 0), QString("推荐荟页"));
        // Row 0 is magazine 31, not yet subscribed, which would normally subscribe.
        f.tap(cellAt<BXTakeRecommendTableViewCell>(s->tableView(), 0, 0)->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("您还没有登录，请先登录"));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/subscribe"), 0);
    }

    // Nothing to send: no request, the spinner ends and the empty overlay shows. A refused first page
    // shows its info and binds nothing; an empty first page of recommendations shows "暂无数据".
    void emptyRoads()
    {
        f.signIn(42);
        auto *s = open(false);
        QTRY_VERIFY(overlayShown(s, "listNullView"));
        QVERIFY(!spinnerShown());
        QCOMPARE(f.server->requestCount(), 0);
        f.nav->popViewController(false);
        f.settle();

        // Second pass: the feed answers api_status 0, and its info text is shown as a message.
        feedStatus = 0;
        AccountsFixture::clearHuds();
        s = open();
        QVERIFY(waitFor(*f.server, feedPath, 1));
        QTRY_VERIFY(f.said("暂时无法获取"));
        // A refused first page binds no section at all.
        QVERIFY(!PullingTable(s->tableView()).isAnySection());
        QVERIFY(!spinnerShown());
        f.nav->popViewController(false);
        f.settle();

        // After this call the user counts as signed out, so the third pass loads recommendations,
        // here an empty list.
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        recommendRows = QJsonArray();
        s = open();
        QVERIFY(waitFor(*f.server, recPath, 1));
        QTRY_VERIFY(overlayShown(s, "listNullView"));
        QVERIFY(overlayText(s, "listNullView").contains("暂无数据"));
        // BeginrequestData stays true while an empty first page is shown, and turns false once
        // rows arrive.
        QVERIFY(s->BeginrequestData());
        // Pulled again with magazines: the overlay goes before the rows show.
        recommendRows = QJsonArray{magazineJson(31, 0)};
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor(*f.server, recPath, 2));
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 1);
        QVERIFY(!overlayShown(s, "listNullView"));
        QVERIFY(!s->BeginrequestData());
    }

    // The return key wants more than spaces; the search button searches for whatever was typed.
    void searchField()
    {
        auto *s = open();
        QVERIFY(waitFor(*f.server, recPath, 1));
        auto *field = f.find<UITextField>(s, "serchtextfield_");
        // A field of spaces on the return key counts as empty: a prompt, and the screen stays.
        AccountsFixture::type(field, "   ");
        AccountsFixture::clearHuds();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(f.said("请输入荟页/文章/关键字"));
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        // An empty field on the button gives a different prompt.
        AccountsFixture::type(field, "");
        f.tap(f.find<UIButton>(s, "serchBtn_"));
        QTRY_VERIFY(f.said("请输入想看的内容"));
        // Spaces are enough for the button, which opens the search screen.
        AccountsFixture::type(field, "  ");
        f.tap(f.find<UIButton>(s, "serchBtn_"));
        f.settle();
        QVERIFY(qobject_cast<BXSearchViewController *>(f.top()));
    }
};

QTEST_MAIN(TestSubscribeHome)
#include "tst_subscribe_home.moc"
