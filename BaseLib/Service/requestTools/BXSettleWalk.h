#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A new record whose answer never came (a publish, a magazine, 收入荟页, 投稿, a post of the share
// sheet) is settled by the list that would hold it, read from its first page on as far as a record
// made by the write would be listed: to its end, or down past the rows older than the write. This
// reads it so, page after page, as that list reads when the user opens it and scrolls it down; each
// page's answer goes through the request road, which settles the write (BXUnknownWrites::listRead).
namespace BXSettleWalk {
// Starts the walk for that write under the reads' owner of the moment (a form's quiet asker): it
// stops once the write is settled or nothing its list shows can settle it (BXOutbox::undecidable), at
// the list's end, when a page cannot be read (the next ask begins again) or when the owner goes. One
// walk per write at a time; nothing when the write is no new record whose outcome is unknown.
void ask(const QString &rel, const BXParamDic &params, const QString &href = QString(), const QString &idKey = QString());
}

// What the walk asks of the outbox's table of unknown outcomes.
namespace BXUnknownWrites {
// The first page of the list that would hold the new record of that write, while its outcome is
// unknown (the launch document's action and its parameters), as the outbox reads it before such a
// write; none for any other write.
std::optional<std::pair<BXActionPtr, BXParamDic>> listToSettle(const QString &rel, const BXParamDic &params,
                                                               const QString &href = QString(), const QString &idKey = QString());
// What was sent of each new record whose outcome is unknown that another program (the share sheet)
// kept and this run took in, but those nothing the service shows can settle: writes no form asks for.
struct SentWrite {
    QString rel;
    BXParamDic params;
    QString href;
    QString idKey;
    // The lists that would show its record: writes of one list say the same.
    QString list;
};
QList<SentWrite> unknownOfOthers();
// Whether there is any such write (cheaper than the list).
bool othersUnknown();
}

namespace BXSettleWalk {
// Walks each list that settles any of `writes` (oldest first) once: for the oldest write of it, as
// ask() does, unless a walk of that list is on its way. Each page read settles every
// write it speaks of, so many writes of one list cost the reads of one.
void askEach(const QList<BXUnknownWrites::SentWrite> &writes);
}
