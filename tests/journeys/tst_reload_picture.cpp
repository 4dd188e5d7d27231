// A list that loads again in place while the user looks at it (a magazine renamed on a screen
// above the column feed, a sign-out under the recommend feed, a follow made elsewhere under "我的关注"):
// while its pages come, each answer held by the service until the test lets it go, the list keeps
// drawing the rows it had and stays in use (the wheel scrolls them, a tap on a row opens it) while
// a row's own buttons wait; once every page is in, the row at the top of the view is where it was.
// A reload the service refuses after the sign-in has ended shows the refusal, not the rows of the
// account that left. The whole shell against the development world.
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QPainter>

namespace {
constexpr int kLanded = 60000;

int anyInFlight()
{
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished();
    return n;
}

QWidget *sign(UITableView *t) { return reloadSign(t); }
// The sign's place in the list's coordinates (it lies on the list's screen).
QRect placeIn(UITableView *t, const QWidget *s) { return QRect(t->mapFromGlobal(s->mapToGlobal(QPoint(0, 0))), s->size()); }

// The table as it is drawn, with `masked` (the loading sign's place) painted over.
QImage pictureOf(UITableView *t, const QRect &masked = QRect())
{
    QImage img = t->grab().toImage();
    if (!masked.isEmpty()) {
        QPainter p(&img);
        p.fillRect(masked, Qt::magenta);
    }
    return img;
}

// What a user meets at a point of the table: the widget there takes the input, as on screen.
QWidget *widgetAt(UITableView *t, const QPoint &at)
{
    QWidget *w = t->childAt(at);
    return w ? w : t;
}

void clickAt(UITableView *t, const QPoint &at)
{
    QWidget *w = widgetAt(t, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(t, at));
}

// One notch of the wheel, downwards, at a point of the table: to the widget there, then up its
// parents until one takes it.
void wheelDownAt(UITableView *t, const QPoint &at)
{
    for (QWidget *w = widgetAt(t, at); w; w = w->parentWidget()) {
        const QPointF local = w->mapFrom(t, QPointF(at));
        QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        if (e.isAccepted() || w == t)
            return;
    }
}

// A feed row in view whose article tap target lies clear of the loading sign, with its article.
BXHomeRunQuivTableViewCell *feedRowInView(UITableView *t, QPoint *at, qint64 *article)
{
    const QWidget *s = sign(t);
    for (UITableViewCell *c : t->visibleCells()) {
        auto *row = qobject_cast<BXHomeRunQuivTableViewCell *>(c);
        auto *frame = row ? dynamic_cast<BXHomeRunQuivTableViewCellFrameModel *>(row->model_source().get()) : nullptr;
        auto *button = row ? row->findChild<UIButton *>(QStringLiteral("Article_click_btn_")) : nullptr;
        if (!frame || frame->isSuggestMagazine() || !frame->bxArticleModel() || !button || !button->isVisible())
            continue;
        const QPoint p = button->mapTo(t, button->rect().center());
        if (!t->rect().adjusted(0, 10, 0, -10).contains(p) || (s && s->isVisible() && placeIn(t, s).adjusted(-10, -10, 10, 10).contains(p)))
            continue;
        *at = p;
        *article = frame->bxArticleModel()->base_id().longLongValue();
        return row;
    }
    return nullptr;
}
}

class TestReloadPicture : public QObject, public ShellJourney
{
    Q_OBJECT

    qint64 me() const { return DevWorld::kMe; }

    // From now on the answers to the reads of `rel` wait until the test lets them go.
    void holdReads(const QString &rel)
    {
        const QString path = pathOf(rel);
        m_server->holdAnswers([path](const TestRequest &r) { return r.path == path; });
    }
    void stopHolding()
    {
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
    }

    // The next page the list asks for, held: true once it is asked, false when the list's picture
    // went without one (every page in). The first page is always waited for.
    bool nextPageHeld(UIPullingTableView *table, bool first = false)
    {
        [&] { QTRY_VERIFY(m_server->heldCount() > 0 || (!first && !table->isPictureHeld())); }();
        settle();
        return m_server->heldCount() > 0;
    }
    // Lets the oldest held answer go, and waits until the list has taken it (nothing of its read
    // on its way, or its next page asked).
    void releasePage(const QString &rel)
    {
        const int before = inFlight(pathOf(rel));
        const int sent = m_server->requestCount(pathOf(rel));
        QVERIFY(m_server->releaseHeld(0));
        QTRY_VERIFY(inFlight(pathOf(rel)) < before || m_server->requestCount(pathOf(rel)) > sent);
        settle();
    }

