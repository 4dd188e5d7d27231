// Publishing in the development world: the form a link is prepared into, adding and editing
// an article, and creating a magazine. The answers depend on the request (the link, the
// chosen magazine and category, the new title), and magazines created here show up in later
// forms while the service runs.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QUrl>

namespace {
struct PublishWorld {
    QJsonArray magazines;
    int nextMagazineId = 3101;
    int nextArticleId = 8801;
};

PublishWorld &world(const QString &base)
{
    static PublishWorld w;
    static bool filled = false;
    if (!filled) {
        filled = true;
        const QList<QPair<int, QString>> own{{3001, QStringLiteral("周末读书笔记")},
                                             {3002, QStringLiteral("科技前沿观察")},
                                             {3003, QStringLiteral("城市慢生活")}};
        for (const auto &m : own)
            w.magazines.append(QJsonObject{
                {"id", m.first},
                {"title", m.second},
                {"img_info", QJsonObject{{"src", base + QStringLiteral("/img/magazine-%1.png?w=160&h=160").arg(m.first)},
                                         {"file_id", 6000 + m.first}}}});
    }
    return w;
}

QJsonArray categories()
{
    const QStringList names{QStringLiteral("科技"), QStringLiteral("财经"), QStringLiteral("文化"),
                            QStringLiteral("旅行"), QStringLiteral("美食"), QStringLiteral("健康养生"),
                            QStringLiteral("教育"), QStringLiteral("体育"), QStringLiteral("娱乐八卦"),
                            QStringLiteral("摄影与设计")};
    QJsonArray out;
    for (int i = 0; i < names.size(); ++i)
        out.append(QJsonObject{{"id", 101 + i}, {"name", names[i]}});
    return out;
}

QJsonObject action(const QString &base, const QString &rel)
{
    return QJsonObject{{"rel", rel}, {"method", "POST"},
                       {"href", base + QStringLiteral("/api.php/") + QString(rel).replace('.', '/')}};
}

// A page title the service "found" for a link.
QString titleFor(const QUrl &url)
{
    const QString host = url.host();
    if (host.contains(QLatin1String("zhihu")))
        return QStringLiteral("如何在一年里读完五十本书？");
    if (host.contains(QLatin1String("36kr")))
        return QStringLiteral("国产芯片的下一个十年");
    if (host.contains(QLatin1String("douban")))
        return QStringLiteral("豆瓣年度读书榜单");
    return QStringLiteral("来自 %1 的文章").arg(host);
}

TestReply answer(const QJsonValue &data, int apiStatus = 1, const QString &info = QString())
{
    return TestReply::json(envelope(data, 1, apiStatus, info));
}
}

QUIV_DEV_ROUTES(publish)
{
    const QString base = server.baseUrl();
    world(base);

    server.setHandler(QStringLiteral("/api.php/article/add_prepare"), [base](const TestRequest &req) {
        const QString link = req.queryValue(QStringLiteral("url")).isEmpty() ? req.formValue(QStringLiteral("url"))
                                                                             : req.queryValue(QStringLiteral("url"));
        const QUrl url(link, QUrl::StrictMode);
        const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                         && !url.host().isEmpty();
        // A link that cannot be prepared: no web address, or a host the service cannot reach.
        if (!web || url.host().endsWith(QLatin1String(".invalid")) || url.host().contains(QLatin1String("unreachable")))
            return answer(QJsonObject(), 0, QStringLiteral("无法解析该链接，请换一个试试"));
        const QJsonObject content{
            {"title", titleFor(url)},
            {"url", link},
            {"img_info", QJsonObject{{"src", base + QStringLiteral("/img/link-%1.png?w=320&h=180").arg(url.host())},
                                     {"file_id", 7001}}}};
        return answer(QJsonObject{{"url_content", content},
                                  {"magazine_list", world(base).magazines},
                                  {"category_list", categories()},
                                  {"label_list", QJsonArray()},
                                  {"actions", QJsonArray{action(base, QStringLiteral("article.add"))}}});
    });

    server.setHandler(QStringLiteral("/api.php/article/add"), [base](const TestRequest &req) {
        const QString magazine = req.formValue(QStringLiteral("magazine"));
        const QString category = req.formValue(QStringLiteral("category"));
        if (magazine.isEmpty() || category.isEmpty())
            return answer(QJsonObject(), 0, QStringLiteral("请选择荟页和栏目"));
        const int id = world(base).nextArticleId++;
        return answer(QJsonObject{{"id", id},
                                  {"title", req.formValue(QStringLiteral("title"))},
                                  {"url", req.formValue(QStringLiteral("url"))},
                                  {"description", req.formValue(QStringLiteral("description"))},
                                  {"magazine_id", magazine.toLongLong()},
                                  {"category_id", category.toLongLong()}},
                      1, QStringLiteral("文章已收入荟页"));
    });

    server.setHandler(QStringLiteral("/api.php/article/edit_prepare"), [base](const TestRequest &req) {
        const QString id = req.queryValue(QStringLiteral("id")).isEmpty() ? req.formValue(QStringLiteral("id"))
                                                                         : req.queryValue(QStringLiteral("id"));
        if (id.isEmpty() || id == QLatin1String("0"))
            return answer(QJsonObject(), 0, QStringLiteral("文章不存在或已删除"));
        // Odd ids stand in a category the form no longer offers.
        const bool offered = id.toLongLong() % 2 == 0;
        const QJsonObject article{
            {"id", id.toLongLong()},
            {"title", QStringLiteral("春天去哪儿：十条适合周末的短途线路")},
            {"url", QStringLiteral("https://travel.example.com/spring/%1").arg(id)},
            {"description", QStringLiteral("周末说走就走，带上家人去看花。")},
            {"img_info", QJsonObject{{"src", base + QStringLiteral("/img/article-%1.png").arg(id)}, {"file_id", 7100}}},
            {"category_id", offered ? 104 : 999},
            {"magazine_id", 3003}};
        return answer(QJsonObject{{"article", article},
                                  {"magazine_list", world(base).magazines},
                                  {"category_list", categories()},
                                  {"actions", QJsonArray{action(base, QStringLiteral("article.edit"))}}});
    });

    server.setHandler(QStringLiteral("/api.php/magazine/add"), [base](const TestRequest &req) {
        const QString title = req.formValue(QStringLiteral("title"));
        if (title.trimmed().isEmpty())
            return answer(QJsonObject(), 0, QStringLiteral("荟页标题不能为空"));
        if (title.size() > 20)
            return answer(QJsonObject(), 0, QStringLiteral("荟页标题不能超过20个字"));
        PublishWorld &w = world(base);
        const int id = w.nextMagazineId++;
        const QJsonObject magazine{
            {"id", id},
            {"title", title},
            {"img_info", QJsonObject{{"src", base + QStringLiteral("/img/magazine-%1.png?w=160&h=160").arg(id)},
                                     {"file_id", 6000 + id}}}};
        w.magazines.prepend(magazine);
        return answer(magazine, 1, QStringLiteral("荟页创建成功"));
    });
}
