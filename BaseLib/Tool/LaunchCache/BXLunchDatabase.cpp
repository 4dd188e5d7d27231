/*
 * Caches the launch document's menu and actions in an SQLite file in Documents, with a
 * UserDefaults flag saying whether start-up may use it. createDB opens the connection that
 * saveDataForDataBase and loadDataFromDB need. A good save replaces both tables in one
 * transaction, then records the time and sets the flag; updateLunchDatabase clears the flag once
 * the cache is older than kMaxAge, and lunchFromDatabase clears it when the file is missing,
 * unreadable or has no actions.
 */
#include "BaseLib/Tool/LaunchCache/BXLunchDatabase.h"

#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Time of the last successful write, in the seconds now() returns.
const QString BXLunchDatabase::kUpdateLunchDatabaseKey = QStringLiteral("Update_Lunch_Database");
const QString BXLunchDatabase::kLunchFromDatabaseKey = QStringLiteral("Lunch_From_Database");

namespace {
// When set, now() returns this clock's value instead of the wall clock.
std::function<double()> &testClock()
{
    static std::function<double()> c;
    return c;
}

QVariant column(const QString &text)
{
    // A null string is written as SQL NULL, which setText below skips, so an absent field stays
    // absent after a round trip.
    return text.isNull() ? QVariant() : QVariant(text);
}

// A NULL column leaves the field absent.
void setText(BXAction &action, void (BXAction::*setter)(const QJsonValue &), const QVariant &v)
{
    if (v.isValid() && !v.isNull())
        (action.*setter)(QJsonValue(v.toString()));
}
}

BXLunchDatabase::BXLunchDatabase() = default;
BXLunchDatabase::~BXLunchDatabase() = default;

QString BXLunchDatabase::databasePath()
{
    return AppPaths::documents() + QStringLiteral("/quivlunch.db");
}

double BXLunchDatabase::now()
{
    if (testClock())
        return testClock()();
    // Seconds since the epoch, with milliseconds in the fraction.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void BXLunchDatabase::setClockForTests(std::function<double()> c)
{
    testClock() = std::move(c);
}

void BXLunchDatabase::updateLunchDatabase()
{
    UserDefaults &defaults = UserDefaults::standard();
    const double written = defaults.doubleForKey(kUpdateLunchDatabaseKey);
    // Only the flag is cleared; the file stays in place.
    if (now() - written > kMaxAge) {
        defaults.setBool(false, kLunchFromDatabaseKey);
        defaults.synchronize();
    }
}

bool BXLunchDatabase::lunchFromDatabase()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.boolForKey(kLunchFromDatabaseKey))
        return false;
    // Flagged valid is not enough: a cache that is gone or cannot be read is dropped, so the
    // start-up fetches the launch document instead of starting with no actions.
    QString why;
    const QString path = databasePath();
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("missing");
    } else {
        BXSQLiteDB db;
        if (!db.open(path)) {
            why = QStringLiteral("cannot be opened");
        } else {
            const auto rows = db.query(QStringLiteral("select count(*) from actions"));
            // At least one action is needed; an empty menu passes if its count query succeeds. A
            // failed query gives "cannot be read", while no result row or a count of 0 gives
            // "empty".
            if (!rows || rows->isEmpty() || rows->first().value(0).toLongLong() <= 0)
                why = rows ? QStringLiteral("empty") : QStringLiteral("cannot be read");
            else if (!db.query(QStringLiteral("select count(*) from menu")))
                why = QStringLiteral("cannot be read");
        }
    }
    if (why.isEmpty())
        return true;
    BXLog(QStringLiteral("launch cache %1; dropped").arg(why));
    // A file that cannot be used is moved to .corrupt, removing an older .corrupt first since
    // QFile::rename does not overwrite; an empty but readable cache stays where it is.
    if (QFileInfo(path).isFile() && why != QLatin1String("empty")) {
        QFile::remove(path + QStringLiteral(".corrupt"));
        QFile::rename(path, path + QStringLiteral(".corrupt"));
    }
    defaults.setBool(false, kLunchFromDatabaseKey);
    defaults.synchronize();
    return false;
}

