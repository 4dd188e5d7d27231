#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Objects kept in the keychain item store under one key (service = account = key).
class CHKeychain
{
public:
    static QVariantMap getKeychainQuery(const QString &key);
    // Replaces any item of the key with the archived object; false when it could not be written.
    static bool save(const QString &key, const QVariant &data);
    // The stored object, or an invalid QVariant when there is none or it cannot be read.
    static QVariant load(const QString &key);
    // `delete` in the original naming, a reserved word here.
    static bool deleteItem(const QString &key);
};
