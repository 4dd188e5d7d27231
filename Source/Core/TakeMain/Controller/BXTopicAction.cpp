/*
 * Gives back a copy of the action whose address gains a percent-encoded id item. With no action,
 * an empty id or a failed copy, the action itself comes back.
 */
#include "Source/Core/TakeMain/Controller/BXTopicAction.h"

#include <QUrl>

namespace BXTopicAction {
BXActionPtr carryingId(const BXActionPtr &action, const QString &id)
{
    if (!action || id.isEmpty())
        return action;
    BXActionPtr copy = BXAction::fromJson(action->toDictionary());
    if (!copy)
        return action;
    QString href = copy->href();
    // For example, "list?p=2" becomes "list?p=2&id=…" and "list" becomes "list?id=…".
    href += href.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    copy->setHref(href + QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
    return copy;
}
}
