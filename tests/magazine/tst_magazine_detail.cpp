/*
 * Qt Test cases that drive the magazine detail screen through MagazineFixture. A test serves a
 * canned detail answer, opens the screen, taps, drags or scrolls its widgets, and then checks
 * three things: widget state, the controller pushed on top, and the requests the fixture's test
 * server recorded. init builds a fresh fixture before every test. cleanup first dismisses any
 * alert still showing and only then tears the fixture down, so an alert left by a failed check
 * cannot outlive its screen. Data-driven tests pair a _data function of rows with a body that
 * reads each row through QFETCH.
 */
#include "tests/magazine/MagazineFixture.h"

#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

#include "Platform/UI/UIImage.h"
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPushButton>

// The magazine detail screen: header per owner and visitor, subscribing, the
// category sections with expand and "查看更多", the row actions and the share sheet.
class TestMagazineDetail : public QObject
{
    Q_OBJECT
    MagazineFixture f;

    // The header's main button; its title is 编辑, 订阅 or 已订阅, depending on ownership and
    // subscription, as the rows below show.
    static BXBorderButton *actionBtn(BXMagazineCoverViewController *s) { return MagazineFixture::find<BXBorderButton>(s, "actionBtn"); }

private Q_SLOTS:
    void init() { f.setUpMagazine(); }
    void cleanup()
    {
        // Index 0 without animation closes each alert at once, before tearDown removes the screens
        // beneath it.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void ownerAndVisitorLayouts_data()
    {
        QTest::addColumn<int>("signedIn"); // 0: nobody
        // The listType the opener passes in; the first row shows it does not decide the layout
        // when the viewer owns the magazine.
        QTest::addColumn<int>("openerType");
        QTest::addColumn<int>("subscribed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        // Signed in as 1001 on a magazine owned by 1001: the screen becomes type 0 with 编辑, even
        // though the opener passed 1.
        QTest::newRow("owner, opener said visitor") << 1001 << 1 << 0 << "编辑" << 0;
        QTest::newRow("visitor, not subscribed") << 1002 << 0 << 0 << "订阅" << 1;
        QTest::newRow("visitor, subscribed") << 1002 << 1 << 1 << "已订阅" << 1;
        // Nobody signed in on 1001's magazine gets the same visitor layout as 1002 who has not
        // subscribed.
        QTest::newRow("signed out sees a visitor's") << 0 << 0 << 0 << "订阅" << 1;
    }
    void ownerAndVisitorLayouts()
    {
        QFETCH(int, signedIn);
        QFETCH(int, openerType);
        QFETCH(int, subscribed);
        QFETCH(QString, button);
        QFETCH(int, type);
        if (signedIn)
            f.signIn(signedIn);
        // The third argument overrides fields of the fixture's detail record, here the
        // subscription flag taken from the row.
        f.serveDetail(f.detail(1001, f.twoCategories(), {{"is_subscribed", subscribed}}));
        auto *s = f.openDetail(openerType);
        QCOMPARE(s->magazineListType(), type);
        QCOMPARE(actionBtn(s)->currentTitle(), button);
        // With one number after the table, row finds the cell by article id; 11 is a row of the
        // first category.
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 11);
        QVERIFY(cell);
        QCOMPARE(cell->isVisitorMenu(), type == 1);
        // The swipe menu offers 2 panels to a visitor and 5 to the owner.
        QCOMPARE(MagazineFixture::visibleMenuPanels(cell).size(), type == 1 ? 2 : 5);
        // The detail request names magazine 2001, the id the fixture's detail record carries.
        QCOMPARE(f.server->lastRequest().queryValue("id"), QString("2001"));
    }

    void headerLayout()
    {
        // An empty description must leave the description label out of the header entirely.
        QJsonObject data = f.detail(1002, {}, {{"description", ""}});
        data["user"] = QJsonObject{{"id", 1002}, {"nickname", "一个非常长的昵称名字"}};
        f.serveDetail(data);
        auto *s = f.openDetail();
        QVERIFY(!f.find<QWidget>(s, "coverImage")->isHidden());
        QVERIFY(!s->view()->findChild<QWidget *>("descLabel"));
        const QRectF cover = UI::frame(f.find<QWidget>(s, "coverImage"));
        const QRectF creator = UI::frame(f.find<QWidget>(s, "creatorBtn"));
        // The creator button sits 8 points under the cover image.
        QCOMPARE(creator.y(), cover.bottom() + 8);
        // The nickname has more than five characters, yet the button is only as wide as five
        // characters at 13 points, so longer names are capped to that width.
        QCOMPARE(creator.width(), QFontMetricsF(UIFont::systemFont(13)).horizontalAdvance("我是五个字"));
        QCOMPARE(f.find<QLabel>(s, "articleCountLabel")->text(), QString("9 篇文章"));
        // No categories: only the header, and the table at its end.
        QCOMPARE(s->tableView()->numberOfSections(), 0);
        // With zero sections the table reports that it has reached its end, so nothing more is
        // loaded.
        QVERIFY(s->tableView()->reachedTheEnd());
    }

    void subscribeAndUnsubscribe()
    {
        f.signIn(1002);
        f.serveDetail(f.detail(1001, f.twoCategories()));
        auto *s = f.openDetail();
        BXBorderButton *b = actionBtn(s);
        // Selected with a red border is the not-yet-subscribed state; subscribing flips it to
        // unselected and grey.
        QVERIFY(b->isSelected());
        QCOMPARE(b->borderColor(), QColor(255, 70, 70));
        // envelope's third argument is the answer's status: 1 accepted, 0 refused; the last is the
        // message the screen shows.
        f.server->setJson("/api.php/magazine/subscribe", envelope(QJsonObject(), 1, 1, "订阅成功"));
        f.tap(b);
        // Checked right after the tap, before any answer arrives: the button is disabled while the
        // request is out.
        QVERIFY(!b->isEnabled()); // no second request while the first is out
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/subscribe"), 1);
        QTRY_VERIFY(!b->isSelected());
        QCOMPARE(f.server->requests("/api.php/magazine/subscribe").first().formValue("id"), QString("2001"));
        QCOMPARE(b->currentTitle(), QString("已订阅"));
        QCOMPARE(b->borderColor(), QColor(149, 149, 149));
        QTRY_VERIFY(f.said("订阅成功"));
        // Success also writes the new state into the magazine model, not only into the button.
        QCOMPARE(s->bxMagazineCoverListModel()->magazine()->is_subscribed().intValue(), 1);
        // The header counts the new subscriber, on the spot.
        QCOMPARE(f.find<UIButton>(s, "subscriberBtn")->currentTitle(), QString("13"));
        // A refused unsubscribe keeps the button and shows the info.
        f.server->setJson("/api.php/magazine/unsubscribe", envelope(QJsonObject(), 1, 0, "操作太频繁"));
        // The button is enabled again only after the subscribe answer has been handled, so the
        // next tap is not swallowed.
        QTRY_VERIFY(b->isEnabled());
        f.tap(b);
        QTRY_VERIFY(f.said("操作太频繁"));
        // Refused with status 0: the button stays in its subscribed state, and the count is not
        // touched.
        QVERIFY(!b->isSelected());
        f.server->setJson("/api.php/magazine/unsubscribe", envelope(QJsonObject(), 1, 1, ""));
        f.tap(b);
        QTRY_VERIFY(b->isSelected());
        QCOMPARE(b->currentTitle(), QString("订阅"));
        // The accepted unsubscribe takes the count back from 13 to 12.
        QCOMPARE(f.find<UIButton>(s, "subscriberBtn")->currentTitle(), QString("12"));
    }

    void subscribeSignedOutShowsTheLoginGate()
    {
        f.serveDetail(f.detail(1001, f.twoCategories()));
        auto *s = f.openDetail();
        f.tap(actionBtn(s));
        // Signed out, the tap raises the login alert instead of sending anything.
        QVERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->objectName(), QString("loginGate"));
        // settleSent must succeed before the count is read, so a late request would still be
        // counted.
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/subscribe"), 0);
    }

