// Comments of the fixture articles (several pages, kept in memory so adding and deleting
// show), the special topics' contribution answer, and an article.detail that offers every
// action of the article screen. Installed after the pages' routes, whose detail it extends.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace {
// Fixture article ids run from kFirstId to kFirstId + 3, one per entry of kArticles; articleDetail
// and commentAdd both test against that range.
constexpr int kFirstId = 101;
// Comments per page, so the first article's 23 comments span pages 1 to 3, with the third page
// holding 3.
constexpr int kPageSize = 10;
// Comments whose user_id equals kMe are the only ones commentDelete will remove.
constexpr int kMe = 1001; // the development account

// Fixed text for one article screen; entry i of kArticles is article id kFirstId + i.
struct Article {
    const char *title;
    const char *magazine;
    const char *author;
    const char *desc;
};
const Article kArticles[] = {
    {"城市里的慢生活：周末去菜市场", "生活家", "林小满", "菜市场是一座城市最有烟火气的地方。"},
    {"一杯手冲咖啡的十个细节", "咖啡笔记", "周一杯", "水温、研磨度、粉水比，是手冲咖啡绕不开的三件事。"},
    {"徒步川西：在海拔四千米看日出", "在路上", "远山", "凌晨四点出发，头灯照着脚下的碎石路。"},
    {"读书札记：《人间草木》里的四季", "书房一角", "苏拾", "汪曾祺写草木，从不写得很满。"},
};

// Nicknames for seeded comments by others, picked by n % 8 to match the user ids 2000 to 2007
// chosen in seed.
const char *kPeople[] = {"小鹿乱撞", "阿禾", "晚风", "老周", "一颗柠檬", "山川", "拾光者", "豆豆妈"};
// Seeded comment texts, picked by (n + a) % 11 so each article's list starts at a different text.
const char *kSayings[] = {
    "写得真好，周末也想去菜市场逛逛 [微笑]",
    "收藏了，慢慢看。",
    "第三段太有画面感了，好像闻到了豆浆的香味😊",
    "我家楼下的菜市场也是这样，早上六点就很热闹，卖菜的阿姨会多送一把葱，买豆腐的大叔会跟你聊上半天家常，这种烟火气是超市给不了的。",
    "[强][强][呲牙]",
    "已转给家里人看了",
    "作者的文字很温柔 😊",
    "期待下一篇！",
    "有同感，生活还是要慢下来。",
    "打卡 [呲牙]",
    "这个角度以前没想过，学到了。",
};

// Builds the absolute origin used in every href and image src from the request's Host header, so
// links lead back to the address the client used; a fixed local host stands in when the header is
// absent.
QString base(const TestRequest &req)
{
    const QByteArray host = req.header("Host");
    return QStringLiteral("http://") + QString::fromLatin1(host.isEmpty() ? QByteArray("127.0.0.1:8642") : host);
}

// Reads a parameter whether it came as a form field or in the query.
QString param(const TestRequest &req, const QString &key)
{
    // A non-empty form field wins; an empty one falls through to the query, so an empty form field
    // cannot hide a query value.
    const QString form = req.formValue(key);
    return form.isEmpty() ? req.queryValue(key) : form;
}

// Turns a dotted rel into an action object; for example "article.comment_add" becomes
// <base>/api.php/article/comment_add with method POST.
QJsonObject action(const QString &b, const QString &rel, const QString &query = QString())
{
    // Reads are GET, writes POST, as in the launch document.
    static const QStringList reads{"article.comments", "article.label_article", "magazine.user_magazine_list",
                                   "special.allow_commit_list"};
    QString path = rel;
    // Every dot becomes a slash, so a rel with more dots gives more path segments.
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    QString href = b + QStringLiteral("/api.php/") + path;
    if (!query.isEmpty())
        href += QLatin1Char('?') + query;
    // Only the four rels in reads answer GET; every other rel is POST.
    return QJsonObject{{"rel", rel}, {"method", reads.contains(rel) ? "GET" : "POST"}, {"href", href}};
}

// The avatar src carries the user id, so the image route draws a distinct, stable picture per
// user.
QJsonObject user(const QString &b, int id, const QString &nickname)
{
    return QJsonObject{{"id", id}, {"nickname", nickname},
                       {"img_info", QJsonObject{{"src", b + QStringLiteral("/img/user%1.png?w=52&h=52").arg(id)}, {"file_id", 0}}}};
}

