// Screens that agree, in the whole application (real start-up, tab bar, pushes and pops, real
// widgets) against the development world, at both phone sizes: a change made on one screen shows
// on every list that holds the record when the user comes back to it, a list keeps its rows when
// a refresh brings none, a deletion keeps the list's place, and answers show where they belong.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BXModel/BXUser.h"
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
#include "Platform/UI/Input/UIImagePickerController.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/journeys/ShellJourney.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Each test slot launches the shell, drives real widgets through the ShellJourney helpers and
// checks both the screens and the development world's records through m_world and m_server. The
// helpers below put their QVERIFY and QTRY checks inside lambdas that are called at once, because
// those macros return from the enclosing function and need it to be void. A failed check therefore
// ends only the lambda, and the helper then returns what it has, which may be null.
class TestAgree : public QObject, public ShellJourney
{
    Q_OBJECT

    static BXMineMainViewController *meTab() { return qobject_cast<BXMineMainViewController *>(nav(4)->viewControllers().value(0)); }
    // The row of section "1" whose record has `id`, -1 when none.
    static int rowOf(UITableView *t, qint64 id, const QString &tag = QStringLiteral("1"))
    {
        // PullingTable(t) gives the data array held for a section tag. An unloaded section yields
        // a null pointer, which the loop condition checks, so the result is -1 rather than a
        // crash.
        const BXModelAryPtr rows = PullingTable(t).getDataAryInSectionTag(tag);
        // The index is a position in the data array. Callers pass it as the row of table section
        // 0, so tag "1" must stand for that section.
        for (int i = 0; rows && i < rows->count(); ++i)
            if (rows->at(i)->fieldNumber(QStringLiteral("base_id")).longLongValue() == id)
                return i;
        return -1;
    }
    // Counts the records held for the section, not the visible cells, so it is 0 until the first
    // page arrives.
    static int rowCount(UITableView *t, const QString &tag = QStringLiteral("1"))
    {
        const BXModelAryPtr rows = PullingTable(t).getDataAryInSectionTag(tag);
        return rows ? rows->count() : 0;
    }
    // findChildren searches at every depth, so this returns the labels of a whole row in child
    // order; callers join them and look for a piece of text.
    static QStringList texts(QWidget *w)
    {
        QStringList out;
        for (UILabel *l : w->findChildren<UILabel *>())
            out << l->text();
        return out;
    }
    // Presses button 1 of the topmost alert, which the deletion test uses to confirm, and then
    // settles so the outcome is under way before the next step; the QVERIFY ends it if no alert is
    // up.
    static void confirmAlert()
    {
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        alert->dismissWithClickedButtonIndex(1, false);
        settle();
    }

    // The my-magazines tab with its magazines page loaded.
    BXMyHuiYeViewController *myMagazines()
    {
        // Waits for the model and at least one row, then for the refresh to end, so that later row
        // lookups do not run against a table that is still reloading.
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        [&] {
            QVERIFY(mine);
            QTRY_VERIFY(mine->bxMymagazine() && rowCount(mine->tableView()) > 0);
            QTRY_VERIFY(!mine->tableView()->isRefreshing());
        }();
        return mine;
    }
    // Opens the magazine `id` from the my-magazines list.
    BXMagazineCoverViewController *openOwnMagazine(BXMyHuiYeViewController *mine, qint64 id)
    {
        // The row is found by record id, not position, so reordering on the server does not pick
        // the wrong magazine. The helper returns null when the row is missing, and callers QVERIFY
        // that.
        const int r = rowOf(mine->tableView(), id);
        auto *row = r >= 0 ? cell<BXMyHuiYeTableViewCell>(mine->tableView(), 0, r) : nullptr;
        [&] { QVERIFY2(row, qPrintable(QString::number(id))); }();
        if (!row)
            return nullptr;
        tap(row->findChild<UIButton *>("list_btn_"));
        auto *detail = shown<BXMagazineCoverViewController>(3);
        // The detail's cover-list model must have arrived before the detail is handed back,
        // because its table and action button depend on it.
        [&] { QTRY_VERIFY(detail->bxMagazineCoverListModel()); }();
        return detail;
    }
    // What the my-magazines row of magazine `id` shows.
    QStringList magazineRowTexts(BXMyHuiYeViewController *mine, qint64 id)
    {
        const int r = rowOf(mine->tableView(), id);
        auto *row = r >= 0 ? cell<BXMyHuiYeTableViewCell>(mine->tableView(), 0, r) : nullptr;
        // When the row is not loaded this gives an empty list rather than failing, so the
        // QTRY_VERIFY callers keep polling until the refreshed row appears.
        return row ? texts(row) : QStringList();
    }
    // "我的订阅" from the me tab, loaded.
    BXMyRecommendViewController *mySubscriptions()
    {
        selectTab(4);
        auto *me = meTab();
        // Waits until the me tab's home model is loaded before tapping edit_userinfo_btn_, which
        // the cast on the next lines shows opens the subscriptions list.
        [&] { QTRY_VERIFY(me->bxMyHomeModel()); }();
        tap(find<UIButton>(me, "edit_userinfo_btn_"));
        return shown<BXMyRecommendViewController>(4);
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        // The picker chooser swapped in by the cover test is reset before endTest, so later tests
        // do not get its stub.
        UIImagePickerController::setChooserForTests({});
        endTest();
    }

