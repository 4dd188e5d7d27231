#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"

#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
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
const QString kNotice = QStringLiteral("BXRecordChanged");
const QString kReadSent = QStringLiteral("BXReadSent");
const QString kReadFailed = QStringLiteral("BXReadFailed");
int g_announced = 0;
quint64 g_writes = 0;
// The changes of the newest accepted writes, for answers of reads asked before them.
QList<BXChange> &acceptedLog()
{
    static QList<BXChange> log;
    return log;
}
constexpr int kLogKept = 400;

struct Write {
    const QString &rel;
    const BXParamDic &params;
    const QString &href;
    const QJsonValue &data;
    const QString &idKey;

    QVariant param(const QString &name) const
    {
        if (params.contains(name))
            return params.value(name);
        const QUrlQuery query(QUrl(href).query());
        return query.hasQueryItem(name) ? QVariant(query.queryItemValue(name)) : QVariant();
    }
    // The object a write is about: the parameter the action names ("id" by default), in the
    // parameters or else in the href's query.
    qint64 id() const { return param(idKey.isEmpty() ? QStringLiteral("id") : idKey).toLongLong(); }
    qint64 idOf(const QString &name) const { return param(name).toLongLong(); }
    qint64 dataId() const { return BXValue(data.toObject().value(QStringLiteral("id"))).longLongValue(); }
};

using Rule = std::function<QList<BXChange>(const Write &)>;
using BXWrites::Effect;

struct Row {
    Effect effect;
    Rule rule;
};

BXChange change(BXChangeKind kind, qint64 id, QVariantMap info = {})
{
    return BXChange{kind, id, std::move(info)};
}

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
        const QString field = k == QLatin1String("description") ? QStringLiteral("base_description") : k;
        out.insert(field, o.value(k).toVariant());
    }
    return out;
}

const QHash<QString, Row> &table()
{
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> t;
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
        changes("article.add", [](const Write &w) {
            return QList<BXChange>{
                change(BXChangeKind::Magazine, w.idOf(QStringLiteral("magazine")), {{QStringLiteral("collected"), true}})};
        });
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
        changes("magazine.add", [](const Write &w) {
            return QList<BXChange>{change(BXChangeKind::Magazine, w.dataId(), {{QStringLiteral("created"), true}})};
        });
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
        const Rule signIn = [](const Write &) {
            return QList<BXChange>{change(BXChangeKind::Account, 0, {{QStringLiteral("signed_in"), true}})};
        };
        changes("account.login", signIn);
        changes("account.login_by_open", signIn);
        changes("account.register", signIn);
        changes("account.logout", [](const Write &) {
            return QList<BXChange>{change(BXChangeKind::Account, 0, {{QStringLiteral("signed_in"), false}})};
        });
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
    const qint64 id = w.id();
    // A new subscription or follow joins the user's own lists; an ended one stays in them as a row
    // that offers it again (the row's state follows in place).
    const bool on = rel.endsWith(QLatin1String(".subscribe")) || rel == QLatin1String("user.follow");
    if (rel == QLatin1String("magazine.subscribe") || rel == QLatin1String("magazine.unsubscribe")) {
        // The magazine's own detail takes the new state and count in place; its subscriber list changes.
        QStringList out{of("magazine.subscribe_user", id)};
        if (on)
            out << of("my.subscribe") << of("subscribe.home");
        return out;
    }
    if (rel == QLatin1String("special.subscribe") || rel == QLatin1String("special.unsubscribe"))
        return on ? QStringList{of("my.subscribe"), of("subscribe.home")} : QStringList();
    if (rel == QLatin1String("user.follow") || rel == QLatin1String("user.unfollow")) {
        QStringList out{of("user.follower", id)};
        if (on)
            out << of("my.following");
        return out;
    }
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
    if (rel == QLatin1String("account.login") || rel == QLatin1String("account.login_by_open")
        || rel == QLatin1String("account.register") || rel == QLatin1String("account.logout"))
        return {QStringLiteral("*")};
    return {};
}
}

