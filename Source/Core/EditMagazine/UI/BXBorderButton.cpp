/*
 * Draws a one-point rounded border in the chosen colour over the button's normal painting.
 * Changing the colour or the corner radius schedules a repaint.
 */
#include "Source/Core/EditMagazine/UI/BXBorderButton.h"

#include <QPainter>

BXBorderButton::BXBorderButton(QWidget *parent)
    : UIButton(parent)
{
}

void BXBorderButton::setBorderColor(const QColor &c)
{
    m_border = c;
    update();
}

void BXBorderButton::paintEvent(QPaintEvent *e)
{
    UIButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1));
    p.setBrush(Qt::NoBrush);
    // The half-point inset puts the one-point stroke on pixel centres, so none of it falls outside
    // the widget and gets clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}
