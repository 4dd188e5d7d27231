#include "BaseLib/Service/requestTools/BXOutboxParts.h"

#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/ProcessStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>

// What the outbox keeps in the account store, shared with sendToQuiv: the rows this run knows, what
// each keeps beside what was sent, and the kept rows taken in, from other programs as they write
// and from the store at a start.
using namespace BXOutboxParts;

namespace {

bool g_restoring = false;

// The rows as this run reads them (on the main thread); null while the store cannot be read.
OutboxStore *store()
{
    return BXCDataHelper::sharedInstance()->outbox();
}

void takeOut(qint64 row)
{
    leaving().insert(row);
    if (OutboxKeeper *k = keeper())
        k->remove(row);
}

QJsonArray idsJson(const QSet<qint64> &ids)
{
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray out;
    for (qint64 id : sorted)
        out.append(double(id));
    return out;
}

bool wholeNumber(const QJsonValue &v)
{
    return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble())
           && std::fabs(v.toDouble()) < 9.0e15;
}

// The account a kept write belongs to, named in its notes when it was kept; 0 when they name none
// (sendToQuiv's post, a row of an earlier version).
qint64 accountOf(const OutboxWrite &w)
{
    const QJsonValue account = w.notes.value(QStringLiteral("account"));
    return wholeNumber(account) && account.toDouble() >= 1 ? qint64(account.toDouble()) : 0;
}

// Whether a kept row is the signed-in account's to wait for: kept by it, or by a writer that did not
// say whose it is (sendToQuiv posts for whoever is signed in).
bool belongsTo(const OutboxWrite &w, qint64 account)
{
    return account > 0 && (!accountOf(w) || accountOf(w) == account);
}

BXParamDic paramsOf(const OutboxWrite &w)
{
    BXParamDic params;
    for (const auto &[k, v] : w.params)
        params.insert(k, v);
    return params;
}

// A kept write as the outcomes this run waits for, stamped `write`; none when it is not one this run
// would have kept (a read, an account write, or a new record it could not tell in a list).
QList<Unknown> fromRow(const OutboxWrite &w, quint64 write)
{
    if (BXWrites::effectOf(w.rel) != BXWrites::Effect::Changes || BXCDataHelper::isAccountWrite(w.rel)
        || w.notes.contains(OutboxStore::kMadeNote))
        return {};
    const BXParamDic params = paramsOf(w);
    const QString idKey = w.notes.value(QStringLiteral("idKey")).toString();
    auto ids = [&w](const char *name) {
        QSet<qint64> out;
        for (const QJsonValue &id : w.notes.value(QLatin1String(name)).toArray())
            if (wholeNumber(id))
                out.insert(qint64(id.toDouble()));
        return out;
    };
    const QSet<qint64> excluded = ids("excluded");
    const QSet<qint64> before = ids("before");
    const int sameSince = std::max(0, w.notes.value(QStringLiteral("sameSince")).toInt());
    const QJsonObject shows = w.notes.value(QStringLiteral("shows")).toObject();
    const QJsonArray lists = w.notes.value(QStringLiteral("lists")).toArray();
    // Only what the write itself says it is, read from what was sent: a row changed on disk cannot
    // make Quiv wait for something it never sent. A field sent empty is what was sent.
    QList<Unknown> out;
    for (const Toggled &t : toggledBy(w.rel, params, w.href, idKey))
        out << Unknown{t.kind, t.special, t.id, t.field, write, w.rel, params, w.href, idKey, {}, {}, {}, {}, 0, w.id};
    for (const Outcome &o : outcomesOf(w.rel, params, w.href, idKey)) {
        Unknown u{o.kind, false, o.id, o.field, write, w.rel, params, w.href, idKey, o.match, o.reads, o.key, excluded, sameSince, w.id};
        if (o.field == kCreated) {
            u.before = before;
            for (auto it = shows.begin(); it != shows.end(); ++it)
                if (it->isString() && !it->toString().trimmed().isEmpty() && !u.match.contains(it.key()))
                    u.match.insert(it.key(), it->toString().trimmed());
        } else {
            // Where the record was listed: a read of that list may say it is gone.
            for (const QJsonValue &read : lists)
                if (const QString list = listOf(o.kind, read.toString()); !list.isEmpty() && !u.reads.contains(list))
                    u.reads << list;
        }
        out << u;
    }
    return out;
}