namespace BXChanges {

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
    for (BXChange &c : changes)
        c.info.insert(QStringLiteral("write"), write);
    if (!stale.isEmpty()) {
        if (changes.isEmpty())
            // Only reads go stale (a new magazine whose answer did not name it): a change about nothing.
            changes << BXChange{BXChangeKind::Magazine, 0, {{QStringLiteral("write"), write}}};
        changes.first().info.insert(QStringLiteral("stale_reads"), stale);
    }
    return changes;
}

bool announcedAfterSender(const BXChange &c)
{
    return c.kind == BXChangeKind::Account || c.info.value(QStringLiteral("deleted")).toBool();
}
}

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
    while (acceptedLog().size() > kLogKept)
        acceptedLog().removeFirst();
}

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
    QStringList stale = BXReads::staleReadsOf(rel, params, href, QJsonValue(), idKey);
    stale.removeAll(QStringLiteral("*"));
    if (all.isEmpty() && stale.isEmpty())
        return;
    ++g_writes;
    // Known as unknown before anyone is told, so a screen that asks at once finds it waiting.
    BXUnknownWrites::noAnswer(rel, params, href, idKey);
    for (const BXChange &c : stamped(all, stale, g_writes))
        BXChanges::announce(c);
}

quint64 markUnknownWrites()
{
    return ++g_writes;
}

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

BXReadKey keyOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    const QJsonValue noData;
    return BXReadKey{rel, Write{rel, params, href, noData, idKey}.id(), g_writes};
}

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
QPointer<QObject> g_owner;
bool g_owned = false;
}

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

quint64 writesAccepted()
{
    return g_writes;
}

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
    for (const QString &s : change.info.value(QStringLiteral("stale_reads")).toStringList()) {
        if (s == QLatin1String("*"))
            return true;
        const qsizetype hash = s.indexOf(QLatin1Char('#'));
        if (hash < 0 ? s == key.rel : (QStringView(s).left(hash) == key.rel && s.mid(hash + 1).toLongLong() == key.id))
            return true;
    }
    return false;
}

QStringList staleReadsOf(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data,
                         const QString &idKey)
{
    return staleTable(Write{rel, params, href, data, idKey});
}

}

