// Publishing: a link prepared into the form (the signed-in user's own magazines and the columns),
// adding it as an article of one of those magazines, and editing an article. The share target
// runs the same exchange. A few example links stand for failures of the page's site.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QCryptographicHash>
#include <QUrl>

namespace {
// Answers the four signed-in article routes registered at the end. prepare checks a link and
// returns a form with a title, a picture, the viewer's magazines and all columns. add inserts an
// article once the chosen magazine is shown to belong to the viewer and the column exists.
// editPrepare and edit first pass ownArticle, and edit re-checks a magazine or column only when
// one is given. All state lives in the DevWorld database, and every ownership test compares a
// stored owner with w.viewer(); add does not need prepare to have run.
QJsonArray myMagazines(DevWorld &w)
{
    QJsonArray out;
    // Rows come with the default magazine first, then newest first, then by id; the cover name is
    // built from the row id, so each magazine keeps the same picture across calls.
    for (const QJsonObject &m : w.rows("SELECT id, title FROM magazines WHERE owner = ? ORDER BY is_default DESC, created DESC, id DESC",
                                       {w.viewer()}))
        out.append(QJsonObject{{"id", m.value("id")}, {"title", m.value("title")},
                               {"img_info", QJsonObject{{"src", w.img(QStringLiteral("cover%1").arg(m.value("id").toInteger()), 160, 160)}}}});
    return out;
}

// Every column, in id order, is passed through as its id and name; the same list serves as
// category_list in both the add and the edit form.
QJsonArray columns(DevWorld &w)
{
    QJsonArray out;
    for (const QJsonObject &c : w.rows("SELECT id, name FROM columns ORDER BY id"))
        out.append(c);
    return out;
}

// The page title the service "found" for a link.
QString titleFor(const QUrl &url)
{
    // Host checks run before path checks, so a matching host wins even when the path also matches;
    // the tests are substring matches, and anything unmatched gets a generic title naming the
    // host.
    const QString host = url.host();
    if (host.contains(QLatin1String("zhihu")))
        return QStringLiteral("如何在一年里读完五十本书？");
    if (host.contains(QLatin1String("36kr")))
        return QStringLiteral("国产芯片的下一个十年");
    if (host.contains(QLatin1String("douban")))
        return QStringLiteral("豆瓣年度读书榜单");
    if (url.path().contains(QLatin1String("first-post")))
        return QStringLiteral("我的第一篇博客：从零开始学摄影");
    if (url.path().contains(QLatin1String("long-read")))
        return QStringLiteral("长文：一座城市的百年变迁");
    return QStringLiteral("来自 %1 的文章").arg(host);
}

TestReply prepare(DevWorld &w, const TestRequest &r)
{
    // Trimming first means the same link with stray spaces gets the same title and the same
    // picture hash.
    const QString link = devParam(r, "url").trimmed();
    const QUrl url(link, QUrl::StrictMode);
    // Only http or https with a non-empty host counts; StrictMode makes QUrl mark malformed input
    // invalid instead of repairing it, so such links fail isValid.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                     && !url.host().isEmpty();
    // Hosts ending in .invalid or containing unreachable are refused with the same message as
    // non-web links.
    if (!web || url.host().endsWith(QLatin1String(".invalid")) || url.host().contains(QLatin1String("unreachable")))
        return devRefuse(QStringLiteral("无法解析该链接，请换一个试试"));
    // Links that stand for the page's site failing in its own ways.
    if (link == QLatin1String("https://mp.example.com/s/expired-article"))
        return devRefuse(QStringLiteral("该链接已失效，无法收录"));
    // Built directly with envelope rather than devRefuse, giving a JSON reply with empty data and
    // a maintenance message.
    if (link == QLatin1String("https://news.example.com/maintenance"))
        return TestReply::json(envelope(QJsonObject(), 0, 0, QStringLiteral("服务器维护中，请稍后再试")));
    // Answers with an HTML error page and status 502 instead of JSON, so the client's handling of
    // a non-JSON gateway failure can be exercised.
    if (link == QLatin1String("https://gateway.example.com/down"))
        return TestReply::raw("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html; charset=utf-8", 502);
    // Status 200 but an HTML body, so a reply that succeeds at the transport level still cannot be
    // read as JSON.
    if (link == QLatin1String("https://portal.example.com/login-wall"))
        return TestReply::raw("<html><body>请先登录</body></html>", "text/html; charset=utf-8", 200);
    // The picture name is the first ten hex digits of the link's MD5, so repeated requests for one
    // link always get the same image.
    const QString picture = QString::fromLatin1(QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Md5).toHex().left(10));
    TestReply reply = devOk(QJsonObject{
        {"url_content", QJsonObject{{"title", titleFor(url)}, {"url", link},
                                    {"img_info", QJsonObject{{"src", w.img("link-" + picture, 320, 180)}, {"file_id", 7001}}}}},
        {"magazine_list", myMagazines(w)},
        {"category_list", columns(w)},
        {"label_list", QJsonArray()},
        {"actions", w.actions({"article.add"})}});
    // Only this one link is held back, by three seconds, after the full reply has been built.
    if (link == QLatin1String("https://slow.example.com/long-read"))
        reply.delayed(3000);
    return reply;
}

