/*
 * Drives BXMoreQuivViewController against answers served for the category_article path through the
 * fixture f. Each test runs setUpMagazine in init, then cleanup dismisses any visible alerts and
 * tears down. openList serves a page of day groups with actions, pushes the screen with the
 * category action and params, and waits for exactly one request before settling. Assertions read
 * the rendered state through the dateHeader widgets, rows found by article id, the screen's
 * models, and request counts and form values recorded by the server.
 */
#include "tests/magazine/MagazineFixture.h"

#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"

// The category article list: date groups, menus by kind, deletions that keep
// sections aligned, the kept answer, and its collect picker's "新建荟页" row.
class TestMagazineCategory : public QObject
{
    Q_OBJECT
    MagazineFixture f;

    // without is handed to f.actions, so an answer can lack chosen actions.
    QJsonObject page(const QJsonArray &groups, const QStringList &without = {}) const
    {
        return QJsonObject{{"list", groups}, {"actions", f.actions(without)}};
    }
    static QJsonObject day(const QString &date, const QJsonArray &arts)
    {
        return QJsonObject{{"date", date}, {"article_list", arts}};
    }
    // Three groups holding ids 1-2, 3 and 4-5, giving header counts 2, 1 and 2.
    QJsonArray threeDays() const
    {
        return {day("2026-12-12", {MagazineFixture::art(1), MagazineFixture::art(2)}),
                day("2026-12-11", {MagazineFixture::art(3)}),
                day("2026-12-10", {MagazineFixture::art(4), MagazineFixture::art(5)})};
    }
    BXMoreQuivViewController *openList(int type, int apiStatus = 1, const QJsonObject &data = {})
    {
        // Empty data serves threeDays. Any apiStatus other than 1 is sent with the info text that
        // refusedAnswerIsNotKept waits to see said.
        f.server->setJson("/api.php/magazine/category_article",
                          envelope(data.isEmpty() ? page(threeDays()) : data, 1, apiStatus, apiStatus == 1 ? "" : "稍后再试"));
        auto *s = new BXMoreQuivViewController();
        s->setM_action(BXAction::fromJson(f.act("magazine.category_article")));
        s->setParams({{"id", 2001}, {"category", 301}});
        s->setTitleStr("《我的荟页》-科技");
        s->setMoreMagazineListType(type);
        f.push(s);
        // Wrapped in a lambda because QVERIFY needs a void function and openList returns the
        // screen.
        [&] {
            QVERIFY(waitUntil([this] { return f.server->requestCount("/api.php/magazine/category_article") == 1; }));
        }();
        f.wait();
        return s;
    }
    static QStringList titles(BXMoreQuivViewController *s)
    {
        QStringList out;
        for (int i = 0; i < s->tableView()->numberOfSections(); ++i)
            if (QWidget *h = s->view()->findChild<QWidget *>(QString("dateHeader%1").arg(i)))
                out << h->findChild<QLabel *>("dateLabel")->text();
        return out;
    }

private Q_SLOTS:
    void init() { f.setUpMagazine(); }
    void cleanup()
    {
        // Alerts left open by a test are dismissed before the next one starts.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void dateGroupsAndMenus_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("panels");
        // List type 0 shows all five menu panels on a row, type 1 shows two.
        QTest::newRow("owner") << 0 << 5;
        QTest::newRow("visitor") << 1 << 2;
    }
    void dateGroupsAndMenus()
    {
        QFETCH(int, type);
        QFETCH(int, panels);
        auto *s = openList(type);
        // The form carries the id and category given by setParams, each sent as text.
        const TestRequest r = f.server->requests("/api.php/magazine/category_article").first();
        QCOMPARE(r.formValue("id"), QString("2001"));
        QCOMPARE(r.formValue("category"), QString("301"));
        QCOMPARE(s->tableView()->numberOfSections(), 3);
        QCOMPARE(titles(s), (QStringList{"2026-12-12 （2）", "2026-12-11 （1）", "2026-12-10 （2）"}));
        QCOMPARE(MagazineFixture::visibleMenuPanels(MagazineFixture::row(s->tableView(), 1)).size(), panels);
        // Not at the end after the first page, so the load-more call below is still possible.
        QVERIFY(!s->tableView()->reachedTheEnd());
        // One page: no paging. A refresh (F5, the wheel past the top) reads the category once more.
        s->tableView()->launchLoadingMore();
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/category_article"), 2);
        QTRY_COMPARE(titles(s), (QStringList{"2026-12-12 （2）", "2026-12-11 （1）", "2026-12-10 （2）"}));
        QCOMPARE(f.server->requestCount("/api.php/magazine/category_article"), 2);
    }