namespace BXUnknownWrites {

namespace {
const QString kUnknownNotice = QStringLiteral("BXUnknownWriteChanged");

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

QList<Outcome> outcomesOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    QList<Outcome> out;
    const QJsonValue none;
    const Write w{rel, params, href, none, idKey};
    const QString deleted = QStringLiteral("deleted");
    const QString created = QStringLiteral("created");
    for (const BXChange &c : BXWrites::changesOf(rel, params, href, none, idKey))
        if (c.info.value(deleted).toBool() && c.id)
            out << Outcome{c.kind, c.id, deleted, {}, {}};
    auto text = [&w](const char *name) { return w.param(QString::fromLatin1(name)).toString().trimmed(); };
    // Without what it will show, a new record cannot be told in a list: it waits until the run ends.
    auto shows = [](const QVariantMap &m) {
        return std::all_of(m.begin(), m.end(), [](const QVariant &v) { return !v.toString().isEmpty(); }) ? m : QVariantMap();
    };
    // Each is known by what the user sent (`key`): only that same write is held back.
    const qint64 magazine = w.idOf(QStringLiteral("magazine"));
    if (rel == QLatin1String("article.comment_add") && w.id())
        out << Outcome{BXChangeKind::Comment, w.id(), created, shows({{QStringLiteral("content"), text("content")}}),
                       {QStringLiteral("article.comments#%1").arg(w.id())},
                       {{QStringLiteral("article"), w.id()}, {QStringLiteral("content"), text("content")}}};
    else if (rel == QLatin1String("article.add") && magazine)
        // The service titles the links of one host alike: the link tells one publish from another.
        out << Outcome{BXChangeKind::Magazine, magazine, created,
                       shows({{QStringLiteral("title"), text("title")}, {QStringLiteral("magazine_id"), text("magazine")}}),
                       {QStringLiteral("my.article")},
                       {{QStringLiteral("url"), text("url")}, {QStringLiteral("magazine"), magazine}}};
    else if (rel == QLatin1String("magazine.add"))
        out << Outcome{BXChangeKind::Magazine, 0, created, shows({{QStringLiteral("title"), text("title")}}),
                       {QStringLiteral("my.magazine"), QStringLiteral("magazine.user_magazine_list")},
                       {{QStringLiteral("title"), text("title")}}};
    else if (rel == QLatin1String("article.add_to_magazine") && magazine && w.id())
        // A copy of the article, a record of its own, in the user's magazine.
        out << Outcome{BXChangeKind::Magazine, magazine, created, shows({{QStringLiteral("magazine_id"), text("magazine")}}),
                       {QStringLiteral("my.article")},
                       {{QStringLiteral("article"), w.id()}, {QStringLiteral("magazine"), magazine}}};
    else if (rel == QLatin1String("special.commit") && w.id() && w.idOf(QStringLiteral("article_id")))
        // The article listed in the special topic.
        out << Outcome{BXChangeKind::Special, w.id(), created, shows({{QStringLiteral("article_id"), text("article_id")}}),
                       {QStringLiteral("special.detail#%1").arg(w.id())},
                       {{QStringLiteral("special"), w.id()}, {QStringLiteral("article"), w.idOf(QStringLiteral("article_id"))}}};
    return out;
}

bool same(const Unknown &u, const Outcome &o)
{
    return u.kind == o.kind && !u.special && u.id == o.id && u.field == o.field && u.key == o.key;
}

// ---- kept in the account store, so a start on the same home waits as this run did

QJsonValue toJson(const BXParamDic &params)
{
    QJsonArray out;
    for (const auto &[k, v] : params.items())
        out.append(QJsonArray{k, QJsonValue::fromVariant(v)});
    return out;
}

QByteArray toRow(const Unknown &u)
{
    QJsonArray excluded;
    for (qint64 id : u.excluded)
        excluded.append(double(id));
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), int(u.kind)},
                                     {QStringLiteral("special"), u.special},
                                     {QStringLiteral("id"), double(u.id)},
                                     {QStringLiteral("field"), u.field},
                                     {QStringLiteral("rel"), u.rel},
                                     {QStringLiteral("params"), toJson(u.params)},
                                     {QStringLiteral("href"), u.href},
                                     {QStringLiteral("idKey"), u.idKey},
                                     {QStringLiteral("match"), QJsonObject::fromVariantMap(u.match)},
                                     {QStringLiteral("reads"), QJsonArray::fromStringList(u.reads)},
                                     {QStringLiteral("key"), QJsonObject::fromVariantMap(u.key)},
                                     {QStringLiteral("excluded"), excluded},
                                     {QStringLiteral("sameSince"), u.sameSince}})
        .toJson(QJsonDocument::Compact);
}

bool wholeNumber(const QJsonValue &v)
{
    return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble())
           && std::fabs(v.toDouble()) < 9.0e15;
}

// A kept row as the write it was, or nothing when it is not one this run would have kept.
std::optional<Unknown> fromRow(const QByteArray &row, quint64 write)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(row, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (!wholeNumber(kind) || kind.toInt() < 0 || kind.toInt() > int(BXChangeKind::Message) || !wholeNumber(o.value(QStringLiteral("id")))
        || !o.value(QStringLiteral("params")).isArray() || !o.value(QStringLiteral("rel")).isString())
        return std::nullopt;
    BXParamDic params;
    for (const QJsonValue &p : o.value(QStringLiteral("params")).toArray()) {
        const QJsonArray pair = p.toArray();
        if (pair.size() != 2 || !pair.at(0).isString() || pair.at(1).isObject() || pair.at(1).isArray())
            return std::nullopt;
        params.insert(pair.at(0).toString(), pair.at(1).toVariant());
    }
    Unknown u{BXChangeKind(kind.toInt()), o.value(QStringLiteral("special")).toBool(),
              qint64(o.value(QStringLiteral("id")).toDouble()), o.value(QStringLiteral("field")).toString(), write,
              o.value(QStringLiteral("rel")).toString(), params, o.value(QStringLiteral("href")).toString(),
              o.value(QStringLiteral("idKey")).toString()};
    u.match = o.value(QStringLiteral("match")).toObject().toVariantMap();
    for (const QJsonValue &r : o.value(QStringLiteral("reads")).toArray())
        if (r.isString())
            u.reads << r.toString();
    u.key = o.value(QStringLiteral("key")).toObject().toVariantMap();
    for (const QJsonValue &id : o.value(QStringLiteral("excluded")).toArray())
        if (wholeNumber(id))
            u.excluded.insert(qint64(id.toDouble()));
    u.sameSince = std::max(0, o.value(QStringLiteral("sameSince")).toInt());
    // Only what the write itself says it is: the same state, deletion or new record as sending it again
    // would be, so a row changed on disk cannot make Quiv wait for something it never sent.
    if (BXWrites::effectOf(u.rel) != BXWrites::Effect::Changes)
        return std::nullopt;
    for (const Toggled &t : toggledBy(u.rel, u.params, u.href, u.idKey))
        if (same(u, t))
            return u;
    for (const Outcome &oc : outcomesOf(u.rel, u.params, u.href, u.idKey))
        if (same(u, oc) && u.reads == oc.reads && !oc.match.isEmpty()
            && std::all_of(oc.match.keyValueBegin(), oc.match.keyValueEnd(),
                           [&u](const auto &kv) { return u.match.value(kv.first) == kv.second; }))
            return u;
    return std::nullopt;
}

