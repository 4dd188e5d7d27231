#pragma once
#include "BaseLib/BXModel/BXModel.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>

// What a successful write changed, by record kind and id. The screen (or routine) that made the
// write announces it once; every list or header that shows that kind of record patches itself
// as the notice comes (observe) or reloads when it is next shown
// (BXCustomViewController::reloadWhenShownAfter).
enum class BXChangeKind { Magazine, Article, Subscription, Follow, Like, Comment };

struct BXChange {
    BXChangeKind kind = BXChangeKind::Magazine;
    qint64 id = 0;
    // What the write left, where the writer knows it: "is_subscribed" and "special" (subscription),
    // "following_status" (follow), "is_like" (like), "deleted" (magazine, article, comment),
    // "magazine" (the magazine an article was collected into).
    QVariantMap info;
};

namespace BXChanges {
// Announces a change to every observer, at once, on the main thread.
void announce(BXChangeKind kind, const QJsonValue &id, const QVariantMap &info = {});
void announce(BXChangeKind kind, qint64 id, const QVariantMap &info = {});
// Calls `handler` with every announced change of `kinds` until `owner` is destroyed.
void observe(QObject *owner, const QList<BXChangeKind> &kinds, std::function<void(const BXChange &)> handler);
// Writes a change's new state ("is_subscribed", "following_status", "is_like") into the records of
// `rows` it is about: the same kind of record (a special topic's subscription only into special
// topics) with the same id. True when any record was.
bool patch(const BXModelList &rows, const BXChange &change);
// The number of changes announced so far (tests).
int announced();
}
