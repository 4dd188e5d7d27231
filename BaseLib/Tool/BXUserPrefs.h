#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>

// Small shared checks and flags.
class BXUserPrefs
{
public:
    // One whole decimal number (optional sign), white space allowed around it; any size.
    static bool isPureInt(const QString &text);
    // The same for a decimal number with optional fraction and exponent.
    static bool isPureFloat(const QString &text);
    static void setHomeCloseAdLoaded(bool loaded);
    static bool finishHomeAdForPage(const QString &key);

    // Bounding size of the text in the font, wrapped within maxSize.
    QSizeF sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize) const;
};
