/*
 * Qt Test cases for the swipe menus of article rows and for collecting an article into a magazine,
 * run through MagazineFixture. The menu tests drag, touch or wheel a row and then read the
 * screen's menuHost together with the row model's is_menu_select flag and the frames of the cell's
 * main and menu views. The menuHost checks cover which record is open and how many closings have
 * started. The collect tests go through the screen's collectRoutine and its picker panel while the
 * test server answers, holds or refuses requests. The last test drives BXMagazinelistview alone
 * through its callbacks.
 */
#include "tests/magazine/MagazineFixture.h"

#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Views/Collect/BXMagazinelistview.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Platform/UI/UIImage.h"
#include <QWheelEvent>

#include <QPushButton>

// Swipe menus of the article rows (one open menu per screen, by record, across
// scrolling and both screens) and collecting an article into a magazine.
class TestMagazineMenus : public QObject
{
    Q_OBJECT
    MagazineFixture f;

    // Serves a detail owned by ownerId with the two fixture categories and opens it; the default
    // 1001 is the signed-in owner in most tests.
    BXMagazineCoverViewController *open(int ownerId = 1001)
    {
        f.serveDetail(f.detail(ownerId, f.twoCategories()));
        return f.openDetail();
    }
    static void swipeOpen(BXMagazineCoverViewController *s, int id)
    {
        // The same 60-point left drag the detail tests use to open a row's menu.
        MagazineFixture::drag(MagazineFixture::row(s->tableView(), id)->mainview_(), -60);
    }

private Q_SLOTS:
    void init() { f.setUpMagazine(); }
    void cleanup()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void dragsOpenAndClose_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left 60") << -60.0 << 0.0 << true;
        // 30 points is the shortest left drag that still opens the menu; 20 does not.
        QTest::newRow("left 30, the least") << -30.0 << 0.0 << true;
        QTest::newRow("left 20, too short") << -20.0 << 0.0 << false;
        QTest::newRow("right") << 60.0 << 0.0 << false;
        // A drag whose vertical part is larger than its horizontal part is taken as scrolling, not
        // as a swipe.
        QTest::newRow("mostly down") << -35.0 << 50.0 << false;
    }
    void dragsOpenAndClose()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, opens);
        auto *s = open();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 11);
        MagazineFixture::drag(cell->mainview_(), dx, dy);
        f.settle();
        QCOMPARE(s->menuHost()->hasOpenMenu(), opens);
        QCOMPARE(cell->bxArticleModel()->is_menu_select(), opens);
        // An open menu view sits at x 0; a closed one waits off the right edge, at the screen
        // width.
        QCOMPARE(UI::frame(cell->Menuview_()).x(), opens ? 0.0 : UI::screenWidth());
        // The drag never counts as a tap on the row.
        QVERIFY(!qobject_cast<BXWenZhangInfoViewController *>(f.top()));
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        if (!opens)
            return;
        // A right drag on the menu closes it; the host then clears the mark and forgets the row.
        MagazineFixture::drag(cell->Menuview_(), 60);
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        f.settle();
        QVERIFY(!cell->bxArticleModel()->is_menu_select());
        QCOMPARE(UI::frame(MagazineFixture::row(s->tableView(), 11)->mainview_()).x(), 0.0);
    }

    void rowHeights_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<double>("height");
        const QString longTitle = QString("很长的标题").repeated(12);
        // An empty record stands for the expand row, which is 30 high.
        QTest::newRow("expand row") << QJsonObject{} << 30.0;
        QTest::newRow("one line, both lines") << MagazineFixture::art(1, {{"source_magazine", QJsonObject{{"id", 9}, {"title", "源"}}}}) << 100.0;
        QTest::newRow("one line, neither") << MagazineFixture::art(1, {{"description", ""}}) << 60.0;
        QTest::newRow("two lines, neither") << MagazineFixture::art(1, {{"description", ""}, {"title", longTitle}}) << 80.0;
        QTest::newRow("long title, both") << MagazineFixture::art(1, {{"title", longTitle + longTitle}, {"source_magazine", QJsonObject{{"id", 9}}}}) << 120.0;
    }
    void rowHeights()
    {
        QFETCH(QJsonObject, record);
        QFETCH(double, height);
        // The height comes from the record alone, with no cell laid out.
        QCOMPARE(BXMagazineInfoArticleCell::heightWithModel(BXArticleModel::fromJson(record)), height);
    }

    void touchSwipeOpens()
    {
        auto *s = open();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 11);
        // static makes the touch device be created once and reused by any later run of this test.
        static QPointingDevice *touch = QTest::createTouchDevice();
        QWidget *w = cell->mainview_();
        const QPoint from = w->mapTo(w->window(), QPoint(w->width() / 2, w->height() / 2));
        QTest::touchEvent(w->window(), touch).press(0, from);
        // Six 10-point moves take the touch 60 points left, like the mouse drag.
        for (int i = 1; i <= 6; ++i)
            QTest::touchEvent(w->window(), touch).move(0, from - QPoint(10 * i, 0));
        QTest::touchEvent(w->window(), touch).release(0, from - QPoint(60, 0));
        QTRY_VERIFY(s->menuHost()->hasOpenMenu());
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
    }

    void touchpadSidewaysScrollOpens()
    {
        auto *s = open();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 11);
        QWidget *target = cell->findChild<QWidget *>("list_btn_");
        const QPointF pos(target->width() / 2.0, target->height() / 2.0);
        for (int i = 0; i < 4; ++i) {
            // Four horizontal wheel events of -12 pixels, the first with ScrollBegin and the rest
            // with ScrollUpdate, as a touchpad sends them.
            QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(-12, 0), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                          i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate, false);
            QCoreApplication::sendEvent(target, &e);
        }
        QVERIFY(s->menuHost()->hasOpenMenu());
    }

    void oneOpenMenuPerScreen()
    {
        auto *s = open();
        swipeOpen(s, 11);
        // The record is kept as a shared pointer, so its flag can be checked after the cell may
        // show another record.
        BXArticleModelPtr first = MagazineFixture::row(s->tableView(), 11)->bxArticleModel();
        QVERIFY(s->menuHost()->isOpen(first.get()));
        // A left swipe on another row closes the first and leaves the second closed.
        swipeOpen(s, 13);
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        QVERIFY(!MagazineFixture::row(s->tableView(), 13)->bxArticleModel()->is_menu_select());
        // The first record's flag is cleared as well, not just the host's state.
        QVERIFY(!first->is_menu_select());
        // Once the close has ended, the next swipe opens.
        swipeOpen(s, 13);
        QVERIFY(s->menuHost()->isOpen(MagazineFixture::row(s->tableView(), 13)->bxArticleModel().get()));
    }

    void scrollingClosesAndOtherwiseDoesNothing()
    {
        auto *s = open();
        // Baseline for the host's count of closings it has started.
        const int before = s->menuHost()->closingsStarted();
        s->tableView()->simulateDrag(QPointF(0, -40));
        s->tableView()->simulateDrag(QPointF(0, 40));
        f.settle();
        QCOMPARE(s->menuHost()->closingsStarted(), before); // nothing animates while closed
        swipeOpen(s, 11);
        QVERIFY(s->menuHost()->hasOpenMenu());
        s->tableView()->simulateDrag(QPointF(0, -30));
        // The first vertical drag while a menu is open starts exactly one closing.
        QCOMPARE(s->menuHost()->closingsStarted(), before + 1);
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        s->tableView()->simulateDrag(QPointF(0, 30));
        QVERIFY(settleSent());
        // Once the menu is closed, further scrolling starts no closing.
        QCOMPARE(s->menuHost()->closingsStarted(), before + 1);
    }

    void reusedCellNeverShowsTheOpenMenuOfAnotherRecord()
    {
        // Many rows in one category so that cells are reused while scrolling.
        QJsonArray arts;
        // Thirty articles, ids 100 to 129, in one category.
        for (int i = 0; i < 30; ++i)
            arts.append(MagazineFixture::art(100 + i));
        f.serveDetail(f.detail(1001, {MagazineFixture::category(1, "全部", arts)}));
        auto *s = f.openDetail();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 100);
        MagazineFixture::drag(cell->mainview_(), -60);
        BXArticleModelPtr openRecord = cell->bxArticleModel();
        QVERIFY(s->menuHost()->isOpen(openRecord.get()));
        // Scrolled away: the menu closes and every row shows closed afterwards.
        s->tableView()->setContentOffset(QPointF(0, 1500));
        QTRY_VERIFY(!s->menuHost()->hasOpenMenu());
        f.settle();
        for (UITableViewCell *c : s->tableView()->visibleCells())
            QCOMPARE(UI::frame(qobject_cast<BXMagazineInfoArticleCell *>(c)->mainview_()).x(), 0.0);
    }

    void oneOpenMenuAcrossBothScreens()
    {
        // Owner 1002 and nobody signed in, so the rows carry the visitor menu.
        auto *s = open(1002);
        swipeOpen(s, 11);
        QVERIFY(s->menuHost()->hasOpenMenu());
        // The category list contains article 11, which is also on the detail screen, and article
        // 14.
        f.server->setJson("/api.php/magazine/category_article",
                          envelope(QJsonObject{{"list", QJsonArray{QJsonObject{{"date", "2026-12-12"}, {"article_list", QJsonArray{MagazineFixture::art(11), MagazineFixture::art(14)}}}}},
                                               {"actions", f.actions()}}));
        // 10000 is section 0's read-more tag, the same as the button's tag in the detail test.
        s->onClickReadMore(10000);
        f.settle();
        auto *list = qobject_cast<BXMoreQuivViewController *>(f.top());
        QVERIFY(list);
        // Pushing the list closes the detail screen's open menu.
        QVERIFY(!s->menuHost()->hasOpenMenu()); // the screen below keeps nothing open
        QTRY_VERIFY(MagazineFixture::row(list->tableView(), 14));
        BXMagazineInfoArticleCell *row = MagazineFixture::row(list->tableView(), 14);
        QVERIFY(row->isVisitorMenu());
        MagazineFixture::drag(row->mainview_(), -60);
        QVERIFY(list->menuHost()->hasOpenMenu());
        QVERIFY(!s->menuHost()->hasOpenMenu());
        // The list's rows never reach the detail screen's host.
        MagazineFixture::drag(MagazineFixture::row(list->tableView(), 11)->mainview_(), -60);
        // Swiping row 11 while row 14's menu is open closes the open menu and leaves row 11
        // closed, as on the detail screen.
        QTRY_VERIFY(!list->menuHost()->hasOpenMenu());
        QVERIFY(!s->menuHost()->hasOpenMenu());
        // The single closing on the detail host is the one from the push; nothing from the list
        // reaches it.
        QCOMPARE(s->menuHost()->closingsStarted(), 1);
    }

    void collectWithMagazines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("choose");
        QTest::newRow("one magazine") << 1 << 0;
        QTest::newRow("several, the second chosen") << 3 << 1;
    }
    void collectWithMagazines()
    {
        QFETCH(int, count);
        QFETCH(int, choose);
        f.signIn(1001);
        QJsonArray mags;
        // Magazines get ids from 2001 and titles 荟页0, 荟页1 and so on.
        for (int i = 0; i < count; ++i)
            mags.append(QJsonObject{{"id", 2001 + i}, {"title", QString("荟页%1").arg(i)}});
        f.server->setJson("/api.php/magazine/user_magazine_list", envelope(QJsonObject{{"magazine_list", mags}}));
        f.server->setJson("/api.php/article/add_to_magazine", envelope(QJsonObject(), 1, 1, "收入成功"));
        // Answered once the sheet's wait has been seen.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/article/add_to_magazine"); });
        auto *s = open();
        swipeOpen(s, 12);
        QTest::mouseClick(MagazineFixture::row(s->tableView(), 12)->findChild<UIButton *>("Menuv_shouru_btn_"), Qt::LeftButton);
        BXCollectRoutine *c = s->collectRoutine();
        QTRY_VERIFY(c->isOpen());
        QVERIFY(!s->menuHost()->hasOpenMenu());
        BXCollectPickerPanel *panel = c->picker();
        // The picker settles at 250 plus 65 above the screen's bottom edge.
        QTRY_COMPARE(UI::frame(panel).y(), UI::screenHeight() - 250 - 65);
        QVERIFY(!c->dimLayer()->isHidden());
        // One selection image per magazine in the list.
        QCOMPARE(c->select_imagearray().size(), count);
        for (QWidget *w : panel->findChild<QWidget *>("magazineRow0")->findChildren<QWidget *>())
            QVERIFY(w->isVisibleTo(panel));
        // A magazine row is 34 high on a 320-wide screen and scales with the screen width.
        QCOMPARE(UI::frame(panel->findChild<QWidget *>("magazineRow0")).height(), UI::screenWidth() / 320 * 34);
        QCOMPARE(panel->findChild<QLabel *>("magazineRowTitle0")->text(), QString("荟页0"));
        // A second collect while the picker is open is ignored.
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 11)->bxArticleModel());
        QVERIFY(settleSent());
        // Only one magazine list request was sent, so the second collect did nothing.
        QCOMPARE(f.server->requestCount("/api.php/magazine/user_magazine_list"), 1);
        QTest::mouseClick(panel->findChild<UIButton *>(QString("magazineRowBtn%1").arg(choose)), Qt::LeftButton);
        QCOMPARE(c->bxSelect_Magazine()->base_id().intValue(), 2001 + choose);
        // The chosen row shows the selected icon.
        QCOMPARE(c->select_imagearray().at(choose)->image().toImage(),
                 UIImage::named("icon_select_magzine_h").toImage());
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(UIProgressHUD::HUDForView(s->view()));
        // The HUD's wait text may be split between its label and its detail text, so both are
        // joined before comparing.
        QCOMPARE(UIProgressHUD::HUDForView(s->view())->labelText() + UIProgressHUD::HUDForView(s->view())->detailsLabelText(),
                 QString("收入中..."));
        QTRY_COMPARE(f.server->heldCount(), 1);
        // Holding stops for new requests, and then the waiting answer is released.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QTRY_VERIFY(f.said("收入成功"));
        // An accepted collect closes the picker.
        QVERIFY(!c->isOpen());
        const TestRequest r = f.server->requests("/api.php/article/add_to_magazine").first();
        QCOMPARE(r.formValue("id"), QString("12"));
        QCOMPARE(r.formValue("magazine"), QString::number(2001 + choose));
        QCOMPARE(f.server->requestCount("/api.php/article/add_to_magazine"), 1);
    }

    void refusedCollectKeepsThePickerOpen()
    {
        f.signIn(1001);
        // Status 0 refuses the add with a message.
        f.server->setJson("/api.php/article/add_to_magazine", envelope(QJsonObject(), 1, 0, "已在此荟页中"));
        auto *s = open();
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 11)->bxArticleModel());
        BXCollectRoutine *c = s->collectRoutine();
        QTRY_VERIFY(c->isOpen());
        // The confirm handler is called directly, with no magazine chosen first.
        c->OnShouRuQuedingClick();
        QTRY_VERIFY(f.said("已在此荟页中"));
        QVERIFY(c->isOpen());
        // Cancel closes it; the dim layer goes with it.
        QTest::mouseClick(c->picker()->cancelButton(), Qt::LeftButton);
        QVERIFY(!c->isOpen());
        QTRY_VERIFY(c->dimLayer()->isHidden());
    }

    void collectWithoutMagazines_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("creates");
        // Index 0 of the alert opens the create screen; index 1 closes the alert only.
        QTest::newRow("确定 opens the create screen") << 0 << true;
        QTest::newRow("取消 does nothing") << 1 << false;
    }
    void collectWithoutMagazines()
    {
        QFETCH(int, choice);
        QFETCH(bool, creates);
        f.signIn(1001);
        f.server->setJson("/api.php/magazine/user_magazine_list", envelope(QJsonObject{{"magazine_list", QJsonArray()}}));
        auto *s = open();
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 11)->bxArticleModel());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("你还未创建荟页，前去创建荟页"));
        MagazineFixture::clickAlert(choice);
        f.settle();
        QCOMPARE(qobject_cast<BXCreateHuiYeViewController *>(f.top()) != nullptr, creates);
        // Neither choice leaves the picker open.
        QVERIFY(!s->collectRoutine()->isOpen());
    }

    void collectSignedOutAsksForLogin()
    {
        auto *s = open();
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 11)->bxArticleModel());
        // Signed out, collect stops at the login alert and never asks for the user's magazines.
        QCOMPARE(UIAlertView::topAlert()->objectName(), QString("loginGate"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/user_magazine_list"), 0);
    }

    void coverPanelReportsItsTaps()
    {
        BXMagazinelistview panel(QRectF(0, 0, 320, 250));
        QList<int> tapped;
        int closed = 0;
        // Records the id of each tapped magazine.
        panel.setOnClickMagazineCallBack([&](const BXMagazineModelPtr &m) { tapped << m->base_id().intValue(); });
        // Adds 100 when the close callback gets an object and 1 when it gets null, so closed == 1
        // shows onClickClose passed null.
        panel.setOnClickCloseListCallBack([&](QObject *o) { closed += o ? 100 : 1; });
        QList<BXMagazineModelPtr> list;
        for (int i = 0; i < 3; ++i)
            list << BXMagazineModel::fromJson(QJsonObject{{"id", 10 + i}});
        panel.loadMagazineViewWithList(list);
        // For three covers in a 320-wide panel the third cover stands at x 210 and the content is
        // 290 wide.
        QCOMPARE(UI::frame(panel.findChild<QWidget *>("cover2")).x(), 210.0);
        QCOMPARE(panel.scrollView()->contentSize().width(), 290.0);
        // The button value is 4000 minus the index: 3999 is index 1, the magazine with id 11.
        panel.onClickMagazineBtn(4000 - 1);
        // 3993 is index 7, past the three covers, and is ignored.
        panel.onClickMagazineBtn(4000 - 7); // past the end
        panel.onClickClose();
        QCOMPARE(tapped, QList<int>{11});
        QCOMPARE(closed, 1);
        // Loading an empty list removes the covers from the scroll view's content.
        panel.loadMagazineViewWithList({});
        QCoreApplication::processEvents();
        QCOMPARE(panel.scrollView()->contentView()->findChildren<QWidget *>("cover0").size(), 0);
    }
};

// QTEST_MAIN provides main for this class, and the moc include is needed because Q_OBJECT sits in
// this .cpp.
QTEST_MAIN(TestMagazineMenus)
#include "tst_magazine_menus.moc"
