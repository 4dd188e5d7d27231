#include "BaseLib/Service/requestTools/BXOutboxParts.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXSettleWalk.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>

// The outbox's unknown writes: the states and records whose last write got no answer, what the
// service's answers and reads settle of them, and the notices that tell the screens.
using namespace BXOutboxParts;

namespace {

const QString kUnknownNotice = QStringLiteral("BXUnknownWriteChanged");

int g_neverSent = 0;

// Whether a JSON object of an answer is that record, with its state: its id, the state field of its
// type, and for a subscription what it is (a special topic is named, a magazine titled).
bool carries(const QJsonObject &o, const Unknown &u)
{
    if (!BXUnknownWrites::isStateValue(o.value(u.field)))
        return false;
    if (BXValue(o.value(QStringLiteral("id"))).longLongValue() != u.id)
        return false;
    if (u.kind == BXChangeKind::Subscription)
        return u.special == (o.contains(QStringLiteral("name")) && !o.contains(QStringLiteral("title")));
    return true;
}

// Drops the unknowns that `v` carries (bounded: a huge list is looked at only so far).
void settleIn(const QJsonValue &v, quint64 asked, int depth, int &budget)
{
    if (--budget < 0 || depth > 8)
        return;
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            if (e.isObject() || e.isArray())
                settleIn(e, asked, depth + 1, budget);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    QList<Unknown> &list = unknowns();
    for (qsizetype i = 0; i < list.size();) {
        if (asked >= list[i].write && carries(o, list[i])) {
            const Unknown u = list.takeAt(i);
            keepRow(u.row);
            tell(u, true);
        } else {
            ++i;
        }
    }
    if (list.isEmpty())
        return;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it->isObject() || it->isArray())
            settleIn(*it, asked, depth + 1, budget);
}

}

namespace BXOutboxParts {

namespace {
size_t recordKey(BXChangeKind kind, bool special, qint64 id)
{
    return qHashMulti(0, int(kind), special, id);
}
size_t stateKey(BXChangeKind kind, bool special, qint64 id, const QString &field)
{
    return qHashMulti(0, int(kind), special, id, field);
}
size_t writeKey(const Unknown &u)
{
    size_t h = stateKey(u.kind, u.special, u.id, u.field);
    for (auto it = u.key.begin(); it != u.key.end(); ++it)
        h = qHashMulti(h, it.key(), it.value().toString());
    return h;
}

// What the screens are told of `u`: the record (for a deletion or new record "deleted" or "created",
// "match", "key", "rel", "unknown" and, once known, "made"); `known`: the service has said.
BXUnknownWrites::Told toldOf(const Unknown &u, bool known, bool made = false)
{
    BXUnknownWrites::Told t{BXChange{u.kind, u.id, {}}, known};
    if (u.special)
        t.record.info.insert(QStringLiteral("special"), true);
    if (u.field == kDeleted || u.field == kCreated) {
        // A record that may be gone is named as such, so the rows showing it ask for it again.
        t.record.info.insert(u.field, true);
        t.record.info.insert(QStringLiteral("unknown"), !known);
        t.record.info.insert(QStringLiteral("match"), u.match);
        t.record.info.insert(QStringLiteral("key"), u.key);
        t.record.info.insert(QStringLiteral("rel"), u.rel);
        if (known)
            t.record.info.insert(QStringLiteral("made"), made);
    }
    return t;
}

// The notice of what is told, made once for every screen that hears it.
void post(const QList<BXUnknownWrites::Told> &told)
{
    NotificationCenter::defaultCenter().postNotification(kUnknownNotice, QVariant(),
                                                         {{QStringLiteral("told"), QVariant::fromValue(told)}});
}
}

void Unknowns::add(const Unknown &u)
{
    m_records.insert(recordKey(u.kind, u.special, u.id));
    m_states.insert(stateKey(u.kind, u.special, u.id, u.field));
    m_writes.insert(writeKey(u));
    QList<Unknown>::append(u);
}

void Unknowns::clear()
{
    QList<Unknown>::clear();
    m_records.clear();
    m_states.clear();
    m_writes.clear();
}

bool Unknowns::mayName(BXChangeKind kind, bool special, qint64 id, const QString &field) const
{
    return field.isEmpty() ? m_records.contains(recordKey(kind, special, id)) : m_states.contains(stateKey(kind, special, id, field));
}

bool Unknowns::mayHold(const Unknown &u) const
{
    return m_writes.contains(writeKey(u));
}

Unknowns &unknowns()
{
    static Unknowns list;
    return list;
}

namespace {
// What is told while a TellTogether lives, and how many live (none: each is told at once).
int togetherDepth = 0;
QList<BXUnknownWrites::Told> &gathered()
{
    static QList<BXUnknownWrites::Told> told;
    return told;
}
void postOrGather(const QList<BXUnknownWrites::Told> &told)
{
    if (togetherDepth > 0)
        gathered().append(told);
    else
        post(told);
}
}

TellTogether::TellTogether()
{
    ++togetherDepth;
}

TellTogether::~TellTogether()
{
    // The outermost one tells what all of them gathered.
    if (--togetherDepth > 0)
        return;
    const QList<BXUnknownWrites::Told> told = std::exchange(gathered(), {});
    if (!told.isEmpty())
        post(told);
}

void tell(const Unknown &u, bool known, bool made)
{
    postOrGather({toldOf(u, known, made)});
}

void tellAll(const QList<Unknown> &all, bool known)
{
    if (all.isEmpty())
        return;
    QList<BXUnknownWrites::Told> told;
    told.reserve(all.size());
    for (const Unknown &u : all)
        told << toldOf(u, known);
    postOrGather(told);
}

void tellLater(const QSet<qint64> &taken)
{
    if (taken.isEmpty())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [taken] {
        QList<Unknown> told;
        for (const Unknown &u : unknowns())
            if (taken.contains(u.row))
                told << u;
        tellAll(told, false);
    });
}

