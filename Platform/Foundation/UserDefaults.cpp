#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Network/BoundedDownload.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <memory>

namespace {
QHash<QString, std::shared_ptr<UserDefaults>> &instances()
{
    static QHash<QString, std::shared_ptr<UserDefaults>> map;
    return map;
}

// Settings hold flags, tokens and addresses: a text longer than the longest address taken came
// from a hostile answer, and kept it would be read in full at every start of both programs.
bool overlong(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && !BoundedDownload::addressLengthOk(value.toString());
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
        if (!overlong(it.value()))
            return false;
        BXLog(QStringLiteral("settings: %1 is longer than any address, dropped").arg(it.key()));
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
    if (overlong(value)) {
        BXLog(QStringLiteral("settings: %1 is longer than any address, not kept").arg(key));
        removeObjectForKey(key);
        return;
    }
    m_values.insert(key, value);
    save();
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