bool BXLunchDatabase::createDB()
{
    const QString path = databasePath();
    BXLog(path);
    // Each call replaces the previous connection.
    m_db = std::make_unique<BXSQLiteDB>();
    if (!m_db->open(path)) {
        BXLog(QStringLiteral("launch cache not opened: ") + m_db->lastError());
        return false;
    }
    const bool ok =
        m_db->exec(QStringLiteral("create table if not exists menu (method text,rel text,href text)")) &&
        m_db->exec(QStringLiteral("create table if not exists actions (method text,params text,rel text,href text)"));
    if (!ok)
        BXLog(QStringLiteral("launch cache tables not ready: ") + m_db->lastError());
    return ok;
}

bool BXLunchDatabase::isOpen() const
{
    return m_db && m_db->isOpen();
}

bool BXLunchDatabase::saveDataForDataBase(const BXLunchPtr &lunch)
{
    if (!lunch)
        return false;
    if (!isOpen()) {
        BXLog(QStringLiteral("launch cache not open; not written"));
        return false;
    }
    const bool ok = m_db->transaction([&] {
        // Both tables are emptied and refilled in one transaction, so a failed insert keeps the
        // previous contents.
        if (!m_db->exec(QStringLiteral("delete from menu")) || !m_db->exec(QStringLiteral("delete from actions")))
            return false;
        // Null entries are skipped, not written as empty rows.
        for (const BXActionPtr &a : lunch->menu()) {
            if (!a)
                continue;
            if (!m_db->exec(QStringLiteral("insert into menu (method,rel,href) values (?,?,?)"),
                            {column(a->method()), column(a->rel()), column(a->href())}))
                return false;
        }
        for (const BXActionPtr &a : lunch->actions()) {
            if (!a)
                continue;
            if (!m_db->exec(QStringLiteral("insert into actions (method,params,rel,href) values (?,?,?,?)"),
                            {column(a->method()), column(a->params()), column(a->rel()), column(a->href())}))
                return false;
        }
        return true;
    });
    if (!ok) {
        BXLog(QStringLiteral("launch cache not written: ") + m_db->lastError());
        return false;
    }
    // Defaults change only after the commit; on failure the old flag and time stay.
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(now(), kUpdateLunchDatabaseKey);
    defaults.setBool(true, kLunchFromDatabaseKey);
    defaults.synchronize();
    return true;
}

BXLunchPtr BXLunchDatabase::loadDataFromDB(const BXLunchPtr &current) const
{
    // A launch that already has both menu and actions is kept: nothing is read and nullptr is
    // returned.
    if (current && !current->menu().isEmpty() && !current->actions().isEmpty())
        return nullptr;
    auto lunch = std::make_shared<BXLunch>();
    QList<BXActionPtr> menu;
    QList<BXActionPtr> actions;
    // Without an open connection, or when a query fails, the result still is a launch, with empty
    // lists.
    if (m_db && m_db->isOpen()) {
        // rowid order is the order of writing: the table has no other key.
        if (const auto rows = m_db->query(QStringLiteral("select method,rel,href from menu order by rowid"))) {
            for (const QVariantList &r : *rows) {
                auto a = std::make_shared<BXAction>();
                setText(*a, &BXAction::setMethod, r.value(0));
                setText(*a, &BXAction::setRel, r.value(1));
                setText(*a, &BXAction::setHref, r.value(2));
                menu.append(a);
            }
        }
        if (const auto rows =
                m_db->query(QStringLiteral("select method,params,rel,href from actions order by rowid"))) {
            for (const QVariantList &r : *rows) {
                auto a = std::make_shared<BXAction>();
                setText(*a, &BXAction::setMethod, r.value(0));
                setText(*a, &BXAction::setParams, r.value(1));
                setText(*a, &BXAction::setRel, r.value(2));
                setText(*a, &BXAction::setHref, r.value(3));
                actions.append(a);
            }
        }
    }
    lunch->setMenu(menu);
    lunch->setActions(actions);
    return lunch;
}
