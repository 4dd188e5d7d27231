// Users' pages of the development service, computed from the request:
// /api.php/user/home?id=, /api.php/user/article?id=&keyword=&page=,
// /api.php/user/following?id=&page=, /api.php/user/follower?id=&page=, and
// /api.php/user/follow and /api.php/user/unfollow with "id" (remembered while
// the service runs). Any id is a user: ids ending in 9 have no magazines, no
// articles and no fans; id 404 is refused; following an id ending in 7 is refused.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {
const int kUsersPageSize = 10;
const int kGroupsPerPage = 3;

QHash<qint64, int> &followState()
{
    static QHash<qint64, int> state;
    return state;
}

QString img(const QString &base, const QString &name, int w, int h)
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

QJsonObject action(const QString &base, const QString &rel, const QString &method, const QString &query = QString())
{
    QString href = base + "/api.php/" + QString(rel).replace('.', '/');
    if (!query.isEmpty())
        href += "?" + query;
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
}

QString param(const TestRequest &r, const QString &key)
{
    const QString q = r.queryValue(key);
    return q.isEmpty() ? r.formValue(key) : q;
}

const QStringList &names()
{
    static const QStringList n{"林小溪", "周末读书人", "阿飞的咖啡馆", "城市漫游者", "陈一鸣", "山野徒步客",
                               "设计师小王", "夜跑的猫", "纸上旅行家", "老城记忆", "厨房里的诗", "胶片时光"};
    return n;
}
const QStringList &descriptions()
{
    static const QStringList d{"喜欢收集好文章，也喜欢分享。", "每周读一本书，写一篇笔记。", "咖啡、书和猫。",
                               "用脚步丈量城市。", "", "走过很多山，也想走更多的路。", "设计是一种生活方式。",
                               "夜跑十公里，然后读一篇长文。", "在纸上去往远方。", "记录老城的每一条巷子。",
                               "把日常做成一道好菜。", "用胶片记录生活。"};
    return d;
}

bool emptyUser(qint64 id) { return id % 10 == 9; }

int followingStatus(qint64 id)
{
    return followState().value(id, id % 3 == 1 ? 1 : 0);
}

QJsonObject user(const QString &base, qint64 id)
{
    const int i = int(id % names().size());
    const bool empty = emptyUser(id);
    return QJsonObject{{"id", id},
                       {"nickname", names()[i]},
                       {"description", descriptions()[i]},
                       {"img_info", QJsonObject{{"src", img(base, "user" + QString::number(id), 120, 120)}}},
                       {"title", id % 4 == 0 ? 1 : 0},
                       {"magazine_count", empty ? 0 : 3 + i % 3},
                       {"article_count", empty ? 0 : 27},
                       {"subscribe_count", 4 + i},
                       {"following_count", 23},
                       {"follower_count", empty ? 0 : 14 + followingStatus(id)},
                       {"following_status", followingStatus(id)},
                       {"follower_status", id % 2 == 0 ? 1 : 0}};
}

QJsonArray magazines(const QString &base, qint64 id)
{
    static const QStringList titles{"城市观察", "咖啡与书", "设计日常", "旅行手记", "厨房故事", "摄影笔记"};
    QJsonArray out;
    if (emptyUser(id))
        return out;
    const int n = 3 + int(id % names().size()) % 3;
    for (int k = 0; k < n; ++k) {
        const int m = int(id * 10 + k);
        out.append(QJsonObject{{"id", m},
                               {"title", titles[(id + k) % titles.size()]},
                               {"description", QStringLiteral("收集%1相关的好文章，每周更新。").arg(titles[(id + k) % titles.size()])},
                               {"subscribe_count", 8 + k * 5},
                               {"article_count", 4 + k * 3},
                               {"user_id", id},
                               {"is_subscribed", k == 1 ? 1 : 0},
                               {"img_info", QJsonObject{{"src", img(base, "magazine" + QString::number(m), 160, 160)}}}});
    }
    return out;
}

// Nine date groups of three articles each, filtered by keyword.
QJsonArray articleGroups(const QString &base, qint64 id, const QString &keyword)
{
    static const QStringList heads{"在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
                                   "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
                                   "设计灵感从哪里来：一位设计师的日常观察", "十部值得反复看的纪录片",
                                   "旧物改造：把一张老木桌变成书架", "家常菜谱：一碗好吃的番茄鸡蛋面",
                                   "摄影入门：如何拍好城市夜景"};
    QJsonArray groups;
    if (emptyUser(id))
        return groups;
    const QJsonArray mags = magazines(base, id);
    for (int g = 0; g < 9; ++g) {
        QJsonArray list;
        for (int k = 0; k < 3; ++k) {
            const int n = g * 3 + k;
            const QString title = heads[n % heads.size()] + (n >= heads.size() ? QStringLiteral("（续%1）").arg(n / heads.size()) : QString());
            if (!keyword.isEmpty() && !title.contains(keyword))
                continue;
            const qint64 aid = id * 100 + n;
            const QString url = QStringLiteral("%1/pages/article/%2").arg(base).arg(aid);
            list.append(QJsonObject{
                {"id", aid},
                {"title", title},
                {"url", url},
                {"description", QStringLiteral("这是一篇关于生活的好文章。")},
                {"view_count", 120 + n * 7},
                {"create_time", QStringLiteral("2026-12-%1 09:30").arg(12 - g, 2, 10, QChar('0'))},
                {"img_info", QJsonObject{{"src", img(base, "article" + QString::number(aid), 200, 150)}}},
                {"magazine", mags[n % mags.size()]},
                {"share", QJsonObject{{"title", title}, {"content", QStringLiteral("来自荟页的好文章")}, {"url", url}}}});
        }
        if (!list.isEmpty())
            groups.append(QJsonObject{{"date", QStringLiteral("2026年12月%1日").arg(12 - g)}, {"article_list", list}});
    }
    return groups;
}

