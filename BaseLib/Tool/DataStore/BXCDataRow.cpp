/*
 * Holds one table row as column values, a saved copy of them and a changed flag per column, and
 * writes it to SQLite. Typed accessors go through value and setValue, and setValue marks the
 * column changed. save checks the store and then runs write in a transaction: a row with no rowid
 * is inserted, a stored row gets an UPDATE of its changed columns. markSaved, called after a good
 * save or by loadFrom, makes the values the saved copy that revert returns to.
 */
#include "BaseLib/Tool/DataStore/BXCDataRow.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/DataStore/BXSQLiteDB.h"

namespace {
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}
}

BXCDataRow::BXCDataRow(QString table, QStringList columns, QVariantList defaults)
    : m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_values(std::move(defaults))
{
    // Pads missing defaults with nulls so every column index has a value; three columns and one
    // default give [default, null, null]. The saved copy starts as these values.
    while (m_values.size() < m_columns.size())
        m_values.append(QVariant());
    m_stored = m_values;
    m_dirty.fill(false, m_columns.size());
}

BXCDataRow::~BXCDataRow() = default;

void BXCDataRow::setValue(int column, const QVariant &v)
{
    // An out-of-range column is ignored, leaving values and flags unchanged.
    if (column < 0 || column >= m_values.size())
        return;
    m_values[column] = v;
    m_dirty[column] = true;
}

QString BXCDataRow::text(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QString();
    // Byte arrays are decoded as UTF-8 instead of by QVariant's own conversion.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

void BXCDataRow::setText(int column, const QString &v)
{
    // A null string becomes a null value, written as SQL NULL; an empty non-null string stays
    // empty text.
    setValue(column, v.isNull() ? QVariant() : QVariant(v));
}

qint64 BXCDataRow::number(int column) const
{
    return optionalNumber(column).value_or(0);
}

std::optional<qint64> BXCDataRow::optionalNumber(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // Fallback for text that is not a whole number: "2.5" fails toLongLong, reads as 2.5 and is
    // truncated to 2.
    const double d = v.toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(d)) : std::nullopt;
}

void BXCDataRow::setOptionalNumber(int column, std::optional<qint64> v)
{
    setValue(column, v ? QVariant(*v) : QVariant());
}

QByteArray BXCDataRow::data(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QByteArray();
    return v.toByteArray();
}

void BXCDataRow::setData(int column, const QByteArray &v)
{
    setValue(column, v.isNull() ? QVariant() : QVariant(v));
}

bool BXCDataRow::hasChanges() const
{
    // A row never inserted counts as changed even with no column set, so save still inserts it.
    return m_rowid < 0 || m_dirty.contains(true);
}

bool BXCDataRow::save()
{
    const std::shared_ptr<BXSQLiteDB> db = m_db.lock();
    if (!db || !db->isOpen()) {
        m_lastError = QStringLiteral("store not open");
        return false;
    }
    // Another program holds the store locked: written with the rows once it is free.
    if (BXCDataHelper *helper = BXCDataHelper::sharedInstance(); !helper->isOpen())
        return helper->save();
    if (!hasChanges() && !m_deleted)
        return true;
    const qint64 rowidBefore = m_rowid;
    if (!db->transaction([&] { return write(*db); })) {
        // write may have taken a rowid from an insert that was then rolled back; restoring it
        // keeps the row new so the next save inserts again.
        m_rowid = rowidBefore;
        // Another program holds the store a moment: written with the rows once it can be.
        if (db->lastFailureWasLock())
            return BXCDataHelper::sharedInstance()->save();
        if (m_lastError.isEmpty())
            m_lastError = db->lastError();
        return false;
    }
    // Flags are cleared only after the commit, so after any failure a later save retries the same
    // columns.
    markSaved();
    return true;
}

bool BXCDataRow::write(BXSQLiteDB &db)
{
    m_lastError.clear();
    if (m_deleted) {
        m_lastError = QStringLiteral("row was deleted");
        return false;
    }
    // Inserts every column, changed or not, so the defaults are written as well.
    if (m_rowid < 0) {
        QStringList names, marks;
        for (const QString &c : m_columns) {
            names << quoted(c);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!db.exec(sql, m_values)) {
            m_lastError = db.lastError();
            return false;
        }
        m_rowid = db.lastInsertRowId();
        return true;
    }
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_dirty[i])
            continue;
        sets << quoted(m_columns[i]) + QStringLiteral("=?");
        params << m_values[i];
    }
    if (sets.isEmpty())
        return true;
    params << m_rowid;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoted(m_table), sets.join(QLatin1Char(',')));
    if (!db.exec(sql, params)) {
        m_lastError = db.lastError();
        return false;
    }
    // Exactly one row must change; zero means that rowid is no longer in the table.
    if (db.changes() != 1) {
        m_lastError = QStringLiteral("row no longer stored");
        return false;
    }
    return true;
}

void BXCDataRow::markSaved()
{
    m_stored = m_values;
    m_dirty.fill(false);
}

void BXCDataRow::revert()
{
    m_values = m_stored;
    m_dirty.fill(false);
}

void BXCDataRow::loadFrom(qint64 rowid, const QVariantList &values)
{
    m_rowid = rowid;
    // Copies as many values as both lists hold; later columns keep their values. markSaved then
    // clears every flag.
    for (int i = 0; i < m_columns.size() && i < values.size(); ++i)
        m_values[i] = values[i];
    markSaved();
}
