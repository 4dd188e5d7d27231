/*
 * Stores QVariant values under string keys inside one map kept in the standard user defaults. Each
 * write reads the whole map, replaces one entry with that value's QDataStream bytes, writes the
 * map back and synchronizes. Each read unpacks one entry and rejects bytes that do not decode
 * cleanly. The user defaults object is the only state, so calls see whatever map was last written.
 */
#include "BaseLib/BaseModle/ZBUserDefaultsManager.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariantMap>

namespace {
const QString kDictionaryKey = QStringLiteral("com_quiv_dic");
}

ZBUserDefaultsManager *ZBUserDefaultsManager::defaultManager()
{
    static ZBUserDefaultsManager manager;
    return &manager;
}

QByteArray ZBUserDefaultsManager::archive(const QVariant &object)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both directions pin the same stream version, so bytes written now decode the same way later.
    out.setVersion(QDataStream::Qt_6_4);
    out << object;
    return bytes;
}

QVariant ZBUserDefaultsManager::unarchive(const QByteArray &data, bool *ok)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant v;
    in >> v;
    // Trailing bytes also count as failure. A value that decoded but left data unread is treated
    // as unreadable, and an invalid QVariant is returned.
    const bool good = in.status() == QDataStream::Ok && in.atEnd();
    if (ok)
        *ok = good;
    return good ? v : QVariant();
}

bool ZBUserDefaultsManager::setObject(const QVariant &object, const QString &key)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QVariant before = defaults.objectForKey(kDictionaryKey);
    QVariantMap dic = before.toMap();
    dic.insert(key, archive(object));
    defaults.setObject(dic, kDictionaryKey);
    if (defaults.synchronize())
        return true;
    // Not on disk: do not let memory claim otherwise.
    defaults.setObject(before, kDictionaryKey);
    return false;
}

QVariant ZBUserDefaultsManager::getObjectForTheKey(const QString &key) const
{
    const QVariantMap dic = UserDefaults::standard().objectForKey(kDictionaryKey).toMap();
    const auto it = dic.constFind(key);
    if (it == dic.constEnd())
        return QVariant();
    return unarchive(it->toByteArray());
}

bool ZBUserDefaultsManager::removeObjectForTheKey(const QString &key)
{
    UserDefaults &defaults = UserDefaults::standard();
    QVariantMap dic = defaults.objectForKey(kDictionaryKey).toMap();
    // When the key is absent nothing is written, but synchronize still runs and its result is what
    // the caller gets.
    if (dic.remove(key))
        defaults.setObject(dic, kDictionaryKey);
    return defaults.synchronize();
}
