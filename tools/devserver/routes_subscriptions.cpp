// Subscription answers of the development service, computed so that a toggle shows on the next page:
// /api.php/my/subscribe?page= (special topics and magazines of the dev account 1001, three pages),
// /api.php/user/subscribe?id=&page= (another user's magazines, two pages; user 704 subscribes to
// nothing), /api.php/subscribe/recommend?page= (two pages), the feed /api.php/subscribe/home?page=
// (the subscribed magazines with update times and new articles; empty once nothing is subscribed),
// and the toggles under /api.php/subscription/. Refusals: unsubscribing from "城市观察" (500) and
// subscribing to the special topic "博物馆日" (311).
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <memory>

namespace {
// Id of the dev account; it becomes the user_id of its own magazine 1101 and is never compared
// against a request.
const int kMe = 1001;

// The shared, mutable subscription state. Every handler reads is_subscribed from it and every
// toggle edits it in place, so a change shows on the next page that is fetched. It starts out
// equal to the fixed lists in the route setup.
struct SubscriptionWorld {
    QSet<int> magazines{500, 501, 503, 504, 506, 507, 509, 510, 512, 513, 515, 516, 518, 519, 521, 522, 524, 1101};
    QSet<int> specials{300, 302, 305, 307, 311};
};

// Titles are indexed by (id - 500) % 25. For example, 524 maps to index 24, the last title, and
// 525 would wrap back to index 0.
const QStringList kMagazineTitles{"城市观察", "咖啡与书", "设计日常", "旅行手记", "厨房故事", "摄影笔记", "读书会",
                                  "慢生活", "科技速读", "电影夜", "城市骑行手册", "博物馆漫游", "手作时光", "建筑之美",
                                  "音乐现场", "山野徒步", "早餐图鉴", "独立书店地图", "咖啡器具", "纸上旅行", "周末菜市场",
                                  "植物日记", "老城记忆", "夜跑俱乐部", "好物清单"};
// Special-topic names are indexed by (id - 300) % 12. For example, 311 maps to index 11, the last
// entry.
const QStringList kTopics{"城市漫步", "咖啡地图", "独立书店", "周末露营", "设计灵感", "纪录片推荐",
                          "手冲咖啡", "旧物改造", "家常菜谱", "摄影入门", "城市骑行", "博物馆日"};
// Headlines for feed articles, picked by (magazine id + article position) % 8.
const QStringList kHeads{"在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
                         "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
                         "设计灵感从哪里来：一位设计师的日常观察", "十部值得反复看的纪录片",
                         "旧物改造：把一张老木桌变成书架", "家常菜谱：一碗好吃的番茄鸡蛋面"};

// Builds an absolute image URL. For example, img(base, "magazine3", 160, 160) gives
// base/img/magazine3.png?w=160&h=160.
QString img(const QString &base, const QString &name, int w, int h)
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

// A link object whose href is made absolute by prefixing the server's base URL.
QJsonObject action(const QString &base, const QString &rel, const QString &method, const QString &path)
{
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", base + path}};
}

// Every list answer carries these six links, so the client finds the toggle endpoints from the
// answer itself.
QJsonArray toggleActions(const QString &base)
{
    return QJsonArray{action(base, "magazine.subscribe", "POST", "/api.php/subscription/magazine_subscribe"),
                      action(base, "magazine.unsubscribe", "POST", "/api.php/subscription/magazine_unsubscribe"),
                      action(base, "special.subscribe", "POST", "/api.php/subscription/special_subscribe"),
                      action(base, "special.unsubscribe", "POST", "/api.php/subscription/special_unsubscribe"),
                      action(base, "special.detail", "GET", "/api.php/special/detail"),
                      action(base, "subscribe.viewed", "POST", "/api.php/subscribe/viewed")};
}

// A magazine record; ids 500… are other users' magazines, 1101 is the dev account's own.
QJsonObject magazine(const QString &base, int id, const SubscriptionWorld &w)
{
    // Only id 1101 counts as the dev account's own magazine; every other id goes through the title
    // table.
    const bool own = id == 1101;
    // For example, id 507 gives i = 7, and that same i drives the title, owner and counts below.
    // The own magazine always uses 0.
    const int i = own ? 0 : (id - 500) % kMagazineTitles.size();
    const QString title = own ? QStringLiteral("我的收藏夹") : kMagazineTitles[i];
    // With i = 7, user_id is 700 + 7 % 12 = 707, subscribe_count is 12 + 49 = 61 and article_count
    // is 5 + 21 = 26. The own magazine uses image index 99, and is_subscribed reflects the shared
    // set at the moment of the call.
    return QJsonObject{{"id", id},
                       {"title", title},
                       {"description", own ? QStringLiteral("自己收集的好文章。")
                                           : QStringLiteral("收集%1相关的好文章，每周更新。").arg(title)},
                       {"user_id", own ? kMe : 700 + i % 12},
                       {"subscribe_count", 12 + i * 7},
                       {"article_count", 5 + i * 3},
                       {"is_subscribed", w.magazines.contains(id) ? 1 : 0},
                       {"create_time", "2026-01-03 09:00:00"},
                       {"img_info", QJsonObject{{"src", img(base, "magazine" + QString::number(own ? 99 : i), 160, 160)}}}};
}

QJsonObject special(const QString &base, int id, const SubscriptionWorld &w)
{
    // For example, 305 gives i = 5, which selects both the name and the image special5.
    const int i = (id - 300) % kTopics.size();
    return QJsonObject{{"id", id},
                       {"name", kTopics[i]},
                       {"describe", QStringLiteral("关于%1的好文章，大家一起来收集。").arg(kTopics[i])},
                       {"is_subscribed", w.specials.contains(id) ? 1 : 0},
                       {"img_info", QJsonObject{{"src", img(base, "special" + QString::number(i), 200, 200)}}}};
}

// Adds the page with "&" when href already has a query and "?" otherwise. For example,
// user/subscribe?id=701 becomes user/subscribe?id=701&page=2.
QJsonObject nextPage(const QString &href, int pageNo)
{
    return QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                       {"href", href + (href.contains('?') ? "&" : "?") + QStringLiteral("page=%1").arg(pageNo)}};
}

