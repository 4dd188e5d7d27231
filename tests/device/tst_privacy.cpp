// Mobile numbers reach neither the debug log nor the analytics log, whichever field carries them.
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <memory>

// Each test starts from a fresh TestHome with app paths, user defaults and the analytics client
// reset, and it captures every debug-log line through a sink rather than the console.
class TestPrivacy : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    // Holds only the text argument that the debug-log sink received in the current test. It is
    // cleared in init, so QCOMPARE against it sees this test's lines alone.
    QStringList m_logged;

    // Reads the whole analytics log from the path the shared client reports, or an empty array if
    // the file can't be opened. Callers check that the result is non-empty first, so a missing log
    // can't pass the "contains no number" checks.
    QByteArray analyticsText() const
    {
        QFile f(AnalyticsClient::shared().logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AnalyticsClient::resetForTests();
        m_logged.clear();
        DebugLog::setConsoleEnabled(false);
        // The sink captures this. Cleanup sets an empty sink before the home is dropped, so later
        // logging no longer appends to m_logged.
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &t) { m_logged << t; });
    }
    void cleanup()
    {
        DebugLog::setSink({});
        m_home.reset();
    }

    // An 11-digit number with a prefix like 13, 15 or 18 must become <mobile>, with or without
    // +86, 86- or %2B86, and in spaced or dashed groups. Digit runs of 10, 12 or 13 digits must
    // stay as they are.
    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "login 13800138000 ok" << "login <mobile> ok";
        QTest::newRow("+86") << "+8613912345678" << "<mobile>";
        QTest::newRow("86 with dash") << "86-13912345678" << "<mobile>";
        QTest::newRow("spaced groups") << "tel 139 1234 5678." << "tel <mobile>.";
        QTest::newRow("dashed groups") << "139-1234-5678" << "<mobile>";
        QTest::newRow("in a query") << "/api.php/login?username=15000000000&x=1" << "/api.php/login?username=<mobile>&x=1";
        QTest::newRow("encoded +86") << "?m=%2B8618600001111" << "?m=<mobile>";
        QTest::newRow("in Chinese text") << QString::fromUtf8("验证码已发送至18600001111，请查收")
                                         << QString::fromUtf8("验证码已发送至<mobile>，请查收");
        QTest::newRow("two numbers") << "13800138000,13900139000" << "<mobile>,<mobile>";
        QTest::newRow("ms timestamp kept") << "t=1700000000000" << "t=1700000000000";
        QTest::newRow("seconds kept") << "t=1700000000" << "t=1700000000";
        QTest::newRow("12 digits kept") << "id 138001380001" << "id 138001380001";
        // This row has 11 digits, so length alone doesn't decide. Its second digit 2 keeps it
        // unmasked.
        QTest::newRow("starts with 12 kept") << "12800138000" << "12800138000";
    }
    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        BXLog(text);
        // The one-element list shows that one BXLog call yields exactly one sink line, already
        // masked.
        QCOMPARE(m_logged, QStringList{expected});
    }

    void requestAddressesAreLoggedMasked()
    {
        TestServer server;
        server.setJson("/api.php/user/login", QJsonObject{{"ok", 1}});
        bool done = false;
        JHttpRequest::defaultJHttpRequest()->asyncGetRequest(
            server.url("/api.php/user/login?username=13800138000&mobile=13900139000"),
            [&](const QString &) { done = true; }, [&](const QString &) { done = true; });
        // Either callback sets done, so this waits for a reply or a failure while the event loop
        // runs the request.
        QTRY_VERIFY(done);
        // Without at least one line, the loop below would pass on nothing.
        QVERIFY(!m_logged.isEmpty());
        for (const QString &line : std::as_const(m_logged)) {
            QVERIFY2(!line.contains("13800138000") && !line.contains("13900139000"), qPrintable(line));
        }
        // The service itself still gets the numbers.
        QCOMPARE(server.lastRequest().queryValue("username"), QString("13800138000"));
    }

    void analyticsLinesAreMasked()
    {
        AnalyticsClient &a = AnalyticsClient::shared();
        // The numbers arrive through the channel, a page name, values, a nested object, an array,
        // a double, a key and the third event argument.
        a.startWithAppkey("key", 1, "channel 13800138000");
        a.beginLogPageView("user 13800138001");
        a.event("login", QJsonObject{{"username", "13800138002"},
                                     {"nested", QJsonObject{{"phone", "+86 138 0013 8003"}}},
                                     {"list", QJsonArray{"13800138004"}},
                                     {"as_number", 13800138005.0},
                                     {"13800138006", "as a key"},
                                     {"count", 3}});
        a.event("pay", QJsonObject{{"mobile", "13800138007"}}, 13800138008);
        const QByteArray log = analyticsText();
        QVERIFY(!log.isEmpty());
        // Covers 13800138000 through 13800138008, one suffix for each place a number was passed.
        for (int i = 0; i <= 8; ++i)
            QVERIFY2(!log.contains("1380013800" + QByteArray::number(i)), log.constData());
        // "0013" occurs inside every number above, including the middle group of the spaced +86
        // one, so any partly masked form fails here too.
        QVERIFY(!log.contains("0013"));
        QVERIFY(log.contains("\"username\":\"<mobile>\""));
        // An ordinary small number is left as it is.
        QVERIFY(log.contains("\"count\":3"));
    }
};

QTEST_GUILESS_MAIN(TestPrivacy)
#include "tst_privacy.moc"
