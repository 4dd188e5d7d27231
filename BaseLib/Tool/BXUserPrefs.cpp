/*
 * Text checks that walk a string with a position index through small skip helpers, plus thin
 * wrappers over the standard user defaults and font metrics. Both checks share one shape: optional
 * leading space and sign, runs of digits, trailing space, and the whole text must be used up for a
 * true result.
 */
#include "BaseLib/Tool/BXUserPrefs.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QFontMetricsF>

namespace {

// Only '0' to '9'. QChar::isDigit would also let other scripts' digits through, which these checks
// turn away.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Skips white space from i; returns the new position.
qsizetype skipSpace(const QString &t, qsizetype i)
{
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    return i;
}

qsizetype skipDigits(const QString &t, qsizetype i)
{
    while (i < t.size() && isAsciiDigit(t.at(i)))
        ++i;
    return i;
}

}

bool BXUserPrefs::isPureInt(const QString &text)
{
    qsizetype i = skipSpace(text, 0);
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    const qsizetype digitsFrom = i;
    i = skipDigits(text, i);
    // With no digits after the optional sign, "+", "-" and blank text are not integers.
    if (i == digitsFrom)
        return false;
    return skipSpace(text, i) == text.size();
}

bool BXUserPrefs::isPureFloat(const QString &text)
{
    qsizetype i = skipSpace(text, 0);
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    const qsizetype intFrom = i;
    i = skipDigits(text, i);
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while a lone
    // "." fails: for ".5", 0 integer digits plus 1 fraction digit gives 1.
    qsizetype digits = i - intFrom;
    if (i < text.size() && text.at(i) == u'.') {
        const qsizetype fracFrom = ++i;
        i = skipDigits(text, i);
        digits += i - fracFrom;
    }
    if (digits == 0)
        return false;
    // An exponent needs at least one digit of its own: "1e" and "1e+" fail, "1e5" and "2.5E-3"
    // pass.
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        const qsizetype expFrom = j;
        j = skipDigits(text, j);
        if (j == expFrom)
            return false;
        i = j;
    }
    return skipSpace(text, i) == text.size();
}

void BXUserPrefs::setHomeCloseAdLoaded(bool loaded)
{
    UserDefaults &d = UserDefaults::standard();
    d.setBool(loaded, QStringLiteral("home_close_ad"));
    d.synchronize();
}

bool BXUserPrefs::finishHomeAdForPage(const QString &key)
{
    return UserDefaults::standard().boolForKey(key);
}

QSizeF BXUserPrefs::sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize) const
{
    const QFontMetricsF metrics(font);
    // Only the size of the wrapped bounding rectangle is returned, so the origin at (0,0) has no
    // effect on the result.
    return metrics.boundingRect(QRectF(QPointF(0, 0), maxSize), Qt::TextWordWrap, text).size();
}
