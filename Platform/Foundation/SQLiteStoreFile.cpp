#include "Platform/Foundation/SQLiteStoreFile.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SQLiteDB.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
using namespace SQLiteStoreFile;

// The files SQLite keeps beside a database: a journal left by an interrupted write must go with
// the file it belongs to, or SQLite would play it back into the new one.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

QString asideName(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    return name;
}

bool setAside(const QString &path, const QString &aside)
{
    if (!QFile::rename(path, aside))
        return false;
    for (const char *suffix : kCompanions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return true;
}

struct Checked : Opened {
    bool unreadable = false; // not a database that can be read: to be set aside
};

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
        if (!db.lastFailureWasDamage())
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
        out.unreadable = db.lastFailureWasDamage();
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
    // Not a database that can be read: kept beside it for whoever wants to look, and made anew.
    db.close();
    const QString aside = asideName(path);
    const QString name = QFileInfo(path).fileName();
    if (!setAside(path, aside)) {
        BXLog(QStringLiteral("%1 %2 cannot be read as a database (%3) and could not be set aside")
                  .arg(what, name, found.error));
        return Opened{State::Failed, QString(), found.error};
    }
    BXLog(QStringLiteral("%1 %2 could not be read as a database (%3): set aside as %4, a new one made")
              .arg(what, name, found.error, QFileInfo(aside).fileName()));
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
    if (!db.open(path, true)) {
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

}
