/*
 * Tests the row actions of the my-magazines tab through the fixture. Each test gets a freshly
 * set-up tab from init and opens it. A row's menu is reached by dragging the row's main view 60
 * pixels left, then tapping a named button. Checks cover three things: the requests the loopback
 * server records with their form ids, the screen on top of the navigation stack, and the id lists
 * read back from the controller. Share tests swap in FakeKit so a chosen answer comes back at
 * once. Tests that change magazinePages or articlePages do so before the read that must see the
 * change.
 */
#include "tests/mymagazines/MyMagazinesFixture.h"

#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Platform/Services/ShareKit.h"

#include <QClipboard>
#include <QGuiApplication>

// A share kit that answers every post with a chosen code.
class FakeKit : public ShareKit
{
public:
    // The code passed to every completion. A value other than ShareKit::Success lets a test check
    // that nothing is reported.
    int answer = ShareKit::Success;
    // Counts postShare calls only; login does not add to it.
    int posts = 0;
    // Answers at once through finish with answer and the first requested platform, or an empty
    // string when the list is empty. The text and image are not used.
    void postShare(const QStringList &platforms, const QString &, const QImage &, QObject *presenter,
                   Completion completion) override
    {
        ++posts;
        finish(presenter, std::move(completion), ShareKitResponse{answer, platforms.value(0), QString()});
    }
    // Gives the same answer for a login, on the given platform.
    void login(const QString &platform, QObject *presenter, Completion completion) override
    {
        finish(presenter, std::move(completion), ShareKitResponse{answer, platform, QString()});
    }
};

// What the rows' menus do: open, star, collect, share, edit and delete, with the
// requests the service receives and the lists afterwards.
class TestMyMagazinesActions : public QObject
{
    Q_OBJECT
    MyMagazinesFixture f;

