/*
 * Checks the device-information manager against a local test server. It covers the device record
 * built from machine facts, carrier codes, the lasting device identifier, network-kind tracking
 * and location fixes. It also covers the token step, which either reuses a stored token or posts
 * the device record to fetch a new one. Each test starts from a fresh home folder with reset
 * singletons, a fixed 375x667 screen at scale 2 and a fake Wi-Fi network, and it captures log text
 * through a sink. The token step runs through runTokenStep, which hands TokenOutcome's
 * shared-state callbacks to the manager and waits for one of them to run. Later API requests are
 * then checked for the token and device headers the client adds.
 */
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/Keychain/CHKeychain.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/KeychainStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/CarrierInfo.h"
#include "Platform/Services/DeviceFacts.h"
#include "Platform/Services/LocationManager.h"
#include "Platform/Services/Reachability.h"
#include "tests/support/OwnService.h"
#include "tests/support/ApiOutcome.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QtTest>
#include <sys/utsname.h>

namespace {

// Records which of the token step's two callbacks ran, how often, and with what.
struct TokenOutcome {
    // Counters and last token shared by every copy of the outcome and by the callbacks it hands
    // out.
    struct State {
        int successes = 0;
        int failures = 0;
        QString token;
    };
    // Held by shared_ptr so the callbacks the manager keeps still have their state after the
    // TokenOutcome that made them is returned by value or destroyed.
    std::shared_ptr<State> s = std::make_shared<State>();
    // Each call counts one success and overwrites the token, so a second success would show
    // successes == 2 and only the later token.
    SysInfoManager::TokenSuccess success() const
    {
        return [st = s](const QString &t) {
            ++st->successes;
            st->token = t;
        };
    }
    SysInfoManager::TokenFailed failed() const
    {
        return [st = s] { ++st->failures; };
    }
    // Tests compare this with 1 to show that exactly one of the two callbacks ran, once.
    int calls() const { return s->successes + s->failures; }
    // True only when some callback ran before waitUntil gave up and settleSent also reports true;
    // callers that ignore the result check the counters instead.
    bool wait() const
    {
        const bool got = waitUntil([st = s] { return st->successes + st->failures > 0; });
        // A second callback would have come by the time what the first set going has run out.
        return settleSent() && got;
    }
};

// A header that is not a JSON object parses to an empty object, so a comparison fails instead of
// the test crashing.
QJsonObject deviceHeader(const TestRequest &r)
{
    return QJsonDocument::fromJson(r.header("X-Device-Info")).object();
}

// Resetting first makes the read come from the defaults file, so a token kept only in the
// manager's memory does not count here.
QString storedToken()
{
    UserDefaults::resetForTests(); // what is on disk, not in memory
    return ZBUserDefaultsManager::defaultManager()->getObjectForTheKey(QStringLiteral("zbToken")).toString();
}

}

class TestDeviceInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Created fresh in init and destroyed in cleanup, so request counts and replies never carry
    // over between tests.
    std::unique_ptr<TestServer> m_server;
    // Text of every log line written during the current test, filled by the sink installed in
    // init.
    QStringList m_logged;

    SysInfoManager *manager() { return SysInfoManager::defaultSysManager(); }

    // Serves data wrapped in the usual envelope at the token path, replacing any earlier answer
    // there.
    void answerToken(const QJsonValue &data)
    {
        m_server->setJson(QStringLiteral("/api.php/main/get_token"), envelope(data));
    }
    QString tokenUrl() const { return m_server->url(QStringLiteral("/api.php/main/get_token")); }

    // Starts the token step for the given address and waits for a callback; the outcome is
    // returned even if none ran, and tests then see zero counts.
    TokenOutcome runTokenStep(const QString &address)
    {
        TokenOutcome out;
        manager()->applyZBTokenFromBEXOCenter(address, out.success(), out.failed());
        out.wait();
        return out;
    }

    // A directory with a child now stands at the defaults file path, so later writes of that file
    // fail.
    void breakDefaultsFile()
    {
        const QString path = UserDefaults::standard().filePath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path + QStringLiteral("/blocked")));
    }

    // Fails on the first captured log line that contains the given text and reports that line.
    void verifyLogHolds(const QString &secret)
    {
        for (const QString &line : std::as_const(m_logged))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }

