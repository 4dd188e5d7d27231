#include "BaseLib/Service/requestTools/BXOutboxParts.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Service/requestTools/BXSettleWalk.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Service/requestTools/RequestNewService.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxKeeper.h"
#include "Platform/Network/HttpClient.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

// The outbox's door: what every write passes through before it is sent (held back, its list read
// first, kept in the store) and when its answer comes.
using namespace BXOutboxParts;

namespace {

const QString kNoAction = QStringLiteral("网络异常");
const QString kBadData = QStringLiteral("服务器数据异常");

// The first page of the list a new record of this write would be shown in, when this run holds
// nothing of that list yet: what was there before the write is read before it goes.
struct ListRead {
    BXActionPtr action;
    BXParamDic params;
};

BXActionPtr launchAction(const QString &rel)
{
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return nullptr;
    if (BXActionPtr a = BXApiHelper::actionWithRel(rel, lunch->actions()))
        return a;
    return BXApiHelper::actionWithRel(rel, lunch->menu());
}

// The first page of the list that shows the new record of `o`, by the launch document's action.
std::optional<ListRead> firstPageOf(const Outcome &o)
{
    for (const QString &read : o.reads) {
        const BXActionPtr action = launchAction(read.section(QLatin1Char('#'), 0, 0));
        if (!action)
            continue;
        BXParamDic p;
        if (const qint64 id = read.section(QLatin1Char('#'), 1).toLongLong()) {
            // The id goes under the name the action gives, "id" when it names none.
            static const QRegularExpression name(QStringLiteral("^[A-Za-z_]+$"));
            p.insert(name.match(action->params()).hasMatch() ? action->params() : QStringLiteral("id"), QString::number(id));
        }
        return ListRead{action, p};
    }
    return std::nullopt;
}

std::optional<ListRead> listToReadFirst(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    for (const Outcome &o : outcomesOf(rel, params, href, idKey)) {
        if (o.field != kCreated)
            continue;
        if (std::any_of(o.reads.begin(), o.reads.end(), [](const QString &r) { return holdsList(r) && !staleLists().contains(r); }))
            return std::nullopt;
        if (std::optional<ListRead> first = firstPageOf(o))
            return first;
    }
    return std::nullopt;
}

// Reads it quietly and outside any screen's reads; `then` hears whether it could be read, and whether
// the service said the record the list belongs to is gone (BXRecordGone, with its sentence). An answer
// of another record's list is no read of this one.
void readFirst(const ListRead &read, std::function<void(bool ok, bool gone, const QString &failure)> then)
{
    const BXReads::OwnerScope nobody(nullptr);
    const JHttpRequest::ListHeadScope rows(kListHeads);
    const BXReadKey key = BXReads::keyOf(read.action->rel(), read.params, read.action->href(), read.action->params());
    BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
        read.action, read.params, {},
        [then, key](int status, const QString &info, const BXData &data) {
            if (status == 1 && answersAnother(key, data.json())) {
                then(false, false, kBadData);
                return;
            }
            const bool gone = BXRecordGone::says(status);
            then(status == 1, gone, info.isEmpty() && !gone ? kNoAction : info);
        },
        [then](int, const QString &info) { then(false, false, info.isEmpty() ? kNoAction : info); },
        [then](const QString &text) { then(false, false, text.isEmpty() ? kNoAction : text); });
}

void later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(BXApiHelper::defaultBXApiHelper(), std::move(fn), Qt::QueuedConnection);
}

// A parameter a write must never leave in a file: a password or a code.
bool isSecret(const QString &name)
{
    const QString n = name.toLower();
    return n.contains(QLatin1String("password")) || n.contains(QLatin1String("pwd")) || n == QLatin1String("code");
}

