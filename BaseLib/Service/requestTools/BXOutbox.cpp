#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Network/HttpClient.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
const QString kUnknownNotice = QStringLiteral("BXUnknownWriteChanged");
const QString kCreated = QStringLiteral("created");
const QString kDeleted = QStringLiteral("deleted");

// A parameter of what was sent, as the write table reads it.
struct Sent {
    const BXParamDic &params;
    const QString &href;
    const QString &idKey;

    QVariant param(const QString &name) const { return BXWrites::paramOf(params, href, name); }
    qint64 id() const { return param(idKey.isEmpty() ? QStringLiteral("id") : idKey).toLongLong(); }
    qint64 idOf(const QString &name) const { return param(name).toLongLong(); }
    QString text(const char *name) const { return param(QString::fromLatin1(name)).toString().trimmed(); }
};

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

QList<Unknown> &unknowns()
{
    static QList<Unknown> list;
    return list;
}

struct Toggled {
    BXChangeKind kind;
    bool special;
    qint64 id;
    QString field;
};

// The states a write toggles (a like, a subscription, a follow, an article's marks).
QList<Toggled> toggledBy(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    static const QStringList fields{QStringLiteral("is_like"), QStringLiteral("is_subscribed"),
                                    QStringLiteral("following_status"), QStringLiteral("is_recommend"),
                                    QStringLiteral("author_recommend")};
    QList<Toggled> out;
    for (const BXChange &c : BXWrites::changesOf(rel, params, href, QJsonValue(), idKey))
        for (const QString &f : fields)
            if (c.info.contains(f) && c.id)
                out << Toggled{c.kind, c.info.value(QStringLiteral("special")).toBool(), c.id, f};
    return out;
}

bool same(const Unknown &u, const Toggled &t)
{
    return u.kind == t.kind && u.special == t.special && u.id == t.id && u.field == t.field;
}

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

// What a row of a new record must show for it to be that record, the field that names it (never a
// title the service makes alike): a publish's link and magazine, a comment's text, a magazine's
// title, a collected copy's magazine and the article's own address (its sender says it), a
// contribution's article. Anything less shown is no proof it was made.
const QHash<QString, QStringList> &namingFields()
{
    static const QHash<QString, QStringList> fields{
        {QStringLiteral("article.add"), {QStringLiteral("url"), QStringLiteral("magazine_id")}},
        {QStringLiteral("article.comment_add"), {QStringLiteral("content")}},
        {QStringLiteral("magazine.add"), {QStringLiteral("title")}},
        {QStringLiteral("article.add_to_magazine"), {QStringLiteral("url"), QStringLiteral("magazine_id")}},
        {QStringLiteral("special.commit"), {QStringLiteral("article_id")}}};
    return fields;
}

QList<Outcome> outcomesOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    QList<Outcome> out;
    const Sent w{params, href, idKey};
    for (const BXChange &c : BXWrites::changesOf(rel, params, href, QJsonValue(), idKey))
        if (c.info.value(kDeleted).toBool() && c.id)
            out << Outcome{c.kind, c.id, kDeleted, {}, {}};
    // Each is known by what the user sent (`key`): only that same write is held back. What its row
    // will show is what was sent, an empty field too (a title left empty is sent empty).
    const qint64 magazine = w.idOf(QStringLiteral("magazine"));
    if (rel == QLatin1String("article.comment_add") && w.id())
        out << Outcome{BXChangeKind::Comment, w.id(), kCreated, {{QStringLiteral("content"), w.text("content")}},
                       {QStringLiteral("article.comments#%1").arg(w.id())},
                       {{QStringLiteral("article"), w.id()}, {QStringLiteral("content"), w.text("content")}}};
    else if (rel == QLatin1String("article.add") && magazine)
        // The service titles the links of one host alike: the link tells one publish from another.
        out << Outcome{BXChangeKind::Magazine, magazine, kCreated,
                       {{QStringLiteral("url"), w.text("url")}, {QStringLiteral("magazine_id"), w.text("magazine")}},
                       {QStringLiteral("my.article")},
                       {{QStringLiteral("url"), w.text("url")}, {QStringLiteral("magazine"), magazine}}};
    else if (rel == QLatin1String("magazine.add"))
        out << Outcome{BXChangeKind::Magazine, 0, kCreated, {{QStringLiteral("title"), w.text("title")}},
                       {QStringLiteral("my.magazine"), QStringLiteral("magazine.user_magazine_list")},
                       {{QStringLiteral("title"), w.text("title")}}};
    else if (rel == QLatin1String("article.add_to_magazine") && magazine && w.id())
        // A copy of the article, a record of its own, in the user's magazine.
        out << Outcome{BXChangeKind::Magazine, magazine, kCreated, {{QStringLiteral("magazine_id"), w.text("magazine")}},
                       {QStringLiteral("my.article")},
                       {{QStringLiteral("article"), w.id()}, {QStringLiteral("magazine"), magazine}}};
    else if (rel == QLatin1String("special.commit") && w.id() && w.idOf(QStringLiteral("article_id")))
        // The article listed in the special topic.
        out << Outcome{BXChangeKind::Special, w.id(), kCreated, {{QStringLiteral("article_id"), w.text("article_id")}},
                       {QStringLiteral("special.detail#%1").arg(w.id())},
                       {{QStringLiteral("special"), w.id()}, {QStringLiteral("article"), w.idOf(QStringLiteral("article_id"))}}};
    return out;
}

