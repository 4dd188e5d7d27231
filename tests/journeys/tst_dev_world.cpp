// The development world as the application meets it: every article, magazine, user and special
// topic that any list names opens as itself, no answer names a host outside this machine, a
// subscription made through one answer shows in the others, writes survive a restart of the
// service, refusals can be asked for, and a path never gets a second handler. Devices are told
// apart by their token: only a signed-in one sees and changes the account's state.
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "DevRoutes.h"
#include "DevService.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

namespace {
// The outcome of one request, filled by whichever of the three callbacks in call() fires. done
// turns true in all three cases. apiStatus, info and data come from the envelope on success. On a
// failure, info holds the error text, apiStatus is 0 and data is empty.
struct Answer {
    bool done = false;
    bool ok = false; // a successful envelope
    int apiStatus = 0;
    QString info;
    QJsonObject data;
};

// The map keys in the test class store int(k), and everyLiedThingOpensAsItself casts back with
// Kind(key.first), so the same enumerator values are used in both directions.
enum class Kind { Article, Magazine, User, Special };
// Used only to word fault messages. The empty string after the switch covers a value outside the
// four enumerators.
const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Article: return "article";
    case Kind::Magazine: return "magazine";
    case Kind::User: return "user";
    case Kind::Special: return "special";
    }
    return "";
}
}

