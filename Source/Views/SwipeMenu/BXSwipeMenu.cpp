/*
 * Keeps at most one row's swipe menu open per host, and turns pointer input on a row into left or
 * right swipes. requestOpen records the open row by a weak pointer to its record plus the raw
 * address, slides the row open, and wires Escape and the table's hold signal to closeOpenMenu.
 * closeOpenMenu slides the row shut; 0.3 s later it clears the state and calls the closed
 * callback. BXSwipeRecognizer filters events for its view and every descendant.
 */
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UITableView.h"

#include <QApplication>
#include <QChildEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

// ---------------------------------------------------------------- host

BXSwipeMenuHost::BXSwipeMenuHost(QObject *owner)
    : QObject(owner)
{
}

bool BXSwipeMenuHost::isOpen(const BXModel *record) const
{
    // The expiry check stops a new record that reuses a freed record's address from reading as
    // open.
    return record && !m_open.expired() && m_openRaw == record;
}

void BXSwipeMenuHost::slide(QObject *owner, QWidget *content, QWidget *menu, bool open, bool animated)
{
    QPointer<QWidget> c(content), m(menu);
    const QRectF c0 = c ? UI::frame(c) : QRectF();
    const QRectF m0 = m ? UI::frame(m) : QRectF();
    // Opening moves a 320-wide content from 0 to -320 and an 80-wide menu to 0; closing sends them
    // back to 0 and 80.
    const double cTo = open && c ? -c0.width() : 0;
    const double mTo = m ? (open ? 0 : m0.width()) : 0;
    // Uses the frames captured once at the start. Views deleted mid-slide are skipped through
    // their QPointer, and t = 1 gives the end frames.
    auto step = [=](double t) {
        if (c)
            UI::setFrame(c, QRectF(c0.x() + (cTo - c0.x()) * t, c0.y(), c0.width(), c0.height()));
        if (m)
            UI::setFrame(m, QRectF(m0.x() + (mTo - m0.x()) * t, m0.y(), m0.width(), m0.height()));
    };
    if (!animated) {
        step(1);
        return;
    }
    UI::animate(owner, 0.2, step, {}, UI::Curve::EaseInOut);
}

bool BXSwipeMenuHost::requestOpen(const BXModelPtr &record, QWidget *content, QWidget *menu)
{
    if (!record)
        return false;
    // A row of a list whose rows are on their way again cannot act yet (what its menu does may be
    // what the new rows change): its menu stays shut. One open as the hold begins closes then.
    UITableView *table = nullptr;
    for (QWidget *w = content; w && !table; w = w->parentWidget())
        table = qobject_cast<UITableView *>(w);
    if (table && table->isPictureHeld())
        return false;
    // Requests are refused while a menu is open, including during its 0.3 s close, so a swipe on a
    // second row only closes the first.
    if (hasOpenMenu()) {
        closeOpenMenu();
        return false;
    }
    m_open = record;
    m_openRaw = record.get();
    m_content = content;
    m_menu = menu;
    m_closing = false;
    slide(this, content, menu, true, true);
    closeOnEscape(menu);
    disconnect(m_closeOnHold);
    if (table)
        m_closeOnHold = connect(table, &UITableView::pictureHeldChanged, this, [this](bool held) {
            if (held)
                closeOpenMenu();
        });
    return true;
}

void BXSwipeMenuHost::closeOnEscape(QWidget *menu)
{
    if (!menu)
        return;
    QPointer<BXSwipeMenuHost> self(this);
    QPointer<QWidget> shown(menu);
    // Checks that the host still exists and that this menu view is the one shown and not closing,
    // so a stale Escape binding does nothing.
    UIKeyCommands::setEscapeAction(menu, UIKeyCommands::Actions{
        [self] {
            if (self)
                self->closeOpenMenu();
        },
        {},
        [self, shown] { return self && self->hasOpenMenu() && !self->m_closing && self->m_menu == shown; }});
}

void BXSwipeMenuHost::closeOpenMenu(bool animated)
{
    // m_closing makes repeated calls during one slide no-ops, so closingsStarted counts each slide
    // once.
    if (!hasOpenMenu() || m_closing)
        return;
    m_closing = true;
    ++m_closings;
    slide(this, m_content, m_menu, false, animated);
    const std::weak_ptr<BXModel> closing = m_open;
    auto finish = [this, closing] {
        // If the record was freed meanwhile, lock gives null, and the host still clears its state
        // and reports a null record.
        BXModelPtr record = closing.lock();
        if (m_openRaw != record.get() && record)
            return; // another row opened meanwhile
        m_open.reset();
        m_openRaw = nullptr;
        m_content = nullptr;
        m_menu = nullptr;
        m_closing = false;
        if (m_onClosed)
            m_onClosed(record);
    };
    if (animated)
        MainQueue::after(0.3, this, finish);
    else
        finish();
}

