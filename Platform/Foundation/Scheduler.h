#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

// Main-queue delays, repeating timers and animation durations go through here,
// so tests can run the same sequence of events faster (QUIV_TIME_SCALE, or
// setTimeScale) or at once (scale 0) without changing their order.
// Every task belongs to an owner object and never runs after it is destroyed.
class Scheduler : public QObject
{
    Q_OBJECT
public:
    static Scheduler &instance();

    // seconds of real time per second of app time; 0 means "as soon as possible, in due order".
    double timeScale() const { return m_scale; }
    void setTimeScale(double scale);
    bool animationsEnabled() const { return m_animations; }
    void setAnimationsEnabled(bool on) { m_animations = on; }
    // Scaled animation length in milliseconds (0 when animations are off).
    int animationMs(double seconds) const;

    // Runs fn on the main loop after `seconds` of app time. Returns a ticket for cancel().
    quint64 after(double seconds, QObject *owner, std::function<void()> fn);
    // Runs fn every `seconds` until cancelled or the owner dies.
    quint64 every(double seconds, QObject *owner, std::function<void()> fn);
    void cancel(quint64 ticket);
    bool isPending(quint64 ticket) const;
    // App-time seconds until a pending task runs; negative when it is not pending.
    double remaining(quint64 ticket) const;
    // Number of tasks waiting (tests use it to wait for quiet).
    int pendingCount() const;

private:
    Scheduler();
    struct Task {
        quint64 id;
        double due;      // app time in seconds
        double interval; // > 0 for repeating tasks
        QPointer<QObject> owner;
        bool hasOwner;
        std::function<void()> fn;
    };
    double now() const;
    void arm();
    void fire();
    void insert(Task t);

    std::vector<Task> m_tasks; // kept sorted by (due, id)
    quint64 m_next = 1;
    double m_scale = 1.0;
    bool m_animations = true;
    double m_virtualNow = 0; // app time of the last fired task in instant mode
    double m_baseApp = 0;    // app time at m_baseReal
    qint64 m_baseRealMs = 0;
    class QTimer *m_timer;
};

// Convenience wrappers in the spirit of "dispatch after / async on main".
namespace MainQueue {
inline quint64 after(double seconds, QObject *owner, std::function<void()> fn)
{
    return Scheduler::instance().after(seconds, owner, std::move(fn));
}
inline quint64 async(QObject *owner, std::function<void()> fn)
{
    return Scheduler::instance().after(0, owner, std::move(fn));
}
}
