/*
 * Tests the platform foundation layer: paths rooted in a test home, defaults stores that persist
 * in owner-only files, recovery from unreadable settings files, removal of stale temporary files,
 * the scheduler, the notification center, an insertion-ordered map and layered configuration. Each
 * test starts from init, which resets the shared singletons. Many tests call
 * UserDefaults::resetForTests between writing and reading. That makes the read come from the file
 * on disk rather than from a cached store.
 */
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OrderedMap.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>
#include <QtTest>
#include <memory>

class TestFoundation : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    // Runs before every test. The home is replaced before the resets, so paths and stores built
    // afterwards point into this test's own folder. A time scale of 0 makes scheduled delays fire
    // without real waiting.
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AppConfig::clearOverrides();
        Scheduler::instance().setTimeScale(0);
    }

    void pathsFollowHome()
    {
        // The documents folder must lie under the test home and already exist as a directory.
        QVERIFY(AppPaths::documents().startsWith(home->path()));
        QVERIFY(QFileInfo(AppPaths::documents()).isDir());
        // The home folder itself must not be readable by group or others.
        const QFile::Permissions p = QFileInfo(AppPaths::home()).permissions();
        QVERIFY(!(p & (QFile::ReadGroup | QFile::ReadOther)));
        // A group id cannot climb out of the home folder.
        QVERIFY(AppPaths::groupContainer(QStringLiteral("../../etc")).startsWith(home->path() + "/Group/"));
    }

    void defaultsPersistAndAreOwnerOnly()
    {
        // setObject takes the value first and the key second, here value "abc" under key "k".
        UserDefaults::standard().setObject(QStringLiteral("abc"), QStringLiteral("k"));
        UserDefaults::suite(QStringLiteral("group.x")).setBool(true, QStringLiteral("User_Active_State"));
        UserDefaults::resetForTests();
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("k")), QStringLiteral("abc"));
        QVERIFY(UserDefaults::suite(QStringLiteral("group.x")).boolForKey(QStringLiteral("User_Active_State")));
        // Suites are separate stores, so the flag set in group.x is absent from the standard
        // store.
        QVERIFY(!UserDefaults::standard().boolForKey(QStringLiteral("User_Active_State")));
        const QFile::Permissions p = QFileInfo(UserDefaults::standard().filePath()).permissions();
        QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        // Removal must also reach the file: after the reset the key is still gone.
        UserDefaults::standard().removeObjectForKey(QStringLiteral("k"));
        UserDefaults::resetForTests();
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("k")));
    }

    void corruptDefaultsFileStartsEmpty()
    {
        // The path is taken while a store is open, then the store is dropped so the garbage
        // written next is what the following read meets.
        const QString path = UserDefaults::standard().filePath();
        UserDefaults::resetForTests();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02garbage");
        f.close();
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("k")));
        // After starting empty the store is still writable and reads back what it was given.
        UserDefaults::standard().setObject(1, QStringLiteral("k"));
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("k")), 1);
    }

    // A settings file that cannot be read is kept aside, logged, and the store starts afresh;
    // counts and lengths it claims never turn into allocations beyond its size.
    void unreadableSettingsFileIsMovedAside_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QByteArray>("bytes");
        // Counts and lengths in the rows are 32-bit big-endian values.
        auto be32 = [](quint32 v) {
            QByteArray b(4, 0);
            qToBigEndian(v, b.data());
            return b;
        };
        // Text "k" stored as a byte count of 2 followed by its two bytes. Most rows are a
        // one-entry map: entry count, this key, a type id, a one-byte flag, then the claimed size.
        const QByteArray key = be32(2) + QByteArray("\0k", 2);
        QTest::newRow("garbage") << false << QByteArray("\x01\x02garbage");
        // Only an entry count, with no entries behind it.
        QTest::newRow("map of two billion entries") << false << be32(0x7fffffff);
        QTest::newRow("list of two billion values")
            << false << be32(1) + key + be32(QMetaType::QVariantList) + QByteArray(1, 0) + be32(0x7fffffff);
        QTest::newRow("string list of two billion texts")
            << true << be32(1) + key + be32(QMetaType::QStringList) + QByteArray(1, 0) + be32(0x7fffffff);
        QTest::newRow("text longer than the file")
            << true << be32(1) + key + be32(QMetaType::QString) + QByteArray(1, 0) + be32(0x7ffffffe);
        // An otherwise readable map followed by one extra byte still counts as unreadable.
        QTest::newRow("a valid map with bytes after it")
            << false << be32(1) + key + be32(QMetaType::Bool) + QByteArray(1, 0) + QByteArray(1, 1) + "x";
        QTest::newRow("a kind never stored") << false << be32(1) + key + be32(QMetaType::QImage) + QByteArray(1, 0);
    }
    void unreadableSettingsFileIsMovedAside()
    {
        QFETCH(bool, group);
        QFETCH(QByteArray, bytes);
        DebugLog::setConsoleEnabled(false);
        LogWatch log;
        auto store = [&]() -> UserDefaults & {
            return group ? UserDefaults::suite(QStringLiteral("group.x")) : UserDefaults::standard();
        };
        // The path is read before the reset; the file is then written while no store holds it
        // open.
        const QString path = store().filePath();
        UserDefaults::resetForTests();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        // The first access reads the bad file, renames it with a .corrupt suffix and starts empty.
        QVERIFY(!store().contains(QStringLiteral("k")));
        log.stop();
        QFile aside(path + ".corrupt");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        QVERIFY(!QFile::exists(path));
        // Exactly one log line, naming the file and saying it was moved aside.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines[0].contains("Preferences.dat") && log.lines[0].contains("moved aside"), qPrintable(log.lines[0]));

        // The fresh store saves to the original path and survives a reopen.
        store().setObject(7, QStringLiteral("n"));
        UserDefaults::resetForTests();
        QCOMPARE(store().integerForKey(QStringLiteral("n")), 7);
    }

    void everyStoredKindReadsBack()
    {
        // One value per stored kind. The invalid QVariant is written as an empty string and left
        // out of the comparison.
        const QVariantMap values{{"b", true}, {"i", 5}, {"l", qint64(1) << 40}, {"d", 2.5}, {"s", "文字"},
                                 {"ba", QByteArray("\0\1", 2)}, {"sl", QStringList{"a", "b"}},
                                 {"vl", QVariantList{1, "x"}}, {"m", QVariantMap{{"x", 1}}}, {"null", QVariant()},
                                 {"dt", QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            UserDefaults::standard().setObject(it.value().isValid() ? it.value() : QVariant(QString()), it.key());
        UserDefaults::resetForTests();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().isValid())
                QCOMPARE(UserDefaults::standard().objectForKey(it.key()), it.value());
        }
        // A full round trip must not trigger the corrupt-file path.
        QVERIFY(!QFile::exists(UserDefaults::standard().filePath() + ".corrupt"));
    }

    void leftoverTempFilesAreRemovedAtStart()
    {
        const QString h = AppPaths::home();
        const QString group = AppPaths::groupContainer(QStringLiteral("group.x"));
        // Writes one byte, then backdates the modification time by ageSecs so the startup sweep
        // sees the file as old or new.
        auto make = [](const QString &path, int ageSecs) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();
            f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
        };
        make(h + "/Preferences.dat", 1000);
        make(h + "/Preferences.dat.Ab12Cd", 1000);        // leftover: removed
        make(group + "/Preferences.dat.Zz9x9Q", 1000);    // leftover of a first write: removed
        make(h + "/Preferences.dat.Young1", 0);           // perhaps a write in progress: kept
        make(h + "/notes.abcdef", 1000);                  // no such file was written: kept
        AppPaths::resetForTests();
        QCOMPARE(AppPaths::home(), h);
        QVERIFY(!QFile::exists(h + "/Preferences.dat.Ab12Cd"));
        QVERIFY(!QFile::exists(group + "/Preferences.dat.Zz9x9Q"));
        QVERIFY(QFile::exists(h + "/Preferences.dat.Young1"));
        QVERIFY(QFile::exists(h + "/notes.abcdef"));
        // The real settings file is never swept, whatever its age.
        QVERIFY(QFile::exists(h + "/Preferences.dat"));
    }

    void instantSchedulerKeepsDueOrder()
    {
        QStringList order;
        QObject owner;
        // The tasks are registered out of order. At scale 0 they still run by due time: 0.5 (a),
        // 1.1 (b), 5.0 (c).
        MainQueue::after(1.1, &owner, [&] { order << "b"; });
        MainQueue::after(0.5, &owner, [&] { order << "a"; });
        MainQueue::after(5.0, &owner, [&] { order << "c"; });
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, QStringList({"a", "b", "c"}));
    }

    void repeatingTaskStopsWithOwner()
    {
        int ticks = 0;
        auto owner = std::make_unique<QObject>();
        // Repeats every 1.0. On the third tick the callback destroys its own owner, which must end
        // the repetition.
        const quint64 id = Scheduler::instance().every(1.0, owner.get(), [&] {
            if (++ticks == 3)
                owner.reset();
        });
        QTRY_COMPARE(ticks, 3);
        // A task due after the next tick runs once the tick would have: due order, not the clock.
        bool later = false;
        QObject probe;
        // Once this task has run, a fourth tick would already have come due, so ticks still being
        // 3 shows the task stopped.
        MainQueue::after(1.5, &probe, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(ticks, 3);
        // The repeating task's id must no longer be pending once its owner is gone.
        QVERIFY(!Scheduler::instance().isPending(id));
    }

    void scaledDelayFiresLaterThanZero()
    {
        // 2.0 s scaled by 0.01 is 20 ms; the test requires at least 15 ms of real time.
        Scheduler::instance().setTimeScale(0.01);
        bool fired = false;
        QObject owner;
        QElapsedTimer t;
        t.start();
        MainQueue::after(2.0, &owner, [&] { fired = true; });
        QTRY_VERIFY(fired);
        QVERIFY(t.elapsed() >= 15);
    }

    void cancelledTaskNeverRuns()
    {
        bool fired = false;
        bool later = false;
        QObject owner;
        const quint64 id = MainQueue::after(0.1, &owner, [&] { fired = true; });
        // Cancelled before the event loop has run any task.
        Scheduler::instance().cancel(id);
        // Due after the cancelled task, so once this one runs, the cancelled one would also have
        // run had it stayed queued.
        MainQueue::after(0.2, &owner, [&] { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(!fired);
    }

    void notificationsReachLiveObserversOnly()
    {
        int hitsA = 0, hitsB = 0;
        QVariant seen;
        auto a = std::make_unique<QObject>();
        QObject b;
        // Observers are tied to an owning QObject and to a notification name.
        NotificationCenter::defaultCenter().addObserver(a.get(), "pastBoard", [&](const QVariant &, const QVariantMap &) { ++hitsA; });
        NotificationCenter::defaultCenter().addObserver(&b, "pastBoard", [&](const QVariant &o, const QVariantMap &) { ++hitsB; seen = o; });
        NotificationCenter::defaultCenter().postNotification("pastBoard", "1");
        // Destroying a leaves only b for the second post; "other" has no observers. That gives
        // hitsA 1 and hitsB 2.
        a.reset();
        NotificationCenter::defaultCenter().postNotification("pastBoard");
        NotificationCenter::defaultCenter().postNotification("other");
        QCOMPARE(hitsA, 1);
        QCOMPARE(hitsB, 2);
        NotificationCenter::defaultCenter().removeObserver(&b);
        // After b is removed no observers remain for the name, so the destroyed a is not counted
        // either.
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("pastBoard"), 0);
    }

    void orderedMapKeepsFirstInsertOrder()
    {
        OrderedMap m{{"z", 1}, {"a", 2}};
        m.insert("m", 3);
        // Inserting an existing key replaces its value but keeps its first position.
        m.insert("z", 4);
        QCOMPARE(m.keys(), QStringList({"z", "a", "m"}));
        QCOMPARE(m.value("z").toInt(), 4);
    }

    void configLayers()
    {
        // Lookup order is: an override, then the environment, then the config file, then the
        // fallback argument.
        QCOMPARE(AppConfig::string("version_host", "fallback"), QStringLiteral("fallback"));
        {
            // The scope ends the QSettings object, which writes the file before the next read.
            QSettings s(AppConfig::configFilePath(), QSettings::IniFormat);
            s.setValue("version_host", "http://file");
        }
        QCOMPARE(AppConfig::string("version_host"), QStringLiteral("http://file"));
        qputenv("QUIV_VERSION_HOST", "http://env");
        QCOMPARE(AppConfig::string("version_host"), QStringLiteral("http://env"));
        AppConfig::setOverride("version_host", "http://cli");
        QCOMPARE(AppConfig::string("version_host"), QStringLiteral("http://cli"));
        // Overrides are cleared by init, but the environment variable is not, so it is removed
        // here.
        qunsetenv("QUIV_VERSION_HOST");
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
