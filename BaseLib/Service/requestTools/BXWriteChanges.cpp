#include "BaseLib/Service/requestTools/BXWriteChanges.h"

#include "BaseLib/BXModel/BXValue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QHash>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kNotice = QStringLiteral("BXRecordChanged");
int g_announced = 0;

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
              "article.report", "article.share", "article.recommend", "magazine.report", "magazine.share",
              "special.report", "main.feedback", "main.register_push_device", "contacts.invite",
              // A picture is shown only once the form that uploaded it is saved.
              "main.upload_img",
              // The columns are the home screen's own; it reloads them when the chooser closes.
              "my.category_edit",
              // The message list removes its own row; nothing else shows a message.
              "my.message_delete",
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

void announce(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data, Turn turn,
              const QString &idKey)
{
    for (const BXChange &c : changesOf(rel, params, href, data, idKey)) {
        const bool after = c.kind == BXChangeKind::Account || c.info.value(QStringLiteral("deleted")).toBool();
        if (after == (turn == Turn::AfterSender))
            BXChanges::announce(c);
    }
}

}
