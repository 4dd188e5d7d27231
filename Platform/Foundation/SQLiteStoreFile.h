#pragma once
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

class SQLiteDB;

// Opening a store file that more than one program uses (the account store: Quiv and sendToQuiv).
// A file that cannot be read as a database (not one, or damaged), or something in its place that
// cannot be opened or written there (a folder, a file that cannot be made the owner's), is set
// aside, kept beside it with its time in the name ("<name>.unreadable-<yyyyMMdd-HHmmss>", with its
// journal; only the newest kKeptAside of them), and a new one is made, so what is written next
// holds; where it cannot be set aside, the store cannot be used (Failed). A file another program
// holds locked is waited for within a bound; still locked after it, the connection stays open and
// the caller tries again later. What was done is said in the debug log.
namespace SQLiteStoreFile {
// How many set-aside stores are kept beside the file; older ones go.
constexpr int kKeptAside = 3;

enum class State {
    Ready,  // read and prepared
    Locked, // another program holds it: tryAgain() later
    Failed, // cannot be opened or made at all
};
struct Opened {
    State state = State::Failed;
    QString setAsideAs; // where an unreadable file went (empty when none was)
    QString error;
};
// Prepares the store's tables on an open connection (called inside a transaction).
using Prepare = std::function<bool(SQLiteDB &)>;

// Opens `path` on `db` (created owner-only when absent), waiting at most `waitMs` for a lock.
// `what` names the store in the log ("account store").
Opened open(SQLiteDB &db, const QString &path, int waitMs, const Prepare &prepare, const QString &what);
// Once more, without waiting: Ready when the lock has gone (an unreadable file found now is set
// aside as at opening).
Opened tryAgain(SQLiteDB &db, const Prepare &prepare, const QString &what);

// Waits for the lock another program holds on `path` to go, on a thread and a connection of its own,
// so the thread that made it goes on meanwhile; then calls `free` once, on `context`'s thread
// (unless `context` is gone). Free means a write could begin (a store held only for reading is
// waited for too); a failure that is no lock ends the wait as well, and the caller's tryAgain()
// says what it is. Destroying it stops the wait without calling `free`.
class LockWaiter
{
public:
    LockWaiter(const QString &path, QObject *context, std::function<void()> free);
    ~LockWaiter();
    LockWaiter(const LockWaiter &) = delete;
    LockWaiter &operator=(const LockWaiter &) = delete;
    // Whether it still waits.
    bool isWaiting() const;

    // How long one look at the lock waits before the thread checks whether it should stop.
    static constexpr int kLookMs = 50;

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::shared_ptr<std::atomic<bool>> m_done;
    std::unique_ptr<QThread> m_thread;
};
}