// What a write is kept as before it goes: an account write as which one it was (never its fields),
// a write that changes records (and a feedback) with what was sent and what the lists of the record
// it makes held, any other quiet write (a report, a password change...) with what was sent, or as
// which one it was when it carries a password or a code.
OutboxWrite rowToKeep(Ticket &t)
{
    if (BXCDataHelper::isAccountWrite(t.rel))
        return BXCDataHelper::accountWriteRow(t.rel);
    if (t.effect == BXWrites::Effect::Changes || BXHeldWrites::keptWithWhatWasSent(t.rel)) {
        for (const Outcome &o : outcomesOf(t.rel, t.params, t.href, t.idKey))
            if (o.field == kCreated) {
                for (const QString &read : o.reads)
                    holdsList(read, &t.before);
                t.shows = describedAs(t.rel, o);
            }
        OutboxWrite kept{0, BXOutbox::programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, t.rel,
                         t.params.items(), t.href, notesOf(t)};
        setAccountOf(kept, signedInAccount());
        kept.writer = BXCDataHelper::writer();
        return kept;
    }
    const QList<QPair<QString, QVariant>> sent = t.params.items();
    const bool secret = std::any_of(sent.begin(), sent.end(), [](const auto &p) { return isSecret(p.first); });
    OutboxWrite kept{0, BXOutbox::programName(), QCoreApplication::applicationPid(), OutboxWrite::State::Sent, t.rel,
                     secret ? QList<QPair<QString, QVariant>>() : sent, t.href};
    setAccountOf(kept, signedInAccount());
    kept.writer = BXCDataHelper::writer();
    return kept;
}

void sendKept(const TicketPtr &t, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
              const BXOutbox::Request &r);

BXOutbox::FullChoice &fullChoice()
{
    static BXOutbox::FullChoice choice;
    return choice;
}

// The unknown outcomes announced again, each record once: the screens showing them ask the service.
void askAgainForAll()
{
    QSet<QString> asked;
    const QList<Unknown> all = unknowns();
    for (const Unknown &u : all) {
        const QString record = QStringLiteral("%1/%2/%3").arg(int(u.kind)).arg(u.id).arg(u.special);
        if (!asked.contains(record)) {
            asked.insert(record);
            BXUnknownWrites::askAgain(u.kind, u.id, u.special);
        }
    }
}

// A write the user makes on a form or a control (a record changed, an account write, a feedback, a
// report, a password): asked about when the store has no room for it. One the user did not ask for
// (a reading mark, a push registration, a share's count) just does not go.
bool theUsersToChoose(const Ticket &t)
{
    return t.effect == BXWrites::Effect::Changes || BXCDataHelper::isAccountWrite(t.rel) || BXUnknownWrites::quietWriteTold(t.rel);
}

// The keeper's word on `row`: kept, it goes; not kept, its sender hears why, as a failure. Refused
// because its writer's own writes fill the store, what reads can settle is asked again and the user
// may send it all the same, kept past the bound.
void whenKept(const TicketPtr &t, const OutboxWrite &row, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
              const BXOutbox::Request &r, const OutboxWrite &kept, OutboxStore::Refusal why)
{
    const auto notKept = [failure = r.httpFailure] {
        if (failure)
            failure(OutboxStore::notKeptText());
    };
    if (why == OutboxStore::Refusal::Full && !row.pastTheBound && fullChoice() && theUsersToChoose(*t)) {
        askAgainForAll();
        fullChoice()(t->rel, [t, row, action, params, files, r, notKept](bool send) {
            OutboxKeeper *outbox = keeper();
            if (!send || !outbox) {
                notKept();
                return;
            }
            OutboxWrite past = row;
            past.pastTheBound = true;
            outbox->keep(past, BXApiHelper::defaultBXApiHelper(),
                         [t, past, action, params, files, r](const OutboxWrite &k, OutboxStore::Refusal w) {
                             whenKept(t, past, action, params, files, r, k, w);
                         });
        });
        return;
    }
    if (why != OutboxStore::Refusal::None) {
        notKept();
        return;
    }
    if (BXCDataHelper::isAccountWrite(t->rel)) {
        t->accountWrite = kept.id;
        BXCDataHelper::accountWriteBegun(kept.id);
    } else {
        t->row = kept.id;
        knownRows().insert(kept.id, kept);
        inFlight().insert(kept.id);
    }
    sendKept(t, action, params, files, r);
}

