/*
 * Tests the on-disk launch cache kept by BXLunchDatabase. It saves a lunch's menu and actions
 * lists, reads them back through a second instance, and checks the write stamp and the "read from
 * cache" flag stored in UserDefaults. It also covers the seven-day age rule and what happens when
 * the database file is garbage, a folder, missing, or refuses a row partway through a write. Each
 * test gets a new TestHome, reset AppPaths and UserDefaults, and a fixed clock injected with
 * setClockForTests, so stamped times can be compared exactly. freshDefaults() makes each assertion
 * read the defaults as persisted rather than from an in-memory copy.
 */
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "BaseLib/Tool/LaunchCache/BXLunchDatabase.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {
// Describes one action for makeAction. The round-trip test relies on the difference between a null
// QString (the setter is skipped) and an empty one (the field is set to "").
struct ActionText {
    QString method, params, rel, href; // a null text is a field the action lacks
};

// Sets only the fields whose text is non-null, then always sets a page title that the cache is
// expected to drop on reading.
BXActionPtr makeAction(const ActionText &t)
{
    auto a = std::make_shared<BXAction>();
    if (!t.method.isNull())
        a->setMethod(t.method);
    if (!t.params.isNull())
        a->setParams(t.params);
    if (!t.rel.isNull())
        a->setRel(t.rel);
    if (!t.href.isNull())
        a->setHref(t.href);
    // Gives every action a field outside the cached columns, so the round trip can assert that
    // page_title comes back undefined.
    a->setPage_title(QStringLiteral("not stored"));
    return a;
}

// Besides the two lists, fills ios and launch so the round trip can show that only menu and
// actions survive storage (ios empty, launch null).
BXLunchPtr makeLunch(const QList<ActionText> &menu, const QList<ActionText> &actions)
{
    auto l = std::make_shared<BXLunch>();
    QList<BXActionPtr> m, a;
    for (const ActionText &t : menu)
        m << makeAction(t);
    for (const ActionText &t : actions)
        a << makeAction(t);
    l->setMenu(m);
    l->setActions(a);
    l->setIos(QJsonObject{{QStringLiteral("check_version"), 1}});
    l->setLaunch(makeAction({QStringLiteral("GET"), {}, QStringLiteral("launch"), QStringLiteral("http://h/launch")}));
    return l;
}

// Keeps row order, so comparing the result checks both which rows came back and their order.
QStringList rels(const QList<BXActionPtr> &l)
{
    QStringList out;
    for (const BXActionPtr &a : l)
        out << a->rel();
    return out;
}

// Reads the defaults as the next start does: fresh from disk.
UserDefaults &freshDefaults()
{
    // Dropping the singleton makes standard() load again, so what follows sees only what was
    // written to disk.
    UserDefaults::resetForTests();
    return UserDefaults::standard();
}

// Default-constructed, so it is a null QString and makeAction leaves that field unset;
// QStringLiteral("") is empty but not null and is set.
const QString kNil;
}

// QTest runs init before and cleanup after every slot, including each data row of the data-driven
// ones.
class LaunchCacheTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DebugLog::setConsoleEnabled(false); }
    void init();
    void cleanup();

    void roundTrip_keepsEveryTextExactly_data();
    void roundTrip_keepsEveryTextExactly();
    void write_stampsTimeAndTurnsCacheOn();
    void writeTwice_keepsOnlySecondRows();
    void ageRule_data();
    void ageRule();
    void load_keepsAFullRecord_replacesAPartialOne();
    void unusableFile_givesNoCacheAndNoFlags_data();
    void unusableFile_givesNoCacheAndNoFlags();
    void failedRewrite_keepsOldCacheAndTime();
    void flaggedButUnusableCache_isDropped_data();
    void flaggedButUnusableCache_isDropped();

private:
    std::unique_ptr<TestHome> m_home;
};

void LaunchCacheTest::init()
{
    // The home is created before the resets, so whatever AppPaths and UserDefaults load next is
    // read with it in place.
    m_home = std::make_unique<TestHome>();
    AppPaths::resetForTests();
    UserDefaults::resetForTests();
    // Every write in a test stamps exactly 1700000000.5 unless the test installs another clock;
    // write_stampsTime and failedRewrite compare against this value.
    BXLunchDatabase::setClockForTests([] { return 1700000000.5; });
}