// Whether a row showing `match` is proof enough: it shows the field that names the record.
bool namesTheRecord(const QString &rel, const QVariantMap &match)
{
    const QStringList needed = namingFields().value(rel);
    return !needed.isEmpty() && std::all_of(needed.begin(), needed.end(), [&match](const QString &f) { return match.contains(f); });
}

// What of `match` names where the record goes (a publish's or a copy's magazine), not the record.
QVariantMap holderOf(const QString &rel, const QVariantMap &match)
{
    if (rel != QLatin1String("article.add") && rel != QLatin1String("article.add_to_magazine"))
        return {};
    return {{QStringLiteral("magazine_id"), match.value(QStringLiteral("magazine_id"))}};
}

bool same(const Unknown &u, const Outcome &o)
{
    return u.kind == o.kind && !u.special && u.id == o.id && u.field == o.field && u.key == o.key;
}

bool sameWrite(const Unknown &a, const Unknown &b)
{
    return a.kind == b.kind && a.special == b.special && a.id == b.id && a.field == b.field && a.key == b.key;
}

// ---- the lists new records are looked for in

// The lists, and the fields a row of each shows a new record by.
const QHash<QString, QStringList> &rowShapes()
{
    static const QHash<QString, QStringList> shapes{
        {QStringLiteral("my.article"), {QStringLiteral("title"), QStringLiteral("magazine_id")}},
        {QStringLiteral("my.magazine"), {QStringLiteral("title")}},
        {QStringLiteral("magazine.user_magazine_list"), {QStringLiteral("title")}},
        {QStringLiteral("article.comments"), {QStringLiteral("content")}},
        {QStringLiteral("special.detail"), {QStringLiteral("article_id")}}};
    return shapes;
}

QString readText(const BXReadKey &key)
{
    return key.id ? QStringLiteral("%1#%2").arg(key.rel).arg(key.id) : key.rel;
}

// The lists whose rows are records a deletion takes away, by the kind of those records.
std::optional<BXChangeKind> kindListed(const QString &rel)
{
    if (rel == QLatin1String("my.article"))
        return BXChangeKind::Article;
    if (rel == QLatin1String("my.magazine") || rel == QLatin1String("magazine.user_magazine_list"))
        return BXChangeKind::Magazine;
    if (rel == QLatin1String("article.comments"))
        return BXChangeKind::Comment;
    return std::nullopt;
}

// A read kept in a note ("rel" or "rel#id") that lists records of `kind`; empty when it is none.
QString listOf(BXChangeKind kind, const QString &read)
{
    static const QRegularExpression shape(QStringLiteral("^[a-z_]+\\.[a-z_]+(#[1-9][0-9]{0,17})?$"));
    return shape.match(read).hasMatch() && kindListed(read.section(QLatin1Char('#'), 0, 0)) == kind ? read : QString();
}

// The ids of the rows each such list showed in this run ("rel" or "rel#id"): what was there before a
// write that makes one is sent.
QHash<QString, QSet<qint64>> &rowsSeen()
{
    static QHash<QString, QSet<qint64>> seen;
    return seen;
}
constexpr qsizetype kSeenKept = 20000;

// Whether this run has read list `read` ("rel" names every read of that list, "rel#id" the one),
// and what its rows were.
bool holdsList(const QString &read, QSet<qint64> *ids = nullptr)
{
    bool held = false;
    for (auto it = rowsSeen().constBegin(); it != rowsSeen().constEnd(); ++it)
        if (it.key() == read || (!read.contains(QLatin1Char('#')) && it.key().startsWith(read + QLatin1Char('#')))) {
            held = true;
            if (ids)
                ids->unite(it.value());
        }
    return held;
}

// Lists a record was made in since this run read them, by an accepted write whose answer did not name
// it (a comment): the list read asked from the write on (the value) that names it again, a new
// record of that list reads its first page before it goes, so that row counts as one there before.
QHash<QString, quint64> &staleLists()
{
    static QHash<QString, quint64> lists;
    return lists;
}

// The lists this run saw record `id` of `kind` in: where its deletion shows.
QStringList listsShowing(BXChangeKind kind, qint64 id)
{
    QStringList out;
    for (auto it = rowsSeen().constBegin(); it != rowsSeen().constEnd(); ++it)
        if (it.value().contains(id) && kindListed(it.key().section(QLatin1Char('#'), 0, 0)) == kind)
            out << it.key();
    out.sort();
    return out;
}

QString writeText(const QString &rel, const Outcome &o)
{
    return rel + QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(o.key)).toJson(QJsonDocument::Compact));
}

// What senders said their new records will show beyond what they send (a collected article's title).
QList<QPair<QString, QVariantMap>> &described()
{
    static QList<QPair<QString, QVariantMap>> hints;
    return hints;
}

