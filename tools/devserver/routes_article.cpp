// Articles: the detail answer, comments, likes, stars, collecting into a magazine, deleting,
// labels, the search and the quick search over the user's own articles.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QUrlQuery>

namespace {
// toLongLong gives 0 for a missing or non-numeric id.
qint64 idOf(const TestRequest &r) { return devParam(r, "id").toLongLong(); }

// Returns the owner of the magazine holding the article, or 0 when the article is missing or
// deleted.
qint64 ownerOf(DevWorld &w, qint64 article)
{
    return w.value("SELECT m.owner FROM articles a JOIN magazines m ON a.magazine = m.id WHERE a.id = ? AND a.deleted = 0",
                   {article}).toLongLong();
}

// The author is placed both inside the article and at the top level. The magazine is cut down to
// its id, title and subscription state. Source fields are added only when the article record
// carries source_magazine. Labels are listed in id order.
TestReply detail(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const QJsonObject a = w.article(id);
    if (a.isEmpty())
        return devGone(QStringLiteral("这篇文章已被作者删除"));
    const qint64 owner = a.value("user_id").toInteger();
    const QJsonObject author = w.user(owner);
    QJsonObject article = a;
    article.insert("user", author);
    article.insert("is_recommend", 0);
    QJsonObject magazine = w.magazine(a.value("magazine_id").toInteger());
    QJsonObject data{{"article", article},
                     {"magazine", QJsonObject{{"id", magazine.value("id")}, {"title", magazine.value("title")},
                                              {"is_subscribed", magazine.value("is_subscribed")}}},
                     {"user", author},
                     {"share", a.value("share")}};
    if (a.contains("source_magazine")) {
        // The source user is found through the source magazine's user_id, not through the article.
        const QJsonObject source = w.magazine(a.value("source_magazine").toObject().value("id").toInteger());
        data.insert("source_magazine", a.value("source_magazine"));
        data.insert("source_user", w.user(source.value("user_id").toInteger()));
    }
    QJsonArray labels;
    for (const QJsonObject &l : w.rows("SELECT l.id, l.name FROM article_labels al JOIN labels l ON l.id = al.label"
                                       " WHERE al.article = ? ORDER BY l.id", {id}))
        labels.append(l);
    data.insert("label", labels);
    data.insert("actions", w.actions({"article.comments", "article.label_article", "article.log_access", "article.like",
                                      "article.unlike", "article.comment_add", "article.share", "article.report",
                                      "article.recommend", "magazine.user_magazine_list", "article.add_to_magazine",
                                      "magazine.subscribe", "special.allow_commit_list", "special.commit"}));
    return devOk(data);
}

// Maps the stored comment columns (user, created) to the answer's names (user_id, create_time).
// The status is always 1, and only the author's nickname and picture are embedded.
QJsonObject comment(DevWorld &w, const QJsonObject &c)
{
    const qint64 uid = c.value("user").toInteger();
    const QJsonObject u = w.user(uid);
    return QJsonObject{{"id", c.value("id")}, {"user_id", uid}, {"status", 1}, {"content", c.value("content")},
                       {"create_time", c.value("created")},
                       {"user", QJsonObject{{"id", uid}, {"nickname", u.value("nickname")}, {"img_info", u.value("img_info")}}}};
}

// Comments come newest first in pages of 10. The id breaks ties between comments with the same
// created time, so paging order stays stable. The next-page link is built from id=<article>.
TestReply comments(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    if (!w.articleExists(id))
        return devGone(QStringLiteral("这篇文章已被作者删除"));
    const int page = devPage(r);
    bool more = false;
    // Only ids are selected and sliced; each comment row on the page is then fetched on its own.
    const QList<qint64> ids = devSlice(w.ids("SELECT id FROM comments WHERE article = ? ORDER BY created DESC, id DESC", {id}),
                                       page, 10, &more);
    QJsonArray rows;
    for (qint64 cid : ids)
        rows.append(comment(w, w.row("SELECT * FROM comments WHERE id = ?", {cid})));
    QJsonObject data{{"comment_list", rows}, {"actions", w.actions({"article.comment_add", "article.comment_delete"})}};
    devNext(data, w, "article.comments", QStringLiteral("id=%1").arg(id), page, more);
    return devOk(data);
}

// The checks run in order: blank after trimming, longer than 500 (QString size counts UTF-16
// units), then article existence. So a blank comment on a missing article gets a refusal, not a
// gone answer. The author is always the viewer.
TestReply addComment(DevWorld &w, const TestRequest &r)
{
    const QString content = devParam(r, "content");
    if (content.trimmed().isEmpty())
        return devRefuse(QStringLiteral("评论内容不能为空"));
    if (content.size() > 500)
        return devRefuse(QStringLiteral("评论不能超过500字"));
    if (!w.articleExists(idOf(r)))
        return devGone(QStringLiteral("文章不存在"));
    w.insert("INSERT INTO comments (article, user, content, created) VALUES (?,?,?,?)",
             {idOf(r), w.viewer(), content, DevWorld::now()});
    return devOk(QJsonObject(), QStringLiteral("评论成功"));
}

// Here id is the comment's id, not an article's. A missing comment and someone else's comment are
// both refused.
TestReply deleteComment(DevWorld &w, const TestRequest &r)
{
    const QJsonObject c = w.row("SELECT * FROM comments WHERE id = ?", {idOf(r)});
    if (c.isEmpty())
        return devRefuse(QStringLiteral("评论已不存在"));
    if (c.value("user").toInteger() != w.viewer())
        return devRefuse(QStringLiteral("只能删除自己的评论"));
    w.exec("DELETE FROM comments WHERE id = ?", {idOf(r)});
    return devOk(QJsonObject(), QStringLiteral("删除成功"));
}

// OR IGNORE skips a row that would break a constraint of likes instead of failing the request.
// Unliking something not liked deletes nothing and still answers OK.
TestReply like(DevWorld &w, const TestRequest &r, bool on)
{
    if (!w.articleExists(idOf(r)))
        return devGone(QStringLiteral("这篇文章已被作者删除"));
    if (on)
        w.exec("INSERT OR IGNORE INTO likes VALUES (?,?)", {w.viewer(), idOf(r)});
    else
        w.exec("DELETE FROM likes WHERE user = ? AND article = ?", {w.viewer(), idOf(r)});
    return devOk(QJsonObject(), on ? QStringLiteral("已喜欢") : QStringLiteral("已取消喜欢"));
}

// A missing or deleted article has owner 0 from ownerOf, so for a signed-in viewer it is refused
// as not theirs.
TestReply star(DevWorld &w, const TestRequest &r, bool on)
{
    if (ownerOf(w, idOf(r)) != w.viewer())
        return devRefuse(QStringLiteral("只能推荐自己荟页里的文章"));
    w.exec("UPDATE articles SET star = ? WHERE id = ?", {on ? 1 : 0, idOf(r)});
    return devOk(QJsonObject(), on ? QStringLiteral("已推荐") : QStringLiteral("已取消推荐"));
}

// Deletion only sets deleted = 1; the row stays, and every query that filters on deleted = 0 stops
// showing it. Existence is checked first, so a missing article gets its own message.
TestReply remove(DevWorld &w, const TestRequest &r)
{
    if (!w.articleExists(idOf(r)))
        return devRefuse(QStringLiteral("文章不存在或已删除"));
    if (ownerOf(w, idOf(r)) != w.viewer())
        return devRefuse(QStringLiteral("只能删除自己的文章"));
    w.exec("UPDATE articles SET deleted = 1 WHERE id = ?", {idOf(r)});
    return devOk(QJsonObject(), QStringLiteral("删除成功"));
}

// Copies the article as a new row in one of the viewer's magazines. The copy gets views 0, an
// empty tag and the current time. Labels, comments, likes and star are not carried over.
TestReply collect(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const qint64 magazine = devParam(r, "magazine").toLongLong();
    const QJsonObject a = w.row("SELECT * FROM articles WHERE id = ? AND deleted = 0", {id});
    if (a.isEmpty())
        return devGone(QStringLiteral("这篇文章已被作者删除"));
    if (w.value("SELECT owner FROM magazines WHERE id = ?", {magazine}).toLongLong() != w.viewer())
        return devRefuse(QStringLiteral("请选择自己的荟页"));
    // origin points a copy of a copy back to the first article. For example, if article 12 was
    // copied from 7 (source 7), collecting 12 gives origin 7. Magazine 3 then refuses it if it
    // already holds a live row with id 12, id 7, or source 7.
    const qint64 origin = a.value("source").toInteger() ? a.value("source").toInteger() : id;
    if (w.count("SELECT count(*) FROM articles WHERE magazine = ? AND deleted = 0 AND (id = ? OR id = ? OR source = ?)",
                {magazine, id, origin, origin}))
        return devRefuse(QStringLiteral("该文章已在此荟页中"));
    w.insert("INSERT INTO articles (magazine, title, link, description, column_id, picture, picture_file, created, views,"
             " source, readable, tag) VALUES (?,?,?,?,?,?,?,?,0,?,?,'')",
             {magazine, a.value("title").toString(), a.value("link").toString(), a.value("description").toString(),
              a.value("column_id").toInteger(), a.value("picture").toInteger(), a.value("picture_file").toInteger(),
              DevWorld::now(), origin, a.value("readable").toInteger()});
    return devOk(QJsonObject(), QStringLiteral("收入成功"));
}

// Lists the viewer's magazines newest first. A magazine with a cover has its picture replaced by a
// 140×180 image named cover<id>, with file_id 0. One without a cover keeps its img_info as it was.
TestReply myMagazinesForPicker(DevWorld &w)
{
    QJsonArray list;
    for (const QJsonValue &v : w.magazines(w.ids("SELECT id FROM magazines WHERE owner = ? ORDER BY created DESC, id DESC",
                                                 {w.viewer()}))) {
        QJsonObject m = v.toObject();
        if (!m.value("img_info").toObject().value("src").toString().isEmpty())
            m.insert("img_info", QJsonObject{{"src", w.img(QStringLiteral("cover%1").arg(m.value("id").toInteger()), 140, 180)},
                                             {"file_id", 0}});
        list.append(m);
    }
    return devOk(QJsonObject{{"magazine_list", list}, {"actions", w.actions({"magazine.add"})}});
}

// type 1 searches magazines, 2 articles, and 3 users other than the viewer. Any other value,
// including a missing type (0), searches specials that are not offline. The keyword is trimmed
// before matching and before being echoed into the next-page link.
TestReply search(DevWorld &w, const TestRequest &r)
{
    const QString keyword = devParam(r, "keyword").trimmed();
    // Any keyword containing 拒绝 is answered with a refusal before anything is searched, as in
    // quickSearch.
    if (keyword.contains(QStringLiteral("拒绝")))
        return devRefuse(QStringLiteral("搜索太频繁，请稍后再试"));
    const int type = devParam(r, "type").toInt();
    const int page = devPage(r);
    const QString like = devLike(keyword);
    QList<qint64> all;
    QString key;
    switch (type) {
    case 1:
        key = "magazine_list";
        all = w.ids("SELECT id FROM magazines WHERE title" DEV_LIKE " OR description" DEV_LIKE " ORDER BY id", {like, like});
        break;
    case 2:
        key = "article_list";
        all = w.ids("SELECT id FROM articles WHERE deleted = 0 AND title" DEV_LIKE " ORDER BY created DESC, id DESC", {like});
        break;
    case 3:
        key = "user_list";
        all = w.ids("SELECT id FROM users WHERE id != ? AND (nickname" DEV_LIKE " OR description" DEV_LIKE ") ORDER BY id",
                    {w.viewer(), like, like});
        break;
    default:
        key = "special_list";
        all = w.ids("SELECT id FROM specials WHERE offline = 0 AND (name" DEV_LIKE " OR describe" DEV_LIKE ") ORDER BY id", {like, like});
        break;
    }
    bool more = false;
    const QList<qint64> ids = devSlice(all, page, 10, &more);
    // The record builder must follow the same type choice as key above, or the list would carry
    // the wrong kind of records.
    const QJsonArray rows = type == 1 ? w.magazines(ids) : type == 2 ? w.articles(ids) : type == 3 ? w.users(ids) : w.specials(ids);
    QJsonObject data{{key, rows},
                     {"actions", w.actions({"magazine.subscribe", "magazine.unsubscribe", "user.follow", "user.unfollow",
                                            "special.subscribe", "special.unsubscribe", "special.detail"})}};
    QUrlQuery q;
    q.addQueryItem("keyword", keyword);
    q.addQueryItem("type", QString::number(type));
    // FullyEncoded percent-encodes the keyword, so non-ASCII keywords survive in the next-page
    // address.
    devNext(data, w, "search.search", q.toString(QUrl::FullyEncoded), page, more);
    return devOk(data);
}

// Lists live articles carrying label_id, newest first, in pages of 10.
TestReply labelArticles(DevWorld &w, const TestRequest &r)
{
    const qint64 label = devParam(r, "label_id").toLongLong();
    const int page = devPage(r);
    bool more = false;
    const QList<qint64> ids = devSlice(w.ids("SELECT a.id FROM article_labels al JOIN articles a ON a.id = al.article"
                                             " WHERE al.label = ? AND a.deleted = 0 ORDER BY a.created DESC, a.id DESC", {label}),
                                       page, 10, &more);
    QJsonObject data{{"article_list", w.articles(ids)}};
    devNext(data, w, "article.label_article", QStringLiteral("label_id=%1").arg(label), page, more);
    return devOk(data);
}

// Matches only live articles in the viewer's own magazines. It returns at most 20, newest first,
// with no paging.
TestReply quickSearch(DevWorld &w, const TestRequest &r)
{
    const QString keyword = devParam(r, "keyword").trimmed();
    if (keyword.contains(QStringLiteral("拒绝")))
        return devRefuse(QStringLiteral("搜索太频繁，请稍后再试"));
    const QList<qint64> ids = w.ids("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id WHERE m.owner = ?"
                                    " AND a.deleted = 0 AND a.title" DEV_LIKE " ORDER BY a.created DESC, a.id DESC LIMIT 20",
                                    {w.viewer(), devLike(keyword)});
    return devOk(QJsonObject{{"article_list", w.articles(ids)}});
}
}