    // Finds the article row, then drags its main view 60 pixels left to open its swipe menu.
    // Returns the row so the caller can tap the menu's buttons.
    BXMyWenZhangTableViewCell *openMenu(BXMyHuiYeViewController *s, int id)
    {
        BXMyWenZhangTableViewCell *row = MyMagazinesFixture::articleRow(s, id);
        MyMagazinesFixture::drag(row->mainview_(), -60);
        return row;
    }
    // Does the same as openMenu, on the magazine table.
    BXMyHuiYeTableViewCell *openMagazineMenu(BXMyHuiYeViewController *s, int id)
    {
        BXMyHuiYeTableViewCell *row = MyMagazinesFixture::magazineRow(s, id);
        MyMagazinesFixture::drag(row->mainview_(), -60);
        return row;
    }

private Q_SLOTS:
    void init() { f.setUpTab(); }
    void cleanup()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        // Share views are deleted across every top-level widget, so a sheet from one test is not
        // found by the next.
        for (QWidget *w : QApplication::topLevelWidgets())
            for (BXShareView *v : w->findChildren<BXShareView *>())
                delete v;
        f.tearDown();
    }

    void openRows()
    {
        auto *s = f.openTab();
        f.tap(MyMagazinesFixture::magazineRow(s, 2002)->findChild<UIButton *>("list_btn_"));
        f.wait();
        // qobject_cast gives null when the top screen is of another type, and QVERIFY then reports
        // it.
        auto *detail = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(detail);
        QCOMPARE(detail->params().value("id").toString(), QString("2002"));
        QCOMPARE(detail->magazineListType(), 1);
        // Pops without animation, so the tab is on top again before the articles button is tapped.
        f.nav->popViewController(false);
        f.wait();
        f.openArticles(s);
        f.tap(MyMagazinesFixture::articleRow(s, 12)->findChild<UIButton *>("list_btn_"));
        f.wait();
        auto *info = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(info);
        QCOMPARE(info->params().value("id").toString(), QString("12"));
        QVERIFY(!AppDelegate::shared()->checkReadflage(12)); // not marked read from this list
    }

    void starToggles_data()
    {
        // Each row starts from one star state and expects the other endpoint and the flipped
        // value: 0 goes to author_recommend, 1 to author_not_recommend.
        QTest::addColumn<int>("starred");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("after");
        QTest::newRow("star") << 0 << "/api.php/article/author_recommend" << 1;
        QTest::newRow("remove the star") << 1 << "/api.php/article/author_not_recommend" << 0;
    }
    void starToggles()
    {
        QFETCH(int, starred);
        QFETCH(QString, path);
        QFETCH(int, after);
        // A single article, 11, with the chosen author_recommend, so first() in the section list
        // is that article.
        f.articlePages = {QJsonArray{QJsonObject{{"date", "2026-12-12"},
                                                 {"article_list", QJsonArray{MyMagazinesFixture::art(11, {{"author_recommend", starred}})}}}}};
        f.server->setJson(path, envelope(QJsonObject(), 1, 1, "好的"));
        auto *s = f.openTab();
        f.openArticles(s);
        BXMyWenZhangTableViewCell *row = openMenu(s, 11);
        MyMagazinesFixture::tapMenu(row, "Menuv_dianzan_btn_");
        QTRY_COMPARE(f.count(path), 1);
        QCOMPARE(f.server->requests(path).last().formValue("id"), QString("11"));
        // After the answer, the model's value flips, the menu closes and the star icon's
        // visibility follows the new value.
        QTRY_COMPARE(s->getwenzhangSectionTableview().first()->author_recommend().intValue(), after);
        QVERIFY(!s->wzMenuHost()->hasOpenMenu());
        // isVisibleTo the row checks the icon's own visibility, whether or not the row is on
        // screen.
        QCOMPARE(MyMagazinesFixture::articleRow(s, 11)->findChild<QWidget *>("icon_star_")->isVisibleTo(
                     MyMagazinesFixture::articleRow(s, 11)),
                 after == 1);
    }

    void shareSheets()
    {
        auto *s = f.openTab();
        BXMyHuiYeTableViewCell *row = openMagazineMenu(s, 2001);
        MyMagazinesFixture::tapMenu(row, "Menu_share_btn_");
        f.wait();
        QVERIFY(s->bxshareview());
        QVERIFY(!s->bxshareview()->findChild<QWidget *>("reportRow")); // no report on this tab
        // Copying the link reports nothing.
        QGuiApplication::clipboard()->clear();
        f.tap(s->bxshareview()->findChild<QAbstractButton *>("shareButton5"));
        // The copied text is the share url that mag(2001) built.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("http://pages.test/m/2001"));
        f.wait();
        QCOMPARE(f.count("/api.php/magazine/share"), 0);
        // A record without a share record opens nothing and keeps its menu.
        f.articlePages = {QJsonArray{QJsonObject{{"date", "2026-12-12"},
                                                 {"article_list", QJsonArray{MyMagazinesFixture::art(11, {{"share", QJsonValue()}})}}}}};
        // articlePages is replaced before the first article read of this test, so the list holds
        // only this article, which has a null share.
        f.openArticles(s);
        BXMyWenZhangTableViewCell *a = openMenu(s, 11);
        MyMagazinesFixture::tapMenu(a, "Menu_share_btn_");
        f.wait();
        QVERIFY(s->wzMenuHost()->hasOpenMenu());
    }

    void sharesAreReported_data()
    {
        QTest::addColumn<bool>("magazine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("id"); // "" nothing reported
        QTest::newRow("magazine shared") << true << int(ShareKit::Success) << "/api.php/magazine/share" << "2003";
        QTest::newRow("article shared") << false << int(ShareKit::Success) << "/api.php/article/share" << "12";
        // A failure code other than Success. The empty id means no report is expected.
        QTest::newRow("article share failed") << false << 500 << "/api.php/article/share" << "";
    }
    void sharesAreReported()
    {
        QFETCH(bool, magazine);
        QFETCH(int, answer);
        QFETCH(QString, path);
        QFETCH(QString, id);
        // The kit lives on the stack, so it is unset with setInstance(nullptr) before the test
        // returns.
        FakeKit kit;
        kit.answer = answer;
        ShareKit::setInstance(&kit);
        auto *s = f.openTab();
        if (magazine) {
            MyMagazinesFixture::tapMenu(openMagazineMenu(s, 2003), "Menu_share_btn_");
        } else {
            f.openArticles(s);
            MyMagazinesFixture::tapMenu(openMenu(s, 12), "Menu_share_btn_");
        }
        f.wait();
        QVERIFY(s->bxshareview());
        f.tap(s->bxshareview()->findChild<QAbstractButton *>("shareButton4")); // e-mail
        QTRY_COMPARE(kit.posts, 1);
        f.wait(); // the kit's answer, and a report it sends with its own answer
        ShareKit::setInstance(nullptr);
        // After a failed share, no report reaches path.
        if (id.isEmpty()) {
            QCOMPARE(f.count(path), 0);
            return;
        }
        QTRY_COMPARE(f.count(path), 1);
        QCOMPARE(f.server->requests(path).last().formValue("id"), id);
    }

    void editMagazineAndArticle()
    {
        auto *s = f.openTab();
        BXMyHuiYeTableViewCell *row = openMagazineMenu(s, 2002);
        MyMagazinesFixture::tapMenu(row, "Menu_edit_btn_");
        f.wait();
        auto *editor = qobject_cast<BXFoundMainViewController *>(f.top());
        QVERIFY(editor);
        QCOMPARE(editor->magazineid(), QString("2002"));
        QVERIFY(editor->m_action());
        QCOMPARE(editor->m_action()->rel(), QString("magazine.edit_config"));
        QVERIFY(MyMagazinesFixture::magazineIds(s).isEmpty()); // reloaded when shown again
        f.server->setJson("/api.php/magazine/edit_config", envelope(QJsonObject(), 1, 0, ""));
        f.nav->popViewController(false);
        // Returning to the tab reloads page 1 only: the read count reaches 2 and the list has page
        // 1's three ids, not 2004 from page 2.
        QTRY_COMPARE(f.count("/api.php/my/magazine"), 2);
        QTRY_COMPARE(MyMagazinesFixture::magazineIds(s).size(), 3);

        f.openArticles(s);
        f.server->setJson("/api.php/article/edit_prepare", envelope(QJsonObject(), 1, 0, ""));
        BXMyWenZhangTableViewCell *a = openMenu(s, 13);
        MyMagazinesFixture::tapMenu(a, "Menu_edit_btn_");
        f.wait();
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(f.top());
        QVERIFY(publish);
        QCOMPARE(publish->controllerStyle(), 1);
        QCOMPARE(publish->params().value("id").toInt(), 13);
        // Leaving for the publish screen empties both lists. Popping back reads the article list
        // once more.
        QVERIFY(MyMagazinesFixture::articleIds(s).isEmpty());
        QVERIFY(MyMagazinesFixture::magazineIds(s).isEmpty());
        const int before = f.count("/api.php/my/article");
        f.nav->popViewController(false);
        QTRY_COMPARE(f.count("/api.php/my/article"), before + 1);
    }

    void deleteMagazines()
    {
        auto *s = f.openTab();
        BXMyHuiYeTableViewCell *row = openMagazineMenu(s, 2002);
        MyMagazinesFixture::tapMenu(row, "Menu_delete_btn_");
        f.wait();
        QCOMPARE(UIAlertView::topAlert()->message(), QString("是否删除该荟页？"));
        MyMagazinesFixture::clickAlert(0); // 取消
        f.wait();
        QCOMPARE(f.count("/api.php/magazine/delete"), 0);
        row = openMagazineMenu(s, 2002);
        MyMagazinesFixture::tapMenu(row, "Menu_delete_btn_");
        f.wait();
        // The list changes after the confirm alert is up but before it is clicked, so the reload
        // after the delete reads a list without 2002.
        f.magazinePages = {MyMagazinesFixture::mags({2001, 2003})};
        MyMagazinesFixture::clickAlert(1);
        QTRY_COMPARE(f.count("/api.php/magazine/delete"), 1);
        QCOMPARE(f.server->requests("/api.php/magazine/delete").last().formValue("id"), QString("2002"));
        // Reloaded from the first page.
        QTRY_COMPARE(f.count("/api.php/my/magazine"), 2);
        QTRY_COMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001, 2003}));
    }

    void deletingTheLastMagazineShowsThePlaceholder()
    {
        // A single magazine. After it is deleted, the placeholder shows and the magazine read
        // count stays at 1.
        f.magazinePages = {MyMagazinesFixture::mags({2001})};
        auto *s = f.openTab();
        MyMagazinesFixture::tapMenu(openMagazineMenu(s, 2001), "Menu_delete_btn_");
        f.wait();
        MyMagazinesFixture::clickAlert(1);
        QTRY_COMPARE(MyMagazinesFixture::placeholder(s), QString("你还未创建荟页~"));
        QVERIFY(MyMagazinesFixture::magazineIds(s).isEmpty());
        QCOMPARE(f.count("/api.php/my/magazine"), 1);
    }

    void refusedDeleteKeepsTheRow()
    {
        f.server->setJson("/api.php/magazine/delete", envelope(QJsonObject(), 1, 0, "默认荟页不能删除"));
        auto *s = f.openTab();
        MyMagazinesFixture::tapMenu(openMagazineMenu(s, 2001), "Menu_delete_btn_");
        f.wait();
        MyMagazinesFixture::clickAlert(1);
        QTRY_VERIFY(f.said("默认荟页不能删除"));
        // After the refusal, page 1's three ids stay in order.
        QCOMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001, 2002, 2003}));
    }

    void deleteArticles()
    {
        auto *s = f.openTab();
        f.openArticles(s);
        MyMagazinesFixture::tapMenu(openMenu(s, 13), "Menu_delete_btn_");
        f.wait();
        QCOMPARE(UIAlertView::topAlert()->message(), QString("是否删除该文章？"));
        // The page that the reload after the delete will read, without 13.
        f.articlePages = {QJsonArray{MyMagazinesFixture::group("2026-12-12", {11, 12})}};
        MyMagazinesFixture::clickAlert(1);
        QTRY_COMPARE(f.count("/api.php/article/delete"), 1);
        QCOMPARE(f.server->requests("/api.php/article/delete").last().formValue("id"), QString("13"));
        QTRY_COMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{11, 12}));
        // The delete causes one reload of the article list, two reads in all.
        QCOMPARE(f.count("/api.php/my/article"), 2);
        QVERIFY(MyMagazinesFixture::magazineIds(s).isEmpty()); // counts reload at the next visit
        // The only article left: the placeholder.
        f.articlePages = {QJsonArray{MyMagazinesFixture::group("2026-12-12", {11})}};
        // Forces a read so that the list holds only 11 before it is deleted.
        s->tableView_wenzhang()->launchRefreshing();
        QTRY_COMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{11}));
        MyMagazinesFixture::tapMenu(openMenu(s, 11), "Menu_delete_btn_");
        f.wait();
        MyMagazinesFixture::clickAlert(1);
        QTRY_COMPARE(MyMagazinesFixture::placeholder(s), QString("你还未发布文章~"));
        QVERIFY(MyMagazinesFixture::articleIds(s).isEmpty());
    }

    void deletionAfterAReloadInBetween()
    {
        auto *s = f.openTab();
        f.openArticles(s);
        f.server->setJson("/api.php/article/delete", envelope(QJsonObject(), 1, 1, "删除成功"));
        // The delete's answer waits until the reload has landed.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/article/delete"); });
        MyMagazinesFixture::tapMenu(openMenu(s, 14), "Menu_delete_btn_");
        f.wait();
        MyMagazinesFixture::clickAlert(1);
        QTRY_COMPARE(f.server->heldCount(), 1);
        // Meanwhile the list reloads with another order; the answer removes the article by its id.
        f.articlePages = {QJsonArray{MyMagazinesFixture::group("2026-12-13", {14, 18}), MyMagazinesFixture::group("2026-12-12", {11})}};
        s->tableView_wenzhang()->launchRefreshing();
        QTRY_COMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{14, 18, 11}));
        // This list also drops 14, so the final list is {18, 11} once the held answer is released.
        f.articlePages = {QJsonArray{MyMagazinesFixture::group("2026-12-13", {18}), MyMagazinesFixture::group("2026-12-12", {11})}};
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QTRY_COMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{18, 11}));
    }

    void collectOpensThePicker()
    {
        auto *s = f.openTab();
        f.openArticles(s);
        MyMagazinesFixture::tapMenu(openMenu(s, 12), "Menuv_shouru_btn_");
        QTRY_VERIFY(s->collectRoutine()->isOpen());
        QVERIFY(!s->wzMenuHost()->hasOpenMenu());
        // Confirming sends magazine 2001, the only entry in the user-magazine list from setUpTab.
        f.tap(s->collectRoutine()->picker()->confirmButton());
        QTRY_COMPARE(f.count("/api.php/article/add_to_magazine"), 1);
        const TestRequest r = f.server->requests("/api.php/article/add_to_magazine").last();
        QCOMPARE(r.formValue("id"), QString("12"));
        QCOMPARE(r.formValue("magazine"), QString("2001"));
        QTRY_VERIFY(!s->collectRoutine()->isOpen());
    }

    void createButtonOpensTheCreateScreen()
    {
        auto *s = f.openTab();
        // The create button is found by its object name in the tab's view.
        f.tap(f.find<UIButton>(s, "createHuiYeBtn"));
        f.wait();
        QVERIFY(qobject_cast<BXCreateHuiYeViewController *>(f.top()));
    }
};

// Runs each private slot of this class in turn, with init before and cleanup after each.
QTEST_MAIN(TestMyMagazinesActions)
#include "tst_mymagazines_actions.moc"