void LaunchCacheTest::cleanup()
{
    // Undoes init in reverse order; the home is released last, after the resets.
    BXLunchDatabase::setClockForTests({});
    UserDefaults::resetForTests();
    AppPaths::resetForTests();
    m_home.reset();
}

void LaunchCacheTest::roundTrip_keepsEveryTextExactly_data()
{
    // Each text must come back unchanged from every field it is put in: quotes, a text shaped like
    // an SQL statement, semicolons, non-ASCII, empty, and printf-style or QString::arg-style
    // placeholders.
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << QStringLiteral("http://h/api.php/a?q=it's");
    QTest::newRow("statement break") << QStringLiteral("x'); drop table menu; --");
    QTest::newRow("double quotes and semicolons") << QStringLiteral("{\"a\":\"b;c\"};");
    QTest::newRow("chinese") << QStringLiteral("荟页/发现?标题=首页");
    QTest::newRow("empty text") << QStringLiteral("");
    QTest::newRow("percent and question marks") << QStringLiteral("?%s%d??%1");
}

void LaunchCacheTest::roundTrip_keepsEveryTextExactly()
{
    QFETCH(QString, text);
    {
        // Scoped so this instance is destroyed before the second one opens the same file.
        BXLunchDatabase db;
        QVERIFY(db.createDB());
        // The text lands in a different field of each row. Menu row 0 carries params that are not
        // expected back, row 2 has only a rel, and action 2 has an empty but present params.
        const BXLunchPtr lunch = makeLunch(
            {{QStringLiteral("GET"), QStringLiteral("menu params are not kept"), QStringLiteral("home.home"), text},
             {QStringLiteral("POST"), kNil, text, QStringLiteral("http://h/2")},
             {kNil, kNil, QStringLiteral("third"), kNil}},
            {{QStringLiteral("POST"), text, QStringLiteral("account.login"), QStringLiteral("http://h/login")},
             {QStringLiteral("GET"), kNil, QStringLiteral("no.params"), text},
             {text, QStringLiteral(""), QStringLiteral("last"), QStringLiteral("http://h/last")}});
        QVERIFY(db.saveDataForDataBase(lunch));
    }

    // A new process: open again (the tables and rows stay) and read.
    BXLunchDatabase db;
    QVERIFY(db.createDB());
    const BXLunchPtr read = db.loadDataFromDB(nullptr);
    QVERIFY(read);
    const QList<BXActionPtr> menu = read->menu();
    const QList<BXActionPtr> actions = read->actions();
    QCOMPARE(rels(menu), (QStringList{QStringLiteral("home.home"), text, QStringLiteral("third")}));
    QCOMPARE(rels(actions), (QStringList{QStringLiteral("account.login"), QStringLiteral("no.params"),
                                         QStringLiteral("last")}));

    QCOMPARE(menu[0]->method(), QStringLiteral("GET"));
    QCOMPARE(menu[0]->href(), text);
    // Accepts either form of absence for the menu params: no such field, or a field that reads
    // undefined.
    QVERIFY(!menu[0]->hasField(QStringLiteral("params")) || menu[0]->fieldValue(QStringLiteral("params")).isUndefined());
    QCOMPARE(menu[1]->href(), QStringLiteral("http://h/2"));
    // Fields the action lacked come back absent, not as placeholder texts.
    QVERIFY(menu[2]->fieldValue(QStringLiteral("method")).isUndefined());
    QVERIFY(menu[2]->fieldValue(QStringLiteral("href")).isUndefined());

    QCOMPARE(actions[0]->params(), text);
    QCOMPARE(actions[0]->method(), QStringLiteral("POST"));
    QCOMPARE(actions[0]->href(), QStringLiteral("http://h/login"));
    // Action 1 had params null, so it is absent. Action 2 had params "", so it comes back as an
    // empty string: null and empty stay distinct through storage.
    QVERIFY(actions[1]->fieldValue(QStringLiteral("params")).isUndefined());
    QCOMPARE(actions[1]->href(), text);
    QCOMPARE(actions[2]->method(), text);
    QVERIFY(actions[2]->fieldValue(QStringLiteral("params")).isString());
    QCOMPARE(actions[2]->params(), QStringLiteral(""));

    // Only the two lists are cached.
    for (const BXActionPtr &a : menu + actions)
        QVERIFY(a->fieldValue(QStringLiteral("page_title")).isUndefined());
    // launch_ads was never set by makeLunch, and ios and launch were set but are not stored, so
    // all three are empty after reading.
    QVERIFY(read->ios().isEmpty());
    QVERIFY(!read->launch());
    QVERIFY(!read->launch_ads());
}

