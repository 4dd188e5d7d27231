// Special topics and subscriptions: a topic's page of articles and contributions, the
// recommended topics, subscribing to topics, the user's and other users' subscriptions, the
// recommended magazines and the feed of the subscribed magazines.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QDateTime>

namespace {
qint64 idOf(const TestRequest &r) { return devParam(r, "id").toLongLong(); }

// Shared by the subscription, recommendation and feed replies so each offers the same subscribe,
// detail and viewed actions.
const QStringList kToggles{"magazine.subscribe", "magazine.unsubscribe", "special.subscribe", "special.unsubscribe",
                           "special.detail", "subscribe.viewed"};

TestReply detail(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const QJsonObject s = w.row("SELECT * FROM specials WHERE id = ?", {id});
    // A missing topic and an offline one both answer through devGone, each with its own message,
    // before any paging happens.
    if (s.isEmpty())
        return devGone(QStringLiteral("专题不存在"));
    if (s.value("offline").toInteger())
        return devGone(QStringLiteral("该专题已下线"));
    const int page = devPage(r);
    bool more = false;
    // Articles run newest submission first, ties broken by article id, with deleted articles left
    // out; eight per page.
    const QList<qint64> ids = devSlice(w.ids("SELECT sa.article FROM special_articles sa JOIN articles a ON a.id = sa.article"
                                             " WHERE sa.special = ? AND a.deleted = 0 ORDER BY sa.created DESC, sa.article",
                                             {id}), page, 8, &more);
    QJsonArray rows;
    for (qint64 articleId : ids) {
        const QJsonObject a = w.article(articleId);
        // A zero submitter leaves out the is_commit and commit_user fields.
        const qint64 by = w.value("SELECT commit_user FROM special_articles WHERE special = ? AND article = ?", {id, articleId}).toLongLong();
        // sort is the row's position within this page, so it starts again at 0 on every page.
        QJsonObject row{{"id", articleId}, {"special_id", id}, {"article_id", articleId}, {"title", a.value("title")},
                        {"sort", int(rows.size())}, {"article", a}};
        if (by) {
            const QJsonObject u = w.user(by);
            row.insert("is_commit", true);
            row.insert("commit_user_id", by);
            row.insert("commit_user", QJsonObject{{"id", by}, {"nickname", u.value("nickname")}, {"img_info", u.value("img_info")}});
        }
        rows.append(row);
    }
    QStringList actions{"special.subscribe", "special.unsubscribe", "special.report"};
    // Submission and quick search are offered only when the topic accepts submissions.
    if (s.value("allow_commit").toInteger())
        actions << "special.commit" << "article.quick_search";
    const QJsonObject special = w.special(id);
    const QString name = s.value("name").toString();
    QJsonObject data{{"special", special},
                     {"list", rows},
                     {"actions", w.actions(actions)},
                     {"share", QJsonObject{{"title", QStringLiteral("专题｜%1").arg(name)},
                                           {"desc", QStringLiteral("关于%1的好文章合集").arg(name)},
                                           {"url", w.page("special", id)},
                                           {"picUrl", w.img(QStringLiteral("special%1").arg(id), 200, 200)}}}};
    // The next-page query keeps the topic id so later pages stay on the same topic.
    devNext(data, w, "special.detail", QStringLiteral("id=%1").arg(id), page, more);
    return devOk(data);
}

TestReply subscribe(DevWorld &w, const TestRequest &r, bool on)
{
    const QJsonObject s = w.row("SELECT * FROM specials WHERE id = ?", {idOf(r)});
    if (s.isEmpty())
        return devGone(QStringLiteral("专题不存在"));
    // Only subscribing checks offline and closed, so a viewer can still unsubscribe from a topic
    // that has since gone offline or stopped updating.
    if (on && s.value("offline").toInteger())
        return devGone(QStringLiteral("该专题已下线"));
    if (on && s.value("closed").toInteger())
        return devRefuse(QStringLiteral("该专题已停止更新，无法订阅"));
    // INSERT OR IGNORE skips a conflicting row quietly, so a repeated subscribe still answers
    // success; unsubscribing likewise answers success even when no row existed.
    if (on)
        w.exec("INSERT OR IGNORE INTO subscriptions (user, kind, target, created) VALUES (?, 'special', ?, ?)",
               {w.viewer(), idOf(r), DevWorld::now()});
    else
        w.exec("DELETE FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?", {w.viewer(), idOf(r)});
    return devOk(QJsonObject(), on ? QStringLiteral("订阅成功") : QStringLiteral("已取消订阅"));
}

TestReply commit(DevWorld &w, const TestRequest &r)
{
    const QJsonObject s = w.row("SELECT * FROM specials WHERE id = ?", {idOf(r)});
    // Checks run in order: missing or offline, paused, not accepting, unknown article, already
    // submitted; the first one that fails decides the message.
    if (s.isEmpty() || s.value("offline").toInteger())
        return devGone(QStringLiteral("专题不存在"));
    if (s.value("paused").toInteger())
        return devRefuse(QStringLiteral("该专题暂停投稿"));
    if (!s.value("allow_commit").toInteger())
        return devRefuse(QStringLiteral("该专题暂不接受投稿"));
    const qint64 article = devParam(r, "article_id").toLongLong();
    if (!w.articleExists(article))
        return devRefuse(QStringLiteral("文章不存在"));
    if (w.count("SELECT count(*) FROM special_articles WHERE special = ? AND article = ?", {idOf(r), article}))
        return devRefuse(QStringLiteral("这篇文章已经投稿过了"));
    // Values are bound by position as topic, article, submitter and time, so the table's column
    // order must match.
    w.exec("INSERT INTO special_articles VALUES (?,?,?,?)", {idOf(r), article, w.viewer(), DevWorld::now()});
    return devOk(QJsonObject(), QStringLiteral("投稿成功，等待专题审核"));
}

TestReply recommend(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Six online topics a page, in id order.
    const QList<qint64> ids = devSlice(w.ids("SELECT id FROM specials WHERE offline = 0 ORDER BY id"), page, 6, &more);
    QJsonObject data{{"special_list", w.specials(ids)},
                     {"actions", w.actions({"special.detail", "special.subscribe", "special.unsubscribe"})}};
    devNext(data, w, "special.recommend", QString(), page, more);
    return devOk(data);
}

TestReply mySubscriptions(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    const QList<qint64> magazines = devSlice(w.ids("SELECT target FROM subscriptions WHERE user = ? AND kind = 'magazine'"
                                                   " ORDER BY target", {w.viewer()}), page, 8, &more);
    // Special topics are not paged: all of them come with page 1 and none with later pages, while
    // magazines page by eight and alone decide next_page.
    const QJsonArray specials = page == 1 ? w.specials(w.ids("SELECT target FROM subscriptions WHERE user = ? AND kind = 'special'"
                                                             " ORDER BY target", {w.viewer()}))
                                          : QJsonArray();
    QJsonObject data{{"special_list", specials}, {"magazine_list", w.magazines(magazines)}, {"actions", w.actions(kToggles)}};
    devNext(data, w, "my.subscribe", QString(), page, more);
    return devOk(data);
}

TestReply userSubscriptions(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Lists the subscriptions of the user named by id, not the viewer's, newest first.
    const QList<qint64> ids = devSlice(w.ids("SELECT target FROM subscriptions WHERE user = ? AND kind = 'magazine'"
                                             " ORDER BY created DESC, target", {idOf(r)}), page, 6, &more);
    QJsonObject data{{"magazine_list", w.magazines(ids)}, {"actions", w.actions(kToggles)}};
    devNext(data, w, "user.subscribe", QStringLiteral("id=%1").arg(idOf(r)), page, more);
    return devOk(data);
}

TestReply recommendedMagazines(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Recommends magazines the viewer neither owns nor subscribes to and that hold at least one
    // undeleted article.
    const QList<qint64> ids = devSlice(w.ids("SELECT m.id FROM magazines m WHERE m.owner != ? AND m.id NOT IN"
                                             " (SELECT target FROM subscriptions WHERE user = ? AND kind = 'magazine')"
                                             " AND EXISTS (SELECT 1 FROM articles a WHERE a.magazine = m.id AND a.deleted = 0)"
                                             " ORDER BY m.id", {w.viewer(), w.viewer()}), page, 8, &more);
    QJsonObject data{{"recommend", w.magazines(ids)}, {"actions", w.actions(kToggles)}};
    devNext(data, w, "subscribe.recommend", QString(), page, more);
    return devOk(data);
}

TestReply feed(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Magazines are ordered by their newest article, deleted ones included; a magazine with no
    // articles yields NULL, which SQLite puts last in descending order.
    const QList<qint64> ids = devSlice(w.ids("SELECT s.target FROM subscriptions s WHERE s.user = ? AND s.kind = 'magazine'"
                                             " ORDER BY (SELECT max(created) FROM articles a WHERE a.magazine = s.target) DESC,"
                                             " s.target", {w.viewer()}), page, 8, &more);
    QJsonArray rows;
    for (qint64 id : ids) {
        QJsonObject m = w.magazine(id);
        // viewed is read as text and compared with created as text, so both must use the same time
        // format for newer articles to sort after it.
        const QString viewed = w.value("SELECT viewed FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?",
                                       {w.viewer(), id}).toString();
        const QList<qint64> fresh = w.ids("SELECT id FROM articles WHERE magazine = ? AND deleted = 0 AND created > ?"
                                          " ORDER BY created DESC, id DESC", {id, viewed});
        // update_time counts only undeleted articles, unlike the sort order above.
        m.insert("update_time", w.value("SELECT max(created) FROM articles WHERE magazine = ? AND deleted = 0", {id}).toString());
        // update_count covers every fresh article, while article_list shows at most the three
        // newest.
        m.insert("update_count", int(fresh.size()));
        m.insert("article_list", w.articles(fresh.mid(0, 3)));
        rows.append(m);
    }
    QJsonObject data{{"magazine_list", rows}, {"actions", w.actions(kToggles)}};
    devNext(data, w, "subscribe.home", QString(), page, more);
    return devOk(data);
}
}

