/*
 * Maps each service action (its rel) to what it does: a read, a quiet write, or a write that
 * changes records. For the changing writes it also holds a rule that turns the parameters and
 * answer into record changes, and a list of the reads those writes make stale. Every change is
 * posted through the notification center as one flat map, stamped with a running write number.
 * keyOf stamps each read key with that same number, so a read's answer can be compared with the
 * writes that came after it was asked. Accepted changes go into a bounded log that acceptedSince
 * and replaySince read, and unanswered writes are handed to BXUnknownWrites before their unknown
 * changes go out. The file also holds the read notices (sent, failed) and the scoped globals for
 * quiet handing and the current read owner.
 */
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"

#include "BaseLib/BXModel/BXValue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {
// Notice names: one for every record change, one when a read goes out, and one when a read owned
// by some object fails; observers subscribe by these names.
const QString kNotice = QStringLiteral("BXRecordChanged");
const QString kReadSent = QStringLiteral("BXReadSent");
const QString kReadFailed = QStringLiteral("BXReadFailed");
// Only counted: every posted change adds one, and announced() reads it back.
int g_announced = 0;
// The running write number. It is bumped by a write's BeforeSender turn, by an unanswered write
// and by markUnknownWrites. keyOf stamps each read with it, so a change stamped with a larger
// number came after that read was asked.
quint64 g_writes = 0;
// The changes of the newest accepted writes, for answers of reads asked before them.
QList<BXChange> &acceptedLog()
{
    // Oldest first. announce and announceSettled append to it and then trim the front down to
    // kLogKept, so acceptedSince only ever sees the newest 400 changes.
    static QList<BXChange> log;
    return log;
}
constexpr int kLogKept = 400;

// Bundles one call's arguments by reference for a rule. Every member refers to the caller's
// values, so a Write must not outlive the call that built it.
struct Write {
    const QString &rel;
    const BXParamDic &params;
    const QString &href;
    const QJsonValue &data;
    const QString &idKey;

    // A parameter found in neither place gives an invalid QVariant, so id() and idOf() then read
    // 0, which changesOf treats as naming no object.
    QVariant param(const QString &name) const { return BXWrites::paramOf(params, href, name); }
    // The object a write is about: the parameter the action names ("id" by default), in the
    // parameters or else in the href's query.
    qint64 id() const { return param(idKey.isEmpty() ? QStringLiteral("id") : idKey).toLongLong(); }
    qint64 idOf(const QString &name) const { return param(name).toLongLong(); }
    // The id of the record the answer brings. It is 0 when the data is not an object or has no id,
    // as with the empty data of an unanswered write.
    qint64 dataId() const { return BXValue(data.toObject().value(QStringLiteral("id"))).longLongValue(); }
};

using Rule = std::function<QList<BXChange>(const Write &)>;
using BXWrites::Effect;

// An action's entry: its effect and, for Effect::Changes, the rule that derives its record
// changes.
struct Row {
    Effect effect;
    Rule rule;
};

BXChange change(BXChangeKind kind, qint64 id, QVariantMap info = {})
{
    return BXChange{kind, id, std::move(info)};
}

// Builds the rule of a two-state write: one change of `kind` on the write's id, with `field` set
// to `value` on top of the extra marks. For example, article.like with id 9 gives Like 9 {is_like:
// 1}.
Rule toggle(BXChangeKind kind, const QString &field, int value, QVariantMap extra = {})
{
    return [=](const Write &w) {
        QVariantMap info = extra;
        info.insert(field, value);
        return QList<BXChange>{change(kind, w.id(), info)};
    };
}

// The fields of a profile or a magazine that an answer brings back, under their field names.
QVariantMap fieldsFrom(const QJsonObject &o, const QStringList &keys)
{
    QVariantMap out;
    for (const QString &k : keys) {
        if (!o.contains(k))
            continue;
        // Answers call the text "description" while records carry it as "base_description", so it
        // is renamed here, as article.edit and magazine.edit do.
        const QString field = k == QLatin1String("description") ? QStringLiteral("base_description") : k;
        out.insert(field, o.value(k).toVariant());
    }
    return out;
}

