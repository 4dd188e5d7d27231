#include "Platform/Services/AddressBook.h"

#include "Platform/Foundation/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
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
// The colon that ends a property's name and parameters: the first one outside a quoted
// parameter value (TEL;TYPE="A,B:C":…). When a quote never closes, the first colon.
int valueColon(const QByteArray &line)
{
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return line.indexOf(':');
}

// What the reader needs of a property's name and parameters.
struct Head {
    QByteArray name; // upper case, without its group ("item1.TEL" is TEL)
    QByteArray charset;
    bool quotedPrintable = false;
};

Head parseHead(const QByteArray &head)
{
    QList<QByteArray> parts;
    QByteArray cur;
    bool quoted = false;
    for (char c : head) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    Head h;
    h.name = parts.first().trimmed().toUpper();
    const int dot = h.name.lastIndexOf('.');
    if (dot >= 0)
        h.name = h.name.mid(dot + 1);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const int eq = param.indexOf('=');
        const QByteArray key = eq < 0 ? QByteArray() : param.left(eq).trimmed().toUpper();
        QByteArray value = (eq < 0 ? param : param.mid(eq + 1)).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        // "ENCODING=QUOTED-PRINTABLE" (version 2.1), or the bare "QUOTED-PRINTABLE" parameter.
        if ((key.isEmpty() || key == "ENCODING") && value.toUpper() == "QUOTED-PRINTABLE")
            h.quotedPrintable = true;
        else if (key == "CHARSET")
            h.charset = value;
    }
    return h;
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
// continues the line (a fold may fall inside a character's bytes, so folds are joined
// before anything is decoded), and a quoted-printable line that ends in "=" goes on in
// the next line.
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
        softBreak = false;
        if (cur.endsWith('=')) {
            const int colon = valueColon(cur);
            softBreak = colon > 0 && parseHead(cur.left(colon)).quotedPrintable;
        }
        if (softBreak)
            lines.last().chop(1);
    }
    return lines;
}

// UTF-16 or UTF-32: by a byte-order mark, or by the zero bytes of the first character
// (a vCard begins with ASCII).
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray &b)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(b);
    if (bom && *bom != QStringConverter::Utf8)
        return bom;
    if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] != 0)
        return QStringConverter::Utf32BE;
    if (b.size() >= 4 && b[0] != 0 && b[1] == 0 && b[2] == 0 && b[3] == 0)
        return QStringConverter::Utf32LE;
    if (b.size() >= 2 && b[0] == 0 && b[1] != 0)
        return QStringConverter::Utf16BE;
    if (b.size() >= 2 && b[0] != 0 && b[1] == 0)
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

// Reads values by their CHARSET: its bytes in the encoding that names, else (or when they are
// not that encoding) UTF-8; nothing when neither reads them without a fault. One converter per
// encoding serves the whole file.
class ValueDecoder
{
public:
    std::optional<QString> decode(const QByteArray &bytes, QByteArray charset)
    {
        charset = charset.trimmed().toUpper();
        // Exporters write GB2312 for text that uses the whole of GBK; GB18030 holds both.
        if (charset == "GB2312" || charset == "GBK" || charset == "CP936")
            charset = "GB18030";
        if (!charset.isEmpty() && charset != "UTF-8" && charset != "UTF8") {
            std::unique_ptr<QStringDecoder> &named = m_named[charset];
            if (!named) // made in place: a moved converter of ICU no longer reports faults
                named = std::make_unique<QStringDecoder>(charset.constData(), QStringConverter::Flag::Stateless);
            if (std::optional<QString> text = run(*named, bytes))
                return text;
        }
        return run(m_utf8, bytes);
    }

private:
    static std::optional<QString> run(QStringDecoder &d, const QByteArray &bytes)
    {
        if (!d.isValid())
            return std::nullopt;
        d.resetState();
        QString text = d.decode(bytes);
        if (d.hasError())
            return std::nullopt;
        return text;
    }
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::map<QByteArray, std::unique_ptr<QStringDecoder>> m_named;
};

const char *const kEmpty = "通讯录文件是空的";
const char *const kNotVCard = "这个文件不是vCard通讯录";
const char *const kUndecodable = "无法识别通讯录文件的文字编码";
}