QVariantMap describedAs(const QString &rel, const Outcome &o)
{
    const QString text = writeText(rel, o);
    QList<QPair<QString, QVariantMap>> &hints = described();
    for (qsizetype i = hints.size() - 1; i >= 0; --i)
        if (hints.at(i).first == text)
            return hints.takeAt(i).second;
    return {};
}

bool readsMeet(const QStringList &a, const QStringList &b)
{
    return std::any_of(a.begin(), a.end(), [&b](const QString &r) { return b.contains(r); });
}

// Whether a row shows every field of `match`.
bool showsMatch(const QJsonObject &o, const QVariantMap &match)
{
    return std::all_of(match.keyValueBegin(), match.keyValueEnd(), [&o](const auto &kv) {
        const QJsonValue field = o.value(kv.first);
        return (field.isString() || field.isDouble()) && BXValue(field).stringValue().trimmed() == kv.second.toString();
    });
}

// Whether a row that names its author names the signed-in user (one that names none passes).
bool byTheUser(const QJsonObject &o)
{
    QJsonValue author = o.value(QStringLiteral("user_id"));
    if (author.isUndefined() || author.isNull())
        author = o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id"));
    if (author.isUndefined() || author.isNull())
        return true;
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active() && BXValue(author).longLongValue() == account->base_id();
}

// ---- kept in the account store, shared with sendToQuiv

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
bool g_restoring = false;
int g_neverSent = 0;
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

// The rows as this run reads them (on the main thread); null while the store cannot be read.
OutboxStore *store()
{
    return BXCDataHelper::sharedInstance()->outbox();
}

// Writes them, off the main thread; null while the store cannot be written.
OutboxKeeper *keeper()
{
    return BXCDataHelper::sharedInstance()->keeper();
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

// The id of the account signed in now, 0 for a guest.
qint64 signedInAccount()
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active() ? account->base_id() : 0;
}

// The account a kept write belongs to, named in its notes when it was kept; 0 when they name none
// (sendToQuiv's post, a row of an earlier version).
qint64 accountOf(const OutboxWrite &w)
{
    const QJsonValue account = w.notes.value(QStringLiteral("account"));
    return wholeNumber(account) && account.toDouble() >= 1 ? qint64(account.toDouble()) : 0;
}

void setAccountOf(OutboxWrite &w, qint64 account)
{
    if (account > 0)
        w.notes.insert(QStringLiteral("account"), double(account));
}