// Built once on first use and never changed afterwards. A rel missing from it is not known:
// effectOf treats it as a read, and changesOf gives it no changes.
const QHash<QString, Row> &table()
{
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> t;
        // Reads and quiet writes carry no rule; only Effect::Changes rows are ever run.
        const Row read{Effect::Read, {}};
        const Row quiet{Effect::Quiet, {}};
        for (const char *rel :
             {"launch", "home.home", "home.category_list", "home.category_article", "discovery.home",
              "discovery.magazine", "discovery.special", "discovery.user", "search.home", "search.search",
              "article.detail", "article.comments", "article.add_prepare", "article.edit_prepare",
              "article.label_article", "article.quick_search", "magazine.detail", "magazine.category_article",
              "magazine.edit_config", "magazine.subscribe_user", "magazine.user_magazine_list", "my.home",
              "my.magazine", "my.article", "my.category", "my.follower", "my.following", "my.message_sys",
              "my.rate", "my.subscribe", "my.user_recommend", "user.home", "user.article", "user.follower",
              "user.following", "user.subscribe", "special.detail", "special.recommend",
              "special.allow_commit_list", "subscribe.recommend", "subscribe.home", "main.config", "main.update",
              "main.get_token", "agreement", "redirect.url", "html5.error",
              // A POST that only asks which contacts have accounts.
              "contacts.check_data"})
            t.insert(QString::fromLatin1(rel), read);
        // Writes whose answer changes nothing a record shows, so nothing is announced for them.
        for (const char *rel :
             {"account.change_pwd", "account.forget_password", "account.get_code", "article.log_access",
              "article.report", "article.share", "magazine.report", "magazine.share",
              "special.report", "main.feedback", "main.register_push_device", "contacts.invite",
              // A picture is shown only once the form that uploaded it is saved.
              "main.upload_img",
              // The columns are the home screen's own; it reloads them when the chooser closes.
              "my.category_edit",
              // Only the subscription feed's new-article marks, which it clears itself.
              "subscribe.viewed"})
            t.insert(QString::fromLatin1(rel), quiet);

        // Registers a rel as a changing write together with its rule.
        auto changes = [&t](const char *rel, Rule rule) { t.insert(QString::fromLatin1(rel), Row{Effect::Changes, std::move(rule)}); };
        const QVariantMap special{{QStringLiteral("special"), true}};
        changes("magazine.subscribe", toggle(BXChangeKind::Subscription, QStringLiteral("is_subscribed"), 1));
        changes("magazine.unsubscribe", toggle(BXChangeKind::Subscription, QStringLiteral("is_subscribed"), 0));
        changes("special.subscribe", toggle(BXChangeKind::Subscription, QStringLiteral("is_subscribed"), 1, special));
        changes("special.unsubscribe", toggle(BXChangeKind::Subscription, QStringLiteral("is_subscribed"), 0, special));
        changes("user.follow", toggle(BXChangeKind::Follow, QStringLiteral("following_status"), 1));
        changes("user.unfollow", toggle(BXChangeKind::Follow, QStringLiteral("following_status"), 0));
        changes("article.like", toggle(BXChangeKind::Like, QStringLiteral("is_like"), 1));
        changes("article.unlike", toggle(BXChangeKind::Like, QStringLiteral("is_like"), 0));
        changes("article.author_recommend", toggle(BXChangeKind::Article, QStringLiteral("author_recommend"), 1));
        changes("article.author_not_recommend", toggle(BXChangeKind::Article, QStringLiteral("author_recommend"), 0));
        changes("article.delete", toggle(BXChangeKind::Article, QStringLiteral("deleted"), 1));
        // Recommended to the user's fans: the article's forward mark, wherever it is open.
        changes("article.recommend", toggle(BXChangeKind::Article, QStringLiteral("is_recommend"), 1));
        changes("article.add_to_magazine", [](const Write &w) {
            return QList<BXChange>{change(BXChangeKind::Magazine, w.idOf(QStringLiteral("magazine")),
                                          {{QStringLiteral("collected"), true}, {QStringLiteral("article"), w.id()}})};
        });
        // Only the magazine named by the "magazine" parameter changes, marked collected without an
        // article id. With no magazine parameter the change names id 0 and changesOf drops it.
        changes("article.add", [](const Write &w) {
            return QList<BXChange>{
                change(BXChangeKind::Magazine, w.idOf(QStringLiteral("magazine")), {{QStringLiteral("collected"), true}})};
        });
        // Carries only the fields the edit sent, plus the new magazine and category. A nonzero
        // magazine also marks that magazine collected, so a move into magazine 5 gives an Article
        // change and a Magazine 5 change.
        changes("article.edit", [](const Write &w) {
            QVariantMap info{{QStringLiteral("moved"), true}};
            for (const QString &k : {QStringLiteral("title"), QStringLiteral("description")})
                if (w.params.contains(k))
                    info.insert(k == QLatin1String("description") ? QStringLiteral("base_description") : k,
                                w.params.value(k).toString());
            if (w.params.contains(QStringLiteral("magazine")))
                info.insert(QStringLiteral("magazine_id"), w.idOf(QStringLiteral("magazine")));
            if (w.params.contains(QStringLiteral("category")))
                info.insert(QStringLiteral("category_id"), w.idOf(QStringLiteral("category")));
            QList<BXChange> out{change(BXChangeKind::Article, w.id(), info)};
            if (const qint64 into = w.idOf(QStringLiteral("magazine")))
                out << change(BXChangeKind::Magazine, into, {{QStringLiteral("collected"), true}, {QStringLiteral("article"), w.id()}});
            return out;
        });
        // The new magazine's id comes only from the answer. With no answer (announceUnknown),
        // dataId is 0, the change is dropped, and only the write's stale reads are told.
        changes("magazine.add", [](const Write &w) {
            return QList<BXChange>{change(BXChangeKind::Magazine, w.dataId(), {{QStringLiteral("created"), true}})};
        });
        // Prefers what the answer brings. A title or description the answer lacks falls back to
        // the sent parameter, while img_info is only ever taken from the answer.
        changes("magazine.edit", [](const Write &w) {
            QVariantMap info = fieldsFrom(w.data.toObject(), {QStringLiteral("title"), QStringLiteral("description"),
                                                              QStringLiteral("img_info")});
            // An answer without the record: what was sent.
            for (const QString &k : {QStringLiteral("title"), QStringLiteral("description")}) {
                const QString field = k == QLatin1String("description") ? QStringLiteral("base_description") : k;
                if (!info.contains(field) && w.params.contains(k))
                    info.insert(field, w.params.value(k).toString());
            }
            return QList<BXChange>{change(BXChangeKind::Magazine, w.id(), info)};
        });
        changes("magazine.delete", toggle(BXChangeKind::Magazine, QStringLiteral("deleted"), 1));
        // Keyed by the write's id (the parameter the action names), marked created.
        changes("article.comment_add", [](const Write &w) {
            return QList<BXChange>{change(BXChangeKind::Comment, w.id(), {{QStringLiteral("created"), true}})};
        });
        changes("article.comment_delete", toggle(BXChangeKind::Comment, QStringLiteral("deleted"), 1));
        // The message list removes its own row; a deletion without an answer is asked for again.
        changes("my.message_delete", toggle(BXChangeKind::Message, QStringLiteral("deleted"), 1));
        changes("special.commit", [](const Write &w) {
            return QList<BXChange>{
                change(BXChangeKind::Special, w.id(), {{QStringLiteral("article"), w.idOf(QStringLiteral("article_id"))}})};
        });
        // Sign-in and sign-out name no record: they are Account changes with id 0, which changesOf
        // keeps and announce tells in the AfterSender turn.
        const Rule signIn = [](const Write &) {
            return QList<BXChange>{change(BXChangeKind::Account, 0, {{QStringLiteral("signed_in"), true}})};
        };
        changes("account.login", signIn);
        changes("account.login_by_open", signIn);
        changes("account.register", signIn);
        changes("account.logout", [](const Write &) {
            return QList<BXChange>{change(BXChangeKind::Account, 0, {{QStringLiteral("signed_in"), false}})};
        });
        // Keyed by the answer's user id, so an answer without a user yields no change.
        changes("my.edit", [](const Write &w) {
            const QJsonObject user = w.data.toObject();
            return QList<BXChange>{change(
                BXChangeKind::User, w.dataId(),
                fieldsFrom(user, {QStringLiteral("nickname"), QStringLiteral("description"), QStringLiteral("img_info"),
                                  QStringLiteral("sex")}))};
        });
        return t;
    }();
    return rows;
}

