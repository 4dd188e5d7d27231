// The development world's account: devices are told apart by their token, and only a signed-in one
// sees and changes the account's state; a subscription made through one answer shows in the others;
// what the world hands out leads somewhere.
#include "tests/journeys/DevWorldCalls.h"

class TestDevWorldAccount : public QObject, public DevWorldCalls
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void subscriptionShowsEverywhere()
    {
        QVERIFY(start());
        signIn();
        // A magazine the user has not subscribed to, as the discovery list offers it.
        const QJsonArray offered = call("discovery.magazine").data.value("magazine_list").toArray();
        qint64 pick = 0;
        QString title;
        for (const QJsonValue &v : offered)
            if (!v.toObject().value("is_subscribed").toInt()) {
                pick = v.toObject().value("id").toInteger();
                title = v.toObject().value("title").toString();
                break;
            }
        QVERIFY(pick);
        const Answer detail = call("magazine.detail", id(pick));
        const int before = detail.data.value("magazine").toObject().value("subscribe_count").toInt();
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
        QCOMPARE(again.value("subscribe_count").toInt(), before + 1);
        const QJsonArray found = call("search.search", {{"keyword", title}, {"type", "1"}}).data.value("magazine_list").toArray();
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().toObject().value("is_subscribed").toInt(), 1);

        // A special topic subscribed from the recommended list shows in my subscriptions.
        QCOMPARE(call("special.subscribe", id(301)).apiStatus, 1);
        QVERIFY(listed("my.subscribe", "special_list", 301, &subscribed));
        QCOMPARE(call("special.detail", id(301)).data.value("special").toObject().value("is_subscribed").toInt(), 1);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
    }
    // A device that has not signed in sees none of the account's state and cannot act as it; a
    // signed-in one sees all of it, another device meanwhile none; signing out ends it, and both
    // hold across a restart of the service.
    void accountStateFollowsTheSignIn()
    {
        QVERIFY(start());
        const QList<int> none{0, 0, 0, 0}, all{1, 1, 1, 1};
        newDevice();
        QCOMPARE(accountFlags(), none);
        QCOMPARE(call("article.like", id(3016)).info, QString("请先登录"));
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE article = 3016"), 0);

        const QString mine = signIn();
        QCOMPARE(accountFlags(), all);
        const QString other = newDevice();
        QCOMPARE(accountFlags(), none);

        useToken(mine);
        QVERIFY(start({}, false));
        QCOMPARE(accountFlags(), all);
        QCOMPARE(call("my.home").data.value("user").toObject().value("nickname").toString(), QString("开发用户"));

        const Answer out = call("account.logout");
        QCOMPARE(out.apiStatus, 1);
        const QString next = out.data.value("token").toString();
        QVERIFY(!next.isEmpty() && next != mine && next != other);
        QCOMPARE(accountFlags(), none); // the old token is a guest's now
        // The account read tells a guest so: a user without an id.
        const Answer guestHome = call("my.home");
        QCOMPARE(guestHome.apiStatus, 1);
        QCOMPARE(guestHome.data.value("user").toObject().value("id").toInt(-1), 0);
        useToken(next);
        QCOMPARE(accountFlags(), none);
        QVERIFY(start({}, false));
        QCOMPARE(accountFlags(), none);
        // What was done signed in stays the account's.
        QCOMPARE(m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = 3015", {DevWorld::kMe}), 1);
    }
    // The account's lists and actions refuse a guest with the guest's text and answer once signed in.
    void guestIsRefused_data()
    {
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
        for (const auto &[key, value] : QUrlQuery(params).queryItems(QUrl::FullyDecoded))
            p.insert(key, value);
        QVERIFY(start());
        newDevice();
        const Answer guest = call(rel, p);
        QVERIFY(guest.ok);
        QCOMPARE(guest.apiStatus, 0);
        QCOMPARE(guest.info, QString("请先登录"));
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
        static const QRegularExpression order(
            QStringLiteral("send\\(\\{action:\\{rel:'([a-z._]+)',method:'GET',href:'([^']+)'(?:,page_title:'([^']+)')?\\}"
                           "(?:,id:(\\d+),base_id:(\\d+))?\\}\\)"));
        QStringList opened;
        for (auto it = order.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString rel = m.captured(1), href = m.captured(2);
            if (rel == QLatin1String("redirect.url")) {
                QVERIFY2(QString::fromUtf8([&] { QByteArray page; get(href, &page); return page; }())
                             .contains("<title>" + m.captured(3) + "</title>"), qPrintable(href));
            } else {
                // Opened from its action alone, and the id the order carries is the one it opens.
                QCOMPARE(m.captured(4), m.captured(5));
                const Answer a = call(BXAction::fromJson(QJsonObject{{"rel", rel}, {"method", "GET"}, {"href", href}}));
                QCOMPARE(a.apiStatus, 1);
                const QString key = rel == QLatin1String("article.detail") ? "article" : "magazine";
                QCOMPARE(a.data.value(key).toObject().value("id").toInteger(), m.captured(4).toLongLong());
            }
            opened << rel;
        }
        QCOMPARE(opened, QStringList({"article.detail", "magazine.detail", "redirect.url"}));

        const QJsonArray messages = call("my.message_sys").data.value("message_list").toArray();
        QVERIFY(!messages.isEmpty());
        for (const QJsonValue &v : messages) {
            const QJsonObject action = v.toObject().value("action").toObject();
            if (action.isEmpty())
                continue;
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

        const BXActionPtr report = BXApiHelper::actionWithRel(
            "special.report", BXAction::listFromJson(call("special.detail", id(301)).data.value("actions")));
        QVERIFY(report);
        QCOMPARE(report->method(), QString("POST"));
        const Answer reported = call(report, id(301));
        QCOMPARE(reported.apiStatus, 1);
        QCOMPARE(reported.info, QString("举报成功"));
    }
};

QTEST_MAIN(TestDevWorldAccount)
#include "tst_dev_world_account.moc"
