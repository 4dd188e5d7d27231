// The home screen and its recommend feed against the loopback service: the pager and
// segments, the chooser's first opening, first loads, paging, failures and recovery,
// and what rows, tiles and the banner open.
#include "tests/home/HomeFixture.h"

#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Views/BXShellHooks.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Network/HttpClient.h"

// Each private slot runs as one test between init() and cleanup(), and all of them share the one
// HomeFixture member f, so anything a test changes in global state has to be put back in
// cleanup().
class TestHomeFeeds : public QObject
{
    Q_OBJECT
    HomeFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUpHome();
        f.serveColumns();
        // rowsOpenTheArticleAndTheMagazine expects exactly one read id after two taps on the same
        // row, so a read flag left over from an earlier test would break that count.
        AppDelegate::shared()->articlereadflage().clear();
    }
    void cleanup()
    {
        // tilesMoreAndBannerOpenTheirScreens sets this hook to a lambda that holds a reference to
        // one of its locals, and that reference dangles once the test returns.
        BXShellHooks::jumpWithAction = nullptr;
        // Undoes the 64-byte limit set in tooLargeFeedSaysSoInTheEmptyView. A failing check there
        // returns before that test lifts the limit itself.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    // serveRecommend(3) serves three pages of 10 rows. The count of four requests is two loads of
    // the first page (the load and its refresh) plus pages 2 and 3. The third pull reaches the end
    // and sends nothing.
    void firstLoadIsFollowedByOneRefreshAndPagesToTheEnd()
    {
        f.serveRecommend(3);
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        // The first page arrives and is followed by exactly one refresh, so the request count
        // settles at 2.
        QTRY_COMPARE(f.server->requestCount("/api.php/home/home"), 2);
        QTRY_VERIFY(!r->tableView()->isRefreshing());
        QCOMPARE(r->rows().size(), 10);
        QVERIFY(r->tableHeadPanel());
        QVERIFY(r->adView());
        QCOMPARE(r->topicTiles().size(), 3);
        // At this point the only event logged is the one from the first load; later tests skip it
        // with mid(1).
        QCOMPARE(f.events(), QStringList{"home_recommend_down"});
        // Pull up twice: pages 2 and 3; a third pull ends the list without a request.
        for (int expected : {20, 30}) {
            r->tableView()->launchLoadingMore();
            QTRY_COMPARE(r->rows().size(), expected);
            QTRY_VERIFY(!r->tableView()->isLoadingMore());
        }
        // The two pulls asked for pages 2 and 3 in that order, so the last request names page 3.
        QCOMPARE(f.server->requests("/api.php/home/home").last().queryValue("page"), QString("3"));
        r->tableView()->launchLoadingMore();
        QTRY_VERIFY(r->tableView()->reachedTheEnd());
        f.waitIdle();
        // Waiting for idle first lets a late fifth request show up in the count before it is read.
        QCOMPARE(f.server->requestCount("/api.php/home/home"), 4);
        QCOMPARE(r->rows().size(), 30);
        // A refresh keeps the first page's banner and tiles.
        QCOMPARE(f.events().count("home_reocmmend_up"), 3);
    }

    void badFirstPageIsNotFinal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "empty";
        QTest::newRow("refused") << "refused";
        QTest::newRow("server error") << "http500";
    }
    void badFirstPageIsNotFinal()
    {
        QFETCH(QString, kind);
        // The server outlives this function: its handler keeps nothing of it.
        const QString path = "/api.php/home/home";
        // The lambda captures path and kind by value because the server outlives this function.
        // Only the first request gets the failure; every later one gets a single page built by
        // recommendPage(1, 1).
        f.server->setHandler(path, [this, kind, path](const TestRequest &) {
            if (f.server->requestCount(path) == 1) {
                if (kind == "empty")
                    return TestReply::json(envelope(QJsonObject{{"article_list", QJsonArray()}}));
                if (kind == "refused")
                    return TestReply::json(envelope(QJsonObject(), 1, 0, "稍后再试"));
                // The "http500" row falls through to here: an empty JSON body with status 500.
                return TestReply::json(QJsonObject(), 500);
            }
            return TestReply::json(envelope(f.recommendPage(1, 1)));
        });
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        // A failed first page is not followed by the automatic refresh, so the count stays at one.
        QTRY_COMPARE(f.server->requestCount(path), 1);
        QTRY_VERIFY(!r->tableView()->isRefreshing());
        QCOMPARE(r->rows().size(), 0);
        // The view tagged 1000 is only checked for the empty-list row; the other two rows only
        // show that no rows were added.
        if (kind == "empty")
            QVERIFY(UI::viewWithTag(r->view(), 1000));
        // A pull loads the first page again, then its refresh follows.
        r->tableView()->launchRefreshing();
        // The pull reloads the first page (request 2) and its follow-up refresh makes request 3.
        QTRY_COMPARE(r->rows().size(), 10);
        QTRY_COMPARE(f.server->requestCount(path), 3);
        QTRY_VERIFY(!r->tableView()->isRefreshing());
        // Once rows exist, the view tagged 1000 is removed.
        QVERIFY(!UI::viewWithTag(r->view(), 1000));
    }

    // A first page refused as too large leaves a feed without rows: its empty view says why,
    // until a pull loads the page again.
    void tooLargeFeedSaysSoInTheEmptyView_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::newRow("recommend") << false;
        QTest::newRow("columns") << true;
    }
    void tooLargeFeedSaysSoInTheEmptyView()
    {
        // true runs the same checks on the channel (column) feed, false on the recommend feed;
        // both are BXCustomViewController objects.
        QFETCH(bool, columns);
        f.serveRecommend(1);
        // A 64-byte limit is small enough that the first page is refused as too large.
        HttpClient::setMaxBodyBytes(64);
        f.openHome();
        BXCustomViewController *feed = columns ? static_cast<BXCustomViewController *>(f.channel()) : f.recommend();
        // Reads the row count from the controller on every call, so QTRY_VERIFY sees new rows as
        // they arrive.
        auto rows = [&] { return columns ? f.channel()->rows().size() : f.recommend()->rows().size(); };
        QWidget *overlay = nullptr;
        // The assignment inside QTRY_VERIFY keeps the overlay once it appears, so its label can be
        // read next.
        QTRY_VERIFY((overlay = UI::viewWithTag(feed->view(), 1000)));
        QCOMPARE(overlay->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(rows(), 0);
        // The limit is lifted before the pull so that the reload can succeed.
        HttpClient::setMaxBodyBytes(0);
        feed->view()->findChild<UIPullingTableView *>()->launchRefreshing();
        QTRY_VERIFY(rows() > 0);
        QTRY_VERIFY(!UI::viewWithTag(feed->view(), 1000));
    }

    void noHomeActionEndsTheListAtOnce()
    {
        // Drops the fixture that init() built and sets it up again with false. Under that setup
        // the list ends at once and no home request is sent.
        f.tearDown();
        f.setUpHome(false);
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        QTRY_VERIFY(r->tableView()->reachedTheEnd());
        QVERIFY(!r->tableView()->isRefreshing());
        // Waiting for idle makes sure that a late request would still be counted before the zero
        // is checked.
        f.waitIdle();
        QCOMPARE(f.server->requestCount("/api.php/home/home"), 0);
    }

    void pageWithoutAdsHasNoHeader()
    {
        // With false as the third argument, the served page builds neither the head panel nor a
        // table header.
        f.serveRecommend(1, 3, false);
        f.openHome();
        QTRY_COMPARE(f.recommend()->rows().size(), 10);
        QVERIFY(!f.recommend()->tableHeadPanel());
        QVERIFY(!f.recommend()->tableView()->tableHeaderView());
    }

    void segmentsPagerAndChooserOncePerInstallation()
    {
        f.serveRecommend(1);
        BXHomeMainViewController *home = f.openHome();
        UISegmentedControl *seg = f.find<UISegmentedControl>(home, "segmented");
        UIButton *add = home->addButton();
        QVERIFY(add->isHidden());
        seg->tapSegment(1);
        // Tapping segment 1 scrolls the pager by one screen width; on a 375-wide screen the offset
        // is 375.
        QCOMPARE(home->pager()->contentOffset().x(), UI::screenWidth());
        QVERIFY(!add->isHidden());
        // The indicator sits at x 10 under segment 0 and at half the control's width plus 10 under
        // segment 1; a 200-wide control gives 110.
        QCOMPARE(UI::frame(home->navIndView()).x(), seg->width() / 2 + 10);
        QTRY_VERIFY(qobject_cast<OrderViewController *>(home->presentedViewController()));
        // The chooser opens by itself only while this flag is unset. Opening it once sets the
        // flag, which is why the later swipe shows no chooser.
        QVERIFY(UserDefaults::standard().boolForKey("LanMuORviewfrist"));
        home->dismissViewController(false);
        QTRY_VERIFY(!home->presentedViewController());

        seg->tapSegment(0);
        QCOMPARE(home->pager()->contentOffset().x(), 0.0);
        QVERIFY(add->isHidden());
        QCOMPARE(UI::frame(home->navIndView()).x(), 10.0);
        // A swipe of more than half a page settles on the column page: no second chooser.
        home->pager()->simulateDrag(QPointF(-UI::screenWidth() * 0.6, 0));
        QTRY_COMPARE(home->pager()->contentOffset().x(), UI::screenWidth());
        QCOMPARE(seg->selectedSegmentIndex(), 1);
        // Idle is awaited so that a chooser presented late would still be caught by the next
        // check.
        f.waitIdle();
        QVERIFY(!home->presentedViewController());
        // The add button opens it on demand.
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<OrderViewController *>(home->presentedViewController()));
    }

    void guideImageOnceAndTapFadesIt()
    {
        f.serveRecommend(1);
        BXHomeMainViewController *home = f.openHome();
        NotificationCenter::defaultCenter().postNotification("Notif_HomeYinDao", "1");
        QTRY_VERIFY(home->guideImageView());
        // A QPointer becomes null when the view is deleted, so the check after the tap shows the
        // guide was faded out and destroyed.
        QPointer<UIImageView> guide = home->guideImageView();
        // This flag is why the second notification shows no guide.
        QVERIFY(UserDefaults::standard().boolForKey("home_yindao_image"));
        QTest::mouseClick(guide, Qt::LeftButton);
        QTRY_VERIFY(!guide);
        NotificationCenter::defaultCenter().postNotification("Notif_HomeYinDao", "1");
        f.waitIdle();
        QVERIFY(!home->guideImageView());
    }

    void rowsOpenTheArticleAndTheMagazine()
    {
        f.serveRecommend(1);
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        QTRY_COMPARE(r->rows().size(), 10);
        QTRY_VERIFY(!r->tableView()->isRefreshing());
        BXHomeRunQuivTableViewCell *cell = f.row(r->tableView(), 1);
        QVERIFY(cell);
        // Row 1 carries article 101 in the served page; this button pushes the article screen.
        QTest::mouseClick(cell->findChild<UIButton *>("Article_click_btn_"), Qt::LeftButton);
        // settle() lets the push finish before the top controller is read.
        f.settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QString("101"));
        QCOMPARE(article->magazineTitle(), QString("荟页101"));
        QCOMPARE(article->url(), QString("http://example.com/a/101"));
        // The tap records 101 as read. That is what turns the row's text grey (115,115,115) once
        // the user is back.
        QVERIFY(AppDelegate::shared()->checkReadflage(101));
        f.nav->popViewController(false);
        f.settle();
        // Grey once back; a second tap does not add the id twice.
        cell = f.row(r->tableView(), 1);
        QCOMPARE(cell->findChild<UILabel *>("Article_content_label_")->textColor(), QColor(115, 115, 115));
        QTest::mouseClick(cell->findChild<UIButton *>("Article_click_btn_"), Qt::LeftButton);
        f.settle();
        // The second tap on the same article leaves the read list at one id, with no duplicate.
        QCOMPARE(AppDelegate::shared()->articlereadflage().size(), 1);
        f.nav->popViewController(false);
        f.settle();

        cell = f.row(r->tableView(), 2);
        QTest::mouseClick(cell->findChild<UIButton *>("Magazine_btn_"), Qt::LeftButton);
        f.settle();
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(magazine);
        // Row 2's magazine button opens the cover screen for magazine 602.
        QCOMPARE(magazine->params().value("id").toString(), QString("602"));
        // mid(1) drops the first-load event. Each article tap logs its own click, so two taps give
        // two entries.
        QCOMPARE(f.events().mid(1), (QStringList{"home_article_click", "home_article_click", "home_quiv_click"}));
    }

    void tilesMoreAndBannerOpenTheirScreens()
    {
        // The second argument gives a page whose third topic tile has no topic behind it.
        f.serveRecommend(1, 2);
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        QTRY_VERIFY(r->topicsItemView());
        QTRY_VERIFY(!r->tableView()->isRefreshing());
        const QList<UIImageView *> tiles = r->topicTiles();
        // The second tile: special.detail with that topic's id.
        QTest::mouseClick(r->topicsItemView(), Qt::LeftButton, {}, UI::frame(tiles[1]).center().toPoint());
        f.settle();
        auto *special = qobject_cast<QVSpecialDetailsController *>(f.top());
        QVERIFY(special);
        QVERIFY(special->action());
        QCOMPARE(special->action()->rel(), QString("special.detail"));
        // The action's params are a JSON string; the id is read from its parsed object.
        QCOMPARE(QJsonDocument::fromJson(special->action()->params().toUtf8()).object().value("id").toString(), QString("32"));
        f.nav->popViewController(false);
        f.settle();
        // The third tile has no topic: nothing opens.
        QTest::mouseClick(r->topicsItemView(), Qt::LeftButton, {}, UI::frame(tiles[2]).center().toPoint());
        f.settle();
        // Nothing was pushed, so the home controller is still on top.
        QCOMPARE(f.top(), static_cast<UIViewController *>(f.home));

        QTest::mouseClick(r->moreTopics(), Qt::LeftButton);
        f.settle();
        auto *list = qobject_cast<BXSpecialListController *>(f.top());
        QVERIFY(list);
        QCOMPARE(list->viewType(), 0);
        QCOMPARE(list->action()->rel(), QString("special.recommend"));
        f.nav->popViewController(false);
        f.settle();

        BXActionPtr routed;
        // Replacing the shell hook captures the banner's action instead of routing it. cleanup()
        // resets the hook.
        BXShellHooks::jumpWithAction = [&routed](UIViewController *, const BXActionPtr &a) { routed = a; };
        // Calls the banner's click handler directly for item 0, with no simulated touch.
        r->adView()->loopScrollViewClickedAtIndex(r->adView()->scrollView(), 0);
        QVERIFY(routed);
        QCOMPARE(routed->rel(), QString("magazine.detail"));
        // Each step logs one event, and the tile that opened nothing still logs its click.
        QCOMPARE(f.events().mid(1), (QStringList{"home_special_click", "home_special_click", "home_special_more", "home_ad_click"}));
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestHomeFeeds)
#include "tst_home_feeds.moc"