// The reads whose members a write changes (rows come or go, a count of them moves), beyond the
// records they hold: "rel" is every read of that action, "rel#id" the one naming that object.
QStringList staleTable(const Write &w)
{
    const QString &rel = w.rel;
    auto of = [](const char *r, qint64 id = 0) {
        return id ? QStringLiteral("%1#%2").arg(QLatin1String(r)).arg(id) : QString::fromLatin1(r);
    };
    // The write's own object, used below as the "#id" of the reads it makes stale.
    const qint64 id = w.id();
    // A new subscription or follow joins the user's own lists; an ended one stays in them as a row
    // that offers it again (the row's state follows in place).
    const bool on = rel.endsWith(QLatin1String(".subscribe")) || rel == QLatin1String("user.follow");
    // "on" holds only for magazine.subscribe, special.subscribe and user.follow, because
    // "unsubscribe" has no dot before "subscribe". Subscribing to magazine 7 gives
    // magazine.subscribe_user#7, my.subscribe and subscribe.home; unsubscribing gives only
    // magazine.subscribe_user#7.
    if (rel == QLatin1String("magazine.subscribe") || rel == QLatin1String("magazine.unsubscribe")) {
        // The magazine's own detail takes the new state and count in place; its subscriber list changes.
        QStringList out{of("magazine.subscribe_user", id)};
        if (on)
            out << of("my.subscribe") << of("subscribe.home");
        return out;
    }
    // No subscriber list of a special topic is named here, so ending such a subscription makes
    // nothing stale.
    if (rel == QLatin1String("special.subscribe") || rel == QLatin1String("special.unsubscribe"))
        return on ? QStringList{of("my.subscribe"), of("subscribe.home")} : QStringList();
    if (rel == QLatin1String("user.follow") || rel == QLatin1String("user.unfollow")) {
        QStringList out{of("user.follower", id)};
        if (on)
            out << of("my.following");
        return out;
    }
    // The user's own lists are always stale; the magazine's detail and its articles are stale only
    // when the magazine parameter is nonzero.
    if (rel == QLatin1String("article.add_to_magazine") || rel == QLatin1String("article.add")
        || rel == QLatin1String("article.edit")) {
        const qint64 into = w.idOf(QStringLiteral("magazine"));
        QStringList out{of("my.magazine"), of("my.article"), of("magazine.user_magazine_list")};
        if (into)
            out << of("magazine.detail", into) << of("magazine.category_article", into);
        return out;
    }
    // A deletion takes its rows out of every list by id (the screen that asked removes its own); the
    // magazines that counted a deleted article count again.
    if (rel == QLatin1String("article.delete"))
        return {of("my.magazine")};
    if (rel == QLatin1String("magazine.add"))
        return {of("my.magazine"), of("magazine.user_magazine_list"), of("my.home")};
    if (rel == QLatin1String("magazine.delete"))
        return {of("magazine.user_magazine_list"), of("my.home")};
    if (rel == QLatin1String("article.comment_add"))
        return {of("article.comments", id)};
    if (rel == QLatin1String("special.commit"))
        return {of("special.detail", id)};
    if (rel == QLatin1String("my.edit"))
        return {of("my.home")};
    // "*" makes every read stale, because makesStale matches it before anything else;
    // announceUnknown strips it.
    if (rel == QLatin1String("account.login") || rel == QLatin1String("account.login_by_open")
        || rel == QLatin1String("account.register") || rel == QLatin1String("account.logout"))
        return {QStringLiteral("*")};
    // Any other rel, changing or not, makes no read stale.
    return {};
}
}

