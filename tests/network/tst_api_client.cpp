/*
 * Tests the request layer against a local test server. A helper builds actions, and another sends
 * one through the shared API helper and returns only once its outcome object has been called. Each
 * test sets the server's replies per path, sends, and then checks which of the three outcomes
 * fired, along with its status, info, data and the server's request count. init gives every test a
 * fresh home, cleared defaults and overrides, a new server and no launch record. The cases cover
 * the envelope rules, which hosts get headers, address and list limits, shared in-flight reads,
 * lost writes, and the two launch stages.
 */
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "DevService.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/HttpClient.h"
#include "tests/support/OwnService.h"
#include "tests/support/ApiOutcome.h"
#include "tests/support/BuildTree.h"
#include "tests/support/FixtureWorld.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Lets the outcome kind be used as a QTest data column type.
Q_DECLARE_METATYPE(ApiOutcome::Kind)

namespace {
BXActionPtr makeAction(const QString &method, const QString &href, const QString &rel = QString())
{
    auto a = std::make_shared<BXAction>();
    a->setMethod(method);
    a->setHref(href);
    // Only a non-null rel is set, so the default argument gives an action with no rel at all, as
    // the rel-lookup test needs.
    if (!rel.isNull())
        a->setRel(rel);
    return a;
}

ApiOutcome request(const BXActionPtr &action, const BXParamDic &params = {}, BXResInfoHook info = {},
                   BXParseHook parse = {})
{
    ApiOutcome out;
    // The outcome's success, server-failure and HTTP-failure handlers fill the three handler
    // slots, and the optional hooks are passed through.
    BXApiHelper::defaultBXApiHelper()->requestWithBXAction(action, params, {}, out.success(), out.sysFailure(),
                                                           out.httpFailure(), info, parse);
    // Blocks until a handler has run, so every caller receives a finished outcome.
    out.wait();
    return out;
}

QJsonObject deviceInfo(const QVariantMap &headers)
{
    // A missing or malformed header gives an empty object, because QJsonDocument::fromJson returns
    // a null document whose object is empty.
    return QJsonDocument::fromJson(headers.value("X-Device-Info").toString().toUtf8()).object();
}
}

class TestApiClient : public QObject
{
    Q_OBJECT
    TestHome *m_home = nullptr;
    TestServer *m_server = nullptr;

private slots:
    void init()
    {
        m_home = new TestHome;
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        m_server = new TestServer;
        makeOwnService(*m_server);
        QVERIFY(m_server->isListening());
        // A generous timeout by default; the timeout test lowers it for itself.
        HttpClient::setTimeoutMs(10000);
        // An empty version host falls back to the default, as the first versionHost row shows.
        BXApiHelper::setVersionHost(QString());
        // No launch record, so any rel lookup in it finds nothing until a test installs one.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
    }
    void cleanup()
    {
        // The hooks tests install may hold their locals.
        BXApiHelper::setHeaderFactsSource(nullptr);
        BXApiHelper::setRouterHook(nullptr);
        delete m_server;
        delete m_home;
    }

    // Each row pairs a method and a raw reply with the expected kind, status, info and data. The
    // status is ignored for HTTP failures, and the data is checked only on success.
    void outcomes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<ApiOutcome::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QJsonValue>("data");

        const QJsonValue none(QJsonValue::Undefined);
        const QString badData = QString::fromUtf8("服务器数据异常");
        const QString badService = QString::fromUtf8("请求服务器异常");
        using K = ApiOutcome::Kind;

