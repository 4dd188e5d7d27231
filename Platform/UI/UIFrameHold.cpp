#include "Platform/UI/UIFrameHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

UIFrameHold::UIFrameHold(QWidget *window, int maxMs)
    : m_window(window ? window->window() : nullptr)
{
    if (!m_window)
        return;
    m_holding = true;
    m_window->installEventFilter(this);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the hold early
    connect(&m_timer, &QTimer::timeout, this, &UIFrameHold::release);
    m_timer.start(maxMs);
}

UIFrameHold::~UIFrameHold() { release(); }

void UIFrameHold::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_timer.stop();
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    // The window's repaint request was taken here, and the window asks for no other until it
    // has handled one: it gets it now.
    if (m_held)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool UIFrameHold::eventFilter(QObject *watched, QEvent *event)
{
    if (m_holding && watched == m_window && event->type() == QEvent::UpdateRequest) {
        m_held = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