namespace BXChanges {

// Flattens the change into one map. Its kind and id overwrite any info keys of the same name, and
// observe splits them back out.
void announce(const BXChange &c)
{
    ++g_announced;
    QVariantMap all = c.info;
    all.insert(QStringLiteral("kind"), int(c.kind));
    all.insert(QStringLiteral("id"), c.id);
    NotificationCenter::defaultCenter().postNotification(kNotice, QVariant(), all);
}

void announce(BXChangeKind kind, qint64 id, const QVariantMap &info)
{
    announce(BXChange{kind, id, info});
}

void announce(BXChangeKind kind, const QJsonValue &id, const QVariantMap &info)
{
    announce(kind, BXValue(id).longLongValue(), info);
}

// An empty `kinds` passes every kind. A null owner or handler registers nothing.
void observe(QObject *owner, const QList<BXChangeKind> &kinds, std::function<void(const BXChange &)> handler)
{
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(
        owner, kNotice, [kinds, handler](const QVariant &, const QVariantMap &all) {
            BXChange change;
            change.kind = BXChangeKind(all.value(QStringLiteral("kind")).toInt());
            if (!kinds.isEmpty() && !kinds.contains(change.kind))
                return;
            change.id = all.value(QStringLiteral("id")).toLongLong();
            change.info = all;
            change.info.remove(QStringLiteral("kind"));
            change.info.remove(QStringLiteral("id"));
            handler(change);
        });
}

int announced()
{
    return g_announced;
}

}

