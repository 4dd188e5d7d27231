// The signed-in development user's own magazines and articles (the my-magazines
// tab): paged lists, a keyword filter over article titles, the editor's data and
// saves, and deletions that the lists remember until the service restarts.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <memory>

namespace {
// One editable magazine. The picture flag decides whether the cover src is filled in and whether a
// file_id is sent.
struct MyMag {
    int id;
    QString title;
    QString desc;
    int subscribers;
    int articles;
    bool picture;
};
// One fixed catalogue row. Title, desc and source are read as UTF-8 and date as Latin-1 when
// output. An empty source means the article has no source_magazine.
struct MyArt {
    int id;
    const char *title;
    const char *desc;
    const char *source;
    const char *date;
    int views;
    int star;
    int magazine; // 0: held by no magazine
};

// Mutable state that all handlers of this route set share through one shared_ptr. It keeps edits
// and deletions until the service restarts.
struct State {
    // The list order is also the paging order. Magazine 2001 is the one that delete refuses.
    QList<MyMag> magazines = {
        {2001, QStringLiteral("开发者的读书笔记"), QStringLiteral("记录每天读到的好文章，技术、阅读与生活。"), 128, 9, true},
        {2004, QStringLiteral("随手收藏"), QString(), 3, 1, false},
        {2005, QStringLiteral("周末厨房"), QStringLiteral("一周一道家常菜。"), 56, 12, true},
        {2006, QStringLiteral("跑步日记"), QStringLiteral("从五公里到半程马拉松。"), 21, 7, true},
        {2007, QStringLiteral("摄影入门"), QStringLiteral("光线、构图与后期的笔记。"), 340, 25, true},
        {2008, QStringLiteral("家有萌宠"), QStringLiteral("猫猫狗狗的日常。"), 88, 4, true},
    };
    // Ids are only ever added. The catalogue itself never changes, and deleted articles are
    // filtered out when a list is built.
    QSet<int> deletedArticles;
};

// The rows are ordered by date, newest first. Date grouping in myArticles depends on rows with
// equal dates being adjacent.
const QList<MyArt> &articles()
{
    static const QList<MyArt> a = {
        {3101, "新一代芯片如何改变我们的手机", "值得一读的深度分析", "", "2026-12-12", 1520, 1, 2001},
        {3102, "开源社区十年：从边缘到主流的变迁与未来的机会", "", "硅谷观察", "2026-12-12", 860, 0, 2001},
        {5101, "今天看到的一篇好文章", "", "", "2026-12-12", 12, 0, 2004},
        {3103, "一文读懂大模型的推理成本", "写得很清楚", "硅谷观察", "2026-12-11", 2301, 0, 2001},
        {3104, "量子计算离我们还有多远", "", "", "2026-12-11", 0, 0, 2001},
        {6101, "十分钟学会葱油拌面", "简单又好吃", "", "2026-12-10", 432, 1, 2005},
        {3201, "《百年孤独》里的时间", "重读的感受", "", "2026-12-10", 640, 0, 2001},
        {6201, "冬天跑步如何保暖", "", "运动百科", "2026-12-09", 301, 0, 2006},
        {3202, "如何坚持每天阅读一小时", "", "阅读者", "2026-12-09", 1890, 0, 2001},
        {6301, "逆光人像的三个技巧", "", "", "2026-12-08", 977, 0, 2007},
        {6302, "手机夜景拍摄指南", "收藏了慢慢看", "", "2026-12-08", 2210, 1, 2007},
        {6401, "猫咪为什么喜欢纸箱", "", "", "2026-12-06", 5630, 0, 2008},
        {3301, "冬天去哈尔滨要准备什么", "", "", "2026-12-05", 210, 0, 0},
        {6102, "在家做出餐厅味道的红烧肉，关键在于火候与耐心的平衡", "", "", "2026-12-03", 1200, 0, 2005},
    };
    return a;
}

// Six magazines fill one page of 4 and then a page of 2.
const int kMagazinesPerPage = 4;
const int kArticlesPerPage = 6;

// The query is appended exactly as given, so callers must include the leading "?".
QJsonObject action(const QString &base, const QString &rel, const char *method, const QString &query = QString())
{
    return QJsonObject{{"rel", rel}, {"method", QString::fromLatin1(method)},
                       {"href", base + "/api.php/" + QString(rel).replace('.', '/') + query}};
}

// The query string wins, and the form value is read only when the query value is empty.
QString value(const TestRequest &req, const char *key)
{
    const QString q = req.queryValue(QString::fromLatin1(key));
    return q.isEmpty() ? req.formValue(QString::fromLatin1(key)) : q;
}

// The second envelope value is always 1. Only the API status and the message vary.
TestReply reply(const QJsonValue &data, int apiStatus = 1, const QString &info = QString())
{
    return TestReply::json(envelope(data, 1, apiStatus, info));
}

// magazine_count follows the current list. article_count is worked out by callers as catalogue
// size minus the size of the deleted set.
QJsonObject user(const State &s, int articleCount)
{
    return QJsonObject{{"id", 1001}, {"nickname", QStringLiteral("开发用户")},
                       {"magazine_count", int(s.magazines.size())}, {"article_count", articleCount}};
}

// Returns an empty title once the magazine has been deleted, while catalogue articles still point
// to its id.
QString magazineTitle(const State &s, int id)
{
    for (const MyMag &m : s.magazines)
        if (m.id == id)
            return m.title;
    return QString();
}

// Without a picture, the cover src is empty and no file_id is sent. With one, the file_id is 8000
// + id, so 2001 gets 10001.
QJsonObject magazineJson(const QString &base, const MyMag &m)
{
    QJsonObject img{{"src", m.picture ? base + "/img/cover" + QString::number(m.id) + ".png?w=120&h=120" : QString()}};
    if (m.picture)
        img.insert("file_id", 8000 + m.id);
    return QJsonObject{{"id", m.id},
                       {"title", m.title},
                       {"description", m.desc},
                       {"img_info", img},
                       {"subscribe_count", m.subscribers},
                       {"article_count", m.articles},
                       {"user_id", 1001},
                       {"share", QJsonObject{{"title", m.title}, {"desc", m.desc},
                                             {"url", base + "/page/magazine/" + QString::number(m.id)},
                                             {"picUrl", base + "/img/cover" + QString::number(m.id) + ".png?w=200&h=200"}}}};
}

TestReply myMagazines(const State &s, const QString &base, const TestRequest &req)
{
    const int page = qMax(1, value(req, "page").toInt());
    QJsonArray list;
    // The loop stops at whichever comes first, the end of the list or the end of the page.
    for (int i = (page - 1) * kMagazinesPerPage; i < s.magazines.size() && i < page * kMagazinesPerPage; ++i)
        list.append(magazineJson(base, s.magazines.at(i)));
    QJsonArray actions;
    for (const char *rel : {"magazine.share", "magazine.edit_config", "magazine.delete"})
        actions.append(action(base, QString::fromLatin1(rel), "POST"));
    QJsonObject data{{"magazine_list", list},
                     {"actions", actions},
                     {"menu", QJsonArray{action(base, "my.article", "GET")}},
                     {"user", user(s, int(articles().size() - s.deletedArticles.size()))}};
    // With six magazines, page 1 links onward because 4 < 6, and page 2 does not because 8 >= 6. A
    // deletion shrinks the list and the page count with it.
    if (page * kMagazinesPerPage < s.magazines.size())
        data.insert("next_page", action(base, "my.magazine", "GET", "?page=" + QString::number(page + 1)));
    return reply(data);
}

TestReply myArticles(const State &s, const QString &base, const TestRequest &req)
{
    const int page = qMax(1, value(req, "page").toInt());
    const QString keyword = value(req, "keyword");
    QList<MyArt> matching;
    // The keyword matches anywhere in the title, ignoring case, and never matches desc or source.
    // An empty keyword keeps every article that has not been deleted.
    for (const MyArt &a : articles())
        if (!s.deletedArticles.contains(a.id) &&
            (keyword.isEmpty() || QString::fromUtf8(a.title).contains(keyword, Qt::CaseInsensitive)))
            matching.append(a);
    QJsonArray groups;
    QString day;
    QJsonArray current;
    // Closes the current date group. It adds nothing when the group is empty and always resets it,
    // so the first call, before any article, is harmless.
    auto flush = [&] {
        if (!current.isEmpty())
            groups.append(QJsonObject{{"date", day}, {"article_list", current}});
        current = QJsonArray();
    };
    // Paging counts articles, not groups. With no keyword, page 1 holds 3101, 3102 and 5101 under
    // 12-12, then 3103 and 3104 under 12-11, then 6101 under 12-10. A date that runs over two
    // pages appears as a group on each.
    for (int i = (page - 1) * kArticlesPerPage; i < matching.size() && i < page * kArticlesPerPage; ++i) {
        const MyArt &a = matching.at(i);
        if (QString::fromLatin1(a.date) != day) {
            flush();
            day = QString::fromLatin1(a.date);
        }
        QJsonObject o{{"id", a.id},
                      {"title", QString::fromUtf8(a.title)},
                      {"description", QString::fromUtf8(a.desc)},
                      {"url", base + "/page/article/" + QString::number(a.id)},
                      {"create_time", QString::fromLatin1(a.date) + " 09:00:00"},
                      {"view_count", a.views},
                      {"author_recommend", a.star},
                      {"share", QJsonObject{{"title", QString::fromUtf8(a.title)},
                                            {"desc", QString::fromUtf8(a.desc)},
                                            {"url", base + "/page/article/" + QString::number(a.id)}}}};
        if (a.magazine)
            o.insert("magazine", QJsonObject{{"id", a.magazine}, {"title", magazineTitle(s, a.magazine)}});
        // Testing the first character tells an empty source string apart from a named one.
        if (*a.source)
            o.insert("source_magazine", QJsonObject{{"id", 2900 + a.id % 7}, {"title", QString::fromUtf8(a.source)}});
        current.append(o);
    }
    // Without this final flush, the last date group on the page would be lost.
    flush();
    QJsonArray actions;
    for (const char *rel : {"article.author_recommend", "article.author_not_recommend", "article.delete",
                            "article.add_to_magazine", "article.share", "article.edit_prepare",
                            "magazine.user_magazine_list"})
        actions.append(action(base, QString::fromLatin1(rel), "POST"));
    QJsonObject data{{"list", groups}, {"actions", actions},
                     {"user", user(s, int(articles().size() - s.deletedArticles.size()))}};
    // The next link carries the keyword, percent-encoded, so the next page filters the same way.
    if (page * kArticlesPerPage < matching.size()) {
        QString query = "?page=" + QString::number(page + 1);
        if (!keyword.isEmpty())
            query += "&keyword=" + QString::fromLatin1(QUrl::toPercentEncoding(keyword));
        data.insert("next_page", action(base, "my.article", "GET", query));
    }
    // The not-found message is sent only for a keyword search with nothing on this page. An empty
    // list without a keyword comes back silent.
    const QString info = groups.isEmpty() && !keyword.isEmpty() ? QStringLiteral("没有找到相关文章") : QString();
    return reply(data, 1, info);
}
}

