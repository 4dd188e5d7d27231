#include "Platform/Foundation/AppWorkers.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>

namespace {
std::atomic<bool> g_stopping{false};
std::function<void(bool)> g_observer;

QMutex &poolsLock()
{
    static QMutex m;
    return m;
}
QList<AppWorkers *> &pools()
{
    static QList<AppWorkers *> all;
    return all;
}

// Each application object, as it is made: the pools run again, and stop as it goes down. The
// end of its event loop comes first where there is one; its teardown's post routines (run at the
// start of its destructor, before any library's globals go) cover every other way out.
void watchApplication()
{
    g_stopping = false;
    qAddPostRoutine(&AppWorkers::stopAll);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &AppWorkers::stopAll);
}
}

AppWorkers::AppWorkers(int threads)
{
    static const bool watching = (qAddPreRoutine(&watchApplication), true);
    Q_UNUSED(watching);
    m_pool.setMaxThreadCount(threads);
    const QMutexLocker lock(&poolsLock());
    pools() << this;
}

AppWorkers::~AppWorkers()
{
    {
        const QMutexLocker lock(&poolsLock());
        pools().removeOne(this);
    }
    m_pool.clear();
    m_pool.waitForDone();
}

bool AppWorkers::start(std::function<void()> task)
{
    if (g_stopping)
        return false;
    m_pool.start([task = std::move(task)] {
        if (g_observer)
            g_observer(true);
        if (!g_stopping)
            task();
        if (g_observer)
            g_observer(false);
    });
    return true;
}

bool AppWorkers::stopping() { return g_stopping; }

void AppWorkers::waitForDone() { m_pool.waitForDone(); }

void AppWorkers::stopAll()
{
    g_stopping = true;
    QList<AppWorkers *> all;
    {
        const QMutexLocker lock(&poolsLock());
        all = pools();
    }
    for (AppWorkers *p : std::as_const(all))
        p->m_pool.clear();
    for (AppWorkers *p : std::as_const(all))
        p->m_pool.waitForDone();
}

void AppWorkers::setTaskObserverForTests(std::function<void(bool begins)> observer) { g_observer = std::move(observer); }
