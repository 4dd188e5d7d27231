#include "BaseLib/Service/requestTools/BXOutboxParts.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

// The outbox's lists and their proof: what a write toggles or makes, the lists a new record is looked
// for in and what this run read of them, and what a page of one, or a walk of it from its start,
// proves of a write whose outcome is unknown.
using namespace BXOutboxParts;

namespace {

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

QString writeText(const QString &rel, const Outcome &o)
{
    return rel + QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(o.key)).toJson(QJsonDocument::Compact));
}

// What a row shows as text, field by field: its strings and numbers, trimmed.
QHash<QString, QString> textsOf(const QJsonObject &o)
{
    QHash<QString, QString> texts;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it->isString() || it->isDouble())
            texts.insert(it.key(), BXValue(*it).stringValue().trimmed());
    return texts;
}

// Whether a row (its texts) shows every field of `match`.
bool showsMatch(const QHash<QString, QString> &texts, const QVariantMap &match)
{
    return std::all_of(match.keyValueBegin(), match.keyValueEnd(), [&texts](const auto &kv) {
        const auto field = texts.constFind(kv.first);
        return field != texts.constEnd() && *field == kv.second.toString();
    });
}

// Whether a row that names its author (its user; in a special topic, who contributed it) names the
// signed-in user; one that names none passes unless `named`.
bool byTheUser(const QJsonObject &o, bool named = false)
{
    QJsonValue author;
    for (const char *key : {"user", "commit_user"}) {
        const QString name = QString::fromLatin1(key);
        if (author.isUndefined() || author.isNull())
            author = o.value(name + QStringLiteral("_id"));
        if (author.isUndefined() || author.isNull())
            author = o.value(name).toObject().value(QStringLiteral("id"));
    }
    if (author.isUndefined() || author.isNull())
        return !named;
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active() && BXValue(author).longLongValue() == account->base_id();
}

// A page of a list as it was read: its rows in order, where it stands in the list, whether it is
// the list's last.
struct Page {
    int number = 1;        // 1: the list's start
    bool filtered = false; // a search within the list
    bool last = false;     // no page after it
    QList<QPair<qint64, QJsonObject>> rows;
    // What each row is matched by, the same for every write the page is matched against: its
    // create_time and whether that reads as a time, its texts, and whether it names the signed-in
    // user (as `byTheUser` without and with `named`).
    QStringList times;
    QList<bool> timed;
    QList<QHash<QString, QString>> texts;
    QList<bool> byUser;
    QList<bool> byUserNamed;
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
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    for (const auto &[id, row] : std::as_const(page.rows)) {
        page.times << row.value(QStringLiteral("create_time")).toString();
        page.timed << time.match(page.times.constLast()).hasMatch();
        page.texts << textsOf(row);
        page.byUser << byTheUser(row);
        page.byUserNamed << byTheUser(row, true);
    }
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
bool walkHoldsIt(Unknown &u, const Page &page, const std::function<bool(qsizetype)> &mayBeIt = {})
{
    Unknown::Walk &w = u.walk;
    if (page.filtered || (page.number > 1 && (!w.page || page.number != w.page + 1)))
        return false;
    if (page.number == 1)
        w = {};
    w.page = page.number;
    for (qsizetype i = 0; i < page.rows.size(); ++i) {
        const qint64 id = page.rows.at(i).first;
        const QString &at = page.times.at(i);
        const bool timed = page.timed.at(i);
        if (!timed || (!w.last.isEmpty() && at > w.last))
            w.ordered = false;
        w.last = at;
        if (timed && at > w.newestBefore && u.before.contains(id))
            w.newestBefore = at;
        if (mayBeIt && !w.holdsIt && mayBeIt(i))
            w.doubts << (timed ? at : QString());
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

}

namespace BXOutboxParts {

const QString kCreated = QStringLiteral("created");
const QString kDeleted = QStringLiteral("deleted");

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

bool same(const Unknown &u, const Outcome &o)
{
    return u.kind == o.kind && !u.special && u.id == o.id && u.field == o.field && u.key == o.key;
}

bool sameWrite(const Unknown &a, const Unknown &b)
{
    return a.kind == b.kind && a.special == b.special && a.id == b.id && a.field == b.field && a.key == b.key;
}

// ---- the lists new records are looked for in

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
bool holdsList(const QString &read, QSet<qint64> *ids)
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

// The most entries of a list a screen's read (and the outbox's read first) keeps: the rest of a
// longer one is left out as it is read.
constexpr qsizetype kListHeads = 200;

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

}

namespace BXUnknownWrites {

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
    // However many writes the page settles, each screen hears of them once.
    const TellTogether together;
    for (qsizetype i = unknowns().size() - 1; i >= 0; --i) {
        Unknown &u = unknowns()[i];
        if ((u.field != kCreated && u.field != kDeleted) || key.asked < u.write
            || !BXReads::makesStale(u.reads, key))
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
        for (qsizetype r = 0; r < page.rows.size(); ++r)
            if (const qint64 id = page.rows.at(r).first;
                !u.excluded.contains(id) && !fresh.contains(id) && page.byUser.at(r) && showsMatch(page.texts.at(r), u.match))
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
        // A special topic's own rows and other users' contributions are no contribution of the user's.
        const bool contributed = u.rel == QLatin1String("special.commit");
        auto mayBeIt = [&u, &page, &holder, counted, contributed](qsizetype r) {
            const QHash<QString, QString> &texts = page.texts.at(r);
            return !u.excluded.contains(page.rows.at(r).first) && (contributed ? page.byUserNamed : page.byUser).at(r)
                   && showsMatch(texts, holder) && !(counted && showsMatch(texts, u.match));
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
               && BXReads::makesStale(u.reads, key);
    });
}

}
