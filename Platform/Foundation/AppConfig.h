#pragma once
#include <QString>
#include <QVariant>

// Settings with defaults, read from one config file (<home>/quiv.conf, INI format)
// and overridable by the environment (QUIV_<KEY upper-cased>). No secret is compiled in:
// outside-service keys default to empty.
namespace AppConfig {
QVariant value(const QString &key, const QVariant &fallback = QVariant());
QString string(const QString &key, const QString &fallback = QString());
// Run-time override (command-line options, tests); wins over file and environment.
void setOverride(const QString &key, const QVariant &value);
void clearOverrides();
QString configFilePath();

// The application group both executables share.
QString groupIdentifier();
}