namespace BXWrites {

// Parameters win over the href's query, and a name found in neither gives an invalid QVariant.
// Query values come back as text, so "id=12" yields the string "12", which toLongLong still reads
// as 12.
QVariant paramOf(const BXParamDic &params, const QString &href, const QString &name)
{
    if (params.contains(name))
        return params.value(name);
    const QUrlQuery query(QUrl(href).query());
    return query.hasQueryItem(name) ? QVariant(query.queryItemValue(name)) : QVariant();
}

// A rel not in the table counts as a read, so it is never announced.
Effect effectOf(const QString &rel)
{
    return table().value(rel, Row{Effect::Read, {}}).effect;
}

bool isKnown(const QString &rel)
{
    return table().contains(rel);
}

QStringList knownRels()
{
    QStringList out = table().keys();
    out.sort();
    return out;
}

// Runs the rel's rule and keeps only the changes that name an object; Account changes always pass,
// with id 0.
QList<BXChange> changesOf(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data,
                          const QString &idKey)
{
    const auto it = table().constFind(rel);
    if (it == table().constEnd() || it->effect != Effect::Changes || !it->rule)
        return {};
    QList<BXChange> out;
    for (const BXChange &c : it->rule(Write{rel, params, href, data, idKey}))
        // A write about no object (an answer without the new id) has nothing to announce.
        if (c.kind == BXChangeKind::Account || c.id != 0)
            out << c;
    return out;
}

namespace {
// The changes of one write, stamped with its place in the order of writes and the reads it makes
// stale (on the first only: a list that reloads for it reloads once).
QList<BXChange> stamped(QList<BXChange> changes, const QStringList &stale, quint64 write)
{
    // Every change of one write gets the same number, so acceptedSince keeps or drops them
    // together.
    for (BXChange &c : changes)
        c.info.insert(QStringLiteral("write"), write);
    // For example, magazine.add whose answer had no id gives no change but three stale reads, so
    // one Magazine 0 change is made to carry them.
    if (!stale.isEmpty()) {
        if (changes.isEmpty())
            // Only reads go stale (a new magazine whose answer did not name it): a change about nothing.
            changes << BXChange{BXChangeKind::Magazine, 0, {{QStringLiteral("write"), write}}};
        changes.first().info.insert(QStringLiteral("stale_reads"), stale);
    }
    return changes;
}

// Deletions and account changes are told in the AfterSender turn; every other change is told in
// the BeforeSender turn.
bool announcedAfterSender(const BXChange &c)
{
    return c.kind == BXChangeKind::Account || c.info.value(QStringLiteral("deleted")).toBool();
}
}

// The BeforeSender turn bumps the write number and the AfterSender turn does not. The AfterSender
// turn therefore stamps with the number of the latest BeforeSender call, so both halves share a
// number only when that call was for the same write. Every change told here also enters the log.
void announce(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data, Turn turn,
              const QString &idKey)
{
    if (effectOf(rel) != Effect::Changes)
        return;
    if (turn == Turn::BeforeSender)
        ++g_writes;
    const QList<BXChange> all = stamped(changesOf(rel, params, href, data, idKey),
                                        BXReads::staleReadsOf(rel, params, href, data, idKey), g_writes);
    for (const BXChange &c : all) {
        if (announcedAfterSender(c) != (turn == Turn::AfterSender))
            continue;
        acceptedLog() << c;
        BXChanges::announce(c);
    }
    // Trims from the oldest end so the log never holds more than kLogKept changes.
    while (acceptedLog().size() > kLogKept)
        acceptedLog().removeFirst();
}

// Each change keeps only its kind and id, plus the special or deleted marks, and is marked
// unknown; the values the write would set are left out. These changes never enter the log, so
// replaySince never replays them.
void announceUnknown(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (effectOf(rel) != Effect::Changes)
        return;
    QList<BXChange> all;
    for (const BXChange &c : changesOf(rel, params, href, QJsonValue(), idKey)) {
        // The sign-in state is settled with the service by the account code, not by the lists.
        if (c.kind == BXChangeKind::Account)
            continue;
        QVariantMap info{{QStringLiteral("unknown"), true}};
        // What it is about: a special topic's subscription, a record that may be gone.
        for (const QString &mark : {QStringLiteral("special"), QStringLiteral("deleted")})
            if (c.info.contains(mark))
                info.insert(mark, c.info.value(mark));
        all << BXChange{c.kind, c.id, info};
    }
    // A sign-in's "*" is dropped, so an unanswered sign-in makes no read stale.
    QStringList stale = BXReads::staleReadsOf(rel, params, href, QJsonValue(), idKey);
    stale.removeAll(QStringLiteral("*"));
    // A write with neither a change nor a stale read is not counted and is not handed to
    // BXUnknownWrites.
    if (all.isEmpty() && stale.isEmpty())
        return;
    ++g_writes;
    // Known as unknown before anyone is told, so a screen that asks at once finds it waiting.
    BXUnknownWrites::noAnswer(rel, params, href, idKey);
    for (const BXChange &c : stamped(all, stale, g_writes))
        BXChanges::announce(c);
}

// Returns the new number; any read keyed from now on carries at least this value as asked.
quint64 markUnknownWrites()
{
    return ++g_writes;
}

// Tells an answer that came for write number `write`, knowing only `data`. Rules that take their
// id from the parameters now read id 0, so their changes are dropped. Their stale reads still go
// out, and with id 0 each "rel#id" becomes the bare rel, which matches every read of that rel.
// Both turns are told here, before-sender changes first.
void announceSettled(const QString &rel, const QJsonValue &data, quint64 write)
{
    if (effectOf(rel) != Effect::Changes)
        return;
    const QList<BXChange> all = stamped(changesOf(rel, {}, {}, data), BXReads::staleReadsOf(rel, {}, {}, data), write);
    for (bool after : {false, true})
        for (const BXChange &c : all) {
            if (announcedAfterSender(c) != after)
                continue;
            acceptedLog() << c;
            BXChanges::announce(c);
        }
    while (acceptedLog().size() > kLogKept)
        acceptedLog().removeFirst();
}

// Re-tells the logged changes of writes after `asked`, marked replay and without stale reads, to a
// read whose answer may predate them.
void replaySince(quint64 asked)
{
    static const QStringList marks{QStringLiteral("special"), QStringLiteral("created"), QStringLiteral("collected"),
                                   QStringLiteral("moved"), QStringLiteral("article"), QStringLiteral("stale_reads"),
                                   QStringLiteral("write")};
    for (BXChange c : BXReads::acceptedSince(asked)) {
        // Only what can be written into records: new states, new fields, deletions. Rows that come or
        // go and a new sign-in are the lists' to ask for again.
        if (c.kind == BXChangeKind::Account)
            continue;
        // A change is replayed only if some info key is not a mark. Like 9 {is_like: 1, write: 5}
        // is replayed, while Magazine 3 {collected: true, write: 5} is not; "deleted" is no mark,
        // so deletions replay.
        bool writes = false;
        for (auto it = c.info.constBegin(); it != c.info.constEnd() && !writes; ++it)
            writes = !marks.contains(it.key());
        if (!writes)
            continue;
        c.info.insert(QStringLiteral("replay"), true);
        c.info.remove(QStringLiteral("stale_reads"));
        BXChanges::announce(c);
    }
}

}