// Whether a kept row is the signed-in account's to wait for: kept by it, or by a writer that did not
// say whose it is (sendToQuiv posts for whoever is signed in).
bool belongsTo(const OutboxWrite &w, qint64 account)
{
    return account > 0 && (!accountOf(w) || accountOf(w) == account);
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

BXParamDic paramsOf(const OutboxWrite &w)
{
    BXParamDic params;
    for (const auto &[k, v] : w.params)
        params.insert(k, v);
    return params;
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
        if (!BXHeldWrites::keptNote(rel, paramsOf(*it)).isEmpty()) {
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

// `known`: the service has said; `made`: whether the record was made (or is gone).
void tell(const Unknown &u, bool known, bool made = false)
{
    QVariantMap all{{QStringLiteral("kind"), int(u.kind)}, {QStringLiteral("id"), u.id},
                    {QStringLiteral("special"), u.special}, {QStringLiteral("known"), known}};
    if (u.field == kDeleted || u.field == kCreated) {
        // A record that may be gone is named as such, so the rows showing it ask for it again.
        all.insert(u.field, true);
        all.insert(QStringLiteral("unknown"), !known);
        all.insert(QStringLiteral("match"), u.match);
        all.insert(QStringLiteral("key"), u.key);
        all.insert(QStringLiteral("rel"), u.rel);
        if (known)
            all.insert(QStringLiteral("made"), made);
    }
    NotificationCenter::defaultCenter().postNotification(kUnknownNotice, QVariant(), all);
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
        if (OutboxKeeper *k = keeper(); k && accountOf(known))
            k->update(known);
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

// The most entries of a list a screen's read (and the outbox's read first) keeps: the rest of a
// longer one is left out as it is read.
constexpr qsizetype kListHeads = 200;

// A page of a list as it was read: its rows in order, where it stands in the list, whether it is
// the list's last.
struct Page {
    int number = 1;        // 1: the list's start
    bool filtered = false; // a search within the list
    bool last = false;     // no page after it
    QList<QPair<qint64, QJsonObject>> rows;
};

Page pageOf(const BXParamDic &params, const QString &href, const QJsonValue &data, const QStringList &fields)
{
    Page page;
    const Sent read{params, href, QString()};
    page.number = std::max(1, read.param(QStringLiteral("page")).toInt());
    page.filtered = !read.param(QStringLiteral("keyword")).toString().isEmpty();
    QSet<qint64> ids;
    OutboxStore::eachRow(data, fields, [&page, &ids](const QJsonObject &o, qint64 id) {
        if (!ids.contains(id)) {
            ids.insert(id);
            page.rows.append({id, o});
        }
    });
    // A page that brings nothing ends the list, as every list of the service does; one whose list may
    // have been cut as it was read (kListHeads) is not known to.
    const QJsonObject d = data.toObject();
    const QJsonValue next = d.value(QStringLiteral("next_page"));
    page.last = page.rows.isEmpty() || !next.isObject() || next.toObject().value(QStringLiteral("href")).toString().isEmpty();
    for (auto it = d.constBegin(); page.last && !page.rows.isEmpty() && it != d.constEnd(); ++it)
        if (it->isArray() && it->toArray().size() >= kListHeads)
            page.last = false;
    return page;
}

// Takes the rows of `page` into the walk of `u`'s list from its start; whether the walk now holds
// every row a record made by the write would be listed among: the list read to its end, or, in a
// list ordered newest first, down past a row older than one it held before the write went (a
// record made after that row is listed above the rows older than it), with no row above that which
// `mayBeIt` (a new row of the user's in the same place, which may be the record shown otherwise: a
// link the service rewrote, a text it changed). A page that is not the next of the walk leaves it
// as it was; a read from the start begins it again.
bool walkHoldsIt(Unknown &u, const Page &page, const std::function<bool(const QJsonObject &, qint64)> &mayBeIt = {})
{
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    Unknown::Walk &w = u.walk;
    if (page.filtered || (page.number > 1 && (!w.page || page.number != w.page + 1)))
        return false;
    if (page.number == 1)
        w = {};
    w.page = page.number;
    for (const auto &[id, row] : page.rows) {
        const QString at = row.value(QStringLiteral("create_time")).toString();
        if (!time.match(at).hasMatch() || (!w.last.isEmpty() && at > w.last))
            w.ordered = false;
        w.last = at;
        if (u.before.contains(id) && time.match(at).hasMatch() && at > w.newestBefore)
            w.newestBefore = at;
        if (mayBeIt && !w.holdsIt && mayBeIt(row, id))
            w.doubts << (time.match(at).hasMatch() ? at : QString());
        if (!w.ordered)
            continue;
        if (!w.olderThan.isEmpty() && at < w.olderThan)
            w.holdsIt = true;
        if (w.olderThan.isEmpty() && u.before.contains(id))
            w.olderThan = at;
    }
    // A row older than one listed before the write went was there before it, wherever the list puts
    // it (a page this run never read before the write): it is not the record.
    const bool doubt = std::any_of(w.doubts.begin(), w.doubts.end(), [&w](const QString &at) {
        return at.isEmpty() || w.newestBefore.isEmpty() || at >= w.newestBefore;
    });
    const bool whole = page.last || (w.ordered && w.holdsIt);
    u.undecided = whole && doubt;
    return whole && !doubt;
}

// Whether an answer of read `key` names another record than the one asked for: the record a read
// of one record holds ("special" of a special topic's page), or the one its next page would ask for.
bool answersAnother(const BXReadKey &key, const QJsonValue &data)
{
    if (!key.id)
        return false;
    const QJsonObject d = data.toObject();
    const QString record = BXUnknownWrites::recordOfRead(key.rel);
    if (!record.isEmpty() && d.contains(record)
        && BXValue(d.value(record).toObject().value(QStringLiteral("id"))).longLongValue() != key.id)
        return true;
    const QJsonObject next = d.value(QStringLiteral("next_page")).toObject();
    const QString href = next.value(QStringLiteral("href")).toString();
    if (href.isEmpty())
        return false;
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_]+$"));
    const QString idKey = next.value(QStringLiteral("params")).toString();
    const QVariant asked = BXWrites::paramOf({}, href, name.match(idKey).hasMatch() ? idKey : QStringLiteral("id"));
    return asked.isValid() && asked.toLongLong() != key.id;
}

void settle(qsizetype at, bool made, qint64 record = 0)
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

// A feedback kept by an earlier run, found at a start: held back as in that run, whoever is signed
// in. False for any other row.
bool takeInHeld(const OutboxWrite &w)
{
    if (!BXHeldWrites::keptWithWhatWasSent(w.rel) || !BXHeldWrites::takeInKept(w.rel, w.params))
        return false;
    knownRows().insert(w.id, w);
    return true;
}

// ---- the door

const QString kNoAction = QStringLiteral("网络异常");
const QString kBadData = QStringLiteral("服务器数据异常");

// The first page of the list a new record of this write would be shown in, when this run holds
// nothing of that list yet: what was there before the write is read before it goes.
struct ListRead {
    BXActionPtr action;
    BXParamDic params;
};

BXActionPtr launchAction(const QString &rel)
{
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return nullptr;
    if (BXActionPtr a = BXApiHelper::actionWithRel(rel, lunch->actions()))
        return a;
    return BXApiHelper::actionWithRel(rel, lunch->menu());
}

std::optional<ListRead> listToReadFirst(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.field != kCreated)
            continue;
        if (std::any_of(o.reads.begin(), o.reads.end(), [](const QString &r) { return holdsList(r) && !staleLists().contains(r); }))
            return std::nullopt;
        for (const QString &read : o.reads) {
            const BXActionPtr action = launchAction(read.section(QLatin1Char('#'), 0, 0));
            if (!action)
                continue;
            BXParamDic p;
            if (const qint64 id = read.section(QLatin1Char('#'), 1).toLongLong()) {
                // The id goes under the name the action gives, "id" when it names none.
                static const QRegularExpression name(QStringLiteral("^[A-Za-z_]+$"));
                p.insert(name.match(action->params()).hasMatch() ? action->params() : QStringLiteral("id"), QString::number(id));
            }
            return ListRead{action, p};
        }
    }
    return std::nullopt;
}

// Reads it quietly and outside any screen's reads; `then` hears whether it could be read, and whether
// the service said the record the list belongs to is gone (BXRecordGone, with its sentence). An answer
// of another record's list is no read of this one.
void readFirst(const ListRead &read, std::function<void(bool ok, bool gone, const QString &failure)> then)
{
    const BXReads::OwnerScope nobody(nullptr);
    const JHttpRequest::ListHeadScope rows(kListHeads);
    const BXReadKey key = BXReads::keyOf(read.action->rel(), read.params, read.action->href(), read.action->params());
    BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
        read.action, read.params, {},
        [then, key](int status, const QString &info, const BXData &data) {
            if (status == 1 && answersAnother(key, data.json())) {
                then(false, false, kBadData);
                return;
            }
            const bool gone = BXRecordGone::says(status);
            then(status == 1, gone, info.isEmpty() && !gone ? kNoAction : info);
        },
        [then](int, const QString &info) { then(false, false, info.isEmpty() ? kNoAction : info); },
        [then](const QString &text) { then(false, false, text.isEmpty() ? kNoAction : text); });
}

