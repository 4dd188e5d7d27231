/*
 * Tests the page timer in QVSpeedTestTool, the line log of AnalyticsClient and the text checks and
 * ad flag in BXUserPrefs. Each test starts in init from a fresh TestHome and freshly reset
 * singletons. init also swaps in a hand-driven clock and user-name source, so the elapsed times
 * are exact, and cleanup removes them again. Analytics results are checked by reading the client's
 * log back as JSON objects through analyticsLines. Debug output never reaches the console; a sink
 * collects it in m_logged.
 */
#include "BaseLib/Tool/BXUserPrefs.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "tests/support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestPageTimer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Fake clock in milliseconds handed to QVSpeedTestTool; tests only move it forward by hand, so
    // every measured interval is the exact sum of the steps.
    double m_now = 0;
    // User name the tool reads at the end of a measurement; empty stands for nobody signed in and
    // drops the userName attribute.
    QString m_user;
    // One entry per debug-log call, holding only the message text the sink receives.
    QStringList m_logged;

    // Reads the whole log and parses each non-empty line on its own; a missing file gives an empty
    // list, and an empty type keeps every line.
    QList<QJsonObject> analyticsLines(const QString &type = QString()) const
    {
        QList<QJsonObject> out;
        QFile f(AnalyticsClient::shared().logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError err;
            const QJsonObject o = QJsonDocument::fromJson(line, &err).object();
            // A line that fails to parse is only warned about; its object is then empty, so it is
            // still kept when no type filter is given.
            if (err.error != QJsonParseError::NoError)
                qWarning() << "bad line" << line;
            if (type.isEmpty() || o.value(QStringLiteral("type")).toString() == type)
                out << o;
        }
        return out;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // Reset every singleton so that a client started or a record begun in an earlier test
        // cannot leak into this one.
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AnalyticsClient::resetForTests();
        BXCDataHelper::resetForTests();
        QVSpeedTestTool::resetForTests();
        // Any fixed start works, since the tests only compare differences of this value.
        m_now = 1'700'000'000'000.0;
        m_user.clear();
        m_logged.clear();
        // Both callbacks capture this, so cleanup clears them and the tool never calls into the
        // test between tests.
        QVSpeedTestTool::setClock([this] { return m_now; });
        QVSpeedTestTool::setUserNameSource([this] { return m_user; });
        DebugLog::setConsoleEnabled(false);
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &t) { m_logged << t; });
    }
    void cleanup()
    {
        DebugLog::setSink({});
        QVSpeedTestTool::setClock({});
        QVSpeedTestTool::setUserNameSource({});
    }

    void plainStopwatch()
    {
        // Ending with no begin gives a null string rather than a time.
        QVERIFY(QVSpeedTestTool::endRecord().isNull());
        QVSpeedTestTool::beginRecord();
        m_now += 1500;
        // The clock counts milliseconds and endRecord reports seconds with six decimals: 1500 ms
        // gives "1.500000".
        QCOMPARE(QVSpeedTestTool::endRecord(), QStringLiteral("1.500000"));
        // An end does not restart the watch.
        m_now += 250.5;
        // Measured from the same begin: 1500 + 250.5 = 1750.5 ms, so "1.750500".
        QCOMPARE(QVSpeedTestTool::endRecord(), QStringLiteral("1.750500"));
        QVSpeedTestTool::beginRecord();
        m_now += 20;
        QCOMPARE(QVSpeedTestTool::endRecord(), QStringLiteral("0.020000"));
        QCOMPARE(QVSpeedTestTool::sharedSpeedTestTool(), QVSpeedTestTool::sharedSpeedTestTool());
    }

    void analyticsEndBeforeBeginSendsNothing()
    {
        AnalyticsClient::shared().startWithAppkey(QString(), 1);
        m_user = QStringLiteral("reader");
        // With no analyticsBeginRecord the end sends no event and writes no debug line.
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("launch_time"), QStringLiteral("x"));
        QVERIFY(analyticsLines(QStringLiteral("event")).isEmpty());
        QVERIFY(m_logged.isEmpty());
    }

    void analyticsEventsCarryElapsedMilliseconds()
    {
        AnalyticsClient::shared().startWithAppkey(QString(), 1);
        m_user = QStringLiteral("reader");
        QVSpeedTestTool::analyticsBeginRecord();
        m_now += 1234.9;
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("article_request_time"),
                                                     QString::fromUtf8("文章加载时长"));
        m_now += 1000;
        // This end uses the same begin as the first, so it reports 1234.9 + 1000 = 2234.9 ms.
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("article_read_time"),
                                                     QString::fromUtf8("文章浏览时长"));
        // A new begin restarts the one shared measurement.
        QVSpeedTestTool::analyticsBeginRecord();
        m_now += 7;
        // Timed from the new begin, so only the last 7 ms count.
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("launch_time"), QString::fromUtf8("launch页加载时长"));

        const QList<QJsonObject> events = analyticsLines(QStringLiteral("event"));
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].value("id").toString(), QStringLiteral("article_request_time"));
        // 1234.9 ms is sent as the whole number 1234, dropping the fraction.
        QCOMPARE(events[0].value("value").toInteger(), 1234); // cut, not rounded
        QCOMPARE(events[1].value("value").toInteger(), 2234);
        QCOMPARE(events[2].value("value").toInteger(), 7);
        QCOMPARE(events[0].value("attributes").toObject(),
                 (QJsonObject{{"pageName", QString::fromUtf8("文章加载时长")}, {"userName", "reader"}}));
    }

    // pageName is added first and userName second, and the list stops at the first empty value: an
    // empty page name leaves no attributes even when a user is known.
    void attributesStopAtFirstAbsentValue_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::newRow("page and user") << "p" << "u" << QJsonObject{{"pageName", "p"}, {"userName", "u"}};
        QTest::newRow("nobody signed in") << "p" << "" << QJsonObject{{"pageName", "p"}};
        QTest::newRow("no page name") << "" << "u" << QJsonObject{};
    }
    void attributesStopAtFirstAbsentValue()
    {
        QFETCH(QString, page);
        QFETCH(QString, user);
        QFETCH(QJsonObject, attributes);
        AnalyticsClient::shared().startWithAppkey(QString(), 1);
        m_user = user;
        QVSpeedTestTool::analyticsBeginRecord();
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("e"), page);
        const QList<QJsonObject> events = analyticsLines(QStringLiteral("event"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].value("attributes").toObject(), attributes);
    }

    void userNameComesFromAccountRow()
    {
        // With no injected source, the user name comes from the account row saved through
        // BXCDataHelper; before that row exists, only pageName is sent.
        QVSpeedTestTool::setUserNameSource({});
        AnalyticsClient::shared().startWithAppkey(QString(), 1);
        QVSpeedTestTool::analyticsBeginRecord();
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("e"), QStringLiteral("p"));
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(
            QJsonObject{{"id", 5}, {"username", "alice"}, {"nickname", "A"}}));
        // No new begin is needed, because an end leaves the measurement running.
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("e"), QStringLiteral("p"));
        const QList<QJsonObject> events = analyticsLines(QStringLiteral("event"));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].value("attributes").toObject(), (QJsonObject{{"pageName", "p"}}));
        QCOMPARE(events[1].value("attributes").toObject(), (QJsonObject{{"pageName", "p"}, {"userName", "alice"}}));
    }

    void debugLogNeverNamesTheUser()
    {
        AnalyticsClient::shared().startWithAppkey(QString(), 1);
        // A user name shaped like a mobile number must stay out of the debug line, while the page
        // and the 42 ms stay in it.
        m_user = QStringLiteral("13812345678");
        QVSpeedTestTool::analyticsBeginRecord();
        m_now += 42;
        QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("home_recommend_time"), QStringLiteral("page"));
        QCOMPARE(m_logged.size(), 1);
        QVERIFY(m_logged[0].contains(QStringLiteral("page")));
        QVERIFY(m_logged[0].contains(QStringLiteral("42")));
        QVERIFY(!m_logged[0].contains(QStringLiteral("1381234")));
    }

    void analyticsClientLog()
    {
        AnalyticsClient &c = AnalyticsClient::shared();
        QCOMPARE(AnalyticsClient::configuredAppKey(), QString()); // no key compiled in
        // Events sent before startWithAppkey write nothing, so the log file is not even created.
        c.event(QStringLiteral("before_start"));
        QVERIFY(!QFile::exists(c.logPath()));

        c.startWithAppkey(QStringLiteral("0123456789abcdef01234567"), 1);
        QVERIFY(c.isStarted());
        QCOMPARE(c.reportPolicy(), 1);
        c.beginLogPageView(QStringLiteral("home"));
        c.event(QStringLiteral("my_set"));
        c.event(QStringLiteral("share"), QJsonObject{{"to", "wechat"}});
        c.endLogPageView(QStringLiteral("home"));

        const QList<QJsonObject> lines = analyticsLines();
        QStringList types;
        for (const QJsonObject &o : lines)
            types << o.value("type").toString();
        // The start record comes first, then one line per call in call order.
        QCOMPARE(types, (QStringList{"start", "page_begin", "event", "event", "page_end"}));
        QCOMPARE(lines[0].value("policy").toInt(), 1);
        QCOMPARE(lines[2].value("id").toString(), QStringLiteral("my_set"));
        QCOMPARE(lines[3].value("attributes").toObject(), (QJsonObject{{"to", "wechat"}}));
        QVERIFY(lines[4].contains("duration_ms"));
        // The key is a setting, not something to keep in a log.
        QFile f(c.logPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("0123456789abcdef"));
        // 0x0077 covers every group and other permission bit, so only the file's owner may read or
        // write the log.
        QCOMPARE(QFile::permissions(c.logPath()) & 0x0077, QFileDevice::Permissions());
    }

    // Leading and trailing white space and one sign are allowed, and there is no length bound;
    // anything but ASCII digits, including full-width digits and Chinese numerals, fails.
    void isPureInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pure");
        QTest::newRow("mobile number") << "13812345678" << true;
        QTest::newRow("leading white space") << "  \t42" << true;
        QTest::newRow("trailing white space") << "42 \n" << true;
        QTest::newRow("plus sign") << "+7" << true;
        QTest::newRow("minus sign") << "-12" << true;
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("white space only") << "   " << false;
        QTest::newRow("sign only") << "-" << false;
        QTest::newRow("decimal fraction") << "12.5" << false;
        QTest::newRow("decimal point only") << "." << false;
        QTest::newRow("digits then letter") << "138a" << false;
        QTest::newRow("inner space") << "138 1234" << false;
        QTest::newRow("Chinese numerals") << QString::fromUtf8("一三八") << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("１３８") << false;
    }
    void isPureInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, pure);
        QCOMPARE(BXUserPrefs::isPureInt(text), pure);
    }

    // An exponent needs digits after it, at most one point is allowed, and a point with no digits
    // fails.
    void isPureFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pure");
        QTest::newRow("integer") << "12" << true;
        QTest::newRow("fraction") << " -12.50 " << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("exponent") << "1e5" << true;
        QTest::newRow("bare exponent") << "1e" << false;
        QTest::newRow("point only") << "." << false;
        QTest::newRow("two points") << "1.2.3" << false;
    }
    void isPureFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, pure);
        QCOMPARE(BXUserPrefs::isPureFloat(text), pure);
    }

    void homeAdFlag()
    {
        // The flag is false until it has been set.
        QVERIFY(!BXUserPrefs::finishHomeAdForPage(QStringLiteral("home_close_ad")));
        BXUserPrefs::setHomeCloseAdLoaded(true);
        UserDefaults::resetForTests(); // reread from disk
        // Read back after the reset, the flag shows that setHomeCloseAdLoaded stored it on disk
        // rather than only in memory.
        QVERIFY(BXUserPrefs::finishHomeAdForPage(QStringLiteral("home_close_ad")));
    }
};

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestPageTimer)
#include "tst_pagetimer.moc"