    // Once every page of the reload is in (the hold then lifted), the row at the top of the view is
    // where it was.
    void expectTopRowKept(UIPullingTableView *table, UIViewController *list, const QString &rel, const QString &topRow,
                          double topBefore)
    {
        stopHolding();
        QTRY_VERIFY(!table->isPictureHeld() && !listsLoading(list) && inFlight(pathOf(rel)) == 0);
        settle();
        double topAfter = 0;
        QCOMPARE(firstInView(table, &topAfter), topRow);
        QVERIFY2(std::abs(topAfter - topBefore) < 1, qPrintable(QStringLiteral("%1 → %2").arg(topBefore).arg(topAfter)));
    }

    // The picture once every picture of its rows is in, nothing is on its way and it has stopped
    // changing.
    static QImage stablePicture(UITableView *t)
    {
        QImage last;
        int same = 0;
        [&] {
            QTRY_VERIFY(([&] {
                            const bool quiet = !anyInFlight() && !BXHomeImages::picturesOnTheirWay();
                            const QImage now = pictureOf(t);
                            same = now == last && quiet ? same + 1 : 0;
                            last = now;
                            return same >= 3;
                        }()));
        }();
        return last;
    }

    // The feed with the two pages after its first one loaded, scrolled to the middle of the third.
    void scrollToThirdPage(UIViewController *feed, UIPullingTableView *table, const QString &rel)
    {
        QTRY_VERIFY(!idsHeld(feed, Entity::Article).isEmpty() && !listsLoading(feed));
        for (int page = 2; page <= 3; ++page) {
            const int asked = m_server->requestCount(pathOf(rel));
            table->setContentOffset(QPointF(0, table->maximumOffset().y()), false);
            table->launchLoadingMore();
            QTRY_VERIFY(m_server->requestCount(pathOf(rel)) > asked && !listsLoading(feed));
            settle();
        }
        table->setContentOffset(QPointF(0, table->maximumOffset().y() - table->height()), false);
        settle();
    }

    // One of the account's magazines whose articles the column feed holds, none of them in view.
    qint64 ownMagazineOutOfView(BXChannelViewController *feed, UITableView *t)
    {
        QSet<qint64> inView;
        for (UITableViewCell *c : t->visibleCells())
            if (auto *f = dynamic_cast<BXHomeRunQuivTableViewCellFrameModel *>(qobject_cast<BXBindableCell *>(c)->model_source().get());
                f && f->bxArticleModel())
                inView << f->bxArticleModel()->magazine_id().longLongValue();
        for (const BXModelPtr &r : feed->rows()) {
            auto *f = dynamic_cast<BXHomeRunQuivTableViewCellFrameModel *>(r.get());
            const qint64 m = f && f->bxArticleModel() ? f->bxArticleModel()->magazine_id().longLongValue() : 0;
            if (m && !inView.contains(m) && m_world->count("SELECT count(*) FROM magazines WHERE id = ? AND owner = ?", {m, me()}))
                return m;
        }
        return 0;
    }

    // The column page, as a user who chose the columns in an earlier run sees it (the chooser
    // opens by itself only on the first visit).
    static void columnPage(BXHomeMainViewController *home)
    {
        UserDefaults::standard().setBool(true, QStringLiteral("LanMuORviewfrist"));
        f_segment(home, 1);
        QVERIFY(!home->presentedViewController());
    }

    BXInterestOrFansViewController *myFollowing()
    {
        BXMineMainViewController *meTab = signedInMeTab();
        meTab->onClickInterest();
        auto *list = shown<BXInterestOrFansViewController>(4);
        [&] {
            QTRY_VERIFY(list && !idsHeld(list, Entity::User).isEmpty() && !listsLoading(list));
        }();
        return list;
    }

private Q_SLOTS:
    void init() { startTestInAppTime(); }
    void cleanup()
    {
        if (m_server)
            stopHolding();
        endTestInAppTime();
    }