void later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(BXApiHelper::defaultBXApiHelper(), std::move(fn), Qt::QueuedConnection);
}

// A parameter a write must never leave in a file: a password or a code.
bool isSecret(const QString &name)
{
    const QString n = name.toLower();
    return n.contains(QLatin1String("password")) || n.contains(QLatin1String("pwd")) || n == QLatin1String("code");
}

// What a write is kept as before it goes: an account write as which one it was (never its fields),
// a write that changes records (and a feedback) with what was sent and what the lists of the record
// it makes held, any other quiet write (a report, a password change...) with what was sent, or as
// which one it was when it carries a password or a code.
OutboxWrite rowToKeep(Ticket &t)
{
    if (BXCDataHelper::isAccountWrite(t.rel))
        return BXCDataHelper::accountWriteRow(t.rel);
    if (t.effect == BXWrites::Effect::Changes || BXHeldWrites::keptWithWhatWasSent(t.rel)) {
        for (const Outcome &o : outcomesOf(t.rel, t.params, t.href, t.idKey))
            if (o.field == kCreated) {
                for (const QString &read : o.reads)
                    holdsList(read, &t.before);
                t.shows = describedAs(t.rel, o);
            }
        OutboxWrite kept{0, BXOutbox::programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, t.rel,
                         t.params.items(), t.href, notesOf(t)};
        setAccountOf(kept, signedInAccount());
        return kept;
    }
    const QList<QPair<QString, QVariant>> sent = t.params.items();
    const bool secret = std::any_of(sent.begin(), sent.end(), [](const auto &p) { return isSecret(p.first); });
    OutboxWrite kept{0, BXOutbox::programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, t.rel,
                     secret ? QList<QPair<QString, QVariant>>() : sent, t.href};
    setAccountOf(kept, signedInAccount());
    return kept;
}

void sendKept(const TicketPtr &t, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
              const BXOutbox::Request &r);

// Every write is kept before it goes, off the main thread (the keeper waits a moment for a store
// another program holds); one that cannot be kept is not sent, and its sender hears why, as a failure.
void go(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files, const BXOutbox::Request &r)
{
    auto t = std::make_shared<Ticket>();
    t->rel = action->rel();
    t->params = params;
    t->href = action->href();
    t->idKey = action->params();
    t->effect = BXWrites::effectOf(t->rel);
    const OutboxWrite row = rowToKeep(*t);
    const auto notKept = [failure = r.httpFailure] {
        if (failure)
            failure(OutboxStore::notKeptText());
    };
    OutboxKeeper *outbox = keeper();
    if (!outbox) {
        BXLog(QStringLiteral("a write of %1 could not be kept (the account store cannot be written now): not sent").arg(t->rel));
        later(notKept);
        return;
    }
    outbox->keep(row, BXApiHelper::defaultBXApiHelper(),
                 [t, action, params, files, r, notKept](const OutboxWrite &kept, OutboxStore::Refusal why) {
                     if (why != OutboxStore::Refusal::None) {
                         notKept();
                         return;
                     }
                     if (BXCDataHelper::isAccountWrite(t->rel)) {
                         t->accountWrite = kept.id;
                         BXCDataHelper::accountWriteBegun(kept.id);
                     } else {
                         t->row = kept.id;
                         knownRows().insert(kept.id, kept);
                         inFlight().insert(kept.id);
                     }
                     sendKept(t, action, params, files, r);
                 });
}

