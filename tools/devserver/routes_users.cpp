// People: users' home pages, articles, follows and fans, following; the signed-in user's own
// page, profile, head image, recommendations and messages; the address-book match; signing in.
#include "DevRoutes.h"
#include "DevWorld.h"
#include "tests/support/TestServer.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {
// Read through devParam and parsed as a 64-bit integer; text that does not parse gives 0.
qint64 idOf(const TestRequest &r) { return devParam(r, "id").toLongLong(); }

TestReply home(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const QJsonObject u = w.user(id);
    // An empty object from w.user is treated as an unknown user.
    if (u.isEmpty())
        return devRefuse(QStringLiteral("该用户不存在"));
    const QString q = QStringLiteral("id=%1").arg(id);
    QJsonArray actions = w.actions({"user.follow", "user.unfollow", "magazine.subscribe", "magazine.unsubscribe"});
    // Each of these four GET links carries id=<id> as its query, so it opens the same user's
    // sub-pages.
    for (const char *rel : {"user.article", "user.subscribe", "user.following", "user.follower"})
        actions.append(w.action(QString::fromLatin1(rel), "GET", q));
    // The user's magazines, newest first, with ties broken by the higher id.
    return devOk(QJsonObject{{"user", u},
                             {"magazine_list", w.magazines(w.ids("SELECT id FROM magazines WHERE owner = ? ORDER BY created DESC, id DESC", {id}))},
                             {"actions", actions},
                             {"share", QJsonObject{{"title", u.value("nickname").toString() + QStringLiteral("的荟页")},
                                                   {"desc", u.value("description")}, {"url", w.page("user", id)}, {"picUrl", ""}}}});
}

TestReply articles(DevWorld &w, const TestRequest &r)
{
    const qint64 id = idOf(r);
    const QString keyword = devParam(r, "keyword").trimmed();
    // A keyword containing 拒绝 is answered with a rate-limit refusal, before any query runs.
    if (keyword.contains(QStringLiteral("拒绝")))
        return devRefuse(QStringLiteral("搜索太频繁，请稍后再试"));
    const int page = devPage(r);
    bool more = false;
    // Only non-deleted articles in magazines the user owns, matched on title, newest first.
    // devSlice cuts out six for the requested page and sets more.
    const QList<qint64> ids = devSlice(w.ids("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id WHERE m.owner = ?"
                                             " AND a.deleted = 0 AND a.title" DEV_LIKE " ORDER BY a.created DESC, a.id DESC",
                                             {id, devLike(keyword)}), page, 6, &more);
    // The page's ids are grouped by day before being sent.
    const QJsonArray groups = devArticlesByDay(w, ids);
    QJsonObject data{{"list", groups},
                     {"actions", w.actions({"magazine.user_magazine_list", "article.add_to_magazine", "article.share",
                                            "article.report", "article.like", "article.unlike"})}};
    // The next link keeps the id, and the keyword only when one was given. Full encoding keeps
    // non-ASCII keywords intact.
    QUrlQuery q;
    q.addQueryItem("id", QString::number(id));
    if (!keyword.isEmpty())
        q.addQueryItem("keyword", keyword);
    devNext(data, w, "user.article", q.toString(QUrl::FullyEncoded), page, more);
    return devOk(data);
}

TestReply people(DevWorld &w, const TestRequest &r, const QString &rel, qint64 id, bool fans)
{
    const int page = devPage(r);
    bool more = false;
    // fans=true lists who follows id; otherwise it lists whom id follows. Both are ordered by user
    // id and paged ten at a time.
    const QList<qint64> ids = devSlice(fans ? w.ids("SELECT follower FROM follows WHERE followee = ? ORDER BY follower", {id})
                                            : w.ids("SELECT followee FROM follows WHERE follower = ? ORDER BY followee", {id}),
                                       page, 10, &more);
    QJsonObject data{{"user_list", w.users(ids)}, {"actions", w.actions({"user.follow", "user.unfollow"})}};
    // The my.* lists act on the viewer, so their next link carries no id query.
    devNext(data, w, rel, rel.startsWith(QLatin1String("my.")) ? QString() : QStringLiteral("id=%1").arg(id), page, more);
    return devOk(data);
}

