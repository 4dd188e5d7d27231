/*
 * Tests the stores the device information rests on, each on its own without the manager. The
 * keychain wrapper archives values per key into owner-only files, and the token store keeps
 * archived values in one dictionary inside the standard defaults. The SystemInfo record keeps only
 * known fields and writes them as JSON. The Reachability watcher reports changes only while its
 * notifier runs, on the fake network or the system one. Device facts fall back to fixed values
 * when there is no GUI. Every test gets a fresh home and reset path and defaults singletons, and
 * log text is captured so tests can check it.
 */
#include "BaseLib/BaseModle/SystemInfo.h"
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "BaseLib/Tool/Keychain/CHKeychain.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/KeychainStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/DeviceFacts.h"
#include "Platform/Services/Reachability.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <QNetworkInformation>
#include <sys/utsname.h>

// The stores under the device information: keychain items, the token store,
// the device record, and the network watcher.
class TestDeviceStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Text of each log line written during the current test.
    QStringList m_logged;

    // Keeps only the group and other permission bits, so an empty result means only the owner may
    // read, write or run the path.
    static QFile::Permissions groupOrOther(const QString &path)
    {
        return QFile::permissions(path)
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
               | QFile::ExeOther);
    }

    // Makes the next write of the standard defaults fail: a folder stands where the file goes.
    void breakDefaultsFile()
    {
        const QString path = UserDefaults::standard().filePath();
        QFile::remove(path);
        // Making a child under the path creates a directory where the file belongs, so writing the
        // file fails.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/blocked")));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        m_logged.clear();
        DebugLog::setConsoleEnabled(false);
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &t) { m_logged << t; });
    }
    // Clears the sink that captures this and leaves any fake network some tests switch to.
    void cleanup()
    {
        DebugLog::setSink({});
        Reachability::useSystemNetwork();
    }

    void keychainItemLifecycle()
    {
        const QString key = QStringLiteral("device.key");
        // An unknown key loads as an invalid value, not as empty text.
        QVERIFY(!CHKeychain::load(key).isValid());

        QVERIFY(CHKeychain::save(key, QStringLiteral("FIRST-ID")));
        QCOMPARE(CHKeychain::load(key).toString(), QStringLiteral("FIRST-ID"));
        // Saving again under a key replaces its value; other keys are untouched and keep their
        // type, as the int 7 shows.
        QVERIFY(CHKeychain::save(key, QStringLiteral("SECOND-ID")));
        QVERIFY(CHKeychain::save(QStringLiteral("other"), 7));
        QCOMPARE(CHKeychain::load(key).toString(), QStringLiteral("SECOND-ID"));
        QCOMPARE(CHKeychain::load(QStringLiteral("other")).toInt(), 7);

        // The identifier lives in owner-only files.
        const QString file = KeychainStore::storePath();
        // Both the store file and the folder holding it must give nothing to group or others.
        QCOMPARE(groupOrOther(file), QFile::Permissions());
        QCOMPARE(groupOrOther(QFileInfo(file).absolutePath()), QFile::Permissions());

        // Deleting one key leaves the other items in place.
        QVERIFY(CHKeychain::deleteItem(key));
        QVERIFY(!CHKeychain::load(key).isValid());
        QCOMPARE(CHKeychain::load(QStringLiteral("other")).toInt(), 7);

        // The query names the key as both service and account.
        const QVariantMap q = CHKeychain::getKeychainQuery(key);
        QCOMPARE(q.value("service").toString(), key);
        QCOMPARE(q.value("account").toString(), key);
    }

    void unreadableKeychainItemGivesNothing()
    {
        // These bytes do not unarchive, so load gives an invalid value and writes exactly one log
        // line naming the key.
        QVERIFY(KeychainStore::setItem(QStringLiteral("k"), QStringLiteral("k"), QByteArray("\x00\x00\x00\xffjunk", 8)));
        QVERIFY(!CHKeychain::load(QStringLiteral("k")).isValid());
        QCOMPARE(m_logged.size(), 1);
        QVERIFY(m_logged[0].startsWith(QStringLiteral("Unarchive of k failed: ")));
    }

    void tokenStoreKeepsArchivedEntries()
    {
        ZBUserDefaultsManager *store = ZBUserDefaultsManager::defaultManager();
        QVERIFY(!store->getObjectForTheKey(QStringLiteral("zbToken")).isValid());

        QVERIFY(store->setObject(QStringLiteral("tok-1"), QStringLiteral("zbToken")));
        QVERIFY(store->setObject(QStringLiteral("x"), QStringLiteral("other")));
        // One dictionary in the standard defaults, each value archived data.
        const QVariantMap dic = UserDefaults::standard().objectForKey(QStringLiteral("com_quiv_dic")).toMap();
        QCOMPARE(dic.keys(), (QStringList{"other", "zbToken"}));
        // The token is kept as archived bytes, not as plain text.
        QCOMPARE(dic.value("zbToken").typeId(), QMetaType::QByteArray);

        // Resetting forces the next read to come from disk.
        UserDefaults::resetForTests(); // read back from disk
        QCOMPARE(store->getObjectForTheKey(QStringLiteral("zbToken")).toString(), QStringLiteral("tok-1"));

        QVERIFY(store->removeObjectForTheKey(QStringLiteral("zbToken")));
        // Removing a key that was never there still reports success.
        QVERIFY(store->removeObjectForTheKey(QStringLiteral("never-there")));
        UserDefaults::resetForTests();
        QVERIFY(!store->getObjectForTheKey(QStringLiteral("zbToken")).isValid());
        QCOMPARE(store->getObjectForTheKey(QStringLiteral("other")).toString(), QStringLiteral("x"));

        // The defaults file is owner-only too.
        QCOMPARE(groupOrOther(UserDefaults::standard().filePath()), QFile::Permissions());
    }

    void failedTokenWriteKeepsPreviousEntry()
    {
        ZBUserDefaultsManager *store = ZBUserDefaultsManager::defaultManager();
        QVERIFY(store->setObject(QStringLiteral("old"), QStringLiteral("zbToken")));
        breakDefaultsFile();
        // The failed write returns false and the entry still reads as the old value.
        QVERIFY(!store->setObject(QStringLiteral("new"), QStringLiteral("zbToken")));
        QCOMPARE(store->getObjectForTheKey(QStringLiteral("zbToken")).toString(), QStringLiteral("old"));
    }

    void deviceRecordJson()
    {
        const QJsonObject dic{{"uuid", "U-1"},          {"app_version", "5"},     {"device_modle", "x86_64"},
                              {"os_type", "1"},         {"os_version", "12"},     {"carrier", ""},
                              {"screenwidth", "750.000000"}, {"screenheight", "1334.000000"},
                              {"app_name", "com.quiv.app"}, {"access_model", ""}, {"unrelated", "ignored"}};
        SystemInfo info;
        // init keeps the ten known fields and drops unrelated.
        info.init(dic);
        QJsonObject expected = dic;
        expected.remove("unrelated");
        // Empty text counts as a value, so carrier and access_model are written out.
        const QJsonObject sent = QJsonDocument::fromJson(info.getObjJsonStr().toUtf8()).object();
        // Empty texts are values too: all ten keys go out.
        QCOMPARE(sent, expected);

        // Later fills change only what they name.
        info.loadData(QJsonObject{{"access_model", "1"}});
        QCOMPARE(info.access_model(), QStringLiteral("1"));
        QCOMPARE(info.uuid(), QStringLiteral("U-1"));

        SystemInfo empty;
        // A record with nothing set writes an empty JSON object.
        QCOMPARE(empty.getObjJsonStr(), QStringLiteral("{}"));
    }

    void reachabilityFollowsNetworkKind()
    {
        Reachability::useFakeNetwork(Reachability::ReachableViaWiFi);
        // Declared before the watcher so it is destroyed after it.
        QStringList calls; // outlives the watcher whose blocks fill it
        std::unique_ptr<Reachability> r(Reachability::reachabilityWithHostname(QStringLiteral("example.org")));
        // The blocks record the status as its enum number with up or down.
        r->reachableBlock = [&](Reachability *w) { calls << QStringLiteral("up:%1").arg(w->currentReachabilityStatus()); };
        r->unreachableBlock = [&](Reachability *w) { calls << QStringLiteral("down:%1").arg(w->currentReachabilityStatus()); };
        QCOMPARE(r->currentReachabilityStatus(), Reachability::ReachableViaWiFi);

        Reachability::setFakeStatus(Reachability::ReachableViaWWAN);
        // Changes before startNotifier call no block.
        QVERIFY(calls.isEmpty()); // nothing before the notifier starts
        QVERIFY(r->startNotifier());
        Reachability::setFakeStatus(Reachability::ReachableViaWiFi);
        Reachability::setFakeStatus(Reachability::ReachableViaWWAN);
        Reachability::setFakeStatus(Reachability::NotReachable);
        Reachability::setFakeStatus(Reachability::StatusUnknown);
        // Wi-Fi (2) and cellular (1) call the up block, no network (0) calls the down block, and
        // unknown calls neither, so there are three entries.
        QCOMPARE(calls, (QStringList{"up:2", "up:1", "down:0"}));
        // Unknown does not count as reachable.
        QVERIFY(!r->isReachable());

        r->stopNotifier();
        Reachability::setFakeStatus(Reachability::ReachableViaWiFi);
        // After stopNotifier a change calls no block, so the count stays at three.
        QCOMPARE(calls.size(), 3);
    }

    void deviceFactsWithoutScreen()
    {
        // No GUI application here: the phone-sized default.
        QCOMPARE(DeviceFacts::screenSizePoints(), QSizeF(375, 667));
        QCOMPARE(DeviceFacts::screenScale(), 2.0);
        DeviceFacts::setScreenOverride(QSizeF(320, 568), 2);
        QCOMPARE(DeviceFacts::screenSizePoints(), QSizeF(320, 568));
        DeviceFacts::clearScreenOverride();
        // The bundle identifier is fixed, and the short version is the build's QUIV_SHORT_VERSION.
        QCOMPARE(DeviceFacts::bundleIdentifier(), QStringLiteral("com.quiv.app"));
        struct utsname u;
        QCOMPARE(::uname(&u), 0);
        QCOMPARE(DeviceFacts::machine(), QString::fromUtf8(u.machine));
        QCOMPARE(DeviceFacts::shortVersion(), QStringLiteral(QUIV_SHORT_VERSION));
        // The system version is the distribution's, as os-release states it.
        QFile osRelease(QStringLiteral("/etc/os-release"));
        // Checked only when /etc/os-release exists and has VERSION_ID; mid(11) skips VERSION_ID=,
        // and quotes are removed, so VERSION_ID="12" gives 12.
        if (osRelease.open(QIODevice::ReadOnly)) {
            QString versionId;
            for (const QByteArray &line : osRelease.readAll().split('\n'))
                if (line.startsWith("VERSION_ID="))
                    versionId = QString::fromUtf8(line.mid(11)).remove(QLatin1Char('"')).trimmed();
            if (!versionId.isEmpty())
                QCOMPARE(DeviceFacts::systemVersion(), versionId);
        }
        // Uppercase hex in 8-4-4-4-12 groups, and a new value on each call.
        const QString a = DeviceFacts::identifierForVendor();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(a)
                    .hasMatch());
        QVERIFY(a != DeviceFacts::identifierForVendor());
    }

    void systemNetworkWatchKeepsWorking()
    {
        // Leaving the fake network, a running watcher reports what the system says, mapped as the
        // request headers expect it; without a system backend that is "unknown".
        Reachability::useFakeNetwork(Reachability::NotReachable);
        // Declared before the watcher so it outlives it.
        QList<Reachability::NetworkStatus> seen; // outlives the watcher that reports into it
        std::unique_ptr<Reachability> r(Reachability::reachabilityWithHostname(QStringLiteral("example.org")));
        QVERIFY(r->startNotifier());
        // Connected after the notifier starts, so only later changes are recorded.
        connect(r.get(), &Reachability::reachabilityChanged, this, [&](Reachability::NetworkStatus s) { seen << s; });
        Reachability::useSystemNetwork();
        Reachability::NetworkStatus expected = Reachability::StatusUnknown;
        // With no system backend the expected status stays unknown. Disconnected maps to no
        // network and unknown stays unknown. Any other reachability maps to cellular when the
        // transport is cellular, and to Wi-Fi otherwise.
        if (QNetworkInformation *info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
            case QNetworkInformation::Reachability::Disconnected:
                expected = Reachability::NotReachable;
                break;
            case QNetworkInformation::Reachability::Unknown:
                break;
            default:
                expected = info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
                    ? Reachability::ReachableViaWWAN
                    : Reachability::ReachableViaWiFi;
            }
        }
        QCOMPARE(r->currentReachabilityStatus(), expected);
        // Switching to the system network gave exactly one report, its mapped status.
        QCOMPARE(seen, QList<Reachability::NetworkStatus>{expected});
        QCOMPARE(r->isReachable(),
                 expected == Reachability::ReachableViaWiFi || expected == Reachability::ReachableViaWWAN);
        // Back on the fake, the same watcher follows it again.
        Reachability::useFakeNetwork(Reachability::ReachableViaWWAN);
        // Switching back to the fake network reports the fake status to the same watcher.
        QCOMPARE(seen.last(), Reachability::ReachableViaWWAN);
        r->stopNotifier();
        Reachability::useSystemNetwork();
        // Once stopped, switching to the system network adds no report, so the count stays at two.
        QCOMPARE(seen.size(), 2);
    }
};

// Runs with no GUI application, which is why DeviceFacts gives the 375x667 default screen.
QTEST_GUILESS_MAIN(TestDeviceStore)
#include "tst_devicestore.moc"