    void emptyListEndsAtOnce()
    {
        // An empty list leaves no sections and marks the end at once.
        auto *s = openList(0, 1, page({}));
        QCOMPARE(s->tableView()->numberOfSections(), 0);
        QVERIFY(s->tableView()->reachedTheEnd());
    }

    void refusedAnswerIsNotKept()
    {
        // With apiStatus 0 the info text is shown and no list model is kept, so no sections
        // appear.
        auto *s = openList(0, 0);
        QTRY_VERIFY(f.said("稍后再试"));
        QVERIFY(!s->listModel());
        QCOMPARE(s->tableView()->numberOfSections(), 0);
    }

    void deletionsKeepSectionsAligned()
    {
        f.signIn(1001);
        auto *s = openList(0);
        // Drags the row 60 points left to open its menu, taps delete and confirms with alert
        // button 1, then expects exactly one delete request carrying that id.
        auto remove = [&](int id) {
            f.server->clearRequests();
            BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), id);
            QVERIFY(cell);
            MagazineFixture::drag(cell->mainview_(), -60);
            QTest::mouseClick(cell->findChild<UIButton *>("Menu_delete_btn_"), Qt::LeftButton);
            MagazineFixture::clickAlert(1);
            QTRY_COMPARE(f.server->requestCount("/api.php/article/delete"), 1);
            QCOMPARE(f.server->lastRequest().formValue("id"), QString::number(id));
            f.wait();
        };
        // The day holding only article 3 loses its section, so headers stay matched to the groups
        // that remain.
        remove(3); // the only article of the middle day
        QCOMPARE(titles(s), (QStringList{"2026-12-12 （2）", "2026-12-10 （2）"}));
        remove(5); // in the last group
        QCOMPARE(titles(s), (QStringList{"2026-12-12 （2）", "2026-12-10 （1）"}));
        remove(4);
        QCOMPARE(titles(s), (QStringList{"2026-12-12 （2）"}));
        QVERIFY(MagazineFixture::row(s->tableView(), 1));
        QVERIFY(MagazineFixture::row(s->tableView(), 2));
        // After the three deletions only the first day group remains in the model.
        QCOMPARE(s->listModel()->list().size(), 1);
    }

    // Deleting an article, the category's last one included, leaves the list where it was:
    // it neither jumps to its top nor leaves a blank page below its end.
    void deletionKeepsTheListWhereItWas_data()
    {
        // The list below has days of ids 1-4, 5-8 and 9-12, then a final day holding only 13.
        QTest::addColumn<int>("deleted");
        QTest::newRow("the last article") << 12;
        QTest::newRow("one above the end") << 10;
        QTest::newRow("the only one of the last day") << 13;
    }
    void deletionKeepsTheListWhereItWas()
    {
        QFETCH(int, deleted);
        f.signIn(1001);
        QJsonArray days;
        int id = 1;
        for (const QString &date : {QString("2026-12-12"), QString("2026-12-11"), QString("2026-12-10")}) {
            QJsonArray arts;
            for (int i = 0; i < 4; ++i)
                arts.append(MagazineFixture::art(id++));
            days.append(day(date, arts));
        }
        days.append(day("2026-12-09", {MagazineFixture::art(13)}));
        auto *s = openList(0, 1, page(days));
        UITableView *table = s->tableView();
        // The offset far past the end is expected to be clamped, so atEnd is the largest reachable
        // offset.
        table->setContentOffset(QPointF(0, 1e6), false); // to the end, as the wheel takes it
        f.wait();
        const double atEnd = table->contentOffset().y();
        QVERIFY(atEnd > 0);
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(table, deleted);
        QVERIFY(cell);
        const double before = table->contentOffset().y();
        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menu_delete_btn_"), Qt::LeftButton);
        MagazineFixture::clickAlert(1);
        QTRY_COMPARE(f.server->requestCount("/api.php/article/delete"), 1);
        f.wait();
        QVERIFY(!MagazineFixture::visibleRow(table, deleted, -1));
        // Example: content 1000 high in a 600-high table gives maxOffset 400. An offset of 450
        // before deletion must become 400, while 300 must stay 300.
        const double maxOffset = std::max(0.0, table->contentSize().height() - table->bounds().height());
        // Where it was, unless the end came up to meet it.
        QCOMPARE(table->contentOffset().y(), std::min(before, maxOffset));
        QVERIFY(table->contentOffset().y() > 0);
        // Deleting does not push or pop any screen.
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
    }

    void actionMissingFromTheAnswerSendsNothing()
    {
        f.signIn(1001);
        // The answer lacks author_recommend and report. Tapping the recommend panel must send no
        // request and still close the row menu.
        auto *s = openList(0, 1, page(threeDays(), {"article.author_recommend", "article.report"}));
        BXMagazineInfoArticleCell *cell = MagazineFixture::row(s->tableView(), 1);
        MagazineFixture::drag(cell->mainview_(), -60);
        QTest::mouseClick(cell->findChild<UIButton *>("Menuv_dianzan_btn_"), Qt::LeftButton);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/author_recommend"), 0);
        QVERIFY(!s->menuHost()->hasOpenMenu());
    }

    void collectPickerOffersANewMagazineRow_data()
    {
        QTest::addColumn<int>("choose");
        QTest::addColumn<bool>("sends");
        QTest::newRow("first magazine") << 0 << true;
        // Row 2 follows the two served magazines. Choosing it opens BXCreateHuiYeViewController
        // instead of sending add_to_magazine.
        QTest::newRow("新建荟页") << 2 << false;
    }
    void collectPickerOffersANewMagazineRow()
    {
        QFETCH(int, choose);
        QFETCH(bool, sends);
        f.signIn(1001);
        auto *s = openList(1);
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 2)->bxArticleModel());
        BXCollectRoutine *c = s->collectRoutine();
        QTRY_VERIFY(c->isOpen());
        BXCollectPickerPanel *panel = c->picker();
        // The picker panel sits 250 points above the bottom of the screen.
        QCOMPARE(UI::frame(panel).y(), UI::screenHeight() - 250);
        QVERIFY(!panel->newMagazineButton());
        QCOMPARE(panel->findChild<QLabel *>("magazineRowTitle1")->text(), QString("随手收藏"));
        QCOMPARE(panel->findChild<QLabel *>("magazineRowTitle2")->text(), QString("新建荟页"));
        QTest::mouseClick(panel->findChild<UIButton *>(QString("magazineRowBtn%1").arg(choose)), Qt::LeftButton);
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        if (sends) {
            QTRY_COMPARE(f.server->requestCount("/api.php/article/add_to_magazine"), 1);
            QCOMPARE(f.server->requests("/api.php/article/add_to_magazine").first().formValue("magazine"), QString("2001"));
            QTRY_VERIFY(!c->isOpen());
        } else {
            f.settle();
            QVERIFY(qobject_cast<BXCreateHuiYeViewController *>(f.top()));
            QVERIFY(!c->isOpen());
            QCOMPARE(f.server->requestCount("/api.php/article/add_to_magazine"), 0);
        }
        // Opening again rebuilds exactly the rows of the new answer.
        if (!sends) {
            f.nav->popViewController(false);
            f.settle();
        }
        // The new answer holds one magazine, so a rebuilt picker shows 2 rows: that magazine and
        // the 新建荟页 row. Rows from the first answer must not remain.
        f.server->setJson("/api.php/magazine/user_magazine_list",
                          envelope(QJsonObject{{"magazine_list", QJsonArray{QJsonObject{{"id", 2001}, {"title", "唯一"}}}}}));
        QTRY_VERIFY(!c->isOpen());
        s->articleActions()->collect(MagazineFixture::row(s->tableView(), 2)->bxArticleModel());
        QTRY_VERIFY(c->isOpen());
        f.settle();
        int rows = 0;
        for (QWidget *w : panel->scrollView()->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            rows += UI::tag(w) >= 700 && !w->isHidden();
        QCOMPARE(rows, 2);
    }
};

QTEST_MAIN(TestMagazineCategory)
#include "tst_magazine_category.moc"