void BXSwipeMenuHost::listDidScroll()
{
    if (hasOpenMenu())
        closeOpenMenu();
}

void BXSwipeMenuHost::rowWillShow(const BXModelPtr &record, QWidget *content, QWidget *menu)
{
    // The open record's new cell takes over the views and the Escape binding and snaps open
    // without animation; during a close it is left alone.
    if (isOpen(record.get())) {
        m_content = content;
        m_menu = menu;
        closeOnEscape(menu);
        if (!m_closing)
            slide(this, content, menu, true, false);
    } else if (content && content == m_content) {
        // The open row's cell now shows another record.
        m_content = nullptr;
        m_menu = nullptr;
    }
}

// ---------------------------------------------------------------- recognizer

BXSwipeRecognizer::BXSwipeRecognizer(QWidget *view, std::function<void(Direction)> handler)
    : QObject(view)
    , m_view(view)
    , m_handler(std::move(handler))
{
    watch(view);
}

void BXSwipeRecognizer::watch(QWidget *w)
{
    w->installEventFilter(this);
    for (QObject *c : w->children())
        if (auto *cw = qobject_cast<QWidget *>(c))
            watch(cw);
}

void BXSwipeRecognizer::simulateSwipe(Direction d)
{
    fire(d);
}

void BXSwipeRecognizer::fire(Direction d)
{
    if (m_handler)
        m_handler(d);
}

bool BXSwipeRecognizer::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::ChildAdded: {
        auto *ce = static_cast<QChildEvent *>(e);
        // Widgets added later are watched too, along with their descendants.
        if (auto *w = qobject_cast<QWidget *>(ce->child()))
            watch(w);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        // A right click opens the row's menu, as a leftward swipe does.
        if (!m_synthetic && me->button() == Qt::RightButton) {
            fire(Left);
            return true;
        }
        if (m_synthetic || me->button() != Qt::LeftButton)
            return false;
        // The press reaches the widget under the pointer first; parents only see it when passed on.
        if (m_down && m_pressed)
            return false;
        m_down = true;
        m_fired = false;
        m_pressed = qobject_cast<QWidget *>(o);
        m_start = me->globalPosition();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_down || m_synthetic)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        if (!(me->buttons() & Qt::LeftButton))
            return false;
        // Once a swipe has fired, the rest of the drag is swallowed.
        if (m_fired)
            return true;
        const QPointF d = me->globalPosition() - m_start;
        // A move of (-35, 10) fires Left; a move of (-35, 40) does not yet.
        if (std::abs(d.x()) >= kMinimumDistance && std::abs(d.x()) > std::abs(d.y())) {
            m_fired = true;
            // The pressed child lets go without a click.
            if (m_pressed) {
                m_synthetic = true;
                // The release point lies far outside any widget, so a button sees the release off
                // itself and emits no click.
                QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(m_pressed, &cancel);
                m_synthetic = false;
            }
            fire(d.x() < 0 ? Left : Right);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (m_synthetic || !m_down)
            return false;
        m_down = false;
        m_pressed = nullptr;
        if (m_fired) {
            m_fired = false;
            return true;
        }
        return false;
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(e);
        const QPoint px = we->pixelDelta();
        // Without pixel deltas, one notch (120) counts as 40, which passes the 30 threshold.
        QPointF d = !px.isNull() ? QPointF(px) : QPointF(we->angleDelta()) / 120.0 * 40.0;
        // Shift turns a vertical wheel sideways.
        if ((we->modifiers() & Qt::ShiftModifier) && std::abs(d.y()) > std::abs(d.x()))
            d = QPointF(d.y(), d.x());
        // Mostly vertical scrolls pass through, so the list can scroll.
        if (std::abs(d.x()) <= std::abs(d.y()))
            return false;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A gesture restarts on ScrollBegin or after a 400 ms gap and fires at most once: touchpad
        // deltas of -12 reach -36 on the third event and fire Left.
        if (we->phase() == Qt::ScrollBegin || now - m_wheelAt > 400) {
            m_wheelDx = 0;
            m_wheelFired = false;
        }
        m_wheelAt = now;
        m_wheelDx += d.x();
        if (!m_wheelFired && std::abs(m_wheelDx) >= kMinimumDistance) {
            m_wheelFired = true;
            // Content follows the fingers: a leftward scroll reports a negative delta.
            fire(m_wheelDx < 0 ? Left : Right);
        }
        we->accept();
        return true;
    }
    default:
        return false;
    }
}