void settle(qsizetype at, bool made, qint64 record)
{
    const Unknown u = unknowns().takeAt(at);
    // The record it made is no other lost write's.
    if (record)
        for (Unknown &other : unknowns())
            if (other.field == kCreated && readsMeet(other.reads, u.reads) && !other.excluded.contains(record)) {
                other.excluded.insert(record);
                keepRow(other.row);
            }
    keepRow(u.row);
    tell(u, true, made);
    // Gone at the service: every list showing it lets it go.
    if (made && u.field == kDeleted)
        BXChanges::announce(u.kind, u.id, {{QStringLiteral("deleted"), true}});
}

}

namespace BXUnknownWrites {

NeverSent::NeverSent() { ++g_neverSent; }
NeverSent::~NeverSent() { --g_neverSent; }

bool isUnknown(BXChangeKind kind, qint64 id, bool special, const QString &field)
{
    if (!unknowns().mayName(kind, special, id, field))
        return false;
    for (const Unknown &u : unknowns())
        if (u.kind == kind && u.id == id && u.special == special && (field.isEmpty() || u.field == field))
            return true;
    return false;
}

bool any()
{
    return !unknowns().isEmpty();
}

QString outcomeTextOf(BXChangeKind kind, qint64 id, bool special, const QString &field)
{
    if (!unknowns().mayName(kind, special, id, field))
        return {};
    for (const Unknown &u : unknowns())
        if (u.kind == kind && u.id == id && u.special == special && (field.isEmpty() || u.field == field))
            return outcomeText(u.rel);
    return {};
}

void noAnswer(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (g_neverSent)
        return;
    const quint64 write = BXReads::writesAccepted();
    // The write whose answer was lost now (its row, what its lists held); none when an unknown write
    // is announced again.
    const qint64 row = g_ticket ? g_ticket->row : 0;
    QSet<qint64> rowsTouched;
    auto replace = [&rowsTouched](Unknown &was, Unknown u) {
        if (!u.row)
            u.row = was.row;
        if (was.row != u.row)
            rowsTouched << was.row;
        was = std::move(u);
    };
    for (const Toggled &t : toggledBy(rel, params, href, idKey)) {
        Unknowns &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &u) { return same(u, t); });
        const Unknown u{t.kind, t.special, t.id, t.field, write, rel, params, href, idKey, {}, {}, {}, {}, 0, row};
        if (it != list.end()) {
            replace(*it, u);
        } else {
            list.add(u);
            tell(u, false);
        }
    }
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        Unknowns &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &u) { return same(u, o); });
        Unknown u{o.kind, false, o.id, o.field, write, rel, params, href, idKey, o.match, o.reads, o.key, {}, 0, row};
        if (g_ticket && o.field == kCreated) {
            u.excluded = g_ticket->before;
            u.before = g_ticket->before;
            for (auto h = g_ticket->shows.begin(); h != g_ticket->shows.end(); ++h)
                u.match.insert(h.key(), h.value());
        }
        // A deleted record: the lists it was seen in say whether it is gone.
        if (o.field == kDeleted)
            u.reads = listsShowing(o.kind, o.id);
        if (it != list.end()) {
            u.excluded.unite(it->excluded);
            u.before.unite(it->before);
            u.sameSince = it->sameSince;
            u.match = it->match;
            for (const QString &r : it->reads)
                if (!u.reads.contains(r))
                    u.reads << r;
            replace(*it, u);
        } else {
            list.add(u);
            tell(u, false);
        }
    }
    if (row)
        rowsTouched << row;
    for (qint64 r : std::as_const(rowsTouched))
        keepRow(r);
}