// Every write is kept before it goes, off the main thread (the keeper waits a moment for a store
// another program holds); one that cannot be kept is not sent, and its sender hears why, as a failure.
void go(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files, const BXOutbox::Request &r)
{
    auto t = std::make_shared<Ticket>();
    t->rel = action->rel();
    t->params = params;
    t->href = action->href();
    t->idKey = action->params();
    t->effect = BXWrites::effectOf(t->rel);
    const OutboxWrite row = rowToKeep(*t);
    const auto notKept = [failure = r.httpFailure] {
        if (failure)
            failure(OutboxStore::notKeptText());
    };
    OutboxKeeper *outbox = keeper();
    if (!outbox) {
        BXLog(QStringLiteral("a write of %1 could not be kept (the account store cannot be written now): not sent").arg(t->rel));
        later(notKept);
        return;
    }
    outbox->keep(row, BXApiHelper::defaultBXApiHelper(), [t, row, action, params, files, r](const OutboxWrite &kept, OutboxStore::Refusal why) {
        whenKept(t, row, action, params, files, r, kept, why);
    });
}

// Kept: it goes, and its answer settles what was kept.
void sendKept(const TicketPtr &t, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
              const BXOutbox::Request &r)
{
    // Whether it went out at all: one refused before it was sent (an address that is not the
    // service's) fails without any doubt about its outcome.
    auto started = std::make_shared<bool>(false);
    QMetaObject::Connection startWatch;
    const bool toldUnknown = t->effect == BXWrites::Effect::Changes
                             || (t->effect == BXWrites::Effect::Quiet && BXUnknownWrites::quietWriteTold(t->rel));
    if (toldUnknown)
        startWatch = QObject::connect(HttpClient::shared(), &HttpClient::requestStarted, BXApiHelper::defaultBXApiHelper(),
                                      [started] { *started = true; });
    // The service answered, whatever it said: the write is no longer on its way.
    auto answered = [t] {
        if (t->accountWrite)
            BXCDataHelper::endAccountWrite(t->accountWrite);
        if (t->row) {
            inFlight().remove(t->row);
            keepRow(t->row);
        }
    };
    // No answer it can read: an account write stays kept, now as one the service's account read
    // settles (its own answer will not come); another write's row goes with what noAnswer kept of it.
    auto unanswered = [t, failure = r.httpFailure](const QString &text) {
        if (t->accountWrite)
            BXCDataHelper::accountWriteUnanswered(t->accountWrite, BXWrites::markUnknownWrites());
        if (t->row) {
            inFlight().remove(t->row);
            keepRow(t->row);
        }
        if (failure)
            failure(text);
    };
    // No answer, or none of the service's: the write may have been made all the same, so what it
    // names is asked again, and the sender is told the outcome is unknown, never that it failed (a
    // quiet write of a form as well, though nothing can be asked). One that never got to the service
    // (refused connection, no such host) failed like one never sent.
    auto lost = [t, unanswered, toldUnknown](const QString &text, bool reached) {
        if (t->effect == BXWrites::Effect::Changes) {
            std::optional<BXUnknownWrites::NeverSent> neverSent;
            if (!reached)
                neverSent.emplace();
            g_ticket = t.get();
            BXWrites::announceUnknown(t->rel, t->params, t->href, t->idKey);
            g_ticket = nullptr;
        }
        unanswered(toldUnknown && reached ? BXUnknownWrites::outcomeText(t->rel) : text);
    };
    RequestNewService::defaultService()->doRequestWithBXAction(
        action, params, files,
        [t, r, answered, unanswered, lost, toldUnknown](const QJsonValue &value) {
            // An answer that is not the service's envelope ({}, a status of another type) says nothing
            // of the write: its outcome is unknown, as with no answer, and a list settles it.
            if (toldUnknown && !OutboxStore::isEnvelope(value)) {
                lost(kBadData, true);
                return;
            }
            BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
            const BXSysFailureBlock sysFailure = [r, answered](int status, const QString &info) {
                if (r.sysFailure)
                    r.sysFailure(status, info);
                answered();
            };
            // An answer that is not the service's: a write that changes records failed as before; an
            // account write is not known to have been answered.
            const BXHttpFailureBlock badAnswer = [t, answered, unanswered, r](const QString &text) {
                if (t->accountWrite) {
                    unanswered(text);
                    return;
                }
                if (r.httpFailure)
                    r.httpFailure(text);
                answered();
            };
            const BXResPtr res = api->resFromApiResponseDic(value, sysFailure, badAnswer);
            if (!res || !res->is_validation())
                return;
            const QString info = r.getResInfo ? r.getResInfo(res) : res->info();
            const BXData data = r.getParseModel ? r.getParseModel(res) : BXData(res->data());
            const int apiStatus = res->api_status().statusValue();
            // Every accepted write is announced here, whoever sent it and whether or not its screen
            // is still there (BXWrites::Turn says what goes before and after the sender's success).
            const bool accepted = apiStatus == 1 && t->effect == BXWrites::Effect::Changes;
            // What the service says settles a state whose last write got no answer, before anyone draws it.
            if (accepted) {
                BXUnknownWrites::writeAccepted(t->rel, t->params, t->href, t->idKey, res->data());
                BXWrites::announce(t->rel, t->params, t->href, res->data(), BXWrites::Turn::BeforeSender, t->idKey);
            }
            if (r.success)
                r.success(apiStatus, info, data);
            // Refused as a guest while Quiv holds an account whose last write is unsettled: who is signed in is asked.
            if (apiStatus != 1)
                BXCDataHelper::refusedAsGuest(t->rel, res->info());
            if (accepted)
                BXWrites::announce(t->rel, t->params, t->href, res->data(), BXWrites::Turn::AfterSender, t->idKey);
            answered();
        },
        [started, lost](const QString &text) { lost(text, *started && !HttpClient::handingUnreached()); });
    if (startWatch)
        QObject::disconnect(startWatch);
}

