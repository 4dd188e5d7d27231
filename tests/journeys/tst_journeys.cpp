// Users' journeys through the whole application (real start-up, tab bar, pushes and pops, real
// widgets) against the development world, at both phone sizes: what a user does on one screen
// shows on the next.
#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/BXIntroView.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/Controller/OrderViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/support/BuildTree.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/PaintLog.h"
#include "tests/support/TestServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <memory>

class TestJourneys : public QObject, public ShellJourney
{
    Q_OBJECT

    static BXHomeRunQuivTableViewCell *feedRow(UITableView *t, int r)
    {
        t->scrollToRowAtIndexPath({0, r}, UITableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        return qobject_cast<BXHomeRunQuivTableViewCell *>(t->cellForRowAtIndexPath({0, r}));
    }
    static QStringList subscriptionTitles(BXMyRecommendViewController *s)
    {
        QStringList out;
        PullingTable kit(s->tableView());
        if (BXModelAryPtr rows = kit.getDataAryInSectionTag("1"))
            for (int i = 0; i < rows->count(); ++i)
                if (auto *c = cell<BXMySubscribeTableCell>(s->tableView(), 0, i))
                    out << c->titleLab_()->text();
        return out;
    }

    // Opens row `r` of a feed and checks the article screen shows the article the row named.
    // The article a feed row stands for, wherever the row's record keeps it.
    static QJsonObject articleOf(const QJsonValue &v)
    {
        const QJsonObject o = v.toObject();
        if (o.value("url").toString().contains("/pages/article/"))
            return o;
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.value().isObject())
                if (const QJsonObject a = articleOf(it.value()); !a.isEmpty())
                    return a;
        return {};
    }
    void openFeedRow(int tab, UITableView *table, const BXModelPtr &, int r)
    {
        BXHomeRunQuivTableViewCell *row = feedRow(table, r);
        QVERIFY(row);
        QStringList texts;
        for (UILabel *l : row->findChildren<UILabel *>())
            texts << l->text();
        tap(row->findChild<UIButton *>("Article_click_btn_"));
        auto *article = shown<BXWenZhangInfoViewController>(tab);
        QTRY_VERIFY(article->bxArticleDetailModel() && article->bxArticleDetailModel()->article());
        // The screen shows the article the row named, and the world knows it by that title.
        const QString title = article->bxArticleDetailModel()->article()->title();
        QVERIFY2(texts.contains(title), qPrintable(title + " / " + texts.join('|')));
        QCOMPARE(m_world->article(article->bxArticleDetailModel()->article()->base_id().intValue()).value("title").toString(), title);
        back(tab);
    }

    // "通讯录朋友" opened from the me tab on the sample address book (consent given), once its
    // friends show.
    BXAddFriendViewController *openAddressBook()
    {
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(BuildTree::source("tools/devserver/fixtures/contacts.vcf"), "AddressBookFile");
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        if (!me)
            return nullptr;
        me->BXpushViewController(new BXAddFriendViewController());
        auto *friends = shown<BXAddFriendViewController>(4);
        [&] { QTRY_VERIFY(friends && !friends->sectionDic().isEmpty()); }();
        return friends;
    }

    // Opens the first article of the recommend feed.
    BXWenZhangInfoViewController *openFirstArticle()
    {
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *feed = home->recommendController();
        [&] { QTRY_VERIFY(feed->rows().size() >= 10); }();
        BXHomeRunQuivTableViewCell *row = feedRow(feed->tableView(), 0);
        if (!row)
            return nullptr;
        tap(row->findChild<UIButton *>("Article_click_btn_"));
        auto *article = shown<BXWenZhangInfoViewController>(0);
        [&] { QTRY_VERIFY(article && article->bxArticleDetailModel()); }();
        return article;
    }

