/*
 * Stores, reads and removes archived QVariant values as generic-password items in the platform
 * keychain store, one item per key. Each method builds the description with getKeychainQuery and
 * passes on only its service and account, both equal to the key; values go through
 * ZBUserDefaultsManager's archive and unarchive.
 */
#include "BaseLib/Tool/Keychain/CHKeychain.h"

#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/KeychainStore.h"

QVariantMap CHKeychain::getKeychainQuery(const QString &key)
{
    return {{QStringLiteral("class"), QStringLiteral("genericPassword")},
            {QStringLiteral("service"), key},
            {QStringLiteral("account"), key},
            {QStringLiteral("accessible"), QStringLiteral("afterFirstUnlock")}};
}

bool CHKeychain::save(const QString &key, const QVariant &data)
{
    const QVariantMap q = getKeychainQuery(key);
    const QString service = q.value(QStringLiteral("service")).toString();
    const QString account = q.value(QStringLiteral("account")).toString();
    // The old item is removed first, its result ignored, so setItem writes where no item of the
    // key is left.
    KeychainStore::removeItem(service, account);
    return KeychainStore::setItem(service, account, ZBUserDefaultsManager::archive(data));
}

QVariant CHKeychain::load(const QString &key)
{
    const QVariantMap q = getKeychainQuery(key);
    const auto bytes = KeychainStore::item(q.value(QStringLiteral("service")).toString(),
                                           q.value(QStringLiteral("account")).toString());
    if (!bytes)
        return QVariant();
    bool ok = false;
    const QVariant v = ZBUserDefaultsManager::unarchive(*bytes, &ok);
    // Bytes that do not unarchive are logged with the key and reported as no object.
    if (!ok) {
        BXLog(QStringLiteral("Unarchive of %1 failed: %2").arg(key, QStringLiteral("unreadable item data")));
        return QVariant();
    }
    return v;
}

bool CHKeychain::deleteItem(const QString &key)
{
    const QVariantMap q = getKeychainQuery(key);
    return KeychainStore::removeItem(q.value(QStringLiteral("service")).toString(),
                                     q.value(QStringLiteral("account")).toString());
}
