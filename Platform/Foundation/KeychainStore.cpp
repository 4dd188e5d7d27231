#include "Platform/Foundation/KeychainStore.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SettingsFile.h"

#include <QDataStream>
#include <QFile>
#include <QMap>

namespace {

using Items = QMap<QString, QByteArray>;

QString itemKey(const QString &service, const QString &account)
{
    return service + QChar(0x1f) + account;
}

bool oversized(const QString &key, const QByteArray &data)
{
    return key.size() > KeychainStore::kMaxItemBytes || data.size() > KeychainStore::kMaxItemBytes;
}

// An item's key fit for a log line (never its data): a hostile one may be megabytes long.
QString shown(const QString &key)
{
    QString s = key.left(80);
    s.replace(QChar(0x1f), QLatin1Char('/'));
    return key.size() <= 80 ? s : s + QStringLiteral("... (%1 characters)").arg(key.size());
}

bool writeItems(const Items &items)
{
    const QByteArray bytes = SettingsFile::encodeByteArrayMap(items);
    // A file past the cap would be set aside, with every item in it, at its next reading.
    if (bytes.size() > SettingsFile::kMaxFileBytes) {
        BXLog(QStringLiteral("keychain: the items would make the file larger than any settings file, not written"));
        return false;
    }
    return AppPaths::writePrivateFile(KeychainStore::storePath(), bytes);
}

// An item too large for the store, which an earlier version or another hand left, is dropped at
// its first reading and the file written small again.
Items readItems()
{
    Items items;
    if (SettingsFile::readByteArrayMap(KeychainStore::storePath(), &items) != SettingsFile::Result::Ok)
        return {};
    const auto dropped = items.removeIf([](const Items::iterator &it) {
        if (!oversized(it.key(), it.value()))
            return false;
        BXLog(QStringLiteral("keychain: item %1 is larger than any identifier or password, dropped").arg(shown(it.key())));
        return true;
    });
    if (dropped)
        writeItems(items);
    return items;
}

}

namespace KeychainStore {

QString storePath()
{
    const QString dir = AppPaths::home() + QStringLiteral("/Keychain");
    AppPaths::ensurePrivateDir(dir);
    return dir + QStringLiteral("/items.dat");
}

bool setItem(const QString &service, const QString &account, const QByteArray &data)
{
    Items items = readItems();
    const QString key = itemKey(service, account);
    if (oversized(key, data)) {
        // As for the settings: an item too large to keep takes the older one away.
        BXLog(QStringLiteral("keychain: item %1 is larger than any identifier or password, not kept").arg(shown(key)));
        if (items.remove(key))
            writeItems(items);
        return false;
    }
    items.insert(key, data);
    return writeItems(items);
}

std::optional<QByteArray> item(const QString &service, const QString &account)
{
    const Items items = readItems();
    const auto it = items.constFind(itemKey(service, account));
    if (it == items.constEnd())
        return std::nullopt;
    return *it;
}

bool removeItem(const QString &service, const QString &account)
{
    Items items = readItems();
    if (!items.remove(itemKey(service, account)))
        return true;
    return writeItems(items);
}

}