// Announces the unknown outcomes of that write again, so the screens showing its records ask.
void askAgainFor(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        if (BXUnknownWrites::isUnknown(t.kind, t.id, t.special, t.field))
            BXUnknownWrites::askAgain(t.kind, t.id, t.special);
    if (BXUnknownWrites::outcomeUnknown(rel, params, href, idKey))
        for (const Outcome &o : outcomesOf(rel, params, href, idKey))
            BXUnknownWrites::askAgain(o.kind, o.id);
}

// The sender of a held-back write hears its sentence, on the event loop like any answer.
bool heldBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey,
              const BXHttpFailureBlock &failure)
{
    const QString note = BXOutbox::heldNote(rel, params, href, idKey);
    if (note.isEmpty())
        return false;
    askAgainFor(rel, params, href, idKey);
    later([failure, note] {
        if (failure)
            failure(note);
    });
    return true;
}

}

namespace BXOutbox {

QString programName()
{
    return QStringLiteral("Quiv");
}

void setFullChoice(FullChoice choice)
{
    fullChoice() = std::move(choice);
}

void send(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files, Request request)
{
    // What a start kept is being read: the write waits for it, so it is never one of them again.
    if (readingKept()) {
        afterRestore() << [action, params, files, request] { send(action, params, files, request); };
        return;
    }
    const QString rel = action->rel();
    const QString href = action->href();
    const QString idKey = action->params();
    // Being taken in: what this write depends on is taken in now, and it need not wait for the rest.
    takeInFor(rel, params, href, idKey);
    // An account write or a feedback: held back by what the user sent of it (BXHeldWrites), and noted
    // there when its answer never comes, forgotten once it comes.
    if (BXHeldWrites::keptHere(rel)) {
        if (heldBack(rel, params, href, idKey, request.httpFailure))
            return;
        // Whoever sends it is its writer, whoever is signed in when its answer comes.
        const QString writer = BXCDataHelper::writer();
        request.success = [success = std::move(request.success), rel, params, writer](int status, const QString &info, const BXData &data) {
            BXHeldWrites::answered(rel, params, writer);
            if (status == 1)
                BXHeldWrites::accepted(rel);
            keepHeldRows(rel, params);
            if (success)
                success(status, info, data);
        };
        request.sysFailure = [sys = std::move(request.sysFailure), rel, params, writer](int status, const QString &info) {
            BXHeldWrites::answered(rel, params, writer);
            keepHeldRows(rel, params);
            if (sys)
                sys(status, info);
        };
        request.httpFailure = [http = std::move(request.httpFailure), rel, params, writer](const QString &text) {
            BXHeldWrites::unanswered(rel, params, BXUnknownWrites::isOutcomeText(text), writer);
            keepHeldRows(rel, params);
            if (http)
                http(text);
        };
        go(action, params, files, request);
        return;
    }
    if (BXWrites::effectOf(rel) != BXWrites::Effect::Changes) {
        go(action, params, files, request);
        return;
    }
    // A write of a state, a deletion or a new record whose last try has no known outcome is not sent:
    // it would repeat or undo a write nobody knows the outcome of.
    if (heldBack(rel, params, href, idKey, request.httpFailure))
        return;
    const std::optional<ListRead> first = listToReadFirst(rel, params, href, idKey);
    if (!first) {
        go(action, params, files, request);
        return;
    }
    // What the list held before is known before the write goes; without it, nothing is sent.
    readFirst(*first, [action, params, files, request, rel, href, idKey](bool ok, bool gone, const QString &failure) {
        if (!ok) {
            // The record the new one would join is gone (a comment's article): nothing is sent, and
            // the sender hears the service's word as the write's own answer would say it.
            if (gone && request.success)
                request.success(BXRecordGone::kApiStatus, failure, BXData());
            else if (request.httpFailure)
                request.httpFailure(failure);
            return;
        }
        if (!heldBack(rel, params, href, idKey, request.httpFailure))
            go(action, params, files, request);
    });
}

QString heldNote(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXHeldWrites::keptHere(rel))
        return BXHeldWrites::keptNote(rel, params);
    takeInOthers();
    if (unknowns().isEmpty() || BXWrites::effectOf(rel) != BXWrites::Effect::Changes)
        return {};
    for (const Toggled &t : toggledBy(rel, params, href, idKey))
        if (BXUnknownWrites::isUnknown(t.kind, t.id, t.special, t.field))
            return BXUnknownWrites::outcomeText(rel);
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        if (std::any_of(unknowns().begin(), unknowns().end(), [&](const Unknown &u) { return same(u, o); }))
            return BXUnknownWrites::outcomeText(rel);
    return {};
}

