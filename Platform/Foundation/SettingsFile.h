#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

// Reading the small binary settings files (user defaults, the group store, the keychain items)
// without trusting them: every length and count is checked against the bytes that are there
// before anything is allocated, so a damaged or hostile file never asks for more memory than
// its own size. A file that cannot be read is moved aside to "<name>.corrupt" and logged, so
// the next write starts afresh instead of silently replacing it.
namespace SettingsFile {

enum class Result { Missing, Ok, Corrupt };

// A QVariantMap as QDataStream (Qt 6.4) writes it, holding only plain value kinds.
bool decodeVariantMap(const QByteArray &bytes, QVariantMap *out);
// A QMap<QString, QByteArray> as QDataStream (Qt 6.4) writes it.
bool decodeByteArrayMap(const QByteArray &bytes, QMap<QString, QByteArray> *out);

QByteArray encodeVariantMap(const QVariantMap &values);
QByteArray encodeByteArrayMap(const QMap<QString, QByteArray> &values);

// Reads and decodes `path`; a file that is there but cannot be read or decoded is moved aside.
Result readVariantMap(const QString &path, QVariantMap *out);
Result readByteArrayMap(const QString &path, QMap<QString, QByteArray> *out);

// Moves a damaged file to "<path>.corrupt" (replacing an older one) and logs it.
void moveAside(const QString &path, const QString &why);

}
