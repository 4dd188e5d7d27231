#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// What a successful write changed, by record kind and id. The request road announces it once,
// from the table below, whichever screen sent the write; every list and header that shows that
// kind of record patches itself as the notice comes, or loads again when it is next shown.
enum class BXChangeKind {
    Magazine,     // a magazine's own fields, its articles (collected into it), created or deleted
    Article,      // an article's fields (title, recommendation, its magazine, star), or deleted
    Subscription, // a magazine or (with "special") a special topic subscribed or not
    Follow,       // a user followed or not
    Like,         // an article liked or not
    Comment,      // the comments of an article (id: the article; a deletion: the comment)
    Special,      // the articles of a special topic (an article contributed to it)
    User,         // a user's profile (nickname, description, picture)
    Account,      // signed in or out: everything shown may differ
    Message,      // a message of the user's message centre (deleted)
};

struct BXChange {
    BXChangeKind kind = BXChangeKind::Magazine;
    qint64 id = 0;
    // The new state where the write tells it. Fields of the record under their field names
    // ("is_subscribed", "following_status", "is_like", "title", "base_description", "img_info",
    // "author_recommend", "nickname"...), and these marks: "special" (a special topic's
    // subscription), "deleted", "created", "collected" (an article went into the magazine),
    // "moved" (an article's magazine changed), "signed_in"; "unknown" (a write whose answer never
    // came: the records it names are asked for again, nothing is written in), "replay" (a change
    // written again on top of a read that was asked before it), "stale_reads" (the reads whose
    // members the write changes, as BXReads keys), "write" (the write's place in the order of
    // accepted writes).
    QVariantMap info;
    quint64 write() const { return info.value(QStringLiteral("write")).toULongLong(); }
    bool isReplay() const { return info.value(QStringLiteral("replay")).toBool(); }
};

// A read a screen shows: its action and the object it names (0 when it names none).
struct BXReadKey {
    QString rel;
    qint64 id = 0;
    // When it went out: the number of writes accepted before it.
    quint64 asked = 0;
    bool operator==(const BXReadKey &o) const { return rel == o.rel && id == o.id; }
};

// Reads by key. Every read the request road sends is told to the objects listening while it goes
// out (a list binds the reads its load starts); a write names the reads it makes stale, and the
// answer of a read asked before an accepted write gets that write's change written on top.
namespace BXReads {
BXReadKey keyOf(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey = QString());
// Calls `handler` with every read sent while `owner` lives (on the main thread, as it goes out).
void observeSent(QObject *owner, std::function<void(const BXReadKey &)> handler);
void sent(const BXReadKey &key);
// A read sent under an owner's scope brought nothing its sender can use (no answer, an answer that
// is not the service's, a refusal): told after the sender has handled it, with the text the sender
// was given, to whoever watches (a list says a failed refresh even when its screen does not).
void failed(QObject *readOwner, const QString &text);
void observeFailed(QObject *owner, std::function<void(QObject *readOwner, const QString &text)> handler);
// The object whose loads are sending reads now (a list, a screen being built), while one lives:
// a read it sends is its own, and an answer shared with another caller is not handed to it once
// it is gone.
class OwnerScope
{
public:
    explicit OwnerScope(QObject *owner);
    ~OwnerScope();
    OwnerScope(const OwnerScope &) = delete;
    OwnerScope &operator=(const OwnerScope &) = delete;

private:
    QPointer<QObject> m_previous;
    bool m_hadPrevious;
};
// The owner of the reads being sent now (null outside every scope).
QObject *currentOwner();
bool hasOwner();
// The number of writes accepted so far.
quint64 writesAccepted();
// The changes of writes accepted after `asked` (the newest few hundred are kept).
QList<BXChange> acceptedSince(quint64 asked);
// Whether a change names `key` among the reads it makes stale ("*" names every read).
bool makesStale(const BXChange &change, const BXReadKey &key);
// The same for a change's list of stale reads itself.
bool makesStale(const QStringList &staleReads, const BXReadKey &key);
// The reads a write makes stale: "rel" (every such read) or "rel#id".
QStringList staleReadsOf(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data,
                         const QString &idKey = QString());
}

namespace BXChanges {
// Announces a change to every observer, at once, on the main thread.
void announce(const BXChange &change);
void announce(BXChangeKind kind, const QJsonValue &id, const QVariantMap &info = {});
void announce(BXChangeKind kind, qint64 id, const QVariantMap &info = {});
// Calls `handler` with every announced change of `kinds` (all kinds when empty) until `owner`
// is destroyed.
void observe(QObject *owner, const QList<BXChangeKind> &kinds, std::function<void(const BXChange &)> handler);
// The number of changes announced so far (tests).
int announced();
}

// The one table of what each action of the service changes. The request road consults it for
// every answer with api_status 1 and announces what it names.
namespace BXWrites {
enum class Effect {
    Read,    // asks for something, changes nothing
    Quiet,   // a write that changes nothing another screen shows (a report, a share, a log)
    Changes, // a write whose changes are announced
};
// Unknown rels answer Read: a write that nobody entered here announces nothing (a test lists the
// development service's actions against this table).
Effect effectOf(const QString &rel);
// A parameter of a write or read: in its parameters, else in its href's query (invalid when in neither).
QVariant paramOf(const BXParamDic &params, const QString &href, const QString &name);
bool isKnown(const QString &rel);
QStringList knownRels();
// What an accepted write changed: from its parameters (an id in the parameters, else in the
// href's query), and its answer's data where only the answer knows (a new magazine's id).
// `idKey` is the parameter the action names as carrying its object's id ("id" when empty).
QList<BXChange> changesOf(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data,
                          const QString &idKey = QString());
// Announces what changesOf names, in two turns around the sender's own success: new states
// first, so the sender finds its records patched (and counts move once); deletions and sign-in
// changes after it, once the sender has removed its own row by id or stored the account.
enum class Turn { BeforeSender, AfterSender };
void announce(const QString &rel, const BXParamDic &params, const QString &href, const QJsonValue &data, Turn turn,
              const QString &idKey = QString());
// A write whose answer never came (deadline, a connection lost after sending): it may have been
// made. The records and reads it names are announced as unknown, so the screens ask the service.
void announceUnknown(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey = QString());
// A place in the order of writes for writes whose outcome this run learns later from the service
// (an account write of an earlier run, one whose answer never came): reads asked from now on count
// as asked after them.
quint64 markUnknownWrites();
// Announces what the service said such writes did (its record in `data`, as the write's answer
// would carry it), stamped with the place marked for them: a read asked since already has it.
void announceSettled(const QString &rel, const QJsonValue &data, quint64 write);
// Writes again, on top of a read's answer just handled, what was accepted after that read was asked.
void replaySince(quint64 asked);
}
