#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// Generic-password items (service + account -> bytes). The desktop stand-in keeps
// them in one owner-only file under the home (folder 0700, file 0600).
namespace KeychainStore {
// The largest item key (service and account) and item data kept, in characters and bytes. Items
// hold a device identifier (a UUID text: 81 bytes archived) or a short password, none near 1 KiB;
// a larger one was not written by us, and the identifier rides on every request's header. Setting
// one removes the item; one found in the file is dropped at its first reading.
constexpr qsizetype kMaxItemBytes = 1024;
bool setItem(const QString &service, const QString &account, const QByteArray &data);
std::optional<QByteArray> item(const QString &service, const QString &account);
bool removeItem(const QString &service, const QString &account);
QString storePath();
}
