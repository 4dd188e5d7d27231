#pragma once
#include <QObject>
#include <QTimer>

class BXAskWhileUnknown;

// What the share sheet (sendToQuiv) keeps in the store while Quiv runs. Every few seconds (the timer
// "_bx_watch_kept") Quiv takes in what the sheet kept since (BXOutbox::takeInOthers): a post whose
// outcome is unknown becomes Quiv's to wait for, held on the publish tab and by a second sheet; a
// post whose answer named its article is read and leaves the store. While such a post waits, the
// user's articles are asked on BXAskWhileUnknown's schedule, quietly, as far as they settle it
// (BXSettleWalk), so it settles without anyone opening 我的文章, and its row leaves the store.
class BXSheetWrites : public QObject
{
public:
    // Starts the watch, once, for as long as `owner` lives.
    static void watch(QObject *owner);
    static constexpr int kWatchMs = 10000;

private:
    explicit BXSheetWrites(QObject *parent);
    void ask();

    QTimer m_watch{this};
    BXAskWhileUnknown *m_asks = nullptr;
    QObject *m_asker = nullptr;
};
