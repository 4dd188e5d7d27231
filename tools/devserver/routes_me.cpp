// The me tab's answers of the development service: my.home with counts and a message dot,
// recommendations (three pages) and system messages (two pages) with deletion, and the
// address-book check, which matches uploaded numbers to the service's users.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>
#include <memory>

namespace {
// Shared page size: the 25 recommendations come in pages of 10, 10 and 5, and the 18 system
// messages in pages of 10 and 8.
const int kPageSize = 10;

// Dots in the rel become slashes in the href, so rel "my.message_sys" with query "page=2" points
// to base + "/api.php/my/message_sys?page=2". An empty query adds no question mark.
QJsonObject action(const QString &base, const QString &rel, const QString &method = QStringLiteral("GET"),
                   const QString &query = QString())
{
    QString path = QString(rel).replace(u'.', u'/');
    return QJsonObject{{"rel", rel}, {"method", method},
                       {"href", base + "/api.php/" + path + (query.isEmpty() ? QString() : "?" + query)}};
}

// Builds the address of a picture from the picture route, with its size as query values. For
// example, img(base, "user3", 80, 80) gives base + "/img/user3.png?w=80&h=80".
QString img(const QString &base, const QString &name, int w, int h)
{
    return QStringLiteral("%1/img/%2.png?w=%3&h=%4").arg(base, name).arg(w).arg(h);
}

// A function-local static that is built on the first call. Callers wrap their index over its
// twelve names.
const QStringList &nicknames()
{
    static const QStringList n{"林小夏", "周末读书", "城市漫步者", "咖啡不加糖", "阿杰", "山野行者", "老陈的厨房",
                               "一只猫", "设计小白", "晚风", "夜跑达人", "纸上旅行"};
    return n;
}

// Builds fake user number i. The id is 700 + i, the nickname cycles through the twelve names, and
// title is 1 only when i is a multiple of 4. For i = 13 this gives id 713, the second nickname and
// title 0. Both status flags default to 0.
QJsonObject user(const QString &base, int i, int following = 0, int follower = 0)
{
    return QJsonObject{{"id", 700 + i},
                       {"nickname", nicknames().at(i % nicknames().size())},
                       {"title", i % 4 == 0 ? 1 : 0},
                       {"following_status", following},
                       {"follower_status", follower},
                       {"img_info", QJsonObject{{"src", img(base, "user" + QString::number(i), 80, 80)}}}};
}

// toInt yields 0 for a missing or non-numeric value, so missing, zero, negative and unreadable
// pages all become page 1.
int pageOf(const TestRequest &r)
{
    const int p = r.queryValue(QStringLiteral("page")).toInt();
    return p < 1 ? 1 : p;
}
}