// Kept: it goes, and its answer settles what was kept.
void sendKept(const TicketPtr &t, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
              const BXOutbox::Request &r)
{
    // Whether it went out at all: one refused before it was sent (an address that is not the
    // service's) fails without any doubt about its outcome.
    auto started = std::make_shared<bool>(false);
    QMetaObject::Connection startWatch;
    const bool toldUnknown = t->effect == BXWrites::Effect::Changes
                             || (t->effect == BXWrites::Effect::Quiet && BXUnknownWrites::quietWriteTold(t->rel));
    if (toldUnknown)
        startWatch = QObject::connect(HttpClient::shared(), &HttpClient::requestStarted, BXApiHelper::defaultBXApiHelper(),
                                      [started] { *started = true; });
    // The service answered, whatever it said: the write is no longer on its way.
    auto answered = [t] {
        if (t->accountWrite)
            BXCDataHelper::endAccountWrite(t->accountWrite);
        if (t->row) {
            inFlight().remove(t->row);
            keepRow(t->row);
        }
    };
    // No answer it can read: an account write stays kept, now as one the service's account read
    // settles (its own answer will not come); another write's row goes with what noAnswer kept of it.
    auto unanswered = [t, failure = r.httpFailure](const QString &text) {
        if (t->accountWrite)
            BXCDataHelper::accountWriteUnanswered(t->accountWrite, BXWrites::markUnknownWrites());
        if (t->row) {
            inFlight().remove(t->row);
            keepRow(t->row);
        }
        if (failure)
            failure(text);
    };
    // No answer, or none of the service's: the write may have been made all the same, so what it
    // names is asked again, and the sender is told the outcome is unknown, never that it failed (a
    // quiet write of a form as well, though nothing can be asked). One that never got to the service
    // (refused connection, no such host) failed like one never sent.
    auto lost = [t, unanswered, toldUnknown](const QString &text, bool reached) {
        if (t->effect == BXWrites::Effect::Changes) {
            std::optional<BXUnknownWrites::NeverSent> neverSent;
            if (!reached)
                neverSent.emplace();
            g_ticket = t.get();
            BXWrites::announceUnknown(t->rel, t->params, t->href, t->idKey);
            g_ticket = nullptr;
        }
        unanswered(toldUnknown && reached ? BXUnknownWrites::outcomeText(t->rel) : text);
    };
    RequestNewService::defaultService()->doRequestWithBXAction(
        action, params, files,
        [t, r, answered, unanswered, lost, toldUnknown](const QJsonValue &value) {
            // An answer that is not the service's envelope ({}, a status of another type) says nothing
            // of the write: its outcome is unknown, as with no answer, and a list settles it.
            if (toldUnknown && !t->accountWrite && !OutboxStore::isEnvelope(value)) {
                lost(kBadData, true);
                return;
            }
            BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
            const BXSysFailureBlock sysFailure = [r, answered](int status, const QString &info) {
                if (r.sysFailure)
                    r.sysFailure(status, info);
                answered();
            };
            // An answer that is not the service's: a write that changes records failed as before; an
            // account write is not known to have been answered.
            const BXHttpFailureBlock badAnswer = [t, answered, unanswered, r](const QString &text) {
                if (t->accountWrite) {
                    unanswered(text);
                    return;
                }
                if (r.httpFailure)
                    r.httpFailure(text);
                answered();
            };
            const BXResPtr res = api->resFromApiResponseDic(value, sysFailure, badAnswer);
            if (!res || !res->is_validation())
                return;
            const QString info = r.getResInfo ? r.getResInfo(res) : res->info();
            const BXData data = r.getParseModel ? r.getParseModel(res) : BXData(res->data());
            const int apiStatus = res->api_status().statusValue();
            // Every accepted write is announced here, whoever sent it and whether or not its screen
            // is still there (BXWrites::Turn says what goes before and after the sender's success).
            const bool accepted = apiStatus == 1 && t->effect == BXWrites::Effect::Changes;
            // What the service says settles a state whose last write got no answer, before anyone draws it.
            if (accepted) {
                BXUnknownWrites::writeAccepted(t->rel, t->params, t->href, t->idKey, res->data());
                BXWrites::announce(t->rel, t->params, t->href, res->data(), BXWrites::Turn::BeforeSender, t->idKey);
            }
            if (r.success)
                r.success(apiStatus, info, data);
            // Refused as a guest while Quiv holds an account whose last write is unsettled: who is signed in is asked.
            if (apiStatus != 1)
                BXCDataHelper::refusedAsGuest(t->rel, res->info());
            if (accepted)
                BXWrites::announce(t->rel, t->params, t->href, res->data(), BXWrites::Turn::AfterSender, t->idKey);
            answered();
        },
        [started, lost](const QString &text) { lost(text, *started && !HttpClient::handingUnreached()); });
    if (startWatch)
        QObject::disconnect(startWatch);
}

// Announces the unknown outcomes of that write again, so the screens showing its records ask.
void askAgainFor(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        if (BXUnknownWrites::isUnknown(t.kind, t.id, t.special, t.field))
            BXUnknownWrites::askAgain(t.kind, t.id, t.special);
    if (BXUnknownWrites::outcomeUnknown(rel, params, href, idKey))
        for (const Outcome &o : outcomesOf(rel, params, href, idKey))
            BXUnknownWrites::askAgain(o.kind, o.id);
}

// The sender of a held-back write hears its sentence, on the event loop like any answer.
bool heldBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey,
              const BXHttpFailureBlock &failure)
{
    const QString note = BXOutbox::heldNote(rel, params, href, idKey);
    if (note.isEmpty())
        return false;
    askAgainFor(rel, params, href, idKey);
    later([failure, note] {
        if (failure)
            failure(note);
    });
    return true;
}
}

