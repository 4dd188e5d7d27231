#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

class BXDateUtil
{
public:
    // Milliseconds since the previous call anywhere in the application (also in an
    // earlier run); the time of each call is kept under "timemsec".
    static float getTimeNowMsec();
    // "%02li:%02li:%02li" of the whole seconds (hours not capped).
    static QString stringFromTimeInterval(double seconds);
    static QString formateDate(const QDateTime &date, const QString &format);
    static QString dateAsString(const QDateTime &date, QLocale::FormatType dateStyle, QLocale::FormatType timeStyle);
    // Invalid QDateTime when the text does not match.
    static QDateTime parseDate(const QString &text, const QString &format);
    static QDateTime parseDate(const QString &text, QLocale::FormatType dateStyle);
    static QString localizedDateString(const QDateTime &date, const QLocale &locale);
    static QString localizedDateString(const QDateTime &date);
    static qint64 IntervalSinceNow(const QDateTime &date);
    static qint64 IntervalSinceNowMsec(const QDateTime &date);
    // Whole seconds by which start ("yyyy-MM-dd") lies after end; 0 when not later.
    // A text that does not parse counts as the start of 1970.
    static quint64 GetDateTimedifference(const QString &start, const QString &end);
};