QUIV_DEV_ROUTES(special)
{
    DevWorld &w = c.world;
    c.api("special.detail", [&w](const TestRequest &r) { return detail(w, r); });
    c.api("special.recommend", [&w](const TestRequest &r) { return recommend(w, r); });
    c.account("special.subscribe", [&w](const TestRequest &r) { return subscribe(w, r, true); });
    c.account("special.unsubscribe", [&w](const TestRequest &r) { return subscribe(w, r, false); });
    c.account("special.commit", [&w](const TestRequest &r) { return commit(w, r); });
    // A report needs only an existing topic; nothing is stored.
    c.api("special.report", [&w](const TestRequest &r) {
        if (!w.specialExists(idOf(r)))
            return devRefuse(QStringLiteral("专题不存在"));
        return devOk(QJsonObject(), QStringLiteral("举报成功"));
    });
    c.api("special.allow_commit_list", [&w](const TestRequest &) {
        QJsonArray list;
        // Only online topics that accept submissions are listed, in id order, each with file_id 0.
        for (const QJsonObject &s : w.rows("SELECT id, name FROM specials WHERE allow_commit = 1 AND offline = 0 ORDER BY id"))
            list.append(QJsonObject{{"id", s.value("id")}, {"name", s.value("name")},
                                    {"img_info", QJsonObject{{"src", w.img(QStringLiteral("special%1").arg(s.value("id").toInteger()), 120, 80)},
                                                             {"file_id", 0}}}});
        return devOk(QJsonObject{{"special_list", list}});
    });
    c.account("my.subscribe", [&w](const TestRequest &r) { return mySubscriptions(w, r); });
    c.api("user.subscribe", [&w](const TestRequest &r) { return userSubscriptions(w, r); });
    c.api("subscribe.recommend", [&w](const TestRequest &r) { return recommendedMagazines(w, r); });
    c.api("subscribe.home", [&w](const TestRequest &r) { return feed(w, r); });
    // Stamps the current time as viewed on one magazine subscription, so the feed's update_count
    // for it then counts only articles created afterwards; no row changes when the viewer has no
    // such subscription.
    c.account("subscribe.viewed", [&w](const TestRequest &r) {
        w.exec("UPDATE subscriptions SET viewed = ? WHERE user = ? AND kind = 'magazine' AND target = ?",
               {DevWorld::now(), w.viewer(), idOf(r)});
        return devOk();
    });
}
