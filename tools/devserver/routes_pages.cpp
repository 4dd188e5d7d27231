// Web pages of the fixture world: articles (own host 127.0.0.1) with links to an own page and a
// foreign page (the same service reached as "localhost", which is not an own host), reading-mode
// pages, the agreement and an activity page whose script talks to the application, and the
// article.detail answers that point at them.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
struct Article {
    const char *title;
    const char *magazine;
    const char *author;
    const char *paragraphs[3];
};

const Article kArticles[] = {
    {"城市里的慢生活：周末去菜市场", "生活家", "林小满",
     {"菜市场是一座城市最有烟火气的地方。清晨六点，卖豆腐的阿姨已经把第一板豆腐端上了案台。",
      "挑菜的老人们不急不慢，一把青菜要翻来覆去看上好几遍，价钱倒是很少问。",
      "在这里，时间好像被拉长了。买完菜，去隔壁的早点铺要一碗豆浆，一天就这样开始。"}},
    {"一杯手冲咖啡的十个细节", "咖啡笔记", "周一杯",
     {"水温、研磨度、粉水比，是手冲咖啡绕不开的三件事。",
      "九十二度左右的水温适合大多数中浅烘焙的豆子，太烫会带出苦味。",
      "慢一点注水，让咖啡粉充分闷蒸三十秒，香气会完全不同。"}},
    {"徒步川西：在海拔四千米看日出", "在路上", "远山",
     {"凌晨四点出发，头灯照着脚下的碎石路，呼吸在冷空气里变成白雾。",
      "到达垭口的时候，东边的天空刚刚泛起一点橘红。",
      "太阳跳出云海的那一刻，所有的疲惫都值得了。"}},
    {"读书札记：《人间草木》里的四季", "书房一角", "苏拾",
     {"汪曾祺写草木，从不写得很满，总留一点空白给读者。",
      "他写栀子花“香得掸都掸不开”，一句话就把夏天写活了。",
      "读这样的文字，像在雨后的院子里慢慢走一圈。"}},
};
constexpr int kFirstId = 101;

QString base(const TestRequest &req)
{
    const QByteArray host = req.header("Host");
    return QStringLiteral("http://") + QString::fromLatin1(host.isEmpty() ? QByteArray("127.0.0.1") : host);
}

QString foreignBase(const TestRequest &req)
{
    QString host = QString::fromLatin1(req.header("Host"));
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    return QStringLiteral("http://localhost") + (colon >= 0 ? host.mid(colon) : QString());
}

// Every article id of the fixture world (feeds, magazines, search) has a page: the texts repeat.
const Article *articleFor(int id)
{
    if (id <= 0)
        return nullptr;
    const int n = int(std::size(kArticles));
    return &kArticles[((id - kFirstId) % n + n) % n];
}

int indexFor(int id)
{
    const int n = int(std::size(kArticles));
    return ((id - kFirstId) % n + n) % n;
}

int idFromPath(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".html")))
        name.chop(5);
    return name.toInt();
}

TestReply html(const QString &body, const QString &title, const QString &style = QString())
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
        "<style>body{font-family:'Noto Sans CJK SC',sans-serif;margin:0;padding:16px;color:#333;line-height:1.7}"
        "h1{font-size:20px;line-height:1.4}p{font-size:15px}a{color:#4479fa}img{width:100%;border-radius:4px}"
        ".meta{color:#999;font-size:12px}button{display:block;width:100%;margin:10px 0;padding:10px;"
        "border:0;border-radius:6px;background:#4479fa;color:#fff;font-size:15px}%2</style></head>"
        "<body>%3</body></html>")
                             .arg(title.toHtmlEscaped(), style, body);
    TestReply r = TestReply::raw(page.toUtf8(), "text/html; charset=utf-8");
    return r;
}