namespace BXReads {

// The read's id is taken from the parameters or href as a write's is. `asked` is the current write
// number, so any change stamped above it was written after this read was asked.
BXReadKey keyOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    const QJsonValue noData;
    return BXReadKey{rel, Write{rel, params, href, noData, idKey}.id(), g_writes};
}

// Decodes the notice that sent() posts; a null owner or handler registers nothing.
void observeSent(QObject *owner, std::function<void(const BXReadKey &)> handler)
{
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(owner, kReadSent, [handler](const QVariant &, const QVariantMap &all) {
        handler(BXReadKey{all.value(QStringLiteral("rel")).toString(), all.value(QStringLiteral("id")).toLongLong(),
                          all.value(QStringLiteral("asked")).toULongLong()});
    });
}

void sent(const BXReadKey &key)
{
    NotificationCenter::defaultCenter().postNotification(
        kReadSent, QVariant(),
        {{QStringLiteral("rel"), key.rel}, {QStringLiteral("id"), key.id}, {QStringLiteral("asked"), key.asked}});
}

// The owner travels in the notice as a QObject pointer, so each observer can tell whether the
// failed read was its own. With no owner, nothing is posted.
void failed(QObject *readOwner, const QString &text)
{
    if (!readOwner)
        return;
    NotificationCenter::defaultCenter().postNotification(
        kReadFailed, QVariant(), {{QStringLiteral("owner"), QVariant::fromValue(readOwner)}, {QStringLiteral("text"), text}});
}

