/*
 * Drives the home tab against the loopback test server, building on the accounts fixture. act()
 * makes action records whose href points at that server, and article(), articles() and
 * recommendPage() build the JSON the feeds serve. serveRecommend() and serveColumns() install
 * handlers that page through that JSON by the request's "page" query. setUpHome() must run before
 * anything else here: it runs the base setUp, restarts analytics so events() reads only this
 * test's log, and installs the launch record the home screen reads its actions from. openHome()
 * then pushes the home controller, and recommend(), channel() and row() are only usable after it.
 */
#pragma once
// The home tab against the loopback service: the home screen as root of a navigation
// stack, the feed actions in the launch record, and page builders for the feeds.
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/Controller/OrderViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"

#include <QElapsedTimer>
#include <QJsonDocument>

// Test fixture shared by the home tests; each test object owns one and calls setUpHome() and
// tearDown() itself.
class HomeFixture : public AccountsFixture
{
public:
    // Set by openHome(); a QPointer, so it reads null once the controller has been destroyed.
    QPointer<BXHomeMainViewController> home;

    // Builds an action record {rel, method, href}: href is the server URL for pathOf(rel), with
    // "?query" appended only when a query is given, e.g. act("home.home", "page=2") gives an href
    // ending in "?page=2".
    QJsonObject act(const QString &rel, const QString &query = QString(), const QString &method = "GET") const
    {
        QString href = server->url(pathOf(rel));
        if (!query.isEmpty())
            href += "?" + query;
        return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
    }
    // One feed row: the counts and author are fixed, and the magazine id is 500 + id. Keys in
    // `extra` overwrite the defaults because QJsonObject::insert replaces an existing key.
    static QJsonObject article(int id, bool picture = true, const QJsonObject &extra = {})
    {
        QJsonObject a{{"id", id},
                      {"title", QStringLiteral("文章%1").arg(id)},
                      {"url", QStringLiteral("http://example.com/a/%1").arg(id)},
                      {"view_count", 10},
                      {"like_count", 2},
                      {"create_time", "2026-01-02 03:04:05"},
                      {"user", QJsonObject{{"id", 7}, {"nickname", "作者"}, {"title", 0}}},
                      {"magazine", QJsonObject{{"id", 500 + id}, {"title", QStringLiteral("荟页%1").arg(id)}}}};
        if (picture)
            a.insert("img_url", "http://127.0.0.1:1/none.png");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        return a;
    }
    // Ids run from `from` to from + n - 1, and only even offsets carry a picture: articles(100,
    // 10) gives ids 100..109 with pictures on 100, 102, 104, 106 and 108.
    static QJsonArray articles(int from, int n)
    {
        QJsonArray out;
        for (int i = 0; i < n; ++i)
            out.append(article(from + i, i % 2 == 0));
        return out;
    }

    // The launch record of the home tab; `withHome` false leaves home.home out of the menu.
    void setUpHome(bool withHome = true)
    {
        // The base fixture's setUp runs first, so the loopback server and window exist before the
        // launch record points at them.
        setUp();
        // Restarting analytics here means events() reads only events logged since this test began.
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        QJsonArray menu;
        // Without it the menu is an empty array and the home screen gets no home.home action.
        if (withHome)
            menu.append(act("home.home"));
        const QJsonArray actions{act("home.category_article"), act("home.category_list")};
        // Installed on the shared helper, where the home screen and its feeds look up their
        // actions.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"menu", menu}, {"actions", actions}}));
    }