    // A magazine renamed and given a new cover from its detail's "编辑" shows so in "我的荟页".
    void editedMagazineReachesMyMagazines_data() { sizes(); }
    void editedMagazineReachesMyMagazines()
    {
        launch(true);
        const qint64 id = 2004; // on the first page
        const QString name = QStringLiteral("半程马拉松日记");
        BXMyHuiYeViewController *mine = myMagazines();
        QTRY_VERIFY(rowOf(mine->tableView(), id) >= 0);
        // The old title comes from the world and is checked on the row first, so the later check
        // proves that the row changed, not that it always showed the new name.
        const QString oldTitle = m_world->magazine(id).value("title").toString();
        QVERIFY(magazineRowTexts(mine, id).contains(oldTitle));
        BXMagazineCoverViewController *detail = openOwnMagazine(mine, id);
        QVERIFY(detail);
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(3);
        QTRY_VERIFY(editor->bxMagazineCreate());
        settle();
        // The field is cleared first so that the new name replaces the old title instead of being
        // appended to it.
        editor->titleTextField_()->clear();
        editor->titleTextField_()->insert(name);
        // A new cover, from a picture file.
        QTemporaryDir pictures;
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = pictures.filePath("cover.png");
        QVERIFY(img.save(path));
        // The chooser captures the path by value. The temporary directory keeps the file alive
        // until the test returns.
        UIImagePickerController::setChooserForTests([path]() { return path; });
        tap(find<UIButton>(editor, "header_bg_btn_"));
        UIActionSheet *sheet = UIActionSheet::topSheet();
        QVERIFY(sheet);
        // Button 1 of the sheet is the one that reaches the chooser set above. The upload is done
        // once the chosen background carries a positive file_id.
        sheet->dismissWithClickedButtonIndex(1);
        QTRY_VERIFY(editor->select_Magazine_bg() && editor->select_Magazine_bg()->file_id().intValue() > 0);
        tap(find<UIButton>(editor, "saveButton"));
        // Saving pops back to the detail, and the world is read only then, so the save request has
        // reached the server.
        QTRY_COMPARE(top(3), static_cast<UIViewController *>(detail));
        QCOMPARE(m_world->magazine(id).value("title").toString(), name);
        const QString cover = m_world->magazine(id).value("img_info").toObject().value("src").toString();
        // A non-empty source keeps the comparisons below from passing with two empty strings.
        QVERIFY(!cover.isEmpty());
        back(3);

        // Polled, because the list shows the change only after it refreshes as the user returns to
        // it.
        QTRY_VERIFY(magazineRowTexts(mine, id).contains(name));
        const int r = rowOf(mine->tableView(), id);
        auto *row = cell<BXMyHuiYeTableViewCell>(mine->tableView(), 0, r);
        QVERIFY(row);
        QCOMPARE(row->bxMagazineModel()->img_info()->src(), cover);
        // Checks the image view's bound URL as well as the model, so the picture shown follows the
        // record too.
        QCOMPARE(UIImageCache::boundURL(row->hunye_imageview_()), cover);
    }