    // The like button of an article the account likes and the subscribe button of a magazine it
    // subscribes to, opened from the home tab: marked or not.
    void expectAccountMarks(bool shown)
    {
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{"id", "3015"}});
        homeScreen()->BXpushViewController(article);
        article = this->shown<BXWenZhangInfoViewController>(0);
        QTRY_VERIFY(article->bxArticleDetailModel() && article->bxArticleDetailModel()->article());
        QCOMPARE(article->bxArticleDetailModel()->article()->is_like().boolValue(), shown);
        const QImage heart = UIImage::named(shown ? "icon_article_like_h" : "icon_article_like").toImage();
        QTRY_COMPARE(find<UIButton>(article, "Nav_like_btn_")->image().toImage(), heart);
        back(0);

        auto *magazine = new BXMagazineCoverViewController();
        magazine->setParams({{"id", "500"}});
        homeScreen()->BXpushViewController(magazine);
        magazine = this->shown<BXMagazineCoverViewController>(0);
        QTRY_VERIFY(magazine->bxMagazineCoverListModel() && find<UIButton>(magazine, "actionBtn"));
        QCOMPARE(magazine->bxMagazineCoverListModel()->magazine()->is_subscribed().boolValue(), shown);
        QCOMPARE(find<UIButton>(magazine, "actionBtn")->currentTitle(), shown ? QString("已订阅") : QString("订阅"));
        back(0);
    }

    void oneSize()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
    }
