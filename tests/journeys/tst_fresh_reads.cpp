// Writes that change which records a screen's read brings (a new magazine, a collected or moved
// article, a contribution, a new subscriber, follow or comment), crossed with the moments a user
// meets them: the screen in view when the answer lands, the screen hidden under another, and the
// screen's own read on its way (held by the service) while the write is accepted. Then older
// answers that must not undo a newer write, and a list that loads again keeping the user's place.
// The whole shell against the development world.
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemFrameModel.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Platform/UI/UIImage.h"
#include "tests/support/BuildTree.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ShellJourney.h"

namespace {
constexpr int kHold = 1200;

int inFlight(const QString &path)
{
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished() && r->url().path().endsWith(path);
    return n;
}

QString pathOf(const QString &rel)
{
    return DevRoutes::apiPath(rel);
}

BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}

BXActionPtr withQuery(const QString &rel, const QString &query)
{
    BXActionPtr a = launchAction(rel);
    if (!a)
        return nullptr;
    auto copy = std::make_shared<BXAction>(*a);
    QUrl url(a->href());
    url.setQuery(query);
    copy->setHref(url.toString());
    return copy;
}
}

class TestFreshReads : public QObject, public ShellJourney
{
    Q_OBJECT

    // One row of the members table: where the screen is, how it is opened, the write, and what it
    // shows once it follows.
    struct Row {
        int tab = 0;
        QString read; // the rel of the read the screen shows
        std::function<UIViewController *()> open;
        std::function<void()> write;
        std::function<bool(UIViewController *)> shows;
    };

    qint64 me() const { return DevWorld::kMe; }

    qint64 ownMagazine(int nth = 0)
    {
        const QList<qint64> ids = m_world->ids(
            "SELECT m.id FROM magazines m WHERE m.owner = ? AND EXISTS (SELECT 1 FROM articles a WHERE a.magazine = m.id"
            " AND a.deleted = 0) ORDER BY m.id",
            {me()});
        return ids.value(nth);
    }

    template<class T> static T *pushed(int tab, T *screen)
    {
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(screen, false);
        return shown<T>(tab);
    }

    static void waitListsIn(UIViewController *screen)
    {
        QTRY_VERIFY(!screen->view()->findChildren<UITableView *>().isEmpty());
        QTRY_VERIFY(!listsLoading(screen));
    }

    // The discovery tab's list of magazines, once its rows are in.
    static BXSpecialListController *discoveryMagazines()
    {
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        [&] { QTRY_VERIFY(discovery && discovery->model()); }();
        if (!discovery || !discovery->model())
            return nullptr;
        discovery->clickMoreBtn(8016);
        auto *list = shown<BXSpecialListController>(1);
        if (list)
            waitListsIn(list);
        return list;
    }

