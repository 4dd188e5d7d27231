/*
 * Keeps outgoing writes as rows of one SQLite table: a write's params, href and notes go into one
 * compact JSON body, its other fields into columns, and read() parses them back, passing over rows
 * it cannot read. keep() checks the body's size and then, inside one transaction, the writer's row
 * count against kMaxRows, deleting only rows in neither known state before it refuses. update,
 * remove and removeAll rewrite or delete rows by id, each in a transaction of its own.
 * changedElsewhere compares the file's data version, and a summary of other programs' rows,
 * between calls. The static helpers walk a JSON answer within a node budget to find rows and ids,
 * and recognise the service's envelope.
 */
#include "Platform/Foundation/OutboxStore.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/SQLiteDB.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
const QString kWrites = QStringLiteral("\"ATOutbox\"");

QString stateText(OutboxWrite::State s)
{
    // Any state but Unknown is stored as "sent"; read() treats a row holding any other text as
    // unreadable, and keep() makes room only from such rows.
    return s == OutboxWrite::State::Unknown ? QStringLiteral("unknown") : QStringLiteral("sent");
}

// A writer as the store keeps it: null when nobody said.
QVariant writerValue(const QString &writer)
{
    // Stored as NULL rather than an empty text, so keep's "writer IS ?" groups every row without a
    // writer together (NULL IS NULL holds in SQLite).
    return writer.isEmpty() ? QVariant() : QVariant(writer);
}

// Params go in as [name, value] pairs in an array rather than as an object, so their order and any
// repeated names survive. The body is compact because its size is what keep, update and removeAll
// compare against kMaxRowBytes.
QByteArray bodyOf(const OutboxWrite &w)
{
    QJsonArray params;
    for (const auto &[k, v] : w.params)
        params.append(QJsonArray{k, QJsonValue::fromVariant(v)});
    return QJsonDocument(QJsonObject{{QStringLiteral("params"), params},
                                     {QStringLiteral("href"), w.href},
                                     {QStringLiteral("notes"), w.notes}})
        .toJson(QJsonDocument::Compact);
}

// A row as the write it keeps; false when it is not one (broken, of other types).
// Texts many rows repeat (a program, a rel, an address, a parameter's name), held once for them all.
class Interned
{
public:
    // A text seen before comes back as the held copy, so rows share its data. After 1000 distinct
    // texts, new ones are passed through uncached, which bounds the table. Each read() makes its
    // own Interned, so sharing lasts only for one read.
    QString operator()(const QString &text)
    {
        const auto it = m_texts.constFind(text);
        if (it != m_texts.constEnd())
            return *it;
        if (m_texts.size() < 1000)
            m_texts.insert(text, text);
        return text;
    }

private:
    QHash<QString, QString> m_texts;
};

// Fails unless the body is an object with an array "params" and a text "href", and every param is
// a pair of a text name and a text, number or bool value. One bad pair fails the whole row, though
// pairs before it have already been appended; read() drops that write. A missing "notes" yields an
// empty object.
bool readBody(const QByteArray &body, OutboxWrite &w, Interned &interned)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("params")).isArray() || !o.value(QStringLiteral("href")).isString())
        return false;
    for (const QJsonValue &p : o.value(QStringLiteral("params")).toArray()) {
        const QJsonArray pair = p.toArray();
        if (pair.size() != 2 || !pair.at(0).isString() || !(pair.at(1).isString() || pair.at(1).isDouble() || pair.at(1).isBool()))
            return false;
        w.params.append({interned(pair.at(0).toString()), pair.at(1).toVariant()});
    }
    w.href = interned(o.value(QStringLiteral("href")).toString());
    w.notes = o.value(QStringLiteral("notes")).toObject();
    return true;
}

