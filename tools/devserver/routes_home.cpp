// The home tab of the development service: the recommend feed (banner, special tiles,
// four pages of articles), the column feed (by the chosen columns, with the
// "猜你喜欢" strip until it is closed), the column list and the column chooser.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace {
struct Column {
    int id;
    const char *name;
    bool isDefault;
};
const Column kColumns[] = {{1, "科技", true},  {2, "财经", true}, {3, "文化", true}, {4, "旅行", false},
                           {5, "美食", false}, {6, "设计", false}, {7, "读书", false}, {8, "摄影", false},
                           {9, "健康", false}, {10, "职场", false}};

const char *kTitles[] = {
    "一位老编辑的三十年：纸张、排版与读者之间的距离",
    "周末去哪儿｜城市边缘的五座小众博物馆",
    "为什么我们越来越难读完一本书？",
    "手冲咖啡入门：从磨豆到萃取的七个细节",
    "在云南的雨季里，慢慢走完一条老茶马古道",
    "一张图看懂今年的消费电子新品",
    "设计师的工作台：十件让人效率翻倍的小工具",
    "家常菜里的时间：一锅红烧肉要炖多久才算刚好",
    "从零开始学摄影：光线比器材更重要",
    "远程办公两年后，我总结出的五条经验",
    "这座小城的早餐，值得你专程坐一趟绿皮车",
    "读《百年孤独》之前，你可以先知道这些",
};
const char *kNicknames[] = {"林间小鹿", "阿木", "慢半拍的猫", "周末编辑部", "山那边", "橘子汽水"};
const char *kMagazines[] = {"午后阅读", "城市漫游指南", "厨房日记", "科技早知道", "光影笔记", "职场充电站"};
const char *kTags[] = {"原创", "热门", "", "精选", "", ""};
const char *kDescriptions[] = {"值得收藏的一篇，作者写得很真诚。", "", "推荐给每一个爱读书的人。", "", "",
                               "图片很美，文字也很克制。"};

QString img(const QString &base, const QString &name, int w, int h)
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

QJsonObject article(const QString &base, int id)
{
    const int k = id % 12;
    // Times spread from a few minutes to several days back.
    const qint64 ago = qint64(id % 7) * 1800 + qint64((id % 100) / 7) * 5400 + 90;
    const QString created = QDateTime::currentDateTime().addSecs(-ago).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QJsonObject a{{"id", id},
                  {"title", QString::fromUtf8(kTitles[k])},
                  {"url", QStringLiteral("%1/article/%2").arg(base).arg(id)},
                  {"view_count", 120 + id * 37 % 2000},
                  {"like_count", id * 13 % 300},
                  {"create_time", created},
                  {"tag", QString::fromUtf8(kTags[id % 6])},
                  {"description", QString::fromUtf8(kDescriptions[id % 6])},
                  {"user", QJsonObject{{"id", 100 + id % 6},
                                       {"nickname", QString::fromUtf8(kNicknames[id % 6])},
                                       {"title", id % 3 == 0 ? 1 : 0},
                                       {"img_info", QJsonObject{{"src", img(base, QStringLiteral("u%1").arg(id % 6), 80, 80)}}}}},
                  {"magazine", QJsonObject{{"id", 500 + id % 6}, {"title", QString::fromUtf8(kMagazines[id % 6])}}}};
    if (id % 3 != 2)
        a.insert("img_url", img(base, QStringLiteral("a%1").arg(id), 240, 188));
    return a;
}

QJsonObject suggestRow(const QString &base)
{
    QJsonArray list;
    for (int i = 0; i < 3; ++i)
        list.append(QJsonObject{{"id", 500 + i},
                                {"title", QString::fromUtf8(kMagazines[i])},
                                {"img_info", QJsonObject{{"src", img(base, QStringLiteral("m%1").arg(i), 200, 200)}}}});
    return QJsonObject{{"id", 0}, {"_type", "suguest_magazine"}, {"list", list}};
}

QJsonObject action(const QString &base, const QString &rel, const QString &method = QStringLiteral("GET"),
                   const QString &query = QString())
{
    QString href = base + QStringLiteral("/api.php/") + QString(rel).replace('.', '/');
    if (!query.isEmpty())
        href += QLatin1Char('?') + query;
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", href}};
}

QJsonArray columnsJson(const QString &base)
{
    QJsonArray out;
    for (const Column &c : kColumns)
        out.append(QJsonObject{{"id", c.id},
                               {"name", QString::fromUtf8(c.name)},
                               {"is_default", c.isDefault},
                               {"img_info", QJsonObject{{"src", img(base, QString::fromUtf8(c.name), 160, 160)}}}});
    return out;
}

