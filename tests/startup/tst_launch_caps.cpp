/*
 * Runs a real application start against a local test server and checks how the launch address
 * named by the first launch document is treated against the address cap. Each row makes the
 * version host's document point at a second address padded to a given length. It then starts the
 * delegate and waits for the network-error stage, which the stage observer reports. Request
 * counts, the group store and the launch view's visible labels show whether the address was taken.
 */
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "tests/support/AppQuit.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QFileInfo>
#include <QLabel>
#include <QtTest>
#include <memory>

// The launch document's launch address is held to the web screens' 64 KiB cap: a longer one is
// neither requested nor kept, and the start ends on the network-error view saying why.
class TestLaunchCaps : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    // Stage names reported by the delegate, in order; cleared in init so each row sees only its
    // own start.
    QStringList stages;

    UserDefaults &group() { return UserDefaults::suite(AppConfig::groupIdentifier()); }
    QStringList launchViewTexts()
    {
        QStringList out;
        // Only visible labels count; with no view tagged 1000 the list is empty and the last check
        // fails.
        if (QWidget *view = AppDelegate::shared()->windowViewWithTag(1000))
            for (QLabel *l : view->findChildren<QLabel *>())
                if (UI::isVisibleInTree(l))
                    out << l->text();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        server = std::make_unique<TestServer>();
        // The first launch request goes to this row's server.
        BXApiHelper::setVersionHost(server->baseUrl());
        // Quitting any app left running gives each row a fresh delegate.
        quitRunningApp();
        stages.clear();
        AppDelegate::setStageObserver([this](const QString &s) { stages << s; });
    }
    void cleanup()
    {
        quitRunningApp();
        AppDelegate::setStageObserver({});
        server.reset();
    }

    void launchAddressPastTheCap_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("taken");
        // 10 << 20 is 10,485,760 characters, far past the cap; the last row sits exactly at it.
        QTest::newRow("10 MB") << qsizetype(10 << 20) << false;
        QTest::newRow("one past 64 KiB") << BoundedDownload::kMaxAddressLength + 1 << false;
        QTest::newRow("64 KiB") << BoundedDownload::kMaxAddressLength << true;
    }
    void launchAddressPastTheCap()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, taken);
        QString href = server->url("/api.php/launch/second?pad=");
        // Pads so the whole href, prefix included, is exactly size characters long.
        href += QString(size - href.size(), QLatin1Char('a'));
        server->setJson("/api.php/launch?test=1",
                        envelope(QJsonObject{{"launch", QJsonObject{{"rel", "launch"}, {"method", "GET"}, {"href", href}}}}));
        // Only a taken address reaches this answer, whose message the error view must then show.
        server->setJson("/api.php/launch/second", envelope(QJsonObject{}, 1, 0, QStringLiteral("维护中")));
        // What an earlier start kept.
        group().setObject(server->url("/api.php"), "Main_Launch_URL");

        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY_WITH_TIMEOUT(stages.contains("network-error view"), 10000);
        QCOMPARE(server->requestCount("/api.php/launch/second"), taken ? 1 : 0);
        // A refused address also removes the base stored above.
        QCOMPARE(group().contains("Main_Launch_URL"), taken);
        // Bounding the file size shows that an over-long address was not written into the store.
        QVERIFY(QFileInfo(group().filePath()).size() < 3 * BoundedDownload::kMaxAddressLength);
        const QStringList texts = launchViewTexts();
        QVERIFY2(texts.contains(taken ? QStringLiteral("维护中") : HttpClient::tooLargeText()), qPrintable(texts.join('|')));
    }
};

QTEST_MAIN(TestLaunchCaps)
#include "tst_launch_caps.moc"