// True only when the magazine's stored owner equals the current viewer.
bool ownMagazine(DevWorld &w, qint64 id)
{
    return w.value("SELECT owner FROM magazines WHERE id = ?", {id}).toLongLong() == w.viewer();
}

TestReply add(DevWorld &w, const TestRequest &r)
{
    // Missing or non-numeric parameters convert to 0, which the next check treats as not chosen.
    const qint64 magazine = devParam(r, "magazine").toLongLong();
    const qint64 category = devParam(r, "category").toLongLong();
    if (!magazine || !category)
        return devRefuse(QStringLiteral("请选择荟页和栏目"));
    if (!ownMagazine(w, magazine))
        return devRefuse(QStringLiteral("荟页不存在或已删除"));
    if (!w.count("SELECT count(*) FROM columns WHERE id = ?", {category}))
        return devRefuse(QStringLiteral("栏目不存在"));
    // An empty title falls back to the one prepare would show for the same link, so an untouched
    // form still stores a title.
    QString title = devParam(r, "title").trimmed();
    const QString link = devParam(r, "url").trimmed();
    if (title.isEmpty())
        title = titleFor(QUrl(link));
    // Only whether img_id is positive is kept, stored as picture 1 or 0; the id itself is not
    // saved.
    const qint64 img = devParam(r, "img_id").toLongLong();
    // readable is fixed to 1 and created to the current time; the description is stored as sent,
    // untrimmed.
    const qint64 id = w.insert("INSERT INTO articles (magazine, title, link, description, column_id, picture, created, readable)"
                               " VALUES (?,?,?,?,?,?,?,1)",
                               {magazine, title, link, devParam(r, "description"), category, img > 0 ? 1 : 0, DevWorld::now()});
    return devOk(w.article(id), QStringLiteral("文章已收入荟页"));
}

// Returns the id when the article exists, is not deleted and its magazine belongs to the viewer,
// and 0 otherwise, so callers only test the result for zero.
qint64 ownArticle(DevWorld &w, const TestRequest &r)
{
    const qint64 id = devParam(r, "id").toLongLong();
    return w.value("SELECT m.owner FROM articles a JOIN magazines m ON a.magazine = m.id WHERE a.id = ? AND a.deleted = 0",
                   {id}).toLongLong() == w.viewer() ? id : 0;
}

TestReply editPrepare(DevWorld &w, const TestRequest &r)
{
    const qint64 id = ownArticle(w, r);
    if (!id)
        return devRefuse(QStringLiteral("文章不存在或已删除"));
    // The raw row supplies stored fields and the rendered article supplies display values; url
    // falls back to the rendered url when no link is stored.
    const QJsonObject a = w.row("SELECT * FROM articles WHERE id = ?", {id});
    const QJsonObject shown = w.article(id);
    // file_id is 7100 plus the id modulo 100, e.g. article 4237 gives 7137.
    return devOk(QJsonObject{
        {"article", QJsonObject{{"id", id}, {"title", a.value("title")},
                                {"url", a.value("link").toString().isEmpty() ? shown.value("url") : a.value("link")},
                                {"description", a.value("description")},
                                {"img_info", QJsonObject{{"src", shown.value("img_url").toString()}, {"file_id", 7100 + id % 100}}},
                                {"category_id", a.value("column_id")},
                                {"magazine_id", a.value("magazine")}}},
        {"magazine_list", myMagazines(w)},
        {"category_list", columns(w)},
        {"actions", w.actions({"article.edit"})}});
}

TestReply edit(DevWorld &w, const TestRequest &r)
{
    const qint64 id = ownArticle(w, r);
    if (!id)
        return devRefuse(QStringLiteral("文章不存在或已删除"));
    const QString title = devParam(r, "title").trimmed();
    if (title.isEmpty())
        return devRefuse(QStringLiteral("标题不能为空"));
    const qint64 magazine = devParam(r, "magazine").toLongLong();
    const qint64 category = devParam(r, "category").toLongLong();
    // Magazine and column are optional here: 0 keeps the current value, and the CASE expressions
    // below do the same, so moving an article needs only the new id.
    if (magazine && !ownMagazine(w, magazine))
        return devRefuse(QStringLiteral("荟页不存在或已删除"));
    if (category && !w.count("SELECT count(*) FROM columns WHERE id = ?", {category}))
        return devRefuse(QStringLiteral("栏目不存在"));
    // magazine and category are each bound twice, once for the CASE test and once as the new
    // value, so the parameter list must follow the placeholders exactly.
    w.exec("UPDATE articles SET title = ?, description = ?,"
           " magazine = CASE WHEN ? > 0 THEN ? ELSE magazine END, column_id = CASE WHEN ? > 0 THEN ? ELSE column_id END"
           " WHERE id = ?", {title, devParam(r, "description"), magazine, magazine, category, category, id});
    return devOk(w.article(id), QStringLiteral("文章已修改"));
}
}

// Every route here goes through account, and each lambda holds a reference to the world, which
// must outlive the handlers.
QUIV_DEV_ROUTES(publish)
{
    DevWorld &w = c.world;
    c.account("article.add_prepare", [&w](const TestRequest &r) { return prepare(w, r); });
    c.account("article.add", [&w](const TestRequest &r) { return add(w, r); });
    c.account("article.edit_prepare", [&w](const TestRequest &r) { return editPrepare(w, r); });
    c.account("article.edit", [&w](const TestRequest &r) { return edit(w, r); });
}