int pageOf(const TestRequest &req)
{
    return qBound(1, req.queryValue(QStringLiteral("page")).toInt() ?: 1, 99);
}
}

QUIV_DEV_ROUTES(home)
{
    TestServer *s = &server;
    const int kLastPage = 4;

    server.setHandler(QStringLiteral("/api.php/home/home"), [s, kLastPage](const TestRequest &req) {
        const QString base = s->baseUrl();
        const int page = pageOf(req);
        QJsonArray articles;
        for (int i = 0; i < 10; ++i)
            articles.append(article(base, page * 100 + i));
        QJsonObject data{{"article_list", articles},
                         {"actions", QJsonArray{action(base, "special.detail"), action(base, "special.recommend")}}};
        if (page < kLastPage)
            data.insert("next_page", action(base, "home.home", "GET", QStringLiteral("page=%1").arg(page + 1)));
        if (page == 1) {
            data.insert("ad_list",
                        QJsonArray{QJsonObject{{"id", 1}, {"name", "年度好书"},
                                               {"img_info", QJsonObject{{"src", img(base, "年度好书", 640, 260)}}},
                                               {"action", action(base, "magazine.detail", "GET", "id=501")}},
                                   QJsonObject{{"id", 2}, {"name", "春日出行"},
                                               {"img_info", QJsonObject{{"src", img(base, "春日出行", 640, 260)}}},
                                               {"action", action(base, "article.detail", "GET", "id=103")}},
                                   QJsonObject{{"id", 3}, {"name", "咖啡专题"},
                                               {"img_info", QJsonObject{{"src", img(base, "咖啡专题", 640, 260)}}},
                                               {"action", action(base, "special.detail", "GET", "id=31")}}});
            QJsonArray specials;
            const char *names[] = {"城市漫步", "一人食", "胶片时代"};
            for (int i = 0; i < 3; ++i)
                specials.append(QJsonObject{{"id", 31 + i}, {"name", QString::fromUtf8(names[i])},
                                            {"img_info", QJsonObject{{"src", img(base, QString::fromUtf8(names[i]), 200, 200)}}}});
            data.insert("recommend_special", specials);
        }
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/home/category_article"), [s](const TestRequest &req) {
        const QString base = s->baseUrl();
        const int page = pageOf(req);
        QString chosen = req.queryValue(QStringLiteral("category"));
        if (chosen.isEmpty())
            chosen = req.formValue(QStringLiteral("category"));
        // A choice of only "摄影" has nothing yet: an empty column feed.
        if (chosen == QLatin1String("8"))
            return TestReply::json(envelope(QJsonObject{{"article_list", QJsonArray()},
                                                        {"actions", QJsonArray{action(base, "my.category")}}}));
        int seed = 0;
        for (const QString &part : chosen.split(',', Qt::SkipEmptyParts))
            seed += part.toInt();
        QJsonArray articles;
        for (int i = 0; i < 8; ++i) {
            if (page == 1 && i == 3 && req.queryValue(QStringLiteral("close_guess")) != QLatin1String("1"))
                articles.append(suggestRow(base));
            articles.append(article(base, 2000 + seed * 50 + page * 10 + i));
        }
        QJsonObject data{{"article_list", articles}, {"actions", QJsonArray{action(base, "my.category")}}};
        if (page < 3) {
            QString next = QStringLiteral("page=%1").arg(page + 1);
            if (!chosen.isEmpty())
                next += QStringLiteral("&category=") + chosen;
            data.insert("next_page", action(base, "home.category_article", "GET", next));
        }
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/my/category"), [s](const TestRequest &) {
        const QString base = s->baseUrl();
        const QJsonArray all = columnsJson(base);
        QJsonArray mine;
        for (int i = 0; i < 4; ++i)
            mine.append(all.at(i));
        return TestReply::json(envelope(QJsonObject{
            {"category", all}, {"my_category", mine}, {"actions", QJsonArray{action(base, "my.category_edit", "POST")}}}));
    });

    server.setHandler(QStringLiteral("/api.php/my/category_edit"), [](const TestRequest &req) {
        const QStringList ids = req.formValue(QStringLiteral("ids")).split(',', Qt::SkipEmptyParts);
        if (ids.size() > 8)
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("最多选择8个栏目")));
        return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("栏目已保存")));
    });
}
