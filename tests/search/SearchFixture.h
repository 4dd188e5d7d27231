/*
 * Serves search.search from a SearchWorld that the test keeps a pointer to, so edits to rows, page
 * size or status show in the next answer. serveSearch slices the requested type's rows into pages
 * and adds a next_page action while more rows remain. setSearchLaunch installs the launch record
 * whose actions the screens look up. rowCount and waitFor let tests read a table section and wait
 * for requests to be answered.
 */
#pragma once
// The search screens against the loopback service: search.search answers pages
// computed from "type" and "page", with the row actions of each list.
#include "tests/support/ClientAnswers.h"
#include "tests/accounts/AccountsFixture.h"

#include "Platform/UI/UITableView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QJsonArray>
#include <QMap>

struct SearchWorld {
    // Rows per type (1 magazines, 2 articles, 3 users, 4 special topics); two rows a page.
    QMap<int, QJsonArray> rows;
    // The handler uses this both to slice each page and to decide whether to add next_page.
    int pageSize = 2;
    QJsonArray actions;
    // Any value other than 1 makes the handler reply with an empty data object carrying this
    // status and info.
    int apiStatus = 1;
    QString info;
};

inline QJsonObject searchAction(TestServer &s, const QString &rel, const QString &method, const QString &params = QString())
{
    // The href comes from the rel, so "search.search" becomes /api.php/search/search on this
    // server, the same path serveSearch handles.
    QJsonObject a{{"rel", rel}, {"method", method}, {"href", s.url("/api.php/" + QString(rel).replace('.', '/'))}};
    if (!params.isEmpty())
        a.insert("params", params);
    return a;
}

inline QJsonObject magazineRow(int id, int userId = 900, int subscribed = 0)
{
    return QJsonObject{{"id", id}, {"title", QStringLiteral("荟页%1").arg(id)}, {"description", QStringLiteral("简介")},
                       {"user_id", userId}, {"is_subscribed", subscribed}, {"subscribe_count", 3}, {"article_count", 4}};
}
inline QJsonObject articleRow(int id, const QString &title = QString())
{
    return QJsonObject{{"id", id}, {"title", title.isEmpty() ? QStringLiteral("文章%1").arg(id) : title},
                       {"url", QStringLiteral("https://example.com/a/%1").arg(id)},
                       {"magazine", QJsonObject{{"id", 77}, {"title", QStringLiteral("来源荟页")}}}};
}
inline QJsonObject userRow(int id, int following = 0, int follower = 0)
{
    return QJsonObject{{"id", id}, {"nickname", QStringLiteral("用户%1").arg(id)}, {"following_status", following},
                       {"follower_status", follower}};
}
inline QJsonObject specialRow(int id, int subscribed = 0)
{
    return QJsonObject{{"id", id}, {"name", QStringLiteral("专题%1").arg(id)}, {"describe", QStringLiteral("描述")},
                       {"is_subscribed", subscribed}};
}

inline void serveSearch(TestServer &server, const std::shared_ptr<SearchWorld> &world)
{
    TestServer *s = &server;
    // The handler captures world by shared pointer, so it sees later edits and keeps the world
    // alive while registered.
    server.setHandler("/api.php/search/search", [s, world](const TestRequest &r) {
        if (world->apiStatus != 1)
            return TestReply::json(envelope(QJsonObject(), 1, world->apiStatus, world->info));
        const int type = r.queryValue("type").toInt();
        // A missing or non-numeric page reads as 0 and is raised to 1.
        const int page = std::max(1, r.queryValue("page").toInt());
        // Indexed by type; clamping keeps out-of-range types in bounds, and type 0 uses the empty
        // key.
        static const char *keys[5] = {"", "magazine_list", "article_list", "user_list", "special_list"};
        const QJsonArray all = world->rows.value(type);
        QJsonArray rows;
        // Example: with page 2 and two rows a page, indices 2 and 3 are sent; with five rows, page
        // 3 gets only index 4.
        for (int i = (page - 1) * world->pageSize; i < all.size() && i < page * world->pageSize; ++i)
            rows.append(all[i]);
        QJsonObject data{{QString::fromLatin1(keys[std::clamp(type, 0, 4)]), rows}, {"actions", world->actions}};
        // next_page is added only while rows remain past this page: with five rows, page 2 (4 < 5)
        // links to page 3, and page 3 (6 ≥ 5) has no link.
        if (page * world->pageSize < all.size())
            data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                 {"href", s->url(QStringLiteral("/api.php/search/search?page=%1&list=%2")
                                                                     .arg(page + 1)
                                                                     .arg(type))}});
        return TestReply::json(envelope(data, 1, 1, world->info));
    });
}

// The launch record with the actions the search screens look up.
inline void setSearchLaunch(TestServer &s)
{
    QJsonArray actions;
    actions.append(searchAction(s, "search.search", "GET"));
    actions.append(searchAction(s, "search.home", "GET"));
    actions.append(searchAction(s, "user.home", "GET"));
    QJsonArray menu;
    menu.append(searchAction(s, "discovery.home", "GET"));
    BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}, {"menu", menu}}));
}

inline int rowCount(UITableView *t, const QString &tag)
{
    // PullingTable gives access to the table's data by section tag; a missing section or a null
    // array counts as zero rows.
    PullingTable kit(t);
    if (!kit.isIncludeSectionTag(tag))
        return 0;
    BXModelAryPtr a = kit.getDataAryInSectionTag(tag);
    return a ? a->count() : 0;
}

// Waits until the service received n requests of a path (beyond what it had), their answers are
// handled and what those set going has run out.
inline bool waitFor(TestServer &s, const QString &path, int n)
{
    return waitUntil([&] { return s.requestCount(path) >= n; }) && settleSent();
}