// Whether `w` is a write another program kept whose answer named the record it made (a post of the
// share sheet): that record is then known as its own, and no lost write's of this run. Its row has
// said what it had to; the caller takes it out.
bool madeElsewhere(const OutboxWrite &w)
{
    if (!w.notes.contains(OutboxStore::kMadeNote))
        return false;
    if (const qint64 made = OutboxStore::recordId(w.notes.value(OutboxStore::kMadeNote)))
        BXUnknownWrites::writeAccepted(w.rel, paramsOf(w), w.href, w.notes.value(QStringLiteral("idKey")).toString(),
                                       QJsonObject{{QStringLiteral("id"), double(made)}});
    return true;
}

// The notes that name only `account` (none: 0), one object shared by every row of the account.
QJsonObject notesOfAccount(qint64 account)
{
    static QHash<qint64, QJsonObject> notes;
    auto it = notes.find(account);
    if (it == notes.end()) {
        QJsonObject one;
        if (account > 0)
            one.insert(QStringLiteral("account"), double(account));
        it = notes.insert(account, one);
    }
    return *it;
}

// Takes in the outcomes of `w` (whether it brought any); a row that named no account is the
// signed-in one's from now on (a sign-out keeps it for them), and goes to `named` to be written so.
bool takeIn(const OutboxWrite &w, quint64 write, QList<OutboxWrite> &named)
{
    const QList<Unknown> entries = fromRow(w, write);
    if (entries.isEmpty())
        return false;
    OutboxWrite &known = *knownRows().insert(w.id, w);
    if (!accountOf(known)) {
        setAccountOf(known, signedInAccount());
        if (accountOf(known)) {
            known.writer = OutboxStore::accountWriter(accountOf(known));
            named << known;
        }
    }
    // Of its notes only the account is read again (keepRow writes the rest anew from the outcomes):
    // thousands of rows taken in hold one object of notes for each account.
    known.notes = notesOfAccount(accountOf(known));
    bool added = false;
    Unknowns &list = unknowns();
    for (const Unknown &u : entries) {
        if (list.mayHold(u) && std::any_of(list.begin(), list.end(), [&u](const Unknown &k) { return sameWrite(k, u); }))
            continue;
        list.add(u);
        added = true;
    }
    return added;
}

// Takes in the outcomes of `w`, told on the next turn (a query that takes them in tells nothing).
void takeIn(const OutboxWrite &w, quint64 write, bool told)
{
    QList<OutboxWrite> named;
    const bool added = takeIn(w, write, named);
    if (OutboxKeeper *k = keeper())
        k->updateAll(named);
    if (told && added)
        tellLater({w.id});
}

// A feedback kept by an earlier run, found at a start: held back as in that run, for its writer only
// (the account or guest its row names; one that names none, for nobody). False for any other row.
bool takeInHeld(const OutboxWrite &w)
{
    if (!BXHeldWrites::keptWithWhatWasSent(w.rel) || !BXHeldWrites::takeInKept(w.rel, w.params, w.writer))
        return false;
    knownRows().insert(w.id, w);
    return true;
}

// What a start read of the kept rows on the keeper's thread.
struct KeptRead {
    QList<OutboxWrite> writes;
    QList<qint64> unreadable;
    QList<OutboxWrite> held; // a feedback's, with what was sent, while nobody is signed in
    bool read = false;       // false: the store could not be read (another program's lock)
};

// Kept rows read and being taken in, a slice at a time: how far it is, and what it ends with.
struct TakeIn {
    std::shared_ptr<KeptRead> read;
    qsizetype next = 0;
    bool signedIn = false;
    quint64 asOf = 0;
    int generation = 0;
    std::function<void()> finished;
    QList<qsizetype> made; // another program's answered writes: taken in after the rest
    bool waiting = false;  // tests: the next slice waits to be let go
};
QList<std::shared_ptr<TakeIn>> g_takeIns;
bool g_holdTakeIn = false;
// Starts (or sign-ins) whose kept rows are being read on the keeper's thread.
int g_readsPending = 0;
// How long one slice of a take-in may hold the event loop, well within a frame, and how many rows it
// takes at most (the screens told of them react to them all in one turn).
constexpr qint64 kSliceNs = 8'000'000;
constexpr qsizetype kRowsPerSlice = 250;

// Whether a kept row names one of `needles` (what a write sent that tells it from others: its
// record's id, a link, a title, a text), in what it sent or its address.
bool mentions(const OutboxWrite &w, const QSet<QString> &needles)
{
    for (const auto &[name, value] : w.params)
        if (needles.contains(value.toString().trimmed()))
            return true;
    return std::any_of(needles.begin(), needles.end(), [&w](const QString &n) { return w.href.contains(n); });
}

