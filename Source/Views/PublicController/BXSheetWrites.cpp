/*
 * Keeps one watcher per owner that periodically takes in other writers' kept writes. While any of
 * their outcomes is unknown, it asks the reads that settle them quietly, on BXAskWhileUnknown's
 * schedule.
 */
#include "Source/Views/PublicController/BXSheetWrites.h"

#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "BaseLib/Service/requestTools/BXSettleWalk.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Source/Views/BXUnknownState.h"

namespace {
const char kName[] = "_bx_sheet_writes";
}

void BXSheetWrites::watch(QObject *owner)
{
    // The object name marks the watcher, so a second watch on the same owner creates nothing.
    if (owner && !owner->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        new BXSheetWrites(owner);
}

BXSheetWrites::BXSheetWrites(QObject *parent)
    : QObject(parent)
{
    setObjectName(QLatin1String(kName));
    m_asker = new QObject(this);
    // Reads made under this asker are quiet; ask() scopes its reads to it.
    BXReads::setAsksQuietly(m_asker, true);
    m_asks = new BXAskWhileUnknown(this, [] { return BXUnknownWrites::othersUnknown(); }, [this] { ask(); });
    // A post taken in, or settled, whoever's read did it.
    BXUnknownWrites::observeAll(this, [this](const QList<BXUnknownWrites::Told> &) { m_asks->update(); });
    m_watch.setObjectName(QStringLiteral("_bx_watch_kept"));
    m_watch.setSingleShot(true);
    // The timer is single-shot and restarted inside the handler, so the next take-in waits a full
    // period after the previous one has finished.
    connect(&m_watch, &QTimer::timeout, this, [this] {
        BXOutbox::takeInOthers();
        m_watch.start(kWatchMs);
    });
    m_watch.start(kWatchMs);
    m_asks->update();
}

void BXSheetWrites::ask()
{
    // Reads started within this scope count as the quiet asker's.
    const BXReads::OwnerScope asking(m_asker);
    BXSettleWalk::askEach(BXUnknownWrites::unknownOfOthers());
}
