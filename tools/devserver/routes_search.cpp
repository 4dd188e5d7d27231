// Search and label answers of the development service, computed from the request:
// /api.php/search/search?keyword=&type=(1 magazines, 2 articles, 3 users, 4 special topics)&page=
// and /api.php/article/label_article?label_id=&page=. Ten rows a page; a keyword that
// matches nothing gives an empty list, the keyword "拒绝" a refusal.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace {
// Builds a fixed catalogue of special topics, magazines, articles and users from the server's base
// URL, filters it by keyword or by label, and cuts one page out of the result. makeWorld runs
// again inside each handler, so requests share no state and a result depends only on the request.
// matches decides keyword hits, page slices a list and adds the next_page link, and action builds
// the href entries attached to search replies. kPageSize is the single page length for both
// routes.
const int kPageSize = 10;

// Ids are offset by kind, specials from 300, magazines from 500, users from 700 and articles from
// 9000, so no id is used by two kinds.
struct World {
    QJsonArray specials, magazines, articles, users;
};

QString img(const QString &base, const QString &name, int w, int h)
{
    // For example, name user3 at 120 by 120 gives <base>/img/user3.png?w=120&h=120.
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

World makeWorld(const QString &base)
{
    World w;
    const QStringList topics{"城市漫步", "咖啡地图", "独立书店", "周末露营", "设计灵感", "纪录片推荐",
                             "手冲咖啡", "旧物改造", "家常菜谱", "摄影入门", "城市骑行", "博物馆日"};
    // Every third topic, starting with the first, is marked subscribed.
    for (int i = 0; i < topics.size(); ++i)
        w.specials.append(QJsonObject{{"id", 300 + i},
                                      {"name", topics[i]},
                                      {"describe", QStringLiteral("关于%1的好文章，大家一起来收集。").arg(topics[i])},
                                      {"is_subscribed", i % 3 == 0 ? 1 : 0},
                                      {"img_info", QJsonObject{{"src", img(base, "special" + QString::number(i), 200, 200)}}}});
    const QStringList mags{"城市观察", "咖啡与书", "设计日常", "旅行手记", "厨房故事", "摄影笔记", "读书会",
                           "慢生活", "科技速读", "电影夜", "城市骑行手册", "博物馆漫游", "手作时光", "建筑之美",
                           "音乐现场", "山野徒步", "早餐图鉴", "独立书店地图", "咖啡器具", "纸上旅行", "周末菜市场",
                           "植物日记", "老城记忆", "夜跑俱乐部", "好物清单"};
    // Owners cycle through user ids 700 to 711 and counts grow linearly, e.g. the magazine at
    // index 2 has 26 subscribers and 11 articles.
    for (int i = 0; i < mags.size(); ++i)
        w.magazines.append(QJsonObject{{"id", 500 + i},
                                       {"title", mags[i]},
                                       {"description", QStringLiteral("收集%1相关的好文章，每周更新。").arg(mags[i])},
                                       {"subscribe_count", 12 + i * 7},
                                       {"article_count", 5 + i * 3},
                                       {"user_id", 700 + i % 12},
                                       {"is_subscribed", i % 4 == 1 ? 1 : 0},
                                       {"img_info", QJsonObject{{"src", img(base, "magazine" + QString::number(i), 160, 160)}}}});
    const QStringList heads{"在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
                            "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
                            "设计灵感从哪里来：一位设计师的日常观察", "十部值得反复看的纪录片",
                            "旧物改造：把一张老木桌变成书架", "家常菜谱：一碗好吃的番茄鸡蛋面",
                            "摄影入门：如何拍好城市夜景", "城市骑行：沿河骑行的三条路线推荐"};
    // Forty articles cycle over the magazines and the ten headlines; from the eleventh on a suffix
    // gives the round, e.g. index 23 takes headline 3 in round 3, and each index with remainder 3
    // modulo 7 also gets a long tail that makes the title much longer.
    for (int i = 0; i < 40; ++i) {
        const QJsonObject mag = w.magazines[i % w.magazines.size()].toObject();
        QString title = heads[i % heads.size()];
        if (i >= heads.size())
            title += QStringLiteral("（第%1篇）").arg(i / heads.size() + 1);
        if (i % 7 == 3)
            title += QStringLiteral("——写给每一个在忙碌生活里仍想认真读完一篇长文章的人");
        w.articles.append(QJsonObject{{"id", 9000 + i},
                                      {"title", title},
                                      {"url", QStringLiteral("https://example.com/read/%1").arg(9000 + i)},
                                      {"magazine", QJsonObject{{"id", mag["id"]}, {"title", mag["title"]}}}});
    }
    const QStringList names{"林小满", "陈默", "王一一", "周游", "苏打水", "阿青", "老张的书房", "小鹿",
                            "李想", "许多多", "南风", "北岛读者", "米粒", "赵晓", "吴桐"};
    // User ids 700 to 714 cover the magazine owners 700 to 711, so every magazine owner is also a
    // listed user.
    for (int i = 0; i < names.size(); ++i)
        w.users.append(QJsonObject{{"id", 700 + i},
                                   {"nickname", names[i]},
                                   {"description", QStringLiteral("喜欢读书、散步和收集好文章。")},
                                   {"title", i % 4 == 0 ? 1 : 0},
                                   {"magazine_count", 2 + i % 5},
                                   {"following_status", i % 3 == 1 ? 1 : 0},
                                   {"follower_status", i % 5 == 2 ? 1 : 0},
                                   {"img_info", QJsonObject{{"src", img(base, "user" + QString::number(i), 120, 120)}}}});
    return w;
}

bool matches(const QJsonObject &o, const QString &keyword)
{
    // A blank keyword matches everything, so an empty search lists the whole kind page by page.
    if (keyword.trimmed().isEmpty())
        return true;
    // Only these keys are compared, ignoring case, with the trimmed keyword; keys an object lacks
    // read as empty and never match, so articles match on title alone.
    for (const char *key : {"name", "title", "nickname", "describe", "description"})
        if (o.value(QLatin1String(key)).toString().contains(keyword.trimmed(), Qt::CaseInsensitive))
            return true;
    return false;
}

QJsonObject action(const QString &base, const QString &rel, const QString &method, const QString &params = QString())
{
    // The href is the relation with dots turned into slashes, e.g. magazine.subscribe becomes
    // <base>/api.php/magazine/subscribe; the QString copy lets replace work without touching the
    // const argument.
    QJsonObject a{{"rel", rel}, {"method", method}, {"href", base + "/api.php/" + QString(rel).replace('.', '/')}};
    if (!params.isEmpty())
        a.insert("params", params);
    return a;
}

// One page of a list, with next_page while more follow.
QJsonObject page(const QJsonArray &all, int pageNo, const QString &listKey, const QString &nextHref)
{
    QJsonArray rows;
    // Pages start at 1, so page 2 takes indexes 10 to 19; a page past the end gives an empty list.
    const int from = (pageNo - 1) * kPageSize;
    for (int i = from; i < all.size() && i < from + kPageSize; ++i)
        rows.append(all[i]);
    QJsonObject data{{listKey, rows}};
    // next_page appears only while rows remain after this page, e.g. 25 rows give it on pages 1
    // and 2 but not on page 3.
    if (from + kPageSize < all.size())
        data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                             {"href", nextHref + QStringLiteral("?page=%1").arg(pageNo + 1)}});
    return data;
}
}

