#include "Platform/Foundation/KeychainStore.h"

#include "Platform/Foundation/AppPaths.h"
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

Items readItems()
{
    Items items;
    if (SettingsFile::readByteArrayMap(KeychainStore::storePath(), &items) != SettingsFile::Result::Ok)
        items.clear();
    return items;
}

bool writeItems(const Items &items)
{
    return AppPaths::writePrivateFile(KeychainStore::storePath(), SettingsFile::encodeByteArrayMap(items));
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
    items.insert(itemKey(service, account), data);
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
