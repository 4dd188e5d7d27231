#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Small persistent key-value store: the standard suite and named suites
// (the application group's suite lives in the group container so that
// sendToQuiv reads the same file). Every write reaches disk at once, owner-only. A key or a value
// larger than the longest address taken (BoundedDownload::kMaxAddressLength) is never kept: setting
// one removes the key, and one found in the file is dropped and the file written again. Nor is a
// value that would take the file past SettingsFile::kMaxFileBytes; a file past it is set aside
// unread.
class UserDefaults
{
public:
    static UserDefaults &standard();
    // The application-group suite shared with the share extension.
    static UserDefaults &suite(const QString &groupId);
    // Drops the cached suites so the next call rereads from the current home.
    static void resetForTests();

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool contains(const QString &key) const;

    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key) { setObject(value, key); }
    void setInteger(qint64 value, const QString &key) { setObject(value, key); }
    void removeObjectForKey(const QString &key);
    // Writes are already on disk; this rewrites and reports whether it worked.
    bool synchronize();

    QString filePath() const { return m_path; }

private:
    explicit UserDefaults(const QString &path);
    void load();
    bool save();

    QString m_path;
    QVariantMap m_values;
};