// A number counts only when it is finite, whole and below 9e15 in magnitude, so it converts
// exactly: 12.0 gives 12, while 12.5 and 1e16 give nothing. A text is trimmed and parsed: " 42 "
// gives 42, "4x" gives nothing. Negative ids pass here; recordId clamps them.
std::optional<qint64> idOf(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

// An object is visited before its children, and a matched object's children are still walked, so
// rows nested in rows are found too. Descent stops past depth 8.
void walk(const QJsonValue &v, const QStringList &fields, int depth, int &budget,
          const std::function<void(const QJsonObject &, qint64)> &visit)
{
    // Each container costs one unit before the check, so a budget of 20000 covers that many
    // containers. Once it runs out, every later call returns at once and the rest of the tree goes
    // unvisited.
    if (--budget < 0 || depth > 8)
        return;
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            if (e.isObject() || e.isArray())
                walk(e, fields, depth + 1, budget, visit);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    const std::optional<qint64> id = idOf(o.value(QStringLiteral("id")));
    // An id of 0 never counts. An empty `fields` list is satisfied by any object with an id.
    if (id && *id && std::all_of(fields.begin(), fields.end(), [&o](const QString &f) { return o.contains(f); }))
        visit(o, *id);
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it->isObject() || it->isArray())
            walk(*it, fields, depth + 1, budget, visit);
}
}

QVariant OutboxWrite::param(const QString &name) const
{
    for (const auto &[k, v] : params)
        if (k == name)
            return v;
    return {};
}

QString OutboxStore::path()
{
    return AppPaths::documents() + QStringLiteral("/ATDataModel.sqlite");
}

// The table is created with "writer" already, so the column check below finds it and returns
// early. Only a table left by an earlier version gets the column added and filled.
bool OutboxStore::prepare(SQLiteDB &db)
{
    // Earlier versions kept list addresses beside it ("ATOutboxList"); nothing reads them now.
    if (!db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"program\" TEXT,"
                                " \"pid\" INTEGER, \"state\" TEXT, \"rel\" TEXT, \"body\" BLOB, \"time\" INTEGER, \"writer\" TEXT)")
                     .arg(kWrites)))
        return false;
    const auto columns = db.query(QStringLiteral("SELECT count(*) FROM pragma_table_info('ATOutbox') WHERE \"name\" = 'writer'"));
    if (!columns)
        return false;
    if (columns->value(0).value(0).toLongLong() > 0)
        return true;
    // A table of an earlier version: its rows named their account in their notes, if at all. A row
    // that names none stays without a writer.
    if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"writer\" TEXT").arg(kWrites)))
        return false;
    // Reads notes.account from the body only when the body is valid JSON; otherwise the expression
    // is NULL.
    const QString account = QStringLiteral("CASE WHEN json_valid(CAST(\"body\" AS TEXT)) THEN json_extract(CAST(\"body\" AS TEXT), '$.notes.account') END");
    // Only whole numbers of 1 or more become writers, in accountWriter's format: 7 or 7.0 gives
    // "account:7", while 0, 7.5 or the text "7" (typeof 'text') leaves the writer NULL.
    return db.exec(QStringLiteral("UPDATE %1 SET \"writer\" = 'account:' || CAST(%2 AS INTEGER)"
                                  " WHERE typeof(%2) IN ('integer', 'real') AND %2 >= 1 AND %2 = CAST(%2 AS INTEGER)")
                       .arg(kWrites, account));
}

QString OutboxStore::accountWriter(qint64 account)
{
    // 0 and every negative id give "guest".
    return account > 0 ? QStringLiteral("account:%1").arg(account) : QStringLiteral("guest");
}

const QString OutboxStore::kEarlierProgram = QStringLiteral("Quiv (earlier version)");

QString OutboxStore::notKeptText()
{
    return QStringLiteral("未能保存，请稍后重试");
}

OutboxStore::OutboxStore(std::shared_ptr<SQLiteDB> db)
    : m_db(std::move(db))
{
}

bool OutboxStore::isOpen() const
{
    return m_db && m_db->isOpen();
}

OutboxStore::Refusal OutboxStore::refusalOfLastFailure() const
{
    return m_db->lastFailureWasLock() ? Refusal::Locked : Refusal::CannotWrite;
}

