// Pages and pictures of the development world, all served here: each article's page and its
// reading-mode page, pages of magazines, special topics, users and labels, the activity page
// whose script talks to the application, the agreement, and the pictures (calm gradients drawn
// from the name; a column's and a special topic's carry its name, as the screens show those
// tiles by picture alone).
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {
// Filler text that paragraphs() rotates through by article id.
const char *kParagraphs[] = {
    "清晨六点，城市还没有完全醒来。街角的早点铺已经支起了锅，第一笼包子冒着热气，等着赶早班的人。",
    "我们总以为要走很远才能看到风景，其实只要慢下来，身边的一条街、一棵树，都有说不完的故事。",
    "这件事说起来简单，做起来却要花很多心思：选材、火候、时间，哪一样都马虎不得。",
    "作者用了三年时间，走访了几十位受访者，把他们的经历一点一点整理成文字。",
    "读完这篇文章，你也许会重新想一想：什么才是真正值得花时间去做的事情。",
    "文中的数据来自公开资料，图片由作者拍摄。欢迎在评论里分享你的看法。",
};

// The titles of the fixed pages, which the messages that open them name too.
const QHash<QString, QString> &pageTitles()
{
    static const QHash<QString, QString> titles{{QStringLiteral("/pages/activity.html"), QStringLiteral("夏日阅读季")},
                                                {QStringLiteral("/pages/rules.html"), QStringLiteral("活动规则")}};
    return titles;
}

// The title is escaped here. Style and body go in as given, so callers escape their own text. A
// single multi-argument arg fills all three places in one pass, so a percent sign in the title is
// not read as another placeholder.
TestReply html(const QString &title, const QString &body, const QString &style = QString())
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
    return TestReply::raw(page.toUtf8(), "text/html; charset=utf-8");
}

TestReply missing(const QString &what)
{
    // Uses the HTML page with status 404 for every missing object, and the name of the object
    // appears in both the title and the heading.
    TestReply r = html(what + QStringLiteral("不存在"), QStringLiteral("<h1>%1不存在</h1><p>它可能已被删除。</p>").arg(what));
    r.status = 404;
    return r;
}

qint64 idFromPath(const QString &path)
{
    // Takes the last path segment and strips ".html", so "/pages/article/3016.html" gives 3016. A
    // non-numeric name gives 0.
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".html")))
        name.chop(5);
    return name.toLongLong();
}

QString paragraphs(qint64 id, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(kParagraphs[(id + i) % std::size(kParagraphs)]));
    return out;
}

TestReply articlePage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    const QJsonObject a = w.article(id);
    // An empty object from the world means there is no such article, and the reply is a 404.
    if (a.isEmpty())
        return missing(QStringLiteral("文章"));
    const QString title = a.value("title").toString();
    QString body = QStringLiteral("<h1>%1</h1><div class=\"meta\">%2 · %3</div>")
                       .arg(title.toHtmlEscaped(), a.value("user").toObject().value("nickname").toString().toHtmlEscaped(),
                            a.value("magazine").toObject().value("title").toString().toHtmlEscaped());
    // The picture is shown only when the article carries img_url, and it is named per article so
    // each one stays stable.
    if (a.contains("img_url"))
        body += QStringLiteral("<img src=\"%1\" alt=\"\">").arg(w.img(QStringLiteral("article%1").arg(id), 640, 360));
    if (!a.value("description").toString().isEmpty())
        body += QStringLiteral("<p><b>%1</b></p>").arg(a.value("description").toString().toHtmlEscaped());
    body += paragraphs(id, 9);
    // The original link comes straight from the database and is shown only when it is not empty.
    const QString link = w.value("SELECT link FROM articles WHERE id = ?", {id}).toString();
    if (!link.isEmpty())
        body += QStringLiteral("<p class=\"meta\">原文：%1</p>").arg(link.toHtmlEscaped());
    // Picks the smallest id above this one among articles not deleted. When there is none, the
    // query value converts to 0 and both next links are left out.
    const qint64 next = w.value("SELECT id FROM articles WHERE deleted = 0 AND id > ? ORDER BY id LIMIT 1", {id}).toLongLong();
    if (next)
        body += QStringLiteral("<p><a id=\"own\" href=\"%1\">下一篇：%2</a></p>")
                    .arg(w.page("article", next), w.article(next).value("title").toString().toHtmlEscaped());
    // The same service under another name: a page of another site for the page screen.
    QString foreign = w.base();
    // Swapping the host makes a link that reaches this same server but counts as a different site
    // for the page screen.
    foreign.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    body += QStringLiteral("<p><a id=\"foreign\" href=\"%1/pages/foreign.html\">相关阅读（外站）</a></p>").arg(foreign);
    if (next)
        body += QStringLiteral("<p><a id=\"blank\" target=\"_blank\" href=\"%1\">在新窗口打开下一篇</a></p>").arg(w.page("article", next));
    body += QStringLiteral("<p><a id=\"tel\" href=\"tel:10086\">联系我们</a></p>");
    return html(title, body);
}