// A missing, non-numeric, zero or negative page becomes 1.
int pageOf(const TestRequest &r) { return std::max(1, r.queryValue("page").toInt()); }

QString idOf(const TestRequest &r)
{
    // A form-body id takes precedence over a query id.
    return r.formValue("id").isEmpty() ? r.queryValue("id") : r.formValue("id");
}

// The feed entry of a subscribed magazine: its update time and new articles differ by magazine.
QJsonObject feedEntry(const QString &base, int id, int n, const SubscriptionWorld &w)
{
    // Starts from the plain magazine record, so is_subscribed and title match the other lists.
    QJsonObject m = magazine(base, id, w);
    // n is the entry's position in the sorted feed, not its id, so unsubscribing an earlier
    // magazine shifts the update times of later ones. The pattern repeats every 8 entries and is
    // measured back from the current time on each request.
    static const int agoSeconds[] = {40, 25 * 60, 3 * 3600, 26 * 3600, 5 * 86400, 3600, 12 * 86400, 86400};
    const QDateTime when = QDateTime::currentDateTime().addSecs(-agoSeconds[n % 8]);
    m.insert("update_time", when.toString("yyyy-MM-dd HH:mm:ss"));
    static const int counts[] = {2, 0, 12, 1, 3, 0, 5, 0};
    // update_count can exceed the articles listed: a count of 12 still yields only 3 articles, and
    // a count of 0 yields an empty list.
    const int count = counts[n % 8];
    m.insert("update_count", count);
    QJsonArray articles;
    // Article ids are 9100 + id * 3 + a with a < 3, so each magazine owns three consecutive ids.
    // For example, magazine 501 gets 10603 to 10605.
    for (int a = 0; a < std::min(count, 3); ++a)
        articles.append(QJsonObject{{"id", 9100 + id * 3 + a},
                                    {"title", kHeads[(id + a) % kHeads.size()]},
                                    {"url", QStringLiteral("https://example.com/read/%1").arg(9100 + id * 3 + a)},
                                    {"magazine", QJsonObject{{"id", id}, {"title", m["title"]}}}});
    m.insert("article_list", articles);
    return m;
}

TestReply toggle(const std::shared_ptr<SubscriptionWorld> &w, const TestRequest &r, bool magazineKind, bool on)
{
    // A missing or non-numeric id parses to 0 and is refused as a parameter error.
    const int id = idOf(r).toInt();
    if (id <= 0)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("参数错误")));
    // Only unsubscribing from magazine 500 is refused; subscribing to it passes.
    if (magazineKind && !on && id == 500)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("官方推荐荟页暂时不能取消订阅")));
    // Special 311 starts out subscribed, so it can be unsubscribed, but after that it cannot be
    // subscribed again.
    if (!magazineKind && on && id == 311)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该专题已停止更新，无法订阅")));
    // A reference into the shared set, so the change lasts across requests. Re-inserting a present
    // id or removing an absent one still reports success.
    QSet<int> &set = magazineKind ? w->magazines : w->specials;
    if (on)
        set.insert(id);
    else
        set.remove(id);
    return TestReply::json(envelope(QJsonObject(), 1, 1, on ? QStringLiteral("订阅成功") : QStringLiteral("已取消订阅")));
}
}

