/*
 * Tests BXMyArticleListViewController's article list for user 7 against serveUsers with five date
 * groups of three articles each. open sets the list's action to user/article with id=7, pushes the
 * screen and waits for the first page. Tests then page and refresh the table, type a keyword,
 * swipe rows with dragBy to open their menus and press the menu buttons. They check section tags,
 * visible alerts, the empty-list label and the ids the loopback service received.
 */
#include "tests/support/ClientAnswers.h"
#include "tests/users/UsersFixture.h"

#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

// A user's article list: date groups page by page, the keyword filter, one open
// menu across all groups, collect, share and report.
class TestUserArticles : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    std::shared_ptr<UsersWorld> world;
    const QString path = "/api.php/user/article";

    BXMyArticleListViewController *open()
    {
        auto *s = new BXMyArticleListViewController();
        // The list request carries id=7; the handler ignores the id, but its next_page links
        // repeat it.
        s->setM_action(BXAction::fromJson(QJsonObject{{"rel", "user.article"}, {"method", "GET"}, {"href", f.server->url(path + "?id=7")}}));
        f.push(s);
        [&] { QVERIFY(waitFor(path, 1)); }();
        f.settle();
        return s;
    }
    bool waitFor(const QString &p, int n) { return requestsAnswered(*f.server, p, n); }
    // Works like the follow list's row lookup, with a section added because articles sit in date
    // groups.
    static BXMyWenZhangTableViewCell *row(BXMyArticleListViewController *s, int section, int r)
    {
        s->tableView()->scrollToRowAtIndexPath({section, r}, UITableView::ScrollPosition::Middle, false);
        s->tableView()->layoutIfNeeded();
        QCoreApplication::processEvents();
        return qobject_cast<BXMyWenZhangTableViewCell *>(s->tableView()->cellForRowAtIndexPath({section, r}));
    }
    static bool overlayShown(BXMyArticleListViewController *s)
    {
        for (QLabel *l : s->view()->findChildren<QLabel *>())
            if (l->text() == "暂无数据" && l->isVisible())
                return true;
        return false;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        world = std::make_shared<UsersWorld>();
        // Five groups, ids 100–114, fill page 1 with three groups and page 2 with two.
        world->groups = dateGroups(5);
        // Magazine 31 is first in the list, and the collect test expects it after confirming the
        // picker unchanged.
        world->myMagazines = QJsonArray{QJsonObject{{"id", 31}, {"title", "我的荟页"}}, QJsonObject{{"id", 32}, {"title", "随手收藏"}}};
        serveUsers(*f.server, world);
        setUsersLaunch(*f.server);
    }
    void cleanup()
    {
        // Answers any alert left open with button 1, the answer the input tests read as 取消, so a
        // leftover alert neither sends a report nor joins the next test's alert count.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(1, false);
        f.tearDown();
    }

    void groupsPageByPage()
    {
        auto *s = open();
        QCOMPARE(f.server->lastRequest().queryValue("keyword"), QString());
        // Section tags count from "0" in load order, so page 2 adds "3" and "4" after the first
        // three.
        QCOMPARE(sectionTags(s->tableView()), (QStringList{"0", "1", "2"}));
        const std::unique_ptr<QWidget> header(s->tableViewViewForHeaderInSection(s->tableView(), 1)); // a table would own it
        // Section 1 is date group 1, dated 12月11日.
        QCOMPARE(header->findChild<UILabel *>("dateLabel")->text(), QString("12月11日"));
        QCOMPARE(rowsIn(s->tableView(), "2"), 3);
        s->tableView()->launchLoadingMore();
        QVERIFY(waitFor(path, 2));
        QCOMPARE(f.server->lastRequest().queryValue("page"), QString("2"));
        QTRY_COMPARE(sectionTags(s->tableView()), (QStringList{"0", "1", "2", "3", "4"}));
        QVERIFY(s->tableView()->reachedTheEnd());
        // A pull-down starts again from the first page, tags from "0".
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor(path, 3));
        QTRY_COMPARE(sectionTags(s->tableView()), (QStringList{"0", "1", "2"}));
        QVERIFY(!f.server->lastRequest().rawQuery.contains("page=2"));
    }

    void keywordGoesAsTyped()
    {
        auto *s = open();
        // The keyword holds a space, &, = and %; the checks below pass only if it reaches the
        // server as one encoded keyword value and no a parameter appears.
        AccountsFixture::type(s->keywordField(), "咖啡 & a=1%");
        QTest::keyClick(s->keywordField(), Qt::Key_Return);
        QVERIFY(waitFor(path, 2));
        const TestRequest r = f.server->lastRequest();
        QCOMPARE(r.queryValue("keyword"), QString("咖啡 & a=1%"));
        QCOMPARE(r.queryValue("a"), QString());
        QVERIFY(!r.rawQuery.contains("&a=1"));
    }

    void keywordMatchingNothingShowsTheEmptyList()
    {
        auto *s = open();
        // No title contains this text, so every group is dropped and the answer's list is empty.
        AccountsFixture::type(s->keywordField(), "没有这样的文章");
        QTest::keyClick(s->keywordField(), Qt::Key_Return);
        QVERIFY(waitFor(path, 2));
        QTRY_COMPARE(s->tableView()->numberOfSections(), 0);
        QTRY_VERIFY(overlayShown(s));
    }

    void emptyRefreshAfterAFullPageClearsTheList()
    {
        auto *s = open();
        QCOMPARE(s->tableView()->numberOfSections(), 3);
        // With no groups the next answer is an empty list without next_page.
        world->groups = QJsonArray();
        s->tableView()->launchRefreshing();
        QVERIFY(waitFor(path, 2));
        QTRY_COMPARE(s->tableView()->numberOfSections(), 0);
        QVERIFY(overlayShown(s));
    }

    void oneOpenMenuAcrossGroups()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *first = row(s, 0, 0);
        QVERIFY(first);
        // An 80-pixel left drag on the row's main view opens its menu.
        dragBy(first->mainview_(), -80);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        // A left swipe on a row of another group closes the open one instead.
        BXMyWenZhangTableViewCell *other = row(s, 2, 1);
        dragBy(other->mainview_(), -80);
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        // The row swiped second keeps its model unmarked, since that swipe only closed the other
        // menu.
        const auto a = std::dynamic_pointer_cast<BXArticleModel>(PullingTable(s->tableView()).getDataAryInSectionTag("2")->at(1));
        QVERIFY(!a->is_menu_select());
    }

    void signedOutCollectShowsTheLoginGate()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *c = row(s, 0, 0);
        dragBy(c->mainview_(), -80);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menuv_shouru_btn_"));
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        // Signed out, the gate appears before any magazine list is fetched.
        QCOMPARE(f.server->requestCount("/api.php/magazine/user_magazine_list"), 0);
    }

    void collectIntoTheFirstMagazine()
    {
        f.signIn(1001);
        auto *s = open();
        // Row 0 of section 1 is article 103; the confirm sends magazine 31, the first of
        // myMagazines.
        BXMyWenZhangTableViewCell *c = row(s, 1, 0);
        dragBy(c->mainview_(), -80);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menuv_shouru_btn_"));
        BXCollectRoutine *routine = s->collectRoutine();
        QTRY_VERIFY(routine->isOpen());
        // Opening the picker also closes the row's menu.
        QVERIFY(!s->menuHost()->hasOpenMenu());
        QTest::mouseClick(routine->picker()->confirmButton(), Qt::LeftButton);
        QVERIFY(waitFor("/api.php/article/add_to_magazine", 1));
        const TestRequest r = f.server->lastRequest();
        QCOMPARE(requestValue(r, "id"), QString("103"));
        QCOMPARE(requestValue(r, "magazine"), QString("31"));
        QTRY_VERIFY(!routine->isOpen());
    }

    void shareSheetAndReport()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *c = row(s, 0, 1);
        dragBy(c->mainview_(), -80);
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        f.tap(c->findChild<UIButton *>("Menu_share_btn_"));
        QTRY_VERIFY(s->bxshareview());
        QVERIFY(!s->menuHost()->hasOpenMenu());
        // The report answer carries no info, so the 举报成功 expected below must come from the client.
        world->toggleInfo = QString();
        QWidget *report = s->bxshareview()->findChild<QWidget *>("reportRow");
        QVERIFY(report);
        QTest::mouseClick(report, Qt::LeftButton);
        QTRY_COMPARE(UIAlertView::visibleAlerts().size(), 1);
        QCOMPARE(UIAlertView::visibleAlerts().first()->title(), QString("确认举报"));
        // Button 0 confirms, and only then is the report sent; row 1 of section 0 is article 101.
        UIAlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(0, false);
        QVERIFY(waitFor("/api.php/article/report", 1));
        QCOMPARE(requestValue(f.server->lastRequest(), "id"), QString("101"));
        QTRY_VERIFY(f.said("举报成功"));
    }

    void openingAnArticle()
    {
        auto *s = open();
        BXMyWenZhangTableViewCell *c = row(s, 0, 2);
        // Row 2 of section 0 is article 102, whose id the article screen must receive.
        f.tap(c->findChild<UIButton *>("list_btn_"));
        f.settle();
        auto *info = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(info);
        QCOMPARE(info->params().value("id").toString(), QString("102"));
    }
};

QTEST_MAIN(TestUserArticles)
#include "tst_user_articles.moc"
#include <memory>
