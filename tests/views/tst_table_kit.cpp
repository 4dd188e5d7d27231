/*
 * Tests the table kit that binds record arrays to table sections by tag and answers the table's
 * data-source questions from them. The helpers build records and owners that record each hook.
 * Each test builds an owner, a table and a `PullingTable` over that table, binds sections, and
 * then checks both the kit's arrays and what the table reports. The tests cover binding,
 * appending, logged refusals, emptying and moving sections, per-class row heights and reuse,
 * record replacement, and refresh requests. The last test reloads a paged list in place while
 * other events arrive.
 */
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Builds an action record with only `rel` set, so later checks can tell rows apart by
// `fieldText("rel")`.
BXModelPtr action(const QString &rel)
{
    auto a = std::make_shared<BXAction>();
    a->setRel(rel);
    return a;
}
// A record of another type than the action rows, used where an append must mismatch the section's
// existing rows.
BXModelPtr picture() { return std::make_shared<BXPicture>(); }

// Two row classes with different fixed heights.
class ShortCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(ShortCell)
public:
    using BXBindableCell::BXBindableCell;
    // Returns 40 for a record and 1 for null, so `willConfigureReplacesTheRecord` can see a null
    // record reach the height query.
    static double heightWithModel(const BXModelPtr &m) { return m ? 40 : 1; }
};
class TallCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(TallCell)
public:
    using BXBindableCell::BXBindableCell;
    // A constant 90 that differs from `ShortCell`'s 40, so row offsets show which class each
    // section used, e.g. 3*40+90.
    static double heightWithModel(const BXModelPtr &) { return 90; }
};

// A screen-like owner with the kit switched on and its hooks recorded.
struct Owner : PullingTableKitDataSource {
    // The `restart` flag of each request, in the order the requests arrive.
    QList<bool> requests;
    // One "class:section:row" string per `configureCell` call.
    QList<QString> configured;
    // An optional hook for `willConfigureCellModel`; when it is unset, records pass through
    // unchanged.
    std::function<BXModelPtr(const BXModelPtr &)> replace;
    // Switches the kit on; the `Off` owner in `refreshEventsAndOwnDataSource` shows that an owner
    // without this gets no sections.
    Owner() { setP_PullingTableKit_Enable(true); }
    BXModelPtr willConfigureCellModel(const BXModelPtr &m, const IndexPath &, UITableView *) override
    {
        // Whatever is returned here is written back into the bound array, as `rows->at(1) ==
        // fresh` checks.
        return replace ? replace(m) : m;
    }
    void configureCell(BXBindableCell *cell, const IndexPath &p, UITableView *) override
    {
        configured.append(QStringLiteral("%1:%2:%3").arg(cell->reuseIdentifier()).arg(p.section).arg(p.row));
    }
    void requestInTable(UIPullingTableView *, bool restart) override { requests.append(restart); }
};

// An owner that answers the data-source questions itself.
struct OwnOwner : Owner {
    // The test checks that this answer stays 7 and is not replaced by the kit's count.
    int numberOfSectionsInTableView(UITableView *) override { return 7; }
};

// A list of `pages` pages of ten articles each, answered when the test says.
struct PagedOwner : Owner {
    // The page that ends the list: `answer` marks the end when it binds this page.
    int pages = 6;
    int bound = 0; // pages bound since the last first page
    // Page numbers in the order they were requested.
    QList<int> asked;
    // Must be set before the first request, because `requestInTable` and `answer` read it.
    UIPullingTableView *table = nullptr;
    void requestInTable(UIPullingTableView *, bool restart) override
    {
        Owner::requestInTable(nullptr, restart);
        // A restart or an empty kit asks for page 1; otherwise it asks for one past the last bound
        // page, e.g. after pages 1–3 it asks for 4.
        asked << (restart || !PullingTable(table).isAnySection() ? 1 : bound + 1);
    }
    // Answers the request on its way.
    void answer()
    {
        // Answers the most recently asked page; ids run (page-1)*10+1 to page*10, so page 3 gives
        // 21–30.
        const int page = asked.last();
        BXModelList rows;
        for (int i = 1; i <= 10; ++i) {
            auto a = std::make_shared<BXArticleModel>();
            a->setBase_id((page - 1) * 10 + i);
            rows << a;
        }
        PullingTable kit(table);
        // Page 1 clears every section and binds tag "1" afresh; later pages append to tag "1",
        // whose rows are all `ShortCell`.
        if (page == 1) {
            kit.reInitAllData();
            kit.bindCell(&ShortCell::cellClass(), BXModelAryMake(rows), nullptr, "1");
        } else {
            kit.addCellModelAry(BXModelAryMake(rows), "1");
        }
        bound = page;
        // Set after binding, because binding clears the end-of-list mark.
        table->setReachedTheEnd(page == pages);
        table->tableViewDidFinishedLoading();
    }
};