qint64 OutboxStore::keep(OutboxWrite &write, Refusal *why)
{
    // Set inside the transaction only for Full. Every other failure is classified afterwards from
    // the connection's last failure.
    Refusal refused = Refusal::None;
    const auto refuse = [&](Refusal r) {
        if (why)
            *why = r;
        return qint64(0);
    };
    m_lastError.clear();
    if (!isOpen())
        return refuse(Refusal::CannotWrite);
    const QByteArray body = bodyOf(write);
    // Checked before any statement runs, so an oversized write never touches the store.
    if (body.size() > kMaxRowBytes) {
        m_lastError = QStringLiteral("too large to be kept (%1 bytes)").arg(body.size());
        return refuse(Refusal::TooLarge);
    }
    // A time of 0 means unset; the time filled in here is written back into the caller's write.
    if (!write.time)
        write.time = QDateTime::currentSecsSinceEpoch();
    qint64 id = 0;
    const bool ok = m_db->transaction([&] {
        // Only the writer's own rows count: another's never close this one's way.
        const auto count = [&]() -> std::optional<qint64> {
            // kEarlierProgram rows are left out of the count, so rows taken in from an earlier
            // version never fill a writer's bound.
            const auto rows = m_db->query(QStringLiteral("SELECT count(*) FROM %1 WHERE \"program\" IS NOT ? AND \"writer\" IS ?").arg(kWrites),
                                          {kEarlierProgram, writerValue(write.writer)});
            return rows ? std::optional<qint64>(rows->value(0).value(0).toLongLong()) : std::nullopt;
        };
        // pastTheBound skips the count and treats it as 0, so neither room-making nor refusal
        // happens.
        std::optional<qint64> held = write.pastTheBound ? std::optional<qint64>(0) : count();
        if (!held)
            return false;
        if (*held >= kMaxRows) {
            // Room is made only of rows that are neither on their way nor waiting for the service's
            // word (a state no writer gives); those writes are never dropped.
            if (!m_db->exec(QStringLiteral("DELETE FROM %1 WHERE \"state\" IS NULL OR \"state\" NOT IN ('sent', 'unknown')").arg(kWrites)))
                return false;
            // Counted again after the delete: with 500 rows of this writer all "sent", nothing is
            // deleted, the count stays 500, and the write is refused as Full.
            held = count();
            if (!held)
                return false;
            if (*held >= kMaxRows) {
                // Set here because the database reported no failure, which is what
                // refusalOfLastFailure would otherwise read.
                refused = Refusal::Full;
                return false;
            }
        }
        if (!m_db->exec(QStringLiteral("INSERT INTO %1 (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\", \"writer\")"
                                       " VALUES (?,?,?,?,?,?,?)")
                            .arg(kWrites),
                        {write.program, write.pid, stateText(write.state), write.rel, body, write.time, writerValue(write.writer)}))
            return false;
        // The table uses AUTOINCREMENT, so this id is never handed out again, even after its row
        // is deleted.
        id = m_db->lastInsertRowId();
        return true;
    });
    if (!ok) {
        if (refused == Refusal::None)
            refused = refusalOfLastFailure();
        m_lastError = refused == Refusal::Full ? QStringLiteral("%1 writes of its writer wait for the service's word").arg(kMaxRows)
                                               : m_db->lastError();
        return refuse(refused);
    }
    // The caller's id is set only once the transaction has succeeded.
    write.id = id;
    if (why)
        *why = Refusal::None;
    return id;
}

int OutboxStore::takeInEarlier(const QString &table, const std::function<std::optional<OutboxWrite>(const QByteArray &)> &convert)
{
    if (!isOpen())
        return -1;
    // A missing table returns 0 without opening a transaction.
    const auto there = m_db->query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE \"type\" = 'table' AND \"name\" = ?"), {table});
    if (!there) {
        m_lastError = m_db->lastError();
        return -1;
    }
    if (there->value(0).value(0).toLongLong() == 0)
        return 0;
    int taken = 0;
    const bool ok = m_db->transaction([&] {
        const auto rows = m_db->query(QStringLiteral("SELECT \"body\" FROM \"%1\" ORDER BY rowid").arg(table));
        if (!rows)
            return false;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const QVariantList &r : *rows) {
            std::optional<OutboxWrite> w = convert(r.value(0).toByteArray());
            // Rows that `convert` cannot read, or that have no rel, are skipped and not counted;
            // they are lost with the table drop.
            if (!w || w->rel.isEmpty())
                continue;
            const QByteArray body = bodyOf(*w);
            if (body.size() > kMaxRowBytes)
                continue;
            if (!m_db->exec(QStringLiteral("INSERT INTO %1 (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\") VALUES (?,?,?,?,?,?)")
                                .arg(kWrites),
                            {kEarlierProgram, qint64(0), stateText(OutboxWrite::State::Unknown), w->rel, body, w->time ? w->time : now}))
                return false;
            ++taken;
        }
        // The drop is in the same transaction as the inserts, so any failure leaves the table in
        // place with none of its rows taken in, and a later call starts over.
        return m_db->exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    });
    if (!ok) {
        m_lastError = m_db->lastError();
        return -1;
    }
    if (taken > 100)
        m_db->releaseMemory();
    return taken;
}

