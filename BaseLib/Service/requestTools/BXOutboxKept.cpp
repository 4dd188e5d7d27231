#include "BaseLib/Service/requestTools/BXOutboxParts.h"

#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/ProcessStats.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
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

// Takes in the outcomes of `w`, told on the next turn (a query that takes them in tells nothing).
void takeIn(const OutboxWrite &w, quint64 write, bool told)
{
    const QList<Unknown> entries = fromRow(w, write);
    if (entries.isEmpty())
        return;
    OutboxWrite &known = *knownRows().insert(w.id, w);
    // A row that named no account is the signed-in one's from now on: a sign-out keeps it for them.
    if (!accountOf(known)) {
        setAccountOf(known, signedInAccount());
        if (OutboxKeeper *k = keeper(); k && accountOf(known)) {
            known.writer = OutboxStore::accountWriter(accountOf(known));
            k->update(known);
        }
    }
    QList<Unknown> added;
    for (const Unknown &u : entries) {
        QList<Unknown> &list = unknowns();
        if (std::any_of(list.begin(), list.end(), [&u](const Unknown &k) { return sameWrite(k, u); }))
            continue;
        list << u;
        added << u;
    }
    if (!told || added.isEmpty())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [added] {
        for (const Unknown &u : added)
            if (std::any_of(unknowns().begin(), unknowns().end(), [&u](const Unknown &k) { return k.row == u.row && sameWrite(k, u); }))
                tell(u, false);
    });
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
// Writes asked while a start's kept rows were being taken in: sent once they are in.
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
// What a start read of the kept rows on the keeper's thread.
struct KeptRead {
    QList<OutboxWrite> writes;
    QList<qint64> unreadable;
    QList<OutboxWrite> held; // a feedback's, with what was sent, while nobody is signed in
    bool read = false;       // false: the store could not be read (another program's lock)
};

// How many kept rows are taken in on one turn of the event loop: many rows never hold the window.
constexpr int kRowsPerTurn = 250;

// Takes in the rows read, `from` on, a turn's worth at a time; `finished` once all are in.
void takeInRead(const std::shared_ptr<KeptRead> &read, qsizetype from, bool signedIn, quint64 asOf,
                const std::function<void()> &finished)
{
    QList<qint64> passedOver;
    if (from == 0) {
        passedOver = read->unreadable;
        for (const OutboxWrite &w : read->held)
            if (!knownRows().contains(w.id) && !leaving().contains(w.id) && !takeInHeld(w))
                passedOver << w.id;
    }
    const qsizetype to = std::min(read->writes.size(), from + kRowsPerTurn);
    QSet<qint64> taken;
    // Another account's rows stay kept for its next sign-in.
    const qint64 account = signedInAccount();
    int others = 0;
    g_restoring = true;
    for (qsizetype i = from; i < to; ++i) {
        const OutboxWrite &w = read->writes.at(i);
        if (BXCDataHelper::isAccountWrite(w.rel) || knownRows().contains(w.id) || leaving().contains(w.id))
            continue;
        // A guest waits for no account's write: they stay kept for that account's next sign-in (a
        // feedback, held back whoever is signed in, came in `held`, with what was sent).
        if (!signedIn)
            continue;
        if (takeInHeld(w))
            continue;
        // Another program's answered write: taken in after the lost writes, below.
        if (w.notes.contains(OutboxStore::kMadeNote))
            continue;
        if (fromRow(w, asOf).isEmpty()) {
            passedOver << w.id;
        } else if (!belongsTo(w, account)) {
            ++others;
        } else {
            takeIn(w, asOf, false);
            taken << w.id;
        }
    }
    g_restoring = false;
    // After the lost writes: the records other programs' answered writes made are none of theirs.
    if (signedIn && to == read->writes.size())
        for (const OutboxWrite &w : read->writes)
            if (!BXCDataHelper::isAccountWrite(w.rel) && !knownRows().contains(w.id) && !leaving().contains(w.id)
                && belongsTo(w, account) && madeElsewhere(w))
                passedOver << w.id;
    // The screens are up: the ones showing what they name are told (on the next turn, as a write's
    // lost answer is), and ask.
    if (!taken.isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), [taken] {
            QList<Unknown> told;
            for (const Unknown &u : unknowns())
                if (taken.contains(u.row))
                    told << u;
            for (const Unknown &u : told)
                tell(u, false);
        });
    leaving().unite(QSet<qint64>(passedOver.begin(), passedOver.end()));
    toClear() << passedOver;
    if (!passedOver.isEmpty() && signedIn)
        BXLog(QStringLiteral("%1 kept write(s) passed over: not a write Quiv waits for").arg(passedOver.size()));
    if (others)
        BXLog(QStringLiteral("%1 kept write(s) of another account left for its next sign-in").arg(others));
    if (to < read->writes.size()) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [read, to, signedIn, asOf, finished] { takeInRead(read, to, signedIn, asOf, finished); });
        return;
    }
    // Many rows read leave their memory free but resident: handed back.
    if (std::exchange(read->writes, {}).size() > 100)
        ProcessStats::releaseFreeMemory();
    finished();
}

}

namespace {
// The sends that waited for a start's kept rows go (they were read, or cannot be read now).
void restoreSettled(int generation)
{
    if (generation != g_restoreGeneration || g_restoresPending == 0)
        return;
    if (--g_restoresPending == 0)
        for (const std::function<void()> &send : std::exchange(afterRestore(), {}))
            send();
}

// Reads the kept rows on the keeper's thread and takes them in; `pending`: the sends wait for them.
void readKept(bool pending, int generation, const std::function<void()> &finished)
{
    BXCDataHelper *helper = BXCDataHelper::sharedInstance();
    OutboxStore *outbox = helper->outbox();
    OutboxKeeper *k = helper->keeper();
    if (generation != g_restoreGeneration || !outbox || !k) {
        if (pending)
            restoreSettled(generation);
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
                if (pending)
                    restoreSettled(generation);
                QTimer::singleShot(OutboxKeeper::kRetryMs, QCoreApplication::instance(),
                                   [generation, finished] { readKept(false, generation, finished); });
                return;
            }
            // The service had done them (or not) before this run asked anything; the reads asked
            // before they are in are asked again by the screens they are told to. One sent by a run
            // that ended before its answer came is unknown as one whose answer was lost.
            const quint64 asOf = signedIn && !read->writes.isEmpty() ? BXWrites::markUnknownWrites() : 0;
            takeInRead(read, 0, signedIn, asOf, [pending, generation, finished] {
                if (generation != g_restoreGeneration)
                    return;
                if (pending)
                    restoreSettled(generation);
                finished();
            });
        });
}
}

void restoreKept(QObject *context, std::function<void()> done)
{
    const bool hadContext = context;
    const QPointer<QObject> ctx(context);
    ++g_restoresPending;
    readKept(true, g_restoreGeneration, [hadContext, ctx, done] {
        if (done && (!hadContext || ctx))
            done();
    });
}

bool restoring()
{
    return g_restoresPending > 0;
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
