/*
 * Finds where a link copied out of running text stops, and rewrites a link in ASCII for sending.
 * linkEnd walks forward while isLinkCharacter holds, judging a surrogate pair by the one code
 * point it forms. encoded returns an all-ASCII link unchanged; otherwise it turns the host's name
 * into ACE with QUrl::toAce and writes every other non-ASCII character as percent escapes of its
 * UTF-8 bytes.
 */
#include "Source/Shared/QVLinkText.h"

#include <QUrl>

#include <algorithm>

namespace QVLinkText {

bool isLinkCharacter(QChar c)
{
    static const QString ascii = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
    // ASCII passes only when it is in the set above, so a space, a tab, a quote or "<" ends a
    // link.
    if (c.unicode() < 0x80)
        return ascii.contains(c);
    // A lone surrogate passes here, but linkEnd stops at any surrogate that is not a high half
    // followed by a low half.
    if (c.isSurrogate())
        return true; // a pair stands for one character outside the BMP; it is judged whole below
    return c.isLetterOrNumber() || c.isMark();
}

qsizetype linkEnd(const QString &text, qsizetype start)
{
    // A negative start counts as 0; a start at or past the end comes back as given.
    qsizetype i = std::max<qsizetype>(start, 0);
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (!(QChar::isLetterOrNumber(u) || QChar::isMark(u)))
                break;
            i += 2;
            continue;
        }
        // A lone surrogate, or a high half at the very end, ends the run.
        if (c.isSurrogate() || !isLinkCharacter(c))
            break;
        ++i;
    }
    return i;
}

QString encoded(const QString &link)
{
    bool ascii = true;
    for (QChar c : link)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return link;
    // The host runs from after "//" to the first "/", "?" or "#".
    const qsizetype scheme = link.indexOf(QLatin1String("://"));
    // Without "://" there is no host, and the whole link is escaped character by character.
    qsizetype hostStart = scheme < 0 ? -1 : scheme + 3;
    qsizetype hostEnd = hostStart;
    if (hostStart >= 0) {
        while (hostEnd < link.size() && !QStringLiteral("/?#").contains(link.at(hostEnd)))
            ++hostEnd;
    }
    QString out;
    out.reserve(link.size() * 3);
    qsizetype i = 0;
    while (i < link.size()) {
        if (i == hostStart && hostEnd > hostStart) {
            QString host = link.mid(hostStart, hostEnd - hostStart);
            // The user and port stay as written; only the name goes to ACE.
            const qsizetype at = host.lastIndexOf(u'@');
            const QString user = at >= 0 ? host.left(at) : QString();
            QString name = at >= 0 ? host.mid(at + 1) : host;
            QString port;
            const qsizetype colon = name.lastIndexOf(u':');
            // A name in brackets is an IPv6 literal, and its colons stay in the name rather than
            // being read as a port.
            if (colon >= 0 && !name.startsWith(u'[')) {
                port = name.mid(colon);
                name = name.left(colon);
            }
            // toAce gives an empty result when it cannot convert, and then the name is kept as
            // written.
            const QByteArray ace = QUrl::toAce(name);
            if (at >= 0)
                out += QString::fromUtf8(QUrl::toPercentEncoding(user, "!$&'()*+,;=:%")) + QLatin1Char('@');
            out += (ace.isEmpty() ? name : QString::fromLatin1(ace)) + port;
            i = hostEnd;
            continue;
        }
        const QChar c = link.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            ++i;
            continue;
        }
        // A pair is encoded as one character, for example "é" becomes "%C3%A9".
        const qsizetype n = c.isHighSurrogate() && i + 1 < link.size() ? 2 : 1;
        for (char b : link.mid(i, n).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
        i += n;
    }
    return out;
}
}
