/*
 * Measures how much room a string needs when laid out with word wrapping in a font, fixing one
 * dimension and letting the other grow; results are unrounded.
 */
#include "Source/Category/NSStringSizeCalculate.h"

#include "Platform/UI/UIImage.h"

#include <QFontMetricsF>
#include <limits>

namespace SizeCalculate {

double sc_calculateWidthInFontSize(const QString &text, double fontSize, double stableHeight)
{
    // With float's largest value as the width, lines break only at the text's own line breaks, and
    // the width returned is that of the widest line.
    const double big = std::numeric_limits<float>::max();
    return QFontMetricsF(UIFont::systemFont(fontSize))
        .boundingRect(QRectF(0, 0, big, stableHeight), Qt::TextWordWrap, text)
        .width();
}

double sc_calculateHeightInFontSize(const QString &text, double fontSize, double stableWidth)
{
    return sc_calculateHeightInFont(text, UIFont::systemFont(fontSize), stableWidth);
}

double sc_calculateHeightInFont(const QString &text, const QFont &font, double stableWidth)
{
    const double big = std::numeric_limits<float>::max();
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, stableWidth, big), Qt::TextWordWrap, text).height();
}

}