// Whether the write can be kept beyond the run: a new record it cannot tell in a list is not.
bool keptBeyondRun(const Unknown &u)
{
    return u.field != QLatin1String("created") || !u.match.isEmpty();
}

bool g_restoring = false;

void keep()
{
    if (g_restoring)
        return;
    QList<QByteArray> rows;
    for (const Unknown &u : unknowns())
        if (keptBeyondRun(u))
            rows << toRow(u);
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    if (store->isOpen())
        store->keepUnknownWrites(rows);
}

// `known`: the service has said; `made`: whether the record was made (or is gone).
void tell(const Unknown &u, bool known, bool made = false)
{
    QVariantMap all{{QStringLiteral("kind"), int(u.kind)}, {QStringLiteral("id"), u.id},
                    {QStringLiteral("special"), u.special}, {QStringLiteral("known"), known}};
    if (u.field == QLatin1String("deleted") || u.field == QLatin1String("created")) {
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

// Whether a JSON object of an answer is that record, with its state: its id, the state field of its
// type, and for a subscription what it is (a special topic is named, a magazine titled).
bool carries(const QJsonObject &o, const Unknown &u)
{
    if (!isStateValue(o.value(u.field)))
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
            keep();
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

namespace {
int g_neverSent = 0;

// The lists a new record is looked for in, and the fields a row of each shows it by.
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

// The ids of the rows each such list showed in this run ("rel" or "rel#id"): what was there before a
// write that makes one is sent.
QHash<QString, QSet<qint64>> &rowsSeen()
{
    static QHash<QString, QSet<qint64>> seen;
    return seen;
}
constexpr qsizetype kSeenKept = 20000;

// What each new record's lists held as it was sent (a few writes at a time are on their way).
QList<QPair<QString, QSet<qint64>>> &whenSent()
{
    static QList<QPair<QString, QSet<qint64>>> sent;
    return sent;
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

QSet<qint64> listedWhenSent(const QString &rel, const Outcome &o)
{
    const QString text = writeText(rel, o);
    QList<QPair<QString, QSet<qint64>>> &sent = whenSent();
    for (qsizetype i = sent.size() - 1; i >= 0; --i)
        if (sent.at(i).first == text)
            return sent.takeAt(i).second;
    return {};
}

// Calls `visit` with every object of `v` that carries an id and each of `fields` (bounded).
void eachRow(const QJsonValue &v, const QStringList &fields, int depth, int &budget,
             const std::function<void(const QJsonObject &, qint64)> &visit)
{
    if (--budget < 0 || depth > 8)
        return;
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            if (e.isObject() || e.isArray())
                eachRow(e, fields, depth + 1, budget, visit);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    const qint64 id = BXValue(o.value(QStringLiteral("id"))).longLongValue();
    if (id && std::all_of(fields.begin(), fields.end(), [&o](const QString &f) { return o.contains(f); }))
        visit(o, id);
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it->isObject() || it->isArray())
            eachRow(*it, fields, depth + 1, budget, visit);
}

bool readsMeet(const QStringList &a, const QStringList &b)
{
    return std::any_of(a.begin(), a.end(), [&b](const QString &r) { return b.contains(r); });
}
}

void describe(const QString &rel, const BXParamDic &params, const QVariantMap &shows)
{
    for (const Outcome &o : outcomesOf(rel, params, QString(), QString())) {
        if (o.field != QLatin1String("created"))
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

void sending(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.field != QLatin1String("created"))
            continue;
        // "rel" names every read of that list, whatever id it names; "rel#id" the one.
        QSet<qint64> listed;
        for (auto it = rowsSeen().constBegin(); it != rowsSeen().constEnd(); ++it)
            for (const QString &r : o.reads)
                if (it.key() == r || (!r.contains(QLatin1Char('#')) && it.key().startsWith(r + QLatin1Char('#'))))
                    listed.unite(it.value());
        whenSent() << qMakePair(writeText(rel, o), listed);
        while (whenSent().size() > 16)
            whenSent().removeFirst();
    }
}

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
    for (const Toggled &t : toggledBy(rel, params, href, idKey)) {
        QList<Unknown> &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &u) { return same(u, t); });
        const Unknown u{t.kind, t.special, t.id, t.field, g_writes, rel, params, href, idKey};
        if (it != list.end()) {
            *it = u;
        } else {
            list << u;
            tell(u, false);
        }
    }
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        QList<Unknown> &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &u) { return same(u, o); });
        Unknown u{o.kind, false, o.id, o.field, g_writes, rel, params, href, idKey, o.match, o.reads, o.key};
        u.excluded = listedWhenSent(rel, o);
        const QVariantMap hint = describedAs(rel, o);
        if (!u.match.isEmpty())
            for (auto h = hint.begin(); h != hint.end(); ++h)
                u.match.insert(h.key(), h.value());
        if (it != list.end()) {
            u.excluded.unite(it->excluded);
            u.sameSince = it->sameSince;
            u.match = it->match;
            *it = u;
        } else {
            list << u;
            tell(u, false);
        }
    }
    keep();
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
    bool changed = false;
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.field != QLatin1String("created"))
            continue;
        const qint64 named = BXValue(data.toObject().value(QStringLiteral("id"))).longLongValue();
        if (named)
            for (const QString &r : o.reads)
                if (rowsSeen()[r].size() < kSeenKept)
                    rowsSeen()[r].insert(named);
        for (Unknown &u : unknowns()) {
            if (u.field != QLatin1String("created") || same(u, o) || !readsMeet(u.reads, o.reads))
                continue;
            if (named) {
                u.excluded.insert(named);
                changed = true;
            } else if (!u.match.isEmpty()
                       && std::all_of(u.match.keyValueBegin(), u.match.keyValueEnd(),
                                      [&o](const auto &kv) { return o.match.value(kv.first) == kv.second; })) {
                ++u.sameSince;
                changed = true;
            }
        }
    }
    if (changed)
        keep();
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
                keep();
                tell(u, true);
            } else {
                ++i;
            }
        }
    }
}