// Comments per article, newest first; the last article has none.
struct Store {
    // Keyed by article id; value() on an absent key returns an empty list, which is how the fourth
    // article reads as having no comments.
    QMap<int, QList<QJsonObject>> byArticle;
    // One counter shared by seeding and commentAdd, so comment ids stay unique across all
    // articles; commentDelete relies on that, as it looks a comment up by id alone.
    int nextId = 9000;
    // Checked by seed so the fixture comments are built only once.
    bool seeded = false;
};
// Function-local static: built on first use and kept for the whole process, so added and deleted
// comments persist across requests.
Store &store()
{
    static Store s;
    return s;
}

// Runs on the first call of any comment route; the base address of that first request is baked
// into the seeded avatar srcs.
void seed(const QString &b)
{
    Store &s = store();
    if (s.seeded)
        return;
    s.seeded = true;
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 30));
    for (int a = 0; a < 3; ++a) {
        const int id = kFirstId + a;
        // The first three articles get 23, 4 and 12 comments; the fourth never gets an entry here.
        const int count = a == 0 ? 23 : (a == 1 ? 4 : 12);
        QList<QJsonObject> list;
        for (int n = 0; n < count; ++n) {
            // Positions 2 and 15 belong to the development account, giving delete something to act
            // on; only the first article is long enough to reach position 15.
            const bool mine = n == 2 || n == 15;
            const int uid = mine ? kMe : 2000 + (n % 8);
            const QString nick = mine ? QStringLiteral("开发用户") : QString::fromUtf8(kPeople[n % 8]);
            // Each position sits 2700 s (45 minutes) and each article 600 s earlier than start, so
            // lists read newest first; for example article 0 at n = 3 is 8100 s before start.
            list.append(QJsonObject{{"id", s.nextId++}, {"user_id", uid}, {"status", 1},
                                    {"content", QString::fromUtf8(kSayings[(n + a) % 11])},
                                    {"create_time", start.addSecs(-n * 2700 - a * 600).toString("yyyy-MM-dd HH:mm:ss")},
                                    {"user", user(b, uid, nick)}});
        }
        s.byArticle.insert(id, list);
    }
}

QJsonArray commentActions(const QString &b)
{
    return QJsonArray{action(b, "article.comment_add"), action(b, "article.comment_delete")};
}

TestReply comments(const TestRequest &req)
{
    const QString b = base(req);
    seed(b);
    const int id = req.queryValue("id").toInt();
    // A missing or non-numeric page parses as 0 and is raised to 1.
    const int page = std::max(1, req.queryValue("page").toInt());
    const QList<QJsonObject> all = store().byArticle.value(id);
    QJsonArray rows;
    // Takes the half-open range [(page-1)*10, min(size, page*10)); page 3 of 23 gives indices 20
    // to 22, and a page past the end gives no rows.
    for (int i = (page - 1) * kPageSize; i < std::min<int>(all.size(), page * kPageSize); ++i)
        rows.append(all[i]);
    QJsonObject data{{"comment_list", rows}, {"actions", commentActions(b)}};
    // next_page is offered only while comments remain past this page: with 23, page 2 has one (20
    // < 23) and page 3 does not (30 >= 23).
    if (page * kPageSize < all.size())
        data.insert("next_page", action(b, "article.comments", QStringLiteral("page=%1").arg(page + 1)));
    return TestReply::json(envelope(data));
}

TestReply commentAdd(const TestRequest &req)
{
    const QString b = base(req);
    seed(b);
    const int id = param(req, "id").toInt();
    const QString content = param(req, "content");
    // Checks run in this order: blank content, then more than 500 UTF-16 units, then the article
    // range, so a blank comment on an unknown article gets the blank-content refusal.
    if (content.trimmed().isEmpty())
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("评论内容不能为空")));
    if (content.size() > 500)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("评论不能超过500字")));
    if (id < kFirstId || id >= kFirstId + 4)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("文章不存在")));
    Store &s = store();
    // prepend keeps newest first; operator[] creates the list for the fourth article on its first
    // comment.
    s.byArticle[id].prepend(QJsonObject{{"id", s.nextId++}, {"user_id", kMe}, {"status", 1}, {"content", content},
                                        {"create_time", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
                                        {"user", user(b, kMe, QStringLiteral("开发用户"))}});
    // The success reply carries no data; the new comment appears when the client fetches the
    // comments again.
    return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("评论成功")));
}

