#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <functional>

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

// Times every event the main loop hands out (outermost deliveries only): each is one
// uninterrupted stretch of UI-thread work. Blocks over `report` ms are listed with
// BENCH_DETAIL; the longest since arm() is kept.
class TracingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    double longest = 0;
    QString longestWhat;
    bool armed = false;
    QElapsedTimer clock; // since arm()
    void arm()
    {
        armed = true;
        longest = 0;
        longestWhat.clear();
        clock.start();
    }
    bool notify(QObject *receiver, QEvent *e) override
    {
        if (m_depth > 0 || !armed)
            return plain(receiver, e);
        const qint64 at = clock.nsecsElapsed();
        const QEvent::Type type = e->type();
        const QByteArray cls = receiver ? QByteArray(receiver->metaObject()->className()) : QByteArray("?");
        const bool r = plain(receiver, e);
        const double ms = (clock.nsecsElapsed() - at) / 1e6;
        if (ms > longest) {
            longest = ms;
            longestWhat = QStringLiteral("event %1 to %2 at %3 ms").arg(int(type)).arg(QString::fromLatin1(cls)).arg(at / 1e6, 0, 'f', 1);
        }
        if (ms > 16 && qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  UI block %6.1f ms at %7.1f ms: event %d to %s\n", ms, at / 1e6, int(type), cls.constData());
        return r;
    }

private:
    bool plain(QObject *receiver, QEvent *e)
    {
        ++m_depth;
        const bool r = QApplication::notify(receiver, e);
        --m_depth;
        return r;
    }
    int m_depth = 0;
};

// Calls `done` at the first paint inside `view` (the page's frame reaching the window)
// once `armed` says the page is in.
class FirstPaintAfter : public QObject
{
public:
    FirstPaintAfter(QWidget *view, std::function<void()> done)
        : m_view(view), m_done(std::move(done))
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
