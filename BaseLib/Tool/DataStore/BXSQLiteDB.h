#pragma once
#include "Platform/Foundation/SQLiteDB.h"

// The connection the account store and the launch cache hold (the platform's SQLite owner).
class BXSQLiteDB : public SQLiteDB
{
public:
    using SQLiteDB::SQLiteDB;
};
