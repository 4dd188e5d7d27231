/*
 * Serves the users' endpoints of the loopback service from a UsersWorld that each test shapes, and
 * gives the tests small readers and gestures for the tables they open. serveUsers installs
 * handlers that hold the world by shared pointer, so a field a test changes after a screen is open
 * takes effect on the next request. person and dateGroups build the rows and date groups the world
 * hands out, and usersAction builds the action links the answers carry. rowsIn and sectionTags
 * read a table through PullingTable, while dragBy and setUsersLaunch drive the client's side.
 */
#pragma once
// The users' pages against the loopback service: user.home, the follow lists and
// a user's article list answer from a small world the test shapes.
#include "tests/accounts/AccountsFixture.h"

#include "Platform/UI/UITableView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QJsonArray>
#include <QUrlQuery>

// The handlers read these fields on every request, not at install time; the defaults of 1 make
// each answer a success.
struct UsersWorld {
    QJsonObject homeUser;
    QJsonArray magazines;
    QStringList homeRels{"user.follow", "user.unfollow", "magazine.subscribe", "magazine.unsubscribe",
                         "user.article", "user.subscribe", "user.following", "user.follower"};
    int homeStatus = 1;
    // Answers of the toggles.
    int toggleStatus = 1;
    QString toggleInfo;
    // Follow list: rows of the whole list, ten a page; `listEmpty` answers an empty first page.
    QJsonArray users;
    bool listEmpty = false;
    int listSys = 1;
    // Article list: date groups, three a page.
    QJsonArray groups;
    QStringList articleRels{"magazine.user_magazine_list", "article.add_to_magazine", "article.share", "article.report"};
    QJsonArray myMagazines;
};

// Maps a rel to its path by turning dots into slashes, so "user.home" becomes /api.php/user/home;
// rel is copied first because replace changes the string in place.
inline QJsonObject usersAction(TestServer &s, const QString &rel, const QString &method, const QString &query = QString())
{
    QString href = s.url("/api.php/" + QString(rel).replace('.', '/'));
    if (!query.isEmpty())
        href += "?" + query;
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
}

inline QJsonObject person(int id, int following = 0, int follower = 0, int title = 0)
{
    return QJsonObject{{"id", id}, {"nickname", QStringLiteral("用户%1").arg(id)}, {"description", QStringLiteral("简介%1").arg(id)},
                       {"following_status", following}, {"follower_status", follower}, {"title", title},
                       {"magazine_count", 3}, {"article_count", 12}, {"subscribe_count", 4}, {"following_count", 5},
                       {"follower_count", 6}};
}

// Reads the query string first and falls back to the form body, so a check holds whether the
// client sent by GET or POST; an empty query value also falls back.
inline QString requestValue(const TestRequest &r, const QString &key)
{
    const QString q = r.queryValue(key);
    return q.isEmpty() ? r.formValue(key) : q;
}

