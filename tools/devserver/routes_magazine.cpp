// Magazines of the development world: the detail answer and the category lists
// depend on the magazine and category asked for, so they are computed here.
// Magazines 2001 and 2004 belong to the signed-in development user (1001);
// 2002 and 2003 to other users (2003 has no categories yet).
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {
struct Art {
    int id;
    const char *title;
    const char *desc;   // "" none
    const char *source; // "" none
    const char *time;
    int views;
    int star;
};
struct Cat {
    int id;
    const char *name;
    QList<Art> articles;
};
struct Mag {
    int id;
    int owner;
    const char *owner_name;
    const char *title;
    const char *desc;
    int subscribers;
    int subscribed;
    QList<Cat> cats;
};

const QList<Mag> &world()
{
    static const QList<Mag> w = {
        {2001, 1001, "开发用户", "开发者的读书笔记", "记录每天读到的好文章，技术、阅读与生活。", 128, 0,
         {{301, "科技前沿",
           {{3101, "新一代芯片如何改变我们的手机", "值得一读的深度分析", "", "2026-12-12 09:30:00", 1520, 1},
            {3102, "开源社区十年：从边缘到主流的变迁与未来的机会", "", "硅谷观察", "2026-12-12 08:10:00", 860, 0},
            {3103, "一文读懂大模型的推理成本", "写得很清楚", "硅谷观察", "2026-12-11 21:45:00", 2301, 0},
            {3104, "量子计算离我们还有多远", "", "", "2026-12-11 10:00:00", 432, 0},
            {3105, "卫星互联网的商业逻辑", "", "", "2026-12-08 16:20:00", 301, 0},
            {3106, "数据库的下一个十年", "推荐给后端同学", "", "2026-12-08 09:05:00", 977, 1}}},
          {302, "读书笔记",
           {{3201, "《百年孤独》里的时间", "重读的感受", "", "2026-12-10 22:00:00", 640, 0},
            {3202, "如何坚持每天阅读一小时", "", "阅读者", "2026-12-09 07:30:00", 1890, 0}}},
          {303, "旅行", {{3301, "冬天去哈尔滨要准备什么", "", "", "2026-12-05 12:00:00", 210, 0}}}}},
        {2002, 1002, "城市漫游者", "城市漫游指南", "走街串巷，发现城市里被忽略的角落。", 3560, 0,
         {{401, "城市故事",
           {{4101, "老城区的一百种早餐", "清晨的烟火气", "", "2026-12-12 07:00:00", 5210, 1},
            {4102, "地铁末班车上的人们", "", "", "2026-12-11 23:40:00", 3120, 0},
            {4103, "一条街道的三十年", "", "城市记忆", "2026-12-10 18:00:00", 2750, 0},
            {4104, "旧书店还能撑多久", "", "", "2026-12-09 14:30:00", 1600, 0},
            {4105, "夜市里的手艺人", "很温暖的故事", "", "2026-12-07 20:15:00", 990, 0}}},
          {402, "美食",
           {{4201, "一碗牛肉面的讲究", "", "", "2026-12-11 11:11:00", 4300, 0},
            {4202, "在家做出餐厅味道的红烧肉，关键在于火候与耐心的平衡", "", "", "2026-12-10 17:45:00", 2100, 0},
            {4203, "南北方饺子的区别", "", "", "2026-12-06 12:30:00", 870, 0}}}}},
        {2003, 1003, "新手作者", "刚刚创建的荟页", "", 0, 0, {}},
        {2004, 1001, "开发用户", "随手收藏", "", 3, 0,
         {{501, "未分类", {{5101, "今天看到的一篇好文章", "", "", "2026-12-12 13:00:00", 12, 0}}}}},
    };
    return w;
}

QJsonObject action(const QString &base, const QString &rel, const char *method)
{
    return QJsonObject{{"rel", rel}, {"method", QString::fromLatin1(method)},
                       {"href", base + "/api.php/" + QString(rel).replace('.', '/')}};
}

QJsonObject article(const QString &base, const Art &a, const Mag &m)
{
    QJsonObject o{{"id", a.id},
                  {"title", QString::fromUtf8(a.title)},
                  {"description", QString::fromUtf8(a.desc)},
                  {"url", base + "/page/article/" + QString::number(a.id)},
                  {"create_time", QString::fromLatin1(a.time)},
                  {"view_count", a.views},
                  {"like_count", a.views / 20},
                  {"author_recommend", a.star},
                  {"magazine_id", m.id},
                  {"magazine", QJsonObject{{"id", m.id}, {"title", QString::fromUtf8(m.title)}}},
                  {"share", QJsonObject{{"title", QString::fromUtf8(a.title)},
                                        {"desc", QString::fromUtf8(a.desc)},
                                        {"url", base + "/page/article/" + QString::number(a.id)},
                                        {"picUrl", base + "/img/article" + QString::number(a.id) + ".png?w=200&h=200"}}}};
    if (*a.source)
        o.insert("source_magazine", QJsonObject{{"id", 2900 + a.id % 7}, {"title", QString::fromUtf8(a.source)}});
    return o;
}

const Mag *findMag(int id)
{
    for (const Mag &m : world())
        if (m.id == id)
            return &m;
    // Magazines named by the feeds and lists elsewhere in the fixture world: another user's
    // magazine with the same content. Ids from 9000 on stay unknown, for the refusal.
    static QHash<int, Mag> others;
    if (id <= 0 || id >= 9000)
        return nullptr;
    auto it = others.find(id);
    if (it == others.end()) {
        // 2005–2099 are more of the development user's own (the my-magazines tab lists them).
        Mag m = *findMag(id > 2004 && id < 2100 ? 2001 : 2002);
        m.id = id;
        it = others.insert(id, m);
    }
    return &it.value();
}

QJsonArray rowActions(const QString &base)
{
    QJsonArray a;
    for (const char *rel : {"article.author_recommend", "article.author_not_recommend", "article.delete",
                            "article.add_to_magazine", "article.share", "article.report", "article.edit_prepare",
                            "magazine.user_magazine_list", "article.like", "article.unlike"})
        a.append(action(base, QString::fromLatin1(rel), "POST"));
    return a;
}

TestReply envelopeReply(const QJsonValue &data, int apiStatus = 1, const QString &info = QString())
{
    return TestReply::json(envelope(data, 1, apiStatus, info));
}

TestReply detail(TestServer &server, const TestRequest &req)
{
    const QString base = server.baseUrl();
    const QString idText = req.queryValue("id").isEmpty() ? req.formValue("id") : req.queryValue("id");
    const Mag *m = findMag(idText.toInt());
    if (!m)
        return envelopeReply(QJsonObject(), 0, QStringLiteral("荟页不存在或已删除"));
    int total = 0;
    QJsonArray groups;
    for (const Cat &c : m->cats) {
        QJsonArray list;
        for (int i = 0; i < c.articles.size() && i < 3; ++i)
            list.append(article(base, c.articles.at(i), *m));
        if (c.articles.size() > 3)
            list.append(QJsonObject()); // the expand row
        total += c.articles.size();
        groups.append(QJsonObject{{"id", c.id}, {"name", QString::fromUtf8(c.name)},
                                  {"article_count", int(c.articles.size())}, {"article_list", list}});
    }
    QJsonArray actions = rowActions(base);
    for (const char *rel : {"magazine.subscribe", "magazine.unsubscribe", "magazine.share", "magazine.report",
                            "magazine.subscribe_user", "magazine.category_article", "magazine.edit_config"})
        actions.append(action(base, QString::fromLatin1(rel), "POST"));
    const QString title = QString::fromUtf8(m->title);
    const QJsonObject data{
        {"magazine", QJsonObject{{"id", m->id}, {"title", title}, {"description", QString::fromUtf8(m->desc)},
                                 {"img_info", QJsonObject{{"src", base + "/img/cover" + QString::number(m->id) + ".png?w=240&h=240"}}},
                                 {"subscribe_count", m->subscribers}, {"article_count", total},
                                 {"is_subscribed", m->subscribed}, {"user_id", m->owner}}},
        {"user", QJsonObject{{"id", m->owner}, {"nickname", QString::fromUtf8(m->owner_name)}}},
        {"article_group", groups},
        {"actions", actions},
        {"share", QJsonObject{{"title", title}, {"desc", QString::fromUtf8(m->desc)},
                              {"url", base + "/page/magazine/" + QString::number(m->id)},
                              {"picUrl", base + "/img/cover" + QString::number(m->id) + ".png?w=200&h=200"}}}};
    return envelopeReply(data);
}

TestReply categoryArticles(TestServer &server, const TestRequest &req)
{
    const QString base = server.baseUrl();
    auto value = [&req](const char *k) {
        const QString q = req.queryValue(QString::fromLatin1(k));
        return q.isEmpty() ? req.formValue(QString::fromLatin1(k)) : q;
    };
    const Mag *m = findMag(value("id").toInt());
    if (!m)
        return envelopeReply(QJsonObject(), 0, QStringLiteral("荟页不存在或已删除"));
    QJsonArray groups;
    for (const Cat &c : m->cats) {
        if (c.id != value("category").toInt())
            continue;
        QString day;
        QJsonArray current;
        auto flush = [&] {
            if (!current.isEmpty())
                groups.append(QJsonObject{{"date", day}, {"article_list", current}});
            current = QJsonArray();
        };
        for (const Art &a : c.articles) {
            const QString d = QString::fromLatin1(a.time).left(10);
            if (d != day) {
                flush();
                day = d;
            }
            current.append(article(base, a, *m));
        }
        flush();
    }
    return envelopeReply(QJsonObject{{"list", groups}, {"actions", rowActions(base)}});
}
}

QUIV_DEV_ROUTES(magazine)
{
    TestServer *s = &server;
    server.setHandler(QStringLiteral("/api.php/magazine/detail"), [s](const TestRequest &r) { return detail(*s, r); });
    server.setHandler(QStringLiteral("/api.php/magazine/category_article"),
                      [s](const TestRequest &r) { return categoryArticles(*s, r); });
    // The second magazine already holds every article offered to it.
    server.setHandler(QStringLiteral("/api.php/article/add_to_magazine"), [](const TestRequest &r) {
        if (r.formValue(QStringLiteral("magazine")) == QLatin1String("2004"))
            return envelopeReply(QJsonObject(), 0, QStringLiteral("该文章已在此荟页中"));
        return envelopeReply(QJsonObject(), 1, QStringLiteral("收入成功"));
    });
}
