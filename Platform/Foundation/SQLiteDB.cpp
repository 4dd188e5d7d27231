/*
 * Wraps one SQLite connection and turns each call into a single prepared statement. open() sets up
 * the handle. exec() and query() each prepare, bind, step and finalize one statement, and
 * transaction() brackets a callback with BEGIN IMMEDIATE and COMMIT or ROLLBACK. Every failure
 * goes through fail(), which records a message and the primary result code, so callers can tell
 * locks from damage. bindValue and columnValue convert between QVariant and SQLite's storage
 * classes, and the Statement guard finalizes each statement on every return path.
 */
#include "Platform/Foundation/SQLiteDB.h"

#include <QFile>
#include <sqlite3.h>

namespace {
// Finalizes the statement when it leaves scope, so the many early returns in exec() and query()
// never leave one behind.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

// Binds v at the 1-based index, with the storage class chosen from its metatype, and returns false
// when SQLite rejects the bind; types not listed bind their string form as text.
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // A QString variant may still hold a null string; it binds NULL rather than empty text,
        // and a null QByteArray does the same below.
        if (s.isNull())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
        const QByteArray utf8 = s.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this case returns.
        return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isNull())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
        return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    }
}

// Maps a column's storage class back to a QVariant; NULL and any unknown class give an invalid
// QVariant.
QVariant columnValue(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        const int bytes = sqlite3_column_bytes(stmt, col);
        // A null pointer still yields an empty, non-null string, which keeps an empty TEXT apart
        // from SQL NULL.
        return QVariant(text ? QString::fromUtf8(text, bytes) : QString(QLatin1String("")));
    }
    case SQLITE_BLOB: {
        const void *blob = sqlite3_column_blob(stmt, col);
        const int bytes = sqlite3_column_bytes(stmt, col);
        // SQLite returns a null pointer for a zero-length blob; QByteArray("") keeps it a non-null
        // empty array rather than a NULL.
        return QVariant(blob ? QByteArray(static_cast<const char *>(blob), bytes) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}
}

SQLiteDB::SQLiteDB() = default;

SQLiteDB::~SQLiteDB()
{
    close();
}

bool SQLiteDB::open(const QString &path, bool ownerOnly)
{
    // Any earlier connection is dropped first, so one object never holds two handles.
    close();
    m_path = path;
    m_lastError.clear();
    m_lastCode = 0;
    const QFile::Permissions privatePerms = QFile::ReadOwner | QFile::WriteOwner;
    if (ownerOnly) {
        // Create the file empty and private first, so no byte is ever readable by others.
        if (!QFile::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return fail(QStringLiteral("cannot create ") + path);
            f.close();
        }
        // Permissions are set on an existing file too, so a file made earlier with wider rights
        // becomes owner-only before SQLite opens it.
        if (!QFile::setPermissions(path, privatePerms))
            return fail(QStringLiteral("cannot make private ") + path);
    }
    sqlite3 *db = nullptr;
    // Even on failure sqlite3_open_v2 may hand back a handle, which carries the message and must
    // still be closed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        // Masking keeps the primary code: for example, extended code 517 & 0xff gives 5
        // (SQLITE_BUSY).
        m_lastCode = rc & 0xff;
        if (db)
            sqlite3_close(db);
        return false;
    }
    m_db = db;
    // Statements wait up to kBusyWaitMs for another connection's lock before they report
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
    // With extended codes on, every code stored in m_lastCode is masked back to its primary value.
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void SQLiteDB::close()
{
    if (m_db) {
        // close_v2 defers the real close while statements are still unfinalized, so the handle can
        // be forgotten at once.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Stores the message, plus SQLite's own message and primary code while a connection is open; it
// always returns false, so callers can return its result directly.
bool SQLiteDB::fail(const QString &what)
{
    m_lastError = what;
    m_lastCode = m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : 0;
    if (m_db)
        m_lastError += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

void SQLiteDB::setBusyTimeout(int ms)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void SQLiteDB::releaseMemory()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

qint64 SQLiteDB::dataVersion()
{
    const auto rows = query(QStringLiteral("PRAGMA data_version"));
    // -1 marks a failed query or an empty result; the value only matters by whether it differs
    // from an earlier reading.
    return rows && !rows->isEmpty() ? rows->first().value(0).toLongLong() : -1;
}

bool SQLiteDB::exec(const QString &sql, const QVariantList &params)
{
    if (!m_db)
        return fail(QStringLiteral("database not open"));
    Statement s;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is prepared, and text after it is ignored; a null statement
    // means the text held only whitespace or comments.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s.stmt, nullptr) != SQLITE_OK || !s.stmt)
        return fail(QStringLiteral("prepare failed"));
    // Requiring the exact count rejects a placeholder left without a value, and also extra values.
    if (sqlite3_bind_parameter_count(s.stmt) != params.size())
        return fail(QStringLiteral("parameter count mismatch"));
    for (int i = 0; i < params.size(); ++i)
        if (!bindValue(s.stmt, i + 1, params.at(i)))
            return fail(QStringLiteral("bind failed"));
    int rc;
    // Any rows the statement returns are stepped through and discarded.
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("step failed"));
    return true;
}

std::optional<QList<QVariantList>> SQLiteDB::query(const QString &sql, const QVariantList &params)
{
    if (!m_db) {
        fail(QStringLiteral("database not open"));
        return std::nullopt;
    }
    Statement s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s.stmt, nullptr) != SQLITE_OK || !s.stmt) {
        fail(QStringLiteral("prepare failed"));
        return std::nullopt;
    }
    if (sqlite3_bind_parameter_count(s.stmt) != params.size()) {
        fail(QStringLiteral("parameter count mismatch"));
        return std::nullopt;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (!bindValue(s.stmt, i + 1, params.at(i))) {
            fail(QStringLiteral("bind failed"));
            return std::nullopt;
        }
    }
    QList<QVariantList> rows;
    // The column count is fixed once the statement is prepared, so each row is reserved to it.
    const int columns = sqlite3_column_count(s.stmt);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(s.stmt, c));
        rows.append(row);
    }
    // A step error after some rows discards the rows read so far.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("step failed"));
        return std::nullopt;
    }
    return rows;
}

bool SQLiteDB::transaction(const std::function<bool()> &body)
{
    // IMMEDIATE takes the write lock at once, so a lock conflict shows up here, within the busy
    // timeout, before body runs.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (body() && exec(QStringLiteral("COMMIT")))
        return true;
    // The ROLLBACK would overwrite the error, so the failure of the body or COMMIT is saved and
    // restored afterwards.
    const QString error = m_lastError;
    const int code = m_lastCode;
    // A failed COMMIT may leave the transaction open; a failed body always does.
    if (m_db && !sqlite3_get_autocommit(m_db))
        exec(QStringLiteral("ROLLBACK"));
    m_lastError = error;
    m_lastCode = code;
    return false;
}

qint64 SQLiteDB::lastInsertRowId() const
{
    // Gives -1 without a connection.
    return m_db ? qint64(sqlite3_last_insert_rowid(m_db)) : -1;
}

int SQLiteDB::changes() const
{
    // Counts the rows changed by the most recent INSERT, UPDATE or DELETE on this connection; 0
    // while closed.
    return m_db ? sqlite3_changes(m_db) : 0;
}
