#pragma once
#include <QString>

// What the user is told of a write whose answer never came (or that is held back because an earlier
// one's never came): the service may have taken it, so it is never called failed. One sentence per
// kind of write, naming where its result will show. The request road hands it to the sender as the
// failure text; a screen tells it from a real failure with isOutcomeText.
namespace BXUnknownWrites {
QString outcomeText(const QString &rel);
bool isOutcomeText(const QString &text);
// Whether a write that changes nothing another screen shows (a password, a feedback, a report, a
// text message) is told its outcome is unknown: those a user sends from a form have a sentence of
// their own. The others (an upload, a log, a share count) are of no use without their answer and
// hear the transport's failure.
bool quietWriteTold(const QString &rel);
}
