#include "BaseLib/Service/requestTools/BXSettleWalk.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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
};

QString textOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    QJsonObject sent;
    for (const auto &[name, value] : params.items())
        sent.insert(name, QJsonValue::fromVariant(value));
    return rel + QLatin1Char('\n') + href + QLatin1Char('\n') + idKey + QLatin1Char('\n')
           + QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact));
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

void ask(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    const std::optional<std::pair<BXActionPtr, BXParamDic>> first = BXUnknownWrites::listToSettle(rel, params, href, idKey);
    if (!first || !first->first)
        return;
    const QString text = textOf(rel, params, href, idKey);
    // One walk at a time; one whose owner went (its answers reach nobody) is begun again.
    if (const std::shared_ptr<Walk> on = walks().value(text); on && (!on->owned || on->owner))
        return;
    auto walk = std::make_shared<Walk>(Walk{rel, params, href, idKey, BXReads::currentOwner(), BXReads::currentOwner() != nullptr});
    if (!stillWaits(*walk))
        return;
    walks().insert(text, walk);
    readPage(walk, first->first, first->second, 1);
}

}
