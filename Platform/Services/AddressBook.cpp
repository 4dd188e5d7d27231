#include "Platform/Services/AddressBook.h"

#include "Platform/Foundation/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <thread>

namespace AddressBook {

QString Person::name() const
{
    const QString n = lastName + firstName;
    return n.trimmed().isEmpty() ? formattedName.trimmed() : n;
}

namespace {
QString unescape(const QString &v)
{
    if (!v.contains(u'\\'))
        return v;
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == u'\\' && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Splits on unescaped semicolons.
QStringList components(const QString &v)
{
    QStringList parts;
    QString cur;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == u'\\' && i + 1 < v.size()) {
            cur += v[i];
            cur += v[++i];
        } else if (v[i] == u';') {
            parts << unescape(cur);
            cur.clear();
        } else {
            cur += v[i];
        }
    }
    parts << unescape(cur);
    return parts;
}
}

namespace {
bool isQuotedPrintable(const QByteArray &head)
{
    // "ENCODING=QUOTED-PRINTABLE" (version 2.1), or the bare "QUOTED-PRINTABLE" parameter.
    for (const QByteArray &param : head.split(';'))
        if (param.trimmed().toUpper().endsWith("QUOTED-PRINTABLE"))
            return true;
    return false;
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out += char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Logical lines of the file, still as bytes: a line break followed by a space or a tab
// continues the line (a fold may fall inside a character's UTF-8 bytes, so folds are
// joined before anything is decoded), and a quoted-printable line that ends in "=" goes on
// in the next line.
QList<QByteArray> logicalLines(const QByteArray &raw)
{
    QByteArray text = raw;
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    const QList<QByteArray> physical = text.split('\n');
    QList<QByteArray> lines;
    bool softBreak = false;
    for (const QByteArray &line : physical) {
        if (!lines.isEmpty() && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            lines.last() += line.mid(1);
        } else if (!lines.isEmpty() && softBreak) {
            lines.last() += line;
        } else {
            lines << line;
        }
        const QByteArray &cur = lines.last();
        const int colon = cur.indexOf(':');
        softBreak = colon > 0 && cur.endsWith('=') && isQuotedPrintable(cur.left(colon));
        if (softBreak)
            lines.last().chop(1);
    }
    return lines;
}
}

Result parse(const QByteArray &raw)
{
    Result r;
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty()) {
        // Read, but nothing in it: the screen says so instead of asking for access again.
        r.ok = true;
        r.error = QStringLiteral("通讯录文件是空的");
        return r;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0'))) {
        r.ok = true;
        r.error = QStringLiteral("通讯录文件是UTF-16编码，请导出为UTF-8编码的vCard文件");
        return r;
    }
    bool inCard = false;
    bool sawCard = false;
    Person p;
    for (const QByteArray &line : logicalLines(bytes)) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray headBytes = line.left(colon);
        QByteArray valueBytes = line.mid(colon + 1);
        if (isQuotedPrintable(headBytes))
            valueBytes = decodeQuotedPrintable(valueBytes);
        const QString head = QString::fromUtf8(headBytes);
        const QString value = QString::fromUtf8(valueBytes);
        QString name = head.section(u';', 0, 0).trimmed().toUpper();
        const int dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            name = name.mid(dot + 1); // "item1.TEL"
        if (name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = sawCard = true;
            p = Person();
        } else if (name == QLatin1String("END") && inCard) {
            r.people << p;
            inCard = false;
        } else if (!inCard) {
            continue;
        } else if (name == QLatin1String("N")) {
            const QStringList c = components(value);
            p.lastName = c.value(0).trimmed();
            p.firstName = c.value(1).trimmed();
        } else if (name == QLatin1String("FN")) {
            p.formattedName = unescape(value);
        } else if (name == QLatin1String("TEL")) {
            p.phones << unescape(value);
        }
    }
    r.ok = sawCard;
    if (!sawCard)
        r.error = QStringLiteral("not a vCard file");
    return r;
}

Result readFile(const QString &path)
{
    Result r;
    if (path.isEmpty()) {
        r.error = QStringLiteral("no file chosen");
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    // An address book beyond 64 MiB is not a phone's export.
    if (f.size() > 64ll * 1024 * 1024) {
        r.error = QStringLiteral("file too large");
        return r;
    }
    return parse(f.readAll());
}

QString cleanNumber(const QString &raw)
{
    QString n = raw.trimmed();
    if (n.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        n = n.mid(4);
    n.remove(u'-');
    n.remove(QStringLiteral("+86"));
    n.remove(u'(');
    n.remove(u')');
    n.remove(u'\r');
    n.remove(u'\n');
    n.remove(u' ');
    return n;
}

QList<Entry> entries(const QList<Person> &people)
{
    QList<Entry> out;
    for (const Person &p : people) {
        const QString name = p.name();
        if (name.isEmpty())
            continue;
        for (const QString &raw : p.phones) {
            const QString n = cleanNumber(raw);
            if (!n.isEmpty())
                out.append({name, n});
        }
    }
    return out;
}

Reader::Reader(QObject *parent)
    : QObject(parent)
{
}

Reader::~Reader() = default;

void Reader::read(const QString &path, Done done)
{
    const int generation = ++m_generation;
    QPointer<Reader> self(this);
    std::thread([self, generation, path, done = std::move(done)]() mutable {
        const Result r = readFile(path);
        QList<Entry> list = r.ok ? entries(r.people) : QList<Entry>();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, ok = r.ok, error = r.error, list = std::move(list), done = std::move(done)]() {
                if (!self || self->m_generation != generation)
                    return; // gone, or overtaken by a newer reading
                BXLog(ok ? QStringLiteral("address book read: %1 entries").arg(list.size())
                         : QStringLiteral("address book unreadable"));
                done(ok, error, list);
            },
            Qt::QueuedConnection);
    }).detach();
}
}