// Returns the identity of the first visible bound cell whose bottom lies below the content offset,
// i.e. the row at the top of the viewport, or an empty string if there is none.
QString topRow(UITableView *t)
{
    const double offset = t->contentOffset().y();
    for (UITableViewCell *c : t->visibleCells()) {
        auto *bound = qobject_cast<BXBindableCell *>(c);
        if (bound && t->rectForRowAtIndexPath(t->indexPathForCell(c)).bottom() > offset)
            return BXChanges::identityOf(bound->model_source());
    }
    return {};
}

// The kit's section tags in section order.
QStringList tags(const PullingTable &kit)
{
    QStringList out;
    for (const BXModelAryPtr &a : kit.p_dataAry())
        out << a->p_SectionTag;
    return out;
}
}

class TableKitTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test slot, giving each test a fresh home, paths and defaults and a zero
    // scheduler time scale.
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        Scheduler::instance().setTimeScale(0);
    }

    void bindingReplacesInPlaceAndAppends()
    {
        Owner owner;
        UIPullingTableView table(QRectF(0, 0, 320, 568), &owner);
        PullingTable kit(&table);
        // A fresh table reports no sections and the kit holds none.
        QCOMPARE(table.numberOfSections(), 0);
        QVERIFY(!kit.isAnySection());
        // The end mark is set before binding so that the next check proves binding clears it.
        table.setReachedTheEnd(true);
        auto first = BXModelAryMake({action("a"), action("b")});
        kit.bindCell(&ShortCell::cellClass(), first, nullptr, "1");
        QVERIFY(!table.reachedTheEnd()); // binding clears the end-of-list mark
        auto second = BXModelAryMake({picture()});
        kit.bindCell(&TallCell::cellClass(), second, action("header"), "2");
        QCOMPARE(tags(kit), (QStringList{"1", "2"}));
        QCOMPARE(table.numberOfSections(), 2);
        // Binding an existing tag replaces that section's array in place: "1" stays first and its
        // row count becomes 1.
        auto again = BXModelAryMake({action("c")});
        kit.bindCell(&ShortCell::cellClass(), again, nullptr, "1");
        QCOMPARE(tags(kit), (QStringList{"1", "2"}));
        QCOMPARE(kit.getDataAryInSectionTag("1"), again);
        QCOMPARE(table.numberOfRowsInSection(0), 1);
        QCOMPARE(kit.getCellClassStrInSection(1), QString("TallCell"));
        QCOMPARE(kit.getBindCellClassInSection(1), &TallCell::cellClass());
        // A section index past the end yields null.
        QCOMPARE(kit.getBindCellClassInSection(5), nullptr);
        QCOMPARE(kit.getSectionDataInSection(1)->fieldText("rel"), QString("header"));
        QCOMPARE(kit.getSectionTagInSection(1), QString("2"));
        // The table shares the screen's array: edits show at the next reload.
        again->rows.append(action("d"));
        table.reloadData();
        QCOMPARE(table.numberOfRowsInSection(0), 2);
    }

    void refusalsAreLogged_data()
    {
        // Each row pairs one kit call with the exact single log line it must produce, spelling
        // included.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("line");
        QTest::newRow("no class") << "bindNoClass" << "bind must have cellClass";
        QTest::newRow("no array") << "bindNoArray" << "bind must have modleAry";
        QTest::newRow("empty tag") << "bindEmptyTag" << "bind must have sectionTag";
        QTest::newRow("empty page") << "addEmpty" << "add modelAry.count must > 0";
        QTest::newRow("other class") << "addOther" << "add subCellClass can‘t match old";
        QTest::newRow("nil section record") << "replaceNil" << "sectionModel cant't be nil";
        QTest::newRow("unknown tag") << "addUnknownTag" << "-------have not find aryData in sectionTag:zz";
        // Only section 0 exists, so index 3 is past the end.
        QTest::newRow("index past the end") << "addBeyond" << "------have not find aryData in section:3 ,  beyond";
        QTest::newRow("section data by tag") << "sectionDataTag" << "-------have not find SectionData in sectionTag:1";
        QTest::newRow("section data beyond") << "sectionDataBeyond" << "------have not find SectionData in section:9 ,  beyond";
        QTest::newRow("move below 0") << "moveNegative" << "toSectionIndex is beyond";
        // With one section, moving tag "1" to index 1 equals the count and is refused.
        QTest::newRow("move past the end") << "movePast" << "toSectionIndex is beyond";
    }
    // Each refused call logs exactly one line from a source file whose name starts with
    // `PullingTableKit`, and leaves the tags and the bound array's count untouched.
    void refusalsAreLogged()
    {
        QFETCH(QString, op);
        QFETCH(QString, line);
        Owner owner;
        UITableView table(QRectF(0, 0, 320, 568));
        table.setDataSource(&owner);
        table.setTableDelegate(&owner);
        PullingTable kit(&table);
        auto rows = BXModelAryMake({action("a")});
        kit.bindCell(&ShortCell::cellClass(), rows, nullptr, "1");
        // Captured before the call so the last check can show that nothing was appended.
        const int before = rows->count();
        LogWatch log;
        if (op == "bindNoClass")
            kit.bindCell(nullptr, BXModelAryMake(), nullptr, "2");
        else if (op == "bindNoArray")
            kit.bindCell(&ShortCell::cellClass(), nullptr, nullptr, "2");
        else if (op == "bindEmptyTag")
            kit.bindCell(&ShortCell::cellClass(), BXModelAryMake(), nullptr, "");
        else if (op == "addEmpty")
            kit.addCellModelAry(BXModelAryMake(), "1");
        else if (op == "addOther")
            kit.addCellModelAry(BXModelAryMake({picture()}), "1");
        else if (op == "replaceNil")
            kit.replaceSectionData(nullptr, "1");
        else if (op == "addUnknownTag")
            kit.addCellModelAry(BXModelAryMake({action("x")}), "zz");
        else if (op == "addBeyond")
            kit.addCellModelAry(BXModelAryMake({action("x")}), 3);
        else if (op == "sectionDataTag")
            QCOMPARE(kit.getSectionDataInSectionTag("1"), nullptr);
        else if (op == "sectionDataBeyond")
            QCOMPARE(kit.getSectionDataInSection(9), nullptr);
        else if (op == "moveNegative")
            kit.bringSection(0, -1);
        else if (op == "movePast")
            kit.bringSectionByTag("1", 1);
        QCOMPARE(log.lines, QStringList{line});
        QVERIFY(log.files.first().startsWith("PullingTableKit"));
        QCOMPARE(tags(kit), QStringList{"1"});
        QCOMPARE(rows->count(), before);
    }

    void appendingChecksTheRowClass()
    {
        Owner owner;
        UITableView table(QRectF(0, 0, 320, 568));
        table.setDataSource(&owner);
        table.setTableDelegate(&owner);
        PullingTable kit(&table);
        auto empty = BXModelAryMake();
        kit.bindCell(&ShortCell::cellClass(), empty, nullptr, "1");
        // The section starts empty, so its first appended rows set the class check for later
        // appends.
        kit.addCellModelAry(BXModelAryMake({picture()}), "1"); // an empty section takes any class
        QCOMPARE(empty->count(), 1);
        // Appending by section index reaches the same array: 1 + 2 rows gives 3.
        kit.addCellModelAry(BXModelAryMake({picture(), picture()}), 0);
        QCOMPARE(empty->count(), 3);
        QCOMPARE(table.numberOfRowsInSection(0), 3); // appending reloads
        // Replacing the section record by index is visible when it is read back by tag.
        kit.replaceSectionData(action("h"), 0);
        QCOMPARE(kit.getSectionDataInSectionTag("1")->fieldText("rel"), QString("h"));
    }

    // Shows that the flag on `reInitData*` only removes a section that had rows; with `false`, or
    // with a section that was already empty, the section stays but its array is cleared.
    void reInitAndMove()
    {
        Owner owner;
        UITableView table(QRectF(0, 0, 320, 568));
        table.setDataSource(&owner);
        PullingTable kit(&table);
        auto a = BXModelAryMake(), b = BXModelAryMake({action("b")}), c = BXModelAryMake({action("c")});
        kit.bindCell(&ShortCell::cellClass(), a, nullptr, "A");
        kit.bindCell(&ShortCell::cellClass(), b, nullptr, "B");
        kit.bindCell(&ShortCell::cellClass(), c, nullptr, "C");
        // The second of three goes; the first, empty too, stays.
        kit.reInitDataInSection(1, true);
        QCOMPARE(tags(kit), (QStringList{"A", "C"}));
        QVERIFY(b->isEmpty());
        // An already empty tagged section is left in place.
        kit.reInitDataInSectionTag("A", true);
        QCOMPARE(tags(kit), (QStringList{"A", "C"}));
        kit.reInitDataInSectionTag("C", false);
        QCOMPARE(tags(kit), (QStringList{"A", "C"}));
        QVERIFY(c->isEmpty());
        c->rows.append(action("c2"));
        kit.reInitDataInSectionTag("C", true);
        QCOMPARE(tags(kit), QStringList{"A"});
        kit.bindCell(&ShortCell::cellClass(), b, nullptr, "B");
        kit.bindCell(&ShortCell::cellClass(), c, nullptr, "C");
        // Moving C to index 0 turns A,B,C into C,A,B; then moving index 0 to 2 restores A,B,C.
        kit.bringSectionByTag("C", 0);
        QCOMPARE(tags(kit), (QStringList{"C", "A", "B"}));
        kit.bringSection(0, 2);
        QCOMPARE(tags(kit), (QStringList{"A", "B", "C"}));
        // With three sections, indices 0–2 are included and 3 is not.
        QVERIFY(kit.isIncludeSection(2));
        QVERIFY(!kit.isIncludeSection(3));
        QVERIFY(kit.isIncludeSectionTag("B"));
        // Emptying does not reload: the table still shows the old sections.
        kit.reInitAllData();
        QVERIFY(!kit.isAnySection());
        QCOMPARE(table.numberOfSections(), 3);
        table.reloadData();
        QCOMPARE(table.numberOfSections(), 0);
    }

    void cellsHeightsAndReuse()
    {
        Owner owner;
        UIPullingTableView table(QRectF(0, 0, 320, 568), &owner);
        PullingTable kit(&table);
        QList<BXModelPtr> shortRows, tallRows;
        for (int i = 0; i < 3; ++i)
            shortRows << action(QString::number(i));
        for (int i = 0; i < 2; ++i)
            tallRows << action("t" + QString::number(i));
        kit.bindCell(&ShortCell::cellClass(), BXModelAryMake(shortRows), nullptr, "s");
        kit.bindCell(&TallCell::cellClass(), BXModelAryMake(tallRows), nullptr, "t");
        // Each row's height comes from the class of its own section.
        QCOMPARE(table.rectForRowAtIndexPath({0, 2}).height(), 40.0);
        QCOMPARE(table.rectForRowAtIndexPath({1, 0}).height(), 90.0);
        // Row {1,1} starts below three short rows and one tall row: 3*40 + 90 = 210.
        QCOMPARE(table.rectForRowAtIndexPath({1, 1}).y(), 3 * 40.0 + 90.0);
        auto *cell = qobject_cast<BXBindableCell *>(table.cellForRowAtIndexPath({1, 1}));
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("TallCell"));
        QCOMPARE(cell->model_source(), tallRows.at(1));
        QCOMPARE(cell->index_Path(), (IndexPath{1, 1}));
        // `configureCell` was called for the third short row as well.
        QVERIFY(owner.configured.contains("ShortCell:0:2"));
        // Two sections of one class share one pool.
        kit.bindCell(&ShortCell::cellClass(), BXModelAryMake(tallRows), nullptr, "t");
        // The first layout made 5 cells; the two rebound rows add 2 `ShortCell`s, giving 7.
        QCOMPARE(table.cellsCreated(), 5 + 2);
        table.reloadData();
        // A reload creates no new cells; the rows reuse the existing ones.
        QCOMPARE(table.cellsCreated(), 7);
        // The two `TallCell`s that are no longer shown remain in their own pool.
        QCOMPARE(table.reusePoolSize("TallCell"), 2);
    }

    void willConfigureReplacesTheRecord()
    {
        Owner owner;
        UITableView table(QRectF(0, 0, 320, 568));
        table.setDataSource(&owner);
        table.setTableDelegate(&owner);
        PullingTable kit(&table);
        const BXModelPtr fresh = action("fresh");
        owner.replace = [&](const BXModelPtr &m) { return m->fieldText("rel") == "old" ? fresh : m; };
        auto rows = BXModelAryMake({action("keep"), action("old")});
        kit.bindCell(&ShortCell::cellClass(), rows, nullptr, "1");
        // Binding already runs the hook and writes the replacement into the array at the same
        // index.
        QCOMPARE(rows->at(1), fresh);
        LogWatch log;
        // From here the hook returns null: this is logged, the height comes from a null record,
        // and the array keeps both rows.
        owner.replace = [](const BXModelPtr &) { return BXModelPtr(); };
        table.reloadData();
        log.stop();
        QVERIFY(log.lines.contains("-------willConfigureCellModel can't return nil"));
        QVERIFY(log.methods.contains("p_V_heightForRowAtIndexPath")); // the owner here is no screen
        QCOMPARE(table.rectForRowAtIndexPath({0, 0}).height(), 1.0); // height from nil
        QCOMPARE(rows->count(), 2);
    }

    void refreshEventsAndOwnDataSource()
    {
        Owner owner;
        UIPullingTableView table(QRectF(0, 0, 320, 568), &owner);
        // A refresh asks with `restart` true; after rows are bound, loading more asks with
        // `restart` false, giving {true, false}.
        table.launchRefreshing();
        table.tableViewDidFinishedLoading();
        PullingTable(&table).bindCell(&ShortCell::cellClass(), BXModelAryMake({action("a")}), nullptr, "1");
        table.launchLoadingMore();
        QCOMPARE(owner.requests, (QList<bool>{true, false}));

        OwnOwner own;
        UITableView t2(QRectF(0, 0, 320, 100));
        t2.setDataSource(&own);
        QCOMPARE(own.numberOfSectionsInTableView(&t2), 7); // its own answer stays

        // Not switched on: the kit answers nothing.
        struct Off : PullingTableKitDataSource {} off;
        UITableView t3(QRectF(0, 0, 320, 100));
        t3.setDataSource(&off);
        PullingTable(&t3).bindCell(&ShortCell::cellClass(), BXModelAryMake({action("a")}), nullptr, "1");
        QCOMPARE(t3.numberOfSections(), 0);
    }

    // A list that loads again in place walks its pages in turn; the next walk, soon after, holds a
    // page until the bounds the earlier walk set for its own pages are past: they were that walk's
    // and went with it. Meanwhile every event that reaches a list lands while a page is asked and
    // after it is answered: the list drawn again, a pull, a change that
    // loads it again, a change written into its rows, the list hidden and shown, a header set. Each
    // walk asks every page once, in turn, and the row at the top stays where it was.
    void aWalkOwnsItsList()
    {
        // Real timing is needed so that the deadlines and the 6050 ms wait below actually elapse.
        Scheduler::instance().setTimeScale(1);
        PagedOwner owner;
        UIPullingTableView table(QRectF(0, 0, 320, 480), &owner);
        owner.table = &table;
        table.show();
        auto *header = new QWidget;
        header->resize(320, 100);
        table.setTableHeaderView(header);
        table.launchRefreshing();
        // Page 1, then pages 2–5 through load-more: 50 rows bound, and the list is not at its end
        // because `pages` is 6.
        owner.answer();
        for (int p = 2; p <= 5; ++p) {
            table.launchLoadingMore();
            owner.answer();
        }
        QCoreApplication::processEvents();
        // The header is 100 tall and row k spans 100+40k to 140+40k, so at offset 1315 the 31st
        // row is the first whose bottom (1340) lies below the offset.
        table.setContentOffset(QPointF(0, 100 + 40 * 30 + 15), false);
        const QString top = topRow(&table);
        QVERIFY(!top.isEmpty());

        // Answers as they are asked, with a short deadline: its bounds come soon.
        HttpClient::setDeadlineMs(50);
        // Reloads in place, then answers each asked page, either directly or around a burst of
        // events. It stops when no new page is asked even after events are processed and the table
        // holds no picture, returning this walk's pages. If a wait times out it returns an empty
        // list.
        auto walk = [&](const std::function<void(int)> &whileAsked) -> QList<int> {
            const int from = int(owner.asked.size());
            PullingTable(&table).reloadInPlace();
            if (!waitUntil([&] { return owner.asked.size() > from; }))
                return {};
            // With a burst hook, the first burst also starts one extra in-place reload mid-walk,
            // which is the second run of 1–5 that the later check expects.
            bool staleOnce = whileAsked != nullptr;
            for (;;) {
                const int page = owner.asked.last();
                const int asked = int(owner.asked.size());
                if (whileAsked) {
                    whileAsked(page);
                    // Every event that reaches a list, while the page is asked and once it is answered.
                    for (int i = 0; i < 2; ++i) {
                        table.reloadData();
                        table.launchRefreshing();
                        if (std::exchange(staleOnce, false))
                            PullingTable(&table).reloadInPlace();
                        BXChanges::announce(BXChangeKind::Like, 1, {{QStringLiteral("is_like"), 1}});
                        table.hide();
                        table.show();
                        auto *header = new QWidget;
                        header->resize(320, 100);
                        table.setTableHeaderView(header);
                        QCoreApplication::processEvents();
                        // The page is answered only after the first pass, so events land both
                        // while the page is asked and after it is answered.
                        if (i == 0)
                            owner.answer();
                    }
                } else {
                    owner.answer();
                }
                // Waits for either a new request or the table releasing its held picture.
                if (!waitUntil([&] { return owner.asked.size() > asked || !table.isPictureHeld(); }))
                    return {};
                if (owner.asked.size() == asked) {
                    QCoreApplication::processEvents();
                    if (owner.asked.size() == asked && !table.isPictureHeld())
                        return owner.asked.mid(from);
                }
            }
        };
        // Reloading in place asks back exactly the five pages that were bound, in order.
        const QList<int> first = walk({});
        QCOMPARE(first, (QList<int>{1, 2, 3, 4, 5}));
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // No deadline during the second walk, so its requests end only when `answer` is called.
        HttpClient::setDeadlineMs(0);
        const QList<int> second = walk([&](int page) {
            // Holds page 2 until more than 6050 ms have passed since the first walk ended, past
            // the bounds that walk set.
            if (page == 2)
                QVERIFY(waitUntil([&] { return sinceFirst.elapsed() > 50 + 5000 + 1000; }));
        });
        // The walk, then the one the change meanwhile asked for once it had ended.
        QCOMPARE(second, (QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
        // Both walks keep the same row at the top of the viewport.
        QCOMPARE(topRow(&table), top);
        // Puts the scale back to the value `init` uses.
        Scheduler::instance().setTimeScale(0);
    }

private:
    // Recreated by `init` for every test; `reset` destroys the previous test's home.
    std::unique_ptr<TestHome> m_home;
};

// Runs each private slot as a test, with `init` called before each one.
QTEST_MAIN(TableKitTest)
#include "tst_table_kit.moc"
