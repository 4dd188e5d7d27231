/*
 * Keeps one list of timed callbacks sorted by due time and drives it with a single-shot timer that
 * arm() points at the earliest task. App time comes from a monotonic clock divided by the time
 * scale; at scale 0 it jumps to each task's due time as that task fires. after() and every()
 * insert tasks, and fire() runs one task per timeout and re-inserts it if it repeats. Each change
 * ends in arm(), which also drops tasks whose owner has been destroyed.
 */
#include "Platform/Foundation/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Started on first use and shared by every reading, so the elapsed() offsets stay comparable.
QElapsedTimer &monoClock()
{
    static QElapsedTimer c;
    if (!c.isValid())
        c.start();
    return c;
}
}

Scheduler &Scheduler::instance()
{
    // Allocated once and never deleted.
    static Scheduler *s = new Scheduler();
    return *s;
}

Scheduler::Scheduler()
    : m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // On time, not early: a coarse timer may go off up to 5 % before its time (250 ms for the
    // banner's 5 s turn), and a task not yet due only arms the timer again, so each wait of a
    // quiet app would cost two or three wake-ups instead of one.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Scheduler::fire);
    bool ok = false;
    // A QUIV_TIME_SCALE that does not parse, or is negative, leaves the default of 1.0.
    const double env = qEnvironmentVariable("QUIV_TIME_SCALE").toDouble(&ok);
    if (ok && env >= 0)
        m_scale = env;
    if (qEnvironmentVariableIsSet("QUIV_NO_ANIMATIONS"))
        m_animations = false;
    m_baseRealMs = monoClock().elapsed();
}

double Scheduler::now() const
{
    if (m_scale <= 0)
        return m_virtualNow;
    // At scale 2, 4000 ms of real time since the base adds 4 / 2 = 2 app seconds.
    return m_baseApp + double(monoClock().elapsed() - m_baseRealMs) / 1000.0 / m_scale;
}

void Scheduler::setTimeScale(double scale)
{
    // Rebasing on the current app time keeps now() continuous across the change, so pending due
    // times keep their meaning.
    const double current = now();
    m_scale = std::max(0.0, scale);
    m_baseApp = current;
    m_virtualNow = current;
    m_baseRealMs = monoClock().elapsed();
    arm();
}

int Scheduler::animationMs(double seconds) const
{
    if (!m_animations || m_scale <= 0)
        return 0;
    return int(std::lround(seconds * 1000.0 * m_scale));
}

void Scheduler::insert(Task t)
{
    // upper_bound on (due, id) places a new task after those due at the same time, so equal due
    // times run in ticket order.
    auto pos = std::upper_bound(m_tasks.begin(), m_tasks.end(), t, [](const Task &a, const Task &b) {
        return a.due < b.due || (a.due == b.due && a.id < b.id);
    });
    m_tasks.insert(pos, std::move(t));
    arm();
}

quint64 Scheduler::after(double seconds, QObject *owner, std::function<void()> fn)
{
    // A negative delay is clamped to zero, making the task due now.
    Task t{m_next++, now() + std::max(0.0, seconds), 0, QPointer<QObject>(owner), owner != nullptr, std::move(fn)};
    const quint64 id = t.id;
    insert(std::move(t));
    return id;
}

quint64 Scheduler::every(double seconds, QObject *owner, std::function<void()> fn)
{
    // The interval is floored at 1 ms of app time, so a repeating task always moves forward.
    const double interval = std::max(0.001, seconds);
    Task t{m_next++, now() + interval, interval, QPointer<QObject>(owner), owner != nullptr, std::move(fn)};
    const quint64 id = t.id;
    insert(std::move(t));
    return id;
}

void Scheduler::cancel(quint64 ticket)
{
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [ticket](const Task &t) { return t.id == ticket; });
    if (it != m_tasks.end())
        m_tasks.erase(it);
    arm();
}

bool Scheduler::isPending(quint64 ticket) const
{
    return std::any_of(m_tasks.begin(), m_tasks.end(), [ticket](const Task &t) { return t.id == ticket; });
}

double Scheduler::remaining(quint64 ticket) const
{
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [ticket](const Task &t) { return t.id == ticket; });
    return it == m_tasks.end() ? -1.0 : std::max(0.0, it->due - now());
}

int Scheduler::pendingCount() const
{
    int n = 0;
    for (const Task &t : m_tasks)
        if (!t.hasOwner || t.owner)
            ++n;
    return n;
}

void Scheduler::arm()
{
    // Drop tasks whose owner is gone.
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](const Task &t) { return t.hasOwner && !t.owner; }),
                  m_tasks.end());
    if (m_tasks.empty()) {
        m_timer->stop();
        return;
    }
    if (m_scale <= 0) {
        // At scale 0 the timer fires on the next event-loop pass, so tasks run one per pass.
        m_timer->start(0);
        return;
    }
    const double waitApp = m_tasks.front().due - now();
    const double waitMs = std::max(0.0, waitApp * 1000.0 * m_scale);
    // The wait is capped at 1e9 ms to fit an int; for example, a task 0.3 s away at scale 2 waits
    // 0.3 × 1000 × 2 = 600 ms.
    m_timer->start(int(std::ceil(std::min(waitMs, 1e9))));
}

void Scheduler::fire()
{
    if (m_tasks.empty())
        return;
    const double current = now();
    Task t = m_tasks.front();
    // The 1e-6 tolerance absorbs rounding, so a task only a hair early still runs instead of
    // re-arming for zero ms.
    if (m_scale > 0 && t.due > current + 1e-6) {
        arm();
        return;
    }
    m_tasks.erase(m_tasks.begin());
    // At scale 0 time jumps to the fired task's due time and never moves backwards.
    if (m_scale <= 0)
        m_virtualNow = std::max(m_virtualNow, t.due);
    if (t.hasOwner && !t.owner) {
        arm();
        return;
    }
    if (t.interval > 0) {
        Task next = t;
        // The next due time follows the previous due time, not the firing moment, so a late firing
        // does not shift the schedule.
        next.due = t.due + t.interval;
        insert(std::move(next));
    }
    // The task has already left the list and the timer is armed before fn runs, so fn may cancel
    // its own ticket or add tasks.
    arm();
    if (t.fn)
        t.fn();
}
