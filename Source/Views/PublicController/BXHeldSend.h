#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class BXAskWhileUnknown;
class BXCustomViewController;

// A form's control whose write the request road may hold back (an identical earlier write's outcome
// is unknown: BXHeldWrites). Whenever the form changes (its screen calls update()), the screen shows
// again, or an outcome becomes unknown or known, it asks the road whether the write the form would
// send now is held: held, the road's sentence takes its own room at the top of the form
// (BXshowOutcomeNote) and `drawn(true)` has the screen draw the control off; else the note goes and
// `drawn(false)`. So every form and every new instance of it that would send the same write says so
// and sends nothing, and one that would send another write is offered it. While the write is held and
// the screen shows, it asks the read that can settle it (the account read for an account write, a new
// record's list read as far as it settles it: BXSettleWalk) on BXAskWhileUnknown's schedule. When the write the form holds stops being held though the
// form did not change, the service has said: `settled` runs (the screen closes as after the answer
// when the service holds what was sent).
class BXHeldSend : public QObject
{
public:
    struct Write {
        QString rel;
        BXParamDic params;
        QString href;
        QString idKey;
    };
    // `write`: what the control would send now (none: nothing, and nothing is held).
    BXHeldSend(BXCustomViewController *screen, std::function<std::optional<Write>()> write, std::function<void(bool held)> drawn);
    ~BXHeldSend() override;
    void setSettled(std::function<void()> settled) { m_settled = std::move(settled); }
    // A held write that nothing the service shows can settle (BXOutbox::undecidable) is offered to be
    // sent all the same: the note's choice "仍要发送", confirmed in an alert, lets it go and then
    // runs `send` (the form's own send), so the user's explicit word is what sends it again.
    void setSendAgain(std::function<void()> send) { m_sendAgain = std::move(send); }
    static QString sendAgainText();
    // The form changed: whether its write is held now.
    bool update();
    bool held() const { return !m_note.isEmpty(); }
    QString note() const { return m_note; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refresh(bool formChanged);
    void later();
    bool shows() const;
    void askNow();
    void askToSendAgain();
    void sendAgain();

    QPointer<BXCustomViewController> m_screen;
    std::function<std::optional<Write>()> m_write;
    std::function<void(bool)> m_drawn;
    std::function<void()> m_settled;
    std::function<void()> m_sendAgain;
    BXAskWhileUnknown *m_asks = nullptr;
    QObject *m_asker = nullptr;
    std::optional<Write> m_last;
    QString m_note;
    bool m_pending = false;
};

// A sheet of choices (the collect picker, the 投稿 sheet) says in its own band whether its write is
// held (BXOutcomeNote::showInSheet). While it is open and its write held, this asks the list that
// settles it on BXAskWhileUnknown's schedule, quietly (BXSettleWalk), and where nothing can settle it
// adds the choice to the band: confirmed, the write is let go and `sendAgain` (the sheet's own send)
// runs.
class BXHeldSheet : public QObject
{
public:
    BXHeldSheet(QObject *parent, std::function<std::optional<BXHeldSend::Write>()> write, std::function<bool()> open,
                std::function<void()> sendAgain);
    // The sheet's note was drawn again (or the sheet opened or closed).
    void update(QWidget *sheet);

private:
    std::function<std::optional<BXHeldSend::Write>()> m_write;
    std::function<bool()> m_open;
    std::function<void()> m_sendAgain;
    BXAskWhileUnknown *m_asks = nullptr;
    QObject *m_asker = nullptr;
};

// The sentence of a write whose outcome is unknown, in its own room at the top of the screen's form
// (BXOutcomeNote over the views BXCustomViewController::formViews names); hidden, the form is whole
// again. The sentence the screen shows, empty when none.
void BXshowOutcomeNote(BXCustomViewController *screen, const QString &text);
void BXhideOutcomeNote(BXCustomViewController *screen);
QString BXoutcomeNoteOf(BXCustomViewController *screen);