    // A recommend page: `page` of `pages`, ten rows each, banner and tiles on the first.
    QJsonObject recommendPage(int page, int pages, int specials = 3, bool ads = true) const
    {
        // Row ids are page * 100 .. page * 100 + 9, so page 2 serves 200..209.
        QJsonObject data{{"article_list", articles(page * 100, 10)},
                         {"actions", QJsonArray{act("special.detail"), act("special.recommend")}}};
        // Only pages before the last carry next_page, so recommendPage(1, 1) ends the feed at
        // once.
        if (page < pages)
            data.insert("next_page", act("home.home", QStringLiteral("page=%1").arg(page + 1)));
        // Banner and tiles appear only on page 1 and only with `ads`; tile ids run from 31 to 30 +
        // specials.
        if (page == 1 && ads) {
            data.insert("ad_list", QJsonArray{QJsonObject{{"id", 1}, {"img_info", QJsonObject{{"src", "http://127.0.0.1:1/ad.png"}}},
                                                          {"action", act("magazine.detail", "id=9")}}});
            QJsonArray s;
            for (int i = 0; i < specials; ++i)
                s.append(QJsonObject{{"id", 31 + i}, {"img_info", QJsonObject{{"src", "http://127.0.0.1:1/s.png"}}}});
            data.insert("recommend_special", s);
        }
        return data;
    }
    void serveRecommend(int pages, int specials = 3, bool ads = true)
    {
        server->setHandler("/api.php/home/home", [this, pages, specials, ads](const TestRequest &r) {
            // A missing or non-numeric page reads as 0 through toInt(), and qMax turns that into
            // page 1.
            const int page = qMax(1, r.queryValue("page").toInt());
            return TestReply::json(envelope(recommendPage(page, pages, specials, ads)));
        });
    }
    // The column feed: three pages of five, a strip at the top of the first page.
    void serveColumns()
    {
        server->setHandler("/api.php/home/category_article", [this](const TestRequest &r) {
            const int page = qMax(1, r.queryValue("page").toInt());
            QJsonArray list;
            // Page 1 starts with the strip record (id 0, _type suguest_magazine), so it has 6 rows
            // and pages 2 and 3 have 5.
            if (page == 1)
                list.append(QJsonObject{{"id", 0}, {"_type", "suguest_magazine"},
                                        {"list", QJsonArray{QJsonObject{{"id", 71}, {"title", "甲"}},
                                                            QJsonObject{{"id", 72}, {"title", "乙"}}}}});
            // Ids are 1000 + page * 10 onward, so page 1 serves 1010..1014 and page 2 serves
            // 1020..1024.
            for (const QJsonValue &a : articles(1000 + page * 10, 5))
                list.append(a);
            QJsonObject data{{"article_list", list}, {"actions", QJsonArray{act("my.category")}}};
            // Pages 1 and 2 link to the next one; page 3 has no next_page and ends the feed.
            if (page < 3)
                data.insert("next_page", act("home.category_article", QStringLiteral("page=%1").arg(page + 1)));
            return TestReply::json(envelope(data));
        });
        // Column list in server order 1, 3, 7, 9, with 1 and 9 as defaults and 9 as the user's own
        // column. Its only action is my.category_edit as a POST.
        server->setJson("/api.php/my/category",
                        envelope(QJsonObject{{"category", QJsonArray{QJsonObject{{"id", 1}, {"is_default", true}},
                                                                      QJsonObject{{"id", 3}},
                                                                      QJsonObject{{"id", 7}},
                                                                      QJsonObject{{"id", 9}, {"is_default", true}}}},
                                             {"my_category", QJsonArray{QJsonObject{{"id", 9}}}},
                                             {"actions", QJsonArray{act("my.category_edit", QString(), "POST")}}}));
    }

    BXHomeMainViewController *openHome()
    {
        // Pushed without animation onto the base fixture's navigation stack, so it becomes the
        // stack's root screen.
        home = new BXHomeMainViewController();
        nav->pushViewController(home, false);
        settle();
        // The home creates its recommend and column children asynchronously; the lambda reads
        // `home` by reference through the QPointer.
        waitUntil([&] { return home->recommendController() && home->channelController(); });
        return home;
    }
    // Both accessors dereference `home`, so openHome() has to have run first.
    BXRecommendViewController *recommend() const { return home->recommendController(); }
    BXChannelViewController *channel() const { return home->channelController(); }

    // Reads the analytics log one JSON object per line and keeps the id of each line whose type is
    // "event". When the log cannot be opened, the result is an empty list.
    QStringList events() const
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        // The stopwatch's timings are events too; the tests look at the user's actions.
        out.removeIf([](const QString &id) { return id.endsWith("_time"); });
        return out;
    }
    static BXHomeRunQuivTableViewCell *row(UITableView *t, int r)
    {
        // Scrolling the row to the top without animation makes the table create its cell;
        // processEvents lets that layout run before the lookup.
        t->scrollToRowAtIndexPath({0, r}, UITableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        // Null when the row has no cell or its cell is not a BXHomeRunQuivTableViewCell.
        return qobject_cast<BXHomeRunQuivTableViewCell *>(t->cellForRowAtIndexPath({0, r}));
    }
    // Lets run out what the app has set going (posted calls, requests until their answers are
    // handled) before a check that something did not happen.
    static void waitIdle() { QVERIFY(settleSent()); }
    // Returns waitUntil's verdict instead of failing, so callers can decide whether a timeout is
    // fatal.
    static bool waitFor(const std::function<bool()> &done) { return waitUntil(done); }
};