TestReply articlePage(const TestRequest &req)
{
    const int id = idFromPath(req.path);
    const Article *a = articleFor(id);
    if (!a)
        return html(QStringLiteral("<h1>文章不存在</h1><p>这篇文章已被删除。</p>"), QStringLiteral("文章不存在"));
    const int next = articleFor(id + 1) ? id + 1 : kFirstId;
    QString body = QStringLiteral("<h1>%1</h1><div class=\"meta\">%2 · 原文</div>")
                       .arg(QString::fromUtf8(a->title), QString::fromUtf8(a->author));
    body += QStringLiteral("<img src=\"%1/img/article%2.png?w=640&h=360\" alt=\"\">").arg(base(req)).arg(id);
    for (const char *p : a->paragraphs)
        body += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(p));
    for (int i = 0; i < 6; ++i)
        body += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(a->paragraphs[i % 3]));
    body += QStringLiteral("<p><a id=\"own\" href=\"%1/pages/article/%2.html\">下一篇：%3</a></p>")
                .arg(base(req)).arg(next).arg(QString::fromUtf8(articleFor(next)->title));
    body += QStringLiteral("<p><a id=\"foreign\" href=\"%1/pages/foreign.html\">相关阅读（外站）</a></p>").arg(foreignBase(req));
    body += QStringLiteral("<p><a id=\"blank\" target=\"_blank\" href=\"%1/pages/article/%2.html\">在新窗口打开下一篇</a></p>")
                .arg(base(req)).arg(next);
    body += QStringLiteral("<p><a id=\"tel\" href=\"tel:10086\">联系我们</a></p>");
    return html(body, QString::fromUtf8(a->title));
}

TestReply readPage(const TestRequest &req)
{
    const int id = idFromPath(req.path);
    const Article *a = articleFor(id);
    if (!a)
        return html(QStringLiteral("<h1>文章不存在</h1>"), QStringLiteral("文章不存在"));
    QString body = QStringLiteral("<h1>%1</h1><div class=\"meta\">阅读模式 · %2</div>")
                       .arg(QString::fromUtf8(a->title), QString::fromUtf8(a->author));
    for (int i = 0; i < 9; ++i)
        body += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(a->paragraphs[i % 3]));
    return html(body, QString::fromUtf8(a->title),
                QStringLiteral("body{background:#f7f3ea;font-size:17px}p{font-size:17px;text-indent:2em}"));
}

TestReply foreignPage(const TestRequest &)
{
    return html(QStringLiteral("<h1>外站页面</h1><p>这是一个其他网站的页面。</p>"
                               "<script>window.webkit.messageHandlers.IntentRedirectInterface.postMessage("
                               "JSON.stringify({action:{rel:'redirect.url',href:'http://127.0.0.1/'}}));</script>"),
                QStringLiteral("外站"));
}

TestReply activityPage(const TestRequest &req)
{
    const QString b = base(req);
    QString body = QStringLiteral(
        "<h1>夏日阅读季</h1><img src=\"%1/img/activity.png?w=640&h=300\" alt=\"\">"
        "<p>七月一日至八月三十一日，每天收入一篇好文章到你的荟页，即可参与抽奖。</p>"
        "<button id=\"share\" onclick=\"send({action:{rel:'share_content'},data:{title:'夏日阅读季',"
        "desc:'每天收入一篇好文章，赢取精美礼品',url:'%1/pages/activity.html',picUrl:'%1/img/activity.png?w=200&h=200'}})\">"
        "分享这个活动</button>"
        "<button id=\"article\" onclick=\"send({action:{rel:'article.detail'},base_id:%2})\">看看活动文章</button>"
        "<button id=\"magazine\" onclick=\"send({action:{rel:'magazine.detail',href:'%1/api.php/magazine/detail'},base_id:201})\">"
        "去活动荟页</button>"
        "<button id=\"rules\" onclick=\"send({action:{rel:'redirect.url',href:'%1/pages/rules.html',page_title:'活动规则'}})\">"
        "活动规则</button>"
        "<script>function send(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage(JSON.stringify(m));}"
        "send({action:{rel:'share_content'},data:{title:'夏日阅读季',desc:'每天收入一篇好文章，赢取精美礼品',"
        "url:'%1/pages/activity.html',picUrl:''}});</script>")
                       .arg(b)
                       .arg(kFirstId);
    return html(body, QStringLiteral("夏日阅读季"));
}

TestReply rulesPage(const TestRequest &)
{
    return html(QStringLiteral("<h1>活动规则</h1><p>1. 活动时间：7月1日—8月31日。</p><p>2. 每个账号每天可抽奖一次。</p>"
                               "<p>3. 奖品将在活动结束后十五个工作日内寄出。</p>"),
                QStringLiteral("活动规则"));
}

