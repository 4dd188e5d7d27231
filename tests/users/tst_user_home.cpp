/*
 * Drives the visited-user home screen, BXFangKeMineViewController, against a fake server built
 * from `world`. init fills `world` and hands it to serveUsers. A slot may change `world` before
 * open() to shape the first answer, or after it to shape the next load, as the reload tests do.
 * open() pushes the screen and blocks until one more user.home request is answered. Checks then
 * read named child widgets, table rows, the server's request log and the fixture's record of brief
 * messages and log lines.
 */
#include "tests/support/ClientAnswers.h"
#include "tests/users/UsersFixture.h"

#include "Platform/Services/AnalyticsClient.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"
#include "Source/Core/Visitor/UI/BXUserMagazineRow.h"

// Another user's home page: what it shows, follow and unfollow, magazine
// subscriptions and the ways to the user's lists.
class TestUserHome : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Shared with the fake server through serveUsers, so edits made during a test change what
    // later requests return; init replaces it for each test.
    std::shared_ptr<UsersWorld> world;

    // Takes the action whose rel is "user.home" from the launch data and gives the screen only a
    // user id. Requests are counted before the push, so waitFor(before + 1) waits for this
    // screen's own load and not an earlier one.
    BXFangKeMineViewController *open(int id = 7)
    {
        auto *s = new BXFangKeMineViewController();
        const BXLunchPtr launch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        s->setM_action(BXApiHelper::actionWithRel("user.home", launch->actions()));
        s->setBxUser(BXUser::fromJson(QJsonObject{{"id", id}}));
        const int before = f.server->requestCount("/api.php/user/home");
        f.push(s);
        // QVERIFY returns from the function it sits in, which cannot compile in a function
        // returning a pointer; the lambda gives it a void function to leave, and open still
        // returns the screen.
        [&] { QVERIFY(waitFor(before + 1)); }();
        // Lets layout and any follow-up events run, so callers see the page as drawn.
        f.settle();
        return s;
    }
    // Passes once requestsAnswered reports n answers on path; the default path is the home page,
    // so bare calls count home loads.
    bool waitFor(int n, const QString &path = "/api.php/user/home") { return requestsAnswered(*f.server, path, n); }
    // Reads the countLabel inside the named header cell; both widgets must exist.
    static QString count(BXFangKeMineViewController *s, const char *cell)
    {
        return s->view()->findChild<QWidget *>(cell)->findChild<UILabel *>("countLabel")->text();
    }
    BXUserMagazineRow *magazineRow(BXFangKeMineViewController *s, int row)
    {
        // Forces layout so the row's cell exists before it is asked for; the index is {section 0,
        // row}, and qobject_cast gives null for a cell of another type.
        s->tableView()->layoutIfNeeded();
        return qobject_cast<BXUserMagazineRow *>(s->tableView()->cellForRowAtIndexPath({0, row}));
    }

