#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class SQLiteDB;

// Writes on their way to the service, or whose answer never came, kept in the account store file
// that Quiv and sendToQuiv both open (`path()`), so each holds back what the other sent and a start
// finds what a run that ended had sent. A write is kept before its request goes out, with what was
// sent, and taken out once its answer has been handled. This layer knows only the rows: what a
// write means (which record, which list would show it) is its writer's.
struct OutboxWrite {
    enum class State {
        Sent,    // on its way (or its run ended before the answer came)
        Unknown, // sent, and no answer came
    };
    qint64 id = 0; // given by the store, never used again
    QString program;
    qint64 pid = 0;
    State state = State::Sent;
    QString rel;
    QList<QPair<QString, QVariant>> params = {}; // as sent: texts and numbers
    QString href = {};
    // What the writer keeps beside it (the ids the list that would show a new record held before
    // it went, ...), as the writer reads it.
    QJsonObject notes = {};
    qint64 time = 0; // seconds since 1970, when it was kept
    // Whose write it is, as its writer names it (an account, a guest); empty when nobody said (a row
    // of an earlier version). The bound counts each writer's rows apart.
    QString writer = {};
    // A write that is kept whatever the bound: one that lets the user out (a sign-in, a sign-out, a
    // registration), or one the user chose to send though the writer's rows fill the bound.
    bool pastTheBound = false;

    QVariant param(const QString &name) const;
};

class OutboxStore
{
public:
    // Why a write was not kept (and so must not be sent).
    enum class Refusal {
        None,
        TooLarge,    // its row would pass kMaxRowBytes
        Full,        // kMaxRows writes are on their way or wait for the service's word
        Locked,      // another program held the store past the wait
        CannotWrite, // the store cannot be opened or written
    };
    // What the sender of a write hears when it was not kept: nothing was sent, and it can try again.
    static QString notKeptText();

    // The account store file, inside Documents of the shared home.
    static QString path();
    // Creates the tables (the caller's transaction).
    static bool prepare(SQLiteDB &db);

    explicit OutboxStore(std::shared_ptr<SQLiteDB> db);
    bool isOpen() const;

    // Keeps a write; its id, or 0 when it could not be kept (`why` says why). The bound counts the
    // rows of the write's own writer only (another account's rows never close this one's way), and is
    // never made room for by dropping a row on its way or waiting for the service's word: only rows
    // that are neither (left by some fault) go; with none of those, the new write is refused, unless
    // it is kept past the bound (`pastTheBound`).
    qint64 keep(OutboxWrite &write, Refusal *why = nullptr);
    // Why the last keep failed, for the log.
    QString lastError() const { return m_lastError; }
    bool update(const OutboxWrite &write);
    bool remove(qint64 id);
    // Takes out every one of `ids` and writes every one of `updates` again, in one transaction.
    bool removeAll(const QList<qint64> &ids, const QList<OutboxWrite> &updates = {});
    // Every write kept, oldest first; a row that cannot be read as one is passed over (its id goes
    // to `unreadable`). Without `sent`, only which write each is (what was sent is not read). `read`
    // says whether the store could be read at all (another program's lock, say).
    QList<OutboxWrite> writes(QList<qint64> *unreadable = nullptr, bool sent = true, bool *read = nullptr);
    // The writes of `rels` only, oldest first; without `sent`, each as which write it is (what was
    // sent is not read).
    QList<OutboxWrite> writesOf(const QStringList &rels, bool sent = false);
    // Writes an earlier version kept in a table of its own (`table`, one text each in "body"), as
    // `convert` reads them (nothing: not one), kept as unknown writes of kEarlierProgram, and the
    // table dropped: all in one transaction, so they are taken in once. They are kept beside the
    // bound: however many there were, a new write finds its room. How many were taken in (0 also
    // when there was no such table), -1 when it could not be done now (the table stays).
    int takeInEarlier(const QString &table, const std::function<std::optional<OutboxWrite>(const QByteArray &)> &convert);
    // The writer of an account's writes (id 1 or more), or of a guest's (any other id).
    static QString accountWriter(qint64 account);
    // The program the rows taken in from an earlier version are kept as.
    static const QString kEarlierProgram;

    // Hands back the memory a large read or write left in the connection's cache.
    void releaseMemory();
    // Whether a program other than `ownProgram` has kept or taken out a write since the last call
    // (the first call only takes note). Cheap while nobody committed to the file; a store that
    // cannot be read now reports no change (it is asked again later).
    bool changedElsewhere(const QString &ownProgram);

    // Calls `visit` with each object of `v` that carries an "id" (a whole number, or the text of one)
    // and each of `fields` (a list's rows), looked at within a bound, so a huge answer costs a bounded
    // walk; rowIds gives their ids, each once.
    static void eachRow(const QJsonValue &v, const QStringList &fields, const std::function<void(const QJsonObject &, qint64 id)> &visit);
    static QList<qint64> rowIds(const QJsonValue &v, const QStringList &fields);
    // A record's id as an answer gives it (a whole number, or the text of one); 0 when it is none.
    static qint64 recordId(const QJsonValue &v);
    // Whether an answer is the service's envelope, the only answer that says what became of a write:
    // an object whose "sys_status" is a whole number (or the text of one), and so is its
    // "api_status" when "sys_status" is 1. Anything else ({}, a page, a status of another type)
    // says nothing of the write. A whole number past every integer is a status, just not 1.
    static bool isEnvelope(const QJsonValue &answer);

    // The note of a write whose answer named the record it made (its id): the row stays a moment so
    // that the other program knows that record as this write's, and takes the row out once read.
    static constexpr QLatin1String kMadeNote{"made"};

    // A row larger than this is not kept; at most this many are.
    static constexpr int kMaxRowBytes = 64 * 1024;
    static constexpr int kMaxRows = 500;

private:
    Refusal refusalOfLastFailure() const;
    QList<OutboxWrite> read(const QString &where, const QVariantList &params, QList<qint64> *unreadable, bool sent, bool *read);
    std::shared_ptr<SQLiteDB> m_db;
    qint64 m_version = -1;
    QString m_others;
    QString m_lastError;
};
