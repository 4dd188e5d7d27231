/*
 * Checks the article row and the magazine tile on their own, with no screen around them. A static
 * helper builds a row from a fixture record, an optional swipe-menu host and a list type. A second
 * helper reads back which of the five menu panels are visible. The data-driven tests pass each
 * record through both the static height function and a bound row, so the two must agree. The tile
 * tests install lambdas that count or record each callback, then click buttons in a set order, so
 * the recorded order is itself part of the check.
 */
#include "tests/mymagazines/MyMagazinesFixture.h"

#include "Source/Core/EditMagazine/UI/BXMyMagazineView.h"

// The rows on their own: the my-article row's heights, texts and two menus
// (its host comes from the screen that binds it) and the magazine tile.
class TestMyMagazinesRows : public QObject
{
    Q_OBJECT

    static BXMyWenZhangTableViewCell *cell(const QJsonObject &record, BXSwipeMenuHost *host = nullptr, int type = 0)
    {
        // The row is returned raw and every caller wraps it in a unique_ptr, which deletes it at
        // the end of the test.
        auto *c = new BXMyWenZhangTableViewCell(UITableViewCell::Style::Default, "r");
        c->setModel_source(BXArticleModel::fromJson(record));
        // A null host is allowed and leaves swipes without effect. Type 0 shows all five menu
        // panels and type 1 only two, as menusByListType checks.
        c->setMenuHost(host, type);
        return c;
    }
    static QStringList shownPanels(BXMyWenZhangTableViewCell *c)
    {
        QStringList out;
        // The names are tried in this fixed order, so a list compared with the result must name
        // the panels in the same order. A missing child counts as not shown. isHidden is used
        // because the row is never put on screen, so isVisible would be false for every child.
        for (const char *n : {"Menuv_dianzan_view_", "Menuv_shouru_view_", "Menu_share_view_", "Menu_edit_view_", "Menu_delete_view_"})
            if (QWidget *w = c->findChild<QWidget *>(n); w && !w->isHidden())
                out << n;
        return out;
    }

private Q_SLOTS:
    // Each extra line adds 20 to the expected height. A row with neither the recommendation nor
    // the source line is 61 high. The description the default fixture record carries adds the
    // recommendation line, giving 81. A source magazine brings it to 101, and a title repeated
    // twelve times wraps to a second line, giving 121.
    void heights_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<double>("height");
        const QString longTitle = QString("很长的标题").repeated(12);
        const QJsonObject source{{"id", 9}, {"title", "源"}};
        QTest::newRow("one line, both lines") << MyMagazinesFixture::art(1, {{"source_magazine", source}}) << 101.0;
        // An empty description drops the recommendation line.
        QTest::newRow("one line, neither") << MyMagazinesFixture::art(1, {{"description", ""}}) << 61.0;
        QTest::newRow("one line, recommendation only") << MyMagazinesFixture::art(1) << 81.0;
        QTest::newRow("two lines, both") << MyMagazinesFixture::art(1, {{"title", longTitle}, {"source_magazine", source}}) << 121.0;
    }
    void heights()
    {
        QFETCH(QJsonObject, record);
        QFETCH(double, height);
        // The static height and the height of a bound row are both compared, so changing one
        // without the other fails here.
        QCOMPARE(BXMyWenZhangTableViewCell::heightWithModel(BXArticleModel::fromJson(record)), height);
        std::unique_ptr<BXMyWenZhangTableViewCell> c(cell(record));
        QCOMPARE(UI::frame(c.get()).height(), height);
    }

    void texts_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("shouru");
        QTest::addColumn<QString>("views");
        QTest::addColumn<QString>("tuijian");
        QTest::addColumn<bool>("star");
        QTest::newRow("full") << MyMagazinesFixture::art(1, {{"view_count", 1520}, {"author_recommend", 1}})
                              << "收入《我的荟页》" << "浏览 1520" << "推荐语：“推荐”" << true;
        // A null magazine still shows the text around the title, with nothing between the
        // brackets. A null view count is shown as 0.
        QTest::newRow("no magazine, no views") << MyMagazinesFixture::art(1, {{"magazine", QJsonValue()}, {"view_count", QJsonValue()}, {"description", ""}})
                                               << "收入《》" << "浏览 0" << "" << false;
        // A view count sent as text is read as its number. Only an author_recommend of 1 shows the
        // star, and 2 leaves it hidden.
        QTest::newRow("views as text, star 2") << MyMagazinesFixture::art(1, {{"view_count", "0"}, {"author_recommend", 2}})
                                               << "收入《我的荟页》" << "浏览 0" << "推荐语：“推荐”" << false;
    }
    void texts()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, shouru);
        QFETCH(QString, views);
        QFETCH(QString, tuijian);
        QFETCH(bool, star);
        std::unique_ptr<BXMyWenZhangTableViewCell> c(cell(record));
        QCOMPARE(c->findChild<UILabel *>("shouru_label_")->text(), shouru);
        QCOMPARE(c->findChild<UILabel *>("time_label_")->text(), views);
        QCOMPARE(c->findChild<UILabel *>("tuijian_label_")->text(), tuijian);
        // Read with isHidden for the same reason as in shownPanels: the row is never shown, so
        // isVisible would be false here too.
        QCOMPARE(!c->findChild<QWidget *>("icon_star_")->isHidden(), star);
    }

    void menusByListType()
    {
        // Panel widths are shares of the screen width. On a 375-wide screen the owner's list (type
        // 0) gets five panels of 75 each, and the visitor's list (type 1) gets two panels of
        // 187.5.
        const double W = UI::screenWidth();
        std::unique_ptr<BXMyWenZhangTableViewCell> own(cell(MyMagazinesFixture::art(1), nullptr, 0));
        QCOMPARE(shownPanels(own.get()).size(), 5);
        QCOMPARE(UI::frame(own->findChild<QWidget *>("Menu_delete_view_")).width(), W / 5);
        std::unique_ptr<BXMyWenZhangTableViewCell> visitor(cell(MyMagazinesFixture::art(1), nullptr, 1));
        QCOMPARE(shownPanels(visitor.get()), (QStringList{"Menuv_shouru_view_", "Menu_share_view_"}));
        // The visitor's first panel starts at the left edge and takes the menu view's full height.
        // The share panel starts right after it, at half the width.
        QCOMPARE(UI::frame(visitor->findChild<QWidget *>("Menuv_shouru_view_")), QRectF(0, 0, W / 2, UI::frame(visitor->Menuview_()).height()));
        QCOMPARE(UI::frame(visitor->findChild<QWidget *>("Menu_share_view_")).x(), W / 2);
    }

    void rowsReachOnlyTheirOwnHost()
    {
        // Declared first, so it is destroyed after the rows, which still refer to the two hosts it
        // parents.
        QObject owner;
        auto *a = new BXSwipeMenuHost(&owner);
        auto *b = new BXSwipeMenuHost(&owner);
        std::unique_ptr<BXMyWenZhangTableViewCell> one(cell(MyMagazinesFixture::art(1), a));
        // The second row uses list type 1, so a host bound with the visitor menu is covered too.
        std::unique_ptr<BXMyWenZhangTableViewCell> two(cell(MyMagazinesFixture::art(2), b, 1));
        one->handleLeftSwipes();
        two->handleLeftSwipes();
        // Each host reports its own row's model as open, with the model read back from the row.
        QVERIFY(a->isOpen(one->bxArticleModel().get()));
        QVERIFY(b->isOpen(two->bxArticleModel().get()));
        // Without a host a swipe does nothing.
        std::unique_ptr<BXMyWenZhangTableViewCell> none(cell(MyMagazinesFixture::art(3)));
        none->handleLeftSwipes();
        QVERIFY(!none->bxArticleModel()->is_menu_select());
    }

    void addTile()
    {
        BXMyMagazineView tile(QRectF(0, 0, 140, 180));
        int adds = 0, others = 0;
        tile.onClickAddMagazineViewBack = [&] { ++adds; };
        tile.onClickMagazineInfoBack = [&](const BXMagazineModelPtr &) { ++others; };
        // A null model with true as the second argument builds the add tile: it has no menu icon
        // and no open-menu button.
        tile.loadView(nullptr, true, 6001, false);
        QVERIFY(!tile.menuimageview());
        QVERIFY(!tile.findChild<QWidget *>("openMenuButton"));
        tile.show();
        QTest::mouseClick(tile.findChild<UIButton *>("addButton"), Qt::LeftButton);
        QCOMPARE(adds, 1);
        // Only the add callback fires; the magazine-info callback stays at zero.
        QCOMPARE(others, 0);
    }

    void magazineTileAndMenu()
    {
        BXMyMagazineView tile(QRectF(0, 0, 140, 180));
        // A magazine model with false as the last argument builds a tile whose menu icon exists.
        tile.loadView(BXMagazineModel::fromJson(QJsonObject{{"id", 7}, {"title", "荟页"}}), false, 6003, false);
        QVERIFY(tile.menuimageview());
        QList<QString> heard;
        // Each callback appends a word, so the final list checks both which callbacks fired and
        // their order. The open callback also appends the model's id, so it records open7.
        tile.onClickMagazineOpenMenuViewBack = [&](const BXMagazineModelPtr &m, BXMyMagazineView *) { heard << "open" + m->base_id().stringValue(); };
        tile.onClickMagazineDeleteViewBack = [&](const BXMagazineModelPtr &, BXMyMagazineView *) { heard << "delete"; };
        tile.onClickMagazineCloseMenuViewBack = [&](const BXMagazineModelPtr &, BXMyMagazineView *) { heard << "close"; };
        tile.show();
        QTest::mouseClick(tile.findChild<UIButton *>("openMenuButton"), Qt::LeftButton);
        // Building the menu view directly, with the tile's own tag, hides the menu icon while the
        // menu is up.
        tile.CreatemenuView(QRectF(0, 0, 140, 180), 6003);
        QVERIFY(tile.menuimageview()->isHidden());
        // The delete button's tag is the tile's tag plus 103: 6003 + 103 = 6106.
        QCOMPARE(UI::tag(tile.findChild<UIButton *>("deleteButton")), 6003 + 103);
        QTest::mouseClick(tile.findChild<UIButton *>("deleteButton"), Qt::LeftButton);
        // Deleting puts the menu icon back.
        QVERIFY(!tile.menuimageview()->isHidden());
        QTest::mouseClick(tile.findChild<UIButton *>("closeMenuButton"), Qt::LeftButton);
        QCOMPARE(heard, (QList<QString>{"open7", "delete", "close"}));
        // Hidden menu: no icon and the lower part takes no taps.
        BXMyMagazineView plain(QRectF(0, 0, 140, 180));
        // True as the last argument hides the menu.
        plain.loadView(BXMagazineModel::fromJson(QJsonObject{{"id", 8}}), false, 6004, true);
        QVERIFY(!plain.menuimageview());
        QVERIFY(!plain.findChild<QWidget *>("openMenuButton"));
    }

    // Heights 568 and 480 expect the same smaller metrics. Heights 667 and 736 share entry 30 and
    // font 17 and differ only in the top offset, 24 against 38.
    void menuMetrics_data()
    {
        QTest::addColumn<double>("H");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("entry");
        QTest::addColumn<double>("font");
        QTest::newRow("667") << 667.0 << 24.0 << 30.0 << 17.0;
        QTest::newRow("568") << 568.0 << 15.0 << 26.0 << 14.0;
        QTest::newRow("480") << 480.0 << 15.0 << 26.0 << 14.0;
        QTest::newRow("736") << 736.0 << 38.0 << 30.0 << 17.0;
    }
    void menuMetrics()
    {
        QFETCH(double, H);
        QFETCH(double, top);
        QFETCH(double, entry);
        QFETCH(double, font);
        // The metrics are a static function of the height alone, so no tile is built.
        const auto m = BXMyMagazineView::menuMetrics(H);
        QCOMPARE(m.top, top);
        QCOMPARE(m.entry, entry);
        QCOMPARE(m.font, font);
    }
};

// QTEST_MAIN creates a full widget application, which the rows and tiles need.
QTEST_MAIN(TestMyMagazinesRows)
#include "tst_mymagazines_rows.moc"
