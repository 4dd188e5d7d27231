/*
 * Turns what the share program was handed into one link to post, or a refusal. The command-line
 * parser builds an ordered list of items: addresses, texts, and text files read here while
 * parsing. findLink picks the link from those items, and refusalText gives the user-facing message
 * for a refusal. The group-state reader fetches the launch address, token and active flag from the
 * application-group store, and baseUrl checks that launch address with its own stricter parse.
 */
#include "ShareExtension/QVShareIntake.h"

#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Source/Shared/QVLinkText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

// None yields an empty string; the final return is reached only for a value outside the enum.
QString QVShareLink::refusalText() const
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::NoUrl:
        return QStringLiteral("没有发现URL");
    case Refusal::NoLink:
        return QStringLiteral("项目中没有发现链接");
    case Refusal::BadUrl:
        return QStringLiteral("该URL不合法");
    case Refusal::Unsupported:
        return QStringLiteral("暂不支持该类型发布到荟页");
    }
    return QString();
}

namespace QVShareIntake {

bool isWebUrl(const QString &text)
{
    if (text.isEmpty())
        return false;
    // QUrl's default tolerant parsing would accept a space by percent-encoding it, so whitespace
    // and control characters are refused before parsing.
    for (QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const QUrl url(text);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

QString linkRun(const QString &text)
{
    const qsizetype start = text.indexOf(QLatin1String("http"));
    if (start < 0)
        return QString();
    // A link in a Chinese text ends where the text goes on: at a space, or at a character
    // that cannot stand in a link (full-width punctuation such as "，。）】").
    return text.mid(start, QVLinkText::linkEnd(text, start) - start);
}

QVShareLink findLink(const QList<QVShareItem> &items)
{
    QVShareLink out;
    // The first Url item decides even when it is bad, so a later good address is never tried.
    for (const QVShareItem &item : items) {
        if (item.kind != QVShareItem::Kind::Url)
            continue;
        // An address handed as a link is taken only when it is a web address: a file or
        // script address is no article.
        const QString link = item.value.trimmed();
        if (isWebUrl(link))
            out.link = QVLinkText::encoded(link);
        else
            out.refusal = QVShareLink::Refusal::BadUrl;
        return out;
    }
    // Reached only when there is no Url item; only the first Text item decides, and Unsupported
    // items are skipped in both loops, so an empty list or one of only such items ends as
    // Unsupported.
    for (const QVShareItem &item : items) {
        if (item.kind != QVShareItem::Kind::Text)
            continue;
        // A missing text (standard input with no reader) and an empty one both give NoUrl; a text
        // without "http" gives NoLink.
        if (item.missing || item.value.isEmpty()) {
            out.refusal = QVShareLink::Refusal::NoUrl;
        } else if (!item.value.contains(QLatin1String("http"))) {
            out.refusal = QVShareLink::Refusal::NoLink;
        } else {
            // Words after the link do not spoil it.
            const QString run = linkRun(item.value);
            if (isWebUrl(run))
                out.link = QVLinkText::encoded(run);
            else
                out.refusal = QVShareLink::Refusal::BadUrl;
        }
        return out;
    }
    out.refusal = QVShareLink::Refusal::Unsupported;
    return out;
}

QVShareItem readTextFile(const QString &path)
{
    // 1 MiB, that is 1048576 bytes.
    constexpr qint64 kMaxBytes = 1024 * 1024;
    const QFileInfo info(path);
    // The size is checked before opening, so a large file is never read.
    if (!info.isFile() || info.size() > kMaxBytes)
        return QVShareItem::unsupported(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QVShareItem::unsupported(path);
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = f.read(kMaxBytes + 1);
    // A NUL byte is taken as binary content.
    if (bytes.size() > kMaxBytes || bytes.contains('\0'))
        return QVShareItem::unsupported(path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Decoding is strict: any invalid UTF-8 sequence makes the item unsupported instead of being
    // replaced.
    if (utf8.hasError())
        return QVShareItem::unsupported(path);
    return QVShareItem::text(text);
}

}

bool QVShareCommandLine::parse(const QStringList &args, QVShareCommandLine *out, QString *error,
                               const std::function<QString()> &readStdin)
{
    // Results build up in a local copy and reach *out only on success, so a failed parse leaves
    // *out as it was.
    QVShareCommandLine cmd;
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Takes "--text=abc" or "--text abc". The second form advances i and consumes the next
        // argument even when it starts with "-", so ["--text", "-v"] gives the text "-v".
        auto valueOf = [&](const QString &name, QString *value) -> bool {
            if (a.startsWith(name + QLatin1Char('='))) {
                *value = a.mid(name.size() + 1);
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *value = args.at(++i);
            return true;
        };
        // After "--" every argument is positional, so a later "-" becomes an address item "-"
        // rather than standard input.
        const bool isOption = !optionsEnded && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-");
        if (!isOption) {
            if (!optionsEnded && a == QLatin1String("-")) {
                if (readStdin) {
                    const QString text = readStdin();
                    QVShareItem item = QVShareItem::text(text);
                    cmd.items << item;
                } else {
                    // Without a reader, "-" adds a missing text, which findLink turns into NoUrl.
                    QVShareItem item = QVShareItem::text(QString());
                    item.missing = true;
                    cmd.items << item;
                }
            } else {
                cmd.items << QVShareItem::url(a);
            }
            continue;
        }
        // Only the part before the first '=' names the option, so "--text=a=b" gives name "--text"
        // and value "a=b".
        const QString name = a.section(QLatin1Char('='), 0, 0);
        QString value;
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            cmd.help = true;
        } else if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            cmd.version = true;
        } else if (name == QLatin1String("--text")) {
            if (!valueOf(name, &value))
                return fail(QStringLiteral("--text needs a text"));
            cmd.items << QVShareItem::text(value);
        } else if (name == QLatin1String("--text-file")) {
            if (!valueOf(name, &value))
                return fail(QStringLiteral("--text-file needs a file"));
            cmd.items << QVShareIntake::readTextFile(value);
        } else if (name == QLatin1String("--screen")) {
            // The size is consumed here but neither stored nor checked.
            if (!valueOf(name, &value))
                return fail(QStringLiteral("--screen needs a size such as 375x667"));
        } else if (name == QLatin1String("--screenshot")) {
            if (!valueOf(name, &value))
                return fail(QStringLiteral("--screenshot needs a file"));
            cmd.screenshot = value;
        } else if (a == QLatin1String("--startup-trace")) {
            cmd.trace = true;
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a));
        }
    }
    *out = cmd;
    return true;
}

