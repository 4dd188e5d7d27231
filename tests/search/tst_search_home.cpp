/*
 * Tests the search home and the arranging helper it uses. BXArrangeArray splits a list into groups
 * of at most three and can flatten nested lists. The home table shows one row per group of the
 * magazines that search.home returns. init serves seven magazines with ids 600 to 606, plus an
 * empty special list for the search screen that a keyword opens.
 */
#include "tests/search/SearchFixture.h"

#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchHomeViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/UI/BXArrangeArray.h"
#include "Source/Core/TakeMain/UI/BXSearchHomeTableCell.h"

// The search home: covers three a row from search.home, and the keyword that
// opens the search screen.
class TestSearchHome : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // Builds count magazine rows numbered from 600 and wraps them as magazine_list in a success
    // envelope.
    void serveHome(int count)
    {
        QJsonArray mags;
        for (int i = 0; i < count; ++i)
            mags.append(magazineRow(600 + i));
        f.server->setJson("/api.php/search/home", envelope(QJsonObject{{"magazine_list", mags}}));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        setSearchLaunch(*f.server);
        serveHome(7);
        f.server->setJson("/api.php/search/search", envelope(QJsonObject{{"special_list", QJsonArray()}}));
    }
    void cleanup() { f.tearDown(); }

    void arrange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        // Seven items make groups of 3, 3 and 1, with the last group holding the remainder. Six
        // make two full groups, and zero make none.
        QTest::newRow("seven") << 7 << QList<int>{3, 3, 1};
        QTest::newRow("six") << 6 << QList<int>{3, 3};
        QTest::newRow("none") << 0 << QList<int>{};
    }
    void arrange()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        QList<int> items;
        for (int i = 0; i < count; ++i)
            items << i;
        const auto groups = BXArrangeArray::defaultArrangeArray()->arrangeListDataWithArray(items, 3);
        QList<int> got;
        for (const auto &g : groups)
            got << int(g.size());
        QCOMPARE(got, sizes);
        // Flattening merges the nested lists one level deep and drops the plain string "x". Empty
        // input yields no value at all.
        QVariantList nested{QVariantList{1, 2}, QStringLiteral("x"), QVariantList{3}};
        QCOMPARE(*BXArrangeArray::defaultArrangeArray()->aryMergeSubWithArray(nested), (QVariantList{1, 2, 3}));
        QVERIFY(!BXArrangeArray::defaultArrangeArray()->aryMergeSubWithArray({}).has_value());
    }

    void coversOpenMagazines()
    {
        auto *home = f.push(new BXSearchHomeViewController());
        QVERIFY(waitFor(*f.server, "/api.php/search/home", 1));
        // Seven magazines in groups of three give three rows.
        QTRY_COMPARE(home->tableView()->numberOfRowsInSection(0), 3);
        home->tableView()->layoutIfNeeded();
        auto *last = qobject_cast<BXSearchHomeTableCell *>(home->tableView()->cellForRowAtIndexPath({0, 2}));
        QVERIFY(last);
        QCOMPARE(last->magazineList().size(), 1);
        QCOMPARE(last->findChildren<UIButton *>().size(), 1);
        auto *first = qobject_cast<BXSearchHomeTableCell *>(home->tableView()->cellForRowAtIndexPath({0, 0}));
        QCOMPARE(first->findChildren<UIButton *>().size(), 3);
        // In the first row, cover_1 is the second of magazines 600-602, so it opens magazine 601.
        QTest::mouseClick(first->findChild<UIButton *>("cover_1"), Qt::LeftButton);
        f.settle();
        auto *mag = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(mag);
        QCOMPARE(mag->params().value("id").toString(), QString("601"));
        QVERIFY(f.log.contains(QStringLiteral("杂志标题：荟页601")));
    }

    void keywordOpensSearch()
    {
        auto *home = f.push(new BXSearchHomeViewController());
        // With the field empty, the tap only shows the prompt text and opens nothing.
        f.tap(f.find<UIButton>(home, "serch_btn_"));
        QTRY_VERIFY(f.said("请输入荟页/文章/关键字"));
        // Blanks pass here; the search screen then searches without a keyword.
        AccountsFixture::type(f.find<QLineEdit>(home, "serchtextfield_"), QStringLiteral("  "));
        f.tap(f.find<UIButton>(home, "serch_btn_"));
        f.settle();
        auto *search = qobject_cast<BXSearchViewController *>(f.top());
        QVERIFY(search);
        QCOMPARE(search->searchText(), QString("  "));
        QVERIFY(waitFor(*f.server, "/api.php/search/search", 1));
        const TestRequest r = f.server->requests("/api.php/search/search").last();
        // Blank text becomes no keyword at all: the parameter is left out of the query rather than
        // sent empty, while type 4 still goes out.
        QVERIFY(r.queryValue("keyword").isEmpty());
        QVERIFY(!r.rawQuery.contains("keyword"));
        QCOMPARE(r.queryValue("type"), QString("4"));
    }

    void failedHomeShowsItsText()
    {
        // A refused home shows its text, leaves the table without rows and never sets the magazine
        // list model.
        f.server->setJson("/api.php/search/home", envelope(QJsonObject(), 1, 0, QStringLiteral("暂时没有推荐")));
        auto *home = f.push(new BXSearchHomeViewController());
        QTRY_VERIFY(f.said("暂时没有推荐"));
        QCOMPARE(home->tableView()->numberOfRowsInSection(0), 0);
        QVERIFY(!home->bxMagazineListModel());
    }
};

QTEST_MAIN(TestSearchHome)
#include "tst_search_home.moc"
