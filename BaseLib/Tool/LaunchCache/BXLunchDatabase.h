#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

#include <QString>
#include <functional>
#include <memory>

class BXSQLiteDB;

// The launch cache: the launch record's menu and actions lists in
// Documents/quivlunch.db, read instead of the launch document for seven days
// after they were written. The start-up owns one instance (its quiv_lunch_DB)
// and drives it: updateLunchDatabase() once per process, createDB() at each
// launch step, then loadDataFromDB() or saveDataForDataBase().
class BXLunchDatabase
{
public:
    static const QString kUpdateLunchDatabaseKey; // "Update_Lunch_Database": seconds since 1970 of the last write
    static const QString kLunchFromDatabaseKey;   // "Lunch_From_Database": read the cache instead of fetching
    static constexpr double kMaxAge = 604800;     // seven days

    BXLunchDatabase();
    ~BXLunchDatabase();

    static QString databasePath();
    // Seconds since 1970; tests replace the clock (an empty function restores it).
    static double now();
    static void setClockForTests(std::function<double()> clock);

    // The age rule: a cache written more than seven days ago is not read any more.
    static void updateLunchDatabase();
    // Whether the start-up reads the cache.
    static bool lunchFromDatabase();

    // Opens the file (closing a previous one) and makes sure both tables exist.
    bool createDB();
    bool isOpen() const;

    // Replaces the cached lists by the record's, all or nothing; only a
    // complete write stamps the time and turns reading from the cache on.
    // False (and nothing changed) without a record or when the write fails.
    bool saveDataForDataBase(const BXLunchPtr &lunch);

    // A launch record holding the cached lists (empty lists when there is no
    // cache), or null when `current` already has a menu and actions to use.
    BXLunchPtr loadDataFromDB(const BXLunchPtr &current) const;

private:
    std::unique_ptr<BXSQLiteDB> m_db;
};