TestReply readPage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    const QJsonObject a = w.article(id);
    // The reading page is served only for articles that offer read_url. All others get a 404 even
    // if the article exists.
    if (a.isEmpty() || !a.contains("read_url"))
        return missing(QStringLiteral("文章"));
    const QString title = a.value("title").toString();
    // Its extra style follows the base rules, so it overrides the background and paragraph size.
    return html(title,
                QStringLiteral("<h1>%1</h1><div class=\"meta\">阅读模式 · %2</div>")
                        .arg(title.toHtmlEscaped(), a.value("user").toObject().value("nickname").toString().toHtmlEscaped())
                    + paragraphs(id, 9),
                QStringLiteral("body{background:#f7f3ea;font-size:17px}p{font-size:17px;text-indent:2em}"));
}

QString articleLinks(DevWorld &w, const QList<qint64> &ids)
{
    QString out = QStringLiteral("<ul>");
    // Links appear in the order that w.articles returns them, and each href is the article's own
    // url value.
    for (const QJsonValue &v : w.articles(ids))
        out += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                   .arg(v.toObject().value("url").toString(), v.toObject().value("title").toString().toHtmlEscaped());
    return out + QStringLiteral("</ul>");
}

TestReply magazinePage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    const QJsonObject m = w.magazine(id);
    if (m.isEmpty())
        return missing(QStringLiteral("荟页"));
    const QString title = m.value("title").toString();
    // The first arg fills the title and nickname together, then the count and the description fill
    // %3 and %4 in turn. The page lists the magazine's articles that are not deleted, newest
    // first.
    return html(title, QStringLiteral("<h1>%1</h1><div class=\"meta\">%2 · %3 人订阅</div><p>%4</p>")
                               .arg(title.toHtmlEscaped(), m.value("user").toObject().value("nickname").toString().toHtmlEscaped())
                               .arg(m.value("subscribe_count").toInteger())
                               .arg(m.value("description").toString().toHtmlEscaped())
                           + articleLinks(w, w.ids("SELECT id FROM articles WHERE magazine = ? AND deleted = 0 ORDER BY created DESC", {id})));
}

TestReply specialPage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    const QJsonObject s = w.special(id);
    // An empty object for the special topic id gives a 404.
    if (s.isEmpty())
        return missing(QStringLiteral("专题"));
    const QString name = s.value("name").toString();
    return html(QStringLiteral("专题｜%1").arg(name),
                QStringLiteral("<h1>专题｜%1</h1><p>%2</p>").arg(name.toHtmlEscaped(), s.value("describe").toString().toHtmlEscaped())
                    + articleLinks(w, w.ids("SELECT article FROM special_articles WHERE special = ? ORDER BY created DESC", {id})));
}

TestReply userPage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    const QJsonObject u = w.user(id);
    if (u.isEmpty())
        return missing(QStringLiteral("用户"));
    const QString name = u.value("nickname").toString();
    // Lists up to the 20 newest articles that are not deleted, taken from every magazine the user
    // owns.
    return html(name + QStringLiteral("的荟页"),
                QStringLiteral("<h1>%1的荟页</h1><p>%2</p>").arg(name.toHtmlEscaped(), u.value("description").toString().toHtmlEscaped())
                    + articleLinks(w, w.ids("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id WHERE m.owner = ?"
                                            " AND a.deleted = 0 ORDER BY a.created DESC LIMIT 20", {id})));
}

TestReply labelPage(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idFromPath(r.path);
    // An unknown label id yields an empty name, so it is answered with a 404 the same way.
    const QString name = w.value("SELECT name FROM labels WHERE id = ?", {id}).toString();
    if (name.isEmpty())
        return missing(QStringLiteral("标签"));
    return html(name, QStringLiteral("<h1>%1</h1>").arg(name.toHtmlEscaped())
                          + articleLinks(w, w.ids("SELECT article FROM article_labels WHERE label = ? ORDER BY article", {id})));
}