// The deleted set is held by a shared_ptr and copied into three handlers. It stays alive as long
// as any of them, and deletions show up in both my.home and message_sys.
QUIV_DEV_ROUTES(me)
{
    const QString base = server.baseUrl();
    // Messages the user deleted in this run.
    auto deleted = std::make_shared<QSet<int>>();

    // The message dot stays at 3 until the deleted set holds 18 ids, which matches the 18 messages
    // that message_sys lists. It counts every id in the set.
    server.setHandler(QStringLiteral("/api.php/my/home"), [base, deleted](const TestRequest &) {
        QJsonArray actions{action(base, "my.subscribe"), action(base, "my.following"), action(base, "my.follower"),
                           action(base, "my.user_recommend"), action(base, "my.message_sys"),
                           action(base, "article.report", "POST")};
        QJsonObject u{{"id", 1001}, {"nickname", "开发用户"}, {"title", 1},
                      {"description", "本地开发服务的账号"},
                      {"img_info", QJsonObject{{"src", img(base, "head1001", 120, 120)}}},
                      {"following_count", 12}, {"follower_count", 34}};
        QJsonObject data{{"user", u},
                         {"actions", actions},
                         {"message_group", QJsonArray{action(base, "my.message_sys")}},
                         {"setting", QJsonArray{action(base, "my.edit", "POST"), action(base, "account.change_pwd", "POST")}},
                         {"magazine_list", QJsonArray()},
                         {"message_count", 18 - int(deleted->size()) > 0 ? 3 : 0},
                         {"share", QJsonObject{{"title", "开发用户的荟页"}, {"desc", "来荟页看看我收集的好文章"},
                                               {"url", base + "/u/1001"}, {"picUrl", ""}}}};
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/my/user_recommend"), [base](const TestRequest &r) {
        static const QStringList titles{"在城市里慢慢走：一条适合周末的散步路线", "手冲咖啡入门：从磨豆到萃取的十个细节",
                                        "独立书店还能活下去吗？我们走访了六家店", "周末露营装备清单，新手也能轻松出发",
                                        "十部值得反复看的纪录片", "家常菜谱：一碗好吃的番茄鸡蛋面",
                                        "摄影入门：如何拍好城市夜景"};
        const int page = pageOf(r);
        const int total = 25;
        QJsonArray list;
        // Slices the fixed total by page. For page 3, i runs from 20 to 24. For any page past 3,
        // the start is at least 25, so the list is empty.
        for (int i = (page - 1) * kPageSize; i < std::min(total, page * kPageSize); ++i) {
            const int id = 9000 + i;
            // The day falls by one every five items and the hour cycles from 9 to 20. For i = 7
            // this gives "12-11 16:30".
            list.append(QJsonObject{
                {"article_id", id},
                {"user_id", 700 + i % 12},
                {"create_time", QStringLiteral("12-%1 %2:30").arg(12 - i / 5, 2, 10, QChar('0')).arg(9 + i % 12)},
                {"user", user(base, i)},
                {"article", QJsonObject{{"id", id},
                                        {"title", titles.at(i % titles.size())},
                                        {"url", base + "/article/" + QString::number(id)},
                                        {"magazine", QJsonObject{{"id", 500 + i % 5}, {"title", "城市观察"}}}}}});
        }
        QJsonObject data{{"list", list}};
        // A next link appears only while items remain. Page 2 links to page 3 because 20 < 25, and
        // page 3 has no link because 30 >= 25.
        if (page * kPageSize < total)
            data.insert("next_page", action(base, "my.user_recommend", "GET", QStringLiteral("page=%1").arg(page + 1)));
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/my/message_sys"), [base, deleted](const TestRequest &r) {
        const int page = pageOf(r);
        const int total = 18;
        QJsonArray list;
        // Pages are cut by position among all 18 messages, before deleted ones are removed. A page
        // may hold fewer than 10 entries, but the page boundaries never shift.
        for (int i = (page - 1) * kPageSize; i < std::min(total, page * kPageSize); ++i) {
            const int id = 4000 + i;
            // Ids 4000 to 4017 line up with i. Skipping here is how a deletion takes effect.
            if (deleted->contains(id))
                continue;
            // The day falls every four messages and the hour is 8 + i % 10. For i = 9 this gives
            // "2026-12-10 17:05:00".
            QJsonObject m{{"id", id}, {"type", "system"}, {"status", 0},
                          {"create_time", QStringLiteral("2026-12-%1 %2:05:00").arg(12 - i / 4, 2, 10, QChar('0')).arg(8 + i % 10, 2, 10, QChar('0'))}};
            // The kind follows i % 5: a follow notice with its sender and a user.home action, an
            // article recommendation, an activity redirect, a magazine update, or a welcome whose
            // time is replaced by a relative word.
            switch (i % 5) {
            case 0:
                m.insert("content", nicknames().at(i % 12) + "关注了你");
                m.insert("send_user", user(base, i));
                m.insert("action", action(base, "user.home", "GET", "id=" + QString::number(700 + i)));
                break;
            case 1:
                m.insert("content", "你收集的文章《手冲咖啡入门：从磨豆到萃取的十个细节》被推荐到了首页，快去看看大家的评论吧");
                m.insert("action", action(base, "article.detail", "GET", "id=9001"));
                break;
            case 2:
                m.insert("content", "年终活动：写下你今年读过最好的一篇文章");
                m.insert("action", action(base, "redirect.url", "GET", "url=" + base + "/activity/1"));
                break;
            case 3:
                m.insert("content", "荟页《城市观察》有 5 篇新文章");
                m.insert("action", action(base, "magazine.detail", "GET", "id=500"));
                break;
            default:
                m.insert("content", "欢迎来到荟页！");
                m.insert("create_time", "昨天");
                break;
            }
            list.append(m);
        }
        QJsonObject data{{"message_list", list}, {"actions", action(base, "my.message_delete", "POST")}};
        if (page * kPageSize < total)
            data.insert("next_page", action(base, "my.message_sys", "GET", QStringLiteral("page=%1").arg(page + 1)));
        return TestReply::json(envelope(data));
    });

    server.setHandler(QStringLiteral("/api.php/my/message_delete"), [deleted](const TestRequest &r) {
        const int id = r.formValue(QStringLiteral("id")).toInt();
        // Ids ending in 7, such as 4007 and 4017, are refused with API status 0 and never enter
        // the set, so they keep showing.
        if (id % 10 == 7) // some messages cannot be deleted
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("这条消息暂时不能删除")));
        // Any other id is recorded, even one that message_sys never lists. Repeating a deletion
        // changes nothing because the ids are kept in a set.
        deleted->insert(id);
        return TestReply::json(envelope(QJsonObject(), 1, 1, QStringLiteral("已删除")));
    });

    server.setHandler(QStringLiteral("/api.php/contacts/check_data"), [base](const TestRequest &r) {
        // The form body comes first, and the query string is used only when the form has no data
        // value.
        QString raw = r.formValue(QStringLiteral("data"));
        if (raw.isEmpty())
            raw = r.queryValue(QStringLiteral("data"));
        // Invalid JSON, a JSON object or an empty array all produce an empty array here, and all
        // of them get the error reply.
        const QJsonArray entries = QJsonDocument::fromJson(raw.toUtf8()).array();
        if (entries.isEmpty())
            return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("通讯录数据有误")));
        QJsonArray out;
        for (const QJsonValue &v : entries) {
            const QJsonObject e = v.toObject();
            const QString mobile = e.value("mobile").toString();
            QJsonObject row{{"name", e.value("name").toString()}, {"mobile", mobile}};
            // Mobile numbers ending in an even digit belong to users of the service.
            const int last = mobile.isEmpty() ? 1 : mobile.right(1).toInt();
            if (mobile.size() == 11 && mobile.startsWith('1') && last % 2 == 0) {
                // The last four digits pick the user. For "13800138002", mid(7) is "8002", and
                // 8002 % 12 = 10 gives user 10.
                const int i = mobile.mid(7).toInt() % 12;
                // following_status is 1 when the last digit is 0, 4 or 8, and follower_status is 1
                // when the user index is a multiple of 3. For the example above, both flags are 0.
                row.insert("user", user(base, i, last % 4 == 0 ? 1 : 0, i % 3 == 0 ? 1 : 0));
            }
            out.append(row);
        }
        QJsonObject data{{"data", out},
                         {"actions", QJsonArray{action(base, "user.follow", "POST"), action(base, "user.unfollow", "POST")}}};
        return TestReply::json(envelope(data));
    });
}
