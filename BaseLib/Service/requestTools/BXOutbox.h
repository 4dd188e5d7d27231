#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QList>
#include <QString>
#include <functional>

// The outbox: the one door every write passes on its way to the service (the request road hands it
// each action whose effect is not a read). For each write it
//   1. decides whether it is held back: a write of a state, a deletion or a new record whose last
//      try has no known outcome is not sent again; its sender hears the sentence of heldNote() and
//      the screens showing the record ask the service instead;
//   2. for a new record whose list this run holds nothing of yet, reads that list's first page
//      first, so what was there before the write is known (a row made by it is one not there then);
//   3. keeps it in the account store before its request goes out, with what was sent (an account
//      write: which one, never its fields), shared with sendToQuiv, which keeps its posts there too;
//   4. hands it to the road, and on the answer settles it (taken out of the store), announces what
//      it changed, or keeps its outcome unknown (no answer after it may have reached the service)
//      until a read settles it, in this run or, found in the store at a start, in the next.
// The table of unknown outcomes itself is reached through BXUnknownWrites (BXUnknownWrites.h).
namespace BXOutbox {

// A sender's request: its callbacks and the parse hooks of its typed request.
struct Request {
    BXSuccessBlock success;
    BXSysFailureBlock sysFailure;
    BXHttpFailureBlock httpFailure;
    BXResInfoHook getResInfo;
    BXParseHook getParseModel;
};

// Sends a write through the door (above). Exactly one callback runs, on the event loop.
void send(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files, Request request);

// Whether that write would be held back now, and the sentence its sender would hear then
// (BXUnknownWrites::outcomeText of its rel); empty when it would go. Asks and announces nothing:
// a screen may call it to draw a form's note and its control off (the request road's own decision
// is this same query). It takes in the posts sendToQuiv kept meanwhile.
QString heldNote(const QString &rel, const BXParamDic &params, const QString &href = QString(), const QString &idKey = QString());

// Whether that write is held back and nothing the service shows can settle it: a feedback (no list
// shows one), or a new record whose list was read as far as it would be listed, with a new row of
// the user's there that may be it and may not (another device's look-alike). Its form says so and
// offers to send it all the same, at the user's explicit word (sendAnyway).
bool undecidable(const QString &rel, const BXParamDic &params, const QString &href = QString(), const QString &idKey = QString());
// The user chose to send such a write all the same: it is held back no more (taken as not made, its
// kept row out of the store), and the next send of it goes out. Does nothing to any other write.
void sendAnyway(const QString &rel, const BXParamDic &params, const QString &href = QString(), const QString &idKey = QString());

// Takes in the writes another program (sendToQuiv) kept since this run last looked: each is unknown
// here from now on, as if this run had sent it, until a read settles it. Cheap when nothing changed.
void takeInOthers();

// Writes where the lists a new record is looked for in are read (from the launch list), for
// sendToQuiv, which reads the user's articles before it posts.
void keepListAddresses(const QList<BXActionPtr> &actions);

// Asked when a write the user made (a record changed, an account write, a feedback, a report...)
// cannot be kept because its writer's own writes on their way or unknown fill the store's bound
// (another writer's never do; a sign-in, a sign-out and a registration are always kept): `answer` hears whether the user chose to send it all the same, kept past the bound; without
// a question set, or answered no, it is not sent and its sender hears OutboxStore::notKeptText. Before
// it asks, the writer's unknown outcomes are announced again, so the screens showing them ask the
// service and settle what a read can.
using FullChoice = std::function<void(const QString &rel, std::function<void(bool send)> answer)>;
void setFullChoice(FullChoice choice);

// The name this program keeps its writes under in the shared store.
QString programName();
}