    void headerLinksAndEdit()
    {
        f.signIn(1001);
        f.serveDetail(f.detail(1001, f.twoCategories()));
        auto *s = f.openDetail();
        // The creator button opens that user's home page with the user.home action.
        f.tap(f.find<UIButton>(s, "creatorBtn"));
        f.settle();
        auto *home = qobject_cast<BXFangKeMineViewController *>(f.top());
        QVERIFY(home);
        QCOMPARE(home->bxUser()->base_id().intValue(), 1001);
        QCOMPARE(home->m_action()->rel(), QString("user.home"));
        // Popping without animation and settling leaves the detail screen on top again before the
        // next tap.
        f.nav->popViewController(false);
        f.settle();
        f.tap(f.find<UIButton>(s, "subscriberBtn"));
        f.settle();
        auto *list = qobject_cast<BXSpecialListController *>(f.top());
        QVERIFY(list);
        // The subscriber list opens as viewType 1 with the magazine.subscribe_user action.
        QCOMPARE(list->viewType(), 1);
        QCOMPARE(list->action()->rel(), QString("magazine.subscribe_user"));
        f.nav->popViewController(false);
        f.settle();
        // For the owner, the same header button opens the magazine editor for 2001 instead of
        // subscribing.
        f.tap(actionBtn(s));
        f.settle();
        auto *editor = qobject_cast<BXFoundMainViewController *>(f.top());
        QVERIFY(editor);
        QCOMPARE(editor->magazineid(), QString("2001"));
        QCOMPARE(editor->m_action()->rel(), QString("magazine.edit_config"));
    }