QUIV_DEV_ROUTES(search)
{
    const QString base = server.baseUrl();
    server.setHandler(QStringLiteral("/api.php/search/search"), [base](const TestRequest &req) {
        // Keyword and type come from the query when present and otherwise from the form body, so
        // both GET and POST searches work.
        const QString keyword = req.queryValue("keyword").isEmpty() ? req.formValue("keyword") : req.queryValue("keyword");
        // The refusal check runs before any list is built and matches the word anywhere in the
        // keyword.
        if (keyword.contains(QStringLiteral("拒绝")))
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("搜索太频繁，请稍后再试")));
        const int type = (req.queryValue("type").isEmpty() ? req.formValue("type") : req.queryValue("type")).toInt();
        // A page below 1, missing or unparseable becomes page 1.
        const int pageNo = std::max(1, req.queryValue("page").toInt());
        const World w = makeWorld(base);
        // Any type other than 1, 2 or 3, including a missing one that parses as 0, searches the
        // special topics.
        const QJsonArray *source = &w.specials;
        QString key = QStringLiteral("special_list");
        switch (type) {
        case 1: source = &w.magazines; key = QStringLiteral("magazine_list"); break;
        case 2: source = &w.articles; key = QStringLiteral("article_list"); break;
        case 3: source = &w.users; key = QStringLiteral("user_list"); break;
        default: break;
        }
        QJsonArray found;
        for (const QJsonValue &v : *source)
            if (matches(v.toObject(), keyword))
                found.append(v);
        QJsonObject data = page(found, pageNo, key, base + "/api.php/search/search");
        // The same actions list is attached whichever type was searched.
        data.insert("actions", QJsonArray{action(base, "magazine.subscribe", "POST"), action(base, "magazine.unsubscribe", "POST"),
                                          action(base, "user.follow", "POST"), action(base, "user.unfollow", "POST"),
                                          action(base, "special.subscribe", "POST", "id"),
                                          action(base, "special.unsubscribe", "POST", "id"),
                                          action(base, "special.detail", "GET")});
        return TestReply::json(envelope(data));
    });
    server.setHandler(QStringLiteral("/api.php/article/label_article"), [base](const TestRequest &req) {
        const int label = req.queryValue("label_id").toInt();
        const int pageNo = std::max(1, req.queryValue("page").toInt());
        const World w = makeWorld(base);
        // Each label holds a share of the articles; label 0 holds none.
        QJsonArray found;
        // Label n keeps every (1 + n mod 3)-th article: label 1 every second, label 2 every third,
        // label 3 all forty; e.g. label 4 keeps 20 of the 40.
        if (label > 0)
            for (int i = 0; i < w.articles.size(); ++i)
                if (i % (1 + label % 3) == 0)
                    found.append(w.articles[i]);
        // Unlike search, this reply carries no actions.
        return TestReply::json(envelope(page(found, pageNo, "article_list", base + "/api.php/article/label_article")));
    });
}