void takeInSlice(const std::shared_ptr<TakeIn> &t);

// The next slice, on a later turn of the event loop.
void nextSlice(const std::shared_ptr<TakeIn> &t)
{
    if (g_holdTakeIn) {
        t->waiting = true;
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [t] { takeInSlice(t); });
}

// Takes in the rows of `t` from where it stands, for as long as a slice may (at least one row),
// then yields to the event loop; `finished` once all are in.
void takeInSlice(const std::shared_ptr<TakeIn> &t)
{
    if (t->generation != g_restoreGeneration)
        return;
    const std::shared_ptr<KeptRead> &read = t->read;
    QList<qint64> passedOver;
    if (t->next == 0) {
        passedOver = read->unreadable;
        for (const OutboxWrite &w : read->held)
            if (!knownRows().contains(w.id) && !leaving().contains(w.id) && !takeInHeld(w))
                passedOver << w.id;
    }
    QElapsedTimer slice;
    slice.start();
    QSet<qint64> taken;
    QList<OutboxWrite> named;
    // Another account's rows stay kept for its next sign-in.
    const qint64 account = signedInAccount();
    int others = 0;
    g_restoring = true;
    const qsizetype first = t->next;
    for (; t->next < read->writes.size() && (t->next == first || (t->next - first < kRowsPerSlice && slice.nsecsElapsed() < kSliceNs));
         ++t->next) {
        const OutboxWrite &w = read->writes.at(t->next);
        if (BXCDataHelper::isAccountWrite(w.rel) || knownRows().contains(w.id) || leaving().contains(w.id))
            continue;
        // A guest waits for no account's write: they stay kept for that account's next sign-in (a
        // feedback, held back whoever is signed in, came in `held`, with what was sent).
        if (!t->signedIn)
            continue;
        if (takeInHeld(w))
            continue;
        // Another program's answered write: taken in after the lost writes, below.
        if (w.notes.contains(OutboxStore::kMadeNote)) {
            t->made << t->next;
            continue;
        }
        if (!belongsTo(w, account)) {
            if (fromRow(w, t->asOf).isEmpty())
                passedOver << w.id;
            else
                ++others;
        } else if (takeIn(w, t->asOf, named) || knownRows().contains(w.id)) {
            taken << w.id;
        } else {
            passedOver << w.id;
        }
    }
    g_restoring = false;
    if (OutboxKeeper *k = keeper())
        k->updateAll(named);
    const bool last = t->next == read->writes.size();
    // After the lost writes: the records other programs' answered writes made are none of theirs.
    if (last)
        for (qsizetype at : std::as_const(t->made)) {
            const OutboxWrite &w = read->writes.at(at);
            if (!knownRows().contains(w.id) && !leaving().contains(w.id) && belongsTo(w, account) && madeElsewhere(w))
                passedOver << w.id;
        }
    // The screens are up: the ones showing what the slice's rows name are told, together, and ask.
    tellLater(taken);
    leaving().unite(QSet<qint64>(passedOver.begin(), passedOver.end()));
    toClear() << passedOver;
    if (!passedOver.isEmpty() && t->signedIn)
        BXLog(QStringLiteral("%1 kept write(s) passed over: not a write Quiv waits for").arg(passedOver.size()));
    if (others)
        BXLog(QStringLiteral("%1 kept write(s) of another account left for its next sign-in").arg(others));
    if (!last) {
        nextSlice(t);
        return;
    }
    g_takeIns.removeOne(t);
    // Many rows read leave their memory free but resident: they go, and it is handed back, off the
    // main thread (a trim of a large heap takes longer than a frame).
    if (read->writes.size() > 100)
        QThreadPool::globalInstance()->start([writes = std::exchange(read->writes, {})]() mutable {
            writes = {};
            ProcessStats::releaseFreeMemory();
        });
    read->writes = {};
    t->finished();
}

// The writes that waited for the kept rows to be read go, once every start's are.
void sendWaiting()
{
    if (g_readsPending == 0)
        for (const std::function<void()> &send : std::exchange(afterRestore(), {}))
            send();
}

}

