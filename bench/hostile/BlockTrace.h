#pragma once
// The UI thread's uninterrupted stretches of work. Every outermost event delivery on the main
// thread is one stretch; a nested event loop that goes to sleep inside a delivery ends the
// stretch there and starts a new one when it wakes. Events of other threads do not count.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>

class BlockTraceApp : public QApplication
{
public:
    struct Block {
        double ms = 0;
        double atMs = 0;
        QByteArray what;
    };

    BlockTraceApp(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_clock.start();
        QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread());
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_depth > 0 && m_open) {
                close();
                m_sleeping = true;
            }
        }, Qt::DirectConnection);
        connect(d, &QAbstractEventDispatcher::awake, this, [this] {
            if (m_depth > 0 && m_sleeping) {
                m_sleeping = false;
                m_open = true;
                m_start = m_clock.nsecsElapsed();
            }
        }, Qt::DirectConnection);
    }

    // Starts a new phase: the blocks seen so far are forgotten.
    void phase() { m_blocks.clear(); }
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }
    const QList<Block> &blocks() const { return m_blocks; }
    Block longest() const
    {
        Block b;
        for (const Block &x : m_blocks)
            if (x.ms > b.ms)
                b = x;
        return b;
    }
    // The longest block, the number over `limit` ms, and (BENCH_DETAIL) every block over 16 ms.
    void report(const char *name, double spanMs, double limit = 200) const
    {
        const Block b = longest();
        const auto over = std::count_if(m_blocks.cbegin(), m_blocks.cend(), [limit](const Block &x) { return x.ms > limit; });
        std::printf("%-28s %8.1f ms  longest UI block %7.1f ms  (%lld over %.0f ms)  %s\n", name, spanMs, b.ms,
                    qint64(over), limit, b.what.constData());
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            for (const Block &x : m_blocks)
                if (x.ms > 16)
                    std::printf("    %7.1f ms at %8.1f: %s\n", x.ms, x.atMs, x.what.constData());
        std::fflush(stdout);
    }

    bool notify(QObject *receiver, QEvent *e) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, e);
        if (m_depth == 0) {
            m_open = true;
            m_sleeping = false;
            m_start = m_clock.nsecsElapsed();
            m_what = QByteArray::number(int(e->type())) + " to "
                     + (receiver ? QByteArray(receiver->metaObject()->className()) : QByteArray("?"));
        }
        ++m_depth;
        const bool r = QApplication::notify(receiver, e);
        --m_depth;
        if (m_depth == 0 && m_open)
            close();
        return r;
    }

private:
    void close()
    {
        m_open = false;
        const qint64 end = m_clock.nsecsElapsed();
        m_blocks.append({(end - m_start) / 1e6, m_start / 1e6, m_what});
        // Only the long ones matter; keep the list short.
        if (m_blocks.size() > 100000)
            m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(), [](const Block &x) { return x.ms < 1; }),
                           m_blocks.end());
    }

    QElapsedTimer m_clock;
    qint64 m_start = 0;
    QByteArray m_what;
    int m_depth = 0;
    bool m_open = false;
    bool m_sleeping = false;
    QList<Block> m_blocks;
};

// The loopback service on a thread of its own, so that serving a huge answer is not the UI's work.
#include "tests/support/TestServer.h"

#include <QSemaphore>
#include <functional>

class ServiceThread : public QThread
{
public:
    explicit ServiceThread(std::function<void(TestServer &)> routes)
        : m_routes(std::move(routes))
    {
        start();
        m_ready.acquire();
    }
    ~ServiceThread() override
    {
        quit();
        wait();
    }
    QString baseUrl() const { return m_base; }

protected:
    void run() override
    {
        {
            TestServer server;
            m_routes(server);
            m_base = server.baseUrl();
            m_ready.release();
            exec();
        }
    }

private:
    std::function<void(TestServer &)> m_routes;
    QSemaphore m_ready;
    QString m_base;
};
