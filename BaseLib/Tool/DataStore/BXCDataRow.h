#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

class BXSQLiteDB;

// One row of the account store. Fields are held as the column values; setters
// mark them changed, and save() writes just the changed ones, the way a managed
// object in the main context is written by the context's nested save.
// A row the store has deleted (by a reset) no longer saves.
class BXCDataRow
{
public:
    virtual ~BXCDataRow();

    // Writes this row (inserting it when it is new) in one transaction.
    // False when nothing could be written; the changes then stay pending.
    bool save();
    bool hasChanges() const;
    bool isDeleted() const { return m_deleted; }
    bool isInserted() const { return m_rowid >= 0; }
    QString lastError() const { return m_lastError; }

protected:
    BXCDataRow(QString table, QStringList columns, QVariantList defaults);

    QVariant value(int column) const { return m_values.value(column); }
    void setValue(int column, const QVariant &v);

    // Typed views of a column; a null text or number is nil.
    QString text(int column) const;
    void setText(int column, const QString &v);
    qint64 number(int column) const;
    void setNumber(int column, qint64 v) { setValue(column, QVariant(v)); }
    std::optional<qint64> optionalNumber(int column) const;
    void setOptionalNumber(int column, std::optional<qint64> v);
    bool flag(int column) const { return number(column) != 0; }
    void setFlag(int column, bool v) { setValue(column, QVariant(qint64(v ? 1 : 0))); }
    QByteArray data(int column) const;
    void setData(int column, const QByteArray &v);

private:
    friend class BXCDataHelper;
    // Writes inside the caller's transaction.
    bool write(BXSQLiteDB &db);
    // Forgets unsaved changes.
    void revert();
    void markSaved();
    void loadFrom(qint64 rowid, const QVariantList &values);

    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    QVariantList m_stored;
    QVector<bool> m_dirty;
    qint64 m_rowid = -1;
    bool m_deleted = false;
    std::weak_ptr<BXSQLiteDB> m_db;
    QString m_lastError;
};