namespace BXOutbox {

QString programName()
{
    return QStringLiteral("Quiv");
}

void send(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files, Request request)
{
    // What a start kept is being taken in: the write waits for it, so it is never one of them again.
    if (BXUnknownWrites::restoring()) {
        afterRestore() << [action, params, files, request] { send(action, params, files, request); };
        return;
    }
    const QString rel = action->rel();
    const QString href = action->href();
    const QString idKey = action->params();
    // An account write or a feedback: held back by what the user sent of it (BXHeldWrites), and noted
    // there when its answer never comes, forgotten once it comes.
    if (BXHeldWrites::keptHere(rel)) {
        if (heldBack(rel, params, href, idKey, request.httpFailure))
            return;
        request.success = [success = std::move(request.success), rel, params](int status, const QString &info, const BXData &data) {
            BXHeldWrites::answered(rel, params);
            if (status == 1)
                BXHeldWrites::accepted(rel);
            keepHeldRows(rel, params);
            if (success)
                success(status, info, data);
        };
        request.sysFailure = [sys = std::move(request.sysFailure), rel, params](int status, const QString &info) {
            BXHeldWrites::answered(rel, params);
            keepHeldRows(rel, params);
            if (sys)
                sys(status, info);
        };
        request.httpFailure = [http = std::move(request.httpFailure), rel, params](const QString &text) {
            BXHeldWrites::unanswered(rel, params, BXUnknownWrites::isOutcomeText(text));
            keepHeldRows(rel, params);
            if (http)
                http(text);
        };
        go(action, params, files, request);
        return;
    }
    if (BXWrites::effectOf(rel) != BXWrites::Effect::Changes) {
        go(action, params, files, request);
        return;
    }
    // A write of a state, a deletion or a new record whose last try has no known outcome is not sent:
    // it would repeat or undo a write nobody knows the outcome of.
    if (heldBack(rel, params, href, idKey, request.httpFailure))
        return;
    const std::optional<ListRead> first = listToReadFirst(rel, params, href, idKey);
    if (!first) {
        go(action, params, files, request);
        return;
    }
    // What the list held before is known before the write goes; without it, nothing is sent.
    readFirst(*first, [action, params, files, request, rel, href, idKey](bool ok, bool gone, const QString &failure) {
        if (!ok) {
            // The record the new one would join is gone (a comment's article): nothing is sent, and
            // the sender hears the service's word as the write's own answer would say it.
            if (gone && request.success)
                request.success(BXRecordGone::kApiStatus, failure, BXData());
            else if (request.httpFailure)
                request.httpFailure(failure);
            return;
        }
        if (!heldBack(rel, params, href, idKey, request.httpFailure))
            go(action, params, files, request);
    });
}

QString heldNote(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXHeldWrites::keptHere(rel))
        return BXHeldWrites::keptNote(rel, params);
    takeInOthers();
    if (unknowns().isEmpty() || BXWrites::effectOf(rel) != BXWrites::Effect::Changes)
        return {};
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        if (BXUnknownWrites::isUnknown(t.kind, t.id, t.special, t.field))
            return BXUnknownWrites::outcomeText(rel);
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        if (std::any_of(unknowns().begin(), unknowns().end(), [&](const Unknown &u) { return same(u, o); }))
            return BXUnknownWrites::outcomeText(rel);
    return {};
}

bool undecidable(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXHeldWrites::keptWithWhatWasSent(rel))
        return !BXHeldWrites::keptNote(rel, params).isEmpty();
    if (BXHeldWrites::keptHere(rel) || BXWrites::effectOf(rel) != BXWrites::Effect::Changes)
        return false;
    const QList<Outcome> outcomes = outcomesOf(rel, params, href, idKey);
    return std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) {
        return o.field == kCreated && std::any_of(unknowns().begin(), unknowns().end(), [&o](const Unknown &u) { return same(u, o) && u.undecided; });
    });
}

void sendAnyway(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (!undecidable(rel, params, href, idKey))
        return;
    if (BXHeldWrites::keptWithWhatWasSent(rel)) {
        // As if its answer had come: its kept row goes.
        BXHeldWrites::answered(rel, params);
        keepHeldRows(rel, params);
        return;
    }
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        for (qsizetype i = unknowns().size() - 1; i >= 0; --i)
            if (same(unknowns().at(i), o) && unknowns().at(i).undecided)
                settle(i, false);
}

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

NeverSent::NeverSent() { ++g_neverSent; }
NeverSent::~NeverSent() { --g_neverSent; }

bool isUnknown(BXChangeKind kind, qint64 id, bool special, const QString &field)
{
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
        QList<Unknown> &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &u) { return same(u, t); });
        const Unknown u{t.kind, t.special, t.id, t.field, write, rel, params, href, idKey, {}, {}, {}, {}, 0, row};
        if (it != list.end()) {
            replace(*it, u);
        } else {
            list << u;
            tell(u, false);
        }
    }
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        QList<Unknown> &list = unknowns();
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
            list << u;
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

bool holdsBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXOutbox::heldNote(rel, params, href, idKey).isEmpty())
        return false;
    askAgainFor(rel, params, href, idKey);
    return true;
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