bool holdsBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (unknowns().isEmpty())
        return false;
    bool held = false;
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        if (isUnknown(t.kind, t.id, t.special, t.field)) {
            held = true;
            askAgain(t.kind, t.id, t.special);
        }
    // A deletion or a new record whose last try got no answer: tried again, it could be made twice.
    if (outcomeUnknown(rel, params, href, idKey)) {
        held = true;
        for (const Outcome &o : outcomesOf(rel, params, href, idKey))
            askAgain(o.kind, o.id);
    }
    return held;
}

bool outcomeUnknown(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (unknowns().isEmpty())
        return false;
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        if (std::any_of(unknowns().begin(), unknowns().end(), [&](const Unknown &u) { return same(u, o); }))
            return true;
    return false;
}

namespace {
// Whether a row shows every field of `match`.
bool showsMatch(const QJsonObject &o, const QVariantMap &match)
{
    return std::all_of(match.keyValueBegin(), match.keyValueEnd(), [&o](const auto &kv) {
        const QJsonValue field = o.value(kv.first);
        return (field.isString() || field.isDouble()) && BXValue(field).stringValue().trimmed() == kv.second.toString();
    });
}

void settle(qsizetype at, bool made, qint64 record = 0)
{
    const Unknown u = unknowns().takeAt(at);
    // The record it made is no other lost write's.
    if (record)
        for (Unknown &other : unknowns())
            if (other.field == QLatin1String("created") && readsMeet(other.reads, u.reads))
                other.excluded.insert(record);
    keep();
    tell(u, true, made);
    // Gone at the service: every list showing it lets it go.
    if (made && u.field == QLatin1String("deleted"))
        BXChanges::announce(u.kind, u.id, {{QStringLiteral("deleted"), true}});
}
}