    // Deleting the last article of the lowest category keeps the detail where it was, and the
    // magazine's row in "我的荟页" counts one article less when the user comes back.
    void deletedArticleKeepsPlaceAndReachesMyMagazines_data() { sizes(); }
    void deletedArticleKeepsPlaceAndReachesMyMagazines()
    {
        launch(true);
        const qint64 id = 2001; // six articles, one in each of six categories
        BXMyHuiYeViewController *mine = myMagazines();
        QTRY_VERIFY(magazineRowTexts(mine, id).join('|').contains(QStringLiteral("文章 6")));
        BXMagazineCoverViewController *detail = openOwnMagazine(mine, id);
        QVERIFY(detail);
        UITableView *table = detail->tableView();
        // The detail has one section per category, so the last section is the lowest category and
        // holds that magazine's only article there.
        QTRY_COMPARE(table->numberOfSections(), 6);
        const int last = table->numberOfSections() - 1;
        auto *row = cell<BXMagazineInfoArticleCell>(table, last, 0);
        QVERIFY(row);
        // Scrolls to the bottom, at max(0, content height - view height). For example, content
        // 1200 in a 667-high view gives 533. The check that before > 0 proves there was room to
        // scroll.
        table->setContentOffset(QPointF(0, std::max(0.0, table->contentSize().height() - table->bounds().height())));
        settle();
        const double before = table->contentOffset().y();
        QVERIFY(before > 0);
        // A left swipe reveals the row's menu, which holds Menu_delete_btn_.
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        tap(row->findChild<UIButton *>("Menu_delete_btn_"));
        confirmAlert();
        QTRY_COMPARE(table->numberOfSections(), 5);
        settle();
        // The content shrinks by one section, so the expected offset is the old one clamped to the
        // new end. With before 533 and a new content of 1050 in 667, end is 383 and the offset
        // must be 383. If the new end stays above 533, the offset must stay at 533.
        const double end = std::max(0.0, table->contentSize().height() - table->bounds().height());
        QCOMPARE(table->contentOffset().y(), std::min(before, end));
        // An offset of 0 would mean the list jumped back to the top, which is what this test rules
        // out.
        QVERIFY(table->contentOffset().y() > 0);
        back(3);

        // The row counted "文章 6" before, so one deletion must show "文章 5".
        QTRY_VERIFY(magazineRowTexts(mine, id).join('|').contains(QStringLiteral("文章 5")));
    }

    // An article collected from the articles page counts in its magazine's row on the magazines page.
    void collectedArticleReachesMyMagazines_data() { sizes(); }
    void collectedArticleReachesMyMagazines()
    {
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        collectFirstOfMyArticles(mine);
        BXCollectRoutine *collect = mine->collectRoutine();
        // Waits until the collect picker is open with a magazine chosen. That magazine's id is the
        // one whose count must rise.
        QTRY_VERIFY(collect->isOpen() && collect->bxSelect_Magazine());
        const qint64 into = collect->bxSelect_Magazine()->base_id().longLongValue();
        const int had = m_world->magazine(into).value("article_count").toInt();
        tap(collect->picker()->confirmButton());
        // Confirming sends the collect request; the world's count must go from had to had + 1, for
        // example 3 to 4.
        QTRY_COMPARE(m_world->magazine(into).value("article_count").toInt(), had + 1);
        QTRY_VERIFY(!collect->isOpen());
        // myhuiye_btn_ switches back to the magazines page, whose row must now read "文章" followed
        // by had + 1.
        tap(find<UIButton>(mine, "myhuiye_btn_"));
        QTRY_VERIFY(magazineRowTexts(mine, into).join('|').contains(QStringLiteral("文章 %1").arg(had + 1)));
    }

    // "我的文章(n)" shows the user's count from the magazines' answer, before its page is visited.
    void articleCountShowsBeforeItsPage_data() { sizes(); }
    void articleCountShowsBeforeItsPage()
    {
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        const int count = m_world->user(DevWorld::kMe).value("article_count").toInt();
        QVERIFY(count > 0);
        // The label is checked while the magazines page is still the one shown, as the next line
        // proves, so the count can only have come from the magazines' answer.
        QTRY_COMPARE(find<QLabel>(mine, "mywenzhang_label_")->text(), QStringLiteral("我的文章(%1)").arg(count));
        QVERIFY(mine->magazinesPageShown());
    }

