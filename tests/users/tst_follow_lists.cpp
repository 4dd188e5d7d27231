/*
 * Tests the following and fans lists of BXInterestOrFansViewController against serveUsers with 23
 * users. Each test opens a list through open, which waits for the first page and settles, then
 * drives the table by its loading calls, button taps or row selection. It checks both the cells
 * and the requests the loopback service recorded. Between requests the world's fields are changed
 * so that later answers come back empty, failing or refused.
 */
#include "tests/support/ClientAnswers.h"
#include "tests/users/UsersFixture.h"

#include "Platform/UI/UIImage.h"

#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"

// The following and fans lists: paging, the follow button's three looks and its
// toggles, refusals and failures, an empty refresh after a full page (the rows stay), and rows
// that open the user's home page.
class TestFollowLists : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Shared with the handlers installed in init, so a test's changes reach later answers.
    std::shared_ptr<UsersWorld> world;

    BXInterestOrFansViewController *open(const QString &path = "/api.php/user/following", const QString &title = "TA的关注")
    {
        auto *s = new BXInterestOrFansViewController();
        s->setTitleString(title);
        s->setM_action(BXAction::fromJson(QJsonObject{{"rel", "user.following"}, {"method", "GET"}, {"href", f.server->url(path)}}));
        f.push(s);
        // QVERIFY returns from its function on failure, which a function returning a pointer
        // cannot do, so it runs inside a lambda; a failed wait is still recorded.
        [&] { QVERIFY(waitFor(path, 1)); }();
        f.settle();
        return s;
    }
    bool waitFor(const QString &path, int n) { return requestsAnswered(*f.server, path, n); }
    static BXInterestOrFansTableCell *row(BXInterestOrFansViewController *s, int r)
    {
        // Scrolling the row to the middle and laying out first gives the table a cell for that row
        // before it is asked for.
        s->tableView()->scrollToRowAtIndexPath({0, r}, UITableView::ScrollPosition::Middle, false);
        s->tableView()->layoutIfNeeded();
        QCoreApplication::processEvents();
        return qobject_cast<BXInterestOrFansTableCell *>(s->tableView()->cellForRowAtIndexPath({0, r}));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        world = std::make_shared<UsersWorld>();
        // Row i is followed unless i % 3 == 0, follows back when i % 3 == 2, and only row 1 has
        // title 1: row 0 is neither, row 2 is mutual, row 3 is neither and row 4 is followed only.
        for (int i = 0; i < 23; ++i)
            world->users.append(person(800 + i, i % 3 == 0 ? 0 : 1, i % 3 == 2 ? 1 : 0, i == 1 ? 1 : 0));
        serveUsers(*f.server, world);
        setUsersLaunch(*f.server);
    }
    void cleanup() { f.tearDown(); }

    void pagesAppendUntilTheEnd()
    {
        auto *s = open();
        QCOMPARE(s->m_viewNaviBar() != nullptr, true);
        // Pages of ten over 23 users give 10, then 20, then 23 rows, and the third page carries no
        // next_page.
        QCOMPARE(rowsIn(s->tableView(), "1"), 10);
        QVERIFY(!s->tableView()->reachedTheEnd());
        s->tableView()->launchLoadingMore();
        QVERIFY(waitFor("/api.php/user/following", 2));
        QCOMPARE(f.server->lastRequest().queryValue("page"), QString("2"));
        QTRY_COMPARE(rowsIn(s->tableView(), "1"), 20);
        s->tableView()->launchLoadingMore();
        QVERIFY(waitFor("/api.php/user/following", 3));
        QTRY_COMPARE(rowsIn(s->tableView(), "1"), 23);
        QVERIFY(s->tableView()->reachedTheEnd());
        // The end reached: no further request. A pull-down comes after any page the end could have asked for.
        s->tableView()->launchLoadingMore();
        QVERIFY(settleSent());
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor("/api.php/user/following", 4));
        QCOMPARE(f.server->requestCount("/api.php/user/following"), 4);
        // The refresh asks for the first page with no page parameter.
        QCOMPARE(f.server->lastRequest().queryValue("page"), QString());
    }

    void buttonLooks()
    {
        // Signed in as 801, the user of row 1, whose title of 1 shows the V icon.
        f.signIn(801);
        auto *s = open();
        BXInterestOrFansTableCell *notFollowed = row(s, 0);
        QVERIFY(!notFollowed->actionBtn_()->isSelected());
        QCOMPARE(notFollowed->actionBtn_()->currentTitle(), QString("关注"));
        QVERIFY(row(s, 1)->actionBtn_()->isHidden()); // one's own row
        QVERIFY(!row(s, 1)->icon_V()->isHidden());
        QVERIFY(row(s, 2)->actionBtn_()->isSelected());
        QCOMPARE(row(s, 2)->actionBtn_()->currentTitle(), QString("相互关注"));
        QVERIFY(row(s, 4)->actionBtn_()->isSelected());
        QCOMPARE(row(s, 4)->actionBtn_()->currentTitle(), QString("已关注"));
        QVERIFY(row(s, 4)->icon_V()->isHidden());
        // Both button images must resolve to something other than a placeholder.
        for (const char *name : {"icon_user_follow_btn", "icon_user_guanzhu_btn"})
            QVERIFY(!UIImage::isPlaceholder(UIImage::named(QString::fromLatin1(name))));
    }

    void followTogglesTheButton_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("selected");
        QTest::newRow("follow") << 0 << "/api.php/user/follow" << "已关注" << true;
        // This row's after and selected values are replaced in the test once row 3 is made to
        // follow back.
        QTest::newRow("follow one who follows me") << 3 << "/api.php/user/follow" << "关注" << false;
        QTest::newRow("unfollow mutual") << 2 << "/api.php/user/unfollow" << "关注" << false;
    }
    void followTogglesTheButton()
    {
        QFETCH(int, row);
        QFETCH(QString, path);
        QFETCH(QString, after);
        QFETCH(bool, selected);
        // Signed out on purpose: the lists make no sign-in test; the server decides.
        auto *s = open();
        if (row == 3) {
            // Row 3 is not followed and does not follow back; make it follow back.
            auto u = std::dynamic_pointer_cast<BXUser>(PullingTable(s->tableView()).getDataAryInSectionTag("1")->at(3));
            u->setFollower_status(1);
            after = "相互关注";
            selected = true;
            // Reloads so the cell is rebuilt from the changed record before the tap.
            s->tableView()->reloadData();
        }
        f.tap(this->row(s, row)->actionBtn_());
        QVERIFY(waitFor(path, 1));
        // Ids start at 800, so the request must name the row's own user.
        QCOMPARE(requestValue(f.server->lastRequest(), "id"), QString::number(800 + row));
        QTRY_COMPARE(this->row(s, row)->actionBtn_()->isSelected(), selected);
        QCOMPARE(this->row(s, row)->actionBtn_()->currentTitle(), after);
        // The record follows the button, so a reused row shows the same.
        auto u = std::dynamic_pointer_cast<BXUser>(PullingTable(s->tableView()).getDataAryInSectionTag("1")->at(row));
        QCOMPARE(u->following_status().longLongValue(), selected ? 1 : 0);
    }

    void refusedAndFailedToggles_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        // A status of 0 leaves the button unselected and a status of 1 selects it; both show the
        // server's info.
        QTest::newRow("refused") << 0 << "对方已设置隐私，无法关注";
        QTest::newRow("accepted with a note") << 1 << "关注成功";
    }
    void refusedAndFailedToggles()
    {
        QFETCH(int, status);
        QFETCH(QString, info);
        world->toggleStatus = status;
        world->toggleInfo = info;
        auto *s = open();
        f.tap(row(s, 0)->actionBtn_());
        QVERIFY(waitFor("/api.php/user/follow", 1));
        QTRY_VERIFY(f.said(info));
        QCOMPARE(row(s, 0)->actionBtn_()->isSelected(), status == 1);
    }

    void emptyRefreshAfterAFullPageKeepsTheRows()
    {
        auto *s = open();
        QCOMPARE(rowsIn(s->tableView(), "1"), 10);
        // The next answer has no rows and no next_page, so the refresh comes back empty and also
        // ends paging.
        world->listEmpty = true;
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor("/api.php/user/following", 2));
        QTRY_VERIFY(s->tableView()->reachedTheEnd());
        QTRY_VERIFY(!s->tableView()->isRefreshing());
        QCOMPARE(rowsIn(s->tableView(), "1"), 10);
        // The empty-list label may exist but must not be visible.
        for (QLabel *l : s->view()->findChildren<QLabel *>())
            QVERIFY(l->text() != "暂无数据" || !l->isVisible());
    }

    void serverFailureKeepsTheRows()
    {
        auto *s = open();
        // The next answer carries 0 in the envelope's second slot with the info 服务繁忙.
        world->listSys = 0;
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor("/api.php/user/following", 2));
        QTRY_VERIFY(f.said("服务繁忙"));
        QCOMPARE(rowsIn(s->tableView(), "1"), 10);
        QVERIFY(!s->tableView()->isRefreshing());
    }

    void fansListAndRowTap()
    {
        auto *s = open("/api.php/user/follower", "TA的粉丝");
        QCOMPARE(s->titleString(), QString("TA的粉丝"));
        QCOMPARE(rowsIn(s->tableView(), "1"), 10);
        // Row 2 holds user 802, whose home page opens and asks user/home with that id.
        s->tableViewDidSelectRowAtIndexPath(s->tableView(), {0, 2});
        f.settle();
        auto *home = qobject_cast<BXFangKeMineViewController *>(f.top());
        QVERIFY(home);
        QCOMPARE(home->bxUser()->base_id().longLongValue(), 802);
        QVERIFY(waitFor("/api.php/user/home", 1));
        QCOMPARE(f.server->lastRequest().queryValue("id"), QString("802"));
    }
};

QTEST_MAIN(TestFollowLists)
#include "tst_follow_lists.moc"
