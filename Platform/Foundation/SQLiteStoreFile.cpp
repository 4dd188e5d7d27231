#include "Platform/Foundation/SQLiteStoreFile.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SQLiteDB.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <tuple>

namespace {
using namespace SQLiteStoreFile;

// The files SQLite keeps beside a database: a journal left by an interrupted write must go with
// the file it belongs to, or SQLite would play it back into the new one.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

// A name newer than every one set aside before it: in the same second, numbered past the last.
QString asideName(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    int last = QFileInfo::exists(base) ? 1 : 0;
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-');
    for (const QString &name : info.dir().entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int n = name.mid(prefix.size()).toInt(&ok);
        if (ok)
            last = std::max(last, n);
    }
    return last ? QStringLiteral("%1-%2").arg(base).arg(last + 1) : base;
}

bool setAside(const QString &path, const QString &aside)
{
    if (!QFile::rename(path, aside) && !QDir().rename(path, aside))
        return false;
    for (const char *suffix : kCompanions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return true;
}

// Only the newest few set-aside stores are kept (with their journals): a store damaged at every start
// must not fill the disk.
void keepNewestAside(const QString &path)
{
    const QFileInfo store(path);
    const QString prefix = store.fileName() + QStringLiteral(".unreadable-");
    static const QRegularExpression stamp(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    QDir dir = store.dir();
    struct Aside {
        QString name;
        QString time;
        int n;
    };
    QList<Aside> found;
    for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = stamp.match(name.mid(prefix.size()));
        if (m.hasMatch())
            found << Aside{name, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
    }
    std::sort(found.begin(), found.end(), [](const Aside &a, const Aside &b) { return std::tie(a.time, a.n) > std::tie(b.time, b.n); });
    for (qsizetype i = kKeptAside; i < found.size(); ++i) {
        const QString old = dir.filePath(found.at(i).name);
        if (QFileInfo(old).isDir() && !QFileInfo(old).isSymLink())
            QDir(old).removeRecursively();
        else
            QFile::remove(old);
        for (const char *suffix : kCompanions)
            QFile::remove(old + QLatin1String(suffix));
    }
}

struct Checked : Opened {
    bool unreadable = false; // not a database that can be read, or not one that can be written where it lies: to be set aside
};

// A failure that says the file cannot be used where it lies (not one SQLite can open, or write).
bool cannotBeUsedThere(int code)
{
    return code == 3 /* SQLITE_PERM */ || code == 8 /* SQLITE_READONLY */ || code == 14 /* SQLITE_CANTOPEN */
           || code == 23 /* SQLITE_AUTH */;
}

// Reads the whole file once (the stores are small) and makes its tables.
Checked check(SQLiteDB &db, const Prepare &prepare)
{
    Checked out;
    const auto rows = db.query(QStringLiteral("PRAGMA quick_check"));
    bool readable = rows.has_value();
    if (rows && (rows->isEmpty() || rows->first().value(0).toString() != QLatin1String("ok"))) {
        readable = false;
        out.error = rows->isEmpty() ? QStringLiteral("no answer to its check")
                                    : rows->first().value(0).toString().left(200);
    }
    if (!rows) {
        out.error = db.lastError();
        out.state = db.lastFailureWasLock() ? State::Locked : State::Failed;
        if (!db.lastFailureWasDamage() && !cannotBeUsedThere(db.lastErrorCode()))
            return out;
    }
    if (!readable) {
        out.state = State::Failed;
        out.unreadable = true;
        return out;
    }
    if (!db.transaction([&] { return prepare(db); })) {
        out.error = db.lastError();
        out.state = db.lastFailureWasLock() ? State::Locked : State::Failed;
        out.unreadable = db.lastFailureWasDamage() || cannotBeUsedThere(db.lastErrorCode());
        return out;
    }
    out.state = State::Ready;
    out.error.clear();
    return out;
}

Opened settle(SQLiteDB &db, const QString &path, const Prepare &prepare, const QString &what, const Checked &found)
{
    if (!found.unreadable)
        return found;
    // Not a database that can be read or written there: kept beside it for whoever wants to look, and
    // made anew.
    db.close();
    const QString aside = asideName(path);
    const QString name = QFileInfo(path).fileName();
    if (!setAside(path, aside)) {
        BXLog(QStringLiteral("%1 %2 cannot be used as a database (%3) and could not be set aside")
                  .arg(what, name, found.error));
        return Opened{State::Failed, QString(), found.error};
    }
    BXLog(QStringLiteral("%1 %2 could not be used as a database (%3): set aside as %4, a new one made")
              .arg(what, name, found.error, QFileInfo(aside).fileName()));
    keepNewestAside(path);
    if (!db.open(path, true))
        return Opened{State::Failed, aside, db.lastError()};
    Opened made = check(db, prepare);
    made.setAsideAs = aside;
    return made;
}
}

namespace SQLiteStoreFile {

Opened open(SQLiteDB &db, const QString &path, int waitMs, const Prepare &prepare, const QString &what)
{
    const QFileInfo there(path);
    // Something else in its place (a folder, a file that cannot be made the owner's or opened): set
    // aside as an unreadable one is, and made anew.
    if ((there.exists() && !there.isFile()) || (there.exists() && !db.open(path, true))) {
        Checked found;
        found.unreadable = true;
        found.error = there.isFile() ? db.lastError() : QStringLiteral("not a file");
        const Opened out = settle(db, path, prepare, what, found);
        if (out.state != State::Ready)
            BXLog(QStringLiteral("%1 cannot be used: %2").arg(what, out.error));
        return out;
    }
    if (!db.isOpen() && !db.open(path, true)) {
        BXLog(QStringLiteral("%1 cannot be opened: %2").arg(what, db.lastError()));
        return Opened{State::Failed, QString(), db.lastError()};
    }
    QElapsedTimer waited;
    waited.start();
    db.setBusyTimeout(waitMs);
    Checked found = check(db, prepare);
    // The check and the tables each wait on their own: what the first left of the bound.
    if (found.state == State::Locked && waited.elapsed() < waitMs) {
        db.setBusyTimeout(int(waitMs - waited.elapsed()));
        found = check(db, prepare);
    }
    db.setBusyTimeout(SQLiteDB::kBusyWaitMs);
    const Opened out = settle(db, path, prepare, what, found);
    if (out.state == State::Locked)
        BXLog(QStringLiteral("%1 is locked by another program; waited %2 ms, going on without it and reading it "
                             "again once it is free")
                  .arg(what)
                  .arg(waited.elapsed()));
    else if (out.state == State::Failed)
        BXLog(QStringLiteral("%1 cannot be used: %2").arg(what, out.error));
    return out;
}

Opened tryAgain(SQLiteDB &db, const Prepare &prepare, const QString &what)
{
    if (!db.isOpen())
        return Opened{State::Failed, QString(), QStringLiteral("not open")};
    db.setBusyTimeout(0);
    const Checked found = check(db, prepare);
    db.setBusyTimeout(SQLiteDB::kBusyWaitMs);
    const QString path = db.path();
    const Opened out = settle(db, path, prepare, what, found);
    if (out.state == State::Ready)
        BXLog(QStringLiteral("%1 is free again; read").arg(what));
    return out;
}

LockWaiter::LockWaiter(const QString &path, QObject *context, std::function<void()> free)
    : m_stop(std::make_shared<std::atomic<bool>>(false))
    , m_done(std::make_shared<std::atomic<bool>>(false))
{
    const QPointer<QObject> target(context);
    m_thread.reset(QThread::create([path, target, free = std::move(free), stop = m_stop, done = m_done] {
        SQLiteDB db;
        while (!*stop) {
            if (!db.isOpen() && !db.open(path))
                break; // no lock to wait for: the caller finds out what it is
            // A write transaction begins only once no other connection reads or writes the file.
            db.setBusyTimeout(kLookMs);
            if (db.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                db.exec(QStringLiteral("ROLLBACK"));
                break;
            }
            if (!db.lastFailureWasLock())
                break;
        }
        db.close();
        if (*stop)
            return;
        *done = true;
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [target, free, stop] {
                    if (target && !*stop && free)
                        free();
                },
                Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("store lock waiter"));
    m_thread->start();
}

LockWaiter::~LockWaiter()
{
    *m_stop = true;
    m_thread->wait();
}

bool LockWaiter::isWaiting() const
{
    return !*m_stop && !*m_done;
}

}
