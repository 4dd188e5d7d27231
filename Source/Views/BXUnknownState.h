#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "BaseLib/BXModel/BXModel.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QTimer>
#include <functional>

class QWidget;

// How a shown record's state waits while its last write's outcome is unknown (BXUnknownWrites).
namespace BXChanges {
// Whether the state a control draws from `record` (its like, subscription, follow, an article's marks)
// is one whose last write got no answer; `held`: also the records it holds.
bool stateUnknown(const BXModelPtr &record, bool held = false);
bool stateUnknown(const BXModelList &records);
// Whether a read's answer brought the record a screen asked for: `record` (parsed as the kind the
// screen shows) is there, of id `id` (any id when 0), and each state field it carries is of its type.
// Any other answer is a failed read: nothing of it is drawn, and an unknown state stays unknown.
bool isAskedRecord(const BXModelPtr &record, qint64 id);
// The id a read of one record names as it goes out with `params` (the action's id parameter, in
// `params` or in its href's query): the record the screen that sends it was opened for, the only
// one its answer may bring and its controls may write to. 0 when the read names none.
qint64 askedId(const BXActionPtr &action, const BXParamDic &params);
qint64 askedId(const BXActionPtr &action, const QVariantMap &params);
// A list's rows came again from reads asked from write `asked` on: each record of `before` whose
// deletion got no answer is settled as kept when `now` still holds it, as gone when it does not and
// `whole` (every page came).
void settleDeletions(const BXModelList &before, const BXModelList &now, bool whole, quint64 asked);
// Draws a state control as waiting for the service (faded, its state not to be read as known), or
// as it is. A tap on a waiting control still goes: the request road asks instead of writing.
void showWaiting(QWidget *control, bool waiting);
// The same, saying why: while `note` (the sentence of the write whose answer never came, from
// waitingNote) is not empty the control waits and the sentence shows beside it, under it or over
// it, until the service says; in a list's row the row says it instead (showRowWaiting).
void showWaiting(QWidget *control, const QString &note);
// The sentence of the write of `record` (`held`: or of a record it holds; any of `records`) whose
// answer never came, empty when every state it shows is known.
QString waitingNote(const BXModelPtr &record, bool held = false);
QString waitingNote(const BXModelList &records);
// Whether a list's row shows a record (its own, or one it wraps) whose deletion got no answer: the
// row stays until the service says, drawn waiting.
bool rowWaits(const BXModelPtr &row);
// What a list's row says while a write of its record (its own, or one it wraps) is unknown: the
// deletion's sentence, else that of a state it shows; empty when nothing of it is unknown.
QString rowNote(const BXModelPtr &row);
// Draws a row as waiting for the service (a light veil, property "stateUnknown"), or as it is, and
// says `note` in a small pill at its right edge, below its title and clear of its texts (the veil
// alone says "确认中").
// Neither veil nor pill takes input: the row's menu and taps go on as on any row.
void showRowWaiting(QWidget *row, bool waiting, const QString &note = QString());
// The room a list gives a row under its texts for what it says while it waits (as showRowWaiting
// says it), where its texts leave no place for it: `row` is laid out as it draws its record at its
// own height; 0 where a place is clear. The row takes it (its property "noteRoom", set as the list
// hands it out) as a line of its own at its bottom, its ground and rule below it.
double noteRoom(const QWidget *row, bool waiting, const QString &note);
// Whether a waiting note shown in `view` (a row's, a control's, a form's or a sheet's band) says `text`.
bool notesSay(const QWidget *view, const QString &text);
}

// Asks the service again while something shown has a state whose last write got no answer (a read
// that could not settle it was refused, held past its deadline or dropped): after 2 s, then after
// pauses that double up to half a minute, until `waiting` says nothing is unknown any more.
// A pause that would end from half its length to a second past another schedule's ask ends with
// it, so schedules started apart join at the first chance and ask at one moment from then on; and a
// schedule that asks takes every other due within that second along, so the reads they ask at that
// moment go out as one. Its timer is the child "_bx_ask_while_unknown".
class BXAskWhileUnknown : public QObject
{
public:
    BXAskWhileUnknown(QObject *parent, std::function<bool()> waiting, std::function<void()> ask);
    ~BXAskWhileUnknown() override;
    // Starts the pauses unless they run, or ends them once nothing waits.
    void update();

    // How close two asks are to be one.
    static constexpr int kTogetherMs = 1000;

private:
    void wait();
    void askTogether();
    std::function<bool()> m_waiting;
    std::function<void()> m_ask;
    QTimer m_timer{this};
    int m_pauseMs = 0;
};
