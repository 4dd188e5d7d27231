#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The writes the outbox holds back by what the user sent, beside its own table: account writes and
// a feedback. Whether the request road would send a write now (BXOutbox::heldNote), asked before a
// control that sends it is drawn:
// a write identical to an earlier one whose outcome nobody knows yet is held back (the road answers
// it with the write's sentence instead of sending it), wherever it is offered, a form opened anew
// included; a write that differs in anything the user sends goes out. What is identical is what the
// user sent: a new record's key (a link and its magazine, a magazine's title, a comment's article and
// text...), a toggle's record and state, an account write's account (the number signed in or
// registered with; a sign-out is one write whoever asks), a profile's every field, a feedback's text.
// A feedback is its writer's (the account signed in as it went, or the guest): only that writer is
// shown it, held back by it or offered to send it again; the account writes are the device's.
namespace BXHeldWrites {
// The sentence the road would answer a write kept here with instead of sending it, empty when it
// would go out (BXOutbox::heldNote asks it for these writes: that is the one query). Asking
// changes nothing.
QString keptNote(const QString &rel, const BXParamDic &params);
// What was sent of the writes of `rel` whose outcome is unknown now, newest first, for a form
// opened again to show: a new record's key, or what an account form or a feedback sent (never a
// password or a code; a feedback only to its writer). Empty when none is unknown.
QList<QVariantMap> unknownSent(const QString &rel);

// The road's part for the writes it keeps here (account writes and a feedback; the others are
// kept by BXUnknownWrites): whether `rel` is one, and what became of one sent. A password or a code
// is never kept, not even in memory.
bool keptHere(const QString &rel);
// No answer came: `outcomeUnknown` when it may have reached the service, else it failed (a refused
// connection); an account write that failed is still kept by the store until the account read
// settles it, but holds nothing back. `writer`: who sent it (BXCDataHelper::writer as it went;
// empty: whoever writes now).
void unanswered(const QString &rel, const BXParamDic &params, bool outcomeUnknown, const QString &writer = QString());
void answered(const QString &rel, const BXParamDic &params, const QString &writer = QString());
// An account write the service accepted (api_status 1), told before its sender hears it: the lost
// writes of the same form before it (a profile save, a sign-in by either way, a registration, a
// sign-out) are superseded, in this run or kept by an earlier one. What the service holds is what
// this answer says, so they are no longer held back, shown on a form opened anew or sent back.
void accepted(const QString &rel);
// Drops what this process holds, as a process's end does.
void resetForTests();

// A feedback is kept in the account store with what was sent, as the writes of the outbox's table
// are, until its answer has been handled; one whose answer never came stays there, and a start
// takes it back (takeInKept): held back as in the run that sent it.
bool keptWithWhatWasSent(const QString &rel);
// A kept row of such a write, found at a start (its answer never came, or its run ended first),
// with the writer its row names (empty: none, as an earlier version kept it; nobody is shown that
// one); false when it is not one (another write, or fields that are not what such a write sends).
bool takeInKept(const QString &rel, const QList<QPair<QString, QVariant>> &params, const QString &writer);
// Whether such a write of `writer` is still held back (its row stays kept for that writer, whoever
// writes now).
bool keptFor(const QString &rel, const BXParamDic &params, const QString &writer);
}
