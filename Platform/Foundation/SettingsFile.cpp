/*
 * Reads and writes settings maps as QDataStream bytes in the Qt 6.4 format and refuses files that
 * look damaged. Each decode first walks the raw bytes with Walker, which checks every length and
 * element count against the bytes left and accepts only the listed value kinds. Only then does
 * QDataStream build the map, and the decode also fails unless the whole input was consumed.
 * readVariantMap and readByteArrayMap load the file through readBytes, which caps its size, and
 * rename a damaged file to "<name>.corrupt", keeping one such copy.
 */
#include "Platform/Foundation/SettingsFile.h"

#include "Platform/Foundation/DebugLog.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QtEndian>

namespace {

// Walks the stream format without building anything, checking each length against what is left.
class Walker
{
public:
    // Every read goes through skip, so m_p never moves past the end of the buffer.
    explicit Walker(const QByteArray &b) : m_p(b.constData()), m_left(b.size()) {}

    bool atEnd() const { return m_left == 0; }

    bool skip(qint64 n)
    {
        // A negative or over-long length fails instead of moving the pointer.
        if (n < 0 || n > m_left)
            return false;
        m_p += n;
        m_left -= n;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (m_left < 4)
            return false;
        *v = qFromBigEndian<quint32>(m_p);
        return skip(4);
    }
    bool u8(quint8 *v)
    {
        if (m_left < 1)
            return false;
        *v = quint8(*m_p);
        return skip(1);
    }
    // QString and QByteArray: a 32-bit byte count, 0xffffffff for a null one.
    bool string()
    {
        quint32 n = 0;
        if (!u32(&n))
            return false;
        if (n == 0xffffffffu)
            return true;
        // QString is stored as UTF-16, so an odd byte count cannot be valid text.
        if (n & 1u)
            return false;
        return skip(n);
    }
    bool bytes()
    {
        quint32 n = 0;
        if (!u32(&n))
            return false;
        // Unlike strings, any byte count is allowed; 0xffffffff is a null array with no bytes
        // after it.
        return n == 0xffffffffu || skip(n);
    }
    // A count of elements each taking at least `minSize` bytes.
    bool count(quint32 *n, qint64 minSize)
    {
        if (!u32(n))
            return false;
        // Rejects a count whose smallest encoding already exceeds what is left: for example, 1000
        // list elements at 5 bytes each need 5000 bytes, so a 100-byte remainder fails before any
        // loop runs.
        return qint64(*n) * minSize <= m_left;
    }

    bool variant(int depth)
    {
        // The depth limit keeps deeply nested lists and maps from exhausting the stack.
        if (depth > 32)
            return false;
        quint32 type = 0;
        quint8 isNull = 0;
        // Each variant begins with a 32-bit type id and a null-flag byte; the flag is read but
        // does not change how much follows.
        if (!u32(&type) || !u8(&isNull))
            return false;
        switch (int(type)) {
        // These kinds carry no payload.
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return true;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return skip(1);
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::QChar:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: // written at double precision
        case QMetaType::QDate:
            return skip(8);
        case QMetaType::QDateTime: {
            quint8 spec = 0;
            // Skips 12 bytes of date and time, then reads a time-spec byte; an offset spec carries
            // 4 more bytes.
            if (!skip(12) || !u8(&spec))
                return false;
            if (spec == Qt::OffsetFromUTC)
                return skip(4);
            // Specs above OffsetFromUTC, such as Qt::TimeZone, are rejected; the lower specs carry
            // nothing more.
            return spec <= Qt::OffsetFromUTC;
        }
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
        case QMetaType::QUrl: // written as its encoded bytes
            return bytes();
        case QMetaType::QStringList: {
            quint32 n = 0;
            // Each string takes at least its 4-byte length.
            if (!count(&n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!string())
                    return false;
            return true;
        }
        case QMetaType::QVariantList: {
            quint32 n = 0;
            // Each variant takes at least a 4-byte type and a 1-byte flag.
            if (!count(&n, 5))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!variant(depth + 1))
                    return false;
            return true;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            // A hash and a map both stream as a count followed by key–value pairs, so one walk
            // serves both.
            return variantMap(depth + 1);
        default:
            // Kinds the application never stores are taken as damage.
            return false;
        }
    }
    bool variantMap(int depth)
    {
        quint32 n = 0;
        // Each entry takes at least 9 bytes: a 4-byte key length plus a 5-byte variant header.
        if (!count(&n, 9))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!string() || !variant(depth))
                return false;
        return true;
    }
    bool byteArrayMap()
    {
        quint32 n = 0;
        // Each entry takes at least 8 bytes: two 4-byte lengths.
        if (!count(&n, 8))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!string() || !bytes())
                return false;
        return true;
    }

private:
    const char *m_p;
    qint64 m_left;
};

