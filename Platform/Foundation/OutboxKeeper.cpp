/*
 * OutboxKeeper hands every outbox database job to one Worker living on its own thread. Queued
 * invocations from the owner run there in the order posted. The Worker collects updates and
 * removals per row id and writes them in one transaction, and it retries on a timer while another
 * connection holds the lock. Answers travel back through a relay object on the owner's thread and
 * are dropped when their context object is gone. The destructor blocks until the Worker has
 * flushed and closed its connection.
 */
#include "Platform/Foundation/OutboxKeeper.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Foundation/SQLiteDB.h"

#include <QMap>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>

namespace {
// Shared by every keeper and read on their threads; atomic because tests change it from elsewhere.
std::atomic<int> g_waitMs{OutboxKeeper::kWaitMs};
// Set on each keeper thread by its first queued job; onKeeperThread() reads it.
thread_local bool t_keeperThread = false;
// Every keeper alive, for tests that wait for all of them. Never destroyed: a keeper held by a static
// ends after the statics made later than it.
QList<OutboxKeeper *> &liveKeepers()
{
    static auto *keepers = new QList<OutboxKeeper *>;
    return *keepers;
}
}

// Lives on the keeper's thread: its connection, and what waits for the lock to go.
class OutboxKeeper::Worker : public QObject
{
public:
    Worker(const QString &path, QObject *relay)
        : m_path(path)
        , m_relay(relay)
    {
    }

    // The log is the owner thread's.
    void say(const QString &text)
    {
        // The relay stays on the thread that built the keeper, so the queued lambda runs there.
        QMetaObject::invokeMethod(m_relay, [text] { BXLog(text); }, Qt::QueuedConnection);
    }

    OutboxStore *store()
    {
        // A failed open is tried again at the next use; m_openError holds the last failure text
        // for refusals.
        if (m_store && m_store->isOpen())
            return m_store.get();
        auto db = std::make_shared<SQLiteDB>();
        if (!db->open(m_path, true)) {
            m_openError = db->lastError();
            return nullptr;
        }
        // Waits up to g_waitMs for another connection's lock before a statement fails.
        db->setBusyTimeout(g_waitMs);
        // A store another program made while this one could not read it may lack its table yet.
        db->transaction([&db] { return OutboxStore::prepare(*db); });
        // The connection is shared with the store, so it closes only when both release it.
        m_db = std::move(db);
        m_store = std::make_unique<OutboxStore>(m_db);
        return m_store.get();
    }

    // Back on the owner's thread, unless `context` has gone meanwhile.
    void answer(const QPointer<QObject> &context, std::function<void()> fn)
    {
        QMetaObject::invokeMethod(
            m_relay,
            [context, fn = std::move(fn)] {
                if (context)
                    fn();
            },
            Qt::QueuedConnection);
    }

    void keep(OutboxWrite write, const QPointer<QObject> &context, const Kept &done)
    {
        // Starts as CannotWrite so that, when the store cannot be opened, the caller gets a
        // refusal carrying the open error.
        OutboxStore::Refusal why = OutboxStore::Refusal::CannotWrite;
        QString error = m_openError;
        if (OutboxStore *s = store()) {
            // Picks up the current g_waitMs, which tests may have changed since the open.
            m_db->setBusyTimeout(g_waitMs);
            s->keep(write, &why);
            error = s->lastError();
        }
        if (why != OutboxStore::Refusal::None)
            say(QStringLiteral("a write of %1 could not be kept (%2): not sent").arg(write.rel, error));
        // Free now: what waited goes with it.
        if (why == OutboxStore::Refusal::None)
            flush();
        // A null context never becomes a live QPointer, so `done` is not called when none was
        // given.
        if (done)
            answer(context, [done, write, why] { done(write, why); });
    }

    // Updates and removals go in the order they were asked: a later one of a row replaces an earlier.
    void change(qint64 id, std::optional<OutboxWrite> update)
    {
        // Ids of zero or below belong to rows never kept, so there is nothing to change.
        if (id <= 0)
            return;
        // QMap::insert replaces: an update of row 7 followed by its removal leaves only the
        // removal.
        m_pending.insert(id, std::move(update));
        flush();
    }

    void updateAll(const QList<OutboxWrite> &writes)
    {
        for (const OutboxWrite &w : writes)
            if (w.id > 0)
                m_pending.insert(w.id, w);
        flush();
    }

    void removeAll(const QList<qint64> &ids, const QPointer<QObject> &context, const std::function<void(int)> &done)
    {
        for (qint64 id : ids)
            if (id > 0)
                m_pending.insert(id, std::nullopt);
        // The count reported is the number of ids asked for, not the rows actually deleted.
        if (done)
            m_cleared << Cleared{context, done, int(ids.size())};
        flush();
    }

