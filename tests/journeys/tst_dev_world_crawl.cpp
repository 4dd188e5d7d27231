// The development world crawled as the application reads it: every article, magazine, user and special
// topic that any list names opens as itself, and no answer names a host outside this machine.
#include "tests/journeys/DevWorldCalls.h"

// Crawls the development service as the application reads it: every top-level list is walked
// first, then the detail pages of each magazine, user, special topic and article found, pass after
// pass, and finally each found id is reopened and its title or name compared with what the lists
// called it. Names gathered by the crawl live in m_names, keyed by kind and id, and idsOf reads
// them back by kind. Mismatches are added to m_faults so the crawl keeps going, and they are
// checked in one place once expansion ends.
class TestDevWorldCrawl : public QObject, public DevWorldCalls
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void everyListedThingOpensAsItself()
    {
        QVERIFY(start());
        signIn();
        for (const char *rel : {"home.home", "discovery.home", "discovery.special", "discovery.user", "discovery.magazine",
                                "search.home", "my.subscribe", "my.magazine", "my.article", "my.following", "my.follower",
                                "my.user_recommend", "my.message_sys", "subscribe.recommend", "special.recommend",
                                "magazine.user_magazine_list", "special.allow_commit_list", "my.home"})
            walk(QString::fromLatin1(rel));
        // The ten home categories are walked by number, so a category past 10 would go unvisited.
        for (int column = 1; column <= 10; ++column)
            walk("home.category_article", {{"category", QString::number(column)}});
        // An empty keyword is sent for each of the four search types so that each search list is
        // walked as well.
        for (int type = 1; type <= 4; ++type)
            walk("search.search", {{"keyword", ""}, {"type", QString::number(type)}});
        // What the detail pages list in turn, until nothing new turns up.
        QSet<QPair<int, qint64>> expanded;
        // Expansion runs until it reaches a fixed point: grew turns true whenever a pass meets a
        // key not yet expanded. For example, expanding magazine 502 may name article 3016, which
        // the next pass expands; a pass that finds every key already expanded ends the loop.
        for (bool grew = true; grew;) {
            grew = false;
            // keys() returns a copy taken at the start of the pass, so keys that walk or collect
            // add during the pass are picked up by the next pass.
            for (auto key : m_names.keys()) {
                if (expanded.contains(key))
                    continue;
                // The key is marked before its calls are made, so each item's detail pages are
                // fetched only once however often the lists name it.
                expanded.insert(key);
                grew = true;
                const qint64 v = key.second;
                switch (Kind(key.first)) {
                case Kind::Magazine: {
                    const Answer d = call("magazine.detail", id(v));
                    collect(d.data, QString(), QStringLiteral("magazine.detail %1").arg(v));
                    for (const QJsonValue &g : d.data.value("article_group").toArray())
                        walk(BXApiHelper::actionWithRel("magazine.category_article", BXAction::listFromJson(d.data.value("actions"))),
                             {{"id", QString::number(v)}, {"category", QString::number(g.toObject().value("id").toInteger())}},
                             QStringLiteral("magazine.category_article %1").arg(v));
                    // The subscriber list, sent without parameters as the magazine's screen sends it,
                    // lists as many users as the magazine says it has.
                    const int subscribers = walk(BXApiHelper::actionWithRel("magazine.subscribe_user",
                                                                            BXAction::listFromJson(d.data.value("actions"))),
                                                 {}, QStringLiteral("magazine.subscribe_user %1").arg(v), "user_list");
                    // The subscriber list is sent without an id, yet its count must still match
                    // the magazine's subscribe_count. A mismatch is recorded as a fault instead of
                    // stopping the crawl.
                    if (subscribers != d.data.value("magazine").toObject().value("subscribe_count").toInt())
                        m_faults << QStringLiteral("magazine %1 lists %2 subscribers").arg(v).arg(subscribers);
                    break;
                }
                case Kind::User:
                    for (const char *rel : {"user.home", "user.article", "user.following", "user.follower", "user.subscribe"})
                        walk(launchAction(QString::fromLatin1(rel)), id(v), QStringLiteral("%1 %2").arg(rel).arg(v));
                    break;
                case Kind::Special:
                    // Special topic 305 is offline and refuses; the reopening loop below expects
                    // its refusal text instead.
                    if (v != 305) // offline: it refuses, checked below
                        walk(launchAction("special.detail"), id(v), QStringLiteral("special.detail %1").arg(v));
                    break;
                case Kind::Article: {
                    const Answer d = call("article.detail", id(v));
                    collect(d.data, QString(), QStringLiteral("article.detail %1").arg(v));
                    for (const QJsonValue &l : d.data.value("label").toArray())
                        walk(launchAction("article.label_article"), {{"label_id", QString::number(l.toObject().value("id").toInteger())}},
                             QStringLiteral("article.label_article"));
                    walk(launchAction("article.comments"), id(v), QStringLiteral("article.comments %1").arg(v));
                    break;
                }
                }
            }
        }
        // At most twenty faults are printed. Faults are checked before the count thresholds, so a
        // broken answer is reported first.
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.mid(0, 20).join('\n')));
        // The lower bounds make sure a crawl that reaches only a few items cannot pass.
        QVERIFY(idsOf(Kind::Article).size() > 100);
        QVERIFY(idsOf(Kind::Magazine).size() > 25);
        QVERIFY(idsOf(Kind::User).size() > 15);
        QVERIFY(idsOf(Kind::Special).size() >= 10);

        // Each one opens as the lists call it.
        for (qint64 v : idsOf(Kind::Article)) {
            const Answer d = call("article.detail", id(v));
            QCOMPARE(d.data.value("article").toObject().value("title").toString(), m_names.value({int(Kind::Article), v}));
            const QJsonObject a = d.data.value("article").toObject();
            for (const char *page : {"url", "read_url"}) {
                // Both links are optional. Each one present must load with status 200 and carry
                // the listed title, HTML-escaped, as its page title.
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
            if (v == 305) {
                QCOMPARE(d.info, QString("该专题已下线"));
                continue;
            }
            QCOMPARE(d.data.value("special").toObject().value("name").toString(), m_names.value({int(Kind::Special), v}));
            int status = 0;
            get(d.data.value("share").toObject().value("url").toString(), nullptr, &status);
            QCOMPARE(status, 200);
        }
        // Faults are checked again, now after the reopening calls.
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.mid(0, 20).join('\n')));
    }
};

QTEST_MAIN(TestDevWorldCrawl)
#include "tst_dev_world_crawl.moc"