// Rewrites only state, body and writer; program, pid, rel and time keep their stored values. An
// oversized body returns false without touching the row.
bool OutboxStore::update(const OutboxWrite &write)
{
    if (!isOpen() || write.id <= 0)
        return false;
    const QByteArray body = bodyOf(write);
    if (body.size() > kMaxRowBytes)
        return false;
    return m_db->transaction([&] {
        return m_db->exec(QStringLiteral("UPDATE %1 SET \"state\" = ?, \"body\" = ?, \"writer\" = ? WHERE \"id\" = ?").arg(kWrites),
                          {stateText(write.state), body, writerValue(write.writer), write.id});
    });
}

bool OutboxStore::remove(qint64 id)
{
    if (!isOpen() || id <= 0)
        return false;
    return m_db->transaction(
        [&] { return m_db->exec(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(kWrites), {id}); });
}

// Updates run before deletes. An update whose body is too large is skipped without failing the
// transaction, but any failed statement fails the whole batch. With nothing to do, it returns true
// without a transaction.
bool OutboxStore::removeAll(const QList<qint64> &ids, const QList<OutboxWrite> &updates)
{
    if (!isOpen())
        return false;
    if (ids.isEmpty() && updates.isEmpty())
        return true;
    return m_db->transaction([&] {
        for (const OutboxWrite &w : updates) {
            const QByteArray body = bodyOf(w);
            if (body.size() <= kMaxRowBytes
                && !m_db->exec(QStringLiteral("UPDATE %1 SET \"state\" = ?, \"body\" = ?, \"writer\" = ? WHERE \"id\" = ?").arg(kWrites),
                               {stateText(w.state), body, writerValue(w.writer), w.id}))
                return false;
        }
        for (qint64 id : ids)
            if (!m_db->exec(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(kWrites), {id}))
                return false;
        return true;
    });
}

QList<OutboxWrite> OutboxStore::writes(QList<qint64> *unreadable, bool sent, bool *read)
{
    return this->read(QString(), {}, unreadable, sent, read);
}

