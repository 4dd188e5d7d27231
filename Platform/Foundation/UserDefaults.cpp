#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/SettingsFile.h"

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
    if (SettingsFile::readVariantMap(m_path, &values) == SettingsFile::Result::Ok)
        m_values = values;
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