QString QVShareCommandLine::usage()
{
    return QStringLiteral("Usage: sendToQuiv [--screen WxH] URL... | --text TEXT | - | --text-file FILE\n"
                          "Adds a web link to one of your Quiv magazines.\n"
                          "  URL              an http or https address to add\n"
                          "  --text TEXT      a text that holds a link\n"
                          "  -                the text on standard input\n"
                          "  --text-file FILE a text file that holds a link\n"
                          "  --screen WxH     sheet size: 320x480, 320x568, 375x667 or 414x736\n"
                          "Exit status: 0 the link was added; 1 it was not; 2 no display or a bad option;\n"
                          "4 it was sent but no answer came, so it may have been added.\n");
}

QVShareGroupState QVShareGroupState::read()
{
    // Each call reads the store again, so later changes by the main app are seen.
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    QVShareGroupState s;
    s.launchURL = group.stringForKey(QStringLiteral("Main_Launch_URL"));
    s.token = group.stringForKey(QStringLiteral("User_Token_String"));
    s.active = group.boolForKey(QStringLiteral("User_Active_State"));
    return s;
}

QUrl QVShareGroupState::baseUrl() const
{
    // StrictMode refuses a malformed address instead of repairing it; the returned empty QUrl
    // marks a launch address that cannot be used.
    const QUrl url(launchURL.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}
