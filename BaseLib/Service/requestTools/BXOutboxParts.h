#pragma once
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "Platform/Foundation/OutboxStore.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class OutboxKeeper;

// What the outbox's four files share, and nothing outside them includes (BXOutbox.h and BXUnknownWrites.h
// are the outbox to everyone else):
//   BXOutboxLists.cpp    the lists a new record is looked for in, and what a read of them proves;
//   BXOutboxKept.cpp     what is kept in the account store, shared with sendToQuiv, and taken in from it;
//   BXOutboxDoor.cpp     the door every write passes through before it is sent and when its answer comes;
//   BXOutboxUnknown.cpp  the writes whose outcome is unknown, what settles them, and the notices told of them.
// Each is defined in the file named above its group.
namespace BXOutboxParts {

extern const QString kCreated;
extern const QString kDeleted;

// ---- the unknown writes (BXOutboxUnknown.cpp)

// A state whose last write got no answer, and the write (to announce it again).
struct Unknown {
    BXChangeKind kind;
    bool special;
    qint64 id;
    QString field;
    quint64 write; // a read asked from this write on may settle it
    QString rel;
    BXParamDic params;
    QString href;
    QString idKey;
    // A record made: what it shows where it is listed, and the reads that list it ("rel" or "rel#id").
    QVariantMap match = {};
    QStringList reads = {};
    // What the user sent that tells this write from another (a link and its magazine...).
    QVariantMap key = {};
    // Ids that cannot be the record it made: listed before it was sent, or named by another write's
    // answer (or taken by another such write once settled).
    QSet<qint64> excluded = {};
    // Accepted writes since that made a record showing the same, without naming it.
    int sameSince = 0;
    // The write kept in the account store (0: not kept).
    qint64 row = 0;
    // Ids its lists showed before it was sent: records older than it.
    QSet<qint64> before = {};
    // The pages of a list read from its start since it was sent, as far as they go (not kept).
    struct Walk {
        int page = 0;            // the last page read in turn (0: none)
        bool ordered = true;     // every row so far no newer than the one above it
        QString last;            // the last row's time
        QString olderThan;       // the time of the first row listed before the write
        bool holdsIt = false;    // read down past a row older than that: a record made would be above
        QString newestBefore;    // the newest time of a row listed before the write
        QStringList doubts;      // the times of new rows that may be the record, showing it otherwise
    } walk = {};
    // Its list read as far as a record made by it would be listed, with a new row of the user's there
    // that may be it and may not: nothing the service shows can settle it.
    bool undecided = false;
};

// The unknown outcomes, with an index of the records, states and writes they name, so that whether
// one is among them is known without walking them all (a start may take thousands in). The index
// holds every one added since the list was last emptied: one it names may have been settled since,
// so a hit is looked for in the list itself; a miss is sure. Added to only through add().
class Unknowns : public QList<Unknown>
{
public:
    void add(const Unknown &u);
    void append(const Unknown &) = delete;
    Unknowns &operator<<(const Unknown &) = delete;
    void clear();
    // Whether one may name that record (with that state field; empty: any).
    bool mayName(BXChangeKind kind, bool special, qint64 id, const QString &field = QString()) const;
    // Whether one may be the same write as `u` (sameWrite).
    bool mayHold(const Unknown &u) const;

private:
    QSet<size_t> m_records;
    QSet<size_t> m_states;
    QSet<size_t> m_writes;
};

Unknowns &unknowns();
void tell(const Unknown &u, bool known, bool made = false);
// Tells the screens of many at once, in one notice: each screen reacts once for them all.
void tellAll(const QList<Unknown> &all, bool known);
// Tells the screens, on the next turn (as a write's lost answer is), of the outcomes that the kept
// rows `taken` brought in and that are still unknown then.
void tellLater(const QSet<qint64> &taken);
void settle(qsizetype at, bool made, qint64 record = 0);
// While one lives, what is told goes out in one notice when it ends (a page read that settles many
// writes has each screen react once for them all).
class TellTogether
{
public:
    TellTogether();
    ~TellTogether();
    TellTogether(const TellTogether &) = delete;
    TellTogether &operator=(const TellTogether &) = delete;
};

// ---- the lists and the proof (BXOutboxLists.cpp)

struct Toggled {
    BXChangeKind kind;
    bool special;
    qint64 id;
    QString field;
};

QList<Toggled> toggledBy(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey);
bool same(const Unknown &u, const Toggled &t);

// A write whose outcome is a record that comes or goes rather than a state: "deleted" (by the
// record's kind and id) or "created" (by the record it names as holder, 0 for none, and what the
// new record shows in the reads that list it, newest first).
struct Outcome {
    BXChangeKind kind;
    qint64 id;
    QString field;
    QVariantMap match;
    QStringList reads;
    QVariantMap key = {};
};

QList<Outcome> outcomesOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey);
bool same(const Unknown &u, const Outcome &o);
bool sameWrite(const Unknown &a, const Unknown &b);
QString listOf(BXChangeKind kind, const QString &read);
QHash<QString, QSet<qint64>> &rowsSeen();
extern const qsizetype kSeenKept;
bool holdsList(const QString &read, QSet<qint64> *ids = nullptr);
QHash<QString, quint64> &staleLists();
QStringList listsShowing(BXChangeKind kind, qint64 id);
QList<QPair<QString, QVariantMap>> &described();
QVariantMap describedAs(const QString &rel, const Outcome &o);
bool readsMeet(const QStringList &a, const QStringList &b);
extern const qsizetype kListHeads;
bool answersAnother(const BXReadKey &key, const QJsonValue &data);

// ---- kept in the account store, shared with sendToQuiv (BXOutboxKept.cpp)

// A write this run sent, from the moment it is kept until its answer has been handled.
struct Ticket {
    QString rel;
    BXParamDic params;
    QString href;
    QString idKey;
    BXWrites::Effect effect = BXWrites::Effect::Quiet;
    qint64 row = 0;          // kept in the store (0: not kept)
    qint64 accountWrite = 0; // kept as an account write begun
    QSet<qint64> before;     // what the lists of the new record it makes held as it went
    QVariantMap shows;       // what its sender said the record will show
};
using TicketPtr = std::shared_ptr<Ticket>;

extern const Ticket *g_ticket;
QHash<qint64, OutboxWrite> &knownRows();
QSet<qint64> &inFlight();
QSet<qint64> &leaving();
QList<qint64> &toClear();
extern int g_restoresPending;
extern int g_restoreGeneration;
QList<std::function<void()>> &afterRestore();
OutboxKeeper *keeper();
qint64 signedInAccount();
void setAccountOf(OutboxWrite &w, qint64 account);
QJsonObject notesOf(const QString &idKey, const QSet<qint64> &before, const QSet<qint64> &excluded, int sameSince,
                    const QVariantMap &shows, const QStringList &lists);
QJsonObject notesOf(const Ticket &t);
void keepRow(qint64 row);
void keepHeldRows(const QString &rel, const BXParamDic &params);
// Whether a start's (or a sign-in's) kept rows are being read: a write waits for them.
bool readingKept();
// A write asked while kept rows are being taken in: the rows its decision depends on are taken in
// now, so it goes, or is held back, without waiting for the rest.
void takeInFor(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey);
// Drops the take-ins under way (a test's process ends).
void dropTakeIns();

}
