/*
 * Drives BXLabelViewController against a label_article handler that init registers. The handler
 * pages the type-2 article rows of a SearchWorld the same way serveSearch does, under
 * "article_list". Each test opens the screen through open(), which gives it a label and optionally
 * the action to load from. The test then waits on the server's request count before checking rows,
 * the empty-view overlay and navigation. cleanup resets HttpClient's body limit before tearing the
 * fixture down, so a limit set in one test does not carry into the next.
 */
#include "tests/search/SearchFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXLabelViewController.h"

// The articles of one label, page by page from article.label_article.
class TestLabelList : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Remade in init; the handler holds its own copy of the pointer, so rows changed after the
    // screen opens are served on the next request.
    std::shared_ptr<SearchWorld> world;
    const QString path = QStringLiteral("/api.php/article/label_article");

    // With withAction false the screen gets no action; withoutActionEndsAtOnce expects the list to
    // end at once with no request sent.
    BXLabelViewController *open(bool withAction = true)
    {
        auto *screen = new BXLabelViewController();
        const auto label = BXLabel::fromJson(QJsonObject{{"id", 12}, {"name", QStringLiteral("旅行")}});
        screen->setLabel(label, withAction ? BXAction::fromJson(searchAction(*f.server, "article.label_article", "GET"))
                                           : nullptr);
        return f.push(screen);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        setSearchLaunch(*f.server);
        world = std::make_shared<SearchWorld>();
        // Five rows with ids 801 to 805 make three pages of two, two and one.
        for (int i = 1; i <= 5; ++i)
            world->rows[2].append(articleRow(800 + i));
        TestServer *s = f.server.get();
        auto w = world;
        f.server->setHandler(path, [s, w](const TestRequest &r) {
            const int page = std::max(1, r.queryValue("page").toInt());
            QJsonArray rows;
            const QJsonArray all = w->rows.value(2);
            for (int i = (page - 1) * w->pageSize; i < all.size() && i < page * w->pageSize; ++i)
                rows.append(all[i]);
            QJsonObject data{{"article_list", rows}};
            if (page * w->pageSize < all.size())
                data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                     {"href", s->url(QStringLiteral("/api.php/article/label_article?page=%1").arg(page + 1))}});
            return TestReply::json(envelope(data));
        });
    }
    void cleanup()
    {
        // Clears the limit set by tooLargeFirstPageSaysSoInTheEmptyView even if that test stopped
        // before its own reset.
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    void pagesToTheEndAndOpensArticles()
    {
        auto *screen = open();
        QCOMPARE(screen->m_viewNaviBar()->m_labelTitle()->text(), QString("#旅行#"));
        QVERIFY(waitFor(*f.server, path, 1));
        const TestRequest first = f.server->requests(path).first();
        QCOMPARE(first.queryValue("label_id"), QString("12"));
        // The keyword parameter must be sent, but empty.
        QVERIFY(first.rawQuery.contains("keyword="));
        QCOMPARE(first.queryValue("keyword"), QString());
        QTRY_COMPARE(rowCount(screen->tableView(), "2"), 2);
        // Pages 2 and 3 each come from a load-more. Page 3 carries no next_page, so the table ends
        // at five rows.
        for (int n = 2; n <= 3; ++n) {
            screen->tableView()->launchLoadingMore();
            QVERIFY(waitFor(*f.server, path, n));
            QCOMPARE(f.server->requests(path).last().queryValue("page"), QString::number(n));
        }
        QTRY_COMPARE(rowCount(screen->tableView(), "2"), 5);
        QTRY_VERIFY(screen->tableView()->reachedTheEnd());
        // Row 4 of section 0 is the last article, id 805. The opened screen must get that id and
        // the title of the row's nested magazine.
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), {0, 4});
        f.settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QString("805"));
        QCOMPARE(article->magazineTitle(), QString("来源荟页"));
    }

    void emptyLabelShowsPlaceholder()
    {
        // With no rows, the first page has neither rows nor next_page, so the placeholder overlay
        // is expected.
        world->rows[2] = QJsonArray();
        auto *screen = open();
        QVERIFY(waitFor(*f.server, path, 1));
        QWidget *overlay = nullptr;
        // The assignment inside QTRY_VERIFY keeps the found overlay for the label search below.
        QTRY_VERIFY((overlay = screen->view()->findChild<QWidget *>("listNullView")));
        bool found = false;
        for (QLabel *l : overlay->findChildren<QLabel *>())
            found |= l->text() == QStringLiteral("暂无数据");
        QVERIFY(found);
    }

    // A first page that comes back empty after rows were shown leaves an empty list and no placeholder.
    void emptyRefreshAfterRows()
    {
        auto *screen = open();
        QTRY_COMPARE(rowCount(screen->tableView(), "2"), 2);
        world->rows[2] = QJsonArray();
        screen->tableView()->launchRefreshing();
        QVERIFY(waitFor(*f.server, path, 2));
        QTRY_COMPARE(rowCount(screen->tableView(), "2"), 0);
        QVERIFY(!screen->view()->findChild<QWidget *>("listNullView"));
    }

    // A first page refused as too large: the empty view says why until a pull loads the page again.
    void tooLargeFirstPageSaysSoInTheEmptyView()
    {
        // 64 bytes is far less than a reply holding two article rows, so the first page is
        // refused.
        HttpClient::setMaxBodyBytes(64);
        auto *screen = open();
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = screen->view()->findChild<QWidget *>("listNullView")));
        QCOMPARE(overlay->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(rowCount(screen->tableView(), "2"), 0);
        HttpClient::setMaxBodyBytes(0);
        screen->tableView()->launchRefreshing();
        QTRY_COMPARE(rowCount(screen->tableView(), "2"), 2);
        QTRY_VERIFY(!screen->view()->findChild<QWidget *>("listNullView"));
    }

    void withoutActionEndsAtOnce()
    {
        auto *screen = open(false);
        QTRY_VERIFY(screen->tableView()->reachedTheEnd());
        QVERIFY(!screen->tableView()->isRefreshing());
        // Lets anything already started finish before checking that no request reached the path.
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(path), 0);
    }
};

QTEST_MAIN(TestLabelList)
#include "tst_label_list.moc"