Result parse(const QByteArray &raw)
{
    Result r;
    QByteArray bytes = raw;
    // Text in UTF-16 or UTF-32 is read as UTF-8 from here on; its values are then UTF-8
    // whatever CHARSET says, except those still quoted-printable.
    const std::optional<QStringConverter::Encoding> wide = wideEncoding(bytes);
    if (wide) {
        QStringDecoder decoder(*wide, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) {
            r.error = QString::fromUtf8(kUndecodable);
            return r;
        }
        bytes = text.toUtf8();
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty()) {
        // Read, but nothing in it: the screen says so instead of asking for access again.
        r.ok = true;
        r.error = QString::fromUtf8(kEmpty);
        return r;
    }
    struct Card {
        Person person;
        bool closed = false;
        bool undecodable = false;
    };
    QList<Card> cards; // in the order they begin, a nested card after the one around it
    QList<qsizetype> open; // the cards begun and not yet ended, innermost last
    bool sawCard = false;
    ValueDecoder decoder;
    for (const QByteArray &line : logicalLines(bytes)) {
        const int colon = valueColon(line);
        if (colon <= 0)
            continue;
        const Head head = parseHead(line.left(colon));
        const bool begin = head.name == "BEGIN", end = head.name == "END";
        if (!begin && !end && (open.isEmpty() || (head.name != "N" && head.name != "FN" && head.name != "TEL")))
            continue; // photos, notes and the rest are not read
        QByteArray valueBytes = line.mid(colon + 1);
        const bool vcard = (begin || end) && valueBytes.trimmed().toUpper() == "VCARD";
        if (begin) {
            if (vcard) {
                sawCard = true;
                open << cards.size();
                cards << Card();
            }
            continue;
        }
        if (end) {
            if (vcard && !open.isEmpty())
                cards[open.takeLast()].closed = true;
            continue;
        }
        Card &card = cards[open.last()];
        if (head.quotedPrintable)
            valueBytes = decodeQuotedPrintable(valueBytes);
        const std::optional<QString> value = decoder.decode(valueBytes, wide && !head.quotedPrintable ? QByteArray() : head.charset);
        if (!value) {
            card.undecodable = true; // left out whole rather than uploaded garbled
            continue;
        }
        Person &p = card.person;
        if (head.name == "N") {
            const QStringList c = components(*value);
            p.lastName = c.value(0).trimmed();
            p.firstName = c.value(1).trimmed();
        } else if (head.name == "FN") {
            p.formattedName = unescape(*value);
        } else {
            p.phones << unescape(*value);
        }
    }
    for (const Card &card : std::as_const(cards)) {
        if (!card.closed)
            continue; // cut off before its end
        if (card.undecodable)
            ++r.skipped;
        else
            r.people << card.person;
    }
    r.ok = sawCard;
    if (!sawCard)
        r.error = QString::fromUtf8(kNotVCard);
    else if (r.people.isEmpty() && r.skipped > 0)
        r.error = QString::fromUtf8(kUndecodable);
    return r;
}

Result readFile(const QString &path)
{
    Result r;
    if (path.isEmpty()) {
        r.error = QStringLiteral("未选择通讯录文件");
        return r;
    }
    QFile f(path);
    if (!f.exists()) {
        r.error = QStringLiteral("找不到通讯录文件");
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开通讯录文件");
        return r;
    }
    // An address book beyond 64 MiB is not a phone's export.
    if (f.size() > 64ll * 1024 * 1024) {
        r.error = QStringLiteral("文件超过64 MB，不是通讯录");
        return r;
    }
    return parse(f.readAll());
}

namespace {
// The number in a TEL value: full-width digits and signs as ASCII, a "tel:" address without
// its scheme and parameters.
QString numberText(const QString &raw)
{
    QString n = raw.trimmed();
    if (std::any_of(n.cbegin(), n.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        n = n.normalized(QString::NormalizationForm_KC).trimmed();
    if (n.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        n = n.mid(4).section(u';', 0, 0);
    return n;
}
}

bool isPhoneNumber(const QString &raw)
{
    QString n = numberText(raw);
    // An extension at the end: "x12", "ext 12", "ext. 12", ";ext=12".
    static const QRegularExpression extension(QStringLiteral("(?:;?ext[.=]?|x)\\s*\\d+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    n.remove(extension);
    int digits = 0;
    for (const QChar c : std::as_const(n)) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (!QStringView(u" \t\r\n+-./()*#,;pPwW").contains(c)) // pause and wait of a dial string
            return false;
    }
    return digits > 0;
}

QString cleanNumber(const QString &raw)
{
    QString n = numberText(raw);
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
            if (!isPhoneNumber(raw))
                continue;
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
