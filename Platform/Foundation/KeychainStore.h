#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Generic-password items (service + account -> bytes). The desktop stand-in keeps
// them in one owner-only file under the home (folder 0700, file 0600).
namespace KeychainStore {
bool setItem(const QString &service, const QString &account, const QByteArray &data);
std::optional<QByteArray> item(const QString &service, const QString &account);
bool removeItem(const QString &service, const QString &account);
QString storePath();
}
