#pragma once
#include "Platform/Foundation/OutboxStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QThread;

// Writes the rows of the account store's outbox (OutboxStore) on a thread of its own, with a
// connection of its own, so a store another program holds locked never stops the event loop: a
// write is kept (or refused) after a short bounded wait, and only then its sender decides whether it
// goes. Each call is done in the order it was made. A row that could not be updated or taken out
// because the store was locked is tried again until it can be (every kRetryMs), so an answered write
// does not stay kept; what is left when the keeper ends (at the program's end) is done before it
// goes, within the same wait. Results come back on the event loop of the context object given.
class OutboxKeeper
{
public:
    // Opens its connection on `path` (an owner-only file) when the first call comes.
    explicit OutboxKeeper(const QString &path);
    ~OutboxKeeper();
    OutboxKeeper(const OutboxKeeper &) = delete;
    OutboxKeeper &operator=(const OutboxKeeper &) = delete;

    using Kept = std::function<void(const OutboxWrite &kept, OutboxStore::Refusal why)>;
    // Keeps `write`; `done` hears it with its id (why None) or why it was not kept, on `context`'s
    // thread, unless `context` is gone by then.
    void keep(const OutboxWrite &write, QObject *context, Kept done);
    void update(const OutboxWrite &write);
    // Writes every one of `writes` again, in one transaction (many rows taken in at once).
    void updateAll(const QList<OutboxWrite> &writes);
    void remove(qint64 id);
    // Takes out every one of `ids` in one transaction; `done` hears how many rows went (when it could
    // not be done now, it is done later, and `done` hears of it then).
    void removeAll(const QList<qint64> &ids, QObject *context = nullptr, std::function<void(int removed)> done = {});
    // Runs `job` on the keeper's thread with its store (null when the store cannot be opened), in order
    // with every other call, what waits to be written written first (a read sees every change asked
    // before it); `done` then runs on `context`'s thread, unless `context` is gone by then. For reads
    // that must not hold the event loop: `job` hands its result over in what it captured.
    void run(std::function<void(OutboxStore *)> job, QObject *context = nullptr, std::function<void()> done = {});
    // Waits until every call made so far has been done or refused.
    void finish();
    // Calls `done` on `context`'s thread once every call made so far has been done or refused (a
    // change the lock holds up counts as done once it is waiting to be tried again).
    void whenDone(QObject *context, std::function<void()> done);

    // How long a call waits for a store another program holds locked (default kWaitMs).
    static constexpr int kWaitMs = 1000;
    static constexpr int kRetryMs = 500;
    static void setWaitMsForTests(int ms);
    // Tests: whether the calling thread is a keeper's own.
    static bool onKeeperThread();
    // Tests: finish() of every keeper of the process (called on the thread that makes and ends them).
    static void finishAll();

private:
    class Worker;
    void post(std::function<void(Worker &)> job);
    std::unique_ptr<QThread> m_thread;
    // Lives on the owner's thread: answers go through it.
    QObject *m_relay = nullptr;
    Worker *m_worker = nullptr;
};
