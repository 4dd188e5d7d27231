/*
 * Exercises the search screen against the fixture's loopback server. One keyword feeds four result
 * lists, of types 1 to 4 on tables tagged 0 to 3, and each list pages, refreshes and shows its
 * empty view on its own. init fills a shared SearchWorld with three rows per list plus a table of
 * actions, then serves it. Tests then change that world (rows, page size, status, actions) to
 * steer what later answers contain. Helpers push the screen, type a keyword and press Return, tap
 * a tab and let sends settle, and fetch a laid-out cell of a given class. The row tests cover the
 * sign-in gate, confirm dialogs, refusals and where each row leads.
 */
#include "tests/search/SearchFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QUrlQuery>

// The search screen: one keyword over four lists, each paged on its own, and
// the toggles and jumps of its rows, against the loopback service.
class TestSearch : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Shared with the handler that serveSearch installs, so changes made after init shape the next
    // answer without serving it again.
    std::shared_ptr<SearchWorld> world;
    // One endpoint answers all four lists; the type query value tells them apart.
    const QString path = QStringLiteral("/api.php/search/search");

    // When text is given it is set before the push, so the screen searches as soon as it loads.
    // With no text the screen waits for the field.
    BXSearchViewController *open(const QString &text = QString())
    {
        auto *s = new BXSearchViewController();
        if (!text.isEmpty())
            s->setSearchText(text);
        f.push(s);
        return s;
    }
    void search(BXSearchViewController *s, const QString &keyword)
    {
        auto *field = f.find<QLineEdit>(s, "serchtextfield_");
        AccountsFixture::type(field, keyword);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void tapTab(BXSearchViewController *s, const char *button)
    {
        f.tap(f.find<UIButton>(s, button));
        // Waits for sends to settle, so request counts read afterwards are stable.
        QVERIFY(settleSent());
    }
    template<class C> C *cellAt(BXSearchViewController *s, int tag, int row)
    {
        // Layout first so the row has a cell. qobject_cast yields null if the cell is of another
        // class.
        s->tableView(tag)->layoutIfNeeded();
        return qobject_cast<C *>(s->tableView(tag)->cellForRowAtIndexPath({0, row}));
    }
    // Callers wait for at least one search request before reading the last one.
    TestRequest lastSearch() const { return f.server->requests(path).last(); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        setSearchLaunch(*f.server);
        world = std::make_shared<SearchWorld>();
        // Ids 101-103 are magazines, 201-203 articles, 301-303 users and 401-403 special topics.
        // Later checks expect these exact ids in requests and pushed screens.
        for (int i = 1; i <= 3; ++i) {
            world->rows[1].append(magazineRow(100 + i));
            world->rows[2].append(articleRow(200 + i));
            world->rows[3].append(userRow(300 + i));
            world->rows[4].append(specialRow(400 + i));
        }
        QJsonArray actions;
        // Every action here uses its default parameter name, which the tests read back as "id".
        // The two special-topic actions below name theirs "sid".
        for (const char *rel : {"magazine.subscribe", "magazine.unsubscribe", "user.follow", "user.unfollow", "special.detail"})
            actions.append(searchAction(*f.server, rel, "POST"));
        actions.append(searchAction(*f.server, "special.subscribe", "POST", "sid"));
        actions.append(searchAction(*f.server, "special.unsubscribe", "POST", "sid"));
        world->actions = actions;
        serveSearch(*f.server, world);
        // Every toggle endpoint answers success with the same text by default. A refusal test
        // replaces a single reply.
        for (const char *p : {"/api.php/magazine/subscribe", "/api.php/magazine/unsubscribe", "/api.php/user/follow",
                              "/api.php/user/unfollow", "/api.php/special/subscribe", "/api.php/special/unsubscribe"})
            f.server->setJson(p, envelope(QJsonObject(), 1, 1, QStringLiteral("操作成功")));
    }
    void cleanup()
    {
        // 0 lifts the body size cap, so a cap set by one test does not carry into the next.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    // The keyword goes out without its blanks, encoded per value; only the special-topic list loads at first,
    // the others with the same keyword and their own type when their tab is chosen.
    void keywordAcrossTheFourLists()
    {
        auto *s = open();
        // All blanks are dropped, the inner one too: " 咖啡 a&b=c+d#e%f " goes out as
        // "咖啡a&b=c+d#e%f". The &, =, +, # and % come back inside the one keyword value rather than
        // splitting the query.
        const QString keyword = QStringLiteral("咖啡a&b=c+d#e%f");
        search(s, QStringLiteral(" 咖啡 a&b=c+d#e%f "));
        QVERIFY(waitFor(*f.server, path, 1));
        QCOMPARE(f.server->requestCount(path), 1);
        QCOMPARE(lastSearch().queryValue("keyword"), keyword);
        QCOMPARE(lastSearch().queryValue("type"), QString("4"));
        // With the world's default page size, the first page shows two of the three rows.
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
        // Tab index 0 is the special-topic list even though its table tag is 3. searchType,
        // checked below, is the list's type, one more than its tag.
        QCOMPARE(s->selectTabindex(), 0);

        const struct { const char *button; int tag; const char *type; } tabs[] = {
            {"huiye_btn_", 0, "1"}, {"wenzhang_btn_", 1, "2"}, {"user_btn_", 2, "3"}};
        // Counts the search requests expected so far; each newly chosen tab adds one.
        int n = 1;
        for (const auto &t : tabs) {
            tapTab(s, t.button);
            QVERIFY(waitFor(*f.server, path, ++n));
            QCOMPARE(lastSearch().queryValue("type"), QString(t.type));
            QCOMPARE(lastSearch().queryValue("keyword"), keyword);
            QTRY_COMPARE(rowCount(s->tableView(t.tag), QString(t.type)), 2);
            QCOMPARE(s->searchType(), t.tag + 1);
        }
        // A list that holds rows only reloads when chosen again.
        tapTab(s, "special_btn_");
        // No new request: the total stays at 4.
        QCOMPARE(f.server->requestCount(path), n);
        QCOMPARE(s->selectTabindex(), 0);
    }

    // A swipe of the pager selects and loads the list it comes to rest on.
    void swipingSelectsTheList()
    {
        auto *s = open(QStringLiteral("k"));
        QVERIFY(waitFor(*f.server, path, 1));
        auto *pager = f.find<UIScrollView>(s, "mainScrollView");
        // Dragging left by 60% of the screen width settles one page over, on tab index 1, which is
        // the magazine list of type 1.
        QCOMPARE(UI::tag(pager), 4001);
        pager->simulateDrag(QPointF(-UI::screenWidth() * 0.6, 0));
        QVERIFY(waitFor(*f.server, path, 2));
        QCOMPARE(lastSearch().queryValue("type"), QString("1"));
        QCOMPARE(s->selectTabindex(), 1);
        QVERIFY(f.find<UIButton>(s, "huiye_btn_")->isSelected());
        QVERIFY(!f.find<UIButton>(s, "special_btn_")->isSelected());
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 2);
    }

    void blankKeywordAsksForOne()
    {
        auto *s = open();
        search(s, QStringLiteral("   "));
        QVERIFY(settleSent());
        QVERIFY(f.said("请输入关键字"));
        QCOMPARE(f.server->requestCount(path), 0);
    }

    void openedWithTextSearchesAtOnce()
    {
        auto *s = open(QStringLiteral("书店"));
        QVERIFY(waitFor(*f.server, path, 1));
        QCOMPARE(lastSearch().queryValue("keyword"), QString("书店"));
        QCOMPARE(lastSearch().queryValue("type"), QString("4"));
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
    }

    // Loading more in one list uses that list's own next page, also after another list loaded last.
    void eachListPagesToItsEnd()
    {
        auto *s = open(QStringLiteral("k"));
        QVERIFY(waitFor(*f.server, path, 1));
        tapTab(s, "huiye_btn_");
        QVERIFY(waitFor(*f.server, path, 2));
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 2);

        // The special-topic list asks for its own page 2 with list and type 4, although the
        // magazine list loaded last. Its third and final row then arrives and it reaches its end,
        // while the magazine list does not.
        s->tableView(3)->launchLoadingMore();
        QVERIFY(waitFor(*f.server, path, 3));
        QCOMPARE(lastSearch().queryValue("list"), QString("4"));
        QCOMPARE(lastSearch().queryValue("page"), QString("2"));
        QCOMPARE(lastSearch().queryValue("type"), QString("4"));
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 3);
        QTRY_VERIFY(s->tableView(3)->reachedTheEnd());
        QVERIFY(!s->tableView(0)->reachedTheEnd());

        // The magazine list pages the same way, with list and type 1.
        s->tableView(0)->launchLoadingMore();
        QVERIFY(waitFor(*f.server, path, 4));
        QCOMPARE(lastSearch().queryValue("list"), QString("1"));
        QCOMPARE(lastSearch().queryValue("type"), QString("1"));
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 3);
        QTRY_VERIFY(s->tableView(0)->reachedTheEnd());
        // At its end a list sends nothing more.
        s->tableView(3)->launchLoadingMore();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(path), 4);
        // The refresh comes after any page the end could have asked for: the fifth request is it.
        s->tableView(3)->launchRefreshing();
        QVERIFY(waitFor(*f.server, path, 5));
        // A refresh carries no page value at all, and the count stays at five.
        QCOMPARE(f.server->requests(path).at(4).queryValue("page"), QString());
        QCOMPARE(f.server->requestCount(path), 5);
    }

    void emptyListShowsNoResultsUntilAnotherIsChosen()
    {
        // An empty special-topic list brings up the listNullView overlay with its no-results label
        // and marks the list as at its end.
        world->rows[4] = QJsonArray();
        auto *s = open(QStringLiteral("无"));
        QVERIFY(waitFor(*f.server, path, 1));
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = s->view()->findChild<QWidget *>("listNullView")));
        QVERIFY(overlay->findChildren<QLabel *>().size() > 0);
        bool found = false;
        for (QLabel *l : overlay->findChildren<QLabel *>())
            found |= l->text() == QStringLiteral("没有搜索结果");
        QVERIFY(found);
        QVERIFY(s->tableView(3)->reachedTheEnd());
        tapTab(s, "huiye_btn_");
        // Accepts either outcome once another tab is chosen: the overlay removed, or kept but
        // hidden.
        QTRY_VERIFY(!s->view()->findChild<QWidget *>("listNullView") ||
                    !UI::isVisibleInTree(s->view()->findChild<QWidget *>("listNullView")));
    }

    // A list refused as too large: its empty view says why until a pull loads it again.
    void tooLargeListSaysSoInTheEmptyView()
    {
        // A 64-byte cap refuses the reply. The overlay's first label then carries HttpClient's
        // too-large text and the list stays at zero rows.
        HttpClient::setMaxBodyBytes(64);
        auto *s = open(QStringLiteral("k"));
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = s->view()->findChild<QWidget *>("listNullView")));
        QCOMPARE(overlay->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(rowCount(s->tableView(3), "4"), 0);
        // With the cap lifted, a refresh loads two rows and the overlay is removed entirely, not
        // just hidden.
        HttpClient::setMaxBodyBytes(0);
        s->tableView(3)->launchRefreshing();
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
        QTRY_VERIFY(!s->view()->findChild<QWidget *>("listNullView"));
    }

    void refusedOrFailedSearchKeepsRows()
    {
        auto *s = open(QStringLiteral("k"));
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
        // Status 0 makes the server refuse with this info text. The screen shows the text, keeps
        // the two rows it had and stops refreshing.
        world->apiStatus = 0;
        world->info = QStringLiteral("搜索太频繁");
        s->tableView(3)->launchRefreshing();
        QVERIFY(waitFor(*f.server, path, 2));
        QTRY_VERIFY(f.said("搜索太频繁"));
        QCOMPARE(rowCount(s->tableView(3), "4"), 2);
        QVERIFY(!s->tableView(3)->isRefreshing());
        // Clears the shown texts so the next said check cannot match the earlier message.
        AccountsFixture::clearHuds();

        // This raw 500 reply takes the place of the world's answer for the search path.
        f.server->setReply(path, TestReply::raw("oops", "text/plain", 500));
        s->tableView(3)->launchRefreshing();
        QVERIFY(waitFor(*f.server, path, 3));
        QTRY_VERIFY(!s->tableView(3)->isRefreshing());
        QCOMPARE(rowCount(s->tableView(3), "4"), 2);
        // A refresh that failed in transport says so too, with the request road's text; the rows stay.
        QTRY_VERIFY(f.said("HTTP/1.1 500 Internal Server Error"));
    }

    void magazineSubscribeNeedsSignIn()
    {
        auto *s = open(QStringLiteral("k"));
        tapTab(s, "huiye_btn_");
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 2);
        // Signed out, the subscribe button still shows. Tapping it raises the loginGate alert, and
        // dismissing that alert sends nothing.
        auto *row = cellAt<BXSerchHuYeTableViewCell>(s, 0, 0);
        QVERIFY(row);
        QVERIFY(UI::isVisibleInTree(row->take_dingyue_btn_()));
        f.tap(row->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->objectName(), QString("loginGate"));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/subscribe"), 0);
    }

    void magazineSubscribeAndUnsubscribe()
    {
        f.signIn(42);
        // Row 103 carries the signed-in id 42. Row 102 starts out subscribed, as its unsubscribe
        // confirm below shows.
        world->rows[1] = QJsonArray{magazineRow(101), magazineRow(102, 900, 1), magazineRow(103, 42)};
        // A page size of 5 brings all three rows on the first page.
        world->pageSize = 5;
        auto *s = open(QStringLiteral("k"));
        tapTab(s, "huiye_btn_");
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 3);
        // One's own magazine offers no button.
        QVERIFY(!UI::isVisibleInTree(cellAt<BXSerchHuYeTableViewCell>(s, 0, 2)->take_dingyue_btn_()));

        f.tap(cellAt<BXSerchHuYeTableViewCell>(s, 0, 0)->take_dingyue_btn_());
        QVERIFY(waitFor(*f.server, "/api.php/magazine/subscribe", 1));
        // The magazine id goes out as the form field id.
        QCOMPARE(f.server->requests("/api.php/magazine/subscribe").first().formValue("id"), QString("101"));
        QTRY_COMPARE(cellAt<BXSerchHuYeTableViewCell>(s, 0, 0)->take_dingyue_btn_()->title(), QString("已订阅"));
        QTRY_VERIFY(f.said("操作成功"));

        // Unsubscribing asks first; "放弃" sends nothing, "确定" sends.
        f.tap(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("是否取消订阅"));
        QCOMPARE(UIAlertView::topAlert()->buttonTitles(), (QStringList{"放弃", "确定"}));
        // Button 0 ("放弃") drops the request; button 1 ("确定") sends it.
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/unsubscribe"), 0);
        f.tap(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->take_dingyue_btn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1, false);
        QVERIFY(waitFor(*f.server, "/api.php/magazine/unsubscribe", 1));
        QTRY_COMPARE(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->take_dingyue_btn_()->title(), QString("订阅"));

        // A refusal changes nothing and shows its text.
        AccountsFixture::clearHuds();
        // Row 102 is unsubscribed by now, so this tap tries to subscribe and meets the refusal.
        // Its title stays unchanged.
        f.server->setJson("/api.php/magazine/subscribe", envelope(QJsonObject(), 1, 0, QStringLiteral("订阅失败")));
        f.tap(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->take_dingyue_btn_());
        QVERIFY(waitFor(*f.server, "/api.php/magazine/subscribe", 2));
        QTRY_VERIFY(f.said("订阅失败"));
        QCOMPARE(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->take_dingyue_btn_()->title(), QString("订阅"));
    }

    void followFromUserRows()
    {
        // 302 follows both ways and 42 is the user signed in below; both are reflected in the
        // button titles the test checks.
        world->rows[3] = QJsonArray{userRow(301), userRow(302, 1, 1), userRow(42)};
        world->pageSize = 5;
        auto *s = open(QStringLiteral("k"));
        tapTab(s, "user_btn_");
        QTRY_COMPARE(rowCount(s->tableView(2), "3"), 3);
        // Signed out: the gate, nothing sent.
        f.tap(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->actionBtn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/user/follow"), 0);

        f.signIn(42);
        // Reloading rebinds the cells to the signed-in state, which hides the button on the user's
        // own row.
        s->tableView(2)->reloadData();
        QVERIFY(!UI::isVisibleInTree(cellAt<BXInterestOrFansTableCell>(s, 2, 2)->actionBtn_()));
        auto *first = cellAt<BXInterestOrFansTableCell>(s, 2, 0);
        QCOMPARE(first->actionBtn_()->currentTitle(), QString("关注"));
        f.tap(first->actionBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/user/follow", 1));
        QCOMPARE(f.server->requests("/api.php/user/follow").first().formValue("id"), QString("301"));
        QTRY_VERIFY(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->actionBtn_()->isSelected());
        // The model's following_status turns to 1 along with the button.
        QCOMPARE(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->user()->following_status().intValue(), 1);
        QCOMPARE(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->actionBtn_()->currentTitle(), QString("已关注"));

        // Mutual followers unfollow.
        QCOMPARE(cellAt<BXInterestOrFansTableCell>(s, 2, 1)->actionBtn_()->currentTitle(), QString("相互关注"));
        f.tap(cellAt<BXInterestOrFansTableCell>(s, 2, 1)->actionBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/user/unfollow", 1));
        QTRY_VERIFY(!cellAt<BXInterestOrFansTableCell>(s, 2, 1)->actionBtn_()->isSelected());

        // Without a follow action in the answer a tap sends nothing.
        world->actions = QJsonArray();
        // Request 3 is this refresh: the first two came from opening the screen and choosing the
        // user tab. Without actions in its answer, the later tap sends nothing, so follow plus
        // unfollow stays at one each.
        s->tableView(2)->launchRefreshing();
        QVERIFY(waitFor(*f.server, path, 3));
        f.tap(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->actionBtn_());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/user/unfollow") + f.server->requestCount("/api.php/user/follow"), 2);
    }

    // Special topics subscribe without sign-in; the parameter is named by the action.
    void specialSubscribeNamesItsParameter()
    {
        auto *s = open(QStringLiteral("k"));
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
        // Special topics need no sign-in. The topic id goes out as "sid", and the row model's
        // is_subscribed flag turns to 1.
        auto *row = cellAt<QVSpecialListCell>(s, 3, 0);
        QCOMPARE(row->subscribeBtn_()->currentTitle(), QString("订阅"));
        f.tap(row->subscribeBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/special/subscribe", 1));
        const TestRequest r = f.server->requests("/api.php/special/subscribe").first();
        QCOMPARE(r.formValue("sid"), QString("401"));
        QTRY_VERIFY(cellAt<QVSpecialListCell>(s, 3, 0)->subscribeBtn_()->isSelected());
        QCOMPARE(cellAt<QVSpecialListCell>(s, 3, 0)->subscribeBtn_()->currentTitle(), QString("已订阅"));
        QCOMPARE(cellAt<QVSpecialListCell>(s, 3, 0)->model()->fieldNumber("is_subscribed").intValue(), 1);
        f.tap(cellAt<QVSpecialListCell>(s, 3, 0)->subscribeBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/special/unsubscribe", 1));
        QTRY_VERIFY(!cellAt<QVSpecialListCell>(s, 3, 0)->subscribeBtn_()->isSelected());
    }

    void rowsOpenTheirScreens()
    {
        auto *s = open(QStringLiteral("k"));
        QTRY_COMPARE(rowCount(s->tableView(3), "4"), 2);
        // Row 1 is topic 402. Its details screen gets an action whose href begins with the
        // special.detail URL and carries id=402.
        s->tableViewDidSelectRowAtIndexPath(s->tableView(3), {0, 1});
        f.settle();
        auto *special = qobject_cast<QVSpecialDetailsController *>(f.top());
        QVERIFY(special);
        QVERIFY(special->action());
        QVERIFY(special->action()->href().startsWith(f.server->url("/api.php/special/detail")));
        QCOMPARE(QUrlQuery(QUrl(special->action()->href())).queryItemValue("id"), QString("402"));
        f.nav->popViewController(false);
        f.settle();

        tapTab(s, "huiye_btn_");
        QTRY_COMPARE(rowCount(s->tableView(0), "1"), 2);
        // The list button of magazine 102 opens its cover screen, with is_backRootView left false.
        f.tap(cellAt<BXSerchHuYeTableViewCell>(s, 0, 1)->list_btn_());
        f.settle();
        auto *mag = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(mag);
        QCOMPARE(mag->params().value("id").toString(), QString("102"));
        QVERIFY(!mag->is_backRootView());
        f.nav->popViewController(false);
        f.settle();

        tapTab(s, "wenzhang_btn_");
        QTRY_COMPARE(rowCount(s->tableView(1), "2"), 2);
        // Article 201 opens with the url and the source magazine title taken from its row.
        f.tap(cellAt<BXSearchArticleTableCell>(s, 1, 0)->list_btn_());
        f.settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QString("201"));
        QCOMPARE(article->url(), QString("https://example.com/a/201"));
        QCOMPARE(article->magazineTitle(), QString("来源荟页"));
        f.nav->popViewController(false);
        f.settle();

        tapTab(s, "user_btn_");
        QTRY_COMPARE(rowCount(s->tableView(2), "3"), 2);
        // Tapping the user name opens that user's visitor home, whose action has rel user.home.
        QTest::mouseClick(cellAt<BXInterestOrFansTableCell>(s, 2, 0)->userName_(), Qt::LeftButton);
        f.settle();
        auto *home = qobject_cast<BXFangKeMineViewController *>(f.top());
        QVERIFY(home);
        QCOMPARE(home->bxUser()->base_id().intValue(), 301);
        QVERIFY(home->m_action());
        QCOMPARE(home->m_action()->rel(), QString("user.home"));
    }

    // Tapping one's own user row goes to the my-magazines tab and leaves the search screen.
    void ownUserRowJumpsToMyMagazines()
    {
        f.signIn(42);
        world->rows[3] = QJsonArray{userRow(42)};
        QList<UIViewController *> navs;
        // Five tabs, so that index 3 exists to jump to. The search screen is pushed inside tab 1's
        // navigation.
        for (int i = 0; i < 5; ++i) {
            auto *nav = new UINavigationController(new BXCustomViewController());
            nav->setNavigationBarHidden(true);
            navs << nav;
        }
        auto *tabs = new BXTabBarController();
        tabs->setViewControllers(navs);
        f.window->setRootViewController(tabs);
        tabs->setSelectedIndex(1);
        auto *nav1 = qobject_cast<UINavigationController *>(navs[1]);
        auto *s = new BXSearchViewController();
        s->setSearchText(QStringLiteral("me"));
        nav1->pushViewController(s, false);
        // Events and a layout pass let the pushed screen load and send its first search.
        QCoreApplication::processEvents();
        s->layoutPass();
        QVERIFY(waitFor(*f.server, path, 1));
        tapTab(s, "user_btn_");
        QTRY_COMPARE(rowCount(s->tableView(2), "3"), 1);
        // Choosing one's own row selects tab 3 and pops tab 1 back to its root screen.
        s->tableViewDidSelectRowAtIndexPath(s->tableView(2), {0, 0});
        QTRY_COMPARE(tabs->selectedIndex(), 3);
        QTRY_COMPARE(nav1->viewControllers().size(), 1);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