    void readMoreAndItsParameters()
    {
        f.serveDetail(f.detail(1002, f.twoCategories()));
        auto *s = f.openDetail();
        QCOMPARE(s->tableView()->numberOfSections(), 2);
        // Each category header is named by its section index, and each holds its own readMoreBtn.
        auto *more0 = s->view()->findChild<QWidget *>("categoryHeader0")->findChild<UIButton *>("readMoreBtn");
        auto *more1 = s->view()->findChild<QWidget *>("categoryHeader1")->findChild<UIButton *>("readMoreBtn");
        QVERIFY(!more0->isHidden());
        QVERIFY(more1->isHidden()); // fewer than four articles
        // Section 0's button carries tag 10000, the value onClickReadMore receives for that
        // section.
        QCOMPARE(UI::tag(more0), 10000);
        f.tap(more0);
        f.settle();
        auto *list = qobject_cast<BXMoreQuivViewController *>(f.top());
        QVERIFY(list);
        // The list title joins the magazine title in 《》 with the category name after a dash.
        QCOMPARE(list->titleStr(), QString("《我的荟页》-科技"));
        QCOMPARE(list->moreMagazineListType(), 1);
        QCOMPARE(list->m_action()->rel(), QString("magazine.category_article"));
        // The list is given the magazine id 2001 and the category id 301 as its parameters.
        QCOMPARE(list->params().value("id").toInt(), 2001);
        QCOMPARE(list->params().value("category").toInt(), 301);
    }