void observeFailed(QObject *owner, std::function<void(QObject *, const QString &)> handler)
{
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(owner, kReadFailed, [handler](const QVariant &, const QVariantMap &all) {
        handler(all.value(QStringLiteral("owner")).value<QObject *>(), all.value(QStringLiteral("text")).toString());
    });
}

namespace {
// Dynamic property that marks an object whose reads are asked quietly; asksQuietly reads false for
// a null object or one never marked.
const char *const kAsksQuietly = "_bx_asks_quietly";
bool g_handingQuietly = false;
}

void setAsksQuietly(QObject *owner, bool quietly)
{
    if (owner)
        owner->setProperty(kAsksQuietly, quietly);
}

bool asksQuietly(const QObject *owner)
{
    return owner && owner->property(kAsksQuietly).toBool();
}

bool handingQuietly()
{
    return g_handingQuietly;
}

// Saves the value it replaces and puts it back on destruction, so nested scopes restore the outer
// value in reverse order.
QuietHanding::QuietHanding(bool quietly)
    : m_was(g_handingQuietly)
{
    g_handingQuietly = quietly;
}

QuietHanding::~QuietHanding()
{
    g_handingQuietly = m_was;
}

namespace {
// A QPointer, so it reads null once the owner is destroyed, while g_owned still says a scope set
// one: hasOwner true with currentOwner null means the owner has gone.
QPointer<QObject> g_owner;
bool g_owned = false;
}

// As with QuietHanding, each scope restores the owner it replaced; a null owner leaves hasOwner
// false.
OwnerScope::OwnerScope(QObject *owner)
    : m_previous(g_owner), m_hadPrevious(g_owned)
{
    g_owner = owner;
    g_owned = owner != nullptr;
}

OwnerScope::~OwnerScope()
{
    g_owner = m_previous;
    g_owned = m_hadPrevious;
}

QObject *currentOwner()
{
    return g_owner;
}

bool hasOwner()
{
    return g_owned;
}

// Counts unanswered writes and markUnknownWrites calls as well as accepted writes.
quint64 writesAccepted()
{
    return g_writes;
}

// A linear pass over the log; changes older than the newest kLogKept are no longer there to
// return.
QList<BXChange> acceptedSince(quint64 asked)
{
    QList<BXChange> out;
    for (const BXChange &c : acceptedLog())
        if (c.write() > asked)
            out << c;
    return out;
}

bool makesStale(const BXChange &change, const BXReadKey &key)
{
    return makesStale(change.info.value(QStringLiteral("stale_reads")).toStringList(), key);
}

// "*" matches any read, and a bare rel matches every read of that rel. "rel#id" matches only that
// rel with that id: "article.comments#12" matches {article.comments, 12} but not
// {article.comments, 13}.
bool makesStale(const QStringList &staleReads, const BXReadKey &key)
{
    for (const QString &s : staleReads) {
        if (s == QLatin1String("*"))
            return true;
        const qsizetype hash = s.indexOf(QLatin1Char('#'));
        if (hash < 0 ? s == key.rel : (QStringView(s).left(hash) == key.rel && s.mid(hash + 1).toLongLong() == key.id))
            return true;
    }
    return false;
}

// Wraps staleTable. With empty parameters the write's id is 0, so each "rel#id" it would give
// comes out as the bare rel.
QStringList staleReadsOf(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data,
                         const QString &idKey)
{
    return staleTable(Write{rel, params, href, data, idKey});
}

}

