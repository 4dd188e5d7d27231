#pragma once
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QAtomicInt>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

inline double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline QElapsedTimer &sinceMain()
{
    static QElapsedTimer t;
    return t;
}

// Milliseconds since the process was launched: run.sh passes the wall clock just before
// it starts the program (BENCH_LAUNCH_NS), so both programs' first pages count from the
// same event; without it, from main's entry.
inline double msSinceLaunch()
{
    bool ok = false;
    const qint64 launch = qEnvironmentVariable("BENCH_LAUNCH_NS").toLongLong(&ok);
    if (!ok)
        return sinceMain().nsecsElapsed() / 1e6;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec - launch) / 1e6;
}

// Two measures of the UI thread, both from arm():
// - every event the main loop hands out (outermost deliveries only) is timed: `longest` is the
//   longest single delivery, the one running when arm() was called counted from there (with
//   BENCH_DETAIL, those over 16 ms are listed);
// - a probe thread posts a call to the UI thread every 2 ms (one at a time) and times how late
//   it runs: `longestTurn` is the longest the UI thread left a posted event waiting, whatever
//   it ran meanwhile (events, timers, X events, work outside any event).
class LagProbe : public QObject
{
public:
    LagProbe()
    {
        m_thread.start();
        m_timer.setInterval(2);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.moveToThread(&m_thread);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_pending.loadAcquire())
                return;
            m_pending.storeRelease(1);
            const qint64 sent = m_clock.nsecsElapsed();
            QMetaObject::invokeMethod(this, [this, sent] {
                const double ms = (m_clock.nsecsElapsed() - sent) / 1e6;
                m_pending.storeRelease(0);
                if (m_armed && ms > longest)
                    longest = ms;
            }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        m_clock.start();
        QMetaObject::invokeMethod(&m_timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
    ~LagProbe() override
    {
        QMetaObject::invokeMethod(&m_timer, &QTimer::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    void arm()
    {
        m_armed = true;
        longest = 0;
    }
    double longest = 0;

private:
    QThread m_thread;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QAtomicInt m_pending;
    bool m_armed = false;
};

// BENCH_DETAIL lists UI-thread blocks over 16 ms; =2 adds every window repaint (paint,
// composition and flush) with its cost; =3 also names each widget painted; =4 lists blocks over 1 ms.
class TracingApplication : public QApplication
{
public:
    TracingApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_probe = new LagProbe;
    }
    ~TracingApplication() override { delete m_probe; }
    double longest = 0;
    double busy = 0; // time in event deliveries since arm()
    double longestTurn() const { return m_probe->longest; }
    QString longestWhat;
    bool armed = false;
    QElapsedTimer clock; // since arm()
    // The UI thread's own CPU time since arm(), in ms: what it ran, however busy the machine
    // (a wall-clock figure also holds the time other programs took the core).
    double cpuSinceArm() const { return (threadCpuNs() - m_cpuAtArm) / 1e6; }
    // Under callgrind (callgrind.sh, which starts it with collection off): the instructions of the
    // later pages are counted, from each tap to the page's frame (pageShown).
    void arm()
    {
        if (m_arms++ > 0 && !m_counting) {
            m_counting = true;
            BENCH_TOGGLE_COUNT();
        }
        m_cpuAtArm = threadCpuNs();
        armed = true;
        ++m_armGen;
        longest = 0;
        busy = 0;
        longestWhat.clear();
        clock.start();
        m_probe->arm();
    }
    bool notify(QObject *receiver, QEvent *e) override
    {
        if (m_depth > 0) {
            if (armed && e->type() == QEvent::Paint && qEnvironmentVariable("BENCH_DETAIL").toInt() == 3)
                std::printf("    paint %s %s at %.1f\n", receiver->metaObject()->className(), qPrintable(receiver->objectName()), clock.nsecsElapsed() / 1e6);
            return plain(receiver, e);
        }
        const bool wasArmed = armed;
        const int gen = m_armGen;
        qint64 at = wasArmed ? clock.nsecsElapsed() : 0;
        const QEvent::Type type = e->type();
        const QByteArray cls = receiver ? QByteArray(receiver->metaObject()->className()) : QByteArray("?");
        const QByteArray owner = receiver && receiver->parent() ? QByteArray(receiver->parent()->metaObject()->className()) : QByteArray("-");
        const bool r = plain(receiver, e);
        if (!armed)
            return r;
        if (gen != m_armGen)
            at = 0; // armed during this delivery: counted from there
        const double ms = (clock.nsecsElapsed() - at) / 1e6;
        busy += ms;
        if (ms > longest) {
            longest = ms;
            longestWhat = QStringLiteral("event %1 to %2 (in %3) at %4 ms").arg(int(type)).arg(QString::fromLatin1(cls), QString::fromLatin1(owner)).arg(at / 1e6, 0, 'f', 1);
        }
        if (type == QEvent::UpdateRequest && qEnvironmentVariable("BENCH_DETAIL").toInt() >= 2)
            std::printf("  repaint %6.1f ms at %7.1f ms (%s)\n", ms, at / 1e6, cls.constData());
        else if (ms > (qEnvironmentVariable("BENCH_DETAIL").toInt() >= 4 ? 1 : 16) && qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  UI block %6.1f ms at %7.1f ms: event %d to %s (in %s)\n", ms, at / 1e6, int(type), cls.constData(), owner.constData());
        return r;
    }

    void pageShown()
    {
        if (m_counting) {
            m_counting = false;
            BENCH_TOGGLE_COUNT();
        }
    }

private:
    int m_arms = 0;
    bool m_counting = false;
    static qint64 threadCpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_cpuAtArm = 0;
    bool plain(QObject *receiver, QEvent *e)
    {
        ++m_depth;
        const bool r = QApplication::notify(receiver, e);
        --m_depth;
        return r;
    }
    int m_depth = 0;
    int m_armGen = 0;
    LagProbe *m_probe = nullptr;
};

// Calls `done` at the first paint inside `view` (the page's frame reaching the window)
// once `armed` says the page is in.
class FirstPaintAfter : public QObject
{
public:
    FirstPaintAfter(QWidget *view, std::function<void()> done, bool armed = false)
        : m_view(view), m_done(std::move(done)), m_armed(armed)
    {
        qApp->installEventFilter(this);
    }
    void arm()
    {
        m_armed = true;
        // A page already on screen is repainted now; its next paint is the frame shown.
        if (m_view)
            m_view->update();
        for (QWidget *w : m_view ? m_view->findChildren<QWidget *>() : QList<QWidget *>())
            w->update();
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_armed && e->type() == QEvent::Paint && m_view) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && (w == m_view || m_view->isAncestorOf(w))) {
                m_armed = false;
                qApp->removeEventFilter(this);
                auto done = std::move(m_done);
                deleteLater();
                done();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_done;
    bool m_armed = false;
};