inline void serveUsers(TestServer &server, const std::shared_ptr<UsersWorld> &w)
{
    TestServer *s = &server;
    server.setHandler("/api.php/user/home", [s, w](const TestRequest &) {
        // A homeStatus other than 1 sends empty data with that status in place of the user and its
        // actions.
        if (w->homeStatus != 1)
            return TestReply::json(envelope(QJsonObject(), 1, w->homeStatus, QStringLiteral("该用户不存在")));
        QJsonArray actions;
        // A rel that begins with "user." and does not contain "follow" gets GET, all others POST:
        // user.article and user.subscribe are GET, user.following and magazine.subscribe are POST;
        // only user.article carries id=7.
        for (const QString &rel : w->homeRels)
            actions.append(usersAction(*s, rel, rel.startsWith("user.") && !rel.contains("follow") ? "GET" : "POST",
                                       rel == "user.article" ? "id=7" : QString()));
        return TestReply::json(envelope(QJsonObject{{"user", w->homeUser}, {"magazine_list", w->magazines}, {"actions", actions}}));
    });
    // All seven toggle endpoints share one answer, so a test sets toggleStatus and toggleInfo once
    // for whichever it triggers.
    for (const char *p : {"/api.php/user/follow", "/api.php/user/unfollow", "/api.php/magazine/subscribe",
                          "/api.php/magazine/unsubscribe", "/api.php/article/add_to_magazine", "/api.php/article/report",
                          "/api.php/article/share"})
        server.setHandler(p, [w](const TestRequest &) {
            return TestReply::json(envelope(QJsonObject(), 1, w->toggleStatus, w->toggleInfo));
        });
    for (const char *p : {"/api.php/user/following", "/api.php/user/follower"}) {
        const QString path = QString::fromLatin1(p);
        server.setHandler(path, [s, w, path](const TestRequest &r) {
            // A listSys other than 1 goes in the envelope's second slot, where every other answer
            // here passes 1, and no rows are sent.
            if (w->listSys != 1)
                return TestReply::json(envelope(QJsonObject(), w->listSys, 1, QStringLiteral("服务繁忙")));
            // A missing or non-numeric page reads as 0 and is lifted to 1, as is any negative
            // value.
            const int page = std::max(1, r.queryValue("page").toInt());
            QJsonArray rows;
            if (!w->listEmpty)
                for (int i = (page - 1) * 10; i < w->users.size() && i < page * 10; ++i)
                    rows.append(w->users[i]);
            QJsonObject data{{"user_list", rows},
                             {"actions", QJsonArray{usersAction(*s, "user.follow", "POST"), usersAction(*s, "user.unfollow", "POST")}}};
            // Pages of ten: with 23 users page 1 sends rows 0–9 and a next_page since 10 < 23,
            // page 2 rows 10–19 since 20 < 23, page 3 rows 20–22 and no link since 30 ≥ 23;
            // listEmpty suppresses both rows and link.
            if (!w->listEmpty && page * 10 < w->users.size())
                data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                     {"href", s->url(path + QStringLiteral("?page=%1").arg(page + 1))}});
            return TestReply::json(envelope(data));
        });
    }
    server.setHandler("/api.php/user/article", [s, w](const TestRequest &r) {
        const int page = std::max(1, r.queryValue("page").toInt());
        const QString keyword = requestValue(r, "keyword");
        // The keyword filter runs before paging and groups left empty are dropped, so pages count
        // only groups that hold a match.
        QJsonArray all;
        for (const QJsonValue &g : w->groups) {
            QJsonArray list;
            for (const QJsonValue &a : g["article_list"].toArray())
                if (keyword.isEmpty() || a["title"].toString().contains(keyword))
                    list.append(a);
            if (!list.isEmpty())
                all.append(QJsonObject{{"date", g["date"]}, {"article_list", list}});
        }
        QJsonArray groups;
        for (int i = (page - 1) * 3; i < all.size() && i < page * 3; ++i)
            groups.append(all[i]);
        QJsonArray actions;
        for (const QString &rel : w->articleRels)
            actions.append(usersAction(*s, rel, rel == "magazine.user_magazine_list" ? "GET" : "POST"));
        QJsonObject data{{"list", groups}, {"actions", actions}};
        // Pages of three groups: with five groups page 1 sends groups 0–2 and a link since 3 < 5,
        // page 2 sends groups 3–4 and none since 6 ≥ 5; the link carries id=7 and the page but no
        // keyword.
        if (page * 3 < all.size())
            data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                 {"href", s->url(QStringLiteral("/api.php/user/article?id=7&page=%1").arg(page + 1))}});
        return TestReply::json(envelope(data));
    });
    server.setHandler("/api.php/magazine/user_magazine_list", [w](const TestRequest &) {
        return TestReply::json(envelope(QJsonObject{{"magazine_list", w->myMagazines}}));
    });
}

// n date groups of three articles each, ids from 100 on.
inline QJsonArray dateGroups(int n)
{
    QJsonArray groups;
    for (int g = 0; g < n; ++g) {
        QJsonArray list;
        for (int k = 0; k < 3; ++k) {
            // Ids run 100+g*3+k, so group 0 holds 100–102 and group 1 holds 103–105; only the
            // first article of each group has 咖啡 in its title.
            const int id = 100 + g * 3 + k;
            list.append(QJsonObject{{"id", id}, {"title", QStringLiteral("%1号文章%2").arg(id).arg(k == 0 ? "咖啡" : "城市")},
                                    {"url", QStringLiteral("https://example.com/a/%1").arg(id)},
                                    {"magazine", QJsonObject{{"id", 5}, {"title", QStringLiteral("城市观察")}}},
                                    {"share", QJsonObject{{"title", "t"}, {"content", "c"}, {"url", "https://example.com"}}}});
        }
        // Dates count down from 12 by group: group 0 is 12月12日, group 1 is 12月11日.
        groups.append(QJsonObject{{"date", QStringLiteral("12月%1日").arg(12 - g)}, {"article_list", list}});
    }
    return groups;
}

inline int rowsIn(UITableView *t, const QString &tag)
{
    PullingTable kit(t);
    BXModelAryPtr a = kit.isIncludeSectionTag(tag) ? kit.getDataAryInSectionTag(tag) : nullptr;
    // A tag that names no section counts as 0 rows.
    return a ? a->count() : 0;
}

inline QStringList sectionTags(UITableView *t)
{
    QStringList out;
    PullingTable kit(t);
    for (int s = 0; s < t->numberOfSections(); ++s)
        out << kit.getSectionTagInSection(s);
    return out;
}

// Presses at the widget's centre and moves sideways in six steps before releasing at the full
// offset; for dx = -80 the moves land at -13, -26, -40, -53, -66 and -80 after int truncation.
inline void dragBy(QWidget *w, double dx)
{
    const QPoint from(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(w, from + QPoint(int(dx * i / 6), 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(int(dx), 0));
}

inline void setUsersLaunch(TestServer &s)
{
    // The launch data holds a single action, user.home, linked to the loopback service.
    QJsonArray actions{usersAction(s, "user.home", "GET")};
    BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}}));
}