namespace BXOutboxParts {

// The write whose lost answer is being told (noAnswer takes its row and what its lists held).
const Ticket *g_ticket = nullptr;
// The rows this run knows: its own, and those taken in from the store (by id).
QHash<qint64, OutboxWrite> &knownRows()
{
    static QHash<qint64, OutboxWrite> rows;
    return rows;
}
// Its own rows whose answer has not been handled yet.
QSet<qint64> &inFlight()
{
    static QSet<qint64> rows;
    return rows;
}
// Rows this run took out, or passed over and is to take out (the keeper does it off the main
// thread, so a read meanwhile may still find them): never taken in again.
QSet<qint64> &leaving()
{
    static QSet<qint64> rows;
    return rows;
}
// Rows a start passed over, taken out once the first screen is up (clearPassedOver).
QList<qint64> &toClear()
{
    static QList<qint64> rows;
    return rows;
}

// A start's kept rows being read and taken in (restoreKept).
int g_restoresPending = 0;
// Counts the processes a test plays: a restore of an earlier one lands nowhere.
int g_restoreGeneration = 0;
// Writes asked while a start's kept rows were being read: sent once they are read.
QList<std::function<void()>> &afterRestore()
{
    static QList<std::function<void()>> waiting;
    return waiting;
}

// Writes them, off the main thread; null while the store cannot be written.
OutboxKeeper *keeper()
{
    return BXCDataHelper::sharedInstance()->keeper();
}

// The id of the account signed in now, 0 for a guest.
qint64 signedInAccount()
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active() ? account->base_id() : 0;
}

void setAccountOf(OutboxWrite &w, qint64 account)
{
    if (account > 0)
        w.notes.insert(QStringLiteral("account"), double(account));
}

// What the store keeps beside a write: its action's id name, the ids its new record's lists showed
// before it went (`before`) and those that cannot be its record (`excluded`), the accepted writes
// since that made the same (`sameSince`), what its sender said the record shows, and the lists a
// record it deletes was shown in.
QJsonObject notesOf(const QString &idKey, const QSet<qint64> &before, const QSet<qint64> &excluded, int sameSince,
                    const QVariantMap &shows, const QStringList &lists)
{
    QJsonObject notes{{QStringLiteral("idKey"), idKey},
                      {QStringLiteral("before"), idsJson(before)},
                      {QStringLiteral("excluded"), idsJson(excluded)},
                      {QStringLiteral("shows"), QJsonObject::fromVariantMap(shows)}};
    if (sameSince)
        notes.insert(QStringLiteral("sameSince"), sameSince);
    if (!lists.isEmpty())
        notes.insert(QStringLiteral("lists"), QJsonArray::fromStringList(lists));
    return notes;
}

// The notes of a write as it goes.
QJsonObject notesOf(const Ticket &t)
{
    QStringList lists;
    for (const Outcome &o : outcomesOf(t.rel, t.params, t.href, t.idKey))
        if (o.field == kDeleted)
            lists << listsShowing(o.kind, o.id);
    return notesOf(t.idKey, t.before, t.before, 0, t.shows, lists);
}

// Writes again what the store keeps of `row` from the outcomes still unknown, or takes it out once
// none is (and its answer, if it is this run's, has been handled). A write kept beside the table
// (a feedback) is its door's to keep or take out (keepHeldRows).
void keepRow(qint64 row)
{
    if (g_restoring || row <= 0)
        return;
    OutboxKeeper *outbox = keeper();
    QList<const Unknown *> of;
    for (const Unknown &u : unknowns())
        if (u.row == row)
            of << &u;
    auto it = knownRows().find(row);
    if (of.isEmpty()) {
        if (inFlight().contains(row) || (it != knownRows().end() && BXHeldWrites::keptWithWhatWasSent(it->rel)))
            return;
        knownRows().remove(row);
        takeOut(row);
        return;
    }
    if (it == knownRows().end() || !outbox)
        return;
    QSet<qint64> excluded, before;
    QStringList lists;
    int sameSince = 0;
    QVariantMap shows;
    for (const Unknown *u : of) {
        excluded.unite(u->excluded);
        before.unite(u->before);
        sameSince = std::max(sameSince, u->sameSince);
        if (u->field == kDeleted)
            lists << u->reads;
        for (const Outcome &o : outcomesOf(u->rel, u->params, u->href, u->idKey))
            if (same(*u, o))
                for (auto m = u->match.begin(); m != u->match.end(); ++m)
                    if (!o.match.contains(m.key()))
                        shows.insert(m.key(), m.value());
    }
    lists.removeDuplicates();
    it->state = OutboxWrite::State::Unknown;
    const qint64 account = accountOf(*it);
    it->notes = notesOf(of.first()->idKey, before, excluded, sameSince, shows, lists);
    setAccountOf(*it, account);
    outbox->update(*it);
}

