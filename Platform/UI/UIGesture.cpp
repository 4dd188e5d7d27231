/*
 * Turns mouse events on one widget into tap and long-press callbacks through event filters that
 * each recognizer installs on that widget, which is also its parent. A tap needs a left press and
 * a left release less than 10 points apart, with the release inside the widget. A long press fires
 * from a Scheduler timer started on the press and cancelled by a release or by the pointer
 * leaving. Both paths end in the simulate methods, which store the location and call the handler,
 * so code that taps without a mouse follows the same path.
 */
#include "Platform/UI/UIGesture.h"

#include "Platform/Foundation/Scheduler.h"

#include <QMouseEvent>
#include <QWidget>
#include <cmath>

UITapGestureRecognizer::UITapGestureRecognizer(QWidget *view, std::function<void(UITapGestureRecognizer *)> handler)
    : QObject(view)
    , m_view(view)
    , m_handler(std::move(handler))
{
    // With a null view the recognizer has no parent and sees no events; simulateTap then returns
    // early because m_view is null.
    if (view)
        view->installEventFilter(this);
}

void UITapGestureRecognizer::simulateTap(const QPointF &at)
{
    // A disabled recognizer, or one whose widget is gone (the QPointer is cleared), drops the tap
    // without calling the handler.
    if (!m_enabled || !m_view)
        return;
    m_location = at;
    if (m_handler)
        m_handler(this);
}

bool UITapGestureRecognizer::eventFilter(QObject *o, QEvent *e)
{
    // While disabled, presses and releases reach the widget as usual.
    if (o != m_view || !m_enabled)
        return false;
    if (e->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            m_down = true;
            m_press = me->position();
            // Consuming the press keeps the widget from acting on it, and m_down marks that the
            // coming release belongs to this recognizer.
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (m_down && me->button() == Qt::LeftButton) {
            m_down = false;
            const QPointF d = me->position() - m_press;
            // Worked example: a press at (5,5) and a release at (11,13) are exactly 10 apart,
            // which is not below 10, so no tap fires.
            if (std::hypot(d.x(), d.y()) < 10 && m_view->rect().contains(me->position().toPoint()))
                simulateTap(me->position());
            // The matching release is consumed whether or not it counted as a tap.
            return true;
        }
    }
    return false;
}

UILongPressGestureRecognizer::UILongPressGestureRecognizer(QWidget *view,
                                                           std::function<void(UILongPressGestureRecognizer *)> handler,
                                                           double minimumPressDuration)
    : QObject(view)
    , m_view(view)
    , m_handler(std::move(handler))
    , m_duration(minimumPressDuration)
{
    if (view)
        view->installEventFilter(this);
}

void UILongPressGestureRecognizer::simulateLongPress(const QPointF &at)
{
    m_location = at;
    if (m_handler && m_view)
        m_handler(this);
}

bool UILongPressGestureRecognizer::eventFilter(QObject *o, QEvent *e)
{
    if (o != m_view)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            break;
        const QPointF at = me->position();
        // A second press before the timer fires replaces the pending one, so at most one long
        // press is pending.
        if (m_ticket)
            Scheduler::instance().cancel(m_ticket);
        m_ticket = Scheduler::instance().after(m_duration, this, [this, at] {
            // The ticket is cleared before the handler runs, so a later release does not cancel a
            // timer that has already fired.
            m_ticket = 0;
            simulateLongPress(at);
        });
        break;
    }
    case QEvent::MouseButtonRelease:
    // These events are not consumed, so the widget still receives them.
    case QEvent::Leave:
        if (m_ticket) {
            Scheduler::instance().cancel(m_ticket);
            m_ticket = 0;
        }
        break;
    case QEvent::ContextMenu: // a right click stands in for a long press on the desktop
        // Consuming the event keeps a context menu from opening; the position is in widget
        // coordinates.
        simulateLongPress(static_cast<QContextMenuEvent *>(e)->pos());
        return true;
    default:
        break;
    }
    return false;
}
