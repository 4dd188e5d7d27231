#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

// Reading the small binary settings files (user defaults, the group store, the keychain items)
// without trusting them: every length and count is checked against the bytes that are there
// before anything is allocated, so a damaged or hostile file never asks for more memory than
// its own size. A file that cannot be read, or that is larger than any settings file we write,
// is moved aside to "<name>.corrupt" and logged, so the next write starts afresh instead of
// silently replacing it.
namespace SettingsFile {

// The largest settings file either program reads. The largest we write is the standard defaults:
// two addresses and the home columns at the value cap (64 Ki characters, 128 KiB on disk each), a
// token of at most 4 Ki characters, a file path and a few dozen flags: under half a MiB, a few KB
// in real use. 1 MiB leaves twice that, reads in milliseconds, and keeps a file of tens of MB
// (each value under the value cap) from being read in full at every start of both programs.
constexpr qint64 kMaxFileBytes = 1 << 20;

enum class Result { Missing, Ok, Corrupt };

// A QVariantMap as QDataStream (Qt 6.4) writes it, holding only plain value kinds.
bool decodeVariantMap(const QByteArray &bytes, QVariantMap *out);
// A QMap<QString, QByteArray> as QDataStream (Qt 6.4) writes it.
bool decodeByteArrayMap(const QByteArray &bytes, QMap<QString, QByteArray> *out);

QByteArray encodeVariantMap(const QVariantMap &values);
QByteArray encodeByteArrayMap(const QMap<QString, QByteArray> &values);

// Reads and decodes `path`; a file that is there but cannot be read or decoded, or is larger than
// kMaxFileBytes on disk (checked before reading it), is moved aside and counts as Corrupt.
Result readVariantMap(const QString &path, QVariantMap *out);
Result readByteArrayMap(const QString &path, QMap<QString, QByteArray> *out);

// Moves a damaged file to "<path>.corrupt" (replacing an older one) and logs it.
void moveAside(const QString &path, const QString &why);

}