// The writes of `rel` kept beside the table (a feedback) once `params`' answer, or its lack, has
// been handled: one still held back stays, as unknown; one no longer held (answered, failed, or
// no longer kept in memory) is taken out. `params`' own row goes with it though it is on its way.
void keepHeldRows(const QString &rel, const BXParamDic &params)
{
    OutboxKeeper *outbox = keeper();
    if (!outbox || !BXHeldWrites::keptWithWhatWasSent(rel))
        return;
    const QList<QPair<QString, QVariant>> sent = params.items();
    for (auto it = knownRows().begin(); it != knownRows().end();) {
        if (it->rel != rel || (inFlight().contains(it.key()) && it->params != sent)) {
            ++it;
            continue;
        }
        if (BXHeldWrites::keptFor(rel, paramsOf(*it), it->writer)) {
            if (it->state != OutboxWrite::State::Unknown) {
                it->state = OutboxWrite::State::Unknown;
                outbox->update(*it);
            }
            ++it;
        } else {
            takeOut(it.key());
            it = knownRows().erase(it);
        }
    }
}

}

namespace BXOutboxParts {

bool readingKept()
{
    return g_readsPending > 0;
}

void takeInFor(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (g_takeIns.isEmpty())
        return;
    const bool keptBeside = BXHeldWrites::keptWithWhatWasSent(rel);
    // What tells its rows from others: the ids of the records it names, and what a new record is
    // known by (a link, a title, a text).
    QSet<QString> needles;
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        needles << QString::number(t.id);
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.id)
            needles << QString::number(o.id);
        for (auto it = o.key.begin(); it != o.key.end(); ++it)
            if (const QString v = it.value().toString().trimmed(); !v.isEmpty())
                needles << v;
    }
    if (needles.isEmpty() && !keptBeside)
        return;
    const qint64 account = signedInAccount();
    for (const std::shared_ptr<TakeIn> &t : std::as_const(g_takeIns)) {
        QSet<qint64> taken;
        QList<OutboxWrite> named;
        if (keptBeside)
            for (const OutboxWrite &w : t->read->held)
                if (w.rel == rel && !knownRows().contains(w.id) && !leaving().contains(w.id))
                    takeInHeld(w);
        g_restoring = true;
        for (qsizetype i = t->next; i < t->read->writes.size(); ++i) {
            const OutboxWrite &w = t->read->writes.at(i);
            if (!(keptBeside ? w.rel == rel : mentions(w, needles)) || BXCDataHelper::isAccountWrite(w.rel)
                || knownRows().contains(w.id) || leaving().contains(w.id) || !t->signedIn)
                continue;
            if (takeInHeld(w) || w.notes.contains(OutboxStore::kMadeNote) || !belongsTo(w, account))
                continue;
            if (takeIn(w, t->asOf, named))
                taken << w.id;
        }
        g_restoring = false;
        if (OutboxKeeper *k = keeper())
            k->updateAll(named);
        tellLater(taken);
    }
}

void dropTakeIns()
{
    g_takeIns.clear();
    g_readsPending = 0;
}

}

namespace BXOutbox {

void takeInOthers()
{
    OutboxStore *outbox = store();
    if (!outbox || g_restoring || g_restoresPending || !outbox->changedElsewhere(BXOutbox::programName()))
        return;
    // Another program wrote (a post of sendToQuiv): what this run read of the lists may lack what it
    // made, so the next new record reads its list again before it goes.
    rowsSeen().clear();
    const qint64 account = signedInAccount();
    if (!account)
        return;
    QList<OutboxWrite> others;
    for (const OutboxWrite &w : outbox->writes())
        if (w.program != BXOutbox::programName() && !knownRows().contains(w.id) && !leaving().contains(w.id)
            && !BXCDataHelper::isAccountWrite(w.rel) && belongsTo(w, account))
            others << w;
    if (others.isEmpty())
        return;
    const quint64 asOf = BXWrites::markUnknownWrites();
    for (const OutboxWrite &w : others)
        takeIn(w, asOf, true);
    for (const OutboxWrite &w : others)
        if (madeElsewhere(w))
            takeOut(w.id);
}

}

