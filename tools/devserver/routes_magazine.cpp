// Magazines: the detail answer (articles grouped by column), one group's list by day, the
// subscribers, subscribing, and the signed-in user's own magazines and articles with the editor,
// creating and deleting.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QUrlQuery>

namespace {
// A missing or non-numeric id parses as 0.
qint64 idOf(const TestRequest &r) { return devParam(r, "id").toLongLong(); }

// Row actions shared by the magazine detail and the per-column list.
const QStringList kRowActions{"article.author_recommend", "article.author_not_recommend", "article.delete",
                              "article.add_to_magazine", "article.share", "article.report", "article.edit_prepare",
                              "magazine.user_magazine_list", "article.like", "article.unlike"};


// Only columns that hold live articles of this magazine become groups, ordered by column id, each
// showing its three newest.
TestReply detail(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const QJsonObject m = w.magazine(id);
    if (m.isEmpty())
        return devGone(QStringLiteral("荟页不存在或已删除"));
    QJsonArray groups;
    for (const QJsonObject &col : w.rows("SELECT DISTINCT c.id, c.name FROM articles a JOIN columns c ON c.id = a.column_id"
                                         " WHERE a.magazine = ? AND a.deleted = 0 ORDER BY c.id", {id})) {
        const QList<qint64> ids = w.ids("SELECT id FROM articles WHERE magazine = ? AND column_id = ? AND deleted = 0"
                                        " ORDER BY created DESC, id DESC", {id, col.value("id").toInteger()});
        QJsonArray list = w.articles(ids.mid(0, 3));
        // An empty object marks the expand row while article_count keeps the full total: five
        // articles give three rows, the marker and a count of 5.
        if (ids.size() > 3)
            list.append(QJsonObject()); // the expand row
        groups.append(QJsonObject{{"id", col.value("id")}, {"name", col.value("name")},
                                  {"article_count", int(ids.size())}, {"article_list", list}});
    }
    // The owner moves to the top-level user field and is removed from the magazine copy.
    QJsonObject magazine = m;
    magazine.remove("user");
    QJsonArray actions = w.actions(kRowActions + QStringList{"magazine.subscribe", "magazine.unsubscribe", "magazine.share",
                                                             "magazine.report", "magazine.category_article",
                                                             "magazine.edit_config"});
    // The subscriber list is sent without parameters: its address names the magazine.
    actions.append(w.action("magazine.subscribe_user", "GET", QStringLiteral("id=%1").arg(id)));
    return devOk(QJsonObject{
        {"magazine", magazine},
        {"user", m.value("user")},
        {"article_group", groups},
        {"actions", actions},
        {"share", m.value("share")}});
}

TestReply groupList(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    if (!w.magazineExists(id))
        return devGone(QStringLiteral("荟页不存在或已删除"));
    // The category parameter is a column id; a missing one parses as 0. The whole column is
    // returned, with no paging.
    const QList<qint64> ids = w.ids("SELECT id FROM articles WHERE magazine = ? AND column_id = ? AND deleted = 0"
                                    " ORDER BY created DESC, id DESC", {id, devParam(r, "category").toLongLong()});
    return devOk(QJsonObject{{"list", devArticlesByDay(w, ids)}, {"actions", w.actions(kRowActions)}});
}

TestReply subscribe(DevWorld &w, const TestRequest &r, bool on)
{
    const QJsonObject m = w.row("SELECT * FROM magazines WHERE id = ?", {idOf(r)});
    if (m.isEmpty())
        return devGone(QStringLiteral("荟页不存在或已删除"));
    // Only unsubscribing from an official magazine is refused; subscribing to one is allowed.
    if (!on && m.value("official").toInteger())
        return devRefuse(QStringLiteral("官方推荐荟页暂时不能取消订阅"));
    if (on)
        w.exec("INSERT OR IGNORE INTO subscriptions (user, kind, target, created) VALUES (?, 'magazine', ?, ?)",
               {w.viewer(), idOf(r), DevWorld::now()});
    else
        w.exec("DELETE FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?", {w.viewer(), idOf(r)});
    return devOk(QJsonObject(), on ? QStringLiteral("订阅成功") : QStringLiteral("已取消订阅"));
}

TestReply subscribers(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const int page = devPage(r);
    bool more = false;
    // Newest subscribers first, ties by user id; no existence check, so an unknown magazine gives
    // an empty list.
    const QList<qint64> ids = devSlice(w.ids("SELECT user FROM subscriptions WHERE kind = 'magazine' AND target = ?"
                                             " ORDER BY created DESC, user", {id}), page, 10, &more);
    QJsonObject data{{"user_list", w.users(ids)}, {"actions", w.actions({"user.follow", "user.unfollow"})}};
    devNext(data, w, "magazine.subscribe_user", QStringLiteral("id=%1").arg(id), page, more);
    return devOk(data);
}

bool mine(DevWorld &w, qint64 magazine)
{
    // False for a guest; a missing magazine gives 0 from the lookup, which cannot equal a
    // signed-in viewer.
    return w.viewer() && w.value("SELECT owner FROM magazines WHERE id = ?", {magazine}).toLongLong() == w.viewer();
}

QJsonObject me(DevWorld &w)
{
    const QJsonObject u = w.user(w.viewer());
    return QJsonObject{{"id", w.viewer()}, {"nickname", u.value("nickname")},
                       {"magazine_count", u.value("magazine_count")}, {"article_count", u.value("article_count")}};
}

TestReply myMagazines(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Four per page, the default magazine first, then newest.
    const QList<qint64> ids = devSlice(w.ids("SELECT id FROM magazines WHERE owner = ? ORDER BY is_default DESC, created DESC, id DESC",
                                             {w.viewer()}), page, 4, &more);
    QJsonObject data{{"magazine_list", w.magazines(ids)},
                     {"actions", w.actions({"magazine.share", "magazine.edit_config", "magazine.delete"})},
                     {"menu", w.actions({"my.article"})},
                     {"user", me(w)}};
    devNext(data, w, "my.magazine", QString(), page, more);
    return devOk(data);
}

TestReply myArticles(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    const QString keyword = devParam(r, "keyword").trimmed();
    bool more = false;
    // The direction from articlesOldestFirst applies to both created and id, so ties follow the
    // same order; six per page.
    const QList<qint64> ids = devSlice(w.ids(QStringLiteral("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                                            " WHERE m.owner = ? AND a.deleted = 0 AND a.title" DEV_LIKE
                                                            " ORDER BY a.created %1, a.id %1")
                                                 .arg(QLatin1String(w.articlesOldestFirst() ? "ASC" : "DESC")),
                                             {w.viewer(), devLike(keyword)}),
                                       page, 6, &more);
    const QJsonArray groups = devArticlesByDay(w, ids);
    QJsonObject data{{"list", groups},
                     {"actions", w.actions({"article.author_recommend", "article.author_not_recommend", "article.delete",
                                            "article.add_to_magazine", "article.share", "article.edit_prepare",
                                            "magazine.user_magazine_list"})},
                     {"user", me(w)}};
    QUrlQuery q;
    if (!keyword.isEmpty())
        q.addQueryItem("keyword", keyword);
    devNext(data, w, "my.article", q.toString(QUrl::FullyEncoded), page, more);
    // The "nothing found" message appears only when a keyword matched nothing, not for an empty
    // unfiltered list.
    return devOk(data, groups.isEmpty() && !keyword.isEmpty() ? QStringLiteral("没有找到相关文章") : QString());
}

QString titleProblem(const QString &title, const QString &what)
{
    // Emptiness is judged after trimming but length before, so 19 characters plus two trailing
    // spaces (21) is refused.
    if (title.trimmed().isEmpty())
        return what + QStringLiteral("不能为空");
    if (title.size() > 20)
        return what + QStringLiteral("不能超过20个字");
    return QString();
}

TestReply edit(DevWorld &w, const TestRequest &r)
{
    // A magazine the viewer does not own gets the same answer as a missing one.
    if (!mine(w, idOf(r)))
        return devRefuse(QStringLiteral("荟页不存在或已删除"));
    const QString title = devParam(r, "title");
    const QString problem = titleProblem(title, QStringLiteral("标题"));
    if (!problem.isEmpty())
        return devRefuse(problem);
    const qint64 img = devParam(r, "img_id").toLongLong();
    // The cover file changes only when img_id is positive, which is why img is bound twice; the
    // title is stored as sent, not trimmed.
    w.exec("UPDATE magazines SET title = ?, description = ?, cover_file = CASE WHEN ? > 0 THEN ? ELSE cover_file END WHERE id = ?",
           {title, devParam(r, "description"), img, img, idOf(r)});
    return devOk(w.magazine(idOf(r)), QStringLiteral("修改成功"));
}

TestReply remove(DevWorld &w, const TestRequest &r)
{
    const QJsonObject m = w.row("SELECT * FROM magazines WHERE id = ?", {idOf(r)});
    // Not owned and missing share one answer; the default magazine cannot be deleted.
    if (m.isEmpty() || m.value("owner").toInteger() != w.viewer())
        return devRefuse(QStringLiteral("荟页不存在或已删除"));
    if (m.value("is_default").toInteger())
        return devRefuse(QStringLiteral("默认荟页不能删除"));
    // Soft-deletes the articles, drops the subscriptions, then removes the magazine, all in one
    // transaction.
    w.begin();
    w.exec("UPDATE articles SET deleted = 1 WHERE magazine = ?", {idOf(r)});
    w.exec("DELETE FROM subscriptions WHERE kind = 'magazine' AND target = ?", {idOf(r)});
    w.exec("DELETE FROM magazines WHERE id = ?", {idOf(r)});
    w.commit();
    return devOk(QJsonObject(), QStringLiteral("删除成功"));
}

TestReply add(DevWorld &w, const TestRequest &r)
{
    const QString title = devParam(r, "title");
    const QString problem = titleProblem(title, QStringLiteral("荟页标题"));
    if (!problem.isEmpty())
        return devRefuse(problem);
    // The duplicate check is per owner and on the trimmed title, the same form that is stored.
    if (w.count("SELECT count(*) FROM magazines WHERE owner = ? AND title = ?", {w.viewer(), title.trimmed()}))
        return devRefuse(QStringLiteral("已有同名的荟页"));
    const qint64 img = devParam(r, "img_id").toLongLong();
    // cover is set to 1 and cover_file takes img_id only when positive, otherwise 0; the reply
    // carries the new magazine.
    const qint64 id = w.insert("INSERT INTO magazines (owner, title, description, cover, cover_file, created) VALUES (?,?,?,1,?,?)",
                               {w.viewer(), title.trimmed(), devParam(r, "description"), img > 0 ? img : 0, DevWorld::now()});
    return devOk(w.magazine(id), QStringLiteral("荟页创建成功"));
}
}