        // Only the exact upper-case methods GET and POST are sent. A lower-case or empty method
        // fails before any request, with the service-error text.
        QTest::newRow("lower-case get") << "get" << TestReply() << K::HttpFailure << 0 << badService << none;
        QTest::newRow("no method") << "" << TestReply() << K::HttpFailure << 0 << badService << none;
        // An empty or non-JSON body fails for both methods, but the info differs. GET gives the
        // bad-data text. POST gives an empty info for an empty body and the raw body itself for
        // markup.
        QTest::newRow("GET empty body") << "GET" << TestReply::raw("") << K::HttpFailure << 0 << badData << none;
        QTest::newRow("POST empty body") << "POST" << TestReply::raw("") << K::HttpFailure << 0 << "" << none;
        QTest::newRow("GET not json") << "GET" << TestReply::raw("<html>") << K::HttpFailure << 0 << badData << none;
        QTest::newRow("POST not json") << "POST" << TestReply::raw("<html>") << K::HttpFailure << 0 << "<html>"
                                       << none;
        // An empty object or a top-level array is not taken as an envelope.
        QTest::newRow("{}") << "GET" << TestReply::json(QJsonObject()) << K::HttpFailure << 0 << badData << none;
        QTest::newRow("POST {}") << "POST" << TestReply::json(QJsonObject()) << K::HttpFailure << 0 << badData
                                 << none;
        QTest::newRow("array") << "GET" << TestReply::json(QJsonArray{envelope()}) << K::HttpFailure << 0 << badData
                               << none;
        // A 500 status fails even when the body is a valid envelope, and the info is the HTTP
        // status line itself.
        QTest::newRow("status 500 over a valid envelope")
            << "GET" << TestReply::json(envelope(), 500) << K::HttpFailure << 0 << "HTTP/1.1 500 Internal Server Error"
            << none;
        // sys_status 0 is a server failure and carries the envelope's info.
        QTest::newRow("sys_status 0") << "GET" << TestReply::json(envelope({}, 0, 1, QString::fromUtf8("维护中")))
                                      << K::SysFailure << 0 << QString::fromUtf8("维护中") << none;
        // An is_validation field in the JSON is not taken: sys_status 2 still fails, reporting
        // status 2.
        QTest::newRow("sys_status 2, is_validation true in JSON")
            << "POST"
            << TestReply::json(QJsonObject{{"sys_status", 2}, {"info", "x"}, {"is_validation", true}})
            << K::SysFailure << 2 << "x" << none;
        // Digits given as text count as their number, both for sys_status and, in the next row,
        // for api_status.
        QTest::newRow("sys_status as text of digits")
            << "GET" << TestReply::json(QJsonObject{{"sys_status", "3"}, {"info", "t"}}) << K::SysFailure << 3 << "t"
            << none;
        QTest::newRow("sys_status text \"1\" is valid")
            << "GET" << TestReply::json(QJsonObject{{"sys_status", "1"}, {"api_status", "4"}}) << K::Success << 4 << ""
            << none;
        // Only exactly 1 counts as 1: never the low bits of a larger number, a fraction or a flag.
        const QByteArray js = "application/json";
        // 4294967297 is 2^32 + 1, beyond the int range. It fails with status 0, not with a wrapped
        // or truncated value.
        QTest::newRow("sys_status 2^32+1") << "GET" << TestReply::raw("{\"sys_status\":4294967297,\"info\":\"n\"}", js)
                                           << K::SysFailure << 0 << "n" << none;
        // A fraction, a boolean and a text with a leading space are each refused, with status 0.
        QTest::newRow("sys_status 1.5") << "GET" << TestReply::raw("{\"sys_status\":1.5,\"info\":\"n\"}", js)
                                        << K::SysFailure << 0 << "n" << none;
        QTest::newRow("sys_status true") << "GET" << TestReply::raw("{\"sys_status\":true,\"info\":\"n\"}", js)
                                         << K::SysFailure << 0 << "n" << none;
        QTest::newRow("sys_status text \" 1\"") << "GET" << TestReply::raw("{\"sys_status\":\" 1\",\"info\":\"n\"}", js)
                                                 << K::SysFailure << 0 << "n" << none;
        // Once sys_status is exactly 1 the answer succeeds, whatever api_status holds. An
        // api_status that is not a whole int or a digit text reads as 0.
        QTest::newRow("api_status 2^32+1") << "GET" << TestReply::raw("{\"sys_status\":1,\"api_status\":4294967297}", js)
                                           << K::Success << 0 << "" << none;
        QTest::newRow("api_status true") << "GET" << TestReply::raw("{\"sys_status\":1,\"api_status\":true}", js)
                                         << K::Success << 0 << "" << none;
        QTest::newRow("api_status 1.5") << "GET" << TestReply::raw("{\"sys_status\":1,\"api_status\":1.5}", js)
                                        << K::Success << 0 << "" << none;
        // Without sys_status the answer is a server failure with status 0, and the envelope's info
        // is still passed on.
        QTest::newRow("missing sys_status: server failure with 0")
            << "GET" << TestReply::json(QJsonObject{{"api_status", 1}, {"info", "i"}}) << K::SysFailure << 0 << "i"
            << none;
        // A missing info and missing data come back empty rather than failing the request.
        QTest::newRow("sys 1, api 0 only: empty info and data")
            << "GET" << TestReply::json(QJsonObject{{"sys_status", 1}, {"api_status", 0}}) << K::Success << 0 << ""
            << none;
        QTest::newRow("sys 1, is_validation false in JSON: still success")
            << "GET" << TestReply::json(QJsonObject{{"sys_status", 1}, {"is_validation", false}}) << K::Success << 0
            << "" << none;
        // api_status becomes the outcome's status, negative values included, and data is passed
        // through as sent.
        QTest::newRow("success with api_status, info, data")
            << "POST" << TestReply::json(envelope(QJsonObject{{"id", 9}}, 1, -9, QString::fromUtf8("已退出")))
            << K::Success << -9 << QString::fromUtf8("已退出") << QJsonValue(QJsonObject{{"id", 9}});
        // A gzip-compressed reply is read as its uncompressed JSON.
        QTest::newRow("success with a gzip answer")
            << "GET" << TestReply::json(envelope(QJsonArray{1, 2})).gzipped() << K::Success << 1 << ""
            << QJsonValue(QJsonArray{1, 2});
    }
    void outcomes()
    {
        QFETCH(QString, method);
        QFETCH(TestReply, reply);
        QFETCH(ApiOutcome::Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, info);
        QFETCH(QJsonValue, data);
        m_server->setReply("/api.php/x", reply);

        const ApiOutcome out = request(makeAction(method, m_server->url("/api.php/x")), BXParamDic{{"id", 1}});
        // Exactly one handler call, never on a worker thread, in every row.
        QCOMPARE(out.calls(), 1);
        QVERIFY(!out.offMainThread());
        QCOMPARE(out.kind(), kind);
        // HTTP failures carry no meaningful status, so the status is compared only for the other
        // two kinds.
        if (kind != ApiOutcome::HttpFailure)
            QCOMPARE(out.status(), status);
        QCOMPARE(out.info(), info);
        if (kind == ApiOutcome::Success)
            QCOMPARE(out.data().json(), data);
        // Rows whose method cannot be sent must leave the server untouched.
        const bool sendable = method == "GET" || method == "POST";
        QCOMPARE(m_server->requestCount(), sendable ? 1 : 0);
    }

    void noActionSendsNothing()
    {
        // A null action is answered with the network-error text, without any request.
        const ApiOutcome out = request(nullptr);
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
        QCOMPARE(out.info(), QString::fromUtf8("网络异常"));

        // An action not found in the launch list is the same case.
        const BXActionPtr missing = BXApiHelper::actionWithRel("article.detail", {});
        QCOMPARE(request(missing).info(), QString::fromUtf8("网络异常"));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // The token and device facts go only to the service: the launch base address's host, or the
    // version host while the base is not known. Any other address is refused before sending.
    void headersGoOnlyToTheService_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("baseKnown");
        QTest::addColumn<bool>("versionIsForeign");
        QTest::addColumn<QString>("target"); // "own" or "foreign", then the path and query
        QTest::addColumn<bool>("sent");
        QTest::newRow("own base host") << "GET" << true << false << "own/api.php/x" << true;
        QTest::newRow("own base host, POST") << "POST" << true << false << "own/api.php/x" << true;
        QTest::newRow("foreign host") << "GET" << true << false << "foreign/api.php/x" << false;
        QTest::newRow("foreign host, POST") << "POST" << true << false << "foreign/api.php/x" << false;
        // The own host appears only in the query. The check uses the address's host, so this goes
        // to the foreign server and is refused.
        QTest::newRow("own host only in the query") << "GET" << true << false
                                                    << "foreign/api.php/x?next=http://127.0.0.1/&host=127.0.0.1" << false;
        // With no stored base, the version host is the one allowed address; here it points at the
        // foreign server.
        QTest::newRow("version host before the base is known") << "GET" << false << true << "foreign/api.php/x" << true;
        // With no base and the version host elsewhere, even the own server is refused.
        QTest::newRow("no base, not the version host") << "GET" << false << true << "own/api.php/x" << false;
    }
    void headersGoOnlyToTheService()
    {
        QFETCH(QString, method);
        QFETCH(bool, baseKnown);
        QFETCH(bool, versionIsForeign);
        QFETCH(QString, target);
        QFETCH(bool, sent);
        TestServer foreign(QHostAddress(QStringLiteral("127.0.0.2")), 0, nullptr);
        QVERIFY(foreign.isListening());
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        // The base address is read from the shared group defaults under this key. Removing the key
        // makes the base unknown.
        if (baseKnown)
            group.setObject(m_server->url("/api.php"), QStringLiteral("Main_Launch_URL"));
        else
            group.removeObjectForKey(QStringLiteral("Main_Launch_URL"));
        // The .invalid name is reserved and never resolves, so in those rows the version host
        // matches neither server.
        BXApiHelper::setVersionHost(versionIsForeign ? foreign.baseUrl() : QStringLiteral("http://version.invalid"));
        m_server->setJson("/api.php/x", envelope());
        foreign.setJson("/api.php/x", envelope());
        TestServer *to = target.startsWith("own") ? m_server : &foreign;
        // Drops the text up to the first slash: "foreign/api.php/x" becomes "/api.php/x" on the
        // chosen server, query included.
        const QString href = to->url(target.mid(target.indexOf('/')));

        const ApiOutcome out = request(makeAction(method, href));
        QCOMPARE(out.calls(), 1);
        QVERIFY(!out.offMainThread());
        if (sent) {
            QCOMPARE(out.kind(), ApiOutcome::Success);
            QCOMPARE(to->requestCount("/api.php/x"), 1);
        } else {
            QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
            // A refused request reports the network-error text.
            QCOMPARE(out.info(), QString::fromUtf8("网络异常"));
        }
        // Across both servers, one request at most ever arrives.
        QCOMPARE(m_server->requestCount() + foreign.requestCount(), sent ? 1 : 0);
        group.removeObjectForKey(QStringLiteral("Main_Launch_URL"));
    }

    // A screen that keeps the head of its lists reads no more of the answer: each list directly
    // under "data" keeps its first entries, the rest is checked as JSON and left out.
    void listHeadsOfAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("data");     // the envelope's "data" as sent
        QTest::addColumn<int>("cap");
        QTest::addColumn<QByteArray>("expected"); // what the request gives, or "" for "服务器数据异常"
        // With a cap of 3, [1,2,3] is kept out of five entries, and the other member, b, passes
        // unchanged.
        QTest::newRow("long list cut") << QByteArray("{\"a\":[1,2,3,4,5],\"b\":\"x\"}") << 3
                                       << QByteArray("{\"a\":[1,2,3],\"b\":\"x\"}");
        QTest::newRow("short list whole") << QByteArray("{\"a\":[1,2]}") << 3 << QByteArray("{\"a\":[1,2]}");
        // A list holding exactly the cap is kept whole.
        QTest::newRow("list at the cap whole") << QByteArray("{\"a\":[1,2,3]}") << 3 << QByteArray("{\"a\":[1,2,3]}");
        // Every list directly under data is cut, each one separately to the cap.
        QTest::newRow("every list cut") << QByteArray("{\"a\":[1,2,3,4],\"c\":[{\"id\":1},{\"id\":2},{\"id\":3},{\"id\":4}]}") << 2
                                        << QByteArray("{\"a\":[1,2],\"c\":[{\"id\":1},{\"id\":2}]}");
        // Lists inside the kept rows are not cut; only the outer list loses its third row to the
        // cap of 2.
        QTest::newRow("lists inside a row whole") << QByteArray("{\"a\":[{\"l\":[1,2,3,4]},{\"l\":[]},{}]}") << 2
                                                  << QByteArray("{\"a\":[{\"l\":[1,2,3,4]},{\"l\":[]}]}");
        // Strings holding brackets, quotes and escapes must be skipped as strings, not read as the
        // end of the list.
        QTest::newRow("texts that look like JSON") << QByteArray("{\"a\":[\"]\", \"\\\"],\", \",{\", \"\\u005d\\\\\", \"x\"]}") << 2
                                                   << QByteArray("{\"a\":[\"]\",\"\\\"],\"]}");
        // White space around any token is accepted, and the result is compared in compact form.
        QTest::newRow("spaces everywhere") << QByteArray(" {\n \"a\" : [ 1 ,\t2 , 3 ] , \"n\" : null } ") << 1
                                           << QByteArray("{\"a\":[1],\"n\":null}");
        // A cap of 0 means no cap.
        QTest::newRow("no cap") << QByteArray("{\"a\":[1,2,3,4,5]}") << 0 << QByteArray("{\"a\":[1,2,3,4,5]}");
        // Entries past the cap are not kept but are still checked. A broken object, a bad number
        // or word, a missing comma, a bad escape or an unclosed text each fails the whole answer
        // with the bad-data text.
        QTest::newRow("broken entry past the cap") << QByteArray("{\"a\":[1,2,3,{]}") << 2 << QByteArray();
        QTest::newRow("bad number past the cap") << QByteArray("{\"a\":[1,2,3,01]}") << 2 << QByteArray();
        QTest::newRow("bad word past the cap") << QByteArray("{\"a\":[1,2,3,nul]}") << 2 << QByteArray();
        QTest::newRow("missing comma past the cap") << QByteArray("{\"a\":[1,2,3 4]}") << 2 << QByteArray();
        QTest::newRow("bad \\u past the cap") << QByteArray("{\"a\":[1,2,3,\"\\u12x4\"]}") << 2 << QByteArray();
        QTest::newRow("unclosed text past the cap") << QByteArray("{\"a\":[1,2,3,\"abc]}") << 2 << QByteArray();
        // A list that never closes fails too.
        QTest::newRow("unclosed list") << QByteArray("{\"a\":[1,2,3,4") << 2 << QByteArray();
    }
    void listHeadsOfAnAnswer()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, cap);
        QFETCH(QByteArray, expected);
        // Stores the server as the launch base, so the request is let through to it.
        UserDefaults::suite(AppConfig::groupIdentifier()).setObject(m_server->url("/api.php"), QStringLiteral("Main_Launch_URL"));
        m_server->setReply("/api.php/x", TestReply::raw("{\"sys_status\":1,\"api_status\":1,\"info\":\"\",\"data\":" + data +
                                                            ",\"actions\":[1,2,3,4]}",
                                                        "application/json; charset=utf-8"));
        ApiOutcome out;
        {
            // The scope lives only around the call that starts the request, and the answer is
            // awaited after it has ended. The cap therefore belongs to the request from its start,
            // not to the moment its answer is read.
            const JHttpRequest::ListHeadScope scope(cap);
            BXApiHelper::defaultBXApiHelper()->requestWithBXAction(makeAction("GET", m_server->url("/api.php/x")), {}, {},
                                                                   out.success(), out.sysFailure(), out.httpFailure());
        }
        out.wait();
        QCOMPARE(out.calls(), 1);
        if (expected.isEmpty()) {
            QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
            QCOMPARE(out.info(), QString::fromUtf8("服务器数据异常"));
        } else {
            QCOMPARE(out.kind(), ApiOutcome::Success);
            // QJsonObject keeps its keys sorted and Compact adds no spaces, so the expected bytes
            // are written in that form.
            QCOMPARE(QJsonDocument(out.data().json().toObject()).toJson(QJsonDocument::Compact), expected);
        }
        // A request started after the scope reads whole lists again.
        const ApiOutcome whole = request(makeAction("GET", m_server->url("/api.php/x")));
        // Without a cap, the broken rows still fail, since the malformed JSON is then read in
        // full.
        QCOMPARE(whole.kind(), expected.isEmpty() ? ApiOutcome::HttpFailure : ApiOutcome::Success);
    }

    // A list of a hundred thousand rows, read on a worker thread: only its head is made.
    void listHeadOfAHugeAnswer()
    {
        UserDefaults::suite(AppConfig::groupIdentifier()).setObject(m_server->url("/api.php"), QStringLiteral("Main_Launch_URL"));
        QJsonArray rows;
        // Each row has an id counting from 1, a numbered title and a small tag list.
        for (int i = 0; i < 100000; ++i)
            rows.append(QJsonObject{{"id", i + 1}, {"title", QStringLiteral("文章%1").arg(i + 1)}, {"tags", QJsonArray{1, 2, 3}}});
        m_server->setReply("/api.php/x", TestReply::json(envelope(QJsonObject{{"article_list", rows}, {"more", 1}})));
        ApiOutcome out;
        {
            // A cap of 200 out of 100000 rows.
            const JHttpRequest::ListHeadScope scope(200);
            BXApiHelper::defaultBXApiHelper()->requestWithBXAction(makeAction("GET", m_server->url("/api.php/x")), {}, {},
                                                                   out.success(), out.sysFailure(), out.httpFailure());
        }
        out.wait();
        QCOMPARE(out.kind(), ApiOutcome::Success);
        const QJsonObject data = out.data().json().toObject();
        const QJsonArray head = data.value("article_list").toArray();
        // The head runs from the first row to id 200, and the sibling member "more" survives the
        // cut.
        QCOMPARE(head.size(), 200);
        QCOMPARE(head.first()["title"].toString(), QString::fromUtf8("文章1"));
        QCOMPARE(head.last()["id"].toInt(), 200);
        QCOMPARE(data.value("more").toInt(), 1);
    }

    // No request goes out to an address past the address cap (64 KiB), whichever action names
    // it (launch document or answer) and however it got long (its href or its query).
    void overlongAddressIsNotRequested_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<qsizetype>("hrefLength");
        QTest::addColumn<qsizetype>("paramLength");
        QTest::addColumn<bool>("sent");
        // The address cap as BoundedDownload defines it. The rows probe exactly the cap, one past
        // it, and far past it.
        const qsizetype cap = BoundedDownload::kMaxAddressLength;
        // A 1 MiB href, 1 << 20 characters long.
        QTest::newRow("GET href of 1 MB") << "GET" << qsizetype(1 << 20) << qsizetype(0) << false;
        QTest::newRow("POST href of 1 MB") << "POST" << qsizetype(1 << 20) << qsizetype(0) << false;
        QTest::newRow("GET href one past the cap") << "GET" << cap + 1 << qsizetype(0) << false;
        QTest::newRow("POST href one past the cap") << "POST" << cap + 1 << qsizetype(0) << false;
        // A short href whose long keyword, added to the query for a GET, pushes the whole address
        // past the cap.
        QTest::newRow("GET query past the cap") << "GET" << qsizetype(100) << cap << false;
        QTest::newRow("GET href at the cap") << "GET" << cap << qsizetype(0) << true;
        // A POST sends its parameters in the body, so a form as long as the cap does not count
        // against the address.
        QTest::newRow("POST href at the cap, long form") << "POST" << cap << cap << true;
    }
    void overlongAddressIsNotRequested()
    {
        QFETCH(QString, method);
        QFETCH(qsizetype, hrefLength);
        QFETCH(qsizetype, paramLength);
        QFETCH(bool, sent);
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        group.setObject(m_server->url("/api.php"), QStringLiteral("Main_Launch_URL"));
        m_server->setJson("/api.php/x", envelope());
        QString href = m_server->url("/api.php/x?pad=");
        // Pads with 'a' until the href is exactly hrefLength characters, base and path included.
        // With a cap of 65536, for example, the pad is 65536 minus the length already present.
        href += QString(hrefLength - href.size(), QLatin1Char('a'));
        BXParamDic params;
        // A zero length adds no parameter.
        if (paramLength)
            params.insert(QStringLiteral("keyword"), QString(paramLength, QLatin1Char('k')));

        const ApiOutcome out = request(makeAction(method, href), params);
        QCOMPARE(out.calls(), 1);
        QVERIFY(!out.offMainThread());
        // Refused addresses report the network-error text without reaching the server.
        QCOMPARE(out.kind(), sent ? ApiOutcome::Success : ApiOutcome::HttpFailure);
        if (!sent)
            QCOMPARE(out.info(), QString::fromUtf8("网络异常"));
        QCOMPARE(m_server->requestCount(), sent ? 1 : 0);
        group.removeObjectForKey(QStringLiteral("Main_Launch_URL"));
    }

    // The HTTP client itself sends no address past the cap, whoever calls it.
    void clientRefusesOverlongAddress()
    {
        m_server->setJson("/x", envelope());
        QString url = m_server->url("/x?pad=");
        // One character past the cap.
        url += QString(BoundedDownload::kMaxAddressLength + 1 - url.size(), QLatin1Char('a'));
        std::optional<HttpResponse> got;
        HttpClient::shared()->get(QUrl(url), {}, [&got](const HttpResponse &r) { got = r; });
        QTRY_VERIFY(got.has_value());
        // The callback still runs, with a response that is neither ok nor answered, and nothing
        // reaches the server.
        QVERIFY(!got->ok());
        QVERIFY(!got->answered);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void transportTextsPassUnchanged()
    {
        // A 250 ms timeout against a reply that never comes.
        HttpClient::setTimeoutMs(250);
        m_server->setReply("/slow", TestReply::hang());
        const ApiOutcome out = request(makeAction("GET", m_server->url("/slow")));
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
        // The client's timeout text reaches the caller unchanged.
        QCOMPARE(out.info(), QString::fromUtf8("请求超时，请检查网络"));
        // Two requests: the hanging GET was sent again once before the failure was reported.
        QCOMPARE(m_server->requestCount("/slow"), 2);
    }

    // The service likes the article, then the connection closes unanswered: the like went out
    // once, and the article's like state is asked again rather than taken as unchanged.
    void writeClosedUnansweredIsUnknown()
    {
        // The server closes the connection without sending any reply.
        m_server->setReply("/api.php/article/like", TestReply::closeUnanswered());
        QObject watcher;
        QList<BXChange> seen;
        // Collects every like change announced while the watcher exists.
        BXChanges::observe(&watcher, {BXChangeKind::Like}, [&seen](const BXChange &c) { seen << c; });
        const ApiOutcome out = request(makeAction("POST", m_server->url("/api.php/article/like"), "article.like"),
                                       BXParamDic{{"id", 3001}});
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
        // Not said to have failed: the service may have taken it.
        QCOMPARE(out.info(), BXUnknownWrites::outcomeText("article.like"));
        // Sent once only: the write is not repeated, unlike the hanging read above.
        QCOMPARE(m_server->requestCount("/api.php/article/like"), 1);
        // One like change, for article 3001, marked as unknown in its info.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].id, 3001);
        QVERIFY(seen[0].info.value("unknown").toBool());
    }

    // Nothing listens where the service should be: the like never got there, so it failed, plainly,
    // and nothing waits on its outcome.
    void writeThatNeverGotThereFailed()
    {
        // Clears unknown writes left over, since the last check expects none.
        BXUnknownWrites::resetForTests();
        // Binds a local port and frees it at once, so a connection there is refused.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        const QString base = QStringLiteral("http://127.0.0.1:%1/api.php").arg(port);
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        // Makes that address the service's base, so the write passes the host check and fails only
        // at connecting.
        group.setObject(base, QStringLiteral("Main_Launch_URL"));
        const ApiOutcome out = request(makeAction("POST", base + "/article/like", "article.like"), BXParamDic{{"id", 3002}});
        group.removeObjectForKey(QStringLiteral("Main_Launch_URL"));
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::HttpFailure);
        // A refused connection reports the client's connection text, and no unknown write is
        // recorded.
        QCOMPARE(out.info(), HttpClient::connectionText());
        QVERIFY(!BXUnknownWrites::any());
    }

    void parseHooksDecideInfoAndData()
    {
        m_server->setJson("/h", envelope(QJsonObject{{"n", 1}}, 1, 1, "orig"));
        // The info hook appends to the envelope's info, and the parse hook replaces data: n = 1
        // comes back as 2.
        const ApiOutcome out = request(
            makeAction("GET", m_server->url("/h")), {}, [](const BXResPtr &res) { return res->info() + "+hook"; },
            [](const BXResPtr &res) { return BXData(QJsonValue(res->data().toObject().value("n").toInt() + 1)); });
        QCOMPARE(out.kind(), ApiOutcome::Success);
        QCOMPARE(out.info(), QString("orig+hook"));
        QCOMPARE(out.data().json(), QJsonValue(2));
    }

    void envelopeCheckSetsValidation_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("valid");
        // Non-objects return no record and call a failure handler once.
        QTest::newRow("nothing") << QJsonValue(QJsonValue::Undefined) << false << false;
        QTest::newRow("string") << QJsonValue("x") << false << false;
        // sys_status 1 gives a valid record with no handler call, whatever is_validation says in
        // the JSON.
        QTest::newRow("sys 1") << QJsonValue(QJsonObject{{"sys_status", 1}, {"is_validation", false}}) << true << true;
        // sys_status 0 or -1 still returns a record, marked invalid, and calls a failure handler
        // once.
        QTest::newRow("sys 0") << QJsonValue(QJsonObject{{"sys_status", 0}, {"is_validation", true}}) << true << false;
        QTest::newRow("sys -1") << QJsonValue(QJsonObject{{"sys_status", -1}}) << true << false;
    }
    void envelopeCheckSetsValidation()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, returned);
        QFETCH(bool, valid);
        ApiOutcome out;
        // Called directly, without the HTTP layer; only the two failure handlers are passed.
        const BXResPtr res =
            BXApiHelper::defaultBXApiHelper()->resFromApiResponseDic(answer, out.sysFailure(), out.httpFailure());
        QCOMPARE(bool(res), returned);
        QCOMPARE(out.calls(), valid ? 0 : 1);
        if (res)
            QCOMPARE(res->is_validation(), valid);
    }

    void negativeSysStatusRoutesHtml5Error_data()
    {
        QTest::addColumn<int>("sysStatus");
        QTest::addColumn<bool>("withErrorAction");
        QTest::addColumn<bool>("routed");
        QTest::newRow("negative, html5.error known") << -2 << true << true;
        QTest::newRow("negative, no html5.error") << -2 << false << false;
        QTest::newRow("zero") << 0 << true << false;
        QTest::newRow("positive") << 5 << true << false;
    }
    void negativeSysStatusRoutesHtml5Error()
    {
        QFETCH(int, sysStatus);
        QFETCH(bool, withErrorAction);
        QFETCH(bool, routed);
        // The launch record holds two html5.error actions. The first of them, the GET, is the one
        // routed.
        auto lunch = std::make_shared<BXLunch>();
        QList<BXActionPtr> actions{makeAction("GET", "http://h/a", "article.detail")};
        if (withErrorAction)
            actions << makeAction("GET", "http://h/err", "html5.error") << makeAction("POST", "http://h/2", "html5.error");
        lunch->setActions(actions);
        BXApiHelper::defaultBXApiHelper()->setBxLunch(lunch);

        QStringList sequence;
        QList<QJsonObject> orders;
        // Records every routing order it receives and its place in the shared sequence.
        BXApiHelper::setRouterHook([&](const QJsonObject &order) {
            sequence << "router";
            orders << order;
        });
        m_server->setJson("/e", envelope({}, sysStatus, 1, "bad"));
        ApiOutcome out;
        BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
            makeAction("GET", m_server->url("/e")), {}, {}, out.success(),
            [&, sys = out.sysFailure()](int s, const QString &i) {
                // The server-failure handler is wrapped so that its call is logged before it is
                // forwarded.
                sequence << "sys";
                sys(s, i);
            },
            out.httpFailure());
        QVERIFY(out.wait());
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::SysFailure);
        QCOMPARE(out.status(), sysStatus);
        // Routing comes after the caller's failure handler, and only for a negative status with an
        // html5.error action known.
        const QStringList expectedSequence = routed ? QStringList{"sys", "router"} : QStringList{"sys"};
        QCOMPARE(sequence, expectedSequence);
        if (routed) {
            // The order wraps the action as its method, href and rel.
            const QJsonObject expected{
                {"action", QJsonObject{{"method", "GET"}, {"href", "http://h/err"}, {"rel", "html5.error"}}}};
            QCOMPARE(orders.first(), expected);
        }
    }

    void actionWithRel_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QString>("href");
        // The first of two actions sharing a rel is returned.
        QTest::newRow("first of two with the same rel") << "article.detail" << 3 << "http://h/1";
        // Matching is case-sensitive.
        QTest::newRow("case differs: nothing") << "Article.Detail" << 3 << "";
        QTest::newRow("no match") << "magazine.detail" << 3 << "";
        QTest::newRow("empty list") << "article.detail" << 0 << "";
        // A null rel finds nothing, not even the appended action that has no rel.
        QTest::newRow("absent rel") << QString() << 3 << "";
    }
    void actionWithRel()
    {
        QFETCH(QString, rel);
        QFETCH(int, listSize);
        QFETCH(QString, href);
        QList<BXActionPtr> list{makeAction("GET", "http://h/0", "user.home"),
                                makeAction("GET", "http://h/1", "article.detail"),
                                makeAction("POST", "http://h/2", "article.detail")};
        // listSize keeps that many of the three named actions. At 0 only the appended action
        // without a rel is left.
        list = list.mid(0, listSize);
        list.append(makeAction("GET", "http://h/3")); // an action without rel matches nothing
        const BXActionPtr found = BXApiHelper::actionWithRel(rel, list);
        QCOMPARE(found ? found->href() : QString(), href);
    }

    void headerDictionary_data()
    {
        QTest::addColumn<bool>("installSource");
        QTest::addColumn<bool>("hasLocation");
        QTest::addColumn<bool>("hasDeviceValues");
        QTest::newRow("full facts") << true << true << true;
        QTest::newRow("no location") << true << false << true;
        QTest::newRow("device values absent") << true << true << false;
        QTest::newRow("no facts source") << false << false << false;
    }
    void headerDictionary()
    {
        QFETCH(bool, installSource);
        QFETCH(bool, hasLocation);
        QFETCH(bool, hasDeviceValues);
        if (installSource)
            BXApiHelper::setHeaderFactsSource([=] {
                BXHeaderFacts f;
                f.token = "tok-42";
                f.hasLocation = hasLocation;
                // Coordinates with few decimals, so the padding to six decimals shows in the
                // expected text.
                f.longitude = 116.3975;
                f.latitude = 39.9087;
                f.hasOsVersion = f.hasCarrier = f.hasUuid = hasDeviceValues;
                f.os_version = "12";
                f.carrier = QString::fromUtf8("中国移动");
                f.uuid = "UU-1";
                // An empty access model gives an empty network value.
                f.access_model = hasDeviceValues ? "WIFI" : QString();
                f.screenWidth = 375;
                f.screenHeight = 667;
                return f;
            });
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const QVariantMap dic = BXApiHelper::httpHederDic();
        // QVariantMap keys come out sorted, and exactly these two are present in every row.
        QCOMPARE(dic.keys(), QStringList({"Token", "X-Device-Info"}));
        QCOMPARE(dic.value("Token").typeId(), int(QMetaType::QString));
        // Without a facts source the token is an empty string, still of string type.
        QCOMPARE(dic.value("Token").toString(), installSource ? QString("tok-42") : QString(""));

        const QJsonObject d = deviceInfo(dic);
        // Nine keys are always present; carrier, os_version and uuid only when flagged. The list
        // is sorted to match QJsonObject's key order.
        QStringList keys{"api_version", "lat", "lng", "network", "os_type", "screenheight", "screenwidth", "time",
                         "version"};
        if (hasDeviceValues)
            keys << "carrier" << "os_version" << "uuid";
        keys.sort();
        QCOMPARE(d.keys(), keys);
        // Every value is a string, the numbers included.
        for (const QString &k : keys)
            QVERIFY2(d.value(k).isString(), qPrintable(k));
        // Coordinates are written with six decimals, so 116.3975 becomes 116.397500. Without a
        // location both are empty.
        QCOMPARE(d.value("lng").toString(), hasLocation ? QString("116.397500") : QString(""));
        QCOMPARE(d.value("lat").toString(), hasLocation ? QString("39.908700") : QString(""));
        QCOMPARE(d.value("os_type").toString(), QString("2"));
        QCOMPARE(d.value("version").toString(), QString("5"));
        QCOMPARE(d.value("api_version").toString(), QString("v1.4.0"));
        QCOMPARE(d.value("network").toString(), hasDeviceValues ? QString("WIFI") : QString(""));
        // Screen sizes use six decimals too, and 0.000000 without a source.
        QCOMPARE(d.value("screenwidth").toString(), installSource ? QString("375.000000") : QString("0.000000"));
        QCOMPARE(d.value("screenheight").toString(), installSource ? QString("667.000000") : QString("0.000000"));
        const QString time = d.value("time").toString();
        // time is whole seconds since the epoch, taken during the call.
        QVERIFY(QRegularExpression("^[0-9]+$").match(time).hasMatch());
        QVERIFY(time.toLongLong() >= before && time.toLongLong() <= QDateTime::currentSecsSinceEpoch());
        if (hasDeviceValues) {
            QCOMPARE(d.value("carrier").toString(), QString::fromUtf8("中国移动"));
            QCOMPARE(d.value("os_version").toString(), QString("12"));
            QCOMPARE(d.value("uuid").toString(), QString("UU-1"));
        }
    }

    // A read asked while an identical one is on its way is that request; each caller still gets the
    // answer, unless its owner went; a write accepted between them makes them two.
    void identicalReadsInFlightAreOne_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("requests"); // -1: either
        QTest::addColumn<bool>("firstAnswered");
        QTest::addColumn<bool>("secondAnswered");
        QTest::newRow("nothing: one request") << "nothing" << 1 << true << true;
        QTest::newRow("a write accepted: two") << "write" << 2 << true << true;
        QTest::newRow("the second's owner goes: not handed to it") << "second owner gone" << 1 << true << false;
        // Cancelling the first request once its owner is gone lets the second read go out again by
        // itself, so the request count is not fixed.
        QTest::newRow("cancelled with the first's owner: the second's goes again") << "first cancelled" << -1 << false << true;
    }
    void identicalReadsInFlightAreOne()
    {
        QFETCH(QString, between);
        QFETCH(int, requests);
        QFETCH(bool, firstAnswered);
        QFETCH(bool, secondAnswered);
        m_server->setJson("/r", envelope(QJsonObject{{"id", 7}}));
        // The first read's answer comes once the second has been asked.
        m_server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/r"); });
        m_server->setJson("/w", envelope());
        const BXActionPtr read = makeAction("GET", m_server->url("/r?id=7"), "magazine.detail");
        auto firstOwner = std::make_unique<QObject>();
        auto secondOwner = std::make_unique<QObject>();
        QPointer<HttpRequest> first;
        // Captures only the first request started, so that row can cancel it later. The connection
        // is dropped right after the first ask.
        const auto started = connect(HttpClient::shared(), &HttpClient::requestStarted, this, [&first](HttpRequest *r) {
            if (!first)
                first = r;
        });
        ApiOutcome a, b;
        // Each ask binds the read to its owner through the scope, which lasts only for the call.
        auto ask = [&read](QObject *owner, const ApiOutcome &out) {
            const BXReads::OwnerScope scope(owner);
            BXApiHelper::defaultBXApiHelper()->requestWithBXAction(read, {}, {}, out.success(), out.sysFailure(), out.httpFailure());
        };
        ask(firstOwner.get(), a);
        disconnect(started);
        QVERIFY(first);
        if (between == "write")
            QCOMPARE(request(makeAction("POST", m_server->url("/w"), "magazine.subscribe"), {{"id", 9}}).status(), 1);
        ask(secondOwner.get(), b);
        // Deleting the second owner before the answer means its handlers are never called.
        if (between == "second owner gone")
            secondOwner.reset();
        if (between == "first cancelled") {
            // As a list's read is cancelled when its screen goes.
            firstOwner.reset();
            first->cancel();
        }
        // Stops holding and releases every held answer.
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        // Waits until exactly the handlers that should fire have fired.
        QTRY_VERIFY((a.calls() > 0) == firstAnswered && (b.calls() > 0) == secondAnswered);
        // No shared read may be left in flight once everything is answered.
        QTRY_COMPARE(RequestNewService::defaultService()->sharedReadsInFlight(), 0);
        // Events are processed once more before the exact counts, so a late second delivery would
        // be seen.
        QCoreApplication::processEvents();
        QCOMPARE(a.calls(), firstAnswered ? 1 : 0);
        QCOMPARE(b.calls(), secondAnswered ? 1 : 0);
        // Every answer delivered is a success.
        for (const ApiOutcome *o : {&a, &b})
            if (o->calls())
                QCOMPARE(o->kind(), ApiOutcome::Success);
        if (requests >= 0)
            QCOMPARE(m_server->requestCount("/r"), requests);
    }

    // A subscription whose write got no answer stays unknown until the service says: only an accepted
    // read asked after the write, carrying that magazine with its state, settles it. Until then a write
    // of that state is not sent.
    void anUnknownStateSettlesOnTheServiceWordOnly_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("settles");
        QTest::newRow("asked after, carries the magazine") << "after" << true;
        QTest::newRow("asked before the write, answered after it") << "before" << false;
        QTest::newRow("asked after, the magazine without its state") << "no state" << false;
        QTest::newRow("asked after, a special topic of that id") << "special" << false;
        QTest::newRow("asked after, its state of another type") << "wrong type" << false;
        QTest::newRow("asked after, refused") << "refused" << false;
    }
    void anUnknownStateSettlesOnTheServiceWordOnly()
    {
        QFETCH(QString, read);
        QFETCH(bool, settles);
        BXUnknownWrites::forgetAll();
        // The read's answer carries this record as a list entry's magazine. The rows drop its
        // state, change the state's type, or replace the record.
        QJsonObject record{{"id", 7}, {"title", "荟页"}, {"is_subscribed", 1}};
        if (read == "no state")
            record.remove("is_subscribed");
        if (read == "wrong type")
            record.insert("is_subscribed", "x");
        // A record with a name instead of a title, which the row treats as a special topic of the
        // same id rather than the magazine.
        if (read == "special")
            record = QJsonObject{{"id", 7}, {"name", "专题"}, {"is_subscribed", 1}};
        // api_status 0 makes the read refused.
        const QJsonObject answer = envelope(QJsonObject{{"list", QJsonArray{QJsonObject{{"magazine", record}}}}}, 1,
                                            read == "refused" ? 0 : 1);
        // The read asked before the write is answered once the write's deadline has passed.
        m_server->setJson("/r", answer);
        if (read == "before")
            m_server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/r"); });
        // The subscribe write hangs and the 300 ms deadline gives up on it, leaving its outcome
        // unknown. The deadline is set back to 0 afterwards.
        m_server->setReply("/w", TestReply::hang());
        const BXActionPtr subscribe = makeAction("POST", m_server->url("/w"), "magazine.subscribe");
        const BXActionPtr unsubscribe = makeAction("POST", m_server->url("/w"), "magazine.unsubscribe");
        const BXActionPtr list = makeAction("GET", m_server->url("/r"), "discovery.magazine");
        ApiOutcome early;
        if (read == "before")
            BXApiHelper::defaultBXApiHelper()->requestWithBXAction(list, {}, {}, early.success(), early.sysFailure(), early.httpFailure());
        HttpClient::setDeadlineMs(300);
        const ApiOutcome lost = request(subscribe, {{"id", 7}});
        HttpClient::setDeadlineMs(0);
        QCOMPARE(lost.kind(), ApiOutcome::HttpFailure);
        QVERIFY(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7, true));
        // The early read was asked before the write. It is held, then released and awaited only
        // now, after the write became unknown.
        if (read == "before") {
            QCOMPARE(early.calls(), 0);
            QTRY_COMPARE(m_server->heldCount(), 1);
            m_server->holdAnswers({});
            QVERIFY(m_server->releaseHeld());
            QVERIFY(early.wait());
        } else {
            request(list);
        }
        QCOMPARE(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7), !settles);
        // The next write of that state goes only once the service has said.
        m_server->setJson("/w", envelope());
        // While the state is unknown, the unsubscribe is not sent and fails with the unknown-write
        // text for its rel. Once the state is settled, it goes out as the second request to /w.
        const ApiOutcome next = request(unsubscribe, {{"id", 7}});
        QCOMPARE(m_server->requestCount("/w"), settles ? 2 : 1);
        QCOMPARE(next.kind(), settles ? ApiOutcome::Success : ApiOutcome::HttpFailure);
        if (!settles)
            QCOMPARE(next.info(), BXUnknownWrites::outcomeText(unsubscribe->rel()));
        BXUnknownWrites::forgetAll();
    }

    // The read of one magazine settles its unknown subscription only when its answer holds that
    // magazine with its state of its type; any other answer leaves it unknown, and one whose
    // magazine's state is of another type reaches the caller as a failed read.
    void aReadOfOneRecordSettlesOnlyWithIt_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("settles");
        QTest::addColumn<bool>("failed");
        const QJsonObject article{{"id", 9}, {"title", "文章"}, {"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", 1}}}};
        // The magazine itself, with a numeric state, settles it.
        QTest::newRow("the magazine") << QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", 1}}}}
                                      << true << false;
        // A state given as the text "1" counts as well.
        QTest::newRow("its state as a text of a number")
            << QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", "1"}}}} << true << false;
        QTest::newRow("nothing") << QJsonObject() << false << false;
        QTest::newRow("an empty list") << QJsonObject{{"magazine", QJsonArray()}} << false << false;
        // Magazine 8 at the top, and magazine 7 only as an article's magazine inside a list:
        // nothing is settled.
        QTest::newRow("another magazine holding it")
            << QJsonObject{{"magazine", QJsonObject{{"id", 8}, {"title", "别的"}, {"is_subscribed", 0}}},
                           {"list", QJsonArray{article}}} << false << false;
        // A text that is not a number, or a fraction, makes the read itself fail as well as
        // leaving the state unknown.
        QTest::newRow("its state of another type")
            << QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", "x"}}}} << false << true;
        QTest::newRow("its state a fraction")
            << QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", 0.5}}}} << false << true;
        QTest::newRow("without its state")
            << QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}}}} << false << false;
    }
    void aReadOfOneRecordSettlesOnlyWithIt()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, settles);
        QFETCH(bool, failed);
        BXUnknownWrites::forgetAll();
        m_server->setReply("/w", TestReply::hang());
        m_server->setJson("/r", envelope(data));
        HttpClient::setDeadlineMs(300);
        // The lost subscribe; only the unknown state it leaves behind matters here.
        request(makeAction("POST", m_server->url("/w"), "magazine.subscribe"), {{"id", 7}});
        HttpClient::setDeadlineMs(0);
        QVERIFY(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        const ApiOutcome read = request(makeAction("GET", m_server->url("/r"), "magazine.detail"), {{"id", 7}});
        QCOMPARE(read.kind(), failed ? ApiOutcome::HttpFailure : ApiOutcome::Success);
        QCOMPARE(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7), !settles);
        BXUnknownWrites::forgetAll();
    }

    // Every write is in the account store before its request goes, the quiet ones too: with what was
    // sent, or as which write it was when it carries a password or a code (never those fields); its
    // answer takes it out.
    void everyWriteIsKeptBeforeItGoes_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a report") << "article.report" << QVariantMap{{"id", 7}} << "[[\"id\",7]]";
        QTest::newRow("a share") << "article.share" << QVariantMap{{"id", 7}} << "[[\"id\",7]]";
        // Ordinary writes keep their parameters as an array of key and value pairs.
        QTest::newRow("a code asked for") << "account.get_code" << QVariantMap{{"mobile", "13800138000"}, {"type", "1"}}
                                          << "[[\"mobile\",\"13800138000\"],[\"type\",\"1\"]]";
        // A write carrying a password or a code keeps an empty parameter list and only its rel.
        QTest::newRow("a password change") << "account.change_pwd" << QVariantMap{{"old_password", "old-secret"}, {"password", "new-secret"}}
                                           << "[]";
        QTest::newRow("a password reset") << "account.forget_password"
                                          << QVariantMap{{"code", "4321"}, {"mobile", "13800138000"}, {"password", "new-secret"}} << "[]";
        QTest::newRow("a subscription") << "magazine.subscribe" << QVariantMap{{"id", 7}} << "[[\"id\",7]]";
    }
    void everyWriteIsKeptBeforeItGoes()
    {
        QFETCH(QString, rel);
        QFETCH(QVariantMap, sent);
        QFETCH(QString, kept);
        BXParamDic params;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            params.insert(it.key(), it.value());
        // A fresh store and a signed-in user, so the account store exists to take the row.
        BXCDataHelper::resetForTests();
        QVERIFY(BXCDataHelper::sharedInstance()->saveuserdata(QJsonObject{{"id", 1001}, {"token", "t"}}));
        m_server->setJson("/w", envelope());
        // The answer is held, so the kept row can be seen while the write is still in flight.
        m_server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/w"); });
        ApiOutcome out;
        BXApiHelper::defaultBXApiHelper()->requestWithBXAction(makeAction("POST", m_server->url("/w"), rel), params, {},
                                                               out.success(), out.sysFailure(), out.httpFailure());
        // Waits until the request has reached the server, which means the row was already kept.
        QVERIFY(m_server->waitForRequests(1));
        // As another program sees the file while the answer is held.
        auto rows = [] {
            // Each call opens the store file anew, so it reads what is on disk rather than any
            // in-memory state.
            BXSQLiteDB db;
            const auto found = db.open(BXCDataHelper::storePath()) ? db.query(QStringLiteral("SELECT \"rel\", \"body\" FROM \"ATOutbox\""))
                                                                   : std::nullopt;
            return found ? *found : QList<QVariantList>();
        };
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().value(0).toString(), rel);
        const QJsonObject body = QJsonDocument::fromJson(rows().first().value(1).toByteArray()).object();
        // The body's params member, in compact form, must equal the expected pairs.
        QCOMPARE(QString::fromUtf8(QJsonDocument(body.value("params").toArray()).toJson(QJsonDocument::Compact)), kept);
        // No secret text appears anywhere in the body.
        QVERIFY(!rows().first().value(1).toByteArray().contains("secret"));
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        out.wait();
        // The row is removed once the answer arrives.
        QTRY_VERIFY(rows().isEmpty());
        BXCDataHelper::resetForTests();
    }

    // An outcome nobody knows is kept in the account store until the service says: a new process on
    // the same home (signed in) takes it back and holds the same write back; rows that are not such a
    // write (broken, of another type, naming another write than their parameters) are passed over.
    void unknownOutcomesAreKeptInTheAccountStore()
    {
        BXCDataHelper::resetForTests();
        BXUnknownWrites::resetForTests();
        BXCDataHelper *store = BXCDataHelper::sharedInstance();
        QVERIFY(store->saveuserdata(QJsonObject{{"id", 1001}, {"token", "t"}}));
        // Two writes are lost to the 300 ms deadline under account 1001: a subscribe to magazine 7
        // and a publish of a link.
        m_server->setReply("/w", TestReply::hang());
        HttpClient::setDeadlineMs(300);
        request(makeAction("POST", m_server->url("/w"), "magazine.subscribe"), {{"id", 7}});
        request(makeAction("POST", m_server->url("/w"), "article.add"),
                {{"url", "https://blog.example.com/x1"}, {"title", "来自 blog.example.com 的文章"}, {"magazine", 2001}, {"category", 8}});
        HttpClient::setDeadlineMs(0);
        QList<QByteArray> rows = store->unknownWritesKept();
        // Both lost writes were kept.
        QCOMPARE(rows.size(), 2);
        // Rows that are not a write Quiv waits for: broken, of a read, a parameter that is no value;
        // and a publish sent without a title, which its link and magazine tell all the same.
        {
            BXSQLiteDB db;
            QVERIFY(db.open(BXCDataHelper::storePath()));
            // Six hand-made rows. Restore must pass over five of them and take back the publish
            // without a title.
            const QString insert = QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                                  " VALUES ('Quiv', 1, ?, ?, ?, 0)");
            auto add = [&db, &insert](const char *state, const char *rel, const char *body) {
                return db.exec(insert, QVariantList{QString::fromLatin1(state), QString::fromLatin1(rel), QByteArray(body)});
            };
            const char *const kBroken = "not json";
            const char *const kList = "[]";
            const char *const kOtherState = "{\"params\":[[\"id\",8]],\"href\":\"\",\"notes\":{}}";
            const char *const kRead = "{\"params\":[[\"id\",7]],\"href\":\"\",\"notes\":{}}";
            const char *const kNoValue = "{\"params\":[[\"id\",{\"x\":1}]],\"href\":\"\",\"notes\":{}}";
            const char *const kNoTitle =
                "{\"params\":[[\"url\",\"https://blog.example.com/x3\"],[\"magazine\",2001]],\"href\":\"\",\"notes\":{}}";
            QVERIFY(add("unknown", "magazine.subscribe", kBroken));
            QVERIFY(add("unknown", "magazine.subscribe", kList));
            // A subscribe to magazine 8 in another state, which must not come back as unknown.
            QVERIFY(add("lost", "magazine.subscribe", kOtherState));
            QVERIFY(add("sent", "launch", kRead));
            QVERIFY(add("sent", "magazine.subscribe", kNoValue));
            QVERIFY(add("sent", "article.add", kNoTitle));
        }

        // The next process.
        BXUnknownWrites::resetForTests();
        // Both singletons are reset, so nothing is known in memory until the kept rows are
        // restored.
        BXCDataHelper::resetForTests();
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        {
            bool in = false;
            // The callback flags when restoring is done, which the waiting check below needs.
            BXUnknownWrites::restoreKept(nullptr, [&in] { in = true; });
            QTRY_VERIFY(in);
        }
        QVERIFY(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 8));
        // What was passed over is no longer kept, once the start has taken it out.
        BXUnknownWrites::clearPassedOver();
        // Eight rows, minus the five passed over, leaves three: the two lost writes and the
        // publish without a title.
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 3);
        {
            BXSQLiteDB db;
            QVERIFY(db.open(BXCDataHelper::storePath()));
            const auto count = db.query(QStringLiteral("SELECT count(*) FROM \"ATOutbox\""));
            QVERIFY(count && !count->isEmpty());
            QCOMPARE(count->first().value(0).toLongLong(), 3);
        }
        // The kept publishes come back in order: first the lost one, then the one without a title.
        const QList<QVariantMap> publishes = BXUnknownWrites::unknownCreates("article.add");
        QCOMPARE(publishes.size(), 2);
        QCOMPARE(publishes.first().value("url").toString(), QString("https://blog.example.com/x1"));
        QCOMPARE(publishes.last().value("url").toString(), QString("https://blog.example.com/x3"));
        // Only that same publish is held back; another link goes out.
        m_server->setJson("/w", envelope(QJsonObject{{"id", 5}}));
        // Publishing the same link again is held back, so the count stays at the two lost writes.
        request(makeAction("POST", m_server->url("/w"), "article.add"),
                {{"url", "https://blog.example.com/x1"}, {"title", "来自 blog.example.com 的文章"}, {"magazine", 2001}, {"category", 8}});
        QCOMPARE(m_server->requestCount("/w"), 2);
        // A different link goes out.
        request(makeAction("POST", m_server->url("/w"), "article.add"),
                {{"url", "https://blog.example.com/x2"}, {"title", "来自 blog.example.com 的文章"}, {"magazine", 2001}, {"category", 8}});
        QCOMPARE(m_server->requestCount("/w"), 3);
        // The publish kept without a title is the same write with its title empty.
        request(makeAction("POST", m_server->url("/w"), "article.add"),
                {{"url", "https://blog.example.com/x3"}, {"title", ""}, {"magazine", 2001}, {"category", 8}});
        // The kept publish without a title matches the same link sent with an empty title, so that
        // one is held too.
        QCOMPARE(m_server->requestCount("/w"), 3);

        // The service's word settles the subscription; a sign-out forgets the rest in this run, while
        // the store keeps them for their account.
        m_server->setJson("/r", envelope(QJsonObject{{"magazine", QJsonObject{{"id", 7}, {"title", "荟页"}, {"is_subscribed", 1}}}}));
        // A read carrying magazine 7 with its state settles the subscription and removes its kept
        // row, leaving 2.
        request(makeAction("GET", m_server->url("/r"), "magazine.detail"), {{"id", 7}});
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 2);
        m_server->setJson("/w", envelope());
        // The logout write and the sign-out save clear the unknowns in memory, but both rows stay
        // stored.
        request(makeAction("POST", m_server->url("/w"), "account.logout"));
        QVERIFY(BXCDataHelper::sharedInstance()->saveAccountStaticInfo());
        QVERIFY(BXUnknownWrites::unknownCreates("article.add").isEmpty());
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 2);

        // Signed out at a start, nothing kept is taken back, nor taken out; another account's sign-in
        // takes none of them back, their own account's does.
        QVERIFY(rows.at(0).contains("\"account\":1001"));
        // The first kept row names account 1001 and is written back to the store before the next
        // start.
        QVERIFY(BXCDataHelper::sharedInstance()->keepUnknownWrites({rows.at(0)}));
        BXUnknownWrites::resetForTests();
        {
            bool in = false;
            BXUnknownWrites::restoreKept(nullptr, [&in] { in = true; });
            QTRY_VERIFY(in);
        }
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        BXUnknownWrites::clearPassedOver();
        // Started while signed out, nothing comes back as unknown; after the pass-over clear, one
        // row remains.
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 1);
        // A sign-in's kept rows are read off the main thread: each check waits until they are in.
        QVERIFY(BXCDataHelper::sharedInstance()->saveuserdata(QJsonObject{{"id", 1002}, {"token", "t"}}));
        // Signing in as 1002 restores none of 1001's rows.
        QTRY_VERIFY(!BXUnknownWrites::restoring());
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        QVERIFY(BXCDataHelper::sharedInstance()->saveAccountStaticInfo());
        // Signing in again as 1001 takes the subscription back.
        QVERIFY(BXCDataHelper::sharedInstance()->saveuserdata(QJsonObject{{"id", 1001}, {"token", "t"}}));
        QTRY_VERIFY(!BXUnknownWrites::restoring());
        QVERIFY(BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        // Signing out forgets it in memory, while its row stays in the store.
        QVERIFY(BXCDataHelper::sharedInstance()->saveAccountStaticInfo());
        QVERIFY(!BXUnknownWrites::isUnknown(BXChangeKind::Subscription, 7));
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 1);
        BXCDataHelper::resetForTests();
    }

    void everyRequestCarriesTheHeadersOfItsMoment()
    {
        int n = 0;
        // The source is called once per request, so each request's token carries the next number.
        BXApiHelper::setHeaderFactsSource([&n] {
            BXHeaderFacts f;
            f.token = QString("tok-%1").arg(++n);
            return f;
        });
        m_server->setJson("/t", envelope());
        request(makeAction("GET", m_server->url("/t")));
        request(makeAction("POST", m_server->url("/t")));
        const QList<TestRequest> reqs = m_server->requests("/t");
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].header("Token"), QByteArray("tok-1"));
        QCOMPARE(reqs[1].header("Token"), QByteArray("tok-2"));
        const QJsonObject d = QJsonDocument::fromJson(reqs[1].header("X-Device-Info")).object();
        QCOMPARE(d.value("os_type").toString(), QString("2"));
        // The user agent joins a fixed prefix with the build's short-version macro.
        QCOMPARE(reqs[1].header("User-Agent"), QByteArray("quiv-app/" QUIV_SHORT_VERSION));
    }

    void launchFirstStage()
    {
        BXApiHelper::setVersionHost(m_server->baseUrl());
        const QJsonObject data{{"launch", QJsonObject{{"method", "GET"}, {"href", m_server->url("/api.php/launch")}}}};
        m_server->setJson("/api.php/launch", envelope(data, 1, 1, "one"));
        ApiOutcome out;
        // A null action means the first stage: a GET to the version host's launch path.
        BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(nullptr, {}, {}, out.success(), out.sysFailure(),
                                                                out.httpFailure());
        QVERIFY(out.wait());
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::Success);
        QCOMPARE(out.info(), QString("one"));
        QCOMPARE(out.data().json(), QJsonValue(data));
        // The first stage stores no launch record; its data is handed back as it came.
        QVERIFY(!BXApiHelper::defaultBXApiHelper()->bxLunch());
        const TestRequest req = m_server->lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.path, QString("/api.php/launch"));
        // The first stage adds the query test=1.
        QCOMPARE(req.rawQuery, QByteArray("test=1"));
    }

    void launchSecondStage_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("kept");
        // The record has one menu entry, three action entries of which one is a plain string, and
        // an ios object.
        const QJsonObject lunch{
            {"menu", QJsonArray{QJsonObject{{"rel", "home.home"}, {"method", "GET"}, {"href", "http://h/m"}}}},
            {"actions", QJsonArray{QJsonObject{{"rel", "main.get_token"}, {"method", "POST"}, {"href", "http://h/t"}},
                                   "junk",
                                   QJsonObject{{"rel", "main.config"}, {"method", "GET"}, {"href", "http://h/c"}}}},
            {"ios", QJsonObject{{"check_version", 0}, {"wechat", 1}}}};
        QTest::newRow("object: kept as the launch record") << QJsonValue(lunch) << true;
        // Array data and missing data both clear the stored record.
        QTest::newRow("array: launch record emptied") << QJsonValue(QJsonArray{lunch}) << false;
        QTest::newRow("no data: launch record emptied") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void launchSecondStage()
    {
        QFETCH(QJsonValue, data);
        QFETCH(bool, kept);
        // A previous record is replaced, also by nothing.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(std::make_shared<BXLunch>());
        QJsonObject answer = envelope(data, 1, 1, "two");
        // For the row without data, the member is removed from the envelope entirely.
        if (data.isUndefined())
            answer.remove("data");
        m_server->setJson("/api.php/launch", answer);
        BXActionPtr launch = makeAction("POST", m_server->url("/api.php/launch"), "launch");
        // A page title on the action changes nothing here.
        launch->setPage_title("ignored");

        ApiOutcome out;
        BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(launch, {}, {}, out.success(), out.sysFailure(),
                                                                out.httpFailure());
        QVERIFY(out.wait());
        QCOMPARE(out.calls(), 1);
        QCOMPARE(out.kind(), ApiOutcome::Success);
        QCOMPARE(out.info(), QString("two"));
        QCOMPARE(m_server->lastRequest().method, QByteArray("POST"));
        const BXLunchPtr stored = BXApiHelper::defaultBXApiHelper()->bxLunch();
        QCOMPARE(bool(stored), kept);
        // The data handed to the caller is the very record that was stored.
        QCOMPARE(bool(out.data().as<BXLunch>()), kept);
        if (kept) {
            QCOMPARE(out.data().as<BXLunch>(), stored);
            QCOMPARE(stored->menu().size(), 1);
            // The string among the actions is skipped, leaving two.
            QCOMPARE(stored->actions().size(), 2);
            QCOMPARE(stored->actions()[1]->rel(), QString("main.config"));
            QCOMPARE(stored->ios().value("wechat").toInt(), 1);
            QCOMPARE(BXApiHelper::actionWithRel("main.get_token", stored->actions())->href(), QString("http://h/t"));
        }
    }

    void launchServerFailureKeepsRecord()
    {
        auto previous = std::make_shared<BXLunch>();
        BXApiHelper::defaultBXApiHelper()->setBxLunch(previous);
        // sys_status 0 makes the launch fail at the server level.
        m_server->setJson("/api.php/launch", envelope(QJsonObject{{"actions", QJsonArray()}}, 0, 1, "down"));
        ApiOutcome out;
        BXApiHelper::defaultBXApiHelper()->apiLunchWithBXAction(makeAction("GET", m_server->url("/api.php/launch")),
                                                                {}, {}, out.success(), out.sysFailure(),
                                                                out.httpFailure());
        QVERIFY(out.wait());
        QCOMPARE(out.kind(), ApiOutcome::SysFailure);
        // The earlier record is kept, not cleared.
        QCOMPARE(BXApiHelper::defaultBXApiHelper()->bxLunch(), previous);
    }

    void versionHost_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        // With nothing set and no override, the default host and port are used.
        QTest::newRow("default") << "" << "" << "http://127.0.0.1:8642";
        QTest::newRow("config") << "" << "http://10.0.0.2:9000" << "http://10.0.0.2:9000";
        // A value set through the setter wins over the config override.
        QTest::newRow("setter wins") << "http://a.example" << "http://b.example" << "http://a.example";
        QTest::newRow("bare host over plain http") << "api.example.com/" << "" << "http://api.example.com";
    }
    void versionHost()
    {
        QFETCH(QString, set);
        QFETCH(QString, config);
        QFETCH(QString, expected);
        BXApiHelper::setVersionHost(set);
        // The override is applied only when the row gives one.
        if (!config.isEmpty())
            AppConfig::setOverride("version_host", config);
        QCOMPARE(BXApiHelper::versionHost(), expected);
    }

    // The development service (its fixed answers and its world) carries the start-up from the first
    // launch stage to config.
    void fixtureWorldLaunch()
    {
        QString error;
        QTemporaryDir data;
        // Starts the development service on the test server with fixtures from the source tree;
        // the error text explains a failed start.
        const auto world = DevService::start(*m_server, {data.path(), true, BuildTree::source("tools/devserver/fixtures"), {}}, &error);
        QVERIFY2(world, qPrintable(error));
        BXApiHelper::setVersionHost(m_server->baseUrl());
        BXApiHelper *api = BXApiHelper::defaultBXApiHelper();

        ApiOutcome first;
        // The first stage, with a null action.
        api->apiLunchWithBXAction(nullptr, {}, {}, first.success(), first.sysFailure(), first.httpFailure());
        QVERIFY(first.wait());
        QCOMPARE(first.kind(), ApiOutcome::Success);
        const BXLunchPtr stage1 = BXLunch::fromJson(first.data().json());
        QVERIFY(stage1 && stage1->launch());
        // It points the second stage at this server's launch path.
        QCOMPARE(stage1->launch()->href(), m_server->url("/api.php/launch"));

        ApiOutcome second;
        api->apiLunchWithBXAction(stage1->launch(), {}, {}, second.success(), second.sysFailure(),
                                  second.httpFailure());
        QVERIFY(second.wait());
        QCOMPARE(second.kind(), ApiOutcome::Success);
        const BXLunchPtr lunch = api->bxLunch();
        QVERIFY(lunch);
        // The fixtures define 81 actions.
        QCOMPARE(lunch->actions().size(), 81);
        QStringList menu;
        for (const BXActionPtr &a : lunch->menu())
            menu << a->rel();
        // The screens look these up in the menu, and only there.
        QCOMPARE(menu, QStringList({"home.home", "discovery.home", "my.magazine", "my.home", "article.add_prepare"}));
        // No menu rel is also among the actions.
        for (const QString &rel : menu)
            QVERIFY2(!BXApiHelper::actionWithRel(rel, lunch->actions()), qPrintable(rel));
        QCOMPARE(lunch->ios().keys(), QStringList({"check_version", "qq", "wechat", "weibo"}));
        for (const BXActionPtr &a : lunch->actions()) {
            // Every href is the rel with its dots turned into slashes under /api.php:
            // article.detail maps to /api.php/article/detail.
            QCOMPARE(a->href(), m_server->url("/api.php/" + QString(a->rel()).replace('.', '/')));
            QVERIFY(a->method() == "GET" || a->method() == "POST");
        }
        QCOMPARE(BXApiHelper::actionWithRel("article.detail", lunch->actions())->method(), QString("GET"));
        QCOMPARE(BXApiHelper::actionWithRel("article.like", lunch->actions())->method(), QString("POST"));

        ApiOutcome token;
        // The token action is a POST carrying DEVICE_INFO, and its answer must hold a non-empty
        // token.
        api->requestWithBXAction(BXApiHelper::actionWithRel("main.get_token", lunch->actions()),
                                 BXParamDic{{"DEVICE_INFO", "{}"}}, {}, token.success(), token.sysFailure(),
                                 token.httpFailure());
        QVERIFY(token.wait());
        QVERIFY(!token.data().json().toObject().value("token").toString().isEmpty());
        QCOMPARE(m_server->lastRequest().method, QByteArray("POST"));

        ApiOutcome config;
        api->requestWithBXAction(BXApiHelper::actionWithRel("main.config", lunch->actions()), {}, {},
                                 config.success(), config.sysFailure(), config.httpFailure());
        QVERIFY(config.wait());
        // The config answer carries check_version 0 under ios.
        QCOMPARE(config.data().json().toObject().value("ios").toObject().value("check_version"), QJsonValue(0));

        // A path the service does not serve is not found: the request fails, it is never an empty success.
        ApiOutcome unknown;
        // An action built from JSON for a path the fixtures do not serve.
        api->requestWithBXAction(BXAction::fromJson(QJsonObject{{"rel", "my.nothing"}, {"method", "GET"},
                                                                {"href", m_server->url("/api.php/my/nothing")}}),
                                 {}, {}, unknown.success(), unknown.sysFailure(), unknown.httpFailure());
        QVERIFY(unknown.wait());
        QCOMPARE(unknown.kind(), ApiOutcome::HttpFailure);
    }

    void fixtureWorldRejectsBrokenFile()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("bad.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file cut off in the middle of an object, so it is not valid JSON.
        f.write("{\"routes\": [ {\"path\": ");
        f.close();
        QString error;
        QVERIFY(!FixtureWorld::load(*m_server, dir.path(), &error));
        // The error text begins with the file's name.
        QVERIFY(error.startsWith("bad.json"));
    }
};

// The GUI-less main is enough, since these tests build no widgets.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