bool undecidable(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXHeldWrites::keptWithWhatWasSent(rel))
        return !BXHeldWrites::keptNote(rel, params).isEmpty();
    if (BXHeldWrites::keptHere(rel) || BXWrites::effectOf(rel) != BXWrites::Effect::Changes)
        return false;
    const QList<Outcome> outcomes = outcomesOf(rel, params, href, idKey);
    return std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) {
        return o.field == kCreated && std::any_of(unknowns().begin(), unknowns().end(), [&o](const Unknown &u) { return same(u, o) && u.undecided; });
    });
}

void sendAnyway(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (!undecidable(rel, params, href, idKey))
        return;
    if (BXHeldWrites::keptWithWhatWasSent(rel)) {
        // As if its answer had come: its kept row goes.
        BXHeldWrites::answered(rel, params);
        keepHeldRows(rel, params);
        return;
    }
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        for (qsizetype i = unknowns().size() - 1; i >= 0; --i)
            if (same(unknowns().at(i), o) && unknowns().at(i).undecided)
                settle(i, false);
}

}

namespace BXUnknownWrites {

bool holdsBack(const QString &rel, const BXParamDic &params, const QString &href, const QString &idKey)
{
    if (BXOutbox::heldNote(rel, params, href, idKey).isEmpty())
        return false;
    askAgainFor(rel, params, href, idKey);
    return true;
}

std::optional<std::pair<BXActionPtr, BXParamDic>> listToSettle(const QString &rel, const BXParamDic &params,
                                                               const QString &href, const QString &idKey)
{
    if (!outcomeUnknown(rel, params, href, idKey))
        return std::nullopt;
    for (const Outcome &o : outcomesOf(rel, params, href, idKey))
        if (o.field == kCreated)
            if (const std::optional<ListRead> first = firstPageOf(o))
                return std::make_pair(first->action, first->params);
    return std::nullopt;
}

}