QUIV_DEV_ROUTES(magazine)
{
    DevWorld &w = c.world;
    c.api("magazine.detail", [&w](const TestRequest &r) { return detail(w, r); });
    c.api("magazine.category_article", [&w](const TestRequest &r) { return groupList(w, r); });
    c.account("magazine.subscribe", [&w](const TestRequest &r) { return subscribe(w, r, true); });
    c.account("magazine.unsubscribe", [&w](const TestRequest &r) { return subscribe(w, r, false); });
    c.api("magazine.subscribe_user", [&w](const TestRequest &r) { return subscribers(w, r); });
    // Share and report only acknowledge; nothing is stored.
    c.api("magazine.share", [](const TestRequest &) { return devOk(); });
    c.api("magazine.report", [](const TestRequest &) { return devOk(QJsonObject(), QStringLiteral("举报已提交，我们会尽快审核")); });
    c.account("my.magazine", [&w](const TestRequest &r) { return myMagazines(w, r); });
    c.account("my.article", [&w](const TestRequest &r) { return myArticles(w, r); });
    c.account("magazine.edit_config", [&w](const TestRequest &r) {
        // Ownership is checked before the editor data goes out, with the same answer as edit for a
        // magazine not owned.
        if (!mine(w, idOf(r)))
            return devRefuse(QStringLiteral("荟页不存在或已删除"));
        return devOk(QJsonObject{{"magazine", w.magazine(idOf(r))}, {"actions", w.actions({"magazine.edit"})}});
    });
    c.account("magazine.edit", [&w](const TestRequest &r) { return edit(w, r); });
    c.account("magazine.delete", [&w](const TestRequest &r) { return remove(w, r); });
    c.account("magazine.add", [&w](const TestRequest &r) { return add(w, r); });
}