// Runs only after Walker has accepted the layout; a stream error or unread trailing bytes still
// fail, and *out is left untouched on failure.
template<class Map>
bool decodeChecked(const QByteArray &bytes, Map *out)
{
    QDataStream in(bytes);
    // Must match the version the encoders below use.
    in.setVersion(QDataStream::Qt_6_4);
    Map values;
    in >> values;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    *out = values;
    return true;
}

// Reads at most the file's own size, whatever it claims inside, and nothing of a file larger than
// any settings file: `why` says what was wrong with one that is not read.
SettingsFile::Result readBytes(const QString &path, QByteArray *bytes, QString *why)
{
    QFileInfo info(path);
    // A missing file is not treated as damage, so nothing is moved aside.
    if (!info.exists())
        return SettingsFile::Result::Missing;
    if (!info.isFile()) {
        // Not a file (a folder in its place): nothing to read, nothing to move.
        BXLog(QStringLiteral("settings file is not a file: %1").arg(info.fileName()));
        return SettingsFile::Result::Missing;
    }
    *why = QStringLiteral("cannot be read");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return SettingsFile::Result::Corrupt;
    // The size of the open file, so one that grew since it was looked at is not read either.
    const qint64 size = f.size();
    if (size > SettingsFile::kMaxFileBytes) {
        // Every value in it is lost, a stored token too: say so, without any of them.
        *why = QStringLiteral("is %1 bytes, larger than any settings file (%2); none of its values is used, "
                              "a stored token neither")
                   .arg(size)
                   .arg(SettingsFile::kMaxFileBytes);
        return SettingsFile::Result::Corrupt;
    }
    *bytes = f.read(size);
    // A short read, such as from a file truncated while being read, counts as damage.
    if (bytes->size() != size)
        return SettingsFile::Result::Corrupt;
    return SettingsFile::Result::Ok;
}

}

namespace SettingsFile {

bool decodeVariantMap(const QByteArray &bytes, QVariantMap *out)
{
    Walker w(bytes);
    // Walker must accept the whole buffer before QDataStream sees it, so a damaged count is
    // rejected before any map is built.
    if (!w.variantMap(0) || !w.atEnd())
        return false;
    return decodeChecked(bytes, out);
}

bool decodeByteArrayMap(const QByteArray &bytes, QMap<QString, QByteArray> *out)
{
    Walker w(bytes);
    if (!w.byteArrayMap() || !w.atEnd())
        return false;
    return decodeChecked(bytes, out);
}

QByteArray encodeVariantMap(const QVariantMap &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << values;
    return bytes;
}

QByteArray encodeByteArrayMap(const QMap<QString, QByteArray> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << values;
    return bytes;
}

void moveAside(const QString &path, const QString &why)
{
    const QString aside = path + QStringLiteral(".corrupt");
    // Only the latest damaged copy is kept: an earlier .corrupt file is removed first, because
    // QFile::rename does not overwrite.
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    BXLog(QStringLiteral("settings file %1 %2; %3").arg(QFileInfo(path).fileName(), why,
                                                          moved ? QStringLiteral("moved aside, starting afresh")
                                                                : QStringLiteral("could not be moved aside")));
}

Result readVariantMap(const QString &path, QVariantMap *out)
{
    QByteArray bytes;
    QString why;
    Result r = readBytes(path, &bytes, &why);
    // When decoding fails after a good read, the logged reason is the "cannot be read" that
    // readBytes set.
    if (r == Result::Ok && !decodeVariantMap(bytes, out))
        r = Result::Corrupt;
    if (r == Result::Corrupt)
        moveAside(path, why);
    return r;
}

Result readByteArrayMap(const QString &path, QMap<QString, QByteArray> *out)
{
    QByteArray bytes;
    QString why;
    // Follows the same flow as readVariantMap, for maps of byte arrays.
    Result r = readBytes(path, &bytes, &why);
    if (r == Result::Ok && !decodeByteArrayMap(bytes, out))
        r = Result::Corrupt;
    if (r == Result::Corrupt)
        moveAside(path, why);
    return r;
}

}
