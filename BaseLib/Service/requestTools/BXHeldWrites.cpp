#include "BaseLib/Service/requestTools/BXHeldWrites.h"

#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"

#include <QHash>
#include <algorithm>

namespace BXHeldWrites {

namespace {
// What tells one write of a kind kept here from another: the fields the user sent that name it. A
// password or a code is left out: it is never kept.
const QHash<QString, QStringList> &keyFields()
{
    static const QHash<QString, QStringList> fields{
        {QStringLiteral("account.login"), {QStringLiteral("username")}},
        {QStringLiteral("account.login_by_open"), {QStringLiteral("type"), QStringLiteral("openid")}},
        {QStringLiteral("account.register"), {QStringLiteral("mobile")}},
        {QStringLiteral("account.logout"), {}},
        {QStringLiteral("my.edit"),
         {QStringLiteral("nickname"), QStringLiteral("sex"), QStringLiteral("description"), QStringLiteral("head_img")}},
        {QStringLiteral("main.feedback"), {QStringLiteral("content"), QStringLiteral("contact")}},
    };
    return fields;
}

QVariantMap keyOf(const QString &rel, const BXParamDic &params)
{
    QVariantMap key;
    for (const QString &f : keyFields().value(rel))
        key.insert(f, params.value(f).toString());
    return key;
}

// This run's writes kept here whose answer never came, oldest first.
struct Lost {
    QString rel;
    QVariantMap key;
    bool unknown = true; // else it failed, and holds nothing back
    // Who sent it (BXCDataHelper::writer), for a write kept with what was sent (a feedback): only
    // that writer is shown it or held back by it. Empty: nobody knows whose it is (a row an earlier
    // version kept), so it is nobody's to see.
    QString writer = {};
};
QList<Lost> &lostWrites()
{
    static QList<Lost> all;
    return all;
}

bool isAccountWrite(const QString &rel)
{
    return BXCDataHelper::isAccountWrite(rel);
}

// An account write's lost entries that are still unknown: as many of the newest as the store keeps
// writes of that kind (the others were answered or settled since). `unsettled`: how many of that
// kind the account read has yet to settle (0 while one of this run is on its way: its answer decides).
QList<Lost> liveAccountWrites(const QString &rel, int *unsettled)
{
    const QStringList kept = BXCDataHelper::keptAccountWrites().rels;
    const int waiting = int(std::count(kept.begin(), kept.end(), rel));
    if (unsettled)
        *unsettled = waiting;
    // Written down, whether or not one is on its way now.
    const QStringList begun = BXCDataHelper::accountWritesBegun();
    qsizetype stored = std::count(begun.begin(), begun.end(), rel);
    QList<Lost> live;
    QList<Lost> &all = lostWrites();
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).rel != rel)
            continue;
        if (stored > 0) {
            --stored;
            live << all.at(i);
        } else {
            all.removeAt(i);
        }
    }
    return waiting ? live : QList<Lost>();
}

// The write kinds of one account form: a sign-in with a password or an open platform's account is
// one sign-in.
QStringList formOf(const QString &rel)
{
    static const QStringList signIn{QStringLiteral("account.login"), QStringLiteral("account.login_by_open")};
    return signIn.contains(rel) ? signIn : QStringList{rel};
}

// Whether a write kept here is shown to, and holds back, whoever writes now: an account write is the
// device's (the way in and out), a feedback only its writer's.
bool shownNow(const Lost &l)
{
    return !keptWithWhatWasSent(l.rel) || l.writer == BXCDataHelper::writer();
}

QString writerOr(const QString &writer)
{
    return writer.isEmpty() ? BXCDataHelper::writer() : writer;
}

QList<QVariantMap> unknownKeys(const QList<Lost> &writes)
{
    QList<QVariantMap> keys;
    for (const Lost &l : writes)
        if (l.unknown)
            keys << l.key;
    return keys;
}
}

bool keptHere(const QString &rel)
{
    return keyFields().contains(rel);
}

void answered(const QString &rel, const BXParamDic &params, const QString &writer)
{
    if (!keptHere(rel))
        return;
    const QVariantMap key = keyOf(rel, params);
    const QString by = writerOr(writer);
    lostWrites().removeIf([&](const Lost &l) { return l.rel == rel && l.key == key && (!keptWithWhatWasSent(rel) || l.writer == by); });
}