TestReply follow(DevWorld &w, const TestRequest &r, bool on)
{
    // The existence check runs first, so an unknown id is refused before the self check.
    const QJsonObject u = w.row("SELECT * FROM users WHERE id = ?", {idOf(r)});
    if (u.isEmpty())
        return devRefuse(QStringLiteral("该用户不存在"));
    if (idOf(r) == w.viewer())
        return devRefuse(QStringLiteral("不能关注自己"));
    // Privacy blocks only following; unfollowing a private user goes through.
    if (on && u.value("private").toInteger())
        return devRefuse(QStringLiteral("对方已设置隐私，无法关注"));
    // INSERT OR IGNORE makes a repeated follow report success instead of failing. Deleting a
    // follow that does not exist also reports success.
    if (on)
        w.exec("INSERT OR IGNORE INTO follows VALUES (?,?)", {w.viewer(), idOf(r)});
    else
        w.exec("DELETE FROM follows WHERE follower = ? AND followee = ?", {w.viewer(), idOf(r)});
    return devOk(QJsonObject(), on ? QStringLiteral("关注成功") : QStringLiteral("已取消关注"));
}

TestReply myHome(DevWorld &w)
{
    const QJsonObject u = w.user(w.viewer());
    // Pairs one counter from the user record with its link, for the three menu entries.
    auto counter = [&](const char *key, const char *rel) {
        return QJsonObject{{"count", u.value(QString::fromLatin1(key))}, {"action", w.action(QString::fromLatin1(rel))}};
    };
    return devOk(QJsonObject{
        {"user", u},
        {"menu", QJsonObject{{"magazine", counter("magazine_count", "my.magazine")},
                             {"article", counter("article_count", "my.article")},
                             {"subscribe", counter("subscribe_count", "my.subscribe")}}},
        {"actions", w.actions({"my.subscribe", "my.following", "my.follower", "my.user_recommend", "my.message_sys",
                               "article.report"})},
        {"message_group", w.actions({"my.message_sys"})},
        {"setting", w.actions({"my.edit", "account.change_pwd"})},
        {"magazine_list", QJsonArray()},
        {"message_count", w.count("SELECT count(*) FROM messages WHERE user = ?", {w.viewer()}) > 0 ? 3 : 0},
        {"share", QJsonObject{{"title", u.value("nickname").toString() + QStringLiteral("的荟页")},
                              {"desc", QStringLiteral("来荟页看看我收集的好文章")},
                              {"url", w.page("user", w.viewer())}, {"picUrl", ""}}}});
}

TestReply editProfile(DevWorld &w, const TestRequest &r)
{
    const QString nickname = devParam(r, "nickname").trimmed();
    // The nickname is checked after trimming, so one made only of spaces counts as empty.
    if (nickname.isEmpty())
        return devRefuse(QStringLiteral("昵称不能为空"));
    // size() counts UTF-16 units, so a nickname of 16 Chinese characters passes and 17 fails.
    if (nickname.size() > 16)
        return devRefuse(QStringLiteral("昵称不能超过16个字"));
    const qint64 head = devParam(r, "head_img").toLongLong();
    // A head_img of 0 or one that is absent skips the check; a positive id must name an existing
    // upload.
    if (head > 0 && !w.count("SELECT count(*) FROM uploads WHERE id = ?", {head}))
        return devRefuse(QStringLiteral("头像图片不存在，请重新上传"));
    const QString sex = devParam(r, "sex");
    // An empty sex keeps the stored value and a head of 0 keeps head_file. The description is
    // always overwritten, even with an empty value. Parameters follow the placeholders in order:
    // sex is bound twice and head is bound twice.
    w.exec("UPDATE users SET nickname = ?, description = ?, sex = CASE WHEN ? = '' THEN sex ELSE ? END,"
           " head_file = CASE WHEN ? > 0 THEN ? ELSE head_file END WHERE id = ?",
           {nickname, devParam(r, "description"), sex, sex.toInt(), head, head, w.viewer()});
    // Answers with the user as re-read after the update.
    QJsonObject u = w.user(w.viewer());
    return devOk(u, QStringLiteral("修改成功"));
}