// A null lunch is refused and leaves no stamp. A real save stamps the clock time, sets the flag
// both in defaults and through lunchFromDatabase(), and creates quivlunch.db in the documents
// folder.
void LaunchCacheTest::write_stampsTimeAndTurnsCacheOn()
{
    BXLunchDatabase db;
    QVERIFY(db.createDB());
    QVERIFY(!db.saveDataForDataBase(nullptr));
    QVERIFY(!freshDefaults().contains(BXLunchDatabase::kUpdateLunchDatabaseKey));

    QVERIFY(db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}},
                                             {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}})));
    UserDefaults &d = freshDefaults();
    // Equal to the injected 1700000000.5 including the half second, so the stamp is stored as a
    // double without rounding.
    QCOMPARE(d.doubleForKey(BXLunchDatabase::kUpdateLunchDatabaseKey), 1700000000.5);
    QVERIFY(d.boolForKey(BXLunchDatabase::kLunchFromDatabaseKey));
    QVERIFY(BXLunchDatabase::lunchFromDatabase());
    QVERIFY(QFile::exists(QDir(AppPaths::documents()).filePath(QStringLiteral("quivlunch.db"))));
}

// The second save has no menu and two actions. Reading shows an empty menu and only b1, b2, so a
// save clears both tables before inserting, not only the lists it carries.
void LaunchCacheTest::writeTwice_keepsOnlySecondRows()
{
    BXLunchDatabase db;
    QVERIFY(db.createDB());
    QVERIFY(db.saveDataForDataBase(makeLunch(
        {{QStringLiteral("GET"), kNil, QStringLiteral("m1"), QStringLiteral("h")},
         {QStringLiteral("GET"), kNil, QStringLiteral("m2"), QStringLiteral("h")}},
        {{QStringLiteral("GET"), kNil, QStringLiteral("a1"), QStringLiteral("h")}})));
    QVERIFY(db.saveDataForDataBase(makeLunch({}, {{QStringLiteral("GET"), kNil, QStringLiteral("b1"), QStringLiteral("h")},
                                                 {QStringLiteral("GET"), kNil, QStringLiteral("b2"), QStringLiteral("h")}})));
    // Calling createDB again on an already used instance keeps the saved rows.
    QVERIFY(db.createDB()); // reopening keeps the rows
    const BXLunchPtr read = db.loadDataFromDB(nullptr);
    QCOMPARE(rels(read->menu()), QStringList());
    QCOMPARE(rels(read->actions()), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
}

void LaunchCacheTest::ageRule_data()
{
    // age is seconds after the write. 604800 is seven days of 86400 seconds and still reads the
    // cache, 604800.5 does not, so the limit is inclusive. "never written" has no stamp at all and
    // must not set the flag.
    QTest::addColumn<bool>("written");
    QTest::addColumn<double>("age");
    QTest::addColumn<bool>("readsCache");
    QTest::newRow("just written") << true << 0.0 << true;
    QTest::newRow("six days") << true << 518400.0 << true;
    QTest::newRow("exactly seven days") << true << 604800.0 << true;
    QTest::newRow("a moment older") << true << 604800.5 << false;
    QTest::newRow("a year") << true << 31536000.0 << false;
    QTest::newRow("never written") << false << 0.0 << false;
}

void LaunchCacheTest::ageRule()
{
    QFETCH(bool, written);
    QFETCH(double, age);
    QFETCH(bool, readsCache);

    const double writtenAt = 1700000000.0;
    if (written) {
        // The save stamps 1700000000.0, so with age 518400 the check runs at 1700518400.0, six
        // days later, within the limit.
        BXLunchDatabase::setClockForTests([=] { return writtenAt; });
        BXLunchDatabase db;
        QVERIFY(db.createDB());
        QVERIFY(db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}},
                                                 {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}})));
    }
    BXLunchDatabase::setClockForTests([=] { return writtenAt + age; });
    // Reset so updateLunchDatabase reads the stamp from disk, not one cached by the save above.
    UserDefaults::resetForTests();
    BXLunchDatabase::updateLunchDatabase();
    // Checked both as persisted and as answered by lunchFromDatabase(), so the two must agree
    // after updateLunchDatabase.
    QCOMPARE(freshDefaults().boolForKey(BXLunchDatabase::kLunchFromDatabaseKey), readsCache);
    QCOMPARE(BXLunchDatabase::lunchFromDatabase(), readsCache);
}