void listRead(const BXReadKey &key, const BXParamDic &params, const QString &href, const QJsonValue &data)
{
    const auto shape = rowShapes().constFind(key.rel);
    if (shape != rowShapes().constEnd()) {
        QSet<qint64> &seen = rowsSeen()[readText(key)];
        int budget = 20000;
        eachRow(data, *shape, 0, budget, [&seen](const QJsonObject &, qint64 id) {
            if (seen.size() < kSeenKept)
                seen.insert(id);
        });
    }
    if (unknowns().isEmpty())
        return;
    const QJsonValue none;
    const Write read{key.rel, params, href, none, QString()};
    // The list from its start, unfiltered: a record made would be on it.
    const bool fromStart = read.param(QStringLiteral("page")).toInt() <= 1 && read.param(QStringLiteral("keyword")).toString().isEmpty();
    for (qsizetype i = unknowns().size() - 1; i >= 0; --i) {
        const Unknown &u = unknowns().at(i);
        if (u.field != QLatin1String("created") || u.match.isEmpty() || key.asked < u.write
            || !BXReads::makesStale(BXChange{u.kind, u.id, {{QStringLiteral("stale_reads"), u.reads}}}, key))
            continue;
        // Made: a row showing what it sent whose id was not listed when it was sent, that no other
        // write's answer names, beyond those that other writes made since without naming them.
        QList<qint64> fresh;
        int budget = 20000;
        eachRow(data, u.match.keys(), 0, budget, [&u, &fresh](const QJsonObject &o, qint64 id) {
            if (!u.excluded.contains(id) && !fresh.contains(id) && showsMatch(o, u.match))
                fresh << id;
        });
        const bool made = fresh.size() > u.sameSince;
        if (made || fromStart)
            settle(i, made, made ? fresh.first() : 0);
    }
}

bool awaitsRead(const BXReadKey &key)
{
    return std::any_of(unknowns().begin(), unknowns().end(), [&key](const Unknown &u) {
        return u.field == QLatin1String("created")
               && BXReads::makesStale(BXChange{u.kind, u.id, {{QStringLiteral("stale_reads"), u.reads}}}, key);
    });
}

void deletionSeen(BXChangeKind kind, qint64 id, bool gone, quint64 asked)
{
    for (qsizetype i = unknowns().size() - 1; i >= 0; --i) {
        const Unknown &u = unknowns().at(i);
        if (u.kind == kind && u.id == id && u.field == QLatin1String("deleted") && asked >= u.write)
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
    whenSent().clear();
    described().clear();
    keep();
    for (const Unknown &u : all)
        tell(u, true);
}

void resetForTests()
{
    unknowns().clear();
    rowsSeen().clear();
    whenSent().clear();
    described().clear();
}

void restoreKept()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const ATAccountPtr account = store->account();
    if (!account || !account->active()) {
        // Nobody signed in: nothing of an account is waited for.
        store->keepUnknownWrites({});
        return;
    }
    const QList<QByteArray> rows = store->unknownWritesKept();
    if (rows.isEmpty())
        return;
    // The service had done them (or not) before this run asked anything.
    const quint64 asOf = BXWrites::markUnknownWrites();
    g_restoring = true;
    for (const QByteArray &row : rows) {
        const std::optional<Unknown> u = fromRow(row, asOf);
        if (!u || !keptBeyondRun(*u))
            continue;
        QList<Unknown> &list = unknowns();
        const auto it = std::find_if(list.begin(), list.end(), [&](const Unknown &k) {
            return k.rel == u->rel && k.kind == u->kind && k.id == u->id && k.special == u->special && k.field == u->field
                   && k.key == u->key;
        });
        if (it == list.end())
            list << *u;
    }
    g_restoring = false;
}

QList<QVariantMap> unknownCreates(const QString &rel)
{
    QList<QVariantMap> out;
    for (const Unknown &u : unknowns())
        if (u.rel == rel && u.field == QLatin1String("created"))
            out << u.key;
    return out;
}

}
