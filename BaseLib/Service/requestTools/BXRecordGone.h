#pragma once
#include "BaseLib/Service/requestTools/BXWriteChanges.h"

// The service's word that the record an action names (by its "id") is no longer there: deleted, or
// taken offline. It answers so with this api_status and says it in `info` ("这篇文章已被作者删除").
// Only this word makes a screen say its record is gone: another refusal, a failure or a time-out
// leaves the record as it was shown, to be asked again.
namespace BXRecordGone {
constexpr int kApiStatus = 404;

inline bool says(int apiStatus) { return apiStatus == kApiStatus; }

// Whether `change` deletes record `id` of `kind`: an accepted deletion (announced by the write's
// answer, or written again over a read asked before it); one whose answer never came is not.
inline bool deletes(const BXChange &change, BXChangeKind kind, qint64 id)
{
    return id != 0 && change.kind == kind && change.id == id && change.info.value(QStringLiteral("deleted")).toBool()
           && !change.info.value(QStringLiteral("unknown")).toBool();
}

// The service said record `id` of `kind` is gone: announced deleted, so every list that shows it
// lets its row go (at once, or when it is next shown).
inline void announce(BXChangeKind kind, qint64 id)
{
    if (id != 0)
        BXChanges::announce(kind, id, {{QStringLiteral("deleted"), true}});
}
}
