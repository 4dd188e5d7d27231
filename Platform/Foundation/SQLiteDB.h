#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

struct sqlite3;

// A thin owner of one SQLite connection. Every value goes in as a bound
// parameter: a null or invalid QVariant (or a null QString/QByteArray) binds
// NULL, texts bind as UTF-8 text, byte arrays as blobs, whole numbers and
// flags as integers, other numbers as reals.
class SQLiteDB
{
public:
    SQLiteDB();
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB &) = delete;
    SQLiteDB &operator=(const SQLiteDB &) = delete;

    // How long a statement waits for a lock another connection holds (default 2 s).
    static constexpr int kBusyWaitMs = 2000;

    // Opens (creating when absent). ownerOnly makes the file readable by the
    // owner only before anything is written to it.
    bool open(const QString &path, bool ownerOnly = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // One statement without result rows.
    bool exec(const QString &sql, const QVariantList &params = {});
    // One query; every row as its column values (null, qint64, double, QString, QByteArray).
    // No value when the statement fails.
    std::optional<QList<QVariantList>> query(const QString &sql, const QVariantList &params = {});

    // Runs body inside one transaction: committed when it returns true,
    // rolled back when it returns false or the commit fails.
    bool transaction(const std::function<bool()> &body);

    qint64 lastInsertRowId() const;
    int changes() const;

    // The primary result code of the last failure (0 when none): SQLITE_BUSY (5) or SQLITE_LOCKED
    // (6) when another connection held the store, SQLITE_CORRUPT (11) or SQLITE_NOTADB (26) when the
    // file is not a readable database.
    int lastErrorCode() const { return m_lastCode; }
    bool lastFailureWasLock() const { return m_lastCode == 5 || m_lastCode == 6; }
    bool lastFailureWasDamage() const { return m_lastCode == 11 || m_lastCode == 26; }
    void setBusyTimeout(int ms);
    // Changes with every commit another connection (of any process) makes to the file.
    qint64 dataVersion();
    // Hands back the memory the connection's page cache holds (after a large read or write).
    void releaseMemory();

private:
    bool fail(const QString &what);
    int m_lastCode = 0;
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_lastError;
};
