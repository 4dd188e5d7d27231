// Special topics of the development service, computed from the request:
// /api.php/special/detail?id=&page= (three pages of articles; even ids take contributions and
// reports, odd ones do not; 33 and 307 hold no articles, 305 is refused),
// /api.php/special/recommend?page= (the home feed's "more" list), /api.php/magazine/subscribe_user?id=&page=
// (a magazine's subscribers), /api.php/article/quick_search?keyword= (the user's own articles whose
// title holds the keyword; "拒绝" is refused) and /api.php/special/commit.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace {
const int kPages = 3;
const int kPageSize = 8;

const QStringList &topicNames()
{
    static const QStringList names{"城市漫步", "咖啡地图", "独立书店", "周末露营", "设计灵感", "纪录片推荐",
                                   "手冲咖啡", "旧物改造", "家常菜谱", "摄影入门", "城市骑行", "博物馆日"};
    return names;
}

QString img(const QString &base, const QString &name, int w, int h)
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

QJsonObject act(const QString &base, const QString &rel, const QString &method = QStringLiteral("GET"),
                const QString &query = QString(), const QString &params = QString())
{
    QString href = base + QStringLiteral("/api.php/") + QString(rel).replace('.', '/');
    if (!query.isEmpty())
        href += QLatin1Char('?') + query;
    QJsonObject a{{"rel", rel}, {"method", method}, {"href", href}};
    if (!params.isEmpty())
        a.insert("params", params);
    return a;
}

int pageOf(const TestRequest &r) { return std::max(1, r.queryValue(QStringLiteral("page")).toInt()); }

QString topicName(int id)
{
    if (id == 31)
        return QStringLiteral("城市漫步");
    if (id == 32)
        return QStringLiteral("一人食");
    if (id == 33)
        return QStringLiteral("胶片时代");
    if (id >= 300 && id < 300 + topicNames().size())
        return topicNames()[id - 300];
    return topicNames()[std::abs(id) % topicNames().size()];
}

const char *kHeads[] = {"在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
                        "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
                        "设计灵感从哪里来：一位设计师的日常观察", "十部值得反复看的纪录片",
                        "旧物改造：把一张老木桌变成书架", "家常菜谱：一碗好吃的番茄鸡蛋面",
                        "摄影入门：如何拍好城市夜景", "城市骑行：沿河骑行的三条路线推荐"};
const char *kNicknames[] = {"林小满", "陈默", "王一一", "周游", "苏打水", "阿青"};
const char *kMagazines[] = {"城市观察", "咖啡与书", "设计日常", "旅行手记", "厨房故事", "摄影笔记"};
const char *kRecommends[] = {"这一篇把细节写得很到位，推荐给专题里的每一位读者。", "", "读完想马上出门走一走。",
                             "", "图片很美，文字也很克制。", ""};

QJsonObject row(const QString &base, int specialId, int n)
{
    const int articleId = 20000 + specialId * 100 + n;
    const int k = n % 10;
    QString title = QString::fromUtf8(kHeads[k]);
    if (n >= 10)
        title += QStringLiteral("（续%1）").arg(n / 10);
    const int m = n % 6;
    QJsonObject article{{"id", articleId},
                        {"title", title},
                        {"url", QStringLiteral("%1/article/%2").arg(base).arg(articleId)},
                        {"description", QString::fromUtf8(kRecommends[m])},
                        {"view_count", 80 + articleId * 37 % 3000},
                        {"magazine_id", 500 + m},
                        {"magazine", QJsonObject{{"id", 500 + m}, {"title", QString::fromUtf8(kMagazines[m])}}}};
    if (n % 3 != 2)
        article.insert("img_url", img(base, QStringLiteral("sa%1").arg(articleId), 240, 188));
    QJsonObject r{{"id", specialId * 1000 + n},
                  {"special_id", specialId},
                  {"article_id", articleId},
                  {"title", title},
                  {"sort", n},
                  {"article", article}};
    if (n % 2 == 0) {
        r.insert("is_commit", true);
        r.insert("commit_user_id", 700 + m);
        r.insert("commit_user", QJsonObject{{"id", 700 + m}, {"nickname", QString::fromUtf8(kNicknames[m])},
                                            {"img_info", QJsonObject{{"src", img(base, QStringLiteral("user%1").arg(m), 120, 120)}}}});
    }
    return r;
}

QJsonObject detail(const QString &base, const TestRequest &req)
{
    const int id = req.queryValue(QStringLiteral("id")).toInt();
    if (id == 0)
        return envelope(QJsonObject(), 1, 0, QStringLiteral("专题不存在"));
    if (id == 305)
        return envelope(QJsonObject(), 1, 0, QStringLiteral("该专题已下线"));
    const int page = pageOf(req);
    const bool empty = id == 33 || id == 307;
    const bool allowCommit = id % 2 == 0;
    const QString name = topicName(id);
    QJsonArray rows;
    if (!empty && page <= kPages)
        for (int i = 0; i < kPageSize; ++i)
            rows.append(row(base, id, (page - 1) * kPageSize + i));
    QJsonArray actions{act(base, "special.subscribe", "POST", QString(), "id"),
                       act(base, "special.unsubscribe", "POST", QString(), "id")};
    if (allowCommit) {
        actions.append(act(base, "special.commit", "POST"));
        actions.append(act(base, "article.quick_search", "GET"));
        actions.append(act(base, "special.report", "POST"));
    }
    QJsonObject data{
        {"special", QJsonObject{{"id", id},
                                {"name", name},
                                {"describe", QStringLiteral("关于%1的好文章都收在这里。欢迎把你读到的好内容投稿进来，编辑会每周挑选更新。").arg(name)},
                                {"allow_commit", allowCommit ? 1 : 0},
                                {"article_count", empty ? 0 : kPages * kPageSize},
                                {"subscribe_count", 100 + id * 7 % 900},
                                {"is_subscribed", id % 3 == 0},
                                {"img_info", QJsonObject{{"src", img(base, QStringLiteral("special-%1").arg(id), 520, 250)}}}}},
        {"list", rows},
        {"actions", actions},
        {"share", QJsonObject{{"title", QStringLiteral("专题｜%1").arg(name)},
                              {"desc", QStringLiteral("关于%1的好文章合集").arg(name)},
                              {"url", QStringLiteral("%1/special/%2").arg(base).arg(id)},
                              {"picUrl", id % 2 ? QString() : img(base, QStringLiteral("special-%1").arg(id), 200, 200)}}}};
    if (!empty && page < kPages)
        data.insert("next_page", act(base, "special.detail", "GET", QStringLiteral("id=%1&page=%2").arg(id).arg(page + 1)));
    return envelope(data);
}