// Each test slot starts its own service over a fresh data folder made in init(). The helpers send
// requests the way the application does and gather, across every answer, the names things go by
// and any faults. Tests read the faults at the end instead of stopping at the first one.
class TestDevWorld : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    // The service's data folder. start() reuses it, so a restart with reset false finds the
    // earlier writes. init() replaces it, so every test begins with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServer> m_server;
    // Destroyed and rebuilt by start(). cleanup() and the restart paths drop it before the server
    // it was started on.
    std::unique_ptr<DevWorld> m_world;
    // The parsed launch answer. launchAction() looks up every rel in it, so it has to be refreshed
    // after each start.
    BXLunchPtr m_lunch;
    QNetworkAccessManager m_net;
    QMap<QPair<int, qint64>, QString> m_names; // what the lists call each thing
    // Where the first name for each key was seen; used only to word mismatch faults.
    QMap<QPair<int, qint64>, QString> m_whereSeen;
    // Problems noted while requests run: missing actions, refused pages, outside hosts and names
    // that disagree. Tests print at most the first 20.
    QStringList m_faults;
    int m_requests = 0;

    // Returns false when the service refuses to start (why goes to error) or when the launch
    // answer yields no actions. With reset false, the data in m_dir is kept; with reset true, the
    // tests find it gone. refusals take the form "rel" or "rel:text".
    bool start(const QStringList &refusals = {}, bool reset = true, QString *error = nullptr)
    {
        // The old world goes first, then the old server is replaced. A restart is therefore a new
        // service on a new server over the same data folder.
        m_world.reset();
        m_server = std::make_unique<TestServer>();
        QString why;
        // The options are, in order: the data folder, whether to reset it, a fixtures folder
        // (empty here; badStartsAreErrors passes one) and the refusal list.
        m_world = DevService::start(*m_server, {m_dir->path(), reset, {}, refusals}, &why);
        if (error)
            *error = why;
        if (!m_world)
            return false;
        // Points the request helper at this server's base address. cleanup() clears it again after
        // each test.
        BXApiHelper::setVersionHost(m_server->baseUrl());
        // The launch answer is fetched with a plain get(), not call(), because call() depends on
        // the actions this very answer supplies. A missing or unparsable data object leaves
        // m_lunch null, and start() returns false.
        m_lunch = BXLunch::fromJson(get(m_server->url("/api.php/launch")).object().value("data").toObject());
        return m_lunch && !m_lunch->actions().isEmpty();
    }

    // A plain GET outside the application's request helper, used for the launch answer, pages and
    // pictures. The body and HTTP status are optional outputs. An HTML or PNG body yields a null
    // document, which callers that only want raw or status simply ignore.
    QJsonDocument get(const QString &url, QByteArray *raw = nullptr, int *status = nullptr)
    {
        QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(url)));
        // QTRY_VERIFY returns from the enclosing function on failure, so it is wrapped in a void
        // lambda. After a 10 s timeout the test is marked failed, and this method still returns
        // whatever the unfinished reply holds.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000); }();
        const QByteArray body = reply->readAll();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        // The raw text is scanned, so HTML pages and JSON answers are both checked for outside
        // hosts.
        checkHosts(url, QString::fromUtf8(body));
        if (raw)
            *raw = body;
        return QJsonDocument::fromJson(body);
    }

    // The menu is searched before the plain actions, so a rel that appears in both resolves to the
    // menu's entry. A rel found in neither gives null, which call() records as a fault.
    BXActionPtr launchAction(const QString &rel) const
    {
        if (BXActionPtr a = BXApiHelper::actionWithRel(rel, m_lunch->menu()))
            return a;
        return BXApiHelper::actionWithRel(rel, m_lunch->actions());
    }

    // One request as the application sends it: the action's method and address, the parameters.
    Answer call(const BXActionPtr &action, const BXParamDic &params = {})
    {
        // Shared ownership lets the callbacks, which capture the pointer by value, still write
        // safely if an answer arrives after the wait below has given up.
        auto out = std::make_shared<Answer>();
        // With no action, a fault is noted and an empty Answer (done and ok false, empty data) is
        // returned, so callers carry on and read zeros.
        if (!action) {
            m_faults << QStringLiteral("no action to send");
            return *out;
        }
        ++m_requests;
        // A refusal still arrives through the first callback, with ok true and apiStatus 0;
        // refusalsOnRequest relies on that. The other two callbacks set ok false and keep only
        // their text.
        BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
            action, params, {},
            [out](int apiStatus, const QString &info, const BXData &data) {
                *out = {true, true, apiStatus, info, data.json().toObject()};
            },
            [out](int, const QString &info) { *out = {true, false, 0, info, {}}; },
            [out](const QString &text) { *out = {true, false, 0, text, {}}; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000); }();
        // Only the data object is scanned, re-serialised compactly. The action's href serves just
        // as the label in any fault.
        checkHosts(action->href(), QString::fromUtf8(QJsonDocument(out->data).toJson(QJsonDocument::Compact)));
        return *out;
    }
    Answer call(const QString &rel, const BXParamDic &params = {}) { return call(launchAction(rel), params); }

    void checkHosts(const QString &where, const QString &text)
    {
        static const QRegularExpression address(QStringLiteral("(?:https?|wss?)://([^/:\"'\\s<>]+)"));
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QString host = it.next().captured(1);
            if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
                m_faults << QStringLiteral("%1 names the outside host %2").arg(where, host);
        }
    }

    // Every article, magazine, user and special topic an answer names, by the key it stands under.
    void collect(const QJsonValue &v, const QString &key, const QString &where)
    {
        // List keys and single-item keys map to the same kind, because arrays pass their own key
        // down to each element. For example, "user_list": [{"id":7,"nickname":"A"}] reaches this
        // object with key "user_list" and records user 7 as "A".
        static const QHash<QString, Kind> kinds{
            {"article_list", Kind::Article}, {"article", Kind::Article},
            {"magazine_list", Kind::Magazine}, {"magazine", Kind::Magazine}, {"source_magazine", Kind::Magazine},
            {"recommend", Kind::Magazine},
            {"user_list", Kind::User}, {"user", Kind::User}, {"send_user", Kind::User}, {"commit_user", Kind::User},
            {"source_user", Kind::User},
            {"special_list", Kind::Special}, {"special", Kind::Special}, {"recommend_special", Kind::Special}};
        // An array carries no key of its own, so its elements are visited under the key that held
        // the array.
        if (v.isArray()) {
            for (const QJsonValue &e : v.toArray())
                collect(e, key, where);
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject o = v.toObject();
        // Only objects with a positive id are recorded. A guest's user, which my.home answers with
        // id 0, never enters the map.
        if (kinds.contains(key) && o.value("id").toInteger() > 0) {
            const Kind k = kinds.value(key);
            // The field that holds the shown name differs by kind: nickname for users, name for
            // special topics, title for articles and magazines.
            const char *field = k == Kind::User ? "nickname" : k == Kind::Special ? "name" : "title";
            // An object without the name field is still searched below, but records no name, so
            // partial objects cannot register an empty one.
            if (o.contains(QLatin1String(field)))
                note(k, o.value("id").toInteger(), o.value(QLatin1String(field)).toString(), where);
        }
        // actions and next_page describe requests rather than things shown, so they are not
        // searched for items.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != QLatin1String("actions") && it.key() != QLatin1String("next_page"))
                collect(it.value(), it.key(), where);
    }

    // The first name recorded for a (kind, id) pair wins. Each later sighting with a different
    // name adds a fault naming both places.
    void note(Kind k, qint64 id, const QString &name, const QString &where)
    {
        const auto key = qMakePair(int(k), id);
        if (!m_names.contains(key)) {
            m_names.insert(key, name);
            m_whereSeen.insert(key, where);
        } else if (m_names.value(key) != name) {
            m_faults << QStringLiteral("%1 %2 is \"%3\" in %4 but \"%5\" in %6")
                            .arg(kindName(k)).arg(id).arg(m_names.value(key), m_whereSeen.value(key), name, where);
        }
    }

    // A list and all its later pages; how many entries stand under `key` in all of them.
    int walk(const BXActionPtr &first, const BXParamDic &params, const QString &where, const QString &key = QString())
    {
        BXActionPtr action = first;
        BXParamDic p = params;
        int entries = 0;
        // At most 20 pages, so a next_page chain that loops cannot run forever. A null first
        // action ends the walk at once with 0 entries.
        for (int page = 1; action && page <= 20; ++page) {
            const Answer a = call(action, p);
            // A transport failure or any status other than 1 counts as a refusal. It is noted, and
            // the entries counted so far are returned.
            if (!a.ok || a.apiStatus != 1) {
                m_faults << QStringLiteral("%1 page %2 refused: %3").arg(where).arg(page).arg(a.info);
                return entries;
            }
            collect(a.data, QString(), where);
            // Entries are counted only under key. With the default empty key the lookup yields
            // nothing and adds 0.
            entries += int(a.data.value(key).toArray().size());
            const QJsonObject next = a.data.value("next_page").toObject();
            // The next page's action comes entirely from the answer. An absent next_page ends the
            // loop.
            action = next.isEmpty() ? nullptr : BXAction::fromJson(next);
            // Parameters go only with the first page; later pages' actions must carry their own.
            p = BXParamDic();
        }
        return entries;
    }
    void walk(const QString &rel, const BXParamDic &params = {}) { walk(launchAction(rel), params, rel); }

    // A new device: the token the service hands it, which its requests carry from now on.
    QString newDevice()
    {
        // The previous token is cleared first, so the token request goes out as if from a device
        // that has none.
        useToken(QString());
        // If the answer carries no token, this is empty and useToken leaves the device without
        // one.
        const QString token = call("main.get_token").data.value("token").toString();
        useToken(token);
        return token;
    }
    // The system info state is reset on every call. An empty token therefore leaves requests with
    // no token at all, and a non-empty one replaces whatever was there.
    static void useToken(const QString &token)
    {
        SysInfoManager::resetForTests();
        if (!token.isEmpty())
            QVERIFY(SysInfoManager::defaultSysManager()->setZbToken(token));
    }
    // Signs a new device in with the development account, as the login screen does.
    QString signIn()
    {
        // Login runs on a fresh device's token. The returned token lets a test switch back to this
        // signed-in device later with useToken.
        const QString token = newDevice();
        const Answer a = call("account.login", {{"mobile", "13800138000"}, {"password", "123456"}});
        // The QCOMPARE sits in a void lambda because QCOMPARE returns from its function on
        // failure, and signIn returns a value.
        [&] { QCOMPARE(a.apiStatus, 1); }();
        return token;
    }
    // What the account's state looks like to the device: liked, subscribed, followed.
    QList<int> accountFlags()
    {
        // The order is fixed: article 3015 liked, magazine 500 subscribed, special 300 subscribed,
        // user 700 followed. Tests compare it with {1,1,1,1} once signed in. A missing field reads
        // as 0.
        return {call("article.detail", id(3015)).data.value("article").toObject().value("is_like").toInt(),
                call("magazine.detail", id(500)).data.value("magazine").toObject().value("is_subscribed").toInt(),
                call("special.detail", id(300)).data.value("special").toObject().value("is_subscribed").toInt(),
                call("user.home", id(700)).data.value("user").toObject().value("following_status").toInt()};
    }
    // The share of a picture's pixels that are white, as drawn text is.
    // The share of white (text) pixels; with `besideMiddleSquare`, of those a square tile cuts off.
    static double whiteShare(const QByteArray &png, bool besideMiddleSquare = false)
    {
        // An unreadable PNG gives a null image. Its size is 0, so the loops do nothing and the
        // result is 0.
        const QImage img = QImage::fromData(png, "PNG");
        // The centred square of side min(width, height) is what a square tile keeps. For a 520x250
        // picture, side is 250 and the square spans x 135 to 384, y 0 to 249.
        const int side = qMin(img.width(), img.height());
        const QRect middle((img.width() - side) / 2, (img.height() - side) / 2, side, side);
        int white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                white += img.pixelColor(x, y).lightness() >= 250 && !(besideMiddleSquare && middle.contains(x, y));
        // The share is taken over the whole picture's area, even when only pixels outside the
        // square were counted.
        return img.isNull() ? 0 : double(white) / (img.width() * img.height());
    }

    // QMap orders pairs by kind, then id, so ids come out ascending.
    QList<qint64> idsOf(Kind k) const
    {
        QList<qint64> out;
        for (auto it = m_names.begin(); it != m_names.end(); ++it)
            if (it.key().first == int(k))
                out << it.key().second;
        return out;
    }

    static BXParamDic id(qint64 v) { return BXParamDic{{"id", QString::number(v)}}; }

    // Walks the list named by rel, up to 20 pages, looking for want under key. Only when found is
    // is_subscribed written to *subscribed and true returned. A refused page has no next_page and
    // no entries, so the search ends with false.
    bool listed(const QString &rel, const QString &key, qint64 want, int *subscribed)
    {
        BXActionPtr action = launchAction(rel);
        for (int page = 1; action && page <= 20; ++page) {
            const Answer a = call(action);
            for (const QJsonValue &v : a.data.value(key).toArray())
                if (v.toObject().value("id").toInteger() == want) {
                    *subscribed = v.toObject().value("is_subscribed").toInt();
                    return true;
                }
            const QJsonObject next = a.data.value("next_page").toObject();
            action = next.isEmpty() ? nullptr : BXAction::fromJson(next);
        }
        return false;
    }

private Q_SLOTS:
    // Each test gets a fresh home, cleared system info, a new empty data folder and empty name and
    // fault records. Names found in one test never judge another.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        SysInfoManager::resetForTests();
        m_dir = std::make_unique<QTemporaryDir>();
        m_names.clear();
        m_whereSeen.clear();
        m_faults.clear();
    }
    void cleanup()
    {
        // The world goes before the server it runs on. The helper's host is cleared so no request
        // can reach a server that no longer exists.
        m_world.reset();
        m_server.reset();
        BXApiHelper::setVersionHost(QString());
        SysInfoManager::resetForTests();
        m_home.reset();
    }

    void everyListedThingOpensAsItself()
    {
        QVERIFY(start());
        // Signing in first lets the account's own lists (my.*) answer, so their items are gathered
        // too.
        signIn();
        for (const char *rel : {"home.home", "discovery.home", "discovery.special", "discovery.user", "discovery.magazine",
                                "search.home", "my.subscribe", "my.magazine", "my.article", "my.following", "my.follower",
                                "my.user_recommend", "my.message_sys", "subscribe.recommend", "special.recommend",
                                "magazine.user_magazine_list", "special.allow_commit_list", "my.home"})
            walk(QString::fromLatin1(rel));
        // Article columns 1 to 10 are each walked as the home page's column tabs would request
        // them.
        for (int column = 1; column <= 10; ++column)
            walk("home.category_article", {{"category", QString::number(column)}});
        // An empty keyword for each of the four search types. Type 1 answers with magazine_list,
        // as subscriptionShowsEverywhere also shows.
        for (int type = 1; type <= 4; ++type)
            walk("search.search", {{"keyword", ""}, {"type", QString::number(type)}});
        // What the detail pages list in turn, until nothing new turns up.
        QSet<QPair<int, qint64>> expanded;
        // Repeats until a pass opens nothing new. keys() is copied at the start of each pass, so
        // names found during a pass are opened in the next one. grew turns true whenever a single
        // key is opened.
        for (bool grew = true; grew;) {
            grew = false;
            for (auto key : m_names.keys()) {
                if (expanded.contains(key))
                    continue;
                expanded.insert(key);
                grew = true;
                const qint64 v = key.second;
                switch (Kind(key.first)) {
                case Kind::Magazine: {
                    const Answer d = call("magazine.detail", id(v));
                    collect(d.data, QString(), QStringLiteral("magazine.detail %1").arg(v));
                    // Each article group is walked through the category action that this
                    // magazine's own detail answer hands out, with the magazine and group ids.
                    for (const QJsonValue &g : d.data.value("article_group").toArray())
                        walk(BXApiHelper::actionWithRel("magazine.category_article", BXAction::listFromJson(d.data.value("actions"))),
                             {{"id", QString::number(v)}, {"category", QString::number(g.toObject().value("id").toInteger())}},
                             QStringLiteral("magazine.category_article %1").arg(v));
                    // The subscriber list, sent without parameters as the magazine's screen sends it,
                    // lists as many users as the magazine says it has.
                    const int subscribers = walk(BXApiHelper::actionWithRel("magazine.subscribe_user",
                                                                            BXAction::listFromJson(d.data.value("actions"))),
                                                 {}, QStringLiteral("magazine.subscribe_user %1").arg(v), "user_list");
                    // The count of entries under user_list, across all pages, must equal the
                    // magazine's subscribe_count.
                    if (subscribers != d.data.value("magazine").toObject().value("subscribe_count").toInt())
                        m_faults << QStringLiteral("magazine %1 lists %2 subscribers").arg(v).arg(subscribers);
                    break;
                }
                case Kind::User:
                    for (const char *rel : {"user.home", "user.article", "user.following", "user.follower", "user.subscribe"})
                        walk(launchAction(QString::fromLatin1(rel)), id(v), QStringLiteral("%1 %2").arg(rel).arg(v));
                    break;
                case Kind::Special:
                    if (v != 305) // offline: it refuses, checked below
                        walk(launchAction("special.detail"), id(v), QStringLiteral("special.detail %1").arg(v));
                    break;
                case Kind::Article: {
                    const Answer d = call("article.detail", id(v));
                    collect(d.data, QString(), QStringLiteral("article.detail %1").arg(v));
                    // Each label's article list is walked by label_id, and then the article's
                    // comments are walked too.
                    for (const QJsonValue &l : d.data.value("label").toArray())
                        walk(launchAction("article.label_article"), {{"label_id", QString::number(l.toObject().value("id").toInteger())}},
                             QStringLiteral("article.label_article"));
                    walk(launchAction("article.comments"), id(v), QStringLiteral("article.comments %1").arg(v));
                    break;
                }
                }
            }
        }
        // Checked before the counts, so a failed walk shows its faults rather than a bare count
        // mismatch.
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.mid(0, 20).join('\n')));
        // Lower bounds on how many distinct items the walks must have reached, so a world that
        // lists almost nothing cannot pass.
        QVERIFY(idsOf(Kind::Article).size() > 100);
        QVERIFY(idsOf(Kind::Magazine).size() > 25);
        QVERIFY(idsOf(Kind::User).size() > 15);
        QVERIFY(idsOf(Kind::Special).size() >= 10);

        // Each one opens as the lists call it.
        for (qint64 v : idsOf(Kind::Article)) {
            const Answer d = call("article.detail", id(v));
            QCOMPARE(d.data.value("article").toObject().value("title").toString(), m_names.value({int(Kind::Article), v}));
            const QJsonObject a = d.data.value("article").toObject();
            // Each page address the article gives, if present, must answer 200 with a title tag
            // holding its name. The name is HTML-escaped to match the page text.
            for (const char *page : {"url", "read_url"}) {
                if (!a.contains(QLatin1String(page)))
                    continue;
                QByteArray html;
                int status = 0;
                get(a.value(QLatin1String(page)).toString(), &html, &status);
                QCOMPARE(status, 200);
                QVERIFY2(QString::fromUtf8(html).contains("<title>" + m_names.value({int(Kind::Article), v}).toHtmlEscaped() + "</title>"),
                         qPrintable(a.value(QLatin1String(page)).toString()));
            }
        }
        for (qint64 v : idsOf(Kind::Magazine))
            QCOMPARE(call("magazine.detail", id(v)).data.value("magazine").toObject().value("title").toString(),
                     m_names.value({int(Kind::Magazine), v}));
        for (qint64 v : idsOf(Kind::User))
            QCOMPARE(call("user.home", id(v)).data.value("user").toObject().value("nickname").toString(),
                     m_names.value({int(Kind::User), v}));
        for (qint64 v : idsOf(Kind::Special)) {
            const Answer d = call("special.detail", id(v));
            // Special 305 must be refused with exactly this info text; it is skipped during
            // expansion for the same reason.
            if (v == 305) {
                QCOMPARE(d.info, QString("该专题已下线"));
                continue;
            }
            QCOMPARE(d.data.value("special").toObject().value("name").toString(), m_names.value({int(Kind::Special), v}));
            int status = 0;
            get(d.data.value("share").toObject().value("url").toString(), nullptr, &status);
            QCOMPARE(status, 200);
        }
        // A second check, because the opening loops above can add host and missing-action faults.
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.mid(0, 20).join('\n')));
    }

    void subscriptionShowsEverywhere()
    {
        QVERIFY(start());
        signIn();
        // A magazine the user has not subscribed to, as the discovery list offers it.
        const QJsonArray offered = call("discovery.magazine").data.value("magazine_list").toArray();
        qint64 pick = 0;
        QString title;
        // The first magazine on the discovery list with is_subscribed 0 is picked. QVERIFY(pick)
        // fails if every offered magazine is already subscribed.
        for (const QJsonValue &v : offered)
            if (!v.toObject().value("is_subscribed").toInt()) {
                pick = v.toObject().value("id").toInteger();
                title = v.toObject().value("title").toString();
                break;
            }
        QVERIFY(pick);
        const Answer detail = call("magazine.detail", id(pick));
        const int before = detail.data.value("magazine").toObject().value("subscribe_count").toInt();
        // The subscribe action is taken from the magazine detail's own actions, the way its screen
        // would send it, rather than from the launch answer.
        const Answer done = call(BXApiHelper::actionWithRel("magazine.subscribe", BXAction::listFromJson(detail.data.value("actions"))),
                                 id(pick));
        QCOMPARE(done.apiStatus, 1);

        int subscribed = 0;
        QVERIFY(listed("my.subscribe", "magazine_list", pick, &subscribed));
        QCOMPARE(subscribed, 1);
        QVERIFY(listed("discovery.magazine", "magazine_list", pick, &subscribed));
        QCOMPARE(subscribed, 1);
        const QJsonObject again = call("magazine.detail", id(pick)).data.value("magazine").toObject();
        QCOMPARE(again.value("is_subscribed").toInt(), 1);
        // The count must go up by exactly one, so a subscription counted twice, or not at all,
        // shows here.
        QCOMPARE(again.value("subscribe_count").toInt(), before + 1);
        // Search type 1 by the exact title. Only the first result is checked, and it must show the
        // subscription.
        const QJsonArray found = call("search.search", {{"keyword", title}, {"type", "1"}}).data.value("magazine_list").toArray();
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().toObject().value("is_subscribed").toInt(), 1);

        // A special topic subscribed from the recommended list shows in my subscriptions.
        QCOMPARE(call("special.subscribe", id(301)).apiStatus, 1);
        QVERIFY(listed("my.subscribe", "special_list", 301, &subscribed));
        QCOMPARE(call("special.detail", id(301)).data.value("special").toObject().value("is_subscribed").toInt(), 1);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
    }

    // What the user did is kept in the data folder until the world is reset.
    void writesSurviveARestart()
    {
        QVERIFY(start());
        signIn();
        QCOMPARE(call("magazine.add", {{"title", "旅行的意义"}}).apiStatus, 1);
        QCOMPARE(call("user.follow", id(710)).apiStatus, 1);
        int subscribed = 0;
        // 502 must not be subscribed yet, so finding it after the restart proves the write was
        // kept.
        QVERIFY(!listed("my.subscribe", "magazine_list", 502, &subscribed));
        QCOMPARE(call("magazine.subscribe", id(502)).apiStatus, 1);

        // The restart keeps the data folder. The device token stays in the system info, so this
        // device is still signed in afterwards.
        QVERIFY(start({}, false));
        QVERIFY(listed("my.subscribe", "magazine_list", 502, &subscribed));
        QVERIFY(call("user.home", id(710)).data.value("user").toObject().value("following_status").toInt());
        QStringList mine;
        for (const QJsonValue &m : call("magazine.user_magazine_list").data.value("magazine_list").toArray())
            mine << m.toObject().value("title").toString();
        QVERIFY2(mine.contains(QStringLiteral("旅行的意义")), qPrintable(mine.join(',')));

        // A reset start clears the data folder. A new sign-in is needed, and the earlier
        // subscription and follow must be gone.
        QVERIFY(start({}, true));
        signIn();
        QVERIFY(!listed("my.subscribe", "magazine_list", 502, &subscribed));
        QVERIFY(!call("user.home", id(710)).data.value("user").toObject().value("following_status").toInt());
    }

    void refusalsOnRequest_data()
    {
        // option is passed to start() as is. Its text after the colon, or the default text when
        // there is none, is expected as info.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("info");
        QTest::newRow("with a text") << "magazine.subscribe:订阅功能维护中" << "magazine.subscribe" << "订阅功能维护中";
        QTest::newRow("the default text") << "special.commit" << "special.commit" << "服务暂时不可用，请稍后再试";
        QTest::newRow("a read") << "my.magazine:荟页加载失败" << "my.magazine" << "荟页加载失败";
    }
    void refusalsOnRequest()
    {
        QFETCH(QString, option);
        QFETCH(QString, rel);
        QFETCH(QString, info);
        QVERIFY(start({option}));
        // Every row sends both id and article_id, so whichever the refused rel reads is present.
        // No device is signed in here, yet the configured text is what comes back.
        const Answer a = call(rel, {{"id", "502"}, {"article_id", "3016"}});
        // A refusal is a well-formed envelope with status 0, not a transport failure.
        QVERIFY(a.ok);
        QCOMPARE(a.apiStatus, 0);
        QCOMPARE(a.info, info);
        // Other actions are not touched.
        QCOMPARE(call("magazine.detail", id(502)).apiStatus, 1);
    }

    void badStartsAreErrors()
    {
        QString error;
        // A malformed option fails the start, and the message names the --refuse option.
        QVERIFY(!start({"not an action"}, true, &error));
        QVERIFY2(error.contains("--refuse"), qPrintable(error));
        // An action the service does not hand out, named in the message; one that only an
        // answer hands out can be refused.
        QVERIFY(!start({"magazine.subscrib:订阅维护中"}, true, &error));
        QVERIFY2(error.contains("--refuse magazine.subscrib:"), qPrintable(error));
        QVERIFY(start({"special.report", "html5.error"}, true, &error));

        // A path that already has a handler gets no second one.
        m_server = std::make_unique<TestServer>();
        m_server->setJson("/api.php/article/detail", envelope());
        QVERIFY(!DevService::start(*m_server, {m_dir->path(), true, {}, {}}, &error));
        QCOMPARE(error, QString("a second handler for /api.php/article/detail"));
        // Registration on a bare context reports a duplicate in context.errors instead of failing.
        // The rel my.home maps to /api.php/my/home.
        DevWorld world;
        TestServer other;
        DevRoutes::Context context{other, world, {}, {}};
        context.api("my.home", [](const TestRequest &) { return devOk(); });
        context.api("my.home", [](const TestRequest &) { return devOk(); });
        QCOMPARE(context.errors, QStringList{"a second handler for /api.php/my/home"});
        // A fixture file naming a computed path is caught the same way.
        QTemporaryDir fixtures;
        QFile f(fixtures.filePath("extra.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"routes":[{"path":"/api.php/my/home","data":{}}]})");
        f.close();
        TestServer third;
        QVERIFY(!DevService::start(third, {m_dir->path(), true, fixtures.path(), {}}, &error));
        QCOMPARE(error, QString("a second handler for /api.php/my/home"));
    }
    // A device that has not signed in sees none of the account's state and cannot act as it; a
    // signed-in one sees all of it, another device meanwhile none; signing out ends it, and both
    // hold across a restart of the service.
    void accountStateFollowsTheSignIn()
    {
        QVERIFY(start());
        // The lists in the order accountFlags returns them.
        const QList<int> none{0, 0, 0, 0}, all{1, 1, 1, 1};
        newDevice();
        QCOMPARE(accountFlags(), none);
        // A guest's like is refused, and no row for it reaches the likes table.
        QCOMPARE(call("article.like", id(3016)).info, QString("请先登录"));
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE article = 3016"), 0);

        const QString mine = signIn();
        QCOMPARE(accountFlags(), all);
        // A second device, with its own token, sees none of the state. The account state follows
        // the token, not the service as a whole.
        const QString other = newDevice();
        QCOMPARE(accountFlags(), none);

        // Back on the signed-in token, and then a restart without reset: the session itself must
        // survive.
        useToken(mine);
        QVERIFY(start({}, false));
        QCOMPARE(accountFlags(), all);
        QCOMPARE(call("my.home").data.value("user").toObject().value("nickname").toString(), QString("开发用户"));

        // Logout hands out a new token that differs from both earlier ones. The device here still
        // sends the old token until useToken(next).
        const Answer out = call("account.logout");
        QCOMPARE(out.apiStatus, 1);
        const QString next = out.data.value("token").toString();
        QVERIFY(!next.isEmpty() && next != mine && next != other);
        QCOMPARE(accountFlags(), none); // the old token is a guest's now
        // The account read tells a guest so: a user without an id.
        const Answer guestHome = call("my.home");
        QCOMPARE(guestHome.apiStatus, 1);
        // The default of -1 makes a missing id fail; a guest's user must carry id 0.
        QCOMPARE(guestHome.data.value("user").toObject().value("id").toInt(-1), 0);
        useToken(next);
        QCOMPARE(accountFlags(), none);
        // After a restart the new token still reads as a guest.
        QVERIFY(start({}, false));
        QCOMPARE(accountFlags(), none);
        // What was done signed in stays the account's.
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = 3015", {DevWorld::kMe}), 1);
    }

    // The account's lists and actions refuse a guest with the guest's text and answer once signed in.
    void guestIsRefused_data()
    {
        // params is a URL query string, decoded into the request's parameters by the test.
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("params");
        for (const char *rel : {"my.magazine", "my.article", "my.subscribe", "my.following", "my.follower",
                                "my.message_sys", "my.user_recommend", "magazine.user_magazine_list"})
            QTest::newRow(rel) << QString::fromLatin1(rel) << QString();
        QTest::newRow("like") << "article.like" << "id=3016";
        QTest::newRow("comment") << "article.comment_add" << "id=3016&content=好文";
        QTest::newRow("subscribe") << "magazine.subscribe" << "id=502";
        QTest::newRow("subscribe a topic") << "special.subscribe" << "id=301";
        QTest::newRow("follow") << "user.follow" << "id=710";
        QTest::newRow("new magazine") << "magazine.add" << "title=访客的荟页";
        QTest::newRow("publish") << "article.add_prepare" << "url=https://blog.example.com/first-post";
    }
    void guestIsRefused()
    {
        QFETCH(QString, rel);
        QFETCH(QString, params);
        BXParamDic p;
        // Decoded fully, so percent-escapes and non-ASCII values reach the request as plain text.
        for (const auto &[key, value] : QUrlQuery(params).queryItems(QUrl::FullyDecoded))
            p.insert(key, value);
        QVERIFY(start());
        // A guest device with a token but no sign-in is the case under test.
        newDevice();
        const Answer guest = call(rel, p);
        QVERIFY(guest.ok);
        QCOMPARE(guest.apiStatus, 0);
        QCOMPARE(guest.info, QString("请先登录"));
        // The same request with the same parameters must now succeed.
        signIn();
        QCOMPARE(call(rel, p).apiStatus, 1);
    }

    // Every order the world hands out opens something: the activity page's buttons, the system
    // messages and the special topic's report.
    void handedOutActionsLeadSomewhere()
    {
        QVERIFY(start());
        signIn();
        QByteArray html;
        get(m_server->url("/pages/activity.html"), &html);
        // Captures, in order: rel, href, an optional page_title and an optional id and base_id
        // pair, all taken from
        // send({action:{rel:'…',method:'GET',href:'…'[,page_title:'…']}[,id:N,base_id:M]}).
        static const QRegularExpression order(
            QStringLiteral("send\\(\\{action:\\{rel:'([a-z._]+)',method:'GET',href:'([^']+)'(?:,page_title:'([^']+)')?\\}"
                           "(?:,id:(\\d+),base_id:(\\d+))?\\}\\)"));
        QStringList opened;
        for (auto it = order.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString rel = m.captured(1), href = m.captured(2);
            // A redirect button's page must carry the button's page_title as its title.
            if (rel == QLatin1String("redirect.url")) {
                QVERIFY2(QString::fromUtf8([&] { QByteArray page; get(href, &page); return page; }())
                             .contains("<title>" + m.captured(3) + "</title>"), qPrintable(href));
            } else {
                // Opened from its action alone, and the id the order carries is the one it opens.
                QCOMPARE(m.captured(4), m.captured(5));
                // Built from rel, method and href alone, with no parameters, so the href has to
                // carry the id itself.
                const Answer a = call(BXAction::fromJson(QJsonObject{{"rel", rel}, {"method", "GET"}, {"href", href}}));
                QCOMPARE(a.apiStatus, 1);
                // Only article.detail and magazine.detail are expected here; the list check below
                // fails on any other rel.
                const QString key = rel == QLatin1String("article.detail") ? "article" : "magazine";
                QCOMPARE(a.data.value(key).toObject().value("id").toInteger(), m.captured(4).toLongLong());
            }
            opened << rel;
        }
        // Exactly these three buttons, in this order, must be found on the page.
        QCOMPARE(opened, QStringList({"article.detail", "magazine.detail", "redirect.url"}));

        const QJsonArray messages = call("my.message_sys").data.value("message_list").toArray();
        QVERIFY(!messages.isEmpty());
        for (const QJsonValue &v : messages) {
            const QJsonObject action = v.toObject().value("action").toObject();
            if (action.isEmpty())
                continue;
            // A redirect message's content must start with its page_title followed by a full-width
            // colon, and the linked page must carry that title. Actions for user.home are not
            // opened; any other action must answer with status 1.
            if (action.value("rel").toString() == QLatin1String("redirect.url")) {
                QByteArray page;
                get(action.value("href").toString(), &page);
                QVERIFY2(v.toObject().value("content").toString().startsWith(action.value("page_title").toString() + "："),
                         qPrintable(v.toObject().value("content").toString()));
                QVERIFY(QString::fromUtf8(page).contains("<title>" + action.value("page_title").toString() + "</title>"));
            } else if (action.value("rel").toString() != QLatin1String("user.home")) {
                QCOMPARE(call(BXAction::fromJson(action)).apiStatus, 1);
            }
        }

        // The report action comes from the special's detail answer and must be a POST. Sending it
        // returns this exact info text.
        const BXActionPtr report = BXApiHelper::actionWithRel(
            "special.report", BXAction::listFromJson(call("special.detail", id(301)).data.value("actions")));
        QVERIFY(report);
        QCOMPARE(report->method(), QString("POST"));
        const Answer reported = call(report, id(301));
        QCOMPARE(reported.apiStatus, 1);
        QCOMPARE(reported.info, QString("举报成功"));
    }

    // Column and special-topic tiles are shown by picture alone: theirs carry the name, whole
    // within the middle square that a square tile filled with a wide picture keeps.
    void tilePicturesCarryTheirName()
    {
        QVERIFY(start());
        QByteArray png;
        // Square tiles and wide and narrow ones. For the 160x160 tile the middle square is the
        // whole picture, so its second check holds trivially.
        for (const char *tile : {"/img/column1.png?w=160&h=160", "/img/special301.png?w=200&h=200",
                                 "/img/special301.png?w=120&h=80", "/img/special301.png?w=520&h=250"}) {
            get(m_server->url(QString::fromLatin1(tile)), &png);
            // More than 1% white means a name is drawn. No white outside the centred square means
            // a square crop keeps all of it.
            QVERIFY2(whiteShare(png) > 0.01, tile);
            QVERIFY2(whiteShare(png, true) == 0, tile);
        }
        get(m_server->url("/img/article3001.png?w=200&h=200"), &png);
        QCOMPARE(whiteShare(png), 0.0);
    }

    // A deleted magazine's or comment's id is not handed out again.
    void idsAreNeverReused()
    {
        QVERIFY(start());
        signIn();
        const qint64 first = call("magazine.add", {{"title", "先建的荟页"}}).data.value("id").toInteger();
        QVERIFY(first > 0);
        // An article is published into the new magazine so that deleting the magazine has
        // something to take with it.
        const Answer published = call("article.add", {{"magazine", QString::number(first)}, {"category", "1"},
                                                      {"url", "https://blog.example.com/first-post"}});
        QCOMPARE(published.apiStatus, 1);
        const qint64 article = published.data.value("id").toInteger();
        QCOMPARE(call("magazine.delete", id(first)).apiStatus, 1);
        // Restart without reset; the next magazine's id must still be above the deleted one's.
        QVERIFY(start({}, false)); // kept across a restart too
        const qint64 second = call("magazine.add", {{"title", "后建的荟页"}}).data.value("id").toInteger();
        QVERIFY2(second > first, qPrintable(QString::number(second)));
        // The article published in the deleted magazine no longer opens.
        QCOMPARE(call("article.detail", id(article)).apiStatus, 0);
        // The new magazine has no article groups, so nothing of the deleted one passed on to it.
        QVERIFY(!call("magazine.detail", id(second)).data.value("article_group").toArray().size());

        QCOMPARE(call("article.comment_add", {{"id", "3016"}, {"content", "第一条"}}).apiStatus, 1);
        // The comment id is read straight from the database, because the id is not taken from any
        // answer here.
        const qint64 comment = m_world->value("SELECT max(id) FROM comments").toLongLong();
        QCOMPARE(call("article.comment_delete", id(comment)).apiStatus, 1);
        QCOMPARE(call("article.comment_add", {{"id", "3016"}, {"content", "第二条"}}).apiStatus, 1);
        QVERIFY(m_world->value("SELECT max(id) FROM comments").toLongLong() > comment);
    }

    // Another program holding the file: a reader does not stop a write; a writer makes it wait,
    // and a write that could not be made is a failure of the service, never a success.
    void writesUnderAnotherConnection_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("stored");
        // holdMs of -1 means the other connection never lets go before the request. stored is what
        // the row expects: a comment written and a success, or neither.
        QTest::newRow("a read transaction") << "BEGIN; SELECT count(*) FROM comments;" << -1 << true;
        QTest::newRow("a write lock let go") << "BEGIN IMMEDIATE;" << 300 << true;
        QTest::newRow("a write lock kept") << "BEGIN IMMEDIATE;" << -1 << false;
    }
    void writesUnderAnotherConnection()
    {
        QFETCH(QString, hold);
        QFETCH(int, holdMs);
        QFETCH(bool, stored);
        QVERIFY(start());
        signIn();
        sqlite3 *other = nullptr;
        // A second connection on the world's own database file, as another program would open it.
        QCOMPARE(sqlite3_open(QFile::encodeName(m_world->file()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, hold.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The service answers on this thread, so the lock is let go from another.
        std::thread release;
        if (holdMs >= 0)
            release = std::thread([other, holdMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        const Answer a = call("article.comment_add", {{"id", "3016"}, {"content", "锁住的时候写的"}});
        // Joined before the connection is touched again, so the two threads never use it at the
        // same moment.
        if (release.joinable())
            release.join();
        // Ends the transaction in the row that never committed. Where the thread already
        // committed, there is nothing left to roll back and the result is ignored.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const qint64 kept = m_world->count("SELECT count(*) FROM comments WHERE content = '锁住的时候写的'");
        QCOMPARE(kept, stored ? 1 : 0);
        // With the lock kept, the failure arrives through an error callback (ok false), not as a
        // refusal envelope.
        QCOMPARE(a.ok, stored);
        QCOMPARE(a.info, stored ? QString("评论成功") : QString("服务器繁忙，请稍后再试"));
        // The service goes on answering afterwards.
        QCOMPARE(call("article.detail", id(3016)).apiStatus, 1);
    }
    // A world kept by the earlier service (no sessions, ids that a deletion gave back) starts with
    // all it holds, and from then on hands out no id twice.
    void anEarlierWorldIsKept()
    {
        QVERIFY(start());
        signIn();
        // A magazine made by the current service, which must survive the conversion below.
        const qint64 kept = call("magazine.add", {{"title", "旧世界的荟页"}}).data.value("id").toInteger();
        QVERIFY(kept > 0);
        // The service is stopped so that its file can be rewritten directly.
        m_world.reset();
        m_server.reset();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_dir->filePath("world.sqlite")).constData(), &db), SQLITE_OK);
        // Rewrites the file into the earlier form: no sessions table, no AUTOINCREMENT counters,
        // user_version 0.
        QStringList earlier{"DROP TABLE sessions", "DELETE FROM sqlite_sequence", "PRAGMA user_version = 0"};
        sqlite3_stmt *st = nullptr;
        // Every table declared with AUTOINCREMENT is rebuilt without it. Each one is renamed,
        // created again from its own SQL minus the keyword, refilled from the old copy, and the
        // old copy dropped. Without AUTOINCREMENT, SQLite takes the next id from the current
        // largest, so deleting the newest row gives its id back.
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            earlier << QStringLiteral("ALTER TABLE %1 RENAME TO was_%1").arg(name) << QString(sql).remove(" AUTOINCREMENT")
                    << QStringLiteral("INSERT INTO %1 SELECT * FROM was_%1").arg(name) << QStringLiteral("DROP TABLE was_%1").arg(name);
        }
        sqlite3_finalize(st);
        for (const QString &sql : earlier)
            QVERIFY2(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(sql));
        sqlite3_close(db);

        QString error;
        // The service must start on the converted file without a reset. error is printed if it
        // does not.
        QVERIFY2(start({}, false, &error), qPrintable(error));
        // Signing in again is needed, because the sessions table was dropped.
        signIn();
        QStringList mine;
        for (const QJsonValue &m : call("magazine.user_magazine_list").data.value("magazine_list").toArray())
            mine << m.toObject().value("title").toString();
        QVERIFY2(mine.contains("旧世界的荟页"), qPrintable(mine.join(',')));
        QCOMPARE(call("magazine.delete", id(kept)).apiStatus, 1);
        // With kept deleted, the plain-rowid table would hand kept out again; the new id must
        // still be above it.
        QVERIFY(call("magazine.add", {{"title", "新世界的荟页"}}).data.value("id").toInteger() > kept);
    }
};

// Generates main() to run the slots. The moc include follows because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(TestDevWorld)
#include "tst_dev_world.moc"
