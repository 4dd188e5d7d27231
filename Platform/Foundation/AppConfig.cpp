/*
 * Looks up a setting in three places, in order, and the first hit wins: run-time overrides, then a
 * QUIV_-prefixed environment variable, then the INI config file in the home.
 */
#include "Platform/Foundation/AppConfig.h"

#include "Platform/Foundation/AppPaths.h"

#include <QHash>
#include <QSettings>

namespace {
QHash<QString, QVariant> &overrides()
{
    static QHash<QString, QVariant> o;
    return o;
}
}

namespace AppConfig {

QString configFilePath()
{
    return AppPaths::home() + QStringLiteral("/quiv.conf");
}

QVariant value(const QString &key, const QVariant &fallback)
{
    const auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return *it;
    // The key "group_id" is read from QUIV_GROUP_ID.
    const QByteArray envName = "QUIV_" + key.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    // The file is opened afresh on each call, so edits are seen without a restart; an absent key
    // gives the fallback.
    QSettings s(configFilePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

QString string(const QString &key, const QString &fallback)
{
    return value(key, fallback).toString();
}

void setOverride(const QString &key, const QVariant &v)
{
    overrides().insert(key, v);
}

void clearOverrides()
{
    overrides().clear();
}

QString groupIdentifier()
{
    return string(QStringLiteral("group_id"), QStringLiteral("group.com.quiv.app"));
}

}
