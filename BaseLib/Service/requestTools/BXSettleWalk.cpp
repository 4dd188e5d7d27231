#include "BaseLib/Service/requestTools/BXSettleWalk.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace {
// A list longer than this many pages is not walked further by itself: the user's own reading of it
// still settles.
constexpr int kMostPages = 100;
// Each page is read as far as the outbox reads a list before a write (the rest of a longer page is
// left out as it is read), so a page that is cut is never taken for the list's last.
constexpr qsizetype kListHeads = 200;

struct Walk {
    QString rel;
    BXParamDic params;
    QString href;
    QString idKey;
    QPointer<QObject> owner;
    bool owned = false;
    // The list it reads (its first page's address and parameters).
    QString list;
};

QString paramsText(const BXParamDic &params)
{
    QJsonObject sent;
    for (const auto &[name, value] : params.items())
        sent.insert(name, QJsonValue::fromVariant(value));
    return QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact));
}

QString textOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    return rel + QLatin1Char('\n') + href + QLatin1Char('\n') + idKey + QLatin1Char('\n') + paramsText(params);
}

QString listOf(const std::pair<BXActionPtr, BXParamDic> &first)
{
    return first.first->href() + QLatin1Char('\n') + paramsText(first.second);
}

bool onItsWay(const Walk &w)
{
    return !w.owned || w.owner;
}

// The walks on their way, by the write they settle.
QHash<QString, std::shared_ptr<Walk>> &walks()
{
    static QHash<QString, std::shared_ptr<Walk>> all;
    return all;
}

bool stillWaits(const Walk &w)
{
    return BXUnknownWrites::outcomeUnknown(w.rel, w.params, w.href, w.idKey)
           && !BXOutbox::undecidable(w.rel, w.params, w.href, w.idKey);
}

void end(const std::shared_ptr<Walk> &walk)
{
    const QString text = textOf(walk->rel, walk->params, walk->href, walk->idKey);
    if (walks().value(text) == walk)
        walks().remove(text);
}

void readPage(const std::shared_ptr<Walk> &walk, const BXActionPtr &action, const BXParamDic &params, int number)
{
    if (walk->owned && !walk->owner) {
        end(walk);
        return;
    }
    const BXReads::OwnerScope asking(walk->owner);
    const JHttpRequest::ListHeadScope rows(kListHeads);
    const auto failed = [walk](auto &&...) { end(walk); };
    BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
        action, params, {},
        [walk, number](int status, const QString &, const BXData &data) {
            // The road has read the page for the write before this runs.
            const BXActionPtr next = BXAction::fromJson(data.json().toObject().value(QStringLiteral("next_page")));
            if (status != 1 || !stillWaits(*walk) || !next || next->href().isEmpty() || number >= kMostPages) {
                end(walk);
                return;
            }
            readPage(walk, next, {}, number + 1);
        },
        failed, failed);
}
}

namespace BXSettleWalk {

namespace {
// Starts the walk for that write unless one is on its way; whether one is, now.
bool start(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey,
           const std::pair<BXActionPtr, BXParamDic> &first)
{
    const QString text = textOf(rel, params, href, idKey);
    // One walk at a time; one whose owner went (its answers reach nobody) is begun again.
    if (const std::shared_ptr<Walk> on = walks().value(text); on && onItsWay(*on))
        return true;
    auto walk = std::make_shared<Walk>(Walk{rel, params, href, idKey, BXReads::currentOwner(), BXReads::currentOwner() != nullptr, listOf(first)});
    if (!stillWaits(*walk))
        return false;
    walks().insert(text, walk);
    readPage(walk, first.first, first.second, 1);
    return true;
}
}

void ask(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    const std::optional<std::pair<BXActionPtr, BXParamDic>> first = BXUnknownWrites::listToSettle(rel, params, href, idKey);
    if (first && first->first)
        start(rel, params, href, idKey, *first);
}

void askEach(const QList<BXUnknownWrites::SentWrite> &writes)
{
    // Every page read settles each write that list's page speaks of: one walk a list is enough, for
    // the oldest write of it (read as far as its record would be listed, the list is read as far as
    // any younger one's would).
    QSet<QString> lists;
    for (const std::shared_ptr<Walk> &on : std::as_const(walks()))
        if (onItsWay(*on))
            lists.insert(on->list);
    QSet<QString> asked;
    for (const BXUnknownWrites::SentWrite &w : writes) {
        if (asked.contains(w.list))
            continue;
        const std::optional<std::pair<BXActionPtr, BXParamDic>> first = BXUnknownWrites::listToSettle(w.rel, w.params, w.href, w.idKey);
        // A write that cannot be walked now (a twin of it waits for the user's word) leaves its list
        // to the next one; a list none can be read by, or already walked, is done with.
        if (!first || !first->first || lists.contains(listOf(*first)) || start(w.rel, w.params, w.href, w.idKey, *first))
            asked.insert(w.list);
    }
}

}