// Each button sends the application an order it can open: the action with its method and an
// address that names its object, and the object's id.
TestReply activityPage(DevWorld &w, const TestRequest &)
{
    const QString b = w.base();
    // %1 is the service base, and %2 and %3 come from pageTitles, so the heading and the rules
    // title match the titles the messages use. On load, the script already posts a share_content
    // message without a picture, before any button is pressed.
    const QString body = QStringLiteral(
        "<h1>%2</h1><img src=\"%1/img/activity.png?w=640&h=300\" alt=\"\">"
        "<p>七月一日至八月三十一日，每天收入一篇好文章到你的荟页，即可参与抽奖。</p>"
        "<button id=\"share\" onclick=\"send({action:{rel:'share_content'},data:{title:'夏日阅读季',"
        "desc:'每天收入一篇好文章，赢取精美礼品',url:'%1/pages/activity.html',picUrl:'%1/img/activity.png?w=200&h=200'}})\">"
        "分享这个活动</button>"
        "<button id=\"article\" onclick=\"send({action:{rel:'article.detail',method:'GET',"
        "href:'%1/api.php/article/detail?id=3016'},id:3016,base_id:3016})\">看看活动文章</button>"
        "<button id=\"magazine\" onclick=\"send({action:{rel:'magazine.detail',method:'GET',"
        "href:'%1/api.php/magazine/detail?id=501'},id:501,base_id:501})\">去活动荟页</button>"
        "<button id=\"rules\" onclick=\"send({action:{rel:'redirect.url',method:'GET',href:'%1/pages/rules.html',"
        "page_title:'%3'}})\">活动规则</button>"
        "<script>function send(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage(JSON.stringify(m));}"
        "send({action:{rel:'share_content'},data:{title:'夏日阅读季',desc:'每天收入一篇好文章，赢取精美礼品',"
        "url:'%1/pages/activity.html',picUrl:''}});</script>")
                             .arg(b, devPageTitle(QStringLiteral("/pages/activity.html")),
                                  devPageTitle(QStringLiteral("/pages/rules.html")));
    return html(devPageTitle(QStringLiteral("/pages/activity.html")), body);
}

// What a picture shows written on it: the name of the column or special topic it stands for.
QString caption(DevWorld &w, const QString &name)
{
    // Only names like "column12" or "special3" get a caption. Every other picture stays without
    // text.
    static const QRegularExpression tile(QStringLiteral("^(column|special)(\\d+)$"));
    const QRegularExpressionMatch m = tile.match(name);
    if (!m.hasMatch())
        return QString();
    // The table name comes from a fixed pair, so only "columns" or "specials" enter the SQL text.
    // The id is passed as a bound value.
    const QString table = m.captured(1) == QLatin1String("column") ? QStringLiteral("columns") : QStringLiteral("specials");
    return w.value(QStringLiteral("SELECT name FROM %1 WHERE id = ?").arg(table), {m.captured(2).toLongLong()}).toString();
}

TestReply picture(DevWorld &world, const TestRequest &req)
{
    // Strips the five characters of "/img/" and then the ".png" ending.
    QString name = req.path.mid(5); // after "/img/"
    if (name.endsWith(QLatin1String(".png")))
        name.chop(4);
    // A missing or zero width falls back to 320 and is then clamped to the range 8 to 1600, so
    // w=5000 draws 1600 pixels wide. Height works the same way with a default of 180.
    const int w = qBound(8, req.queryValue(QStringLiteral("w")).toInt() ?: 320, 1600);
    const int h = qBound(8, req.queryValue(QStringLiteral("h")).toInt() ?: 180, 1600);
    // MD5 of the name gives stable bytes, so the same name always gets the same colours and
    // circles.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The hue comes from byte 0 scaled to 0..359, the saturation is 70..139 and the value is
    // 180..229.
    const QColor base = QColor::fromHsv(quint8(hash[0]) * 360 / 256, 70 + quint8(hash[1]) % 70, 180 + quint8(hash[2]) % 50);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, base.lighter(120));
    g.setColorAt(1, base.darker(115));
    p.fillRect(img.rect(), g);
    // Two soft circles, placed by the name, so pictures differ without any text on them.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        // Each diameter is 40 to 79 percent of the longer side. The centre is placed at a
        // percentage of the width and height taken from bytes 5 to 8, so circles may extend past
        // the edges.
        const int d = qMax(w, h) * (40 + quint8(hash[3 + i]) % 40) / 100;
        const int x = w * (quint8(hash[5 + i]) % 100) / 100 - d / 2;
        const int y = h * (quint8(hash[7 + i]) % 100) / 100 - d / 2;
        // The second circle is a little more opaque, with alpha 42 against 28.
        p.setBrush(QColor(255, 255, 255, 28 + 14 * i));
        p.drawEllipse(x, y, d, d);
    }
    if (const QString text = caption(world, name); !text.isEmpty()) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setBold(true);
        // Within the middle square: screens fill square tiles with wide pictures, cutting their sides.
        font.setPixelSize(qMax(8, qMin(h * 30 / 100, qMin(w, h) * 80 / 100 / int(text.size() + 1))));
        p.setFont(font);
        // A faint copy drawn one pixel down and right acts as a shadow behind the white text.
        p.setPen(QColor(0, 0, 0, 70));
        p.drawText(img.rect().translated(1, 1), Qt::AlignCenter, text);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, text);
    }
    // Painting is ended before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    TestReply r = TestReply::raw(png, "image/png");
    // The picture depends only on the name, the size and the caption looked up, so clients may
    // keep it for a day.
    r.withHeader("Cache-Control", "max-age=86400");
    return r;
}
}