    // Unsubscribing a magazine on its detail shows on its row of "我的订阅", which subscribes again.
    void unsubscribeReachesMySubscriptions_data() { sizes(); }
    void unsubscribeReachesMySubscriptions()
    {
        launch(true);
        const qint64 id = 501;
        BXMyRecommendViewController *list = mySubscriptions();
        QTRY_VERIFY(rowOf(list->tableView(), id) >= 0);
        const int r = rowOf(list->tableView(), id);
        auto *row = cell<BXMySubscribeTableCell>(list->tableView(), 0, r);
        QVERIFY(row);
        // Magazine 501 starts subscribed in the development world; its row must say so before the
        // detail changes it.
        QCOMPARE(row->subscribeBtn_()->currentTitle(), QString("已订阅"));
        tap(row->listclickBtn_());
        auto *detail = shown<BXMagazineCoverViewController>(4);
        QTRY_VERIFY(detail->bxMagazineCoverListModel() && find<UIButton>(detail, "actionBtn"));
        QCOMPARE(find<UIButton>(detail, "actionBtn")->currentTitle(), QString("已订阅"));
        tap(find<UIButton>(detail, "actionBtn"));
        QTRY_COMPARE(find<UIButton>(detail, "actionBtn")->currentTitle(), QString("订阅"));
        // The title flip alone is not enough; the world must also hold no subscription row for
        // this user and magazine.
        QCOMPARE(m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?",
                                {DevWorld::kMe, id}),
                 0);
        back(4);

