/*
 * Declares the word-wrapping text measurers: a width for a fixed height, and a height for a fixed
 * width by point size or by full font.
 */
#pragma once
#include <QFont>
#include <QString>

// Text measuring with word wrapping, unrounded.
namespace SizeCalculate {
double sc_calculateWidthInFontSize(const QString &text, double fontSize, double stableHeight);
double sc_calculateHeightInFontSize(const QString &text, double fontSize, double stableWidth);
double sc_calculateHeightInFont(const QString &text, const QFont &font, double stableWidth);
}