// Each handler captures the world by reference, so the world must outlive the server's routes.
// Handlers are registered either with c.api or with c.account under their action names.
QUIV_DEV_ROUTES(article)
{
    DevWorld &w = c.world;
    c.api("article.detail", [&w](const TestRequest &r) { return detail(w, r); });
    c.api("article.comments", [&w](const TestRequest &r) { return comments(w, r); });
    c.account("article.comment_add", [&w](const TestRequest &r) { return addComment(w, r); });
    c.account("article.comment_delete", [&w](const TestRequest &r) { return deleteComment(w, r); });
    c.account("article.like", [&w](const TestRequest &r) { return like(w, r, true); });
    c.account("article.unlike", [&w](const TestRequest &r) { return like(w, r, false); });
    c.account("article.author_recommend", [&w](const TestRequest &r) { return star(w, r, true); });
    c.account("article.author_not_recommend", [&w](const TestRequest &r) { return star(w, r, false); });
    c.account("article.delete", [&w](const TestRequest &r) { return remove(w, r); });
    c.account("article.add_to_magazine", [&w](const TestRequest &r) { return collect(w, r); });
    c.api("article.log_access", [&w](const TestRequest &r) {
        // No existence check is made: an unknown id updates nothing and still answers OK.
        w.exec("UPDATE articles SET views = views + 1 WHERE id = ?", {idOf(r)});
        return devOk();
    });
    // Only checks that the article exists; nothing is written.
    c.account("article.recommend", [&w](const TestRequest &r) {
        if (!w.articleExists(idOf(r)))
            return devGone(QStringLiteral("这篇文章已被作者删除"));
        return devOk(QJsonObject(), QStringLiteral("已推荐给你的粉丝"));
    });
    c.api("article.report", [&w](const TestRequest &r) {
        if (!w.articleExists(idOf(r)))
            return devGone(QStringLiteral("这篇文章已被作者删除"));
        return devOk(QJsonObject(), QStringLiteral("举报已提交，我们会尽快审核"));
    });
    // Always answers OK and records nothing.
    c.api("article.share", [](const TestRequest &) { return devOk(); });
    c.account("magazine.user_magazine_list", [&w](const TestRequest &) { return myMagazinesForPicker(w); });
    c.api("search.search", [&w](const TestRequest &r) { return search(w, r); });
    c.api("article.label_article", [&w](const TestRequest &r) { return labelArticles(w, r); });
    c.account("article.quick_search", [&w](const TestRequest &r) { return quickSearch(w, r); });
}