QUIV_DEV_ROUTES(subscriptions)
{
    const QString base = server.baseUrl();
    // One world is captured by shared_ptr in every handler below, so it lives as long as they do.
    auto world = std::make_shared<SubscriptionWorld>();
    // The list the dev account opened with: unsubscribed rows stay listed (with "订阅") until the service restarts.
    const QList<int> myMagazines{500, 501, 503, 504, 506, 507, 509, 510, 512, 513, 515, 516, 518, 519, 521, 522, 524, 1101};
    // The fixed order of specials for the first two pages of my/subscribe.
    const QList<int> mySpecials{300, 302, 305, 307, 311};

    server.setHandler(QStringLiteral("/api.php/my/subscribe"), [base, world, myMagazines, mySpecials](const TestRequest &r) {
        const int pageNo = pageOf(r);
        QJsonArray specials, magazines;
        // Special topics come on the first two pages, magazines eight a page over three.
        const int sFrom = pageNo == 1 ? 0 : pageNo == 2 ? 3 : mySpecials.size();
        // Page 1 lists indices 0–2 and page 2 lists 3–4. On page 3 and later sFrom equals sTo, so
        // no specials appear.
        const int sTo = pageNo == 1 ? 3 : mySpecials.size();
        for (int i = sFrom; i < sTo; ++i)
            specials.append(special(base, mySpecials[i], *world));
        // Eight magazines a page over the 18 ids: page 1 has 0–7, page 2 has 8–15 and page 3 has
        // 16–17.
        for (int i = (pageNo - 1) * 8; i < myMagazines.size() && i < pageNo * 8; ++i)
            magazines.append(magazine(base, myMagazines[i], *world));
        QJsonObject data{{"special_list", specials}, {"magazine_list", magazines}, {"actions", toggleActions(base)}};
        // Page 2 gets a link because 16 < 18; page 3 does not because 24 ≥ 18.
        if (pageNo * 8 < myMagazines.size())
            data.insert("next_page", nextPage(base + "/api.php/my/subscribe", pageNo + 1));
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/user/subscribe"), [base, world](const TestRequest &r) {
        // Without an id the answer is for user 701, and the next link names 701 explicitly.
        const QString user = r.queryValue("id").isEmpty() ? QStringLiteral("701") : r.queryValue("id");
        const int pageNo = pageOf(r);
        QJsonArray magazines;
        // User 704 gets an empty list and, through the check below, no next_page.
        if (user != QLatin1String("704")) {
            // Ten magazines, the dev account's own among them and one listed twice.
            const QList<int> ids{502, 1101, 505, 508, 511, 514, 517, 520, 502, 523};
            // Six a page: page 1 has indices 0–5 and page 2 has 6–9, so the two 502 entries fall
            // on different pages.
            for (int i = (pageNo - 1) * 6; i < ids.size() && i < pageNo * 6; ++i)
                magazines.append(magazine(base, ids[i], *world));
        }
        QJsonObject data{{"magazine_list", magazines}, {"actions", toggleActions(base)}};
        // A next link is given only on page 1, independent of how many rows remain.
        if (user != QLatin1String("704") && pageNo == 1)
            data.insert("next_page", nextPage(base + "/api.php/user/subscribe?id=" + user, 2));
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/subscribe/recommend"), [base, world](const TestRequest &r) {
        const int pageNo = pageOf(r);
        QJsonArray rows;
        // Page 1 yields ids 500–507 and page 2 yields 508–515; page 3 and later are empty.
        for (int i = 0; i < 8 && pageNo <= 2; ++i)
            rows.append(magazine(base, 500 + (pageNo - 1) * 8 + i, *world));
        QJsonObject data{{"recommend", rows}, {"actions", toggleActions(base)}};
        if (pageNo == 1)
            data.insert("next_page", nextPage(base + "/api.php/subscribe/recommend", 2));
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/subscribe/home"), [base, world](const TestRequest &r) {
        const int pageNo = pageOf(r);
        // Built from the live set, so unsubscribed magazines leave the feed at once.
        QList<int> ids = world->magazines.values();
        // QSet has no defined order; sorting keeps the pages and the position-based times stable.
        std::sort(ids.begin(), ids.end());
        ids.removeAll(1101);
        QJsonArray rows;
        for (int i = (pageNo - 1) * 8; i < ids.size() && i < pageNo * 8; ++i)
            rows.append(feedEntry(base, ids[i], i, *world));
        QJsonObject data{{"magazine_list", rows}, {"actions", toggleActions(base)}};
        if (pageNo * 8 < ids.size())
            data.insert("next_page", nextPage(base + "/api.php/subscribe/home", pageNo + 1));
        return TestReply::json(envelope(data));
    });

    // The four toggles share one function; the two flags choose the set and the direction.
    server.setHandler(QStringLiteral("/api.php/subscription/magazine_subscribe"),
                      [world](const TestRequest &r) { return toggle(world, r, true, true); });
    server.setHandler(QStringLiteral("/api.php/subscription/magazine_unsubscribe"),
                      [world](const TestRequest &r) { return toggle(world, r, true, false); });
    server.setHandler(QStringLiteral("/api.php/subscription/special_subscribe"),
                      [world](const TestRequest &r) { return toggle(world, r, false, true); });
    server.setHandler(QStringLiteral("/api.php/subscription/special_unsubscribe"),
                      [world](const TestRequest &r) { return toggle(world, r, false, false); });
}
