#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Network/BoundedDownload.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <memory>

namespace {
QHash<QString, std::shared_ptr<UserDefaults>> &instances()
{
    static QHash<QString, std::shared_ptr<UserDefaults>> map;
    return map;
}

// What a value takes: characters of its texts, bytes of its byte arrays, summed over lists and
// maps (keys too). Counting stops once past `cap`.
qsizetype footprint(const QVariant &value, qsizetype cap)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QUrl:
        return value.toUrl().toEncoded().size();
    case QMetaType::QStringList: {
        qsizetype n = 0;
        for (const QString &s : value.toStringList())
            if ((n += s.size() + 1) > cap)
                break;
        return n;
    }
    case QMetaType::QVariantList: {
        qsizetype n = 0;
        for (const QVariant &v : value.toList())
            if ((n += footprint(v, cap - n) + 1) > cap)
                break;
        return n;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        qsizetype n = 0;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if ((n += it.key().size() + footprint(it.value(), cap - n - it.key().size()) + 1) > cap)
                break;
        return n;
    }
    default:
        return 8;
    }
}

// Settings hold flags, tokens and addresses under short names: a key or a value of any kind larger
// than the longest address taken came from a hostile answer, and kept it would be read in full at
// every start of both programs.
bool overlong(const QString &key, const QVariant &value)
{
    const qsizetype cap = BoundedDownload::kMaxAddressLength;
    return key.size() > cap || footprint(value, cap) > cap;
}

// A key fit for a log line: a hostile one may be megabytes long.
QString shown(const QString &key)
{
    return key.size() <= 80 ? key : key.left(80) + QStringLiteral("... (%1 characters)").arg(key.size());
}
}

UserDefaults &UserDefaults::standard()
{
    const QString path = AppPaths::home() + QStringLiteral("/Preferences.dat");
    auto &map = instances();
    auto it = map.find(path);
    if (it == map.end())
        it = map.insert(path, std::shared_ptr<UserDefaults>(new UserDefaults(path)));
    return **it;
}

UserDefaults &UserDefaults::suite(const QString &groupId)
{
    const QString path = AppPaths::groupContainer(groupId) + QStringLiteral("/Preferences.dat");
    auto &map = instances();
    auto it = map.find(path);
    if (it == map.end())
        it = map.insert(path, std::shared_ptr<UserDefaults>(new UserDefaults(path)));
    return **it;
}

void UserDefaults::resetForTests()
{
    instances().clear();
}

UserDefaults::UserDefaults(const QString &path)
    : m_path(path)
{
    load();
}

void UserDefaults::load()
{
    QVariantMap values;
    if (SettingsFile::readVariantMap(m_path, &values) != SettingsFile::Result::Ok)
        return;
    m_values = values;
    // A file an earlier version filled past the cap is made small again at its first reading.
    const auto dropped = m_values.removeIf([](const QVariantMap::iterator &it) {
        if (!overlong(it.key(), it.value()))
            return false;
        BXLog(QStringLiteral("settings: %1 is larger than any address, dropped").arg(shown(it.key())));
        return true;
    });
    if (dropped)
        save();
}

bool UserDefaults::save()
{
    return AppPaths::writePrivateFile(m_path, SettingsFile::encodeVariantMap(m_values));
}

QVariant UserDefaults::objectForKey(const QString &key) const { return m_values.value(key); }
QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = m_values.value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}
bool UserDefaults::boolForKey(const QString &key) const { return m_values.value(key).toBool(); }
qint64 UserDefaults::integerForKey(const QString &key) const { return m_values.value(key).toLongLong(); }
double UserDefaults::doubleForKey(const QString &key) const { return m_values.value(key).toDouble(); }
bool UserDefaults::contains(const QString &key) const { return m_values.contains(key); }

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    if (overlong(key, value)) {
        BXLog(QStringLiteral("settings: %1 is larger than any address, not kept").arg(shown(key)));
        removeObjectForKey(key);
        return;
    }
    QVariantMap next = m_values;
    next.insert(key, value);
    const QByteArray bytes = SettingsFile::encodeVariantMap(next);
    // A file past the cap would be set aside, with everything in it, at the next start.
    if (bytes.size() > SettingsFile::kMaxFileBytes) {
        BXLog(QStringLiteral("settings: %1 would make the file larger than any settings file, not kept").arg(shown(key)));
        removeObjectForKey(key);
        return;
    }
    m_values = next;
    AppPaths::writePrivateFile(m_path, bytes);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    if (m_values.remove(key))
        save();
}

bool UserDefaults::synchronize()
{
    return save();
}