    // Everything that waits, in one transaction; tried again later while the store is locked (those
    // tries do not wait: the next one comes soon).
    void flush(bool wait = true)
    {
        // Even with nothing to write, callers waiting on removeAll are answered.
        if (m_pending.isEmpty()) {
            tellCleared();
            return;
        }
        OutboxStore *s = store();
        QList<qint64> ids;
        QList<OutboxWrite> updates;
        // QMap walks in ascending id order, splitting the entries into rows to rewrite and rows to
        // delete.
        for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
            if (it.value())
                updates << *it.value();
            else
                ids << it.key();
        }
        // Timer retries pass false so the thread never blocks on a lock it will try again soon.
        if (s)
            m_db->setBusyTimeout(wait ? int(g_waitMs) : 0);
        const bool written = s && s->removeAll(ids, updates);
        if (m_db)
            m_db->setBusyTimeout(g_waitMs);
        if (written) {
            // After a batch of more than 100 rows, SQLite's cache and the process's free memory
            // are given back.
            if (m_pending.size() > 100) {
                s->releaseMemory();
                ProcessStats::releaseFreeMemory();
            }
            // Cleared only on success; after a failure everything, including waiting removeAll
            // answers, stays for the next try.
            m_pending.clear();
            tellCleared();
            if (m_retry)
                m_retry->stop();
            return;
        }
        // Created lazily on the keeper thread, so its timeouts are delivered there.
        if (!m_retry) {
            m_retry = std::make_unique<QTimer>();
            m_retry->setInterval(kRetryMs);
            QObject::connect(m_retry.get(), &QTimer::timeout, this, [this] { flush(false); });
        }
        // One log line when retrying starts, not one per failed try.
        if (!m_retry->isActive()) {
            say(QStringLiteral("%1 kept write(s) could not be written now (%2); tried again while the store is locked")
                      .arg(m_pending.size())
                      .arg(m_db ? m_db->lastError() : QStringLiteral("not open")));
            m_retry->start();
        }
    }

    void tellCleared()
    {
        // Taking the list empties it first, so each callback is answered once.
        for (const Cleared &c : std::exchange(m_cleared, {})) {
            const auto done = c.done;
            const int rows = c.rows;
            answer(c.context, [done, rows] { done(rows); });
        }
    }

    void run(const std::function<void(OutboxStore *)> &job, const QPointer<QObject> &context, const std::function<void()> &done)
    {
        // Pending changes are written first, so the job sees them when the write succeeds.
        flush();
        OutboxStore *s = store();
        if (s)
            m_db->setBusyTimeout(g_waitMs);
        // The job receives null when the store cannot be opened.
        if (job)
            job(s);
        if (done)
            answer(context, done);
    }

    // The last call: what still waits is tried once more, and the connection goes with the thread.
    void end()
    {
        flush();
        m_retry.reset();
        // The store drops its share of the connection before m_db drops the last one.
        m_store.reset();
        m_db.reset();
    }

private:
    struct Cleared {
        QPointer<QObject> context;
        std::function<void(int)> done;
        int rows;
    };
    QString m_path;
    QString m_openError;
    QObject *m_relay;
    std::shared_ptr<SQLiteDB> m_db;
    std::unique_ptr<OutboxStore> m_store;
    QMap<qint64, std::optional<OutboxWrite>> m_pending;
    QList<Cleared> m_cleared;
    std::unique_ptr<QTimer> m_retry;
};

OutboxKeeper::OutboxKeeper(const QString &path)
    : m_thread(std::make_unique<QThread>())
{
    // No parent, made on the constructing thread; queued answers run there.
    m_relay = new QObject;
    m_worker = new Worker(path, m_relay);
    m_thread->setObjectName(QStringLiteral("outbox keeper"));
    // Moved before start, so every call to the worker must be queued to its thread.
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [] { t_keeperThread = true; }, Qt::QueuedConnection);
    liveKeepers() << this;
}

OutboxKeeper::~OutboxKeeper()
{
    liveKeepers().removeOne(this);
    // Blocks until end() has finished; it must run on a thread other than the keeper's.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->end(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Deleted only after the thread has stopped, so no queued job can still reach it.
    delete m_worker;
    // Answers not delivered yet go with it: their senders are gone too.
    delete m_relay;
}

void OutboxKeeper::post(std::function<void(Worker &)> job)
{
    // Queued calls from one thread run in posting order, which keeps a keep ahead of later updates
    // of the same row.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, job = std::move(job)] { job(*w); }, Qt::QueuedConnection);
}

void OutboxKeeper::keep(const OutboxWrite &write, QObject *context, Kept done)
{
    post([write, context = QPointer<QObject>(context), done = std::move(done)](Worker &w) { w.keep(write, context, done); });
}

void OutboxKeeper::update(const OutboxWrite &write)
{
    post([write](Worker &w) { w.change(write.id, write); });
}

void OutboxKeeper::updateAll(const QList<OutboxWrite> &writes)
{
    // An empty list posts nothing.
    if (!writes.isEmpty())
        post([writes](Worker &w) { w.updateAll(writes); });
}

void OutboxKeeper::remove(qint64 id)
{
    post([id](Worker &w) { w.change(id, std::nullopt); });
}

void OutboxKeeper::removeAll(const QList<qint64> &ids, QObject *context, std::function<void(int)> done)
{
    post([ids, context = QPointer<QObject>(context), done = std::move(done)](Worker &w) { w.removeAll(ids, context, done); });
}

void OutboxKeeper::run(std::function<void(OutboxStore *)> job, QObject *context, std::function<void()> done)
{
    post([job = std::move(job), context = QPointer<QObject>(context), done = std::move(done)](Worker &w) {
        w.run(job, context, done);
    });
}

void OutboxKeeper::whenDone(QObject *context, std::function<void()> done)
{
    // Answered only after every job posted before it has run.
    post([context = QPointer<QObject>(context), done = std::move(done)](Worker &w) { w.answer(context, done); });
}

void OutboxKeeper::finish()
{
    // Returns once all jobs queued before it have run; their answers may still wait on the owner's
    // event loop.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

void OutboxKeeper::setWaitMsForTests(int ms)
{
    // Zero or a negative value restores the default.
    g_waitMs = ms > 0 ? ms : kWaitMs;
}

void OutboxKeeper::finishAll()
{
    for (OutboxKeeper *keeper : std::as_const(liveKeepers()))
        keeper->finish();
}

bool OutboxKeeper::onKeeperThread()
{
    // False on every thread but a keeper's.
    return t_keeperThread;
}