TestReply upload(DevWorld &w, const TestRequest &r)
{
    QJsonArray imgs;
    for (const TestFilePart &f : r.files) {
        // Empty file parts are skipped, and a request with only empty parts is refused below.
        if (f.data.isEmpty())
            continue;
        // A part without a content type is stored as image/png. The returned src always ends in
        // .png regardless of the stored type.
        const qint64 id = w.insert("INSERT INTO uploads (data, type) VALUES (?,?)",
                                   {f.data, f.contentType.isEmpty() ? QStringLiteral("image/png") : f.contentType});
        imgs.append(QJsonObject{{"src", QStringLiteral("%1/upload/%2.png").arg(w.base()).arg(id)}, {"file_id", id}});
    }
    if (imgs.isEmpty())
        return devRefuse(QStringLiteral("请选择要上传的图片"));
    return devOk(QJsonObject{{"imgs", imgs}}, QStringLiteral("上传成功"));
}

TestReply recommendations(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // At most the 25 newest non-deleted articles from users the viewer follows, so there are at
    // most three pages of ten.
    const QList<qint64> ids = devSlice(w.ids("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                             " WHERE a.deleted = 0 AND m.owner IN (SELECT followee FROM follows WHERE follower = ?)"
                                             " ORDER BY a.created DESC, a.id DESC LIMIT 25", {w.viewer()}), page, 10, &more);
    QJsonArray list;
    for (const QJsonValue &v : w.articles(ids)) {
        const QJsonObject a = v.toObject();
        const qint64 by = a.value("user_id").toInteger();
        // mid(5, 11) turns "yyyy-MM-dd HH:mm:ss" into "MM-dd HH:mm".
        list.append(QJsonObject{{"article_id", a.value("id")}, {"user_id", by},
                                {"create_time", a.value("create_time").toString().mid(5, 11)},
                                {"user", w.user(by)}, {"article", a}});
    }
    QJsonObject data{{"list", list}};
    devNext(data, w, "my.user_recommend", QString(), page, more);
    return devOk(data);
}

TestReply messages(DevWorld &w, const TestRequest &r)
{
    const int page = devPage(r);
    bool more = false;
    // Newest first, with ties in id order; each message is re-read by id below.
    const QList<qint64> ids = devSlice(w.ids("SELECT id FROM messages WHERE user = ? ORDER BY created DESC, id", {w.viewer()}),
                                       page, 10, &more);
    QJsonArray list;
    for (qint64 id : ids) {
        const QJsonObject m = w.row("SELECT * FROM messages WHERE id = ?", {id});
        QJsonObject o{{"id", id}, {"type", "system"}, {"status", 0}, {"content", m.value("content")},
                      {"create_time", m.value("created")}};
        // A sender of 0 or one that is absent adds no send_user.
        if (const qint64 sender = m.value("sender").toInteger())
            o.insert("send_user", w.user(sender));
        // Only messages with a rel get a link; its href is stored relative and is prefixed with
        // the base URL.
        if (!m.value("rel").toString().isEmpty()) {
            QJsonObject action{{"rel", m.value("rel")}, {"method", "GET"}, {"href", w.base() + m.value("href").toString()}};
            if (m.value("rel").toString() == QLatin1String("redirect.url"))
                action.insert("page_title", devPageTitle(m.value("href").toString()));
            o.insert("action", action);
        }
        list.append(o);
    }
    QJsonObject data{{"message_list", list}, {"actions", w.action("my.message_delete", "POST")}};
    devNext(data, w, "my.message_sys", QString(), page, more);
    return devOk(data);
}

