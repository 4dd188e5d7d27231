/*
 * Exercises the platform's list and control widgets through Qt Test: tables that make cells only
 * for visible rows and reuse them, pinned section headers, pull-to-refresh and load-more, a list's
 * bottom clearance under an overlapping view, held pictures, paging, grids, gestures, text and
 * keyboard notifications, and the image cache. Most tests drive a table through the Feed data
 * source below, which records what the table asks for and reports back. Each test then checks
 * geometry and delegate calls. Every test starts from init(), which gives it its own home
 * directory and reset paths and defaults, so nothing one test stores is seen by the next.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UICollectionView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIWebView.h"
#include "tests/support/TestHome.h"

#include <QBuffer>
#include <QInputMethodEvent>
#include <QtTest>

namespace {
// 1,000 rows of three heights; counts what the table asks.
struct Feed : PullingRefreshTableViewDelegate {
    // Tests change rows and sections between reloads; every section reports this same row count.
    int rows = 1000;
    int sections = 1;
    int refreshes = 0;
    // refreshes and loads count the pulling delegate's start events, so tests can prove an event
    // fired once or not at all.
    int loads = 0;
    // Every selection reported by the table, in order, so tests can check both which rows were
    // tapped and that none were.
    QList<IndexPath> selected;
    int numberOfSectionsInTableView(UITableView *) override { return sections; }
    int tableViewNumberOfRowsInSection(UITableView *, int) override { return rows; }
    // Heights cycle 60, 80, 100 by row; the layout figures in the tests are sums of this cycle.
    double tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &p) override { return 60 + (p.row % 3) * 20; }
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *t, const IndexPath &p) override
    {
        // Section 0 cells use reuse identifier "A" and all other sections "B", which is what
        // poolsAreByIdentifier counts per pool.
        const QString id = p.section == 0 ? "A" : "B";
        UITableViewCell *c = t->dequeueReusableCellWithIdentifier(id);
        if (!c)
            c = new UITableViewCell(UITableViewCell::Style::Default, id);
        // Tags the cell, new or reused, with the row it now shows, so a test can check that a
        // visible cell displays its own row.
        c->setProperty("row", p.row);
        return c;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &p) override { selected.append(p); }
    void pullingTableViewDidStartRefreshing(UIPullingTableView *) override { ++refreshes; }
    void pullingTableViewDidStartLoading(UIPullingTableView *) override { ++loads; }
};

// A plain table of `feed`'s rows filling a phone-sized window, on screen.
UITableView *shownTable(UIWindow &window, Feed &feed)
{
    // The window is shown before the table is made, so the table is on screen as soon as it is
    // shown.
    window.makeKeyAndVisible();
    // The table is a child of the window, so the window's destruction takes it along; 375 by 667
    // is the size the keyboard test's frame also uses.
    auto *table = new UITableView(QRectF(0, 0, 375, 667), &window);
    table->setDataSource(&feed);
    table->setTableDelegate(&feed);
    table->show();
    // Loads rows only after the table is shown and sized, so the first layout already knows the
    // visible height.
    table->reloadData();
    return table;
}
}

class UIListsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test: the fresh TestHome is what imageCacheKeepsPicturesOnDisk checks the
    // disk folder against, and the scheduler's time scale is set to zero for every test.
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
    }

    void onlyVisibleRowsHaveCells()
    {
        Feed feed;
        UITableView table(QRectF(0, 0, 320, 480));
        table.setDataSource(&feed);
        table.setTableDelegate(&feed);
        table.reloadData();
        // Rows are 60, 80, 100 high: 240 per three rows; 480 points show rows 0..5.
        QCOMPARE(table.visibleCells().size(), 6);
        // 1,000 rows are 333 full 60/80/100 cycles of 240 points plus row 999, which is 999 % 3 =
        // 0 and so 60 high.
        QCOMPARE(table.contentSize().height(), 333 * 240.0 + 60);
        // Row 4 starts after rows 0 to 3: 60 + 80 + 100 + 60 = 300, and is 80 high (4 % 3 = 1).
        QCOMPARE(table.rectForRowAtIndexPath({0, 4}), QRectF(0, 300, 320, 80));
        const int made = table.cellsCreated();
        for (int i = 0; i < 200; ++i)
            table.setContentOffset(QPointF(0, i * 37.0));
        // Two hundred scroll steps of 37 points may add at most two cells: rows leaving the top
        // must be reused for rows entering the bottom.
        QVERIFY2(table.cellsCreated() <= made + 2, qPrintable(QString::number(table.cellsCreated())));
        // Every cell ever made is still a child of the content view, so reuse keeps cells rather
        // than deleting and remaking them.
        QCOMPARE(table.contentView()->findChildren<UITableViewCell *>().size(), table.cellsCreated());
        // The cell at a visible row shows that row.
        const IndexPath first = table.indexPathsForVisibleRows().first();
        QCOMPARE(table.cellForRowAtIndexPath(first)->property("row").toInt(), first.row);
        IndexPath hit;
        // Point y = 301 falls inside row 4's 300 to 380 span, so the hit test must answer row 4.
        QVERIFY(table.indexPathForRowAtPoint(QPointF(5, 301), &hit));
        QCOMPARE(hit, (IndexPath{0, 4}));

        // A refresh with fewer rows does not leave the table scrolled past its end.
        table.setContentOffset(table.maximumOffset());
        feed.rows = 10;
        table.reloadData();
        QCOMPARE(table.contentOffset(), table.maximumOffset());
        QVERIFY(!table.visibleCells().isEmpty());
    }

    void poolsAreByIdentifier()
    {
        Feed feed;
        feed.rows = 3;
        feed.sections = 2;
        // 1,000 points is tall enough for all six rows of both sections, so every cell is visible.
        UITableView table(QRectF(0, 0, 320, 1000));
        table.setDataSource(&feed);
        table.setTableDelegate(&feed);
        table.reloadData();
        QCOMPARE(table.visibleCells().size(), 6);
        table.reloadData();
        // A second reload must dequeue the three "A" and three "B" cells again rather than make
        // new ones.
        QCOMPARE(table.cellsCreated(), 6); // every cell came back from its own pool
        feed.sections = 1;
        table.reloadData();
        // Dropping section 1 sends its three "B" cells to their pool, while section 0 takes all
        // three "A" cells back out of theirs.
        QCOMPARE(table.reusePoolSize("B"), 3);
        QCOMPARE(table.reusePoolSize("A"), 0);
    }

    void plainHeadersStayOnTop()
    {
        // No row height is given, so the table's default applies: ten rows fill 30 to 470, 44
        // points each.
        struct Sections : UITableViewDataSource, UITableViewDelegate {
            int numberOfSectionsInTableView(UITableView *) override { return 2; }
            int tableViewNumberOfRowsInSection(UITableView *, int) override { return 10; }
            UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *t, const IndexPath &) override
            {
                UITableViewCell *c = t->dequeueReusableCellWithIdentifier("r");
                return c ? c : new UITableViewCell(UITableViewCell::Style::Default, "r");
            }
            double tableViewHeightForHeaderInSection(UITableView *, int) override { return 30; }
            QWidget *tableViewViewForHeaderInSection(UITableView *, int s) override
            {
                auto *v = new UIView;
                v->setObjectName(QStringLiteral("header%1").arg(s));
                return v;
            }
        } ds;
        UITableView table(QRectF(0, 0, 320, 200));
        table.setDataSource(&ds);
        table.setTableDelegate(&ds);
        table.reloadData();
        // Section 0: header 0..30, rows 30..470; section 1: header 470..500, rows 500..940.
        auto header = [&](int s) { return UI::frame(table.contentView()->findChild<QWidget *>(QStringLiteral("header%1").arg(s))); };
        QCOMPARE(header(1).y(), 470.0);
        table.setContentOffset(QPointF(0, 100));
        // At offset 100 section 0's header sits at the top edge instead of its layout position 0.
        QCOMPARE(header(0).y(), 100.0); // stays at the top
        table.setContentOffset(QPointF(0, 455));
        // At offset 455 it would sit at 455, but section 1's header starts at 470, so it is pushed
        // up to 470 - 30 = 440.
        QCOMPARE(header(0).y(), 440.0); // pushed up by the next section
        table.setContentOffset(QPointF(0, 600));
        QCOMPARE(header(1).y(), 600.0);
        table.setStyle(UITableView::Style::Grouped);
        // Grouped style does not pin headers: section 1's header returns to its layout position
        // 470.
        QCOMPARE(header(1).y(), 470.0);
    }

    void tapSelectsRow()
    {
        Feed feed;
        UITableView table(QRectF(0, 0, 320, 480));
        table.setDataSource(&feed);
        table.setTableDelegate(&feed);
        table.show();
        table.reloadData();
        UITableViewCell *cell = table.cellForRowAtIndexPath({0, 2});
        // The click point (20, 20) is inside the cell's own coordinates, so the press lands on row
        // 2's cell.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(feed.selected, (QList<IndexPath>{{0, 2}}));
    }

    void pullDownRefreshesPullUpLoads()
    {
        Feed feed;
        feed.rows = 5;
        UIPullingTableView table(QRectF(0, 0, 320, 480), &feed);
        table.reloadData();
        QCOMPARE(table.dataSource(), &feed);
        table.simulateDrag(QPointF(0, 200)); // pulled far enough
        QCOMPARE(feed.refreshes, 1);
        QVERIFY(table.isRefreshing());
        // The header shows this fixed text while a refresh runs.
        QCOMPARE(table.headerText(), QString("加载中..."));
        // Launching again during a refresh must not start a second one.
        table.launchRefreshing(); // already refreshing: no second event
        QCOMPARE(feed.refreshes, 1);
        // Finishing ends the refresh, so the later short drag is judged on distance alone.
        table.tableViewDidFinishedLoading();
        QVERIFY(!table.isRefreshing());
        table.simulateDrag(QPointF(0, 40)); // not far enough
        QCOMPARE(feed.refreshes, 1);

        // Twenty rows are taller than the 480-point view, so the table can be scrolled to its end
        // for an upward drag.
        feed.rows = 20;
        table.reloadData();
        table.setContentOffset(table.maximumOffset());
        // An 80-point upward drag at the end starts loading more.
        table.simulateDrag(QPointF(0, -80));
        QCOMPARE(feed.loads, 1);
        QVERIFY(table.isLoadingMore());
        table.tableViewDidFinishedLoading();
        // Once the end is reached the footer shows this fixed text, and neither launchLoadingMore
        // nor a further drag reports another load.
        table.setReachedTheEnd(true);
        QCOMPARE(table.footerText(), QString("没有更多了"));
        table.launchLoadingMore();
        table.setContentOffset(table.maximumOffset());
        table.simulateDrag(QPointF(0, -80));
        QCOMPARE(feed.loads, 1);
    }

    // A view standing over a list's bottom edge (a tab bar's raised item) gives the list room
    // past its end for as long as it is shown: the list's end and its footer scroll clear of
    // it. A view that lies over the rows only, beside the list, hidden, or over a sideways pager
    // gives none.
    void aViewOverTheListEndKeepsItsEndClear()
    {
        Feed feed;
        feed.rows = 20;
        QWidget window;
        window.resize(320, 480);
        // Table and pager both end at y = 447; the raised view from 435 to 499 overlaps that edge
        // by 447 - 435 = 12 points.
        auto *table = new UIPullingTableView(QRectF(0, 0, 320, 447), &feed, &window);
        auto *pager = new UIScrollView(QRectF(0, 300, 320, 147), &window);
        pager->setPagingEnabled(true);
        pager->setContentSize(QSizeF(320 * 3, 147));
        auto *raised = new QWidget(&window);
        // Placed before standOverListEnds so the clearance is measured from this geometry.
        raised->setGeometry(128, 435, 64, 64); // 12 points over the lists' bottom edge
        window.show();
        table->reloadData();
        // The scroll end without clearance: content height less the view's 447 points.
        const double plainEnd = table->contentSize().height() - 447;
        QCOMPARE(table->maximumOffset().y(), plainEnd);
        // Registers the raised view; from here lists under its bottom edge gain room past their
        // end while it is shown.
        UIScrollView::standOverListEnds(raised);
        QCOMPARE(table->bottomClearance(), 12.0);
        QCOMPARE(table->maximumOffset().y(), plainEnd + 12);
        table->setContentOffset(table->maximumOffset());
        auto *footer = table->findChild<UILabel *>(QStringLiteral("pullingFooter"));
        QVERIFY(footer && footer->isVisible());
        // At the new end the footer's bottom edge lands exactly at y = 435, the raised view's top,
        // so it scrolls clear.
        QCOMPARE(footer->mapTo(&window, QPoint(0, footer->height())).y(), 435);
        // The pager scrolls sideways only: it neither gains nor loses height.
        QCOMPARE(pager->bottomClearance(), 0.0);
        QCOMPARE(pager->maximumOffset().y(), 0.0);
        // The pager's content is only 147 points high, the same as its height, so clearance gives
        // it no vertical scrolling.
        QVERIFY(!pager->canScrollVertically());
        // A list that ends above the item gains no room to scroll.
        feed.rows = 5; // 380 points and the footer's 44
        table->reloadData();
        QCOMPARE(table->maximumOffset().y(), 0.0);
        feed.rows = 20;
        table->reloadData();
        // The first rectangle lies over the rows, 300 to 364, not the bottom edge; the second
        // starts at x = 330, past the 320-point width.
        for (const QRect &elsewhere : {QRect(0, 300, 64, 64), QRect(330, 435, 64, 64)}) { // over the rows; beside
            raised->setGeometry(elsewhere);
            QCOMPARE(table->bottomClearance(), 0.0);
        }
        raised->setGeometry(128, 435, 64, 64);
        // Hiding the view removes the clearance and restores the plain end; showing it again
        // brings the 12 points back.
        raised->hide();
        QCOMPARE(table->bottomClearance(), 0.0);
        QCOMPARE(table->maximumOffset().y(), plainEnd);
        raised->show();
        QCOMPARE(table->bottomClearance(), 12.0);
    }

    // While its picture is held, the table asks about the rows it shows (inside the holder's
    // scope), a header set meanwhile waits, the user's pulls only scroll, and a row's state control
    // takes no input while a tap on the row itself still selects it. The release shows the new rows.
    void aHeldPictureKeepsItsRows()
    {
        // Records the row count at the moment of selection, to prove the delegate call ran inside
        // the holder's scope.
        struct Held : Feed {
            int rowsWhenSelected = -1;
            void tableViewDidSelectRowAtIndexPath(UITableView *t, const IndexPath &p) override
            {
                Feed::tableViewDidSelectRowAtIndexPath(t, p);
                rowsWhenSelected = rows;
            }
        } feed;
        feed.rows = 30;
        UIWindow window;
        window.makeKeyAndVisible();
        auto *table = new UIPullingTableView(QRectF(0, 0, 320, 480), &feed, &window);
        table->show();
        auto *header = new UIView();
        UI::setFrame(header, QRectF(0, 0, 320, 100));
        table->setTableHeaderView(header);
        // The rows shown are 30; the rows on their way, 3.
        table->holdPicture([&](const std::function<void()> &ask) {
            feed.rows = 30;
            ask();
            feed.rows = 3;
        });
        // Outside the holder's scope the feed reports 3 rows; while the picture is held the table
        // must not show them.
        feed.rows = 3;
        table->reloadData();
        QVERIFY(table->isPictureHeld());
        QCOMPARE(table->numberOfRowsInSection(0), 30);
        // Thirty rows are 10 × 240 = 2,400 points plus the 100-point header, so 900 is a reachable
        // offset.
        table->setContentOffset(QPointF(0, 900));
        QCOMPARE(table->contentOffset().y(), 900.0);
        QVERIFY(!table->visibleCells().isEmpty());

        auto *next = new UIView();
        UI::setFrame(next, QRectF(0, 0, 320, 40));
        table->setTableHeaderView(next);
        // The new header is already reported but not yet shown: the old header stays visible and
        // row 0 still starts below its 100 points.
        QCOMPARE(table->tableHeaderView(), static_cast<QWidget *>(next));
        QVERIFY(header->isVisible() && !next->isVisible());
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 100.0);

        table->setContentOffset(QPointF(0, 0));
        table->simulateDrag(QPointF(0, 200));
        table->launchRefreshing();
        table->setContentOffset(table->maximumOffset());
        table->simulateDrag(QPointF(0, -80));
        // Neither the drag down, launchRefreshing, nor the drag up at the end fires an event while
        // held.
        QCOMPARE(feed.refreshes, 0);
        QCOMPARE(feed.loads, 0);
        // refreshInPlace is the one path that starts a refresh while held, and it fires exactly
        // one event.
        QVERIFY(table->refreshInPlace());
        QCOMPARE(feed.refreshes, 1);

        UITableViewCell *cell = table->visibleCells().value(1);
        QVERIFY(cell);
        // A button with a title counts as a state control and ignores clicks while held; the
        // untitled open button still works.
        auto *state = new UIButton(cell->contentView());
        state->setTitle(QStringLiteral("订阅"));
        auto *open = new UIButton(cell->contentView());
        UI::setFrame(state, QRectF(200, 5, 60, 30));
        UI::setFrame(open, QRectF(0, 5, 60, 30));
        state->show();
        open->show();
        int stateClicks = 0, openClicks = 0;
        state->addAction([&] { ++stateClicks; });
        open->addAction([&] { ++openClicks; });
        QTest::mouseClick(state, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(stateClicks, 0);
        QCOMPARE(openClicks, 1);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(feed.selected.size(), 1);
        // The selection was reported inside the holder's scope, where rows is 30, not the 3
        // outside it.
        QCOMPARE(feed.rowsWhenSelected, 30);

        table->tableViewDidFinishedLoading();
        // After the refresh finishes and the picture is released, the reload shows the 3 rows, the
        // 40-point header, and the button accepts input.
        table->releasePicture();
        table->reloadData();
        QCOMPARE(table->numberOfRowsInSection(0), 3);
        QVERIFY(next->isVisible());
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 40.0);
        QTest::mouseClick(state, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(stateClicks, 1);
    }

    // A cell class written with no thought of held pictures: while its table holds its picture, what
    // shows a title or a picture of its own (a subscribe button, a "更多" that answers taps) waits under
    // a veil, and a click on it, on screen, reaches neither it nor the row; the row's clear tap area
    // still opens. Once the picture is released the button acts.
    void aRowsStateControlsWaitByWhatTheyAre()
    {
        // open has no title and covers x 0 to 200; subscribe has a title; more has a tap
        // recognizer; these three kinds decide which controls wait.
        struct Row : UITableViewCell {
            UIButton *open, *subscribe;
            UIView *more;
            int opened = 0, subscribed = 0, mores = 0;
            Row()
                : UITableViewCell(Style::Default, QStringLiteral("Row"))
                , open(new UIButton(contentView()))
                , subscribe(new UIButton(contentView()))
                , more(new UIView(contentView()))
            {
                subscribe->setTitle(QStringLiteral("订阅"));
                new UITapGestureRecognizer(more, [this](UITapGestureRecognizer *) { ++mores; });
                open->addAction([this] { ++opened; });
                subscribe->addAction([this] { ++subscribed; });
                for (QWidget *w : {static_cast<QWidget *>(open), static_cast<QWidget *>(subscribe), static_cast<QWidget *>(more)})
                    w->show();
            }
            void layoutSubviews() override
            {
                UITableViewCell::layoutSubviews();
                // Frames are set in layoutSubviews, so reused cells get the same positions each
                // time the table lays them out.
                UI::setFrame(open, QRectF(0, 0, 200, bounds().height()));
                UI::setFrame(subscribe, QRectF(250, 10, 60, 30));
                UI::setFrame(more, QRectF(320, 10, 40, 30));
            }
        };
        struct Rows : Feed {
            UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *t, const IndexPath &) override
            {
                UITableViewCell *c = t->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
                // Reused cells come back as Row objects, which makes the static_cast to Row safe
                // for each visible cell.
                return c ? c : new Row;
            }
        } feed;
        feed.rows = 20;
        UIWindow window;
        UITableView *table = shownTable(window, feed);
        auto *row = qobject_cast<UITableViewCell *>(table->cellForRowAtIndexPath({0, 1}));
        auto *r = static_cast<Row *>(row);
        // A click where a user clicks: the widget under the pointer takes it, as on screen.
        auto clickAt = [&](QWidget *target) {
            const QPoint at = target->mapTo(table, target->rect().center());
            QWidget *w = table->childAt(at);
            QVERIFY(w);
            QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(table, at));
        };
        // A control counts as waiting when it has a child veil with this object name.
        auto veiled = [](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("_ui_control_waits")) != nullptr; };

        int held = 0;
        // held rises on each hold and falls on each release, so it checks the signal fires once
        // each way.
        connect(table, &UITableView::pictureHeldChanged, table, [&](bool on) { held += on ? 1 : -1; });
        table->holdPicture([](const std::function<void()> &ask) { ask(); });
        QCOMPARE(held, 1);
        // Only the controls that show a title or take taps get a veil; the plain open button does
        // not.
        QVERIFY(veiled(r->subscribe) && veiled(r->more) && !veiled(r->open));
        clickAt(r->subscribe);
        clickAt(r->more);
        QCOMPARE(r->subscribed, 0);
        QCOMPARE(r->mores, 0);
        // Clicks on veiled controls reach neither the control nor the row, so nothing is selected.
        QVERIFY(feed.selected.isEmpty());
        clickAt(r->open);
        QCOMPARE(r->opened, 1);
        // Rows that come into view while held wait as well.
        table->setContentOffset(QPointF(0, 600));
        for (UITableViewCell *c : table->visibleCells())
            QVERIFY(veiled(static_cast<Row *>(c)->subscribe));

        table->releasePicture();
        QCOMPARE(held, 0);
        table->setContentOffset(QPointF(0, 0));
        // The cell is fetched again because scrolling and reuse may have placed a different Row at
        // row 1.
        row = table->cellForRowAtIndexPath({0, 1});
        r = static_cast<Row *>(row);
        QVERIFY(!veiled(r->subscribe));
        const int before = r->subscribed;
        clickAt(r->subscribe);
        QCOMPARE(r->subscribed, before + 1);
        // The released button takes its click itself; the row is still not selected.
        QVERIFY(feed.selected.isEmpty());
    }

    void dragOnAButtonScrollsInsteadOfClicking()
    {
        Feed feed;
        feed.rows = 50;
        UIWindow window;
        UITableView *table = shownTable(window, feed);
        UITableViewCell *cell = table->cellForRowAtIndexPath({0, 1});
        auto *button = new UIButton(cell->contentView());
        UI::setFrame(button, QRectF(0, 0, 200, 50));
        button->show();
        int clicks = 0;
        button->addAction([&] { ++clicks; });
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 1);
        // Pressing at y = 40 and moving to y = -60 drags 100 points upward in 5-point steps, which
        // the table takes as a scroll.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 40));
        for (int y = 35; y >= 0; y -= 5)
            QTest::mouseMove(button, QPoint(10, y));
        QTest::mouseMove(button, QPoint(10, -60));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, -60));
        QCOMPARE(clicks, 1);
        // The drag must have scrolled more than 50 points and produced no click or selection.
        QVERIFY2(table->contentOffset().y() > 50, qPrintable(QString::number(table->contentOffset().y())));
        QVERIFY(feed.selected.isEmpty());
    }

    void pagingSnapsToPages()
    {
        UIScrollView pager(QRectF(0, 0, 320, 130));
        pager.setPagingEnabled(true);
        pager.setContentSize(QSizeF(320 * 4, 130));
        // A fifth of 320 is 64 points, so 100 turns the page and 30 does not.
        pager.simulateDrag(QPointF(-100, 0)); // more than a fifth of a page to the left
        QCOMPARE(pager.contentOffset(), QPointF(320, 0));
        pager.simulateDrag(QPointF(-30, 0)); // too little: stays
        QCOMPARE(pager.contentOffset(), QPointF(320, 0));
        // A 5,000-point drag to the right clamps to the first page instead of going past it.
        pager.simulateDrag(QPointF(5000, 0)); // never before the first page
        QCOMPARE(pager.contentOffset(), QPointF(0, 0));
    }

    void textChangeNotifications()
    {
        UITextField field;
        int count = 0;
        QObject watcher;
        NotificationCenter::defaultCenter().addObserver(&watcher, UITextFieldTextDidChangeNotification,
                                                        [&](const QVariant &o, const QVariantMap &) {
                                                            QCOMPARE(o.value<QObject *>(), &field);
                                                            ++count;
                                                        });
        field.setText("from code");
        // Text set from code sends no notification; insertions, as when typed or pasted, do.
        QCOMPARE(count, 0);
        field.insert("x"); // as typed or pasted
        QCOMPARE(count, 1);
        // Composing text counts as a change and is kept as marked text until committed.
        QInputMethodEvent compose("zhong", {});
        QApplication::sendEvent(&field, &compose);
        QCOMPARE(field.markedText(), QString("zhong"));
        QCOMPARE(count, 2);
        QInputMethodEvent commit;
        commit.setCommitString("中");
        QApplication::sendEvent(&field, &commit);
        QVERIFY(!field.hasMarkedText());
        // The committed string replaces the marked text and follows the inserted "x".
        QCOMPARE(field.text(), QString("from codex中"));
        QCOMPARE(count, 3);
    }

    void imageCacheKeepsPicturesOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path));
        const QString url = QUrl::fromLocalFile(path).toString();
        UIImageCache &cache = UIImageCache::shared();
        cache.clearDisk();
        cache.clearMemory();
        UIImageView view;
        // The 3 × 3 placeholder shows at once, then the 8 × 8 picture from disk replaces it
        // asynchronously, hence QTRY_COMPARE.
        const QPixmap placeholder = UIImage::placeholder(QSize(3, 3));
        cache.setImage(&view, url, placeholder);
        QCOMPARE(view.image().size(), QSize(3, 3));
        QTRY_COMPARE(view.image().size(), QSize(8, 8));
        QVERIFY(cache.diskSize() > 0);
        // The disk cache lives under this test's home directory, so clearDisk cannot touch another
        // test's files.
        QVERIFY(cache.diskFolder().startsWith(m_home->path()));
        cache.clearDisk();
        QCOMPARE(cache.diskSize(), 0);
        // A bad address leaves the placeholder.
        UIImageView other;
        // An address that is not a picture's loads nothing, so the placeholder stays.
        cache.setImage(&other, "javascript:alert(1)", placeholder);
        QCOMPARE(other.image().size(), QSize(3, 3));
    }

    void gesturesAndLazyWebEngine()
    {
        UIView v;
        v.resize(100, 100);
        int taps = 0, longs = 0;
        new UITapGestureRecognizer(&v, [&](UITapGestureRecognizer *) { ++taps; });
        new UILongPressGestureRecognizer(&v, [&](UILongPressGestureRecognizer *) { ++longs; });
        v.show();
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(taps, 1);
        QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(10, 10));
        // A press held long enough fires the long-press handler; QTRY_COMPARE waits for it before
        // the release.
        QTRY_COMPARE(longs, 1);
        QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(10, 10));

        UIWebView web;
        web.resize(100, 100);
        // Creating and sizing a web view does not start the web engine; no engine view exists yet.
        QVERIFY(!UIWebView::engineStarted());
        QCOMPARE(web.engineView(), nullptr);
    }

    void gridFlowsIntoRows()
    {
        struct Grid : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
            int items = 7;
            QList<IndexPath> picked;
            int collectionViewNumberOfItemsInSection(UICollectionView *, int) override { return items; }
            UICollectionViewCell *collectionViewCellForItemAtIndexPath(UICollectionView *g, const IndexPath &p) override
            {
                return g->dequeueReusableCellWithReuseIdentifier("cover", p);
            }
            QWidget *collectionViewViewForSupplementaryElement(UICollectionView *, const QString &kind, const IndexPath &) override
            {
                return kind == "header" ? new UIView : nullptr;
            }
            void collectionViewDidSelectItemAtIndexPath(UICollectionView *, const IndexPath &p) override { picked << p; }
        } grid;
        UICollectionView view(QRectF(0, 0, 320, 400));
        int made = 0;
        view.registerCell("cover", [&](const QString &id) {
            ++made;
            return new UICollectionViewCell(id);
        });
        // Covers sit at x 5, 110 and 215 with 5-point gaps; 215 + 100 + 5 inset = 320, so a fourth
        // cannot fit in the row.
        view.itemSize = QSizeF(100, 134);
        view.sectionInset = QMarginsF(5, 0, 5, 0);
        view.minimumInteritemSpacing = 5;
        view.minimumLineSpacing = 0;
        view.headerReferenceSize = QSizeF(320, 43);
        view.setDataSource(&grid);
        view.setFlowDelegate(&grid);
        view.reloadData();
        // Three covers a row: rows of 3, 3 and 1 under the header.
        QCOMPARE(view.frameForItemAtIndexPath({0, 2}), QRectF(215, 43, 100, 134));
        QCOMPARE(view.frameForItemAtIndexPath({0, 3}), QRectF(5, 43 + 134, 100, 134));
        // Seven items make rows of 3, 3 and 1, so item 6 starts in the third row below the
        // 43-point header.
        QCOMPARE(view.frameForItemAtIndexPath({0, 6}).y(), 43 + 2 * 134.0);
        QCOMPARE(view.contentSize().height(), 43 + 3 * 134.0);
        QCOMPARE(UI::frame(view.supplementaryView("header", 0)), QRectF(0, 0, 320, 43));
        view.show();
        QTest::mouseClick(view.cellForItemAtIndexPath({0, 4}), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(grid.picked, (QList<IndexPath>{{0, 4}}));
        grid.items = 6;
        view.reloadData();
        // Shrinking to six items reuses the seven cells already made, and the content drops to two
        // rows.
        QCOMPARE(made, 7); // cells come back from the pool
        QCOMPARE(view.contentSize().height(), 43 + 2 * 134.0);

        UIView row;
        row.resize(300, 60);
        QList<int> swipes;
        new UISwipeGestureRecognizer(&row, UISwipeGestureRecognizer::Left | UISwipeGestureRecognizer::Right,
                                     [&](UISwipeGestureRecognizer *, UISwipeGestureRecognizer::Direction d) { swipes << d; });
        row.show();
        QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(250, 30));
        // A 150-point move to the left is a swipe; the second press moves only 10 points right,
        // which is too short.
        QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(100, 35));
        QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(100, 30));
        QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(110, 30)); // too short
        QCOMPARE(swipes, QList<int>{UISwipeGestureRecognizer::Left});
    }

    void segmentsAndKeyboard()
    {
        UISegmentedControl seg({"推荐", "栏目"});
        UI::setFrame(&seg, QRectF(0, 0, 200, 44));
        seg.setSelectedSegmentIndex(0);
        QSignalSpy changed(&seg, &UISegmentedControl::valueChanged);
        seg.show();
        // x = 150 is in the second half of the 200-point control, so segment 1 is picked.
        QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(150, 20));
        QCOMPARE(seg.selectedSegmentIndex(), 1);
        QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(150, 20)); // already selected
        seg.setSelectedSegmentIndex(0);                                // from code
        // Only the user's change is reported: clicking the selected segment and setting from code
        // send nothing.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);

        UIWindow window;
        window.makeKeyAndVisible();
        window.activateWindow();
        auto *field = new UITextField(&window);
        auto *button = new UIButton(&window);
        button->setFocusPolicy(Qt::StrongFocus);
        field->show();
        button->show();
        QList<QPair<QString, QRectF>> seen;
        QObject watcher;
        for (const char *n : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification})
            NotificationCenter::defaultCenter().addObserver(&watcher, n, [&seen, n](const QVariant &, const QVariantMap &info) {
                seen.append({QString(n), info.value("frame").toRectF()});
                QCOMPARE(info.value("duration").toDouble(), 0.25);
            });
        // Focus only moves once the window is active, so the wait must pass before setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&window, QuivTest::kWaitMs));
        field->setFocus();
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.first().first, QString(UIKeyboardWillShowNotification));
        // The shown frame has zero height at y = 667, the bottom of the 375 by 667 screen, so no
        // room is taken.
        QCOMPARE(seen.first().second, QRectF(0, 667, 375, 0)); // no room taken: bars stay on the bottom edge
        QVERIFY(UIKeyboard::shared().isShowing());
        // Ending editing in the window drops focus, which sends the hide notification.
        UIKeyboard::endEditing(&window);
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last().first, QString(UIKeyboardWillHideNotification));

    }

private:
    // Replaced in each init(), so every test has its own home directory.
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(UIListsTest)
#include "tst_ui_lists.moc"