    void expandAndCollapse()
    {
        f.serveDetail(f.detail(1002, f.twoCategories()));
        // Two date groups with four articles in all, as the answer to the expand request.
        const QJsonArray groups{QJsonObject{{"date", "2026-12-12"},
                                            {"article_list", QJsonArray{MagazineFixture::art(12), MagazineFixture::art(14), MagazineFixture::art(15)}}},
                                QJsonObject{{"date", "2026-12-11"}, {"article_list", QJsonArray{MagazineFixture::art(16)}}}};
        f.server->setJson("/api.php/magazine/category_article", envelope(QJsonObject{{"list", groups}}, 1, 1, "已展开"));
        auto *s = f.openDetail();
        // Section 0, row 0 gives the cell carrying the expand label: 查看更多... before expanding, 收起
        // after.
        BXMagazineInfoArticleCell *more = MagazineFixture::row(s->tableView(), 0, 0);
        QVERIFY(more);
        QCOMPARE(more->findChild<QLabel *>("More_label_")->text(), QString("查看更多..."));
        QTest::mouseClick(more->Moreview_(), Qt::LeftButton);
        // QTRY waits until the answer has been merged into section 0, which then holds 7 entries.
        QTRY_COMPARE(s->getSectionTableview(0).size(), 7);
        const TestRequest r = f.server->requests("/api.php/magazine/category_article").first();
        QCOMPARE(r.formValue("id"), QString("2001"));
        QCOMPARE(r.formValue("category"), QString("301"));
        f.settle();
        // Scrolling to the last entry of the expanded section, then settling, lets the table
        // rebuild its cells before the row is looked up again.
        s->tableView()->scrollToRowAtIndexPath({0, 6}, UITableView::ScrollPosition::Bottom, false);
        f.settle();
        more = MagazineFixture::row(s->tableView(), 0, 0);
        QVERIFY(more);
        QCOMPARE(more->findChild<QLabel *>("More_label_")->text(), QString("收起"));
        QTest::mouseClick(more->Moreview_(), Qt::LeftButton);
        f.settle();
        // Collapsing needs no request: the section goes back to 4 entries at once.
        QCOMPARE(s->getSectionTableview(0).size(), 4);
        // The collapse also trims the model's first group to 4, so a later reload starts from the
        // short list.
        QCOMPARE(s->bxMagazineCoverListModel()->article_group().first()->article_list().size(), 4);
    }

