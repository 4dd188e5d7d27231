/*
 * Paints a view's background and schedules its layout. setNeedsLayout posts one private event,
 * event() turns it into runLayout, and resizeEvent and layoutIfNeeded call runLayout directly.
 * runLayout clears the pending flag, blocks nesting and counts passes around layoutSubviews.
 */
#include "Platform/UI/UIView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace {
// One event type registered with Qt for the process, so it never matches another registered type.
const QEvent::Type kLayoutEvent = QEvent::Type(QEvent::registerEventType());
}

UIView::UIView(QWidget *parent)
    : QWidget(parent)
{
    // A new view has an empty frame until someone gives it one.
    setGeometry(0, 0, 0, 0);
}

UIView::UIView(const QRectF &frame, QWidget *parent)
    : UIView(parent)
{
    setFrame(frame);
}

void UIView::setBackgroundColor(const QColor &c)
{
    m_bg = c.isValid() ? c : QColor(Qt::transparent);
    setProperty("_ui_bg", m_bg);
    update();
}

void UIView::paintEvent(QPaintEvent *)
{
    // A transparent colour paints nothing; the default and any invalid colour both end up
    // transparent.
    if (m_bg.alpha() == 0)
        return;
    QPainter p(this);
    // A frame thinner than a point (a hairline) is one device pixel thick at any scale.
    const QRectF f = UI::frame(this);
    const double px = 1.0 / std::max(1.0, devicePixelRatioF());
    QRectF area = rect();
    // For example, a frame 0.5 high at device pixel ratio 2 fills 0.5 logical units, which is one
    // device pixel.
    if (f.height() > 0 && f.height() < 1)
        area.setHeight(px);
    if (f.width() > 0 && f.width() < 1)
        area.setWidth(px);
    p.fillRect(area, m_bg);
}

void UIView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    runLayout();
}

void UIView::setNeedsLayout()
{
    if (m_layoutPosted)
        return;
    m_layoutPosted = true;
    QCoreApplication::postEvent(this, new QEvent(kLayoutEvent));
}

void UIView::layoutIfNeeded()
{
    runLayout();
}

bool UIView::event(QEvent *e)
{
    if (e->type() == kLayoutEvent) {
        // A resize or layoutIfNeeded that ran first has cleared the flag, so the late event does
        // nothing.
        if (m_layoutPosted)
            runLayout();
        return true;
    }
    return QWidget::event(e);
}

void UIView::runLayout()
{
    if (m_inLayout)
        return;
    // The flag is cleared before layoutSubviews, so a setNeedsLayout made inside it posts a fresh
    // pass, while a resize inside it is dropped by the guard above.
    m_layoutPosted = false;
    m_inLayout = true;
    ++m_layoutPasses;
    layoutSubviews();
    m_inLayout = false;
}