// loadDataFromDB(record) returns null when the record has both a menu and actions. When either
// list is empty it returns the cached lunch instead.
void LaunchCacheTest::load_keepsAFullRecord_replacesAPartialOne()
{
    BXLunchDatabase db;
    QVERIFY(db.createDB());
    QVERIFY(db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("cm"), QStringLiteral("h")}},
                                             {{QStringLiteral("GET"), kNil, QStringLiteral("ca"), QStringLiteral("h")}})));

    const BXLunchPtr full = makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}},
                                      {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}});
    QVERIFY(!db.loadDataFromDB(full)); // a record in hand stays

    const BXLunchPtr noMenu = makeLunch({}, {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}});
    const BXLunchPtr replaced = db.loadDataFromDB(noMenu);
    QVERIFY(replaced);
    QCOMPARE(rels(replaced->menu()), QStringList{QStringLiteral("cm")});
    QCOMPARE(rels(replaced->actions()), QStringList{QStringLiteral("ca")});

    const BXLunchPtr noActions = makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}}, {});
    QVERIFY(db.loadDataFromDB(noActions));
}

void LaunchCacheTest::unusableFile_givesNoCacheAndNoFlags_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage bytes") << "garbage";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("never opened") << "closed";
}

void LaunchCacheTest::unusableFile_givesNoCacheAndNoFlags()
{
    QFETCH(QString, kind);
    // Taken before any createDB, so the bad file or folder is in place before the database is
    // first opened.
    const QString path = BXLunchDatabase::databasePath();
    if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 4096-byte block of one repeated byte, which the test treats as a file that cannot be
        // opened as a database.
        f.write(QByteArray(4096, '\x5a'));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }

    BXLunchDatabase db;
    // In the "closed" case createDB is never called, so load and save run on an instance that
    // never opened anything.
    if (kind != QLatin1String("closed"))
        QVERIFY(!db.createDB());
    // Even with nothing readable, loading returns a non-null lunch with empty lists rather than
    // null.
    const BXLunchPtr read = db.loadDataFromDB(nullptr);
    QVERIFY(read);
    QVERIFY(read->menu().isEmpty());
    QVERIFY(read->actions().isEmpty());

    // A write that cannot land does not claim a cache.
    QVERIFY(!db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}},
                                              {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}})));
    UserDefaults &d = freshDefaults();
    QVERIFY(!d.contains(BXLunchDatabase::kUpdateLunchDatabaseKey));
    QVERIFY(!d.boolForKey(BXLunchDatabase::kLunchFromDatabaseKey));
    // Here the garbage file is left byte for byte untouched. The flagged case below moves it aside
    // instead.
    if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(4096, '\x5a'));
    }
}

// The start-up asks lunchFromDatabase() first: a cache flagged valid that is gone or unreadable
// must answer "no cache" (and stop claiming one), so the launch document is fetched.
void LaunchCacheTest::flaggedButUnusableCache_isDropped_data()
{
    // "missing" leaves no file. "empty" recreates the tables with no rows. "garbage" and "folder"
    // put an unreadable file or a directory at the path.
    QTest::addColumn<QString>("kind");
    QTest::newRow("file missing") << "missing";
    QTest::newRow("garbage bytes") << "garbage";
    QTest::newRow("tables without actions") << "empty";
    QTest::newRow("a folder in its place") << "folder";
}