    Row row(const QString &write)
    {
        Row r;
        if (write == "magazine.add") {
            // "我的荟页" gains a magazine created on a screen the user left before its answer.
            r.tab = 3;
            r.read = "my.magazine";
            r.open = [] {
                selectTab(3);
                auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
                [&] { QTRY_VERIFY(mine && mine->bxMymagazine()); }();
                return static_cast<UIViewController *>(mine);
            };
            r.write = [this] {
                this->write("magazine.add", {{"title", QStringLiteral("新建的荟页")}, {"description", QStringLiteral("简介")}});
            };
            r.shows = [this](UIViewController *s) {
                const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner = ? AND title = ?",
                                                 {me(), QStringLiteral("新建的荟页")}).toLongLong();
                return id && idsHeld(s, Entity::Magazine).contains(id);
            };
        } else if (write == "article.add_to_magazine") {
            // The magazine's detail gains the collected article and counts it.
            r.tab = 3;
            r.read = "magazine.detail";
            const qint64 into = ownMagazine();
            r.open = [into] {
                selectTab(3);
                return static_cast<UIViewController *>(pushMagazine(3, into));
            };
            // An article of another user's magazine, which the collect copies in.
            const qint64 other = m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                                " WHERE m.owner != ? AND a.deleted = 0 AND a.source = 0 ORDER BY a.id LIMIT 1",
                                                {me()})
                                     .toLongLong();
            r.write = [this, into, other] { this->write("article.add_to_magazine", {{"id", other}, {"magazine", into}}); };
            r.shows = [this, into, other](UIViewController *s) {
                const qint64 copy =
                    m_world->value("SELECT max(id) FROM articles WHERE magazine = ? AND source = ?", {into, other}).toLongLong();
                auto *detail = qobject_cast<BXMagazineCoverViewController *>(s);
                const int count = m_world->count("SELECT count(*) FROM articles WHERE magazine = ? AND deleted = 0", {into});
                return copy && idsHeld(s, Entity::Article).contains(copy) && detail->bxMagazineCoverListModel()
                       && detail->bxMagazineCoverListModel()->magazine()->article_count().intValue() == count;
            };
        } else if (write == "article.edit") {
            // An article moved into another magazine leaves the detail of the one it was in.
            r.tab = 3;
            r.read = "magazine.detail";
            const qint64 from = ownMagazine(0);
            const qint64 to = ownMagazine(1);
            const qint64 article =
                m_world->value("SELECT id FROM articles WHERE magazine = ? AND deleted = 0 ORDER BY id LIMIT 1", {from}).toLongLong();
            r.open = [from] {
                selectTab(3);
                return static_cast<UIViewController *>(pushMagazine(3, from));
            };
            r.write = [this, article, to] {
                this->write("article.edit", {{"id", article},
                                             {"title", m_world->value("SELECT title FROM articles WHERE id = ?", {article})},
                                             {"description", QStringLiteral("推荐语")},
                                             {"magazine", to},
                                             {"category", m_world->value("SELECT column_id FROM articles WHERE id = ?", {article})}});
            };
            r.shows = [article](UIViewController *s) { return !idsHeld(s, Entity::Article).contains(article); };
        } else if (write == "special.commit") {
            // The special topic's detail shows the contribution and counts it.
            r.tab = 1;
            r.read = "special.detail";
            const qint64 special =
                m_world->value("SELECT id FROM specials WHERE offline = 0 AND paused = 0 AND allow_commit = 1 ORDER BY id LIMIT 1")
                    .toLongLong();
            r.open = [special] {
                selectTab(1);
                auto *detail = new QVSpecialDetailsController();
                detail->setAction(launchAction("special.detail"));
                detail->setBase_id(special);
                detail = pushed(1, detail);
                [&] { QTRY_VERIFY(detail->detailsModel()); }();
                return static_cast<UIViewController *>(detail);
            };
            r.write = [this, special] {
                const qint64 article = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND id NOT IN"
                                                      " (SELECT article FROM special_articles WHERE special = ?) ORDER BY id LIMIT 1",
                                                      {special})
                                           .toLongLong();
                this->write("special.commit", {{"id", special}, {"article_id", article}});
            };
            r.shows = [this, special](UIViewController *s) {
                auto *detail = qobject_cast<QVSpecialDetailsController *>(s);
                const qint64 newest =
                    m_world->value("SELECT article FROM special_articles WHERE special = ? ORDER BY rowid DESC LIMIT 1", {special})
                        .toLongLong();
                for (const auto &f : detail->list())
                    if (f->model() && f->model()->article_id().longLongValue() == newest)
                        return true;
                return false;
            };
        } else if (write == "magazine.subscribe") {
            // A magazine's subscriber list gains the user who just subscribed.
            r.tab = 1;
            r.read = "magazine.subscribe_user";
            const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner != ? AND id NOT IN (SELECT target FROM"
                                                   " subscriptions WHERE user = ? AND kind = 'magazine') ORDER BY id LIMIT 1",
                                                   {me(), me()})
                                        .toLongLong();
            r.open = [magazine] {
                selectTab(1);
                auto *list = new BXSpecialListController();
                list->setViewType(1);
                list->setAction(withQuery("magazine.subscribe_user", QStringLiteral("id=%1").arg(magazine)));
                return static_cast<UIViewController *>(pushed(1, list));
            };
            r.write = [this, magazine] { this->write("magazine.subscribe", {{"id", magazine}}); };
            r.shows = [this](UIViewController *s) { return idsHeld(s, Entity::User).contains(me()); };
        } else if (write == "user.follow") {
            // "我的关注" gains the user just followed.
            r.tab = 4;
            r.read = "my.following";
            const qint64 user = m_world->value("SELECT id FROM users WHERE id != ? AND id NOT IN (SELECT followee FROM follows"
                                               " WHERE follower = ?) ORDER BY id LIMIT 1",
                                               {me(), me()})
                                    .toLongLong();
            r.open = [this] {
                BXMineMainViewController *meTab = signedInMeTab();
                meTab->onClickInterest();
                return static_cast<UIViewController *>(shown<BXInterestOrFansViewController>(4));
            };
            r.write = [this, user] { this->write("user.follow", {{"id", user}}); };
            r.shows = [user](UIViewController *s) { return idsHeld(s, Entity::User).contains(user); };
        } else if (write == "article.comment_add") {
            // An open comment list shows a comment added to the same article elsewhere.
            r.tab = 0;
            r.read = "article.comments";
            const qint64 article = m_world->value("SELECT id FROM articles WHERE deleted = 0 ORDER BY id LIMIT 1").toLongLong();
            r.open = [this, article] {
                homeScreen();
                auto *comments = new BXWenZhangCommentViewController();
                comments->setM_action(withQuery("article.comments", QStringLiteral("id=%1").arg(article)));
                comments->setParams({{"id", QString::number(article)}});
                comments = pushed(0, comments);
                [&] { QTRY_VERIFY(comments->commentsModel()); }();
                return static_cast<UIViewController *>(comments);
            };
            r.write = [this, article] { this->write("article.comment_add", {{"id", article}, {"content", QStringLiteral("楼上说得对")}}); };
            r.shows = [](UIViewController *s) {
                auto *comments = qobject_cast<BXWenZhangCommentViewController *>(s);
                for (UITableView *t : s->view()->findChildren<UITableView *>())
                    for (const BXModelAryPtr &ary : PullingTable(t).p_dataAry())
                        for (const BXModelPtr &c : ary->rows)
                            if (c->fieldText("content") == QStringLiteral("楼上说得对"))
                                return true;
                return comments == nullptr;
            };
        }
        return r;
    }

    // The requests of a read that name object `id` in their query.
    int readsOf(const QString &rel, qint64 id) const
    {
        int n = 0;
        for (const TestRequest &r : m_server->requests(pathOf(rel)))
            n += r.queryValue(QStringLiteral("id")).toLongLong() == id;
        return n;
    }

    // Columns `a` and `b` after "screen", with a row at 375×667 for every pair of their values.
    static void crossedRows(const char *a, const QStringList &as, const char *b, const QStringList &bs)
    {
        QTest::addColumn<QString>(a);
        QTest::addColumn<QString>(b);
        for (const QString &x : as)
            for (const QString &y : bs)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(x, y))) << QSize(375, 667) << x << y;
    }

    // Sends the write the tap starts with a deadline its answer never meets, as a connection that
    // hangs does: the service makes the write all the same and holds its answer (`kept`), or hangs
    // before making it.
    void tapWithNoAnswer(QWidget *button, const QString &rel, bool kept = true)
    {
        if (kept)
            DevService::holdAnswers(*m_world, rel, 120000);
        else
            m_server->failFirst(pathOf(rel), 1, TestReply::hang());
        const int before = m_server->requestCount(pathOf(rel));
        HttpClient::setDeadlineMs(3000);
        tap(button);
        // It goes once it is kept (a moment later, off the event loop's way).
        QTRY_COMPARE(m_server->requestCount(pathOf(rel)) > before || inFlight(pathOf(rel)) > 0, true);
        HttpClient::setDeadlineMs(0);
        // Its deadline passes.
        QTRY_COMPARE(inFlight(pathOf(rel)), 0);
        if (kept)
            DevService::holdAnswers(*m_world, rel, 0);
    }

    // Loads the screen's read again as the user does: F5 on a list, leaving and coming back to a detail.
    void reloadByUser(UIViewController *screen, int tab)
    {
        QList<UIPullingTableView *> lists;
        for (UIPullingTableView *t : screen->view()->findChildren<UIPullingTableView *>())
            if (UI::isVisibleInTree(t) && t->headerEnabled())
                lists << t;
        if (!lists.isEmpty() && !qobject_cast<BXMagazineCoverViewController *>(screen)) {
            QTest::keyClick(screen->view(), Qt::Key_F5);
            if (!lists.first()->isRefreshing())
                lists.first()->launchRefreshing();
            return;
        }
        // A detail loads again as it appears.
        pushMagazine(tab, m_world->value("SELECT id FROM magazines ORDER BY id LIMIT 1").toLongLong());
        back(tab);
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void membersFollowTheWrite_data()
    {
        QTest::addColumn<QSize>("screen");
        crossedRows("write", {"magazine.add", "article.add_to_magazine", "article.edit", "special.commit", "magazine.subscribe",
                              "user.follow", "article.comment_add"},
                    "moment", {"in view", "hidden", "read held"});
        QTest::newRow("magazine.add, in view, 320x480") << QSize(320, 480) << "magazine.add" << "in view";
    }
    void membersFollowTheWrite()
    {
        QFETCH(QString, write);
        QFETCH(QString, moment);
        launch(true);
        Row r = row(write);
        QVERIFY(r.open);
        QPointer<UIViewController> screen = r.open();
        QVERIFY(screen);
        waitListsIn(screen);
        QVERIFY2(!r.shows(screen), "the screen shows the write's outcome before it is made");
        const QString readPath = pathOf(r.read);
        QVERIFY(!readPath.isEmpty());
        if (moment == "hidden") {
            pushMagazine(r.tab, m_world->value("SELECT id FROM magazines ORDER BY id LIMIT 1").toLongLong());
            r.write();
            back(r.tab);
        } else if (moment == "read held") {
            const int before = m_server->requestCount(readPath);
            DevService::holdAnswers(*m_world, r.read, kHold);
            reloadByUser(screen, r.tab);
            QTRY_VERIFY(m_server->requestCount(readPath) > before && inFlight(readPath) > 0);
            r.write();
            // The answer asked before the write lands after it.
            QTRY_COMPARE(inFlight(readPath), 0);
            DevService::holdAnswers(*m_world, r.read, 0);
        } else {
            r.write();
        }
        QCOMPARE(top(r.tab), screen.data());
        QTRY_VERIFY2(r.shows(screen) && !listsLoading(screen), qPrintable(write + " does not show"));
        // And it stays so once every answer on its way has landed.
        QTRY_COMPARE(inFlight(readPath), 0);
        settle();
        QVERIFY(r.shows(screen));
    }

    // An answer asked before a write lands after it: the list keeps the write, and its button sends
    // the opposite write rather than the same one again.
    void anOlderAnswerDoesNotUndoAWrite_data() { sizes(); }
    void anOlderAnswerDoesNotUndoAWrite()
    {
        introSeenBefore();
        launch(true);
        BXSpecialListController *list = discoveryMagazines();
        QVERIFY(list);
        qint64 id = 0;
        for (qint64 m : idsHeld(list, Entity::Magazine))
            if (!id && m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?"
                                      " AND target NOT IN (SELECT id FROM magazines WHERE official = 1)",
                                      {me(), m}))
                id = m;
        QVERIFY2(id, "the list shows none of the account's subscriptions");
        const QString readPath = pathOf("discovery.magazine");
        DevService::holdAnswers(*m_world, "discovery.magazine", kHold);
        QTest::keyClick(list->view(), Qt::Key_F5);
        QTRY_VERIFY(inFlight(readPath) > 0);
        write("magazine.unsubscribe", {{"id", id}});
        QTRY_COMPARE(inFlight(readPath), 0);
        DevService::holdAnswers(*m_world, "discovery.magazine", 0);
        QTRY_VERIFY(!listsLoading(list));
        settle();
        const QList<Held> held = heldBy(list, Entity::Magazine, id);
        QVERIFY(!held.isEmpty());
        for (const Held &h : held)
            QCOMPARE(h.record->fieldNumber("is_subscribed").intValue(), 0);
        const int unsubscribes = m_server->requestCount(pathOf("magazine.unsubscribe"));
        QCOMPARE(unsubscribes, 1);
        // The row's button now subscribes.
        UIPullingTableView *table = list->view()->findChild<UIPullingTableView *>();
        QVERIFY(table);
        int rowOf = -1;
        const BXModelAryPtr rows = PullingTable(table).getDataAryInSection(0);
        for (int i = 0; rows && i < rows->count(); ++i)
            if (rows->at(i)->fieldNumber("base_id").longLongValue() == id)
                rowOf = i;
        QVERIFY(rowOf >= 0);
        table->scrollToRowAtIndexPath({0, rowOf}, UITableView::ScrollPosition::Top, false);
        table->layoutIfNeeded();
        settle();
        UITableViewCell *c = table->cellForRowAtIndexPath({0, rowOf});
        QVERIFY(c);
        UIButton *toggle = nullptr;
        for (UIButton *b : c->findChildren<UIButton *>())
            if (UI::isVisibleInTree(b) && (b->currentTitle() == QStringLiteral("订阅") || b->currentTitle() == QStringLiteral("已订阅")))
                toggle = b;
        QVERIFY(toggle);
        QCOMPARE(toggle->currentTitle(), QStringLiteral("订阅"));
        // A picture of the list as the user sees it, when asked for (QUIV_SHOT names the file).
        if (const QString shot = qEnvironmentVariable("QUIV_SHOT"); !shot.isEmpty())
            AppDelegate::shared()->window()->grab().save(shot);
        tap(toggle);
        QTRY_VERIFY(m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine'"
                                   " AND target = ?", {me(), id}) == 1);
        QCOMPARE(m_server->requestCount(pathOf("magazine.unsubscribe")), unsubscribes);
    }

    // A like made while the column feed's page was on its way keeps its state and count.
    void aLikeOverALoadingPage_data() { sizes(); }
    void aLikeOverALoadingPage()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        f_segment(home, 1);
        BXChannelViewController *feed = home->channelController();
        QVERIFY(feed);
        QTRY_VERIFY(!idsHeld(feed, Entity::Article).isEmpty() && !listsLoading(feed));
        qint64 id = 0;
        for (qint64 a : idsHeld(feed, Entity::Article))
            if (!id && !m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), a}))
                id = a;
        QVERIFY(id);
        const int likesBefore = heldBy(feed, Entity::Article, id).first().record->fieldNumber("like_count").intValue();
        const QString readPath = pathOf("home.category_article");
        DevService::holdAnswers(*m_world, "home.category_article", kHold);
        UIPullingTableView *table = feed->view()->findChild<UIPullingTableView *>();
        QVERIFY(table);
        table->launchRefreshing();
        QTRY_VERIFY(inFlight(readPath) > 0);
        write("article.like", {{"id", id}});
        QTRY_COMPARE(inFlight(readPath), 0);
        DevService::holdAnswers(*m_world, "home.category_article", 0);
        QTRY_VERIFY(!listsLoading(feed));
        settle();
        const QList<Held> held = heldBy(feed, Entity::Article, id);
        QVERIFY(!held.isEmpty());
        for (const Held &h : held) {
            QCOMPARE(h.record->fieldNumber("is_like").intValue(), 1);
            QCOMPARE(h.record->fieldNumber("like_count").intValue(), likesBefore + 1);
        }
    }

    // A list scrolled down three pages loads again after a change it cannot take in place: the
    // pages stay and the row at the top of the view is where it was.
    void aReloadKeepsThePlace_data() { sizes(); }
    void aReloadKeepsThePlace()
    {
        // As a guest, who sees the account's articles too; signed in, they leave the feed.
        launch(true, false);
        BXHomeMainViewController *home = homeScreen();
        auto *feed = home->recommendController();
        UIPullingTableView *table = feed->view()->findChild<UIPullingTableView *>();
        QVERIFY(table && UI::isVisibleInTree(table));
        QTRY_VERIFY(!idsHeld(feed, Entity::Article).isEmpty() && !listsLoading(feed));
        const QString readPath = pathOf("home.home");
        // Two more pages, as the wheel brings them at the end of the list.
        for (int page = 2; page <= 3; ++page) {
            const int asked = m_server->requestCount(readPath);
            table->setContentOffset(QPointF(0, table->maximumOffset().y()), false);
            table->launchLoadingMore();
            QTRY_VERIFY(m_server->requestCount(readPath) > asked && !listsLoading(feed));
            settle();
        }
        const int rowsBefore = PullingTable(table).getDataAryInSection(0)->count();
        QVERIFY2(rowsBefore > 16, qPrintable(QString::number(rowsBefore)));
        // Scrolled to the middle of the third page.
        table->setContentOffset(QPointF(0, table->maximumOffset().y() - table->height()), false);
        settle();
        auto firstInView = [&](double *offset) -> QString {
            QList<IndexPath> visible = table->indexPathsForVisibleRows();
            std::sort(visible.begin(), visible.end());
            for (const IndexPath &ip : visible) {
                const QRectF r = table->rectForRowAtIndexPath(ip);
                if (r.bottom() <= table->contentOffset().y())
                    continue;
                const BXModelPtr row = PullingTable(table).getDataAryInSection(ip.section)->at(ip.row);
                const QString id = BXChanges::identityOf(row);
                if (id.isEmpty())
                    continue;
                *offset = r.top() - table->contentOffset().y();
                return id;
            }
            return QString();
        };
        double offsetBefore = 0;
        const QString anchor = firstInView(&offsetBefore);
        QVERIFY(!anchor.isEmpty());
        // Signing in changes everything the feed shows: it loads again as the home tab comes back.
        const int asked = m_server->requestCount(readPath);
        signIn();
        QCOMPARE(top(0), static_cast<UIViewController *>(home));
        QTRY_VERIFY(m_server->requestCount(readPath) > asked);
        QTRY_VERIFY(!listsLoading(feed) && inFlight(readPath) == 0);
        settle();
        // The later pages the user had are still there (come again, or kept where a page could not come).
        QVERIFY2(PullingTable(table).getDataAryInSection(0)->count() > 10,
                 qPrintable(QString::number(PullingTable(table).getDataAryInSection(0)->count())));
        double offsetAfter = 0;
        QCOMPARE(firstInView(&offsetAfter), anchor);
        QVERIFY2(std::abs(offsetAfter - offsetBefore) < 1, qPrintable(QStringLiteral("%1 → %2").arg(offsetBefore).arg(offsetAfter)));
    }
    // What an article screen draws of its detail follows writes made elsewhere, and a detail loaded
    // as a guest loads again once the user signs in.
    void theArticleFollowsItsOwnRecords_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *w : {"magazine.edit", "my.edit", "article.recommend", "account.login", "account.logout"})
            QTest::newRow(w) << QSize(375, 667) << QString::fromLatin1(w);
        QTest::newRow("account.login, 320x480") << QSize(320, 480) << "account.login";
    }
    void theArticleFollowsItsOwnRecords()
    {
        QFETCH(QString, write);
        const bool guest = write == "account.login";
        launch(true, !guest);
        // An article in one of the account's magazines, which the account likes (so a guest sees no like).
        const qint64 magazine = ownMagazine();
        const qint64 id = m_world->value("SELECT id FROM articles WHERE magazine = ? AND deleted = 0 ORDER BY id LIMIT 1",
                                         {magazine}).toLongLong();
        QVERIFY(id);
        if (!m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}))
            m_world->exec("INSERT INTO likes (user, article) VALUES (?, ?)", {me(), id});
        homeScreen();
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{QStringLiteral("id"), QString::number(id)}});
        article = pushed(0, article);
        QTRY_VERIFY(article->bxArticleDetailModel());
        settle();
        auto detail = [&] { return article->bxArticleDetailModel(); };
        if (write == "magazine.edit") {
            const QString title = QStringLiteral("改了名的荟页");
            this->write("magazine.edit", {{"id", magazine}, {"title", title}, {"description", QStringLiteral("简介")}});
            QCOMPARE(detail()->magazine()->title(), title);
            QTRY_VERIFY(find<UILabel>(article, "titleLab0_")->text().contains(title));
            // The origin line names the magazine too.
            QTRY_COMPARE(find<UILabel>(article, "Header_WenZhang_label_")->text(),
                         QStringLiteral("出自 %1 的《%2》").arg(detail()->user()->nickname(), title));
        } else if (write == "my.edit") {
            // The author's new nickname, in the origin line.
            QTRY_VERIFY(!find<UILabel>(article, "Header_WenZhang_label_")->text().isEmpty());
            const QString nickname = QStringLiteral("改了名的作者");
            this->write("my.edit", {{"nickname", nickname}, {"description", QStringLiteral("简介")}});
            QTRY_COMPARE(find<UILabel>(article, "Header_WenZhang_label_")->text(),
                         QStringLiteral("出自 %1 的《%2》").arg(nickname, detail()->magazine()->title()));
        } else if (write == "article.recommend") {
            // A second copy of the article, above the first, recommends it; the first shows the mark.
            auto *above = new BXWenZhangInfoViewController();
            above->setParams({{QStringLiteral("id"), QString::number(id)}});
            above = pushed(0, above);
            QTRY_VERIFY(above->bxArticleDetailModel());
            this->write("article.recommend", {{"id", id}});
            back(0);
            QCOMPARE(top(0), static_cast<UIViewController *>(article));
            QCOMPARE(detail()->article()->is_recommend().intValue(), 1);
        } else if (write == "account.logout") {
            // Signed out, the detail asked again does not come: the account's like is not the guest's.
            auto *heart = find<UIButton>(article, "Nav_like_btn_");
            const QImage liked = UIImage::named(QStringLiteral("icon_article_like_h")).toImage();
            QCOMPARE(detail()->article()->is_like().intValue(), 1);
            QTRY_VERIFY(heart->image().toImage() == liked);
            const int reads = readsOf("article.detail", id);
            DevService::holdAnswers(*m_world, "article.detail", 120000);
            // Signed out in the settings, then back to the article, whose detail is asked again.
            BXMineMainViewController *meTab = signedInMeTab();
            tap(find<UIButton>(meTab, "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            QTRY_VERIFY(find<UIButton>(settings, "logOutBtn"));
            tap(find<UIButton>(settings, "logOutBtn"));
            QTRY_COMPARE(top(4), static_cast<UIViewController *>(meTab));
            QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
            HttpClient::setDeadlineMs(3000);
            selectTab(0);
            HttpClient::setDeadlineMs(0);
            QCOMPARE(top(0), static_cast<UIViewController *>(article));
            QTRY_VERIFY(readsOf("article.detail", id) > reads || inFlight(pathOf("article.detail")) > 0);
            QTRY_COMPARE(inFlight(pathOf("article.detail")), 0);
            DevService::holdAnswers(*m_world, "article.detail", 0);
            QTRY_VERIFY(heart->isEnabled() && heart->image().toImage() != liked);
            QCOMPARE(detail()->article()->is_like().intValue(), 0);
        } else {
            QCOMPARE(detail()->article()->is_like().intValue(), 0);
            signIn();
            selectTab(0);
            QCOMPARE(top(0), static_cast<UIViewController *>(article));
            QTRY_COMPARE(detail()->article()->is_like().intValue(), 1);
            // Its heart now takes the like back.
            QTRY_VERIFY(find<UIButton>(article, "Nav_like_btn_")->isEnabled());
            tap(find<UIButton>(article, "Nav_like_btn_"));
            QTRY_VERIFY(!m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}));
            QCOMPARE(m_server->requestCount(pathOf("article.like")), 0);
        }
    }

    // A write whose answer never comes may have been made: the screen that made it asks the service,
    // its button follows the answer, and the next tap takes the write back instead of repeating it.
    void aWriteWithNoAnswerIsAskedAgain_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::newRow("article.like") << QSize(375, 667) << "article.like";
        QTest::newRow("article.like, 320x480") << QSize(320, 480) << "article.like";
        QTest::newRow("user.follow") << QSize(375, 667) << "user.follow";
    }
    void aWriteWithNoAnswerIsAskedAgain()
    {
        QFETCH(QString, write);
        launch(true);
        homeScreen();
        if (write == "article.like") {
            const qint64 id = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND id NOT IN (SELECT article FROM likes"
                                             " WHERE user = ?) ORDER BY id LIMIT 1",
                                             {me()}).toLongLong();
            QVERIFY(id);
            auto *article = new BXWenZhangInfoViewController();
            article->setParams({{QStringLiteral("id"), QString::number(id)}});
            article = pushed(0, article);
            QTRY_VERIFY(article->bxArticleDetailModel() && find<UIButton>(article, "Nav_like_btn_")->isEnabled());
            auto *heart = find<UIButton>(article, "Nav_like_btn_");
            const QImage liked = UIImage::named(QStringLiteral("icon_article_like_h")).toImage();
            QVERIFY(heart->image().toImage() != liked);
            const int reads = readsOf("article.detail", id);
            tapWithNoAnswer(heart, "article.like");
            QVERIFY(m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}));
            // The screen asks again, and its heart shows what the service holds.
            QTRY_VERIFY(readsOf("article.detail", id) > reads);
            QTRY_VERIFY(heart->isEnabled() && heart->image().toImage() == liked);
            QCOMPARE(article->bxArticleDetailModel()->article()->is_like().intValue(), 1);
            // The next tap takes the like back.
            tap(heart);
            QTRY_VERIFY(!m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}));
            QCOMPARE(m_server->requestCount(pathOf("article.like")), 1);
            QCOMPARE(m_server->requestCount(pathOf("article.unlike")), 1);
            QTRY_VERIFY(heart->isEnabled() && heart->image().toImage() != liked);
        } else {
            const qint64 user = m_world->value("SELECT id FROM users WHERE id != ? AND id NOT IN (SELECT followee FROM follows"
                                               " WHERE follower = ?) ORDER BY id LIMIT 1",
                                               {me(), me()}).toLongLong();
            QVERIFY(user);
            auto *page = new BXFangKeMineViewController();
            page->setBxUser(BXUser::fromJson(QJsonObject{{"id", user}}));
            page->setM_action(launchAction("user.home"));
            page = pushed(0, page);
            QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible());
            QTRY_VERIFY(!page->loadingCover());
            QCOMPARE(page->followButton()->title(), QStringLiteral("关注"));
            const int reads = readsOf("user.home", user);
            tapWithNoAnswer(page->followButton(), "user.follow");
            QVERIFY(follows(me(), user));
            const QString following = follows(user, me()) ? QStringLiteral("相互关注") : QStringLiteral("已关注");
            QTRY_VERIFY(readsOf("user.home", user) > reads);
            QTRY_COMPARE(page->followButton()->title(), following);
            QTRY_VERIFY(!page->loadingCover());
            tap(page->followButton());
            QTRY_VERIFY(!follows(me(), user));
            QCOMPARE(m_server->requestCount(pathOf("user.follow")), 1);
            QCOMPARE(m_server->requestCount(pathOf("user.unfollow")), 1);
            QTRY_COMPARE(page->followButton()->title(), QStringLiteral("关注"));
        }
    }

    // A comment whose answer never comes, sent while the user looks at the top of a long list, pushed
    // from its article: once the list asked again brings it, it is the top row, in view, as an
    // answered one is.
    void anOwnCommentWithNoAnswerShowsAtTheTop_data() { sizes(); }
    void anOwnCommentWithNoAnswerShowsAtTheTop()
    {
        launch(true);
        homeScreen();
        const qint64 id = m_world->value("SELECT article FROM comments GROUP BY article ORDER BY count(*) DESC LIMIT 1").toLongLong();
        QVERIFY(id);
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{QStringLiteral("id"), QString::number(id)}});
        article = pushed(0, article);
        QTRY_VERIFY(article->bxArticleDetailModel());
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        UIPullingTableView *list = comments->tableView();
        QTRY_VERIFY(comments->commentsModel() && !listsLoading(comments));
        settle();
        QVERIFY(list->maximumOffset().y() > list->minimumOffset().y() + 100); // longer than the view
        QCOMPARE(list->contentOffset().y(), list->minimumOffset().y());
        const QString words = QStringLiteral("这条评论没有等到回音");
        tap(find<UIButton>(comments, "btnComment_"));
        QTRY_VERIFY(find(comments, "commentBarView_")->isVisible());
        find<UITextView>(comments, "textViewComment_")->insertPlainText(words);
        const int reads = readsOf("article.comments", id);
        tapWithNoAnswer(find<UIButton>(comments, "btnSubmitCommemt_"), "article.comment_add");
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE article = ? AND content = ?", {id, words}), 1);
        QTRY_VERIFY(readsOf("article.comments", id) > reads && !listsLoading(comments));
        settle();
        const BXModelAryPtr rows = PullingTable(list).getDataAryInSectionTag(QStringLiteral("1"));
        QVERIFY(rows && rows->count() > 1);
        QCOMPARE(rows->at(0)->fieldText("content"), words);
        QCOMPARE(list->contentOffset().y(), list->minimumOffset().y());
        QVERIFY(list->indexPathsForVisibleRows().contains(IndexPath{0, 0}));
        QCOMPARE(m_server->requestCount(pathOf("article.comment_add")), 1);
    }

    // A rename whose answer never comes: the editor asks the service what it holds, and closes as after
    // its answer once that is what the form shows; its back still asks while they differ (the service
    // did not keep the name, or refused it).
    void theEditorsBackAfterASaveWithNoAnswer_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("kept") << QSize(375, 667) << "kept";
        QTest::newRow("kept, 320x480") << QSize(320, 480) << "kept";
        QTest::newRow("not kept") << QSize(375, 667) << "not kept";
        QTest::newRow("refused") << QSize(320, 480) << "refused";
    }
    void theEditorsBackAfterASaveWithNoAnswer()
    {
        QFETCH(QString, outcome);
        launch(true);
        const qint64 magazine = ownMagazine();
        const QString oldName = m_world->magazine(magazine).value("title").toString();
        homeScreen();
        BXMagazineCoverViewController *detail = pushMagazine(0, magazine);
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(0);
        QTRY_VERIFY(editor->bxMagazineCreate());
        settle();
        // The service takes at most 20 characters.
        const QString name = outcome == "refused" ? QStringLiteral("一个名字长到服务不肯收下的荟页一个名字长到服务不肯收下")
                                                  : QStringLiteral("没有回音的新名字");
        editor->titleTextField_()->clear();
        editor->titleTextField_()->insert(name);
        const int reads = m_server->requestCount(pathOf("magazine.edit_config"));
        auto *save = find<UIButton>(editor, "saveButton");
        if (outcome == "refused") {
            tap(save);
            QTRY_VERIFY(m_server->requestCount(pathOf("magazine.edit")) == 1 && inFlight(pathOf("magazine.edit")) == 0);
        } else {
            tapWithNoAnswer(save, "magazine.edit", outcome == "kept");
            QTRY_VERIFY(m_server->requestCount(pathOf("magazine.edit_config")) > reads
                            && inFlight(pathOf("magazine.edit_config")) == 0);
        }
        settle();
        QCOMPARE(m_world->magazine(magazine).value("title").toString(), outcome == "kept" ? name : oldName);
        QCOMPARE(m_server->requestCount(pathOf("magazine.edit")), 1);
        if (outcome == "kept") {
            // The service holds the form: the editor closes as after its answer, asking nothing.
            QTRY_COMPARE(top(0), static_cast<UIViewController *>(detail));
            QVERIFY(!UIAlertView::topAlert());
            QCOMPARE(m_server->requestCount(pathOf("magazine.edit")), 1);
            return;
        }
        QCOMPARE(editor->titleTextField_()->text(), name); // the form as the user left it
        auto pressBack = [editor] {
            QWidget *item = editor->backItem();
            QVERIFY(item);
            QTest::mouseClick(item, Qt::LeftButton, {}, QRect(QPoint(), item->size()).center());
            settle();
        };
        auto asks = [&] {
            pressBack();
            QTRY_VERIFY(UIAlertView::topAlert());
            QCOMPARE(UIAlertView::topAlert()->message(), QStringLiteral("确定返回后,编辑资料将不被保存！"));
            UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
            settle();
            QCOMPARE(top(0), static_cast<UIViewController *>(editor));
        };
        asks();
    }

    // A write with no answer whose re-read then fails (refused, held past its deadline, dropped): its
    // control waits, showing neither state as known; a tap asks the service instead of writing; Quiv
    // asks again by itself while the control shows, and once the service answers the control shows
    // what it holds and the next tap sends the opposite write, never the same one again.
    void anUnknownWriteWaitsForTheService_data()
    {
        QTest::addColumn<QSize>("screen");
        crossedRows("control", {"heart", "magazine", "user", "row"}, "reread", {"refused", "held", "dropped"});
        QTest::newRow("heart, held, 320x480") << QSize(320, 480) << "heart" << "held";
    }
    void anUnknownWriteWaitsForTheService()
    {
        QFETCH(QString, control);
        QFETCH(QString, reread);
        introSeenBefore();
        launch(true);
        homeScreen();
        // The control, the write it sends now and the opposite, the read that says its state, and
        // whether it shows the state the write makes.
        std::function<QWidget *()> button;
        QString write, opposite, read;
        std::function<bool()> showsWritten, madeInWorld;
        if (control == "heart") {
            const qint64 id = m_world->value("SELECT id FROM articles WHERE deleted = 0 AND id NOT IN (SELECT article FROM likes"
                                             " WHERE user = ?) ORDER BY id LIMIT 1", {me()}).toLongLong();
            auto *article = new BXWenZhangInfoViewController();
            article->setParams({{QStringLiteral("id"), QString::number(id)}});
            article = pushed(0, article);
            QTRY_VERIFY(article->bxArticleDetailModel() && find<UIButton>(article, "Nav_like_btn_")->isEnabled());
            const QImage liked = UIImage::named(QStringLiteral("icon_article_like_h")).toImage();
            button = [article] { return find<UIButton>(article, "Nav_like_btn_"); };
            write = "article.like", opposite = "article.unlike", read = "article.detail";
            showsWritten = [article, liked] { return find<UIButton>(article, "Nav_like_btn_")->image().toImage() == liked; };
            madeInWorld = [this, id] { return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me(), id}) > 0; };
        } else if (control == "magazine" || control == "row") {
            const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner != ? AND id NOT IN (SELECT target FROM"
                                             " subscriptions WHERE user = ? AND kind = 'magazine') ORDER BY id LIMIT 1",
                                             {me(), me()}).toLongLong();
            write = "magazine.subscribe", opposite = "magazine.unsubscribe";
            madeInWorld = [this, id] {
                return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?",
                                      {me(), id}) > 0;
            };
            if (control == "magazine") {
                auto *detail = new BXMagazineCoverViewController();
                detail->setParams({{QStringLiteral("id"), QString::number(id)}});
                detail->setMagazineListType(1);
                detail = pushed(0, detail);
                QTRY_VERIFY(detail->bxMagazineCoverListModel() && find<UIButton>(detail, "actionBtn"));
                button = [detail] { return find<UIButton>(detail, "actionBtn"); };
                read = "magazine.detail";
            } else {
                // The discovery tab's magazine list, where the magazine has a row.
                BXSpecialListController *list = discoveryMagazines();
                QVERIFY(list);
                QVERIFY2(idsHeld(list, Entity::Magazine).contains(id), "the list shows no row of the magazine");
                button = [list, id]() -> QWidget * {
                    UIPullingTableView *table = list->view()->findChild<UIPullingTableView *>();
                    const BXModelAryPtr rows = PullingTable(table).getDataAryInSection(0);
                    for (int i = 0; rows && i < rows->count(); ++i)
                        if (rows->at(i)->fieldNumber("base_id").longLongValue() == id)
                            if (auto *row = cell<QVSpecialListCell>(table, 0, i))
                                return row->subscribeBtn_();
                    return nullptr;
                };
                read = "discovery.magazine";
            }
            showsWritten = [button] {
                auto *b = qobject_cast<UIButton *>(button());
                return b && b->currentTitle() == QStringLiteral("已订阅");
            };
        } else {
            const qint64 user = m_world->value("SELECT id FROM users WHERE id != ? AND id NOT IN (SELECT followee FROM follows"
                                               " WHERE follower = ?) ORDER BY id LIMIT 1", {me(), me()}).toLongLong();
            auto *page = new BXFangKeMineViewController();
            page->setBxUser(BXUser::fromJson(QJsonObject{{"id", user}}));
            page->setM_action(launchAction("user.home"));
            page = pushed(0, page);
            QTRY_VERIFY(page->bxMyHomeModel() && page->followButton()->isVisible() && !page->loadingCover());
            button = [page] { return page->followButton(); };
            write = "user.follow", opposite = "user.unfollow", read = "user.home";
            showsWritten = [page] { return page->followButton()->title() != QStringLiteral("关注"); };
            madeInWorld = [this, user] { return follows(me(), user); };
        }
        QVERIFY(button() && !showsWritten() && !madeInWorld());
        auto waits = [&] { return button() && button()->property("stateUnknown").toBool(); };
        QVERIFY(!waits());
        const QString readPath = pathOf(read);

        // From now on the read that would say the state fails as the row says.
        if (reread == "refused")
            m_server->failFirst(readPath, 1000, TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务繁忙"))));
        else if (reread == "dropped")
            m_server->failFirst(readPath, 1000, TestReply::drop());
        else
            DevService::holdAnswers(*m_world, read, 120000);
        // The write is made, its answer never comes by the deadline.
        DevService::holdAnswers(*m_world, write, 120000);
        HttpClient::setDeadlineMs(2000);
        const int readsBefore = m_server->requestCount(readPath);
        tap(button());
        QTRY_VERIFY(m_server->requestCount(pathOf(write)) == 1 && madeInWorld());
        QTRY_COMPARE(inFlight(pathOf(write)), 0);
        DevService::holdAnswers(*m_world, write, 0);

        // Its re-read is asked and fails.
        QTRY_VERIFY(m_server->requestCount(readPath) > readsBefore);
        QTRY_COMPARE(inFlight(readPath), 0);
        // A tap asks the service again; it writes nothing.
        const int readsBeforeTap = m_server->requestCount(readPath);
        QTRY_VERIFY(button()->isEnabled());
        tap(button());
        QTRY_VERIFY(m_server->requestCount(readPath) > readsBeforeTap);
        QTRY_COMPARE(inFlight(readPath), 0);
        QCOMPARE(m_server->requestCount(pathOf(write)), 1);
        QCOMPARE(m_server->requestCount(pathOf(opposite)), 0);
        // All along the control shows that its state is not known.
        QVERIFY(waits());

        // The service answers again: Quiv asks by itself, and the control shows what it holds.
        const int readsBeforeAnswer = m_server->requestCount(readPath);
        m_server->failFirst(readPath, 0);
        DevService::holdAnswers(*m_world, read, 0);
        HttpClient::setDeadlineMs(0);
        QTRY_VERIFY(!waits() && showsWritten());
        QVERIFY(m_server->requestCount(readPath) > readsBeforeAnswer);
        // The next tap sends the opposite write.
        QTRY_VERIFY(button()->isEnabled());
        tap(button());
        QTRY_VERIFY(!madeInWorld());
        QTRY_VERIFY(!showsWritten() && !waits());
        QCOMPARE(m_server->requestCount(pathOf(write)), 1);
        QCOMPARE(m_server->requestCount(pathOf(opposite)), 1);
    }

    // "通讯录朋友" open across a sign-out: the service refuses the list to a guest, and the rows of the
    // account that left (its follow states, its own entry) go; the empty list says why.
    void theAddressBookAcrossASignOut_data() { sizes(); }
    void theAddressBookAcrossASignOut()
    {
        launch(true);
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(BuildTree::source("tools/devserver/fixtures/contacts.vcf"), "AddressBookFile");
        homeScreen();
        auto *friends = pushed(0, new BXAddFriendViewController());
        QTRY_VERIFY(!friends->sectionDic().isEmpty());
        QTRY_VERIFY(!friends->loadingCover() && !listsLoading(friends));
        // The account follows a friend of the address book.
        qint64 id = 0;
        for (const auto &section : friends->sectionDic())
            for (const auto &r : section)
                if (!id && r->user() && !r->user()->base_id().isNull() && r->user()->base_id().longLongValue() != me())
                    id = r->user()->base_id().longLongValue();
        QVERIFY2(id, "no registered friend in the sample address book");
        if (!follows(me(), id))
            write("user.follow", {{"id", id}});
        auto followStates = [&] {
            QStringList out;
            for (int s = 0; s < friends->tableView()->numberOfSections(); ++s)
                for (int r = 0; r < friends->tableView()->numberOfRowsInSection(s); ++r)
                    if (auto *row = cell<BXAddressBookTableCell>(friends->tableView(), s, r))
                        if (row->actionButton()->isVisible())
                            out << row->actionButton()->title();
            return out;
        };
        QTRY_VERIFY(followStates().contains(QStringLiteral("已关注")) || followStates().contains(QStringLiteral("相互关注")));
        const int uploads = m_server->requestCount(pathOf("contacts.check_data"));
        signOut();
        QCOMPARE(top(0), static_cast<UIViewController *>(friends));
        // Asked again for the guest, and refused.
        QTRY_VERIFY(m_server->requestCount(pathOf("contacts.check_data")) > uploads);
        QTRY_VERIFY(!friends->loadingCover() && !listsLoading(friends) && inFlight(pathOf("contacts.check_data")) == 0);
        settle();
        auto *empty = friends->view()->findChild<QWidget *>(QStringLiteral("listNullView"));
        QVERIFY(empty && UI::isVisibleInTree(empty));
        QStringList texts;
        for (UILabel *l : empty->findChildren<UILabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("请先登录")), qPrintable(texts.join('|')));
        QVERIFY(friends->sectionDic().isEmpty());
        QCOMPARE(followStates(), QStringList());
        QVERIFY(!friends->indexBar() || !friends->indexBar()->isVisible());
    }

    // One read per key at a time: the read a screen's appearance asks for and the one a write made
    // stale go out as one, for every screen that shows what the write changed.
    void oneReadPerScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::newRow("magazine.edit") << QSize(375, 667) << "magazine.edit";
        QTest::newRow("magazine.edit, 320x480") << QSize(320, 480) << "magazine.edit";
        QTest::newRow("magazine.delete") << QSize(375, 667) << "magazine.delete";
    }
    void oneReadPerScreen()
    {
        QFETCH(QString, write);
        launch(true);
        if (write == "magazine.delete") {
            // Deleted while the me tab is hidden: it asks for its page once as it shows.
            BXMineMainViewController *meTab = signedInMeTab();
            selectTab(3);
            const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id DESC LIMIT 1", {me()}).toLongLong();
            QVERIFY(id);
            const int reads = m_server->requestCount(pathOf("my.home"));
            this->write("magazine.delete", {{"id", id}});
            selectTab(4);
            QCOMPARE(top(4), static_cast<UIViewController *>(meTab));
            QTRY_VERIFY(m_server->requestCount(pathOf("my.home")) > reads && inFlight(pathOf("my.home")) == 0);
            settle();
            QCOMPARE(m_server->requestCount(pathOf("my.home")), reads + 1);
            return;
        }
        // Renamed in the editor over the detail opened from an article's origin line.
        const qint64 magazine = ownMagazine();
        const qint64 id = m_world->value("SELECT id FROM articles WHERE magazine = ? AND deleted = 0 AND source = 0 ORDER BY id LIMIT 1",
                                         {magazine}).toLongLong();
        QVERIFY(id);
        homeScreen();
        auto *article = new BXWenZhangInfoViewController();
        article->setParams({{QStringLiteral("id"), QString::number(id)}});
        article = pushed(0, article);
        QTRY_VERIFY(article->bxArticleDetailModel());
        auto *origin = find<UILabel>(article, "Header_WenZhang_label_");
        const QString oldTitle = m_world->magazine(magazine).value("title").toString();
        QTRY_VERIFY(origin->text().contains(oldTitle));
        tap(find<UIButton>(article, "Header_huiye_click_btn_"));
        auto *detail = shown<BXMagazineCoverViewController>(0);
        QTRY_VERIFY(detail->bxMagazineCoverListModel() && !listsLoading(detail));
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(0);
        QTRY_VERIFY(editor->bxMagazineCreate());
        settle();
        const QString name = QStringLiteral("换了名字的荟页");
        editor->titleTextField_()->clear();
        editor->titleTextField_()->insert(name);
        const int reads = readsOf("magazine.detail", magazine);
        tap(find<UIButton>(editor, "saveButton"));
        QTRY_COMPARE(top(0), static_cast<UIViewController *>(detail));
        QCOMPARE(m_world->magazine(magazine).value("title").toString(), name);
        QTRY_VERIFY(readsOf("magazine.detail", magazine) > reads && inFlight(pathOf("magazine.detail")) == 0
                        && !listsLoading(detail));
        settle();
        QCOMPARE(readsOf("magazine.detail", magazine), reads + 1);
        QCOMPARE(detail->bxMagazineCoverListModel()->magazine()->title(), name);
        back(0);
        QCOMPARE(top(0), static_cast<UIViewController *>(article));
        // The article draws its magazine's new name, in the title and the origin line.
        QTRY_VERIFY(find<UILabel>(article, "titleLab0_")->text().contains(name));
        QCOMPARE(origin->text(), QStringLiteral("出自 %1 的《%2》").arg(article->bxArticleDetailModel()->user()->nickname(), name));
    }
};

QTEST_MAIN(TestFreshReads)
#include "tst_fresh_reads.moc"