void describe(const QString &rel, const BXParamDic &params, const QVariantMap &shows)
{
    for (const Outcome &o : outcomesOf(rel, params, QString(), QString())) {
        if (o.field != kCreated)
            continue;
        QVariantMap kept;
        for (auto it = shows.begin(); it != shows.end(); ++it)
            if (!it.value().toString().trimmed().isEmpty())
                kept.insert(it.key(), it.value().toString().trimmed());
        described() << qMakePair(writeText(rel, o), kept);
        while (described().size() > 16)
            described().removeFirst();
    }
}

void listRead(const BXReadKey &key, const BXParamDic &params, const QString &href, const QJsonValue &data)
{
    const auto shape = rowShapes().constFind(key.rel);
    // An answer that names another record than the one asked for is no read of this list.
    if (shape == rowShapes().constEnd() || answersAnother(key, data))
        return;
    // What the share sheet kept meanwhile first: a post it made is known as its own, not as a row
    // that may be a lost write's.
    BXOutbox::takeInOthers();
    const Page page = pageOf(params, href, data, *shape);
    if (page.number == 1 && !page.filtered) {
        const auto stale = staleLists().constFind(readText(key));
        if (stale != staleLists().constEnd() && key.asked >= stale.value())
            staleLists().erase(stale);
    }
    QSet<qint64> &seen = rowsSeen()[readText(key)];
    for (const auto &[id, row] : page.rows)
        if (seen.size() < kSeenKept)
            seen.insert(id);
    for (qsizetype i = unknowns().size() - 1; i >= 0; --i) {
        Unknown &u = unknowns()[i];
        if ((u.field != kCreated && u.field != kDeleted) || key.asked < u.write
            || !BXReads::makesStale(BXChange{u.kind, u.id, {{QStringLiteral("stale_reads"), u.reads}}}, key))
            continue;
        if (u.field == kDeleted) {
            // Still listed: kept. Gone from every page of the list: gone.
            const bool listed = std::any_of(page.rows.begin(), page.rows.end(), [&u](const auto &r) { return r.first == u.id; });
            if (listed || walkHoldsIt(u, page))
                settle(i, !listed);
            continue;
        }
        // Made: a row showing the field that names it, the user's own where it names its author,
        // whose id was not listed when it was sent, that no other write's answer names, beyond those
        // that other writes made since without naming them. Not made: the list read from its start
        // as far as a record made by it would be listed, without one. Anything less is no proof.
        QList<qint64> fresh;
        for (const auto &[id, row] : page.rows)
            if (!u.excluded.contains(id) && !fresh.contains(id) && showsMatch(row, u.match) && byTheUser(row))
                fresh << id;
        const bool named = namesTheRecord(u.rel, u.match);
        if (named && fresh.size() > u.sameSince) {
            settle(i, true, fresh.first());
            continue;
        }
        // A new row of the user's in the same place that cannot be told from it: not proof either way
        // (one showing all it sent is another write's the service made since, when it is counted).
        const QVariantMap holder = holderOf(u.rel, u.match);
        const bool counted = named;
        auto mayBeIt = [&u, &holder, counted](const QJsonObject &row, qint64 id) {
            return !u.excluded.contains(id) && byTheUser(row) && showsMatch(row, holder) && !(counted && showsMatch(row, u.match));
        };
        const bool wasUndecided = u.undecided;
        if (walkHoldsIt(u, page, mayBeIt))
            settle(i, false);
        else if (u.undecided && !wasUndecided)
            // Still unknown, and now known to stay so: the forms that hold it offer the user's choice.
            tell(u, false);
    }
}

bool awaitsRead(const BXReadKey &key)
{
    return std::any_of(unknowns().begin(), unknowns().end(), [&key](const Unknown &u) {
        return (u.field == kCreated || u.field == kDeleted)
               && BXReads::makesStale(BXChange{u.kind, u.id, {{QStringLiteral("stale_reads"), u.reads}}}, key);
    });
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
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(owner, kUnknownNotice, [handler](const QVariant &, const QVariantMap &all) {
        BXChange record{BXChangeKind(all.value(QStringLiteral("kind")).toInt()), all.value(QStringLiteral("id")).toLongLong(), {}};
        if (all.value(QStringLiteral("special")).toBool())
            record.info.insert(QStringLiteral("special"), true);
        for (const QString &k : {QStringLiteral("deleted"), QStringLiteral("created"), QStringLiteral("unknown"),
                                 QStringLiteral("match"), QStringLiteral("made"), QStringLiteral("key"),
                                 QStringLiteral("rel")})
            if (all.contains(k))
                record.info.insert(k, all.value(k));
        handler(record, all.value(QStringLiteral("known")).toBool());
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
    for (const Unknown &u : all)
        tell(u, true);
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
    ++g_restoreGeneration;
    afterRestore().clear();
}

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

QList<QVariantMap> unknownCreates(const QString &rel)
{
    BXOutbox::takeInOthers();
    QList<QVariantMap> out;
    for (const Unknown &u : unknowns())
        if (u.rel == rel && u.field == kCreated)
            out << u.key;
    return out;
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