private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void feedRowsOpenAsThemselves_data() { sizes(); }
    void feedRowsOpenAsThemselves()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        BXRecommendViewController *feed = home->recommendController();
        QTRY_VERIFY(feed->rows().size() >= 10);
        QTRY_VERIFY(!feed->tableView()->isRefreshing());
        for (int r : {0, 7})
            openFeedRow(0, feed->tableView(), feed->rows().at(r), r);

        // The column feed: the chooser opens once, then the rows of the chosen columns.
        f_segment(home, 1);
        if (auto *chooser = qobject_cast<OrderViewController *>(home->presentedViewController())) {
            chooser->layoutPass();
            tap(chooser->view()->findChild<UIButton *>("closeButton"));
            QTRY_VERIFY(!home->presentedViewController());
        }
        BXChannelViewController *columns = home->channelController();
        QTRY_VERIFY(columns->MainTableview() && columns->rows().size() >= 8);
        QTRY_VERIFY(!columns->MainTableview()->isRefreshing());
        for (int r = 0; r < 2; ++r)
            openFeedRow(0, columns->MainTableview(), columns->rows().at(r), r);
    }
    void subscriptionShowsOnEveryScreen_data() { sizes(); }
    void subscriptionShowsOnEveryScreen()
    {
        launch(true);
        BXRecommendViewController *feed = homeScreen()->recommendController();
        QTRY_VERIFY(feed->adView());
        feed->adView()->loopScrollViewClickedAtIndex(feed->adView()->scrollView(), 0); // the magazine's banner
        auto *magazine = shown<BXMagazineCoverViewController>(0);
        QTRY_VERIFY(magazine->bxMagazineCoverListModel());
        const QString title = magazine->bxMagazineCoverListModel()->magazine()->title();
        QCOMPARE(title, QString("设计日常"));
        auto *button = find<UIButton>(magazine, "actionBtn");
        QVERIFY(button);
        QCOMPARE(button->currentTitle(), QString("订阅"));
        tap(button);
        QTRY_COMPARE(find<UIButton>(magazine, "actionBtn")->currentTitle(), QString("已订阅"));
        back(0);

        // "我的订阅" on the me tab lists it.
        BXMineMainViewController *me = signedInMeTab();
        QVERIFY(me);
        tap(find<UIButton>(me, "edit_userinfo_btn_"));
        auto *mine = shown<BXMyRecommendViewController>(4);
        QTRY_VERIFY(subscriptionTitles(mine).contains(title));
        back(4);

        // Opened again, the magazine says it is subscribed.
        selectTab(0);
        feed->adView()->loopScrollViewClickedAtIndex(feed->adView()->scrollView(), 0);
        magazine = shown<BXMagazineCoverViewController>(0);
        QTRY_VERIFY(magazine->bxMagazineCoverListModel() && find<UIButton>(magazine, "actionBtn"));
        QCOMPARE(find<UIButton>(magazine, "actionBtn")->currentTitle(), QString("已订阅"));
    }

    void createdMagazineIsOffered_data() { sizes(); }
    void createdMagazineIsOffered()
    {
        launch(true);
        const QString name = QStringLiteral("周末读的书");
        BXWenZhangInfoViewController *article = openFirstArticle();
        QVERIFY(article);
        tap(find<UIButton>(article, "Nav_shouru_btn_"));
        QTRY_VERIFY(article->collectRoutine() && article->collectRoutine()->isOpen());
        QVERIFY(!pickerTitles(article->collectRoutine()).contains(name));
        tap(article->collectRoutine()->picker()->newMagazineButton());
        auto *create = shown<BXCreateHuiYeViewController>(0);
        create->Textfield_title_()->insert(name);
        tap(create->createButton());
        QTRY_COMPARE(top(0), static_cast<UIViewController *>(article));
        settle();
        // The picker asks again when it opens next, and offers the new magazine.
        if (article->collectRoutine()->isOpen())
            article->collectRoutine()->CloseWzMagazinelistview();
        settle();
        tap(find<UIButton>(article, "Nav_shouru_btn_"));
        QTRY_VERIFY(pickerTitles(article->collectRoutine()).contains(name));
        article->collectRoutine()->CloseWzMagazinelistview();
        back(0);

        // The publish form offers it among the user's own magazines.
        const QString link = QStringLiteral("https://blog.example.com/first-post");
        QGuiApplication::clipboard()->setText(link);
        AppDelegate::shared()->setPasteboardStr(link);
        selectTab(2);
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
        QVERIFY(publish);
        QTRY_VERIFY(publish->bxAddPrepare());
        settle();
        QStringList offered;
        for (int i = 0; auto *row = find<QVReleaseArticleCell>(publish, qPrintable(QStringLiteral("magazineRow_%1").arg(i))); ++i)
            offered << row->titleLabel()->text();
        QVERIFY2(offered.contains(name), qPrintable(offered.join(',')));
        QVERIFY(!offered.contains(QStringLiteral("城市观察"))); // only the user's own

        // The collect picker of "我的文章", after another tab was visited, offers it too.
        selectTab(4);
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QVERIFY(mine);
        QTRY_VERIFY(mine->bxMymagazine());
        collectFirstOfMyArticles(mine);
        QTRY_VERIFY(pickerTitles(mine->collectRoutine()).contains(name));
    }

    void publishedLinkShowsInMyArticles_data() { sizes(); }
    void publishedLinkShowsInMyArticles()
    {
        launch(true);
        const QString link = QStringLiteral("https://blog.example.com/first-post");
        QGuiApplication::clipboard()->setText(link);
        AppDelegate::shared()->setPasteboardStr(link);
        selectTab(2);
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
        QVERIFY(publish);
        QTRY_VERIFY(publish->bxAddPrepare());
        settle();
        const QString title = find<QLineEdit>(publish, "_titleField")->text();
        QCOMPARE(title, QString("我的第一篇博客：从零开始学摄影"));
        tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        QVERIFY(publish->doneButton()->isEnabled());
        tap(publish->doneButton());
        QTRY_COMPARE(m_server->requestCount("/api.php/article/add"), 1);

        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QVERIFY(mine);
        QTRY_VERIFY(mine->bxMymagazine());
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
        QCOMPARE(mine->getwenzhangSectionTableview().first()->title(), title);
        QTRY_COMPARE(find<QLabel>(mine, "mywenzhang_label_")->text(), QString("我的文章(15)"));
    }

    void commentShowsWhenReopened_data() { sizes(); }
    void commentShowsWhenReopened()
    {
        launch(true);
        const QString words = QStringLiteral("周末就按这条路线走一走 [微笑]");
        BXWenZhangInfoViewController *article = openFirstArticle();
        QVERIFY(article);
        tap(find<UIButton>(article, "btnComment_"));
        QTRY_VERIFY(find(article, "commentBarView_")->isVisible());
        find<UITextView>(article, "textViewComment_")->insertPlainText(words);
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        QTRY_COMPARE(m_server->requestCount("/api.php/article/comment_add"), 1);
        back(0);

        article = openFirstArticle();
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY(comments->commentsModel());
        auto *first = cell<BXArticleCommentCell>(comments->tableView(), 0, 0);
        QTRY_VERIFY(first = cell<BXArticleCommentCell>(comments->tableView(), 0, 0));
        QCOMPARE(first->comment()->content(), words);
        QVERIFY(first->deleteButton()->isVisible()); // the user's own
    }

    // A second article from the feed, its page from the kept engine: the window paints nothing
    // until the page is in (or a moment has passed) and no loading cover first; back on the
    // feed, the window paints and the tabs answer.
    void aLaterArticleComesInOneFrame_data() { sizes(); }
    void aLaterArticleComesInOneFrame()
    {
        // A returning user: no intro covers the window and no first-use guide covers the articles,
        // so what the window paints is the article.
        introSeenBefore();
        for (const char *seenBefore : {"home_yindao_image", "wenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(seenBefore));
        launch(true);
        QVERIFY(!AppDelegate::shared()->window()->findChild<BXIntroView *>());
        BXWenZhangInfoViewController *first = openFirstArticle();
        QVERIFY(first);
        QTRY_VERIFY(!first->openTime().isEmpty());
        QPointer<QWidget> engine = first->bxwebView()->realWebView()->engineView();
        back(0);
        // Kept: hidden on the window, waiting for the next article.
        QTRY_VERIFY(engine && engine->parentWidget() == AppDelegate::shared()->window() && engine->isHidden());
        PaintLog log(AppDelegate::shared()->window());
        BXRecommendViewController *feed = homeScreen()->recommendController();
        BXHomeRunQuivTableViewCell *row = feedRow(feed->tableView(), 0);
        QVERIFY(row);
        settle();
        // The button paints its pressed and released look at once (the feed, before any article);
        // from the moment the article is pushed, nothing is painted before its page.
        log.counting = [] { return qobject_cast<BXWenZhangInfoViewController *>(top(0)) != nullptr; };
        log.start();
        QTest::mouseClick(row->findChild<UIButton *>("Article_click_btn_"), Qt::LeftButton);
        auto *second = shown<BXWenZhangInfoViewController>(0);
        QTRY_VERIFY(!second->openTime().isEmpty());
        QTRY_VERIFY(log.engineShown >= 0 && log.paintedSince(log.engineShown));
        const QString early = log.paintedBefore(std::min<qint64>(log.engineShown, 90));
        QVERIFY2(early.isEmpty(), qPrintable(early + QString(", the page in at %1 ms").arg(log.engineShown)));
        if (log.engineShown < 90)
            QCOMPARE(log.firstPaintOf("loadingCover"), -1);
        // The frame shows the article: what is at the window's centre is the article's page.
        UIWindow *window = AppDelegate::shared()->window();
        QWidget *atCentre = window->childAt(window->rect().center());
        QVERIFY2(atCentre && second->view()->isAncestorOf(atCentre),
                 atCentre ? atCentre->metaObject()->className() : "nothing");
        log.counting = nullptr;
        log.paints.clear();
        back(0);
        QTRY_VERIFY(!log.paints.isEmpty());
        selectTab(1);
        QCOMPARE(tabs()->selectedIndex(), 1);
    }

    void followShowsInMyFollowing_data() { sizes(); }
    void followShowsInMyFollowing()
    {
        launch(true);
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        QTRY_COMPARE(find<QLabel>(me, "header_interest_")->text(), QString("关注 4"));

        // Another user's page, opened as the screens open it.
        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", 710}}));
        page->setM_action(BXApiHelper::actionWithRel("user.home", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
        me->BXpushViewController(page);
        page = shown<BXFangKeMineViewController>(4);
        QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible());
        QCOMPARE(page->bxMyHomeModel()->user()->nickname(), m_world->user(710).value("nickname").toString());
        QVERIFY(!page->followButton()->isSelected());
        tap(page->followButton());
        QTRY_COMPARE(m_server->requestCount("/api.php/user/follow"), 1);
        QTRY_VERIFY(follows(DevWorld::kMe, 710));
        back(4);

        QTRY_COMPARE(find<QLabel>(me, "header_interest_")->text(), QString("关注 5"));
        tap(find<UIButton>(me, "header_interest_btn_"));
        auto *list = shown<BXInterestOrFansViewController>(4);
        QStringList names;
        QTRY_VERIFY(list->bxFollowModel());
        for (int i = 0; i < 5; ++i)
            if (auto *c = cell<BXInterestOrFansTableCell>(list->tableView(), 0, i))
                names << c->userName_()->text();
        QVERIFY2(names.contains(m_world->user(710).value("nickname").toString()), qPrintable(names.join(',')));
    }

    // Friends from the sample address book: the ones with an account show it, and a follow by
    // a row's button reaches the world and shows on that row.
    void addressBookFriendFollowed_data() { sizes(); }
    void addressBookFriendFollowed()
    {
        launch(true);
        auto *friends = openAddressBook();
        QVERIFY(friends);
        // The first registered friend not yet followed, and where its row is.
        IndexPath at{-1, -1};
        qint64 id = 0;
        const QStringList keys = BXAddressBookSections::keys();
        for (int s = 0; s < keys.size() && !id; ++s) {
            const auto rows = friends->sectionDic().value(keys[s]);
            for (int r = 0; r < rows.size() && !id; ++r)
                if (rows[r]->user() && !rows[r]->user()->base_id().isNull() && rows[r]->user()->following_status().intValue() == 0) {
                    at = {s, r};
                    id = rows[r]->user()->base_id().longLongValue();
                }
        }
        QVERIFY2(id, "no registered friend in the sample address book");
        auto *row = cell<BXAddressBookTableCell>(friends->tableView(), at.section, at.row);
        QVERIFY(row);
        QCOMPARE(row->actionButton()->title(), QString("关注"));
        QVERIFY(row->actionButton()->isVisible());
        tap(row->actionButton());
        QTRY_COMPARE(m_server->requestCount("/api.php/user/follow"), 1);
        QTRY_VERIFY(follows(DevWorld::kMe, id));
        const QString shows = follows(id, DevWorld::kMe) ? QString("相互关注") : QString("已关注");
        QTRY_COMPARE(cell<BXAddressBookTableCell>(friends->tableView(), at.section, at.row)->actionButton()->title(), shows);
        QTRY_VERIFY(cell<BXAddressBookTableCell>(friends->tableView(), at.section, at.row)->actionButton()->isEnabled());
    }

    // A friend of the address book followed or unfollowed on her own page: "通讯录朋友" shows the
    // new state, whether it stayed open under that page or comes back from its kept answer (no
    // new upload), and its button sends the toggle that state calls for. Signing out and in again
    // drops the kept answer: the next visit uploads afresh.
    void addressBookFollowsFollowsMadeElsewhere_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("followFirst"); // followed from the address book before, then unfollowed
        QTest::addColumn<bool>("stayOpen");    // the address book stays under the user's page
        QTest::newRow("followed elsewhere, kept answer, 375x667") << QSize(375, 667) << false << false;
        QTest::newRow("unfollowed elsewhere, kept answer, 320x480") << QSize(320, 480) << true << false;
        QTest::newRow("followed elsewhere, screen open, 320x480") << QSize(320, 480) << false << true;
        QTest::newRow("unfollowed elsewhere, screen open, 375x667") << QSize(375, 667) << true << true;
    }
    void addressBookFollowsFollowsMadeElsewhere()
    {
        QFETCH(bool, followFirst);
        QFETCH(bool, stayOpen);
        launch(true);
        // The friend's row in the list shown now.
        const auto rowOf = [&](BXAddFriendViewController *friends, qint64 id) -> BXAddressBookTableCell * {
            const QStringList keys = BXAddressBookSections::keys();
            for (int sec = 0; sec < keys.size(); ++sec) {
                const auto rows = friends->sectionDic().value(keys[sec]);
                for (int r = 0; r < rows.size(); ++r)
                    if (rows[r]->user() && rows[r]->user()->base_id().longLongValue() == id)
                        return cell<BXAddressBookTableCell>(friends->tableView(), sec, r);
            }
            return nullptr;
        };
        auto *friends = openAddressBook();
        QVERIFY(friends);
        // A registered friend not followed yet.
        qint64 id = 0;
        for (const auto &section : friends->sectionDic())
            for (const auto &r : section)
                if (!id && r->user() && !r->user()->base_id().isNull() && r->user()->following_status().intValue() == 0)
                    id = r->user()->base_id().longLongValue();
        QVERIFY2(id, "no registered friend in the sample address book");
        const QString following = follows(id, DevWorld::kMe) ? QString("相互关注") : QString("已关注");
        if (followFirst) {
            tap(rowOf(friends, id)->actionButton());
            QTRY_VERIFY(follows(DevWorld::kMe, id));
            QTRY_COMPARE(rowOf(friends, id)->actionButton()->title(), following);
        }
        const int uploads = m_server->requestCount("/api.php/contacts/check_data");
        UIViewController *from = friends;
        if (!stayOpen) {
            back(4);
            from = top(4);
        }

        // Her own page, opened as the screens open it; its button toggles the follow.
        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", id}}));
        page->setM_action(BXApiHelper::actionWithRel("user.home", BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
        qobject_cast<BXCustomViewController *>(from)->BXpushViewController(page);
        page = shown<BXFangKeMineViewController>(4);
        QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible());
        tap(page->followButton());
        QTRY_COMPARE(follows(DevWorld::kMe, id), !followFirst);
        back(4);

        if (!stayOpen)
            friends = openAddressBook();
        QCOMPARE(top(4), static_cast<UIViewController *>(friends));
        QCOMPARE(m_server->requestCount("/api.php/contacts/check_data"), uploads); // the kept answer, or the same screen
        // The world changed at once; the screen shows it once Quiv has the change (or its reload).
        const auto titleOf = [&] {
            BXAddressBookTableCell *row = rowOf(friends, id);
            return row ? row->actionButton()->title() : QString();
        };
        QTRY_COMPARE(titleOf(), followFirst ? QString("关注") : following);
        BXAddressBookTableCell *row = rowOf(friends, id);
        QVERIFY(row);
        const QString toggle = followFirst ? "/api.php/user/follow" : "/api.php/user/unfollow";
        const int sent = m_server->requestCount(toggle);
        tap(row->actionButton());
        QTRY_COMPARE(m_server->requestCount(toggle), sent + 1);
        QCOMPARE(m_server->requests(toggle).last().formValue("id"), QString::number(id));
        QTRY_COMPARE(follows(DevWorld::kMe, id), followFirst);
        QTRY_COMPARE(titleOf(), followFirst ? following : QString("关注"));

        // Another sign-in: the kept answer was the other account's.
        back(4);
        signOut();
        signIn();
        QVERIFY(openAddressBook());
        QTRY_COMPARE(m_server->requestCount("/api.php/contacts/check_data"), uploads + 1);
    }

    void columnChoiceSurvivesRestart_data() { sizes(); }
    void columnChoiceSurvivesRestart()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        f_segment(home, 1);
        auto *chooser = qobject_cast<OrderViewController *>(home->presentedViewController());
        QVERIFY(chooser);
        chooser->layoutPass();
        QTRY_COMPARE(chooser->selectObjectArr().size(), 3);
        chooser->touchTile({1, 4}); // a fourth column joins
        QCOMPARE(chooser->selectObjectArr().size(), 4);
        QStringList before;
        for (const auto &c : chooser->selectObjectArr())
            before << c->name();
        tap(chooser->view()->findChild<UIButton *>("closeButton"));
        QTRY_VERIFY(!home->presentedViewController());
        QTRY_COMPARE(m_server->requestCount("/api.php/my/category_edit"), 1);

        // Quit; start the service and the application again on the same folders.
        quitApp();
        launch(false);
        home = homeScreen();
        f_segment(home, 1);
        QVERIFY(!home->presentedViewController()); // the chooser opens by itself only once
        BXChannelViewController *columns = home->channelController();
        QTRY_VERIFY(columns->MainTableview() && columns->rows().size() >= 8);
        tap(find<UIButton>(home, "addButton"));
        chooser = qobject_cast<OrderViewController *>(home->presentedViewController());
        QVERIFY(chooser);
        chooser->layoutPass();
        QStringList chosen;
        QTRY_COMPARE(chooser->selectObjectArr().size(), 4);
        for (const auto &c : chooser->selectObjectArr())
            chosen << c->name();
        QCOMPARE(chosen, before);
        // The column feed shows articles of the chosen columns only.
        QStringList columnIds;
        for (const QString &name : chosen)
            columnIds << m_world->value("SELECT id FROM columns WHERE name = ?", {name}).toString();
        for (int r = 0; r < 3; ++r) {
            BXHomeRunQuivTableViewCell *row = feedRow(columns->MainTableview(), r);
            QVERIFY(row);
            QStringList texts;
            for (UILabel *l : row->findChildren<UILabel *>())
                texts << l->text();
            bool inChosen = false;
            for (const QString &t : texts)
                inChosen |= m_world->count(QStringLiteral("SELECT count(*) FROM articles WHERE title = ? AND column_id IN (%1)")
                                               .arg(columnIds.join(',')), {t}) > 0;
            QVERIFY2(inChosen, qPrintable(texts.join('|')));
        }
    }
    // The development account's marks, on an article it likes and a magazine it subscribes to,
    // show only while the device is signed in: not on a fresh install, then after signing in,
    // and not again after signing out.
    void accountMarksFollowTheSignIn_data() { oneSize(); }
    void accountMarksFollowTheSignIn()
    {
        launch(true, false);
        expectAccountMarks(false);
        signIn();
        expectAccountMarks(true);
        signOut();
        expectAccountMarks(false);
    }
    // "N 人已订阅" on a magazine opens its N subscribers.
    void subscriberCountOpensTheSubscribers_data() { oneSize(); }
    void subscriberCountOpensTheSubscribers()
    {
        launch(true, false);
        auto *magazine = new BXMagazineCoverViewController();
        magazine->setParams({{"id", "2001"}});
        homeScreen()->BXpushViewController(magazine);
        magazine = shown<BXMagazineCoverViewController>(0);
        QTRY_VERIFY(magazine->bxMagazineCoverListModel() && find<UIButton>(magazine, "subscriberBtn"));
        QStringList subscribers;
        for (const QJsonObject &u : m_world->rows("SELECT u.nickname FROM subscriptions s JOIN users u ON u.id = s.user"
                                                  " WHERE s.kind = 'magazine' AND s.target = 2001 ORDER BY u.id"))
            subscribers << u.value("nickname").toString();
        QCOMPARE(subscribers.size(), 2);
        QCOMPARE(find<UIButton>(magazine, "subscriberBtn")->currentTitle(), QString("2"));
        tap(find<UIButton>(magazine, "subscriberBtn"));
        auto *list = shown<BXSpecialListController>(0);
        QTRY_VERIFY(list->data());
        QStringList names;
        for (const auto &u : list->data()->user_list())
            names << u->nickname();
        names.sort();
        subscribers.sort();
        QCOMPARE(names, subscribers);
    }
};

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