private slots:
    void initTestCase()
    {
        // The API client installs the header source into the HTTP wrapper when it is created.
        BXApiHelper::defaultBXApiHelper();
    }

    // Each test gets a new home and reset path, defaults and manager state, no fake carrier or
    // location service, a fixed screen and Wi-Fi, and a new listening server.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        SysInfoManager::resetForTests();
        CarrierInfo::clearFake();
        LocationManager::removeFakeService();
        // Scale 2 turns 375x667 points into the 750 by 1334 pixels of the device record, while
        // request headers carry the points.
        DeviceFacts::setScreenOverride(QSizeF(375, 667), 2);
        Reachability::useFakeNetwork(Reachability::ReachableViaWiFi);
        m_server = std::make_unique<TestServer>();
        makeOwnService(*m_server);
        QVERIFY(m_server->isListening());
        m_logged.clear();
        DebugLog::setConsoleEnabled(false);
        // Only the message text is kept; console output is off, so tests see log lines only
        // through m_logged.
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &t) { m_logged << t; });
    }

    // The sink captures this, so it is cleared first; the manager is reset again and the fakes are
    // undone so the next test starts plain.
    void cleanup()
    {
        DebugLog::setSink({});
        SysInfoManager::resetForTests();
        m_server.reset();
        Reachability::useSystemNetwork();
        DeviceFacts::clearScreenOverride();
    }

    // ---- device record ----

    void deviceRecordDescribesThisMachine()
    {
        // build fills the record from the keychain identifier, the machine name, the system
        // version, the fake screen and the fake network.
        manager()->build();
        const SystemInfoPtr info = manager()->systemInfo();
        QVERIFY(info);
        // uname's machine field gives the expected device_modle on this host.
        struct utsname u;
        QCOMPARE(::uname(&u), 0);
        // The expected uuid is read back from the keychain, which shows build stored the
        // identifier there; it must also be non-empty.
        const QJsonObject expected{{"uuid", CHKeychain::load(SysInfoManager::deviceIdentifierKey()).toString()},
                                   {"app_version", "5"},
                                   {"device_modle", QString::fromUtf8(u.machine)},
                                   {"os_type", "1"},
                                   {"os_version", QSysInfo::productVersion()},
                                   {"carrier", ""},
                                   {"screenwidth", "750.000000"}, // pixels
                                   {"screenheight", "1334.000000"},
                                   {"app_name", "com.quiv.app"},
                                   {"access_model", "1"}};
        QCOMPARE(info->getObjDictionary(), expected);
        QVERIFY(!expected.value("uuid").toString().isEmpty());

        // Built once: a second build keeps the record.
        manager()->build();
        // Same pointer, not just equal contents: the second build did not make a new record.
        QCOMPARE(manager()->systemInfo(), info);
    }

    // The carrier is the country code followed by the network code, for example 460 and 01 give
    // 46001. A missing network code leaves only 460, and no provider or no codes give empty text.
    void carrierCodes_data()
    {
        QTest::addColumn<bool>("hasProvider");
        QTest::addColumn<QString>("mcc");
        QTest::addColumn<QString>("mnc");
        QTest::addColumn<QString>("carrier");
        QTest::newRow("no SIM") << false << QString() << QString() << "";
        QTest::newRow("country and network") << true << "460" << "01" << "46001";
        QTest::newRow("no network code") << true << "460" << QString() << "460";
        QTest::newRow("no codes at all") << true << QString() << QString() << "";
    }
    void carrierCodes()
    {
        QFETCH(bool, hasProvider);
        QFETCH(QString, mcc);
        QFETCH(QString, mnc);
        QFETCH(QString, carrier);
        // nullopt stands for no provider at all.
        CarrierInfo::setFakeProvider(hasProvider ? std::optional<CellularProvider>(CellularProvider{mcc, mnc})
                                                 : std::nullopt);
        const QJsonObject dic = manager()->getSysInfo();
        // Even with no carrier the value must be a string, never null or absent.
        QVERIFY(dic.value("carrier").isString());
        QCOMPARE(dic.value("carrier").toString(), carrier);
    }

    void deviceIdentifierOutlivesTheTokenStore()
    {
        // Repeated calls in one run give the same identifier.
        const QString first = manager()->GETUUIDString();
        QVERIFY(!first.isEmpty());
        QCOMPARE(manager()->GETUUIDString(), first);

        // A fresh start with the defaults gone (as after reinstalling) keeps the identifier.
        SysInfoManager::resetForTests();
        // Only the defaults file goes; the keychain store that holds the identifier stays.
        QFile::remove(UserDefaults::standard().filePath());
        UserDefaults::resetForTests();
        QCOMPARE(manager()->GETUUIDString(), first);

        // An unreadable item gives way to a new identifier, which then stays.
        QVERIFY(KeychainStore::setItem(SysInfoManager::deviceIdentifierKey(), SysInfoManager::deviceIdentifierKey(),
                                       QByteArray("\xff\xff", 2)));
        // The item above holds bytes that do not load as an archived value, so a new identifier is
        // made, differs from the first and is then returned again.
        const QString second = manager()->GETUUIDString();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(manager()->GETUUIDString(), second);
    }

    // ---- network kind ----

    void networkKindFollowsTheWatcher()
    {
        // Starting unknown leaves access_model as empty text that is still present as a field.
        Reachability::useFakeNetwork(Reachability::StatusUnknown);
        QList<int> reported;
        // Receives each status the watcher reports, as its enum number.
        manager()->setNotifyNetStatusChange([&](int s) { reported << s; });
        manager()->build();
        const SystemInfoPtr info = manager()->systemInfo();
        QCOMPARE(info->access_model(), QString());
        QVERIFY(info->hasField(QStringLiteral("access_model")));

        // Wi-Fi maps to 1, cellular to 0 and no network to -1, each reaching the record
        // asynchronously, hence the retrying compares.
        Reachability::setFakeStatus(Reachability::ReachableViaWiFi);
        QTRY_COMPARE(info->access_model(), QStringLiteral("1"));
        Reachability::setFakeStatus(Reachability::ReachableViaWWAN);
        QTRY_COMPARE(info->access_model(), QStringLiteral("0"));
        Reachability::setFakeStatus(Reachability::NotReachable);
        QTRY_COMPARE(info->access_model(), QStringLiteral("-1"));
        // A status that is neither leaves the last kind in place.
        Reachability::setFakeStatus(Reachability::StatusUnknown);
        QVERIFY(fireScheduled(60)); // the watcher's reports reach the record through the main queue
        // Unknown leaves -1 in the record.
        QCOMPARE(info->access_model(), QStringLiteral("-1"));
        // The callback heard only the three known statuses as their numbers (Wi-Fi 2, cellular 1,
        // none 0), not the final unknown, while netStatus still reports unknown.
        QCOMPARE(reported, (QList<int>{2, 1, 0}));
        QCOMPARE(manager()->netStatus(), int(Reachability::StatusUnknown));
    }

    // ---- location ----

    void withoutLocationServicesThereIsNoFix()
    {
        manager()->build();
        LocationManager::deliverFakeFix({39.9, 116.4}); // no service: nobody hears it
        QVERIFY(!manager()->currentLocation());
        // The header value is JSON text inside the header dictionary, so it is parsed again here.
        const QJsonObject device =
            QJsonDocument::fromJson(BXApiHelper::httpHederDic().value("X-Device-Info").toString().toUtf8()).object();
        QCOMPARE(device.value("lng").toString(), QString());
        QCOMPARE(device.value("lat").toString(), QString());
        // Without a fix, lng and lat are empty text while the other header fields, such as uuid,
        // are still filled.
        QCOMPARE(device.value("uuid").toString(), manager()->systemInfo()->uuid());
    }

    // Every event calls the completion: a fix with latitude 0 or longitude 0 and an error each
    // give an empty result, and the first fix off both lines is kept and stops updating.
    void onlyAFixOffBothZeroLinesIsKept()
    {
        LocationManager::installFakeService();
        manager()->build();
        QList<std::optional<LocationFix>> results;
        manager()->startLocationCompletion([&](const std::optional<LocationFix> &f) { results << f; });

        LocationManager::deliverFakeFix({0, 116.4});  // on the equator
        LocationManager::deliverFakeFix({39.9, 0});   // on the prime meridian
        LocationManager::deliverFakeError(QStringLiteral("denied"));
        QVERIFY(!manager()->currentLocation());
        LocationManager::deliverFakeFix({39.9, 116.4});
        LocationManager::deliverFakeFix({10, 10});    // updating stopped: not heard
        // Four results, not five: the fix after the kept one came once updating had stopped.
        QCOMPARE(results.size(), 4);
        QVERIFY(!results[0] && !results[1] && !results[2]);
        QVERIFY(results[3]);
        const auto fix = manager()->currentLocation();
        QVERIFY(fix);
        QCOMPARE(fix->latitude, 39.9);
        QCOMPARE(fix->longitude, 116.4);

        const QJsonObject device =
            QJsonDocument::fromJson(BXApiHelper::httpHederDic().value("X-Device-Info").toString().toUtf8()).object();
        // The header writes coordinates with six decimals, so 116.4 becomes 116.400000.
        QCOMPARE(device.value("lng").toString(), QStringLiteral("116.400000"));
        QCOMPARE(device.value("lat").toString(), QStringLiteral("39.900000"));
        LocationManager::removeFakeService();
    }

    // ---- token step ----

    void storedTokenIsReusedWithoutRequest()
    {
        // A usable stored token succeeds at once with that token and sends no request, even though
        // the server has a fresh one ready.
        manager()->build();
        QVERIFY(ZBUserDefaultsManager::defaultManager()->setObject(QStringLiteral("stored-tok"), QStringLiteral("zbToken")));
        answerToken(QJsonObject{{"token", "fresh-tok"}});
        const TokenOutcome out = runTokenStep(tokenUrl());
        QCOMPARE(out.s->successes, 1);
        QCOMPARE(out.s->failures, 0);
        QCOMPARE(out.s->token, QStringLiteral("stored-tok"));
        QCOMPARE(manager()->zbToken(), QStringLiteral("stored-tok"));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A stored token that could split a header line, or longer than any real one, is not used:
    // a fresh one is fetched.
    void storedTokenWithControlCharactersIsReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("line break") << QStringLiteral("old\r\nX-Evil: 1");
        QTest::newRow("one past 4 KiB") << QString(4097, 'o');
    }
    void storedTokenWithControlCharactersIsReplaced()
    {
        QFETCH(QString, stored);
        manager()->build();
        // setZbToken accepts exactly 4096 characters and rejects a line break or 4097 characters,
        // the same limits the stored value is judged by.
        QVERIFY(manager()->setZbToken(QString(4096, 't')));
        QVERIFY(!manager()->setZbToken(QStringLiteral("a\nb")));
        QVERIFY(!manager()->setZbToken(QString(4097, 't')));
        // Writing through the store skips setZbToken's checks, so the unusable token really is on
        // disk.
        QVERIFY(ZBUserDefaultsManager::defaultManager()->setObject(stored, QStringLiteral("zbToken")));
        answerToken(QJsonObject{{"token", "fresh-tok"}});
        const TokenOutcome out = runTokenStep(tokenUrl());
        QCOMPARE(out.s->successes, 1);
        QCOMPARE(out.s->token, QStringLiteral("fresh-tok"));
        QCOMPARE(m_server->requestCount(), 1);
        // The fresh token replaces the unusable one on disk, not only in memory.
        QCOMPARE(storedToken(), QStringLiteral("fresh-tok"));
    }

    void missingTokenIsFetchedWithDeviceRecord_data()
    {
        // No stored value and stored empty text both count as having no token.
        QTest::addColumn<bool>("storeEmptyText");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("empty text stored") << true;
    }
    void missingTokenIsFetchedWithDeviceRecord()
    {
        QFETCH(bool, storeEmptyText);
        manager()->build();
        if (storeEmptyText)
            QVERIFY(ZBUserDefaultsManager::defaultManager()->setObject(QString(""), QStringLiteral("zbToken")));
        answerToken(QJsonObject{{"token", "fresh-tok"}});

        const TokenOutcome out = runTokenStep(tokenUrl());
        QCOMPARE(out.s->successes, 1);
        QCOMPARE(out.s->failures, 0);
        QCOMPARE(out.s->token, QStringLiteral("fresh-tok"));
        QCOMPARE(manager()->zbToken(), QStringLiteral("fresh-tok"));
        QCOMPARE(storedToken(), QStringLiteral("fresh-tok"));

        QCOMPARE(m_server->requestCount(), 1);
        const TestRequest r = m_server->lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QStringLiteral("/api.php/main/get_token"));
        // The form carries only DEVICE_INFO, whose value is the whole device record as JSON.
        QCOMPARE(r.form.size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(r.formValue(QStringLiteral("DEVICE_INFO")).toUtf8()).object();
        QCOMPARE(sent, manager()->systemInfo()->getObjDictionary());
        // QJsonObject lists keys sorted, so these are exactly the ten record fields.
        QCOMPARE(sent.keys(), (QStringList{"access_model", "app_name", "app_version", "carrier", "device_modle",
                                           "os_type", "os_version", "screenheight", "screenwidth", "uuid"}));
        // The token request itself goes out with an empty token header.
        QVERIFY(r.hasHeader("Token"));
        QCOMPARE(r.header("Token"), QByteArray());
        // The device header on the token request names the same device as the posted record.
        QCOMPARE(deviceHeader(r).value("uuid").toString(), sent.value("uuid").toString());

        // The fetched token must not appear in any log line.
        verifyLogHolds(QStringLiteral("fresh-tok"));
    }

    // Each row is an answer the step must reject. Rejected are a token that is empty, not text or
    // absent, and data or answers of the wrong shape. Also rejected are replies that are not JSON
    // and tokens with CR LF, tab, NUL, DEL or U+2028 in them. So are tokens over 4096 characters,
    // HTTP 500 and a dropped connection.
    void unusableAnswerFails_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::newRow("empty token text") << TestReply::json(envelope(QJsonObject{{"token", ""}}));
        QTest::newRow("token is a number") << TestReply::json(envelope(QJsonObject{{"token", 12345}}));
        QTest::newRow("no token") << TestReply::json(envelope(QJsonObject{{"other", "x"}}));
        QTest::newRow("data is a list") << TestReply::json(envelope(QJsonArray{QJsonObject{{"token", "t"}}}));
        QTest::newRow("no data") << TestReply::json(QJsonObject{{"sys_status", 1}, {"api_status", 1}});
        QTest::newRow("answer is a list") << TestReply::json(QJsonArray{1, 2});
        QTest::newRow("not JSON") << TestReply::raw("<html>token</html>");
        QTest::newRow("token with a line break") << TestReply::json(envelope(QJsonObject{{"token", "abc\r\nX-Evil: 1"}}));
        QTest::newRow("token with a tab") << TestReply::json(envelope(QJsonObject{{"token", "abc\tdef"}}));
        QTest::newRow("token with NUL") << TestReply::json(envelope(QJsonObject{{"token", QString(QStringLiteral("ab")) + QChar(0) + "c"}}));
        QTest::newRow("token with DEL") << TestReply::json(envelope(QJsonObject{{"token", "ab\x7f"}}));
        QTest::newRow("token with line separator") << TestReply::json(envelope(QJsonObject{{"token", QString::fromUtf8("ab\u2028c")}}));
        QTest::newRow("token one past 4 KiB") << TestReply::json(envelope(QJsonObject{{"token", QString(4097, 'a')}}));
        // 10 << 20 is 10485760 characters.
        QTest::newRow("token of 10 MB") << TestReply::json(envelope(QJsonObject{{"token", QString(10 << 20, 'a')}}));
        QTest::newRow("server error") << TestReply::json(envelope(QJsonObject{{"token", "t"}}), 500);
        QTest::newRow("dropped connection") << TestReply::drop();
    }
    void unusableAnswerFails()
    {
        QFETCH(TestReply, reply);
        manager()->build();
        m_server->setReply(QStringLiteral("/api.php/main/get_token"), reply);
        const TokenOutcome out = runTokenStep(tokenUrl());
        QCOMPARE(out.s->failures, 1);
        QCOMPARE(out.s->successes, 0);
        // A rejected answer leaves no token in memory and no entry on disk.
        QCOMPARE(manager()->zbToken(), QString());
        QVERIFY(!ZBUserDefaultsManager::defaultManager()->getObjectForTheKey(QStringLiteral("zbToken")).isValid());
    }

    // With no own address and an empty passed address the failure callback runs before the call
    // returns, so no wait is needed.
    void addressChoice()
    {
        manager()->build();
        // Neither address: fail at once, nothing sent.
        TokenOutcome none;
        manager()->applyZBTokenFromBEXOCenter(QString(), none.success(), none.failed());
        QCOMPARE(none.s->failures, 1);
        QCOMPARE(none.calls(), 1);

        // The manager's own address wins over the one passed in.
        m_server->setJson(QStringLiteral("/own"), envelope(QJsonObject{{"token", "own-tok"}}));
        answerToken(QJsonObject{{"token", "passed-tok"}});
        // Once the manager has its own address it is used, and the passed token address gets no
        // request.
        manager()->setZbRequestUrl(m_server->url(QStringLiteral("/own")));
        const TokenOutcome out = runTokenStep(tokenUrl());
        QCOMPARE(out.s->token, QStringLiteral("own-tok"));
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().path, QStringLiteral("/own"));
    }

    // The answer is good but the defaults file cannot be written, so the step fails and memory is
    // not set either. setZbToken then also returns false and leaves memory empty, so memory
    // changes only when storing works.
    void tokenThatCannotBeStoredFails()
    {
        manager()->build();
        answerToken(QJsonObject{{"token", "fresh-tok"}});
        breakDefaultsFile();
        const TokenOutcome fetched = runTokenStep(tokenUrl());
        QCOMPARE(fetched.s->failures, 1);
        QCOMPARE(fetched.s->successes, 0);
        QCOMPARE(manager()->zbToken(), QString());
        QVERIFY(!ZBUserDefaultsManager::defaultManager()->getObjectForTheKey(QStringLiteral("zbToken")).isValid());
        QVERIFY(!manager()->setZbToken(QStringLiteral("other")));
        QCOMPARE(manager()->zbToken(), QString());
    }

    void removingTheStoredTokenKeepsMemoryCopy()
    {
        QVERIFY(manager()->setZbToken(QStringLiteral("tok")));
        QCOMPARE(storedToken(), QStringLiteral("tok"));
        // Only the disk entry goes: storedToken reads empty text while zbToken still gives the
        // memory copy.
        QVERIFY(manager()->removeObjectForTheTOKEN());
        QCOMPARE(storedToken(), QString());
        QCOMPARE(manager()->zbToken(), QStringLiteral("tok"));
    }

    void laterRequestsCarryTokenAndDeviceFacts()
    {
        manager()->build();
        answerToken(QJsonObject{{"token", "fresh-tok"}});
        // The token step must succeed first, so the next request has a token to carry.
        QCOMPARE(runTokenStep(tokenUrl()).s->successes, 1);

        m_server->setJson(QStringLiteral("/api.php/home"), envelope(QJsonObject{}));
        auto action = std::make_shared<BXAction>();
        action->setMethod(QStringLiteral("GET"));
        action->setHref(m_server->url(QStringLiteral("/api.php/home")));
        ApiOutcome out;
        // Empty parameter arguments; the outcome's three callbacks report success, a system
        // failure or an HTTP failure.
        BXApiHelper::defaultBXApiHelper()->requestWithBXAction(action, {}, {}, out.success(), out.sysFailure(),
                                                               out.httpFailure());
        QVERIFY(out.wait());
        QCOMPARE(out.kind(), ApiOutcome::Success);

        const TestRequest r = m_server->lastRequest();
        QCOMPARE(r.path, QStringLiteral("/api.php/home"));
        QCOMPARE(r.header("Token"), QByteArray("fresh-tok"));
        QJsonObject device = deviceHeader(r);
        const SystemInfoPtr info = manager()->systemInfo();
        // The time field changes per request, so it is only checked positive and then removed
        // before the whole-header compare.
        QVERIFY(device.value("time").toString().toLongLong() > 0);
        device.remove("time");
        // Compared with the record, the header uses os_type 2 rather than 1, names the app version
        // version, and gives the network kind as network. Screen size is in points (375x667)
        // rather than pixels.
        const QJsonObject expected{{"lng", ""},
                                   {"lat", ""},
                                   {"os_type", "2"},
                                   {"os_version", info->os_version()},
                                   {"carrier", ""},
                                   {"uuid", info->uuid()},
                                   {"network", "1"},
                                   {"version", "5"},
                                   {"api_version", "v1.4.0"},
                                   {"screenwidth", "375.000000"}, // points
                                   {"screenheight", "667.000000"}};
        QCOMPARE(device, expected);

        // The network kind in later headers follows the watcher.
        Reachability::setFakeStatus(Reachability::ReachableViaWWAN);
        // Wait for the record to take the cellular kind; the next built header then reads it.
        QTRY_COMPARE(info->access_model(), QStringLiteral("0"));
        const QJsonObject later =
            QJsonDocument::fromJson(BXApiHelper::httpHederDic().value("X-Device-Info").toString().toUtf8()).object();
        QCOMPARE(later.value("network").toString(), QStringLiteral("0"));

        verifyLogHolds(QStringLiteral("fresh-tok"));
    }
};

QTEST_MAIN(TestDeviceInfo)
#include "tst_deviceinfo.moc"
