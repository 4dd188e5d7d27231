/*
 * A checkable button drawn as a rounded track with a sliding knob. Its toggled signal becomes
 * valueChanged, except while setOn() holds m_quiet, so only taps emit.
 */
#include "Platform/UI/Input/UISwitch.h"

#include <QPainter>
#include <QPainterPath>

UISwitch::UISwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    resize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_quiet)
            emit valueChanged(on);
    });
}

void UISwitch::setOn(bool on, bool)
{
    // The flag is up only across setChecked, which fires toggled synchronously. The animated
    // argument is ignored.
    m_quiet = true;
    setChecked(on);
    m_quiet = false;
    update();
}

void UISwitch::setOnTintColor(const QColor &c)
{
    m_onTint = c;
    update();
}

void UISwitch::nextCheckState()
{
    setChecked(!isChecked());
}

void UISwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = r.height() / 2;
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.setBrush(isOn() ? m_onTint : QColor(Qt::white));
    p.drawRoundedRect(r, radius, radius);
    const double d = r.height() - 2;
    // At the default 51 x 31, r is 49 x 29 from (1, 1), so d is 27. The knob sits at x 2 when off
    // and at 50 - 27 - 1 = 22 when on.
    const double x = isOn() ? r.right() - d - 1 : r.left() + 1;
    p.setPen(QPen(QColor(200, 200, 200), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 1, d, d));
}