namespace BXUnknownWrites {

namespace {
// The sends that waited for a start's kept rows go (they were read, or cannot be read now).
void restoreSettled(int generation)
{
    if (generation != g_restoreGeneration || g_restoresPending == 0)
        return;
    if (--g_restoresPending == 0)
        sendWaiting();
}

// A start's kept rows came in from the store (or cannot be read now): the writes that waited go,
// each taking in at once the rows it depends on.
void readArrived(int generation)
{
    if (generation != g_restoreGeneration || g_readsPending == 0)
        return;
    if (--g_readsPending == 0)
        sendWaiting();
}

// Reads the kept rows on the keeper's thread and takes them in; `pending`: the sends wait for them.
void readKept(bool pending, int generation, const std::function<void()> &finished)
{
    BXCDataHelper *helper = BXCDataHelper::sharedInstance();
    OutboxStore *outbox = helper->outbox();
    OutboxKeeper *k = helper->keeper();
    if (generation != g_restoreGeneration || !outbox || !k) {
        if (pending) {
            readArrived(generation);
            restoreSettled(generation);
        }
        finished();
        return;
    }
    // Read now; from here on only what others write is news.
    outbox->changedElsewhere(BXOutbox::programName());
    const ATAccountPtr account = helper->account();
    // Nobody signed in: nothing of an account is waited for, and what was sent need not be read (but
    // for a feedback's rows, held back whoever is signed in).
    const bool signedIn = account && account->active();
    auto read = std::make_shared<KeptRead>();
    k->run(
        [read, signedIn](OutboxStore *s) {
            if (!s)
                return;
            read->writes = s->writes(&read->unreadable, signedIn, &read->read);
            if (read->read && !signedIn) {
                QSet<QString> held;
                for (const OutboxWrite &w : read->writes)
                    if (BXHeldWrites::keptWithWhatWasSent(w.rel))
                        held << w.rel;
                if (!held.isEmpty())
                    read->held = s->writesOf(held.values(), true);
            }
            if (read->writes.size() > 100)
                s->releaseMemory();
        },
        QCoreApplication::instance(),
        [read, signedIn, pending, generation, finished] {
            if (generation != g_restoreGeneration)
                return;
            if (!read->read) {
                // Another program holds the store: the writes asked meanwhile meet its lock themselves
                // (not kept, not sent), and the rows are read once it can be.
                if (pending) {
                    readArrived(generation);
                    restoreSettled(generation);
                }
                QTimer::singleShot(OutboxKeeper::kRetryMs, QCoreApplication::instance(),
                                   [generation, finished] { readKept(false, generation, finished); });
                return;
            }
            // The service had done them (or not) before this run asked anything; the reads asked
            // before they are in are asked again by the screens they are told to. One sent by a run
            // that ended before its answer came is unknown as one whose answer was lost.
            auto t = std::make_shared<TakeIn>();
            t->read = read;
            t->signedIn = signedIn;
            t->asOf = signedIn && !read->writes.isEmpty() ? BXWrites::markUnknownWrites() : 0;
            t->generation = generation;
            t->finished = [pending, generation, finished] {
                if (generation != g_restoreGeneration)
                    return;
                if (pending)
                    restoreSettled(generation);
                finished();
            };
            g_takeIns << t;
            // From here on a write asked meanwhile takes in what it depends on and goes.
            if (pending)
                readArrived(generation);
            if (g_holdTakeIn)
                t->waiting = true;
            else
                takeInSlice(t);
        });
}
}

void restoreKept(QObject *context, std::function<void()> done)
{
    const bool hadContext = context;
    const QPointer<QObject> ctx(context);
    ++g_restoresPending;
    ++g_readsPending;
    readKept(true, g_restoreGeneration, [hadContext, ctx, done] {
        if (done && (!hadContext || ctx))
            done();
    });
}

bool restoring()
{
    return g_restoresPending > 0;
}

void holdTakeInForTests(bool held)
{
    g_holdTakeIn = held;
    if (!held)
        for (const std::shared_ptr<TakeIn> &t : std::as_const(g_takeIns))
            if (std::exchange(t->waiting, false))
                nextSlice(t);
}

bool takeInNextForTests()
{
    for (const std::shared_ptr<TakeIn> &t : std::as_const(g_takeIns))
        if (std::exchange(t->waiting, false)) {
            QTimer::singleShot(0, QCoreApplication::instance(), [t] { takeInSlice(t); });
            return true;
        }
    return false;
}

void clearPassedOver(QObject *context, std::function<void(int cleared)> done)
{
    const QList<qint64> rows = std::exchange(toClear(), {});
    OutboxKeeper *k = keeper();
    if (!k || rows.isEmpty()) {
        if (done)
            done(0);
        return;
    }
    k->removeAll(rows, context, std::move(done));
}

}