TestReply deleteMessage(DevWorld &w, const TestRequest &r)
{
    // Matching on both id and user means another user's message looks the same as one that does
    // not exist.
    const QJsonObject m = w.row("SELECT * FROM messages WHERE id = ? AND user = ?", {idOf(r), w.viewer()});
    if (m.isEmpty())
        return devRefuse(QStringLiteral("消息不存在"));
    if (m.value("locked").toInteger())
        return devRefuse(QStringLiteral("这条消息暂时不能删除"));
    w.exec("DELETE FROM messages WHERE id = ?", {idOf(r)});
    return devOk(QJsonObject(), QStringLiteral("已删除"));
}

TestReply contacts(DevWorld &w, const TestRequest &r)
{
    // Input that is not a JSON array, or an empty array, gives an empty result and is refused
    // before the transaction opens.
    const QJsonArray entries = QJsonDocument::fromJson(devParam(r, "data").toUtf8()).array();
    if (entries.isEmpty())
        return devRefuse(QStringLiteral("通讯录数据有误"));
    QJsonArray out;
    // The viewer's previous contacts are replaced as a whole inside one transaction. The loop has
    // no early return, so commit is always reached.
    w.begin();
    w.exec("DELETE FROM contacts WHERE user = ?", {w.viewer()});
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        const QString mobile = e.value("mobile").toString();
        w.exec("INSERT INTO contacts VALUES (?,?,?)", {w.viewer(), e.value("name").toString(), mobile});
        QJsonObject row{{"name", e.value("name").toString()}, {"mobile", mobile}};
        // The viewer's own number names the viewer too: the row shows the account without a button.
        const qint64 id = w.value("SELECT id FROM users WHERE mobile = ?", {mobile}).toLongLong();
        // A number that matches no account leaves id at 0, and that row carries no user.
        if (id)
            row.insert("user", w.user(id));
        out.append(row);
    }
    w.commit();
    return devOk(QJsonObject{{"data", out}, {"actions", w.actions({"user.follow", "user.unfollow"})}});
}

// Signing in (by password, another account or registering) binds the device's token to the
// development account until it signs out; a password sign-in with the number of another user of
// the world signs that user in (a second account on the same device).
TestReply signIn(DevWorld &w, const TestRequest &r, const QString &key, bool checkMobile)
{
    // Accepts the number under mobile or, when that is empty, under username.
    const QString mobile = devParam(r, "mobile").isEmpty() ? devParam(r, "username") : devParam(r, "mobile");
    // Starts at the dev account; only a password login that supplies a number looks up another
    // user.
    qint64 user = DevWorld::kMe;
    // An unknown number is refused here, before the Token header is checked.
    if (checkMobile && !mobile.isEmpty()) {
        user = w.value("SELECT id FROM users WHERE mobile = ?", {mobile}).toLongLong();
        if (user <= 0)
            return devRefuse(QStringLiteral("账号或密码错误"));
    }
    if (r.header("Token").isEmpty())
        return devRefuse(QStringLiteral("设备标识缺失，请重新打开荟页"));
    // If bindToken reports failure, a generic failure is returned and the viewer stays unchanged.
    if (!w.bindToken(r.header("Token"), user))
        return devFailure();
    // The viewer switches only after the token is bound.
    w.setViewer(user);
    // Only register passes "account", which also picks the registration message.
    return devOk(QJsonObject{{key, w.user(user)}}, key == QLatin1String("account") ? QStringLiteral("注册成功")
                                                                                     : QStringLiteral("登录成功"));
}