    void rowActionRequests_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("article");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<int>("starAfter");
        // Article 11 is unstarred, so starring it calls author_recommend; article 12 is already
        // starred, so the same button calls author_not_recommend.
        QTest::newRow("star") << "Menuv_dianzan_btn_" << 11 << "/api.php/article/author_recommend" << 1 << 1;
        // With status 0 the request is still sent and its message still shown, but the star flag
        // stays 0.
        QTest::newRow("star refused") << "Menuv_dianzan_btn_" << 11 << "/api.php/article/author_recommend" << 0 << 0;
        QTest::newRow("unstar a starred one") << "Menuv_dianzan_btn_" << 12 << "/api.php/article/author_not_recommend" << 1 << 0;
    }
    void rowActionRequests()
    {
        QFETCH(QString, button);
        QFETCH(int, article);
        QFETCH(QString, path);
        QFETCH(int, apiStatus);
        QFETCH(int, starAfter);
        f.signIn(1001);
        f.serveDetail(f.detail(1001, f.twoCategories()));
        f.server->setJson(path, envelope(QJsonObject(), 1, apiStatus, "好的"));
        auto *s = f.openDetail();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), article);
        // A 60-point left drag on the row's main view opens its swipe menu.
        MagazineFixture::drag(cell->mainview_(), -60);
        QVERIFY(s->menuHost()->hasOpenMenu());
        QTest::mouseClick(cell->findChild<UIButton *>(button), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount(path), 1);
        QCOMPARE(f.server->requests(path).first().formValue("id"), QString::number(article));
        QTRY_VERIFY(f.said("好的"));
        QVERIFY(!s->menuHost()->hasOpenMenu()); // the action closed the menu
        f.settle();
        cell = MagazineFixture::row(s->tableView(), article);
        // The cell is fetched again after settling, because the table may have rebuilt its cells.
        QCOMPARE(cell->bxArticleModel()->author_recommend().intValue(), starAfter);
        // The star icon is shown exactly when the model's author_recommend is 1.
        QCOMPARE(cell->findChild<QWidget *>("icon_star_")->isHidden(), starAfter != 1);
        // x 0 means the main view has slid back, so the row shows closed.
        QCOMPARE(UI::frame(cell->mainview_()).x(), 0.0);
    }

    void starSignedOutShowsOnlyTheLoginGate()
    {
        f.serveDetail(f.detail(1001, f.twoCategories()));
        auto *s = f.openDetail();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 11);
        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menuv_dianzan_btn_"), Qt::LeftButton);
        // Signed out, the star tap stops at the login alert.
        QCOMPARE(UIAlertView::topAlert()->objectName(), QString("loginGate"));
        QVERIFY(s->menuHost()->hasOpenMenu()); // the menu stays open
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/author_recommend"), 0);
    }

    void openEditAndShareAnArticle()
    {
        f.signIn(1001);
        f.serveDetail(f.detail(1001, f.twoCategories()));
        auto *s = f.openDetail();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 13);
        // Tapping the row's list button opens the article page.
        QTest::mouseClick(cell->findChild<UIButton *>("list_btn_"), Qt::LeftButton);
        f.settle();
        auto *info = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(info);
        QCOMPARE(info->params().value("id"), QVariant(QString("13")));
        // The page receives the article's url from the record and the title of the magazine it was
        // opened from.
        QCOMPARE(info->url(), QString("http://pages.test/a/13"));
        QCOMPARE(info->magazineTitle(), QString("我的荟页"));
        // Opening the article marks id 13 as read in the app delegate.
        QVERIFY(AppDelegate::shared()->checkReadflage(13));
        f.nav->popViewController(false);
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/detail"), 2); // refreshed on return
        f.settle();
        cell = MagazineFixture::row(s->tableView(), 13);
        // After the refresh, the read article's text is drawn grey (115, 115, 115).
        QCOMPARE(cell->findChild<UILabel *>("content_label_")->textColor(), QColor(115, 115, 115));

        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menu_edit_btn_"), Qt::LeftButton);
        f.settle();
        auto *edit = qobject_cast<QVReleaseArticleViewController *>(f.top());
        QVERIFY(edit);
        // The owner's edit action opens the publish screen in style 1 with article.edit_prepare
        // for id 13.
        QCOMPARE(edit->controllerStyle(), 1);
        QCOMPARE(edit->params().value("id").toInt(), 13);
        QCOMPARE(edit->m_action()->rel(), QString("article.edit_prepare"));
        f.nav->popViewController(false);
        // Returning from the editor reloads the detail a third time.
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/detail"), 3);
        f.settle();

        // The clipboard is preset, so the comparison below proves the share sheet wrote the link.
        QGuiApplication::clipboard()->setText("before");
        cell = MagazineFixture::row(s->tableView(), 13);
        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menu_share_btn_"), Qt::LeftButton);
        auto *sheet = f.window->findChild<QWidget *>("ShareView_");
        QVERIFY(sheet);
        // shareButton5 copies the article's share link and reports the share to the server.
        QTest::mouseClick(sheet->findChild<QPushButton *>("shareButton5"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://pages.test/s/13"));
        QTRY_COMPARE(f.server->requestCount("/api.php/article/share"), 1);
        QCOMPARE(f.server->requests("/api.php/article/share").first().formValue("id"), QString("13"));
    }

    void deleteArticles_data()
    {
        QTest::addColumn<int>("article");
        QTest::addColumn<int>("choice"); // 1 确定, 0 取消, -1 Escape
        QTest::addColumn<int>("sectionsAfter");
        // Article 11 leaves rows in its category, so 2 sections remain; article 21 is the last of
        // its category, so that section goes and 1 remains.
        QTest::newRow("confirmed, category keeps rows") << 11 << 1 << 2;
        QTest::newRow("cancelled") << 11 << 0 << 2;
        QTest::newRow("escape") << 11 << -1 << 2;
        QTest::newRow("last row of a category") << 21 << 1 << 1;
    }
    void deleteArticles()
    {
        QFETCH(int, article);
        QFETCH(int, choice);
        QFETCH(int, sectionsAfter);
        f.signIn(1001);
        f.serveDetail(f.detail(1001, f.twoCategories()));
        f.server->setJson("/api.php/article/delete", envelope(QJsonObject(), 1, 1, "删除成功"));
        auto *s = f.openDetail();
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), article);
        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menu_delete_btn_"), Qt::LeftButton);
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->message(), QString("是否删除该文章？"));
        // Here index 1 is 确定 and 0 is 取消; -1 dismisses with Escape on the alert's panel instead.
        if (choice >= 0)
            MagazineFixture::clickAlert(choice);
        else
            QTest::keyClick(alert->panelView(), Qt::Key_Escape);
        // Every choice, Escape included, closes the alert.
        QVERIFY(!UIAlertView::topAlert());
        if (choice == 1) {
            QTRY_VERIFY(f.said("删除成功"));
            QCOMPARE(f.server->requests("/api.php/article/delete").first().formValue("id"), QString::number(article));
        } else {
            QVERIFY(settleSent());
        }
        // Only the confirmed choice sends a delete, and only one.
        QCOMPARE(f.server->requestCount("/api.php/article/delete"), choice == 1 ? 1 : 0);
        QCOMPARE(s->tableView()->numberOfSections(), sectionsAfter);
        // The table and the model must drop the same group, so their section counts stay equal.
        QCOMPARE(s->bxMagazineCoverListModel()->article_group().size(), sectionsAfter);
        // Section i, tag "i" and category i name the same category.
        for (int i = 0; i < sectionsAfter; ++i)
            QCOMPARE(PullingTable(s->tableView()).getSectionDataInSectionTag(QString::number(i)),
                     BXModelPtr(s->bxMagazineCoverListModel()->article_group().at(i)));
        // After a confirmed delete, article 11's cell is no longer in the table.
        if (choice == 1 && article == 11)
            QVERIFY(!MagazineFixture::row(s->tableView(), 11));
    }

    void magazineShareSheetAndReport_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("reports");
        // The rows cover the copy button and then each way the report alert can end.
        QTest::newRow("copy link") << "copy" << 0;
        QTest::newRow("report confirmed by a click") << "ok" << 1;
        QTest::newRow("report cancelled") << "cancel" << 0;
        QTest::newRow("escape on the report alert") << "escape" << 0;
    }
    void magazineShareSheetAndReport()
    {
        QFETCH(QString, step);
        QFETCH(int, reports);
        f.serveDetail(f.detail(1002, f.twoCategories()));
        auto *s = f.openDetail();
        f.tap(s->view()->findChild<UIButton *>("shareBtn"));
        auto *sheet = f.window->findChild<QWidget *>("ShareView_");
        QVERIFY(sheet);
        // The copy path ends here: it reports the share of magazine 2001 and puts the magazine
        // link on the clipboard.
        if (step == "copy") {
            QTest::mouseClick(sheet->findChild<QPushButton *>("shareButton5"), Qt::LeftButton);
            QTRY_COMPARE(f.server->requestCount("/api.php/magazine/share"), 1);
            QCOMPARE(f.server->requests("/api.php/magazine/share").first().formValue("id"), QString("2001"));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://pages.test/m/2001"));
            return;
        }
        QWidget *row = sheet->findChild<QWidget *>("reportRow");
        // The report row is clicked at its centre, where the click reaches the row itself.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("确认举报"));
        // Unlike the delete alert, this alert puts the confirm at index 0 and the cancel at index
        // 1.
        if (step == "ok")
            MagazineFixture::clickAlert(0);
        else if (step == "cancel")
            MagazineFixture::clickAlert(1);
        else
            QTest::keyClick(alert->panelView(), Qt::Key_Escape);
        QVERIFY(!UIAlertView::topAlert());
        if (reports)
            QTRY_VERIFY(f.said("举报成功"));
        QVERIFY(settleSent());
        // Only a confirmed report sends a request: 1 for the ok row, 0 for the others.
        QCOMPARE(f.server->requestCount("/api.php/magazine/report"), reports);
    }

    void refusedLoadKeepsWhatIsShown()
    {
        f.serveDetail(f.detail(1002, f.twoCategories()));
        auto *s = f.openDetail();
        // The next detail answer is refused with status 0 and a message.
        f.serveDetail(QJsonObject(), 0, "荟页不存在");
        s->requestdataLoad("0");
        QTRY_VERIFY(f.said("荟页不存在"));
        // The refused reload leaves the two sections and the model already shown.
        QCOMPARE(s->tableView()->numberOfSections(), 2);
        QVERIFY(s->bxMagazineCoverListModel());
    }

    // An answer refused as too large leaves no blank list: its empty view says so, and the next load
    // (as the screen shows again) brings the rows and takes the empty view away.
    void tooLargeAnswerSaysSoInTheEmptyView_data()
    {
        QTest::addColumn<bool>("category");
        QTest::newRow("magazine detail") << false;
        QTest::newRow("category list") << true;
    }
    void tooLargeAnswerSaysSoInTheEmptyView()
    {
        QFETCH(bool, category);
        f.serveDetail(f.detail(1002, f.twoCategories()));
        // The category answer holds three articles and the actions list.
        f.server->setJson("/api.php/magazine/category_article",
                          envelope(QJsonObject{{"list", QJsonArray{QJsonObject{{"date", "2026-12-12"},
                                                                               {"article_list", QJsonArray{f.art(1), f.art(2), f.art(3)}}}}},
                                               {"actions", f.actions()}}));
        // The client then refuses any answer body over 512 bytes, which is how these answers
        // become too large.
        HttpClient::setMaxBodyBytes(512);
        BXCustomViewController *s = nullptr;
        UITableView *table = nullptr;
        std::function<void()> load;
        // The category case builds the list screen directly with the category action and
        // parameters, instead of reaching it through read more.
        if (category) {
            auto *more = new BXMoreQuivViewController();
            more->setM_action(BXAction::fromJson(f.act("magazine.category_article")));
            more->setParams({{"id", 2001}, {"category", 301}});
            f.push(more);
            s = more;
            table = more->tableView();
            // The reload is captured as a lambda, so the shared check can run it for either
            // screen.
            load = [more] { more->requestdataLoad("0"); };
        } else {
            auto *detail = new BXMagazineCoverViewController();
            detail->setParams({{"id", "2001"}});
            f.push(detail);
            s = detail;
            table = detail->tableView();
            load = [detail] { detail->requestdataLoad("0"); };
        }
        // The fixture's shared check runs the too-large-then-loaded sequence on the chosen screen,
        // its table and its reload.
        f.tooLargeThenLoaded(s, table, load);
    }

    void guideShowsOnce()
    {
        // Setting the key to false makes the guide due to show on this load.
        UserDefaults::standard().setBool(false, "HuiYeInfo_yindao_image");
        f.serveDetail(f.detail(1002, f.twoCategories()));
        auto *s = f.openDetail();
        QTRY_VERIFY(f.window->findChild<QWidget *>("HuiYeInfoGuide"));
        QWidget *guide = f.window->findChild<QWidget *>("HuiYeInfoGuide");
        // A click anywhere on the guide dismisses it.
        QTest::mouseClick(guide, Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<QWidget *>("HuiYeInfoGuide"));
        // A second load after the guide was dismissed, to prove it does not come back.
        s->requestdataLoad("0");
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/detail"), 2);
        // The answer handled, then well past the moment after it when the guide would come.
        QVERIFY(settleSent());
        // Runs what was scheduled up to a second ahead; the guide must still be absent afterwards.
        QVERIFY(fireScheduled(1.0));
        QVERIFY(!f.window->findChild<QWidget *>("HuiYeInfoGuide"));
    }

    // The guide's dashed frame lies over the list's first row at every screen height, not over the
    // magazine's header: read from what the guide shows (its bright pixels at the frame's left edge).
    void theGuideFramesTheFirstRow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("description");
        // Four screen sizes with a short description.
        for (const QSize &size : {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size << "一本荟页";
        // Sixty copies of one CJK character make the header tall on the smallest screen, pushing
        // the first row down.
        QTest::newRow("a long description, 320x480") << QSize(320, 480) << QString(60, QChar(0x8350));
    }
    void theGuideFramesTheFirstRow()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, description);
        const QSize was = UI::screenSize();
        // The fixture is rebuilt after the screen size changes, so the window and screens are laid
        // out at the new size.
        f.tearDown();
        UI::setScreenSize(screen);
        f.setUpMagazine();
        // The scope guard puts the old screen size back on every exit, failed checks included.
        auto restore = qScopeGuard([was] { UI::setScreenSize(was); });
        UserDefaults::standard().setBool(false, "HuiYeInfo_yindao_image");
        f.serveDetail(f.detail(1002, f.twoCategories(), {{"description", description}}));
        auto *s = f.openDetail();
        QTRY_VERIFY(f.window->findChild<QWidget *>("HuiYeInfoGuide"));
        auto *guide = f.window->findChild<QWidget *>("HuiYeInfoGuide");
        QCOMPARE(guide->size(), screen);
        UITableView *table = s->tableView();
        const QRectF rowInTable = table->rectForRowAtIndexPath({0, 0});
        // The row's rectangle is mapped from the table's content view into window coordinates, the
        // same space as the guide's picture.
        const QRect row(table->contentView()->mapTo(f.window.get(), rowInTable.topLeft().toPoint()),
                        rowInTable.size().toSize());
        QWidget *header = table->tableHeaderView();
        QVERIFY(header);
        const int headerBottom = header->mapTo(f.window.get(), QPoint(0, header->height())).y();
        // The first row starts below the header, or the frame check below would mean nothing.
        QVERIFY2(row.top() >= headerBottom, qPrintable(QString::number(row.top())));

        // The frame's left side stands at 20 of the picture's 375 points; the bright pixels there
        // from top to bottom are the frame's corners and side.
        const QImage shown = guide->grab().toImage();
        // k scales the picture's 375-point width to the screen: at 320 it is about 0.853, so
        // columns 11 to 25 are scanned.
        const double k = screen.width() / 375.0;
        int top = -1, bottom = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = int(14 * k); x <= int(30 * k); ++x)
                if (shown.pixelColor(x, y).lightness() >= 160) {
                    // top keeps the first bright row found and bottom the last, so together they
                    // span the frame's side.
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        QVERIFY2(top >= 0, "no frame drawn");
        const QString where = QStringLiteral("frame %1-%2, row %3-%4, header ends at %5")
                                  .arg(top).arg(bottom).arg(row.top()).arg(row.bottom()).arg(headerBottom);
        // The frame may start up to 2 pixels above the header's bottom, which allows for the
        // line's own thickness.
        QVERIFY2(top >= headerBottom - 2, qPrintable(where));
        // The middle of the frame must lie within 3 pixels of the row's vertical centre.
        QVERIFY2(qAbs((top + bottom) / 2 - row.center().y()) <= 3, qPrintable(where));
        // Its words are on the screen too, beside the frame.
        int wordRows = 0;
        for (int y = 0; y < shown.height(); ++y) {
            // Rows within 2 pixels of the frame are skipped, so its corners are not counted as
            // words.
            if (y >= top - 2 && y <= bottom + 2)
                continue;
            // The text area is scanned from 60 to 315 design points, scaled by k, and each row
            // counts once at its first bright pixel.
            for (int x = int(60 * k); x <= int(315 * k); ++x)
                if (shown.pixelColor(x, y).lightness() >= 160) {
                    ++wordRows;
                    break;
                }
        }
        QVERIFY2(wordRows >= 10, qPrintable(where));
    }
};

// QTEST_MAIN provides main for this test class, and the moc include is needed because Q_OBJECT
// sits in this .cpp.
QTEST_MAIN(TestMagazineDetail)
#include "tst_magazine_detail.moc"