        // The row is looked up again on every poll, because the list may rebuild its cells when
        // the user comes back.
        QTRY_COMPARE(cell<BXMySubscribeTableCell>(list->tableView(), 0, rowOf(list->tableView(), id))->subscribeBtn_()->currentTitle(),
                     QString("订阅"));
        // Tapping the row's own button must subscribe again, which brings the world's count back
        // to 1.
        tap(cell<BXMySubscribeTableCell>(list->tableView(), 0, rowOf(list->tableView(), id))->subscribeBtn_());
        QTRY_COMPARE(m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine'"
                                    " AND target = ?", {DevWorld::kMe, id}),
                     1);
    }

    // Unfollowing a user on their page shows on their row of the following list; an empty
    // refresh of the list then keeps the rows.
    void unfollowReachesTheListWhichKeepsItsRows_data() { sizes(); }
    void unfollowReachesTheListWhichKeepsItsRows()
    {
        launch(true);
        selectTab(4);
        auto *me = meTab();
        // The development account follows four users at start, and the list must hold all four
        // before anything changes.
        QTRY_COMPARE(find<QLabel>(me, "header_interest_")->text(), QString("关注 4"));
        tap(find<UIButton>(me, "header_interest_btn_"));
        auto *list = shown<BXInterestOrFansViewController>(4);
        QTRY_COMPARE(rowCount(list->tableView()), 4);
        QTRY_VERIFY(!list->tableView()->isRefreshing());
        const qint64 id = 700;
        const int r = rowOf(list->tableView(), id);
        auto *row = cell<BXInterestOrFansTableCell>(list->tableView(), 0, r);
        QVERIFY(row);
        QVERIFY(row->actionBtn_()->isSelected());
        // The click lands 20 pixels from the left edge at mid-height, away from the row's action
        // button, so it opens the user's page instead of unfollowing.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        auto *page = shown<BXFangKeMineViewController>(4);
        QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible());
        QCOMPARE(page->bxMyHomeModel()->user()->base_id().longLongValue(), id);
        tap(page->followButton());
        QTRY_COMPARE(page->followButton()->currentTitle(), QString("关注"));
        back(4);
        // Cells are fetched again on each poll for the same reason as in the subscriptions test.
        QTRY_VERIFY(!cell<BXInterestOrFansTableCell>(list->tableView(), 0, rowOf(list->tableView(), id))->actionBtn_()->isSelected());
        QCOMPARE(cell<BXInterestOrFansTableCell>(list->tableView(), 0, rowOf(list->tableView(), id))->actionBtn_()->currentTitle(),
                 QString("关注"));

        // The others are unfollowed on the list itself; a refresh brings nobody and the rows stay.
        for (int i = 0; i < 4; ++i) {
            // Walks the four rows counted above. Only selected buttons are tapped, since tapping
            // an unselected one would follow again.
            auto *c = cell<BXInterestOrFansTableCell>(list->tableView(), 0, i);
            QVERIFY(c);
            if (c->actionBtn_()->isSelected())
                tap(c->actionBtn_());
        }
        // No follows may remain before the refresh, so its answer brings nobody.
        QTRY_COMPARE(m_world->count("SELECT count(*) FROM follows WHERE follower = ?", {DevWorld::kMe}), 0);
        // The request count taken before the refresh shows when the refresh request has gone out.
        // The test then waits for the refresh to end and settles before counting rows.
        const int before = m_server->requestCount("/api.php/my/following");
        list->tableView()->launchRefreshing();
        QTRY_COMPARE(m_server->requestCount("/api.php/my/following"), before + 1);
        QTRY_VERIFY(!list->tableView()->isRefreshing());
        settle();
        // The four rows must still be there even though the answer was empty.
        QCOMPARE(rowCount(list->tableView()), 4);
        // Passes whether the view tagged 1000 was never made or is hidden.
        QVERIFY(!UI::viewWithTag(list->view(), 1000) || !UI::viewWithTag(list->view(), 1000)->isVisibleTo(list->view()));
    }

    // A user page whose answer brings no magazines keeps the magazine rows it shows.
    void userPageKeepsItsMagazineRows_data() { sizes(); }
    void userPageKeepsItsMagazineRows()
    {
        launch(true);
        const qint64 id = 701;
        selectTab(4);
        auto *me = meTab();
        // The page is built the way a push from a list would build it: a user carrying only its
        // id, and the action found by rel "user.home" among the launch answer's actions.
        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", id}}));
        page->setM_action(BXApiHelper::actionWithRel("user.home", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
        me->BXpushViewController(page);
        page = shown<BXFangKeMineViewController>(4);
        QTRY_VERIFY(page->bxMyHomeModel() && rowCount(page->tableView()) > 0);
        const int rows = rowCount(page->tableView());
        // The user hands their magazines to someone else meanwhile.
        QVERIFY(m_world->exec("UPDATE magazines SET owner = ? WHERE owner = ?", {702, id}));
        const int asked = m_server->requestCount("/api.php/user/home");
        // Away and back: the page asks again as it appears.
        page->BXpushViewController(new UIViewController());
        settle();
        back(4);
        QTRY_COMPARE(m_server->requestCount("/api.php/user/home"), asked + 1);
        // The model must hold the empty magazine list before the rows are counted, so the count is
        // taken after the empty answer was applied.
        QTRY_VERIFY(page->bxMyHomeModel() && page->bxMyHomeModel()->magazine_list().isEmpty());
        settle();
        QCOMPARE(rowCount(page->tableView()), rows);
    }

    // A like on the article screen shows in the feed row's count when the user comes back.
    void likeReachesTheFeed_data() { sizes(); }
    void likeReachesTheFeed()
    {
        launch(true);
        selectTab(0);
        auto *home = qobject_cast<BXHomeMainViewController *>(nav(0)->viewControllers().value(0));
        QTRY_VERIFY(home && home->recommendController());
        BXRecommendViewController *feed = home->recommendController();
        QTRY_VERIFY(feed->rows().size() >= 10);
        QTRY_VERIFY(!feed->tableView()->isRefreshing());
        auto *row = cell<BXHomeRunQuivTableViewCell>(feed->tableView(), 0, 0);
        QVERIFY(row);
        tap(row->findChild<UIButton *>("Article_click_btn_"));
        auto *article = shown<BXWenZhangInfoViewController>(0);
        QTRY_VERIFY(article->bxArticleDetailModel() && article->bxArticleDetailModel()->article());
        const qint64 id = article->bxArticleDetailModel()->article()->base_id().longLongValue();
        // The count goes through QVariant so that it becomes the same text the feed button shows
        // after its leading space.
        const QString before = m_world->article(id).value("like_count").toVariant().toString();
        // Waiting for the feed row to show the same count first makes sure row 0 is the article
        // that was opened.
        QTRY_COMPARE(cell<BXHomeRunQuivTableViewCell>(feed->tableView(), 0, 0)->findChild<UIButton *>("Article_like_btn_")->currentTitle(),
                     QStringLiteral(" %1").arg(before));
        tap(find<UIButton>(article, "Nav_like_btn_"));
        QTRY_VERIFY(m_world->article(id).value("like_count").toVariant().toString() != before);
        const QString after = m_world->article(id).value("like_count").toVariant().toString();
        back(0);
        QTRY_COMPARE(cell<BXHomeRunQuivTableViewCell>(feed->tableView(), 0, 0)->findChild<UIButton *>("Article_like_btn_")->currentTitle(),
                     QStringLiteral(" %1").arg(after));
    }

    // Signed out from the settings, the me tab shows its top with the login button.
    void signedOutMeTabShowsItsTop_data() { sizes(); }
    void signedOutMeTabShowsItsTop()
    {
        launch(true);
        selectTab(4);
        auto *me = meTab();
        QTRY_VERIFY(me->bxMyHomeModel());
        auto *scroll = find<UIScrollView>(me, "MainScrollView_");
        QVERIFY(scroll);
        // end is the content height minus the view height. It must be positive for the scroll to
        // move, and reading the offset back proves the scroll took hold.
        const double end = scroll->contentSize().height() - scroll->bounds().height();
        QVERIFY(end > 0);
        scroll->setContentOffset(QPointF(0, end));
        settle();
        QCOMPARE(scroll->contentOffset().y(), end);
        tap(find<UIButton>(me, "setting_btn_"));
        auto *settings = shown<BXSettingViewController>(4);
        tap(find<UIButton>(settings, "logOutBtn"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QTRY_VERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        settle();
        auto *login = find<UIButton>(me, "Header_login_btn_");
        QTRY_VERIFY(login->isVisible());
        // After sign-out the me tab must be back at its top, offset 0.
        QCOMPARE(scroll->contentOffset().y(), 0.0);
        // The button's rectangle, mapped into the controller's view, must lie inside it, and its
        // origin must fall inside the scroll view's area, so the button can be seen and not only
        // be marked visible.
        const QRect seen = QRect(login->mapTo(me->view(), QPoint()), login->size());
        QVERIFY2(me->view()->rect().contains(seen) && scroll->geometry().contains(login->mapTo(scroll->parentWidget(), QPoint())),
                 "the login button is out of view");
    }

    // A refused first page of "我的订阅" shows the load-failed view with the refusal and "重新载入".
    void refusedSubscriptionsShowTheLoadFailedView_data() { sizes(); }
    void refusedSubscriptionsShowTheLoadFailedView()
    {
        // The third launch argument makes the server refuse rel my.subscribe with the text after
        // the colon, which the failed view must show.
        launch(true, true, {QStringLiteral("my.subscribe:订阅列表暂时不可用")});
        BXMyRecommendViewController *list = mySubscriptions();
        // Exactly one request before the failed view is checked, so the view comes from the
        // refused first page.
        QTRY_COMPARE(m_server->requestCount("/api.php/my/subscribe"), 1);
        QTRY_VERIFY(UI::viewWithTag(list->view(), 2234) && UI::viewWithTag(list->view(), 2234)->isVisibleTo(list->view()));
        QWidget *failed = UI::viewWithTag(list->view(), 2234);
        QVERIFY2(texts(failed).join('|').contains(QStringLiteral("订阅列表暂时不可用")), qPrintable(texts(failed).join('|')));
        auto *reload = failed->findChild<UIButton *>("reloadButton");
        QVERIFY(reload && reload->isVisibleTo(list->view()));
        QCOMPARE(reload->currentTitle(), QString("重新载入"));
        tap(reload);
        // "重新载入" must send a second request. The refusal is still in place, so the failed view
        // shows again.
        QTRY_COMPARE(m_server->requestCount("/api.php/my/subscribe"), 2);
        QTRY_VERIFY(UI::viewWithTag(list->view(), 2234) && UI::viewWithTag(list->view(), 2234)->isVisibleTo(list->view()));
    }
};

// QTEST_MAIN supplies main, which runs every slot with each _data row. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAgree)
#include "tst_agree.moc"