// Signing out unbinds the token and hands the device a new one of a guest.
TestReply signOut(DevWorld &w, const TestRequest &r)
{
    // Unbinds by binding the token to user 0; the result is not checked, so signing out never
    // fails here.
    w.bindToken(r.header("Token"), 0);
    const QString token = w.issueToken();
    return devOk(QJsonObject{{"token", token}}, QStringLiteral("已退出登录"));
}
}

QUIV_DEV_ROUTES(users)
{
    DevWorld &w = c.world;
    // Every handler captures the world by reference, so c.world must outlive the registered
    // handlers.
    c.api("user.home", [&w](const TestRequest &r) { return home(w, r); });
    c.api("user.article", [&w](const TestRequest &r) { return articles(w, r); });
    // The public lists take the user from the id parameter, while the my.* lists below use the
    // current viewer.
    c.api("user.following", [&w](const TestRequest &r) { return people(w, r, "user.following", idOf(r), false); });
    c.api("user.follower", [&w](const TestRequest &r) { return people(w, r, "user.follower", idOf(r), true); });
    c.account("my.following", [&w](const TestRequest &r) { return people(w, r, "my.following", w.viewer(), false); });
    c.account("my.follower", [&w](const TestRequest &r) { return people(w, r, "my.follower", w.viewer(), true); });
    c.account("user.follow", [&w](const TestRequest &r) { return follow(w, r, true); });
    c.account("user.unfollow", [&w](const TestRequest &r) { return follow(w, r, false); });
    // The account read answers a guest too: its user without an id is the service's word that the
    // token belongs to nobody (what settles a sign-in state left unanswered by an earlier run).
    c.api("my.home", [&w](const TestRequest &) {
        // A viewer of 0 takes the guest branch.
        return w.viewer() ? myHome(w) : devOk(QJsonObject{{"user", QJsonObject{{"id", 0}}}});
    });
    c.account("my.edit", [&w](const TestRequest &r) { return editProfile(w, r); });
    c.account("main.upload_img", [&w](const TestRequest &r) { return upload(w, r); });
    c.account("my.user_recommend", [&w](const TestRequest &r) { return recommendations(w, r); });
    c.account("my.message_sys", [&w](const TestRequest &r) { return messages(w, r); });
    c.account("my.message_delete", [&w](const TestRequest &r) { return deleteMessage(w, r); });
    c.account("contacts.check_data", [&w](const TestRequest &r) { return contacts(w, r); });
    c.api("main.get_token", [&w](const TestRequest &) {
        const QString token = w.issueToken();
        // An empty token is answered as a failure.
        return token.isEmpty() ? devFailure() : devOk(QJsonObject{{"token", token}});
    });
    // Only this sign-in checks the number; signing in by another account and registering always
    // bind the dev account.
    c.api("account.login", [&w](const TestRequest &r) { return signIn(w, r, "user", true); });
    c.api("account.login_by_open", [&w](const TestRequest &r) { return signIn(w, r, "user", false); });
    c.api("account.register", [&w](const TestRequest &r) { return signIn(w, r, "account", false); });
    c.api("account.logout", [&w](const TestRequest &r) { return signOut(w, r); });
    c.route("/upload/*", [&w](const TestRequest &r) {
        // Drops the eight characters of "/upload/" and then a trailing .png. For example,
        // "/upload/42.png" becomes "42".
        QString name = r.path.mid(8);
        name.chop(name.endsWith(QLatin1String(".png")) ? 4 : 0);
        // A non-numeric name parses to 0. An id with no row gets an empty 404; otherwise the
        // stored data is served with its stored type.
        const QJsonObject u = w.row("SELECT type FROM uploads WHERE id = ?", {name.toLongLong()});
        if (u.isEmpty())
            return TestReply::raw(QByteArray(), "text/plain", 404);
        return TestReply::raw(w.blob("SELECT data FROM uploads WHERE id = ?", {name.toLongLong()}),
                              u.value("type").toString().toUtf8());
    });
}
