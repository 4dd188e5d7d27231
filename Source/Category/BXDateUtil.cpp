/*
 * Date and time helpers over QDateTime and QLocale, plus a stopwatch whose last reading is kept in
 * UserDefaults so it carries across runs.
 */
#include "Source/Category/BXDateUtil.h"

#include "Platform/Foundation/UserDefaults.h"

#include <cmath>

float BXDateUtil::getTimeNowMsec()
{
    UserDefaults &d = UserDefaults::standard();
    // When nothing is stored yet, the value reads as 0, so the first call returns the whole time
    // since the epoch in ms.
    const double stored = d.stringForKey(QStringLiteral("timemsec")).toDouble();
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The reading is stored as text with six decimals and synced at once, so the next call
    // measures from this one.
    d.setObject(QString::asprintf("%f", now), QStringLiteral("timemsec"));
    d.synchronize();
    return float((now - stored) * 1000.0);
}

QString BXDateUtil::stringFromTimeInterval(double seconds)
{
    // Truncates toward zero and then splits, so 3725.9 s becomes 3725, which is 1 h, 2 min and 5
    // s, giving "01:02:05".
    const long ti = long(std::trunc(seconds));
    const long s = ti % 60;
    const long m = (ti / 60) % 60;
    const long h = ti / 3600;
    return QString::asprintf("%02li:%02li:%02li", h, m, s);
}

QString BXDateUtil::formateDate(const QDateTime &date, const QString &format)
{
    return QLocale().toString(date, format);
}

QString BXDateUtil::dateAsString(const QDateTime &date, QLocale::FormatType dateStyle, QLocale::FormatType timeStyle)
{
    const QLocale l;
    return l.toString(date.date(), dateStyle) + QLatin1Char(' ') + l.toString(date.time(), timeStyle);
}

QDateTime BXDateUtil::parseDate(const QString &text, const QString &format)
{
    return QDateTime::fromString(text, format);
}

QDateTime BXDateUtil::parseDate(const QString &text, QLocale::FormatType dateStyle)
{
    // A text that does not match the locale's format gives an invalid QDateTime, and a match
    // becomes local midnight of that day.
    const QDate d = QLocale().toDate(text, dateStyle);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QString BXDateUtil::localizedDateString(const QDateTime &date, const QLocale &locale)
{
    return locale.toString(date.date(), QLocale::LongFormat);
}

QString BXDateUtil::localizedDateString(const QDateTime &date) { return localizedDateString(date, QLocale::system()); }

// Returns the date's own seconds since the epoch, not a span measured from the present.
qint64 BXDateUtil::IntervalSinceNow(const QDateTime &date) { return date.toSecsSinceEpoch(); }

qint64 BXDateUtil::IntervalSinceNowMsec(const QDateTime &date) { return date.toMSecsSinceEpoch(); }

quint64 BXDateUtil::GetDateTimedifference(const QString &start, const QString &end)
{
    auto secs = [](const QString &t) -> qint64 {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.startOfDay().toSecsSinceEpoch() : 0;
    };
    const qint64 a = secs(start), b = secs(end);
    // The result is unsigned, so a start before the end gives 0; a start one day later gives 86400
    // when no clock change lies between.
    return a > b ? quint64(a - b) : 0;
}