QJsonArray userList(const QString &base, qint64 id, bool fans)
{
    QJsonArray out;
    if (fans && emptyUser(id))
        return out;
    const int n = fans ? 14 : 23;
    for (int k = 0; k < n; ++k)
        out.append(user(base, 700 + (id * 3 + k * (fans ? 5 : 7)) % 97));
    return out;
}

QJsonObject nextPage(const QString &href, const QUrlQuery &q)
{
    QUrl u(href);
    u.setQuery(q);
    return QJsonObject{{"rel", "next_page"}, {"method", "GET"}, {"href", u.toString(QUrl::FullyEncoded)}};
}
}

QUIV_DEV_ROUTES(users)
{
    const QString base = server.baseUrl();
    server.setHandler(QStringLiteral("/api.php/user/home"), [base](const TestRequest &r) {
        const qint64 id = param(r, "id").toLongLong();
        if (id <= 0 || id == 404)
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该用户不存在")));
        const QString q = QStringLiteral("id=%1").arg(id);
        const QJsonArray actions{action(base, "user.follow", "POST"), action(base, "user.unfollow", "POST"),
                                 action(base, "magazine.subscribe", "POST"), action(base, "magazine.unsubscribe", "POST"),
                                 action(base, "user.article", "GET", q), action(base, "user.subscribe", "GET", q),
                                 action(base, "user.following", "GET", q), action(base, "user.follower", "GET", q)};
        return TestReply::json(envelope(QJsonObject{{"user", user(base, id)},
                                                    {"magazine_list", magazines(base, id)},
                                                    {"actions", actions}}));
    });
    server.setHandler(QStringLiteral("/api.php/user/article"), [base](const TestRequest &r) {
        const qint64 id = param(r, "id").toLongLong();
        const QString keyword = param(r, "keyword");
        if (keyword.contains(QStringLiteral("拒绝")))
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("搜索太频繁，请稍后再试")));
        const int pageNo = std::max(1, param(r, "page").toInt());
        const QJsonArray all = articleGroups(base, id, keyword);
        QJsonArray groups;
        for (int g = (pageNo - 1) * kGroupsPerPage; g < all.size() && g < pageNo * kGroupsPerPage; ++g)
            groups.append(all[g]);
        QJsonObject data{{"list", groups},
                         {"actions", QJsonArray{action(base, "magazine.user_magazine_list", "GET"),
                                                action(base, "article.add_to_magazine", "POST"),
                                                action(base, "article.share", "POST"), action(base, "article.report", "POST"),
                                                action(base, "article.like", "POST"), action(base, "article.unlike", "POST")}}};
        if (pageNo * kGroupsPerPage < all.size()) {
            QUrlQuery q;
            q.addQueryItem("id", QString::number(id));
            q.addQueryItem("page", QString::number(pageNo + 1));
            data.insert("next_page", nextPage(base + "/api.php/user/article", q));
        }
        return TestReply::json(envelope(data));
    });
    for (const bool fans : {false, true}) {
        const QString path = fans ? QStringLiteral("/api.php/user/follower") : QStringLiteral("/api.php/user/following");
        server.setHandler(path, [base, fans, path](const TestRequest &r) {
            const qint64 id = param(r, "id").toLongLong();
            const int pageNo = std::max(1, param(r, "page").toInt());
            const QJsonArray all = userList(base, id, fans);
            QJsonArray rows;
            for (int k = (pageNo - 1) * kUsersPageSize; k < all.size() && k < pageNo * kUsersPageSize; ++k)
                rows.append(all[k]);
            QJsonObject data{{"user_list", rows},
                             {"actions", QJsonArray{action(base, "user.follow", "POST"), action(base, "user.unfollow", "POST")}}};
            if (pageNo * kUsersPageSize < all.size()) {
                QUrlQuery q;
                q.addQueryItem("id", QString::number(id));
                q.addQueryItem("page", QString::number(pageNo + 1));
                data.insert("next_page", nextPage(base + path, q));
            }
            return TestReply::json(envelope(data));
        });
    }
    for (const bool follow : {true, false}) {
        server.setHandler(follow ? QStringLiteral("/api.php/user/follow") : QStringLiteral("/api.php/user/unfollow"),
                          [follow](const TestRequest &r) {
                              const qint64 id = param(r, "id").toLongLong();
                              if (id <= 0)
                                  return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("参数错误")));
                              if (follow && id % 10 == 7)
                                  return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("对方已设置隐私，无法关注")));
                              followState()[id] = follow ? 1 : 0;
                              return TestReply::json(envelope(QJsonObject(), 1, 1,
                                                              follow ? QStringLiteral("关注成功") : QStringLiteral("已取消关注")));
                          });
    }
}