void accepted(const QString &rel)
{
    if (!isAccountWrite(rel))
        return;
    // Forgotten where they are kept; what this run noted of them goes with them (the newest lost ones
    // stand for those the store still keeps: liveAccountWrites).
    // A registration or a sign-out the service accepted says who is signed in now, as a sign-in does:
    // the lost sign-ins before it no longer hold either.
    static const QStringList saysWhoIsSignedIn{QStringLiteral("account.register"), QStringLiteral("account.logout")};
    QStringList superseded = formOf(rel);
    if (saysWhoIsSignedIn.contains(rel))
        superseded << formOf(QStringLiteral("account.login"));
    BXCDataHelper::supersedeAccountWrites(superseded);
}

void unanswered(const QString &rel, const BXParamDic &params, bool outcomeUnknown, const QString &writer)
{
    if (!keptHere(rel))
        return;
    // The newest last; the same write once. A failed one is noted only where the store keeps it.
    answered(rel, params, writer);
    if (!outcomeUnknown && !isAccountWrite(rel))
        return;
    QList<Lost> &all = lostWrites();
    all.append(Lost{rel, keyOf(rel, params), outcomeUnknown, keptWithWhatWasSent(rel) ? writerOr(writer) : QString()});
    while (all.size() > 32)
        all.removeFirst();
}

QList<QVariantMap> unknownSent(const QString &rel)
{
    if (isAccountWrite(rel))
        return unknownKeys(liveAccountWrites(rel, nullptr));
    QList<QVariantMap> out;
    if (keptHere(rel)) {
        for (const Lost &l : lostWrites())
            if (l.rel == rel && l.unknown && shownNow(l))
                out.prepend(l.key);
        return out;
    }
    const QList<QVariantMap> creates = BXUnknownWrites::unknownCreates(rel);
    for (const QVariantMap &k : creates)
        out.prepend(k);
    return out;
}

QString keptNote(const QString &rel, const BXParamDic &params)
{
    if (isAccountWrite(rel)) {
        int unsettled = 0;
        const QList<Lost> live = liveAccountWrites(rel, &unsettled);
        if (!unsettled)
            return {};
        // One kept by an earlier run, whose account nobody here knows, could be this one too; a
        // profile of an earlier run is left to its form, which asks the service before it sends.
        const bool unknownOnes = live.size() < unsettled && rel != QLatin1String("my.edit");
        return unknownOnes || unknownKeys(live).contains(keyOf(rel, params)) ? BXUnknownWrites::outcomeText(rel) : QString();
    }
    if (!keptHere(rel))
        return {};
    const QVariantMap key = keyOf(rel, params);
    const QList<Lost> &all = lostWrites();
    return std::any_of(all.begin(), all.end(), [&](const Lost &l) { return l.unknown && l.rel == rel && l.key == key && shownNow(l); })
               ? BXUnknownWrites::outcomeText(rel)
               : QString();
}

bool keptFor(const QString &rel, const BXParamDic &params, const QString &writer)
{
    if (!keptWithWhatWasSent(rel))
        return false;
    const QVariantMap key = keyOf(rel, params);
    const QList<Lost> &all = lostWrites();
    return std::any_of(all.begin(), all.end(), [&](const Lost &l) { return l.unknown && l.rel == rel && l.key == key && l.writer == writer; });
}

void resetForTests()
{
    lostWrites().clear();
}

bool keptWithWhatWasSent(const QString &rel)
{
    return rel == QLatin1String("main.feedback");
}

bool takeInKept(const QString &rel, const QList<QPair<QString, QVariant>> &params, const QString &writer)
{
    if (!keptWithWhatWasSent(rel))
        return false;
    // What the form sends: each field once, a text; anything else is no feedback Quiv sent.
    BXParamDic sent;
    for (const auto &[name, value] : params) {
        if (!keyFields().value(rel).contains(name) || sent.contains(name) || value.typeId() != QMetaType::QString)
            return false;
        sent.insert(name, value);
    }
    if (sent.size() != keyFields().value(rel).size())
        return false;
    // As if its answer had been lost in this run: held back, its fields shown by a form opened anew,
    // for its writer only; one that names no writer is nobody's to see.
    QList<Lost> &all = lostWrites();
    const QVariantMap key = keyOf(rel, sent);
    all.removeIf([&](const Lost &l) { return l.rel == rel && l.key == key && l.writer == writer; });
    all.append(Lost{rel, key, true, writer});
    while (all.size() > 32)
        all.removeFirst();
    return true;
}

}