TestReply commentDelete(const TestRequest &req)
{
    seed(base(req));
    const int cid = param(req, "id").toInt();
    // The request names only the comment id, so every article's list is searched and the first
    // match decides.
    for (auto it = store().byArticle.begin(); it != store().byArticle.end(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if ((*it)[i].value("id").toInt() == cid) {
                // Ownership is tested only after a match, so an unknown id gets the "no longer
                // exists" answer while another user's comment is refused and kept.
                if ((*it)[i].value("user_id").toInt() != kMe)
                    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("只能删除自己的评论")));
                // Returning straight after removeAt keeps the loop from running on over the
                // shifted list.
                it->removeAt(i);
                return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("删除成功")));
            }
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("评论已不存在")));
}

TestReply specialCommit(const TestRequest &req)
{
    // Holds no state: topic 504 is always refused and any non-empty article_id is accepted.
    const int topic = param(req, "id").toInt();
    if (topic == 504)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该专题暂停投稿")));
    if (param(req, "article_id").isEmpty())
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("文章不存在")));
    return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("投稿成功，等待专题审核")));
}

TestReply articleDetail(const TestRequest &req)
{
    const int id = req.queryValue("id").toInt();
    const int i = id - kFirstId;
    // Ids outside 101 to 104, including a missing id that parses as 0, get the "deleted by the
    // author" answer.
    if (i < 0 || i >= 4)
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("这篇文章已被作者删除")));
    const Article &a = kArticles[i];
    const QString b = base(req);
    // Flags vary by index so each article shows a different screen state: index 2 is liked, index
    // 1 is recommended and its magazine subscribed.
    QJsonObject article{{"id", id}, {"title", QString::fromUtf8(a.title)},
                        {"url", b + QStringLiteral("/pages/article/%1.html").arg(id)},
                        {"is_like", i == 2 ? 1 : 0}, {"is_recommend", i == 1 ? 1 : 0},
                        {"user", user(b, 300 + i, QString::fromUtf8(a.author))}};
    // Only even indexes, ids 101 and 103, get a read_url.
    if (i % 2 == 0)
        article.insert("read_url", b + QStringLiteral("/pages/read/%1.html").arg(id));
    QJsonObject data{
        {"article", article},
        {"magazine", QJsonObject{{"id", 200 + i}, {"title", QString::fromUtf8(a.magazine)}, {"is_subscribed", i == 1 ? 1 : 0}}},
        {"user", user(b, 300 + i, QString::fromUtf8(a.author))},
        {"share", QJsonObject{{"title", QString::fromUtf8(a.title)}, {"desc", QString::fromUtf8(a.desc)},
                              {"url", b + QStringLiteral("/pages/article/%1.html").arg(id)}, {"picUrl", ""}}},
    };
    // Only index 2 carries a source magazine and source user.
    if (i == 2) {
        data.insert("source_magazine", QJsonObject{{"id", 250}, {"title", QStringLiteral("山野来信")}});
        data.insert("source_user", QJsonObject{{"id", 350}, {"nickname", QStringLiteral("背包客阿遥")}});
    }
    QJsonArray labels;
    // Index 3 gets no names, so its label array is present but empty.
    const QStringList names = i == 3 ? QStringList()
                                     : QStringList{QStringLiteral("生活"), QStringLiteral("城市漫步"),
                                                   QStringLiteral("周末去哪儿"), QStringLiteral("慢生活方式")};
    for (int n = 0; n < names.size(); ++n)
        labels.append(QJsonObject{{"id", 400 + n}, {"name", names[n]}});
    data.insert("label", labels);
    QJsonArray actions;
    // Each rel takes its method from action(): the four read rels are GET, the rest POST.
    for (const char *rel : {"article.comments", "article.label_article", "article.log_access", "article.like",
                            "article.unlike", "article.comment_add", "article.share", "article.report",
                            "article.recommend", "magazine.user_magazine_list", "article.add_to_magazine",
                            "magazine.subscribe", "special.allow_commit_list", "special.commit"})
        actions.append(action(b, QString::fromLatin1(rel)));
    data.insert("actions", actions);
    return TestReply::json(envelope(data));
}
}

// Named after "pages" so that its article.detail replaces that one.
QUIV_DEV_ROUTES(pages_comments)
{
    // These handlers use only this file's in-memory store and fixed tables.
    server.setHandler(QStringLiteral("/api.php/article/detail"), articleDetail);
    server.setHandler(QStringLiteral("/api.php/article/comments"), comments);
    server.setHandler(QStringLiteral("/api.php/article/comment_add"), commentAdd);
    server.setHandler(QStringLiteral("/api.php/article/comment_delete"), commentDelete);
    server.setHandler(QStringLiteral("/api.php/special/commit"), specialCommit);
}
