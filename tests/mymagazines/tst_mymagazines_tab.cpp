/*
 * Drives the whole tab screen end to end: each test opens it, taps its page buttons, scrolls,
 * swipes or types, then checks the widgets and how many reads reached the test server for each
 * path. The screen has a magazines page and an articles page. Each page has its own table and its
 * own swipe-menu host, so a menu opened on one page must leave the other page's host closed.
 * Request counts taken between steps pin exactly when each page reloads. Several tests hold server
 * answers to check what the screen does while a read is still pending.
 */
#include "tests/mymagazines/MyMagazinesFixture.h"

#include "Platform/UI/UIImage.h"

// The tab's two pages: paging, counts, the keyword filter, the date sections,
// the reload rules, the swipe menus and the first-use guides.
class TestMyMagazinesTab : public QObject
{
    Q_OBJECT
    MyMagazinesFixture f;

private Q_SLOTS:
    void init() { f.setUpTab(); }
    void cleanup()
    {
        // Any alert still visible is closed with its first button before teardown, so no message
        // carries over into the next test.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void magazinesPageLoadsAndPages()
    {
        auto *s = f.openTab();
        // Opening the tab issues exactly one magazines read.
        QCOMPARE(f.count("/api.php/my/magazine"), 1);
        QCOMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001, 2002, 2003}));
        // The label shows the user's magazine_count (6), not the three rows loaded; the counts
        // test varies that count.
        QCOMPARE(f.find<UILabel>(s, "myhuiye_label_")->text(), QString("我的荟页(6)"));
        QVERIFY(f.find<UIButton>(s, "myhuiye_btn_")->isSelected());
        QVERIFY(!f.find<QWidget>(s, "main_wenzhang_view_")->isVisible());
        // The row shows the record.
        BXMyHuiYeTableViewCell *row = MyMagazinesFixture::magazineRow(s, 2001);
        QVERIFY(row);
        QCOMPARE(row->findChild<UILabel *>("dingyue_number_label_")->text(), QString("订阅 3    文章 5"));
        // 78 is the row height in design units. The scale depends on the screen, so the check
        // allows a tolerance rather than an exact value.
        QVERIFY(std::abs(UI::frame(row).height() - 78 * UI::designScale()) < 1); // on whole pixels
        // Load more: the next page is appended; without a next page the list ends.
        s->tableView()->launchLoadingMore();
        QTRY_COMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001, 2002, 2003, 2004}));
        // The appended page was requested with page=2.
        QCOMPARE(f.server->lastRequest().queryValue("page"), QString("2"));
        QVERIFY(s->tableView()->reachedTheEnd());
        // After the end is reached, a further load-more sends nothing: the magazines read count
        // stays at 2.
        s->tableView()->launchLoadingMore();
        f.wait();
        QCOMPARE(f.count("/api.php/my/magazine"), 2);
    }

    void counts_data()
    {
        QTest::addColumn<QJsonValue>("user");
        QTest::addColumn<QString>("label");
        // Zero, negative and missing counts all show 0. A count sent as the text "12" is read as
        // 12.
        QTest::newRow("zero") << QJsonValue(QJsonObject{{"magazine_count", 0}}) << "我的荟页(0)";
        QTest::newRow("negative") << QJsonValue(QJsonObject{{"magazine_count", -3}}) << "我的荟页(0)";
        QTest::newRow("missing count") << QJsonValue(QJsonObject{{"id", 1}}) << "我的荟页(0)";
        QTest::newRow("as text") << QJsonValue(QJsonObject{{"magazine_count", "12"}}) << "我的荟页(12)";
    }
    void counts()
    {
        QFETCH(QJsonValue, user);
        QFETCH(QString, label);
        // Set before the tab opens, because the label is filled from the first answer.
        f.magazineUser = user;
        auto *s = f.openTab();
        QCOMPARE(f.find<UILabel>(s, "myhuiye_label_")->text(), label);
    }

    void emptyAndRefusedAnswers()
    {
        // An empty first page shows the placeholder; a refused one keeps the rows.
        f.magazinePages = {QJsonArray()};
        auto *s = f.openTab();
        QCOMPARE(MyMagazinesFixture::placeholder(s), QString("你还未创建荟页~"));
        f.magazinePages = {MyMagazinesFixture::mags({2001})};
        // A refresh that returns rows clears the placeholder.
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001}));
        QCOMPARE(MyMagazinesFixture::placeholder(s), QString());
        // This answer has sys_status 1 and api_status 0. The screen shows its info text and keeps
        // the rows it already had.
        f.server->setJson("/api.php/my/magazine", envelope(QJsonObject{{"magazine_list", QJsonArray()}}, 1, 0, "请稍后再试"));
        s->tableView()->launchRefreshing();
        QTRY_VERIFY(f.said("请稍后再试"));
        QCOMPARE(MyMagazinesFixture::magazineIds(s), (QList<qint64>{2001}));
        // The refresh state ends even though the answer was refused.
        QCOMPARE(s->tableView()->isRefreshing(), false);
    }

    // A page whose answer is refused as too large says so in its list's empty view; pulling to refresh
    // afterwards brings the rows and takes the empty view away.
    void tooLargeAnswerSaysSoInTheEmptyView_data()
    {
        QTest::addColumn<bool>("articles");
        QTest::newRow("my magazines") << false;
        QTest::newRow("my articles") << true;
    }
    void tooLargeAnswerSaysSoInTheEmptyView()
    {
        QFETCH(bool, articles);
        BXMyHuiYeViewController *s = nullptr;
        // For the articles row the body limit is set only after the tab has opened. The magazines
        // page therefore loads normally, and only the articles read is refused. For the magazines
        // row the limit is set before the push, so the very first magazines read is the one
        // refused.
        if (articles) {
            s = f.openTab();
            HttpClient::setMaxBodyBytes(512);
            f.tap(f.find<UIButton>(s, "mywenzhang_btn_"));
        } else {
            HttpClient::setMaxBodyBytes(512);
            s = f.push(new BXMyHuiYeViewController());
        }
        UIPullingTableView *table = articles ? s->tableView_wenzhang() : s->tableView();
        f.tooLargeThenLoaded(s, table, [table] { table->launchRefreshing(); });
    }

    void articlesPageSectionsAndPaging()
    {
        auto *s = f.openTab();
        f.openArticles(s);
        QVERIFY(f.find<QWidget>(s, "main_wenzhang_view_")->isVisible());
        QVERIFY(!f.find<QWidget>(s, "mainview_")->isVisible());
        QCOMPARE(f.find<UILabel>(s, "mywenzhang_label_")->text(), QString("我的文章(9)"));
        // Five articles spread over three date sections.
        QCOMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{11, 12, 13, 14, 15}));
        UITableView *t = s->tableView_wenzhang();
        QCOMPARE(t->numberOfSections(), 3);
        PullingTable kit(t);
        // A section's tag is its index written as text.
        QCOMPARE(kit.getSectionTagInSection(2), QString("2"));
        // Only the articles table has section headers: they are 25 high there and 0 on the
        // magazines table.
        QCOMPARE(s->tableViewHeightForHeaderInSection(t, 0), 25.0);
        QWidget *header = s->tableViewViewForHeaderInSection(t, 1);
        QCOMPARE(header->findChild<UILabel *>("dateLabel")->text(), QString("2026-12-11"));
        delete header;
        QCOMPARE(s->tableViewHeightForHeaderInSection(s->tableView(), 0), 0.0);
        // The next page adds its groups after the earlier ones, also a date seen before.
        s->tableView_wenzhang()->launchLoadingMore();
        // The second page adds two articles and two sections, taking 3 to 5. Its groups are
        // appended even when a date already has a section, so one date can head two sections.
        QTRY_COMPARE(MyMagazinesFixture::articleIds(s), (QList<qint64>{11, 12, 13, 14, 15, 16, 17}));
        QCOMPARE(t->numberOfSections(), 5);
        QCOMPARE(kit.getSectionTagInSection(4), QString("4"));
        QWidget *h3 = s->tableViewViewForHeaderInSection(t, 3);
        QCOMPARE(h3->findChild<UILabel *>("dateLabel")->text(), QString("2026-12-10"));
        delete h3;
        // A new first page starts the tags at "0" again.
        s->tableView_wenzhang()->launchRefreshing();
        // A refresh replaces all pages, so the section count drops back to 3.
        QTRY_COMPARE(t->numberOfSections(), 3);
        QCOMPARE(kit.getSectionTagInSection(0), QString("0"));
    }

    void keywordFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "-" none
        QTest::newRow("plain") << "芯片" << "芯片";
        // ASCII spaces are removed everywhere in the keyword, inside it as well as at the ends.
        QTest::newRow("spaces dropped") << " a b c " << "abc";
        // A keyword of spaces alone ends up empty and is not sent at all.
        QTest::newRow("spaces only") << "   " << "-";
        // A tab and an ideographic space are kept as typed; only the plain space is dropped.
        QTest::newRow("other white space kept") << "a\tb　c" << "a\tb　c";
    }
    void keywordFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto *s = f.openTab();
        f.openArticles(s);
        const int before = f.count("/api.php/my/article");
        UITextField *field = s->wenzhang_serch_textfield_();
        field->setFocus();
        f.type(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        // Pressing Return starts exactly one new articles read.
        QTRY_COMPARE(f.count("/api.php/my/article"), before + 1);
        const TestRequest r = f.server->requests("/api.php/my/article").last();
        // The keyword may travel in the query or in the form body, so both are searched.
        const bool hasKeyword = r.rawQuery.contains("keyword") || r.body.contains("keyword");
        if (sent == "-") {
            QVERIFY(!hasKeyword);
        } else {
            QString v = r.queryValue("keyword");
            if (v.isEmpty())
                v = r.formValue("keyword");
            QCOMPARE(v, sent);
        }
        QVERIFY(r.queryValue("page").isEmpty()); // the first page
    }

    void articlesBeforeMagazinesAnswer()
    {
        // No magazines answer yet: the articles list is ended without a request.
        f.server->setJson("/api.php/my/magazine", envelope(QJsonObject{{"magazine_list", QJsonArray()}}, 1, 1));
        // Every magazines answer is held, so the screen has not heard back when the articles
        // button is tapped.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/my/magazine"); });
        auto *s = new BXMyHuiYeViewController();
        f.push(s);
        // Waits until the held magazines read has actually reached the server.
        QTRY_COMPARE(f.server->heldCount(), 1);
        f.tap(f.find<UIButton>(s, "mywenzhang_btn_"));
        // The magazines' answer is held: what the tap set going ran, and an articles read it sent was answered.
        QVERIFY(runScheduled(0));
        QVERIFY(waitForAnswers("/api.php/my/article"));
        f.settle();
        // With no magazines answer yet, the articles list sends no read at all and is marked as
        // ended.
        QCOMPARE(f.count("/api.php/my/article"), 0);
        QVERIFY(s->tableView_wenzhang()->reachedTheEnd());
        // Holding is switched off and the held answer is released, so the magazines read finishes
        // before cleanup.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QVERIFY(waitForAnswers("/api.php/my/magazine"));
    }

    void reloadRules()
    {
        AppDelegate *app = AppDelegate::shared();
        auto *s = f.openTab();
        f.openArticles(s);
        QCOMPARE(f.count("/api.php/my/magazine"), 1);
        QCOMPARE(f.count("/api.php/my/article"), 1);
        // Back from a pushed screen: only redrawn.
        s->BXpushViewController(new BXCustomViewController());
        f.wait();
        // After the push, the app's will-appear flag is false, so the pop that follows counts as a
        // return from a pushed screen.
        QVERIFY(!app->viewwillAppearbool());
        f.nav->popViewController(false);
        f.wait();
        QCOMPARE(f.count("/api.php/my/magazine"), 1);
        QCOMPARE(f.count("/api.php/my/article"), 1);
        // The articles page stays shown after that pop.
        QVERIFY(!s->magazinesPageShown());
        // Back from another tab while the articles page was shown: the magazines page, reloaded.
        f.nav->pushViewController(new BXCustomViewController(), false);
        f.wait();
        // Setting the flag before the pop makes this return look like one from another tab.
        app->setViewwillAppearbool(true);
        f.nav->popViewController(false);
        QTRY_COMPARE(f.count("/api.php/my/magazine"), 2);
        // The magazines page is reloaded and shown, while the articles read count is unchanged.
        QVERIFY(s->magazinesPageShown());
        QCOMPARE(f.count("/api.php/my/article"), 1);
        // The articles page reloads at its next visit, once.
        f.tap(f.find<UIButton>(s, "mywenzhang_btn_"));
        // The articles page reloads on its next visit. Switching away and back once more sends
        // nothing further.
        QTRY_COMPARE(f.count("/api.php/my/article"), 2);
        f.tap(f.find<UIButton>(s, "myhuiye_btn_"));
        f.tap(f.find<UIButton>(s, "mywenzhang_btn_"));
        f.wait();
        QCOMPARE(f.count("/api.php/my/article"), 2);
        QCOMPARE(f.count("/api.php/my/magazine"), 2);
    }

    void oneOpenMenuAcrossDateGroups()
    {
        auto *s = f.openTab();
        f.openArticles(s);
        BXSwipeMenuHost *host = s->wzMenuHost();
        BXMyWenZhangTableViewCell *first = MyMagazinesFixture::articleRow(s, 11);
        // A left drag of 60 opens the row's menu, and the menu view then sits at x 0.
        MyMagazinesFixture::drag(first->mainview_(), -60);
        QVERIFY(host->hasOpenMenu());
        QVERIFY(first->bxArticleModel()->is_menu_select());
        QCOMPARE(UI::frame(first->Menuview_()).x(), 0.0);
        // A swipe on a row of another date group closes the open one and opens nothing.
        BXMyWenZhangTableViewCell *other = MyMagazinesFixture::articleRow(s, 14);
        // One host serves every date section. A swipe on a row in another section therefore only
        // closes the open menu, and after the close no article model is left marked.
        MyMagazinesFixture::drag(other->mainview_(), -60);
        QTRY_VERIFY(!host->hasOpenMenu());
        f.wait();
        for (const BXArticleModelPtr &a : s->getwenzhangSectionTableview())
            QVERIFY(!a->is_menu_select());
        // Then it opens.
        other = MyMagazinesFixture::articleRow(s, 14);
        // The second swipe on the same row opens its menu on the shared host.
        MyMagazinesFixture::drag(other->mainview_(), -60);
        QVERIFY(host->isOpen(other->bxArticleModel().get()));
        // A right swipe on the menu closes it.
        MyMagazinesFixture::drag(other->Menuview_(), 60);
        // The right drag was made on the menu view itself, not on the row's main view, and it
        // closes the menu.
        QTRY_VERIFY(!host->hasOpenMenu());
    }

    void scrollingClosesOnlyAnOpenMenu()
    {
        // Nine extra magazines on the first page give the table enough rows to scroll.
        for (int i = 0; i < 3; ++i)
            f.magazinePages[0].append(MyMagazinesFixture::mag(3000 + i));
        for (int i = 0; i < 6; ++i)
            f.magazinePages[0].append(MyMagazinesFixture::mag(3100 + i));
        auto *s = f.openTab();
        BXSwipeMenuHost *host = s->menuHost();
        // Scrolling up and down while no menu is open must start no closing.
        s->tableView()->simulateDrag(QPointF(0, -40));
        s->tableView()->simulateDrag(QPointF(0, 40));
        f.wait();
        QCOMPARE(host->closingsStarted(), 0); // nothing moves while no menu is open
        MyMagazinesFixture::drag(MyMagazinesFixture::magazineRow(s, 2002)->mainview_(), -60);
        QVERIFY(host->hasOpenMenu());
        // Opening a magazine menu leaves the articles page's host closed.
        QVERIFY(!s->wzMenuHost()->hasOpenMenu());
        // The first scroll with a menu open starts exactly one closing. The close completes later,
        // hence the waiting check after it.
        s->tableView()->simulateDrag(QPointF(0, -30));
        QCOMPARE(host->closingsStarted(), 1);
        QTRY_VERIFY(!host->hasOpenMenu());
        f.wait();
        for (const BXMagazineModelPtr &m : s->getSectionTableview())
            QVERIFY(!m->is_menu_select());
        // A scroll after the menu has closed starts no further closing.
        s->tableView()->simulateDrag(QPointF(0, 30));
        f.wait();
        QCOMPARE(host->closingsStarted(), 1);
    }

    void rightSwipeBeforeAnyOpenDoesNothing()
    {
        auto *s = f.openTab();
        // A right drag when no menu has been opened.
        MyMagazinesFixture::drag(MyMagazinesFixture::magazineRow(s, 2001)->mainview_(), 60);
        f.wait();
        QCOMPARE(s->menuHost()->closingsStarted(), 0);
        QCOMPARE(f.top(), static_cast<UIViewController *>(s)); // no tap either
    }

    // A click anywhere closes the guide; so do Escape and Enter.
    void guidesShowOnce_data()
    {
        QTest::addColumn<int>("key");
        // 0 stands for a mouse click; the other rows send that key.
        QTest::newRow("click") << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void guidesShowOnce()
    {
        QFETCH(int, key);
        // Clearing the stored flag makes the guide due on this opening.
        UserDefaults::standard().setBool(false, "myHuiYe_yindao_image");
        auto *s = f.openTab();
        QTRY_VERIFY(s->yindaoImgView());
        // The flag is stored as soon as the guide shows, which is what keeps the guide from coming
        // back.
        QVERIFY(UserDefaults::standard().boolForKey("myHuiYe_yindao_image"));
        // The QPointer turns null when the guide widget is deleted, which is how closing is
        // detected.
        QPointer<QWidget> guide = s->yindaoImgView();
        // Keys are sent to the guide's window, the click to the guide widget itself.
        if (key)
            QTest::keyClick(guide->window(), Qt::Key(key));
        else
            QTest::mouseClick(guide, Qt::LeftButton);
        QTRY_VERIFY(!guide);
        // A refresh, then scheduled work run one second ahead, must bring no second guide.
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(f.count("/api.php/my/magazine"), 2);
        // The answer handled, then well past the moment after it when the guide would come.
        f.wait();
        QVERIFY(fireScheduled(1.0));
        QVERIFY(!s->yindaoImgView());
    }
};

QTEST_MAIN(TestMyMagazinesTab)
#include "tst_mymagazines_tab.moc"
