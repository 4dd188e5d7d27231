// The home tab and the discovery tab: the recommend feed (banner, special tiles, pages of the
// other users' articles), the column feed over the chosen columns (with the "猜你喜欢" strip until
// it is closed), the columns and the user's choice of them, and the discovery lists.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QUrlQuery>

namespace {
// Everybody's articles but the viewer's own.
const QString kOthersArticles = QStringLiteral(
    "SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id WHERE a.deleted = 0 AND m.owner != ?"
    " ORDER BY a.created DESC, a.id DESC");

// Reshapes a columns row: is_default becomes a bool and the image is keyed by id, so column 7 gets
// "column7" at 160x160.
QJsonObject column(DevWorld &w, const QJsonObject &c)
{
    return QJsonObject{{"id", c.value("id")}, {"name", c.value("name")}, {"is_default", c.value("is_default").toInteger() != 0},
                       {"img_info", QJsonObject{{"src", w.img(QStringLiteral("column%1").arg(c.value("id").toInteger()), 160, 160)}}}};
}

// Runs sql with args bound to its ? placeholders in order and reshapes every returned row.
QJsonArray columns(DevWorld &w, const QString &sql, const QVariantList &args = {})
{
    QJsonArray out;
    for (const QJsonObject &c : w.rows(sql, args))
        out.append(column(w, c));
    return out;
}

// The viewer's chosen columns, else the default ones (a guest's choice stays on the device).
QJsonArray myColumns(DevWorld &w)
{
    // The viewer's picks come back in the sort order chooseColumns stored.
    QJsonArray mine = columns(w, QStringLiteral("SELECT c.* FROM my_columns m JOIN columns c ON c.id = m.column_id"
                                                " WHERE m.user = ? ORDER BY m.sort"), {w.viewer()});
    // With no stored rows the defaults are used, so saving an empty choice looks the same as never
    // choosing.
    if (mine.isEmpty())
        mine = columns(w, QStringLiteral("SELECT * FROM columns WHERE is_default = 1 ORDER BY id"));
    return mine;
}

// Pages of 10 over others' articles; the owner filter in kOthersArticles keeps the viewer's own
// out.
TestReply recommend(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    const QList<qint64> ids = devSlice(w.ids(kOthersArticles, {w.viewer()}), page, 10, &more);
    QJsonObject data{{"article_list", w.articles(ids)},
                     {"actions", w.actions({"special.detail", "special.recommend"})}};
    // The next link points back at home.home with no extra query.
    devNext(data, w, QStringLiteral("home.home"), QString(), page, more);
    if (page == 1) {
        // Banners name fixed fixture ids; the magazine and article banners are dropped when their
        // lookup comes back empty, while the special banner is always added.
        const QJsonObject m = w.magazine(502), a = w.article(3016), s = w.special(300);
        QJsonArray ads;
        if (!m.isEmpty())
            ads.append(QJsonObject{{"id", 1}, {"name", m.value("title")}, {"img_info", QJsonObject{{"src", w.img("banner1", 640, 260)}}},
                                   {"action", w.action("magazine.detail", "GET", "id=502")}});
        if (!a.isEmpty())
            ads.append(QJsonObject{{"id", 2}, {"name", a.value("title")}, {"img_info", QJsonObject{{"src", w.img("banner2", 640, 260)}}},
                                   {"action", w.action("article.detail", "GET", "id=3016")}});
        ads.append(QJsonObject{{"id", 3}, {"name", s.value("name")}, {"img_info", QJsonObject{{"src", w.img("banner3", 640, 260)}}},
                               {"action", w.action("special.detail", "GET", "id=300")}});
        data.insert("ad_list", ads);
        QJsonArray tiles;
        // Up to three online specials, lowest id first, each given a 200x200 image keyed by its
        // id.
        for (const QJsonValue &v : w.specials(w.ids("SELECT id FROM specials WHERE offline = 0 ORDER BY id LIMIT 3"))) {
            QJsonObject t = v.toObject();
            t.insert("img_info", QJsonObject{{"src", w.img(QStringLiteral("special%1").arg(t.value("id").toInteger()), 200, 200)}});
            tiles.append(t);
        }
        data.insert("recommend_special", tiles);
    }
    return devOk(data);
}

TestReply columnFeed(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    QString chosen = devParam(r, "category");
    QStringList ids;
    // Without a category parameter the feed follows the viewer's columns; with one, only comma
    // parts that parse as positive integers are kept, so "3,x,0,5" gives 3 and 5.
    if (chosen.isEmpty())
        for (const QJsonValue &c : myColumns(w))
            ids << QString::number(c.toObject().value("id").toInteger());
    else
        for (const QString &part : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (part.toInt() > 0)
                ids << QString::number(part.toInt());
    QList<qint64> all;
    // The ids are re-rendered integers, which keeps the spliced IN list well-formed; with no ids
    // the feed stays empty and no query runs.
    if (!ids.isEmpty())
        all = w.ids(QStringLiteral("SELECT id FROM articles WHERE deleted = 0 AND column_id IN (%1)"
                                   " ORDER BY created DESC, id DESC").arg(ids.join(QLatin1Char(','))));
    bool more = false;
    // Eight articles per page.
    const QJsonArray rows = w.articles(devSlice(all, page, 8, &more));
    QJsonArray list;
    for (int i = 0; i < rows.size(); ++i) {
        // On page 1 the guess strip goes just before the fourth article, so it appears only when
        // the page has at least four rows and close_guess is not "1".
        if (page == 1 && i == 3 && devParam(r, "close_guess") != QLatin1String("1")) {
            QJsonArray strip;
            // Up to three magazines the viewer neither owns nor subscribes to and that have
            // articles, lowest id first.
            for (const QJsonValue &m : w.magazines(w.ids(QStringLiteral(
                     "SELECT id FROM magazines WHERE owner != ? AND id NOT IN (SELECT target FROM subscriptions"
                     " WHERE user = ? AND kind = 'magazine') AND id IN (SELECT magazine FROM articles) ORDER BY id LIMIT 3"),
                     {w.viewer(), w.viewer()})))
                strip.append(m);
            // The strip is a pseudo-row with id 0 in the article list, told apart by its _type
            // value.
            list.append(QJsonObject{{"id", 0}, {"_type", "suguest_magazine"}, {"list", strip}});
        }
        list.append(rows.at(i));
    }
    QJsonObject data{{"article_list", list}, {"actions", w.actions({"my.category"})}};
    QUrlQuery q;
    // The category is carried into the next link so later pages stay on the same columns.
    if (!chosen.isEmpty())
        q.addQueryItem(QStringLiteral("category"), chosen);
    devNext(data, w, QStringLiteral("home.category_article"), q.toString(QUrl::FullyEncoded), page, more);
    return devOk(data);
}

TestReply chooseColumns(DevWorld &w, const TestRequest &r)
{
    QList<qint64> ids;
    // Duplicates are dropped keeping first-seen order; a part that does not parse becomes 0 and
    // goes to the existence check like any other id.
    for (const QString &part : devParam(r, "ids").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!ids.contains(part.toLongLong()))
            ids << part.toLongLong();
    // The limit counts distinct ids, so "1,1,2" counts as 2.
    if (ids.size() > 8)
        return devRefuse(QStringLiteral("最多选择8个栏目"));
    // Every id is checked before any write, so a refusal leaves the saved choice untouched.
    for (qint64 id : ids)
        if (!w.count("SELECT count(*) FROM columns WHERE id = ?", {id}))
            return devRefuse(QStringLiteral("栏目不存在"));
    // Delete and reinsert run in one transaction, each id stored with its position i as the sort
    // key.
    w.begin();
    w.exec("DELETE FROM my_columns WHERE user = ?", {w.viewer()});
    for (int i = 0; i < ids.size(); ++i)
        w.exec("INSERT INTO my_columns VALUES (?,?,?)", {w.viewer(), ids.at(i), i});
    w.commit();
    return devOk(QJsonObject(), QStringLiteral("栏目已保存"));
}

// Online specials by id; the discovery home and its paged list share this order.
QList<qint64> listedSpecials(DevWorld &w) { return w.ids("SELECT id FROM specials WHERE offline = 0 ORDER BY id"); }
QList<qint64> listedUsers(DevWorld &w)
{
    // All users but the viewer, most followed first, ties by id.
    return w.ids("SELECT u.id FROM users u WHERE u.id != ? ORDER BY (SELECT count(*) FROM follows f WHERE f.followee = u.id) DESC,"
                 " u.id", {w.viewer()});
}
QList<qint64> listedMagazines(DevWorld &w)
{
    // Magazines of others with at least one live article, most base subscribers first, ties by id.
    return w.ids("SELECT m.id FROM magazines m WHERE m.owner != ? AND EXISTS (SELECT 1 FROM articles a WHERE a.magazine = m.id"
                 " AND a.deleted = 0) ORDER BY m.base_subscribers DESC, m.id", {w.viewer()});
}

// key picks the loader: "special_list" and "user_list" name theirs, and any other key falls to
// magazines; ten per page with the next link on rel.
TestReply discoveryList(DevWorld &w, const TestRequest &r, const QString &rel, const QString &key, const QList<qint64> &all,
                        const QStringList &actions)
{
    const int page = devPage(r);
    bool more = false;
    const QList<qint64> ids = devSlice(all, page, 10, &more);
    const QJsonArray rows = key == QLatin1String("special_list") ? w.specials(ids)
                            : key == QLatin1String("user_list")  ? w.users(ids)
                                                                 : w.magazines(ids);
    QJsonObject data{{key, rows}, {"actions", w.actions(actions)}};
    devNext(data, w, rel, QString(), page, more);
    return devOk(data);
}
}

QUIV_DEV_ROUTES(home)
{
    DevWorld &w = c.world;
    c.api("home.home", [&w](const TestRequest &r) { return recommend(w, r); });
    c.api("home.category_article", [&w](const TestRequest &r) { return columnFeed(w, r); });
    c.api("home.category_list", [&w](const TestRequest &) {
        return devOk(QJsonObject{{"category", columns(w, "SELECT * FROM columns ORDER BY id")}});
    });
    // A guest gets an empty my_category rather than the defaults.
    c.api("my.category", [&w](const TestRequest &) {
        return devOk(QJsonObject{{"category", columns(w, "SELECT * FROM columns ORDER BY id")},
                                 {"my_category", w.viewer() ? myColumns(w) : QJsonArray()},
                                 {"actions", w.actions({"my.category_edit"})}});
    });
    c.account("my.category_edit", [&w](const TestRequest &r) { return chooseColumns(w, r); });

    c.api("discovery.home", [&w](const TestRequest &) {
        // Previews take the first 8, 6 and 5 entries of the same orderings the discovery lists
        // page through.
        return devOk(QJsonObject{{"special_list", w.specials(listedSpecials(w).mid(0, 8))},
                                 {"user_list", w.users(listedUsers(w).mid(0, 6))},
                                 {"magazine_list", w.magazines(listedMagazines(w).mid(0, 5))},
                                 {"actions", w.actions({"discovery.special", "discovery.user", "discovery.magazine", "special.detail"})}});
    });
    c.api("discovery.special", [&w](const TestRequest &r) {
        return discoveryList(w, r, "discovery.special", "special_list", listedSpecials(w),
                             {"special.subscribe", "special.unsubscribe", "special.detail"});
    });
    c.api("discovery.user", [&w](const TestRequest &r) {
        return discoveryList(w, r, "discovery.user", "user_list", listedUsers(w), {"user.follow", "user.unfollow"});
    });
    c.api("discovery.magazine", [&w](const TestRequest &r) {
        return discoveryList(w, r, "discovery.magazine", "magazine_list", listedMagazines(w),
                             {"magazine.subscribe", "magazine.unsubscribe"});
    });
    c.api("search.home", [&w](const TestRequest &) {
        // The first seven magazines of the discovery ordering.
        return devOk(QJsonObject{{"magazine_list", w.magazines(listedMagazines(w).mid(0, 7))}});
    });
}
