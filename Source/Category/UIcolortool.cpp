/*
 * Turns six hexadecimal digits into an opaque colour, each pair scaled from 0–255 to 0–1; the two
 * public parsers differ in the prefixes they strip and the colour they give for bad input.
 */
#include "Source/Category/UIcolortool.h"

namespace {
// Reads hexadecimal digits from the start of a pair for as long as they last.
int readPair(const QString &pair)
{
    int v = 0;
    for (QChar c : pair) {
        // Only upper-case letters count, so callers upper-case first; a pair like "1G" reads as 1,
        // and one with a bad first digit as 0.
        const int d = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : (c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10 : -1);
        if (d < 0)
            break;
        v = v * 16 + d;
    }
    return v;
}

QColor fromSix(const QString &s)
{
    const float r = float(readPair(s.mid(0, 2))) / 255.0f;
    const float g = float(readPair(s.mid(2, 2))) / 255.0f;
    const float b = float(readPair(s.mid(4, 2))) / 255.0f;
    return QColor::fromRgbF(r, g, b, 1.0f);
}
}

QColor UIcolortool::colorWithHexString(const QString &text)
{
    QString s = text.trimmed().toUpper();
    // The length check comes before the "#" is dropped, so "#12345" passes here and fails the
    // exact check below.
    if (s.size() < 6)
        return QColor(Qt::white);
    if (s.startsWith(QLatin1Char('#')))
        s = s.mid(1);
    if (s.size() != 6)
        return QColor(Qt::white);
    return fromSix(s);
}

QColor BXColorUtil::colorWithHexString(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('#'));
    s = s.trimmed().toUpper();
    if (s.size() < 6)
        return QColor(Qt::black);
    if (s.startsWith(QLatin1String("0X")))
        s = s.mid(2);
    if (s.size() != 6)
        return QColor(Qt::black);
    return fromSix(s);
}
