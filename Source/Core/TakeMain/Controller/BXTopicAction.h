#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

#include <QString>

namespace BXTopicAction {
// A copy of the special-topic action that carries the topic's id in its address, so that the
// topic screen's first request names the topic. The action itself without an id.
BXActionPtr carryingId(const BXActionPtr &action, const QString &id);
}