bool isStateValue(const QJsonValue &value)
{
    if (value.isBool())
        return true;
    if (value.isDouble())
        return std::isfinite(value.toDouble()) && value.toDouble() == std::trunc(value.toDouble());
    bool whole = false;
    if (value.isString())
        value.toString().trimmed().toLongLong(&whole);
    return whole;
}

const QStringList &stateFields()
{
    static const QStringList states{QStringLiteral("is_like"), QStringLiteral("is_subscribed"),
                                    QStringLiteral("following_status"), QStringLiteral("follower_status"),
                                    QStringLiteral("is_recommend"), QStringLiteral("author_recommend")};
    return states;
}

bool saysState(const QJsonValue &value)
{
    // A state field not carried (or null) says nothing, and leaves its state as it was.
    return value.isUndefined() || value.isNull() || isStateValue(value);
}

bool isRecordOf(const QJsonValue &record, qint64 id)
{
    const QJsonObject o = record.toObject();
    if (!record.isObject() || !id || BXValue(o.value(QStringLiteral("id"))).longLongValue() != id)
        return false;
    const QStringList &states = stateFields();
    return std::all_of(states.begin(), states.end(), [&o](const QString &f) { return saysState(o.value(f)); });
}

QString recordOfRead(const QString &rel)
{
    // The reads of one record (a detail), and where their answer holds it.
    static const QHash<QString, QString> held{{QStringLiteral("article.detail"), QStringLiteral("article")},
                                              {QStringLiteral("magazine.detail"), QStringLiteral("magazine")},
                                              {QStringLiteral("special.detail"), QStringLiteral("special")},
                                              {QStringLiteral("user.home"), QStringLiteral("user")}};
    return held.value(rel);
}

bool statesOfTheirType(const BXReadKey &asked, const QJsonValue &data)
{
    const QString record = recordOfRead(asked.rel);
    if (record.isEmpty() || !asked.id)
        return true;
    const QJsonValue held = data.toObject().value(record);
    // Another record, or none: the screen that asked draws nothing of it.
    if (BXValue(held.toObject().value(QStringLiteral("id"))).longLongValue() != asked.id)
        return true;
    return isRecordOf(held, asked.id);
}

void readAccepted(const BXReadKey &asked, const QJsonValue &data)
{
    if (unknowns().isEmpty())
        return;
    // The read of one record settles only with that record: an answer without it, of another id or
    // with a state of another type is a failed read, whatever else it holds.
    const QString record = recordOfRead(asked.rel);
    if (!record.isEmpty() && asked.id && !isRecordOf(data.toObject().value(record), asked.id))
        return;
    int budget = 20000;
    settleIn(data, asked.asked, 0, budget);
}

void writeAccepted(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey,
                   const QJsonValue &data)
{
    // A record another write made: the one its answer names is not one a lost write made (nor one a
    // write sent from now on makes: its lists hold it); one it does not name takes one of the records
    // showing the same.
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.field != kCreated)
            continue;
        const qint64 named = BXValue(data.toObject().value(QStringLiteral("id"))).longLongValue();
        for (const QString &r : o.reads)
            if (!named)
                staleLists().insert(r, BXReads::writesAccepted() + 1);
            else if (auto seen = rowsSeen().find(r); seen != rowsSeen().end() && seen->size() < kSeenKept)
                seen->insert(named);
        for (Unknown &u : unknowns()) {
            if (u.field != kCreated || same(u, o) || !readsMeet(u.reads, o.reads))
                continue;
            if (named) {
                u.excluded.insert(named);
                keepRow(u.row);
            } else if (std::all_of(u.match.keyValueBegin(), u.match.keyValueEnd(),
                                      [&o](const auto &kv) { return o.match.value(kv.first) == kv.second; })) {
                ++u.sameSince;
                keepRow(u.row);
            }
        }
    }
    if (unknowns().isEmpty())
        return;
    const QList<BXChange> changes = BXWrites::changesOf(rel, params, href, QJsonValue(), idKey);
    if (std::any_of(changes.begin(), changes.end(), [](const BXChange &c) { return c.kind == BXChangeKind::Account; })) {
        forgetAll();
        return;
    }
    // The service said what it holds now.
    for (const Toggled &t : toggledBy(rel, params, href, idKey)) {
        QList<Unknown> &list = unknowns();
        for (qsizetype i = 0; i < list.size();) {
            if (same(list[i], t)) {
                const Unknown u = list.takeAt(i);
                keepRow(u.row);
                tell(u, true);
            } else {
                ++i;
            }
        }
    }
}

