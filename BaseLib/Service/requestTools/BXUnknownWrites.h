#pragma once
#include "BaseLib/Service/requestTools/BXWriteChanges.h"

#include <functional>

class QObject;

// Records whose last write got no answer, by kind and id: the service may or may not have made it,
// so every control that shows that record's state shows it as unknown until the service says. An
// accepted read asked after that write, whose answer carries the record with its state, settles it,
// as does an accepted write of that state. Meanwhile the request road sends no write of that state
// (a tap would repeat or undo a write nobody knows the outcome of): it asks the screens showing the
// record to read it again instead. The table is the outbox's (BXOutbox.h, which keeps each write in
// the account store before it goes); these are its queries and the road's calls into it.
namespace BXUnknownWrites {
// The state field a write of that kind toggles ("is_like", "is_subscribed", "following_status",
// "is_recommend"...); empty `field` matches any.
bool isUnknown(BXChangeKind kind, qint64 id, bool special = false, const QString &field = QString());
bool any();
// What the user is told of that record's write whose answer never came (outcomeText of its rel),
// empty when nothing of it is unknown.
QString outcomeTextOf(BXChangeKind kind, qint64 id, bool special = false, const QString &field = QString());
// While one lives, a write that failed is known never to have left (refused before it was sent):
// its outcome is not unknown.
class NeverSent
{
public:
    NeverSent();
    ~NeverSent();
    NeverSent(const NeverSent &) = delete;
    NeverSent &operator=(const NeverSent &) = delete;
};
// Called by the request road: a write got no answer (or one is announced as unknown again); an
// answer with api_status 1 came.
void noAnswer(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey);
void readAccepted(const BXReadKey &asked, const QJsonValue &data);
// The answer's own rule for a state: a value of a state field's type (a whole number, a bool, or a
// text of a whole number).
bool isStateValue(const QJsonValue &value);
// The state fields of records ("is_like", "is_subscribed", "following_status"...), and whether a
// value of one is of its type or not there (null or missing: the answer does not say that state).
const QStringList &stateFields();
bool saysState(const QJsonValue &value);
// Whether `record` is the record of id `id` as a read must bring it: an object of that id whose
// state fields are each of their type (a missing one is not said, and keeps its state unknown).
bool isRecordOf(const QJsonValue &record, qint64 id);
// Where the answer of a read of one record holds it ("article" for an article's detail), empty for
// the reads of lists.
QString recordOfRead(const QString &rel);
// False when the answer of a read of one record holds that record with a state field of another
// type ("is_like": "x"): the request road hands it to the caller as a failed read.
bool statesOfTheirType(const BXReadKey &asked, const QJsonValue &data);
// `data`: the answer's record, whose id no other lost write can have made.
void writeAccepted(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey,
                   const QJsonValue &data = QJsonValue());
// Called by a sender before it sends a new record: what the record will show beyond what is sent
// (the title of an article collected into a magazine), so it is told from others in its lists.
void describe(const QString &rel, const BXParamDic &params, const QVariantMap &shows);
// True when the write would change a state whose outcome is unknown (BXOutbox::heldNote is not
// empty); the records it names are then announced as unknown again, so the screens and lists that
// show them ask the service.
bool holdsBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey);
// Deletions and new records (a comment, a published article, a magazine, an article collected into a
// magazine or contributed to a special topic) whose answer never came are unknown the same way, until
// the service says: a deletion by the record's kind and id, settled by a list that shows the record's
// rows again (kept) or, read whole, without it (gone: announced deleted), whether a screen showed it
// or a read of a list it was seen in; a new record by what the user sent (a link and its magazine, a
// comment's article and text, a magazine's title, an article and the magazine or special topic it goes
// into; an empty field as sent), settled by a read of a list that would hold it, asked after the write:
// made when it holds a new row showing the field that names the record (a link, a text, a title, the
// article; never a title the service gives alike), the user's own where the row names its author (an
// id its lists did not show before the write was sent, read first when the run held none, named by no
// other write's answer, beyond the rows other writes made since without naming them); not made when
// the list, read from its start, went as far as such a row would be listed (to its end, or past a row
// older than one listed before the write in a list ordered newest first) with none, nor any new row of
// the user's there that could be the record shown otherwise. An answer naming another record than the
// one read is no read of it.
// Meanwhile only that same write is held back; one that differs in anything the user sent goes out.
// Whether that write (a deletion or new record) has an outcome nobody knows yet.
bool outcomeUnknown(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey = QString());
// Whether a read of `key` is one that settles a new record whose answer never came.
bool awaitsRead(const BXReadKey &key);
// Called by the request road: a read of a list was accepted.
void listRead(const BXReadKey &key, const BXParamDic &params, const QString &href, const QJsonValue &data);
// Called by a list whose rows came again, asked from write `asked` on: the record of kind and id,
// whose deletion got no answer, is still there or (`gone`) not.
void deletionSeen(BXChangeKind kind, qint64 id, bool gone, quint64 asked);
// Announces every unknown record again (a screen asks while it shows one).
void askAgain(BXChangeKind kind, qint64 id, bool special = false);
// Calls `handler` when a record becomes unknown or is settled, until `owner` is destroyed: the
// change names the record (kind, id, "special"; for a deletion or new record "deleted" or
// "created", "match", "unknown" and, once known, "made"), `known` whether the service has said.
void observe(QObject *owner, std::function<void(const BXChange &record, bool known)> handler);
// A record told as observe() tells it.
struct Told {
    BXChange record;
    bool known = false;
};
// Calls `handler` once with the records told together (the kept rows a start takes in are told a
// slice at a time, not one by one), until `owner` is destroyed: a screen that redraws or asks for
// what they name does it once for them all.
void observeAll(QObject *owner, std::function<void(const QList<Told> &told)> handler);
// Forgets every record (a sign-in or sign-out: the next account's states are read anew); the account
// store keeps the writes for the account that made them.
void forgetAll();
// The signed-in account changed (a sign-in, a sign-out, either settled with the service): what this
// run waited for is forgotten, and the writes the store keeps for the account now signed in are
// waited for again, as restoreKept does at a start, the screens told.
void accountChanged();
// Every write is kept in the account store before it goes, with the account signed in, until its
// answer is handled or, with no answer, until the service says. At a start they are taken back for
// the stored account, a write whose answer never came as unknown (a read asked once they are in may
// settle them; the screens showing what they name are told, and ask); another account's stay kept
// for its next sign-in, and rows that are not a write Quiv sends are passed over. No number of them
// holds the start or the window: they are read on the keeper's thread (what was sent only for a
// signed-in account, and a feedback's), and taken in on the event loop in slices well within a frame,
// each slice told to the screens at once. Until they are read, a write waits to be sent; while they
// are taken in, the rows a write depends on are taken in first, so none of them goes again. `done` hears
// when they are in, on `context`'s thread (unless it is gone). The rows passed over are taken out
// later, by clearPassedOver.
void restoreKept(QObject *context = nullptr, std::function<void()> done = {});
// Whether a start's (or a sign-in's) kept rows are being read or taken in.
bool restoring();
// Tests: while held, the kept rows read are taken in a slice at a time, each slice when
// takeInNextForTests() lets it go (on the event loop); it returns false when no slice waits.
void holdTakeInForTests(bool held);
bool takeInNextForTests();
// Takes out the rows the start passed over, in one transaction off the main thread (called once the
// first screen is up); `done` hears how many went, on `context`'s thread.
void clearPassedOver(QObject *context = nullptr, std::function<void(int cleared)> done = {});
// Drops what this process holds (the store stays), as a process's end does.
void resetForTests();
// What the user sent of each new record of `rel` whose outcome nobody knows yet ("url" and "magazine"
// of a publish...).
QList<QVariantMap> unknownCreates(const QString &rel);
// Every parameter as it was sent of each of those (a comment's text as typed), oldest first.
QList<QVariantMap> unknownCreatesSent(const QString &rel);
}