private Q_SLOTS:
    // Each test starts signed out with user 7 as the home user and two magazines. The first is
    // unsubscribed and the second subscribed, which sets the two buttons' selected states checked
    // later.
    void init()
    {
        f.setUp();
        world = std::make_shared<UsersWorld>();
        world->homeUser = person(7, 0, 0, 1);
        world->magazines = QJsonArray{QJsonObject{{"id", 71}, {"title", "城市观察"}, {"is_subscribed", 0}},
                                      QJsonObject{{"id", 72}, {"title", "咖啡与书"}, {"is_subscribed", 1}}};
        serveUsers(*f.server, world);
        setUsersLaunch(*f.server);
        // Analytics state is reset so counts from one test do not carry into the next.
        AnalyticsClient::resetForTests();
    }
    void cleanup()
    {
        // Alerts left by the login gate or the unsubscribe question are closed with button 0
        // before teardown.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void showsTheUserAndTheirMagazines()
    {
        // Signed in as 1001, not the home user, so the follow button is shown.
        f.signIn(1001);
        auto *s = open();
        QCOMPARE(f.server->lastRequest().queryValue("id"), QString("7"));
        QCOMPARE(s->view()->findChild<UILabel *>("nameLabel")->text(), QString("用户7"));
        QCOMPARE(s->view()->findChild<UILabel *>("desLabel")->text(), QString("简介7"));
        // Order is the header cells: magazines, articles, subscriptions, following, fans.
        QCOMPARE((QStringList{count(s, "huiyeCell"), count(s, "wenzhangCell"), count(s, "dingyueCell"), count(s, "guanzhuCell"),
                              count(s, "fensiCell")}),
                 (QStringList{"3", "12", "4", "5", "6"}));
        QVERIFY(!s->view()->findChild<QWidget *>("icon_V")->isHidden());
        QCOMPARE(rowsIn(s->tableView(), "1"), 2);
        QCOMPARE(magazineRow(s, 0)->titleLabel_()->text(), QString("城市观察"));
        QVERIFY(!magazineRow(s, 0)->dingyueBtn_()->isSelected());
        QVERIFY(magazineRow(s, 1)->dingyueBtn_()->isSelected());
        QVERIFY(!s->followButton()->isHidden());
        QCOMPARE(s->followButton()->currentTitle(), QString("关注"));
        // The header sits over the table; nothing is cut at the narrow screen.
        QVERIFY(UI::frame(s->tableView()).top() >= UI::frame(s->view()->findChild<QWidget *>("headerView")).bottom() - 0.5);
    }

    // A list whose answer is refused as too large says so in its empty view; the next load brings the
    // rows and takes the empty view away.
    void tooLargeAnswerSaysSoInTheEmptyView_data()
    {
        // Only the following and article lists get rows here.
        QTest::addColumn<QString>("list");
        QTest::newRow("following") << "user.following";
        QTest::newRow("articles") << "user.article";
    }
    void tooLargeAnswerSaysSoInTheEmptyView()
    {
        QFETCH(QString, list);
        // Twelve extra users and four date groups make the answers large enough that the 512-byte
        // body cap below refuses them.
        for (int i = 0; i < 12; ++i)
            world->users.append(person(800 + i));
        world->groups = dateGroups(4);
        HttpClient::setMaxBodyBytes(512);
        BXCustomViewController *s = nullptr;
        UIPullingTableView *table = nullptr;
        std::function<void()> load;
        if (list == "user.home") {
            auto *home = new BXFangKeMineViewController();
            home->setM_action(BXApiHelper::actionWithRel("user.home", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
            home->setBxUser(BXUser::fromJson(QJsonObject{{"id", 7}}));
            s = f.push(home);
            table = home->tableView();
            load = [home] { home->LoadFangkeData(); };
        } else {
            // The article list is asked for user 7 through an "id=7" query; the following list is
            // sent no query.
            const QJsonObject action = usersAction(*f.server, list, "GET", list == "user.article" ? "id=7" : QString());
            if (list == "user.article") {
                auto *articles = new BXMyArticleListViewController();
                articles->setM_action(BXAction::fromJson(action));
                s = f.push(articles);
                table = articles->tableView();
            } else {
                auto *follows = new BXInterestOrFansViewController();
                follows->setM_action(BXAction::fromJson(action));
                s = f.push(follows);
                table = follows->tableView();
            }
            // The list screens load again through their pull-to-refresh start; tooLargeThenLoaded
            // calls this for the second load.
            load = [table] { table->launchRefreshing(); };
        }
        f.tooLargeThenLoaded(s, table, load);
    }

    // A page whose first answer never came says why once, in the load-failed view (neither the
    // list's empty view nor a brief message beside it); its button loads the page.
    void aPageThatNeverCameSaysWhyOnce_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("why");
        QTest::newRow("too large") << true << HttpClient::tooLargeText();
        QTest::newRow("connection dropped") << false << "网络连接失败，请检查网络";
    }
    void aPageThatNeverCameSaysWhyOnce()
    {
        QFETCH(bool, tooLarge);
        QFETCH(QString, why);
        for (int i = 0; i < 12; ++i)
            world->users.append(person(800 + i));
        if (tooLarge)
            HttpClient::setMaxBodyBytes(512);
        else
            f.server->failFirst("/api.php/user/home", 100000, TestReply::drop());
        auto *home = new BXFangKeMineViewController();
        home->setM_action(BXApiHelper::actionWithRel("user.home", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
        home->setBxUser(BXUser::fromJson(QJsonObject{{"id", 7}}));
        f.push(home);
        QWidget *failed = nullptr;
        // The assignment inside the retried condition leaves `failed` pointing at the view once it
        // appears.
        QTRY_VERIFY((failed = home->view()->findChild<QWidget *>("httpErrorView")) && UI::isVisibleInTree(failed));
        QCOMPARE(failed->findChild<UILabel *>("httpErrorLabel")->text(), why);
        f.settle();
        // No empty-list text, and just below no brief message with the same words: the reason is
        // shown only in the load-failed view.
        QCOMPARE(f.placeholder(home), QString());
        QVERIFY2(!f.huds->seen.contains(why), qPrintable(f.huds->seen.join('|')));

        // The cap is set to 0 and the drop count to 0 before the tap, so the reload's answer
        // arrives, as the row check expects.
        HttpClient::setMaxBodyBytes(0);
        f.server->failFirst("/api.php/user/home", 0);
        f.tap(failed->findChild<UIButton *>("reloadButton"));
        QTRY_VERIFY(f.rowCount(home->tableView()) > 0);
        // After a good load the load-failed view is gone from the tree, not just hidden.
        QVERIFY(!home->view()->findChild<QWidget *>("httpErrorView"));
        QCOMPARE(f.placeholder(home), QString());
    }

    void ownPageHasNoFollowButton()
    {
        // The home user is the signed-in user, so the page is the user's own.
        world->homeUser = person(1001);
        f.signIn(1001);
        auto *s = open(1001);
        QVERIFY(s->followButton()->isHidden());
    }

    // The signed-in user's own magazines have no subscribe button; another's keep it.
    void ownMagazinesHaveNoSubscribeButton()
    {
        world->homeUser = person(1001);
        // Magazine 81 belongs to 1001, given as a number; 82 belongs to "7", given as a string.
        world->magazines = QJsonArray{QJsonObject{{"id", 81}, {"title", "我的荟页"}, {"user_id", 1001},
                                                  {"description", "第一行\n第二行\n第三行"}},
                                      QJsonObject{{"id", 82}, {"title", "别人的"}, {"user_id", "7"}}};
        f.signIn(1001);
        auto *s = open(1001);
        // Retried because the rows may arrive after open returns.
        QTRY_COMPARE(rowsIn(s->tableView(), "1"), 2);
        QVERIFY(magazineRow(s, 0)->dingyueBtn_()->isHidden());
        QVERIFY(!magazineRow(s, 1)->dingyueBtn_()->isHidden());
        // A description of several lines shows its first, cut, over the counts.
        QCOMPARE(magazineRow(s, 0)->findChild<UILabel *>("desLabel_")->visibleText(), QString("第一行…"));
    }

    void signedOutFollowShowsTheLoginGate()
    {
        // Not signed in: tapping follow raises one alert and sends no follow request.
        auto *s = open();
        QVERIFY(!s->followButton()->isHidden());
        f.tap(s->followButton());
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        QCOMPARE(f.server->requestCount("/api.php/user/follow"), 0);
    }

    void followAndUnfollow_data()
    {
        QTest::addColumn<int>("follower");
        QTest::addColumn<int>("following");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("fans");
        // Each row gives the served relation, the title before the tap, the request sent, the
        // title after and the fans count expected after the tap. Following gives 7 and unfollowing
        // 5, one on either side of the count the page starts from.
        QTest::newRow("neither") << 0 << 0 << "关注" << "/api.php/user/follow" << "已关注" << "7";
        QTest::newRow("follows me") << 1 << 0 << "关注" << "/api.php/user/follow" << "相互关注" << "7";
        QTest::newRow("mutual") << 1 << 1 << "相互关注" << "/api.php/user/unfollow" << "关注" << "5";
        QTest::newRow("I follow") << 0 << 1 << "已关注" << "/api.php/user/unfollow" << "关注" << "5";
    }
    void followAndUnfollow()
    {
        QFETCH(int, follower);
        QFETCH(int, following);
        QFETCH(QString, before);
        QFETCH(QString, path);
        QFETCH(QString, after);
        QFETCH(QString, fans);
        // Argument order is following then follower, the reverse of the data columns.
        world->homeUser = person(7, following, follower);
        // The server's message for the toggle; f.said checks that it was shown.
        world->toggleInfo = "好的";
        f.signIn(1001);
        auto *s = open();
        QCOMPARE(s->followButton()->currentTitle(), before);
        f.tap(s->followButton());
        QVERIFY(waitFor(1, path));
        QCOMPARE(requestValue(f.server->lastRequest(), "id"), QString("7"));
        QTRY_COMPARE(s->followButton()->currentTitle(), after);
        QVERIFY(f.said("好的"));
        // The fans count follows the button at once.
        QCOMPARE(count(s, "fensiCell"), fans);
    }

    void refusedFollowKeepsTheButton()
    {
        // A status of 0 refuses the follow; the server's text is shown and the title stays "关注".
        world->toggleStatus = 0;
        world->toggleInfo = "对方已设置隐私，无法关注";
        f.signIn(1001);
        auto *s = open();
        f.tap(s->followButton());
        QVERIFY(waitFor(1, "/api.php/user/follow"));
        QTRY_VERIFY(f.said("对方已设置隐私，无法关注"));
        QCOMPARE(s->followButton()->currentTitle(), QString("关注"));
    }

    void unknownStatusDoesNothing()
    {
        // A following value of 2 is neither state, so a tap sends neither request and keeps the
        // title.
        world->homeUser = person(7, 2, 0);
        f.signIn(1001);
        auto *s = open();
        const QString title = s->followButton()->currentTitle();
        f.tap(s->followButton());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/user/follow") + f.server->requestCount("/api.php/user/unfollow"), 0);
        QCOMPARE(s->followButton()->currentTitle(), title);
    }

    void missingFollowActionEndsInNetworkError()
    {
        // Without a user.follow action in the home answer, the tap ends in "网络异常" and the title is
        // unchanged.
        world->homeRels.removeAll("user.follow");
        f.signIn(1001);
        auto *s = open();
        f.tap(s->followButton());
        QTRY_VERIFY(f.said("网络异常"));
        QCOMPARE(s->followButton()->currentTitle(), QString("关注"));
    }

    void subscribeAndUnsubscribe()
    {
        f.signIn(1001);
        auto *s = open();
        // Row 0 is magazine 71, unsubscribed, so the tap subscribes with id 71.
        f.tap(magazineRow(s, 0)->dingyueBtn_());
        QVERIFY(waitFor(1, "/api.php/magazine/subscribe"));
        QCOMPARE(requestValue(f.server->lastRequest(), "id"), QString("71"));
        QTRY_VERIFY(magazineRow(s, 0)->dingyueBtn_()->isSelected());
        // Unsubscribing asks first; "放弃" sends nothing, "确定" sends.
        f.tap(magazineRow(s, 1)->dingyueBtn_());
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        QCOMPARE(UIAlertView::visibleAlerts().first()->message(), QString("是否取消订阅"));
        // Button 0 declines, so no unsubscribe request is sent; button 1 below confirms.
        UIAlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(0, false);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/unsubscribe"), 0);
        f.tap(magazineRow(s, 1)->dingyueBtn_());
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        UIAlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(1, false);
        QVERIFY(waitFor(1, "/api.php/magazine/unsubscribe"));
        QTRY_VERIFY(!magazineRow(s, 1)->dingyueBtn_()->isSelected());
    }

    // Not signed in: a subscribe tap raises the login alert and sends nothing.
    void signedOutSubscribeShowsTheLoginGate()
    {
        auto *s = open();
        f.tap(magazineRow(s, 0)->dingyueBtn_());
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        QCOMPARE(f.server->requestCount("/api.php/magazine/subscribe"), 0);
    }

    void rowOpensTheMagazine()
    {
        auto *s = open();
        // The row's list button opens the cover of magazine 71.
        f.tap(magazineRow(s, 0)->listBtn_());
        f.settle();
        auto *cover = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(cover);
        QCOMPARE(cover->params().value("id").toString(), QString("71"));
    }

    void headerButtonsOpenTheLists_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("following") << "guanzhuCellButton" << "TA的关注";
        QTest::newRow("fans") << "fensiCellButton" << "TA的粉丝";
    }
    void headerButtonsOpenTheLists()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        auto *s = open();
        f.tap(s->view()->findChild<UIButton *>(button));
        f.settle();
        auto *list = qobject_cast<BXInterestOrFansViewController *>(f.top());
        QVERIFY(list);
        QCOMPARE(list->titleString(), title);
        // Coming back loads the whole page again.
        const int before = f.server->requestCount("/api.php/user/home");
        f.nav->popViewController(false);
        f.settle();
        QVERIFY(waitFor(before + 1));
    }

    void articlesButtonOpensTheArticleList()
    {
        auto *s = open();
        f.tap(s->view()->findChild<UIButton *>("wenzhangCellButton"));
        f.settle();
        QVERIFY(qobject_cast<BXMyArticleListViewController *>(f.top()));
    }

    void missingListActionOpensNothing()
    {
        // Without the user.following action the tap opens nothing, but the log still records the
        // click.
        world->homeRels.removeAll("user.following");
        auto *s = open();
        f.tap(s->view()->findChild<UIButton *>("guanzhuCellButton"));
        f.settle();
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        QVERIFY(f.log.contains("关注点击"));
    }

    void emptyMagazineListKeepsEarlierRows()
    {
        auto *s = open();
        QCOMPARE(rowsIn(s->tableView(), "1"), 2);
        // An empty magazine list on reload empties the model but leaves the two rows drawn.
        world->magazines = QJsonArray();
        s->LoadFangkeData();
        QVERIFY(waitFor(2));
        QTRY_VERIFY(s->bxMyHomeModel() && s->bxMyHomeModel()->magazine_list().isEmpty());
        QCOMPARE(rowsIn(s->tableView(), "1"), 2);
    }

    void refusedPageKeepsWhatIsShown()
    {
        auto *s = open();
        // A home status of 0 refuses the reload; the name and rows from the first load stay.
        world->homeStatus = 0;
        s->LoadFangkeData();
        QVERIFY(waitFor(2));
        QCOMPARE(rowsIn(s->tableView(), "1"), 2);
        QCOMPARE(s->view()->findChild<UILabel *>("nameLabel")->text(), QString("用户7"));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestUserHome)
#include "tst_user_home.moc"
