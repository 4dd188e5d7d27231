#pragma once
#include <QString>
#include <QVariant>

// The token store: one dictionary ("com_quiv_dic") in the standard user defaults,
// each entry the archived form of the stored object.
class ZBUserDefaultsManager
{
public:
    static ZBUserDefaultsManager *defaultManager();

    // True when the defaults reached disk; on failure the previous entry is kept.
    bool setObject(const QVariant &object, const QString &key);
    // The stored object, or an invalid QVariant when the key is absent or unreadable.
    QVariant getObjectForTheKey(const QString &key) const;
    bool removeObjectForTheKey(const QString &key);

    static QByteArray archive(const QVariant &object);
    static QVariant unarchive(const QByteArray &data, bool *ok = nullptr);

private:
    ZBUserDefaultsManager() = default;
};