bool outcomeUnknown(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    BXOutbox::takeInOthers();
    if (unknowns().isEmpty())
        return false;
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        if (std::any_of(unknowns().begin(), unknowns().end(), [&](const Unknown &u) { return same(u, o); }))
            return true;
    return false;
}

void deletionSeen(BXChangeKind kind, qint64 id, bool gone, quint64 asked)
{
    for (qsizetype i = unknowns().size() - 1; i >= 0; --i) {
        const Unknown &u = unknowns().at(i);
        if (u.kind == kind && u.id == id && u.field == kDeleted && asked >= u.write)
            settle(i, gone);
    }
}

void askAgain(BXChangeKind kind, qint64 id, bool special)
{
    QList<Unknown> again;
    for (const Unknown &u : unknowns())
        if (u.kind == kind && u.id == id && u.special == special)
            again << u;
    // The write announced again as having no answer: every screen and list that shows the record,
    // or reads what it changes, asks the service (a read asked since is one that may settle it).
    for (const Unknown &u : again)
        BXWrites::announceUnknown(u.rel, u.params, u.href, u.idKey);
}

void observe(QObject *owner, std::function<void(const BXChange &, bool)> handler)
{
    if (!handler)
        return;
    observeAll(owner, [handler](const QList<Told> &told) {
        for (const Told &t : told)
            handler(t.record, t.known);
    });
}

void observeAll(QObject *owner, std::function<void(const QList<Told> &)> handler)
{
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(owner, kUnknownNotice, [handler](const QVariant &, const QVariantMap &all) {
        handler(all.value(QStringLiteral("told")).value<QList<Told>>());
    });
}

void forgetAll()
{
    const QList<Unknown> all = std::exchange(unknowns(), {});
    rowsSeen().clear();
    staleLists().clear();
    described().clear();
    // The store keeps every write for the account that made it, to be waited for again at its next
    // sign-in; this run forgets them but those on their way (their answer takes them out) and those
    // held back whoever is signed in (a feedback).
    auto stays = [](const OutboxWrite &w) { return inFlight().contains(w.id) || BXHeldWrites::keptWithWhatWasSent(w.rel); };
    for (auto it = knownRows().begin(); it != knownRows().end();)
        it = stays(it.value()) ? std::next(it) : knownRows().erase(it);
    tellAll(all, true);
}

void accountChanged()
{
    forgetAll();
    if (signedInAccount())
        restoreKept();
}

void resetForTests()
{
    unknowns().clear();
    rowsSeen().clear();
    staleLists().clear();
    described().clear();
    knownRows().clear();
    inFlight().clear();
    leaving().clear();
    toClear().clear();
    g_restoresPending = 0;
    dropTakeIns();
    ++g_restoreGeneration;
    afterRestore().clear();
}

QList<QVariantMap> unknownCreates(const QString &rel)
{
    BXOutbox::takeInOthers();
    QList<QVariantMap> out;
    for (const Unknown &u : unknowns())
        if (u.rel == rel && u.field == kCreated)
            out << u.key;
    return out;
}

namespace {
bool ofOthers(const Unknown &u)
{
    const auto kept = u.row ? knownRows().constFind(u.row) : knownRows().constEnd();
    return u.field == kCreated && !u.undecided && kept != knownRows().constEnd() && kept->program != BXOutbox::programName();
}
}

QList<SentWrite> unknownOfOthers()
{
    QList<SentWrite> out;
    for (const Unknown &u : unknowns())
        if (ofOthers(u))
            out << SentWrite{u.rel, u.params, u.href, u.idKey, u.reads.join(QLatin1Char(' '))};
    return out;
}

bool othersUnknown()
{
    return std::any_of(unknowns().begin(), unknowns().end(), ofOthers);
}

QList<QVariantMap> unknownCreatesSent(const QString &rel)
{
    BXOutbox::takeInOthers();
    QList<QVariantMap> out;
    for (const Unknown &u : unknowns())
        if (u.rel == rel && u.field == kCreated) {
            QVariantMap sent;
            for (const auto &[name, value] : u.params.items())
                sent.insert(name, value);
            out << sent;
        }
    return out;
}

}