TestReply agreementPage(const TestRequest &req)
{
    return html(QStringLiteral("<h1>荟页用户协议</h1>"
                               "<p>欢迎使用荟页。在使用本服务前，请仔细阅读并同意本协议。</p>"
                               "<p>一、用户在荟页发布和收入的内容，应遵守国家法律法规。</p>"
                               "<p>二、用户对自己的账号和密码负责，不得转让或出借。</p>"
                               "<p>三、荟页尊重并保护用户的个人信息，详见隐私政策。</p>"
                               "<p><a id=\"activity\" href=\"%1/pages/activity.html\">正在进行的活动</a></p>")
                    .arg(base(req)),
                QStringLiteral("用户协议"));
}

QJsonObject action(const QString &b, const QString &rel, const QString &method = QStringLiteral("GET"))
{
    QString path = rel;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    return QJsonObject{{"rel", rel}, {"method", method}, {"href", b + QStringLiteral("/api.php/") + path}};
}

TestReply articleDetail(const TestRequest &req)
{
    const int id = req.queryValue(QStringLiteral("id")).toInt();
    const Article *a = articleFor(id);
    if (!a) {
        return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("这篇文章已被作者删除")));
    }
    const QString b = base(req);
    const int i = indexFor(id);
    QJsonObject article{{"id", id}, {"title", QString::fromUtf8(a->title)},
                        {"url", b + QStringLiteral("/pages/article/%1.html").arg(id)},
                        {"is_like", 0}, {"is_recommend", i == 1 ? 1 : 0}};
    // Every other article has a reading-mode page.
    if (i % 2 == 0)
        article.insert("read_url", b + QStringLiteral("/pages/read/%1.html").arg(id));
    QJsonObject data{
        {"article", article},
        {"magazine", QJsonObject{{"id", 200 + i}, {"title", QString::fromUtf8(a->magazine)}, {"is_subscribed", 0}}},
        {"user", QJsonObject{{"id", 300 + i}, {"nickname", QString::fromUtf8(a->author)}}},
        {"share", QJsonObject{{"title", QString::fromUtf8(a->title)}, {"desc", QString::fromUtf8(a->paragraphs[0])},
                              {"url", b + QStringLiteral("/pages/article/%1.html").arg(id)}, {"picUrl", ""}}},
    };
    // The third article was taken over from another magazine.
    if (i == 2) {
        data.insert("source_magazine", QJsonObject{{"id", 250}, {"title", QStringLiteral("山野来信")}});
        data.insert("source_user", QJsonObject{{"id", 350}, {"nickname", QStringLiteral("背包客阿遥")}});
    }
    QJsonArray labels;
    const QStringList names = i == 3 ? QStringList() : QStringList{QStringLiteral("生活"), QStringLiteral("城市漫步"), QStringLiteral("周末去哪儿"), QStringLiteral("慢生活方式")};
    for (int n = 0; n < names.size(); ++n)
        labels.append(QJsonObject{{"id", 400 + n}, {"name", names[n]}});
    data.insert("label", labels);
    QJsonArray actions;
    for (const char *rel : {"article.comments", "article.label_article", "article.log_access", "article.like",
                            "article.unlike", "article.comment_add", "article.share", "article.report",
                            "article.recommend", "magazine.user_magazine_list", "article.add_to_magazine"})
        actions.append(action(b, QString::fromLatin1(rel)));
    data.insert("actions", actions);
    return TestReply::json(envelope(data));
}
}

QUIV_DEV_ROUTES(pages)
{
    server.setHandler(QStringLiteral("/pages/article/*"), articlePage);
    // The feeds' and magazines' own address forms for the same pages.
    server.setHandler(QStringLiteral("/article/*"), articlePage);
    server.setHandler(QStringLiteral("/page/article/*"), articlePage);
    server.setHandler(QStringLiteral("/pages/read/*"), readPage);
    server.setHandler(QStringLiteral("/pages/foreign.html"), foreignPage);
    server.setHandler(QStringLiteral("/pages/activity.html"), activityPage);
    server.setHandler(QStringLiteral("/pages/rules.html"), rulesPage);
    server.setHandler(QStringLiteral("/api.php/agreement"), agreementPage);
    server.setHandler(QStringLiteral("/api.php/article/detail"), articleDetail);
}
