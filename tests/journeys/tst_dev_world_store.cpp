// The development world's store and service: writes survive a restart of the service, refusals can
// be asked for, a path never gets a second handler, ids are never handed out twice, and another
// program holding the file makes a write wait or fail, never pass unstored.
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "tests/journeys/DevWorldCalls.h"

class TestDevWorldStore : public QObject, public DevWorldCalls
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // What the user did is kept in the data folder until the world is reset.
    void writesSurviveARestart()
    {
        QVERIFY(start());
        signIn();
        QCOMPARE(call("magazine.add", {{"title", "旅行的意义"}}).apiStatus, 1);
        QCOMPARE(call("user.follow", id(710)).apiStatus, 1);
        int subscribed = 0;
        QVERIFY(!listed("my.subscribe", "magazine_list", 502, &subscribed));
        QCOMPARE(call("magazine.subscribe", id(502)).apiStatus, 1);

        QVERIFY(start({}, false));
        QVERIFY(listed("my.subscribe", "magazine_list", 502, &subscribed));
        QVERIFY(call("user.home", id(710)).data.value("user").toObject().value("following_status").toInt());
        QStringList mine;
        for (const QJsonValue &m : call("magazine.user_magazine_list").data.value("magazine_list").toArray())
            mine << m.toObject().value("title").toString();
        QVERIFY2(mine.contains(QStringLiteral("旅行的意义")), qPrintable(mine.join(',')));

        QVERIFY(start({}, true));
        signIn();
        QVERIFY(!listed("my.subscribe", "magazine_list", 502, &subscribed));
        QVERIFY(!call("user.home", id(710)).data.value("user").toObject().value("following_status").toInt());
    }
    void refusalsOnRequest_data()
    {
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
        const Answer a = call(rel, {{"id", "502"}, {"article_id", "3016"}});
        QVERIFY(a.ok);
        QCOMPARE(a.apiStatus, 0);
        QCOMPARE(a.info, info);
        // Other actions are not touched.
        QCOMPARE(call("magazine.detail", id(502)).apiStatus, 1);
    }
    void badStartsAreErrors()
    {
        QString error;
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
    // Column and special-topic tiles are shown by picture alone: theirs carry the name, whole
    // within the middle square that a square tile filled with a wide picture keeps.
    void tilePicturesCarryTheirName()
    {
        QVERIFY(start());
        QByteArray png;
        for (const char *tile : {"/img/column1.png?w=160&h=160", "/img/special301.png?w=200&h=200",
                                 "/img/special301.png?w=120&h=80", "/img/special301.png?w=520&h=250"}) {
            get(m_server->url(QString::fromLatin1(tile)), &png);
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
        const Answer published = call("article.add", {{"magazine", QString::number(first)}, {"category", "1"},
                                                      {"url", "https://blog.example.com/first-post"}});
        QCOMPARE(published.apiStatus, 1);
        const qint64 article = published.data.value("id").toInteger();
        QCOMPARE(call("magazine.delete", id(first)).apiStatus, 1);
        QVERIFY(start({}, false)); // kept across a restart too
        const qint64 second = call("magazine.add", {{"title", "后建的荟页"}}).data.value("id").toInteger();
        QVERIFY2(second > first, qPrintable(QString::number(second)));
        // The article went with its magazine: the service says it is gone.
        QCOMPARE(call("article.detail", id(article)).apiStatus, BXRecordGone::kApiStatus);
        QVERIFY(!call("magazine.detail", id(second)).data.value("article_group").toArray().size());

        QCOMPARE(call("article.comment_add", {{"id", "3016"}, {"content", "第一条"}}).apiStatus, 1);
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
        QCOMPARE(sqlite3_open(QFile::encodeName(m_world->file()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, hold.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The service answers on this thread, so the lock is let go from another. Real time: the
        // service's file waits up to 3 s for a lock, and nothing tells the test it is waiting.
        std::thread release;
        if (holdMs >= 0)
            release = std::thread([other, holdMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        const Answer a = call("article.comment_add", {{"id", "3016"}, {"content", "锁住的时候写的"}});
        if (release.joinable())
            release.join();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const qint64 kept = m_world->count("SELECT count(*) FROM comments WHERE content = '锁住的时候写的'");
        QCOMPARE(kept, stored ? 1 : 0);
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
        const qint64 kept = call("magazine.add", {{"title", "旧世界的荟页"}}).data.value("id").toInteger();
        QVERIFY(kept > 0);
        m_world.reset();
        m_server.reset();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_dir->filePath("world.sqlite")).constData(), &db), SQLITE_OK);
        QStringList earlier{"DROP TABLE sessions", "DELETE FROM sqlite_sequence", "PRAGMA user_version = 0"};
        sqlite3_stmt *st = nullptr;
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
        QVERIFY2(start({}, false, &error), qPrintable(error));
        signIn();
        QStringList mine;
        for (const QJsonValue &m : call("magazine.user_magazine_list").data.value("magazine_list").toArray())
            mine << m.toObject().value("title").toString();
        QVERIFY2(mine.contains("旧世界的荟页"), qPrintable(mine.join(',')));
        QCOMPARE(call("magazine.delete", id(kept)).apiStatus, 1);
        QVERIFY(call("magazine.add", {{"title", "新世界的荟页"}}).data.value("id").toInteger() > kept);
    }
};

QTEST_MAIN(TestDevWorldStore)
#include "tst_dev_world_store.moc"