QUIV_DEV_ROUTES(pages)
{
    // Every handler captures a reference to c.world, so the world has to outlive the routes
    // registered here.
    DevWorld &w = c.world;
    // The "/img/" prefix here is the one that picture() strips by position.
    c.route("/img/*", [&w](const TestRequest &r) { return picture(w, r); });
    c.route("/pages/article/*", [&w](const TestRequest &r) { return articlePage(w, r); });
    c.route("/pages/read/*", [&w](const TestRequest &r) { return readPage(w, r); });
    c.route("/pages/magazine/*", [&w](const TestRequest &r) { return magazinePage(w, r); });
    c.route("/pages/special/*", [&w](const TestRequest &r) { return specialPage(w, r); });
    c.route("/pages/user/*", [&w](const TestRequest &r) { return userPage(w, r); });
    c.route("/pages/label/*", [&w](const TestRequest &r) { return labelPage(w, r); });
    c.route("/pages/activity.html", [&w](const TestRequest &r) { return activityPage(w, r); });
    // The foreign page posts a redirect message to the application as soon as it loads.
    c.route("/pages/foreign.html", [](const TestRequest &) {
        return html(QStringLiteral("外站"),
                    QStringLiteral("<h1>外站页面</h1><p>这是一个其他网站的页面。</p>"
                                   "<script>window.webkit.messageHandlers.IntentRedirectInterface.postMessage("
                                   "JSON.stringify({action:{rel:'redirect.url',href:'http://127.0.0.1/'}}));</script>"));
    });
    c.route("/pages/rules.html", [](const TestRequest &) {
        return html(devPageTitle(QStringLiteral("/pages/rules.html")),
                    QStringLiteral("<h1>活动规则</h1><p>1. 活动时间：7月1日—8月31日。</p><p>2. 每个账号每天可抽奖一次。</p>"
                                   "<p>3. 奖品将在活动结束后十五个工作日内寄出。</p>"));
    });
    c.route("/pages/update.html", [](const TestRequest &) {
        return html(QStringLiteral("荟页"), QStringLiteral("<h1>荟页</h1><p>当前已是最新版本。</p>"));
    });
    // "给我们评分" opens this address in the desktop's browser.
    c.api("my.rate", [](const TestRequest &) {
        return html(QStringLiteral("给我们评分"),
                    QStringLiteral("<h1>给我们评分</h1><p class=\"stars\">★★★★★</p>"
                                   "<p>喜欢荟页吗？你的评分和建议会让它变得更好。</p>"
                                   "<p class=\"meta\">开发服务的评分页：这里不记录任何评分。</p>"),
                    QStringLiteral(".stars{font-size:32px;color:#f5a623;letter-spacing:4px}"));
    });
    // The link to the activity page uses the current base of the world, so it points back to this
    // service.
    c.api("agreement", [&w](const TestRequest &) {
        return html(QStringLiteral("用户协议"),
                    QStringLiteral("<h1>荟页用户协议</h1><p>欢迎使用荟页。在使用本服务前，请仔细阅读并同意本协议。</p>"
                                   "<p>一、用户在荟页发布和收入的内容，应遵守国家法律法规。</p>"
                                   "<p>二、用户对自己的账号和密码负责，不得转让或出借。</p>"
                                   "<p>三、荟页尊重并保护用户的个人信息，详见隐私政策。</p>"
                                   "<p><a id=\"activity\" href=\"%1/pages/activity.html\">正在进行的活动</a></p>").arg(w.base()));
    });
}

// QHash::value gives an empty string for any path not in the table.
QString devPageTitle(const QString &path) { return pageTitles().value(path); }