void LaunchCacheTest::flaggedButUnusableCache_isDropped()
{
    QFETCH(QString, kind);
    {
        BXLunchDatabase db;
        QVERIFY(db.createDB());
        QVERIFY(db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("m"), QStringLiteral("h")}},
                                                 {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}})));
    }
    // The successful save above turned the flag on, so every case starts from a cache claimed
    // valid.
    QVERIFY(BXLunchDatabase::lunchFromDatabase());
    const QString path = BXLunchDatabase::databasePath();
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    } else if (kind == QLatin1String("empty")) {
        BXLunchDatabase db;
        QVERIFY(db.createDB());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    // Reset so lunchFromDatabase sees the persisted flag. The first call must answer false and
    // clear the flag on disk, which freshDefaults then checks. The second call shows the answer
    // stays false.
    UserDefaults::resetForTests();
    QVERIFY(!BXLunchDatabase::lunchFromDatabase());
    QVERIFY(!freshDefaults().boolForKey(BXLunchDatabase::kLunchFromDatabaseKey));
    QVERIFY(!BXLunchDatabase::lunchFromDatabase());
    // The garbage file is renamed to path + ".corrupt", freeing the path. A new createDB builds an
    // empty database there, and a save with only actions turns the flag on again.
    if (kind == QLatin1String("garbage")) {
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(path + ".corrupt"));
        // The next start builds a fresh cache in its place.
        BXLunchDatabase db;
        QVERIFY(db.createDB());
        QVERIFY(db.saveDataForDataBase(makeLunch({}, {{QStringLiteral("GET"), kNil, QStringLiteral("a"), QStringLiteral("h")}})));
        QVERIFY(BXLunchDatabase::lunchFromDatabase());
    }
}

// A second connection adds a trigger that aborts any insert into actions with rel 'boom'. The
// failed save must leave the old rows and the old stamp, so a rewrite is all or nothing and the
// stamp moves only on success.
void LaunchCacheTest::failedRewrite_keepsOldCacheAndTime()
{
    BXLunchDatabase db;
    QVERIFY(db.createDB());
    QVERIFY(db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("old.m"), QStringLiteral("h")}},
                                             {{QStringLiteral("GET"), kNil, QStringLiteral("old.a"), QStringLiteral("h")}})));
    {
        // The disk refuses one row of the next write, after the deletes and some inserts went through.
        BXSQLiteDB other;
        // A separate connection to the same file; it closes at the end of the block while db stays
        // open.
        QVERIFY(other.open(BXLunchDatabase::databasePath()));
        QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON actions WHEN NEW.rel = 'boom' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    // A different clock, so a stamp written by the failing save would show as 1800000000.0 instead
    // of the expected 1700000000.5.
    BXLunchDatabase::setClockForTests([] { return 1800000000.0; });
    // 'boom' is the second action, so new.m and new.a are inserted before the abort. They must
    // still not appear in the read below.
    QVERIFY(!db.saveDataForDataBase(makeLunch({{QStringLiteral("GET"), kNil, QStringLiteral("new.m"), QStringLiteral("h")}},
                                              {{QStringLiteral("GET"), kNil, QStringLiteral("new.a"), QStringLiteral("h")},
                                               {QStringLiteral("GET"), kNil, QStringLiteral("boom"), QStringLiteral("h")}})));

    const BXLunchPtr read = db.loadDataFromDB(nullptr);
    QCOMPARE(rels(read->menu()), QStringList{QStringLiteral("old.m")});
    QCOMPARE(rels(read->actions()), QStringList{QStringLiteral("old.a")});
    QCOMPARE(freshDefaults().doubleForKey(BXLunchDatabase::kUpdateLunchDatabaseKey), 1700000000.5);
}

QTEST_GUILESS_MAIN(LaunchCacheTest)
#include "tst_launch_cache.moc"