    // The two cases: the column feed three pages down when a magazine it shows is renamed
    // on a screen above it, the recommend feed three pages down when the user signs out.
    void thePictureStaysWhilePagesCome_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("list");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (const char *l : {"column feed, magazine renamed", "recommend feed, signed out"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(QLatin1String(l)).arg(s.width()).arg(s.height())))
                    << s << QString::fromLatin1(l);
    }
    void thePictureStaysWhilePagesCome()
    {
        QFETCH(QString, list);
        const bool column = list.startsWith(QLatin1String("column"));
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        if (column)
            columnPage(home);
        UIViewController *feed = column ? static_cast<UIViewController *>(home->channelController())
                                        : static_cast<UIViewController *>(home->recommendController());
        const QString rel = column ? QStringLiteral("home.category_article") : QStringLiteral("home.home");
        UIPullingTableView *table = nullptr;
        QTRY_VERIFY((table = feed->view()->findChild<UIPullingTableView *>()) && UI::isVisibleInTree(table));
        scrollToThirdPage(feed, table, rel);
        QImage before = stablePicture(table);
        double topBefore = 0;
        const QString topRow = firstInView(table, &topBefore);
        QVERIFY(!topRow.isEmpty());

        holdReads(rel);
        if (column) {
            const qint64 magazine = ownMagazineOutOfView(home->channelController(), table);
            QVERIFY2(magazine, "the feed holds none of the account's magazines out of view");
            pushMagazine(0, magazine);
            write("magazine.edit", {{"id", magazine}, {"title", QStringLiteral("改了名的荟页")}, {"description", QStringLiteral("简介")}});
            back(0);
        } else {
            signOut();
        }
        QCOMPARE(top(0), static_cast<UIViewController *>(home));

        // While each page is held, its queued tasks and timers delivered, the rows the list had are
        // drawn as they were. Every page it had loaded comes again, one at a time.
        QList<int> pages;
        while (nextPageHeld(table, pages.isEmpty())) {
            const int page = devPage(m_server->heldRequests().first());
            pages << page;
            QVERIFY2(table->isPictureHeld(), qPrintable(QStringLiteral("page %1").arg(page)));
            QWidget *s = sign(table);
            QVERIFY(s && s->isVisible());
            QImage expected = before;
            QPainter(&expected).fillRect(placeIn(table, s), Qt::magenta);
            const QImage during = pictureOf(table, placeIn(table, s));
            // Pictures of a failure, when asked for (QUIV_SHOT_DIR names the folder).
            if (const QString dir = qEnvironmentVariable("QUIV_SHOT_DIR"); !dir.isEmpty() && during != expected) {
                expected.save(QStringLiteral("%1/before-%2.png").arg(dir).arg(page));
                during.save(QStringLiteral("%1/during-%2.png").arg(dir).arg(page));
            }
            QVERIFY2(during == expected, qPrintable(QStringLiteral("the picture changed while page %1 was on its way").arg(page)));

            // While a later page is held, a tap on a row opens the article it shows. Its title turns
            // grey then (the article is read): from then on the picture is the one with it grey.
            if (page == 2) {
                QPoint at;
                qint64 article = 0;
                QVERIFY(feedRowInView(table, &at, &article));
                clickAt(table, at);
                BXWenZhangInfoViewController *opened = shown<BXWenZhangInfoViewController>(0);
                QVERIFY(opened);
                QCOMPARE(opened->params().value("id").toString(), QString::number(article));
                back(0);
                QVERIFY(table->isPictureHeld());
                QTRY_VERIFY(!BXHomeImages::picturesOnTheirWay());
                settle();
                before = pictureOf(table);
            }
            releasePage(rel);
            if (QTest::currentTestFailed())
                return;
        }
        // Each page once, in turn, at least as far as the list had read (a top row that moved down
        // takes more).
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages.at(i), i + 1);

        // Once every page is in, the row at the top of the view is where it was.
        expectTopRowKept(table, feed, rel, topRow, topBefore);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!sign(table));
    }

    // The wheel scrolls the rows the list had while its pages come; the row at the top of the view
    // after that turn is the one kept in place when they are in.
    void theWheelScrollsTheOldRows_data() { sizes(); }
    void theWheelScrollsTheOldRows()
    {
        launch(true);
        BXHomeMainViewController *home = homeScreen();
        columnPage(home);
        BXChannelViewController *feed = home->channelController();
        const QString rel = QStringLiteral("home.category_article");
        UIPullingTableView *table = nullptr;
        QTRY_VERIFY((table = feed->view()->findChild<UIPullingTableView *>()) && UI::isVisibleInTree(table));
        scrollToThirdPage(feed, table, rel);
        QSet<const BXModel *> oldRows;
        for (const BXModelPtr &r : feed->rows())
            oldRows << r.get();
        const qint64 magazine = ownMagazineOutOfView(feed, table);
        QVERIFY(magazine);
        holdReads(rel);
        pushMagazine(0, magazine);
        write("magazine.edit", {{"id", magazine}, {"title", QStringLiteral("改了名的荟页")}, {"description", QStringLiteral("简介")}});
        back(0);
        // A later page on its way.
        QVERIFY(nextPageHeld(table, true));
        QCOMPARE(devPage(m_server->heldRequests().first()), 1);
        releasePage(rel);
        QVERIFY(nextPageHeld(table));
        QCOMPARE(devPage(m_server->heldRequests().first()), 2);
        QVERIFY(table->isPictureHeld());
        const double offset = table->contentOffset().y();
        wheelDownAt(table, table->rect().center());
        QVERIFY2(table->contentOffset().y() > offset + 1, "the wheel did not scroll the list");
        for (UITableViewCell *c : table->visibleCells())
            QVERIFY2(oldRows.contains(qobject_cast<BXBindableCell *>(c)->model_source().get()), "a row that is not the list's own");
        double topBefore = 0;
        const QString topRow = firstInView(table, &topBefore);
        QVERIFY(!topRow.isEmpty());

        expectTopRowKept(table, feed, rel, topRow, topBefore);
        if (QTest::currentTestFailed())
            return;
        // The rows are the new ones now.
        for (UITableViewCell *c : table->visibleCells())
            QVERIFY(!oldRows.contains(qobject_cast<BXBindableCell *>(c)->model_source().get()));
    }

    // "我的关注" gains a user followed elsewhere: while its page comes, a tap on a row opens that user,
    // and the row's own follow button sends nothing (its state may be what the page changes).
    void aRowsButtonWaits_data() { sizes(); }
    void aRowsButtonWaits()
    {
        launch(true);
        BXInterestOrFansViewController *list = myFollowing();
        UIPullingTableView *table = list->view()->findChild<UIPullingTableView *>();
        QVERIFY(table);
        const qint64 user = m_world->value("SELECT id FROM users WHERE id != ? AND id NOT IN (SELECT followee FROM follows"
                                           " WHERE follower = ?) ORDER BY id LIMIT 1",
                                           {me(), me()})
                                .toLongLong();
        QVERIFY(user);
        const QString rel = QStringLiteral("my.following");
        holdReads(rel);
        write("user.follow", {{"id", user}});
        QVERIFY(nextPageHeld(table, true));
        QVERIFY(table->isPictureHeld());

        // The follow button of a row in view.
        UIButton *button = nullptr;
        BXUserPtr shownUser;
        for (UITableViewCell *c : table->visibleCells())
            if (auto *b = c->findChild<UIButton *>(QStringLiteral("actionBtn_")); b && b->isVisible() && b->isSelected()) {
                button = b;
                shownUser = std::dynamic_pointer_cast<BXUser>(qobject_cast<BXBindableCell *>(c)->model_source());
                break;
            }
        QVERIFY(button && shownUser);
        const int unfollows = m_server->requestCount(pathOf("user.unfollow"));
        clickAt(table, button->mapTo(table, button->rect().center()));
        settle();
        QCOMPARE(inFlight(pathOf("user.unfollow")), 0);
        QVERIFY(follows(me(), shownUser->base_id().longLongValue()));

        // The row itself, clear of its button, opens the user.
        UITableViewCell *row = nullptr;
        for (UITableViewCell *c : table->visibleCells())
            if (qobject_cast<BXBindableCell *>(c)->model_source() == shownUser)
                row = c;
        QVERIFY(row);
        QVERIFY(table->isPictureHeld());
        clickAt(table, row->mapTo(table, QPoint(row->width() / 3, row->height() / 2)));
        auto *page = shown<BXFangKeMineViewController>(4);
        QVERIFY(page);
        QCOMPARE(page->bxUser()->base_id().longLongValue(), shownUser->base_id().longLongValue());
        back(4);

        stopHolding();
        QTRY_VERIFY(!table->isPictureHeld() && !listsLoading(list) && inFlight(pathOf(rel)) == 0);
        QVERIFY(idsHeld(list, Entity::User).contains(user));
        QCOMPARE(m_server->requestCount(pathOf("user.unfollow")), unfollows);
        QVERIFY(follows(me(), shownUser->base_id().longLongValue()));
    }

    // "我的关注" open when the account's sign-in ends: the list asks again, the service answers
    // "请先登录", and the list shows that, not the rows of the account that left.
    void aRefusedReloadShowsTheRefusal_data() { sizes(); }
    void aRefusedReloadShowsTheRefusal()
    {
        launch(true);
        BXInterestOrFansViewController *list = myFollowing();
        UIPullingTableView *table = list->view()->findChild<UIPullingTableView *>();
        QVERIFY(table && table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0);
        const QString path = pathOf("my.following");
        const int asked = m_server->requestCount(path);
        write("account.logout", {});
        QTRY_VERIFY(m_server->requestCount(path) > asked);
        QTRY_VERIFY(!table->isPictureHeld() && !listsLoading(list) && inFlight(path) == 0);
        settle();
        QVERIFY2(idsHeld(list, Entity::User).isEmpty(), "the list keeps the rows of the account that left");
        for (int s = 0; s < table->numberOfSections(); ++s)
            QCOMPARE(table->numberOfRowsInSection(s), 0);
        QVERIFY(table->visibleCells().isEmpty());
    }
};

QTEST_MAIN(TestReloadPicture)
#include "tst_reload_picture.moc"