QJsonObject recommend(const QString &base, const TestRequest &req)
{
    const int page = pageOf(req);
    QJsonArray specials;
    for (int i = 0; i < 6 && page <= 2; ++i) {
        const int id = 300 + (page - 1) * 6 + i;
        specials.append(QJsonObject{{"id", id},
                                    {"name", topicName(id)},
                                    {"describe", QStringLiteral("关于%1的好文章，大家一起来收集。").arg(topicName(id))},
                                    {"is_subscribed", id % 3 == 0 ? 1 : 0},
                                    {"img_info", QJsonObject{{"src", img(base, QStringLiteral("special%1").arg(id - 300), 200, 200)}}}});
    }
    QJsonObject data{{"special_list", specials},
                     {"actions", QJsonArray{act(base, "special.detail"), act(base, "special.subscribe", "POST", QString(), "id"),
                                            act(base, "special.unsubscribe", "POST", QString(), "id")}}};
    if (page < 2)
        data.insert("next_page", act(base, "special.recommend", "GET", QStringLiteral("page=%1").arg(page + 1)));
    return envelope(data);
}

QJsonObject subscribers(const QString &base, const TestRequest &req)
{
    const int page = pageOf(req);
    const QString magazine = req.queryValue(QStringLiteral("id"));
    static const char *names[] = {"林小满", "陈默", "王一一", "周游", "苏打水", "阿青", "木子", "南风", "半夏", "小舟"};
    QJsonArray users;
    for (int i = 0; i < 10 && page <= 2; ++i) {
        const int n = (page - 1) * 10 + i;
        users.append(QJsonObject{{"id", 700 + n},
                                 {"nickname", QString::fromUtf8(names[n % 10]) + (n >= 10 ? QString::number(n) : QString())},
                                 {"description", QStringLiteral("喜欢读书、散步和收集好文章。")},
                                 {"title", n % 4 == 0 ? 1 : 0},
                                 {"following_status", n % 3 == 0 ? 1 : 0},
                                 {"follower_status", n % 5 == 0 ? 1 : 0},
                                 {"img_info", QJsonObject{{"src", img(base, QStringLiteral("user%1").arg(n % 6), 120, 120)}}}});
    }
    QJsonObject data{{"user_list", users},
                     {"actions", QJsonArray{act(base, "user.follow", "POST"), act(base, "user.unfollow", "POST")}}};
    if (page < 2)
        data.insert("next_page", act(base, "magazine.subscribe_user", "GET", QStringLiteral("id=%1&page=%2").arg(magazine).arg(page + 1)));
    return envelope(data);
}

QJsonObject quickSearch(const QString &base, const TestRequest &req)
{
    const QString keyword = req.queryValue(QStringLiteral("keyword"));
    if (keyword.contains(QStringLiteral("拒绝")))
        return envelope(QJsonObject(), 1, 0, QStringLiteral("搜索太频繁，请稍后再试"));
    QJsonArray articles;
    for (int i = 0; i < 10; ++i) {
        const QString title = QString::fromUtf8(kHeads[i]);
        if (!keyword.isEmpty() && !title.contains(keyword, Qt::CaseInsensitive))
            continue;
        articles.append(QJsonObject{{"id", 9100 + i},
                                    {"title", title},
                                    {"url", QStringLiteral("%1/article/%2").arg(base).arg(9100 + i)}});
    }
    return envelope(QJsonObject{{"article_list", articles}});
}
}

QUIV_DEV_ROUTES(special)
{
    TestServer *s = &server;
    server.setHandler(QStringLiteral("/api.php/special/detail"), [s](const TestRequest &r) {
        return TestReply::json(detail(s->baseUrl(), r));
    });
    server.setHandler(QStringLiteral("/api.php/special/recommend"), [s](const TestRequest &r) {
        return TestReply::json(recommend(s->baseUrl(), r));
    });
    server.setHandler(QStringLiteral("/api.php/magazine/subscribe_user"), [s](const TestRequest &r) {
        return TestReply::json(subscribers(s->baseUrl(), r));
    });
    server.setHandler(QStringLiteral("/api.php/article/quick_search"), [s](const TestRequest &r) {
        return TestReply::json(quickSearch(s->baseUrl(), r));
    });
    server.setHandler(QStringLiteral("/api.php/special/commit"), [](const TestRequest &r) {
        // An article already in the special is refused.
        if (r.formValue(QStringLiteral("article_id")).toInt() % 5 == 0)
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("这篇文章已经投稿过了")));
        return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("投稿成功，等待编辑审核")));
    });
}