QList<OutboxWrite> OutboxStore::writesOf(const QStringList &rels, bool sent)
{
    if (rels.isEmpty())
        return {};
    QVariantList params;
    for (const QString &rel : rels)
        params << rel;
    // One placeholder per rel: three rels give "?,?,?".
    const QString marks = QStringList(rels.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return read(QStringLiteral("WHERE \"rel\" IN (%1)").arg(marks), params, nullptr, sent, nullptr);
}

// Without `sent`, the query selects '' in place of the body, so no bodies are loaded. That ''
// still passes the textual check, and readBody is not called.
QList<OutboxWrite> OutboxStore::read(const QString &where, const QVariantList &params, QList<qint64> *unreadable, bool sent, bool *read)
{
    QList<OutboxWrite> out;
    // `read` turns true only once the query succeeds, so a closed store and a failed query (a
    // lock, say) both report false with an empty list.
    if (read)
        *read = false;
    if (!isOpen())
        return out;
    const auto rows = m_db->query(QStringLiteral("SELECT \"id\", \"program\", \"pid\", \"state\", \"rel\", %2, \"time\", \"writer\" FROM %1 %3 ORDER BY \"id\"")
                                      .arg(kWrites, sent ? QStringLiteral("\"body\"") : QStringLiteral("''"), where),
                                  params);
    if (!rows)
        return out;
    if (read)
        *read = true;
    Interned interned;
    for (const QVariantList &r : *rows) {
        OutboxWrite w;
        w.id = r.value(0).toLongLong();
        w.program = interned(r.value(1).toString());
        w.pid = r.value(2).toLongLong();
        const QString state = r.value(3).toString();
        w.state = state == QLatin1String("unknown") ? OutboxWrite::State::Unknown : OutboxWrite::State::Sent;
        w.rel = interned(r.value(4).toString());
        w.time = r.value(6).toLongLong();
        w.writer = r.value(7).toString();
        const QVariant body = r.value(5);
        // A NULL or numeric body makes the row unreadable, even when bodies were not asked for.
        const bool textual = body.typeId() == QMetaType::QByteArray || body.typeId() == QMetaType::QString;
        if (w.id <= 0 || w.rel.isEmpty() || !textual || (state != QLatin1String("sent") && state != QLatin1String("unknown"))
            || (sent && !readBody(body.toByteArray(), w, interned))) {
            // Rows with an id of 0 or less are never reported, since no id could take them out.
            if (unreadable && w.id > 0)
                *unreadable << w.id;
            continue;
        }
        out << w;
    }
    return out;
}

void OutboxStore::releaseMemory()
{
    if (m_db)
        m_db->releaseMemory();
}

bool OutboxStore::changedElsewhere(const QString &ownProgram)
{
    if (!isOpen())
        return false;
    // The file's own count of commits by other connections first: nothing to read while it stands.
    const qint64 now = m_db->dataVersion();
    // A negative version is taken as unreadable. An unchanged version means no connection
    // committed, so the query below is not run.
    if (now < 0 || now == m_version)
        return false;
    // Another connection wrote: one of this program's (its writes are kept on a connection of their
    // own) or another program's. Only the rows of other programs are news.
    const auto rows = m_db->query(QStringLiteral("SELECT count(*), coalesce(max(\"id\"), 0) FROM %1 WHERE \"program\" IS NOT ? AND \"program\" IS NOT ?")
                                      .arg(kWrites),
                                  {ownProgram, kEarlierProgram});
    if (!rows || rows->isEmpty())
        return false;
    // The version is stored only after the query succeeds, so a failed read is asked again on the
    // next call.
    m_version = now;
    // A count and max id such as "3/41". Another program adding or removing a row changes it, but
    // one that only rewrites a row's state or body leaves it the same, so that is not reported.
    const QString others = QStringLiteral("%1/%2").arg(rows->first().value(0).toLongLong()).arg(rows->first().value(1).toLongLong());
    // On the first call m_others is still null, so the summary is only recorded and false is
    // returned.
    const bool first = m_others.isNull();
    const bool changed = !first && others != m_others;
    m_others = others;
    return changed;
}

void OutboxStore::eachRow(const QJsonValue &v, const QStringList &fields, const std::function<void(const QJsonObject &, qint64)> &visit)
{
    int budget = 20000;
    walk(v, fields, 0, budget, visit);
}

qint64 OutboxStore::recordId(const QJsonValue &v)
{
    // Negative ids, like unreadable ones, give 0.
    return std::max<qint64>(0, idOf(v).value_or(0));
}

bool OutboxStore::isEnvelope(const QJsonValue &answer)
{
    // Texts with more than ten digits are not statuses, while any finite whole double is, so 1e300
    // is a status that is not 1.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,10}$"));
    // A status and whether it is 1.
    auto status = [](const QJsonValue &v) -> std::optional<bool> {
        if (v.isString() && digits.match(v.toString()).hasMatch())
            return v.toString().toLongLong() == 1;
        if (v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble()))
            return v.toDouble() == 1;
        return std::nullopt;
    };
    const QJsonObject o = answer.toObject();
    const std::optional<bool> sysIsOne = status(o.value(QStringLiteral("sys_status")));
    // toObject() of a non-object is empty; the isObject check is what rejects it.
    if (!answer.isObject() || !sysIsOne)
        return false;
    // When sys_status is not 1, any api_status will do; when it is 1, api_status must be a status
    // too. {"sys_status":2} is an envelope, {"sys_status":1} is not, and
    // {"sys_status":"1","api_status":0} is.
    return !*sysIsOne || status(o.value(QStringLiteral("api_status")));
}

QList<qint64> OutboxStore::rowIds(const QJsonValue &v, const QStringList &fields)
{
    QList<qint64> out;
    // Ids are kept in the order first seen; an id that repeats across rows is listed once.
    eachRow(v, fields, [&out](const QJsonObject &, qint64 id) {
        if (!out.contains(id))
            out << id;
    });
    return out;
}
