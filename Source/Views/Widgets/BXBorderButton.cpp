/*
 * Paints a rounded border on top of the button's normal face; each setter stores its value and
 * calls update, so the next paint uses it.
 */
#include "Source/Views/Widgets/BXBorderButton.h"

#include <QPainter>

BXBorderButton::BXBorderButton(QWidget *parent)
    : UIButton(parent)
{
}

void BXBorderButton::paintEvent(QPaintEvent *e)
{
    UIButton::paintEvent(e);
    if (m_borderWidth <= 0 || !m_borderColor.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the rectangle is inset by half its width to keep the
    // stroke inside: width 2 insets 1 on each side.
    const double half = m_borderWidth / 2;
    p.setPen(QPen(m_borderColor, m_borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius, m_radius);
}