QUIV_DEV_ROUTES(mymagazines)
{
    // The server is captured by pointer, so baseUrl is read on every request instead of once at
    // registration.
    TestServer *server_ = &server;
    auto s = std::make_shared<State>();
    server.setHandler(QStringLiteral("/api.php/my/magazine"),
                      [s, server_](const TestRequest &r) { return myMagazines(*s, server_->baseUrl(), r); });
    server.setHandler(QStringLiteral("/api.php/my/article"),
                      [s, server_](const TestRequest &r) { return myArticles(*s, server_->baseUrl(), r); });
    server.setHandler(QStringLiteral("/api.php/magazine/edit_config"), [s, server_](const TestRequest &r) {
        // Returns the magazine with its edit action, or API status 0 when the id is not in the
        // current list.
        const int id = value(r, "id").toInt();
        for (const MyMag &m : s->magazines)
            if (m.id == id)
                return reply(QJsonObject{{"magazine", magazineJson(server_->baseUrl(), m)},
                                         {"actions", QJsonArray{action(server_->baseUrl(), "magazine.edit", "POST")}}});
        return reply(QJsonObject(), 0, QStringLiteral("荟页不存在或已删除"));
    });
    server.setHandler(QStringLiteral("/api.php/magazine/edit"), [s](const TestRequest &r) {
        const QString title = value(r, "title");
        // A whitespace-only title is refused. The 20-character limit counts UTF-16 units.
        if (title.trimmed().isEmpty())
            return reply(QJsonObject(), 0, QStringLiteral("标题不能为空"));
        if (title.size() > 20)
            return reply(QJsonObject(), 0, QStringLiteral("标题不能超过20个字"));
        for (MyMag &m : s->magazines)
            if (m.id == value(r, "id").toInt()) {
                m.title = title;
                m.desc = value(r, "description");
                m.picture = m.picture || !value(r, "img_id").isEmpty();
                return reply(QJsonObject{{"id", m.id}, {"title", m.title}}, 1, QString());
            }
        return reply(QJsonObject(), 0, QStringLiteral("荟页不存在或已删除"));
    });
    server.setHandler(QStringLiteral("/api.php/magazine/delete"), [s](const TestRequest &r) {
        const int id = value(r, "id").toInt();
        // Magazine 2001 is refused before the lookup, so it can never leave the list.
        if (id == 2001)
            return reply(QJsonObject(), 0, QStringLiteral("默认荟页不能删除"));
        for (int i = 0; i < s->magazines.size(); ++i)
            if (s->magazines.at(i).id == id) {
                // Removing a magazine moves the later ones forward, which changes which magazines
                // fall on each page.
                s->magazines.removeAt(i);
                return reply(QJsonObject(), 1, QStringLiteral("删除成功"));
            }
        return reply(QJsonObject(), 0, QStringLiteral("荟页不存在或已删除"));
    });
    // Every article delete succeeds, as before; the user's list forgets the article.
    server.setHandler(QStringLiteral("/api.php/article/delete"), [s](const TestRequest &r) {
        // Any id is recorded, including 0 for a missing or non-numeric value.
        s->deletedArticles.insert(value(r, "id").toInt());
        return reply(QJsonObject(), 1, QStringLiteral("删除成功"));
    });
}
