/*
 * Keeps a screen's form, or a sheet's, in step with whether the write it would send is held in the
 * outbox with an unknown outcome. BXHeldSend listens for outcome, account and account-change
 * notices and folds them through later() into one queued refresh. refresh shows or hides the
 * outcome note, offers "send anyway" when the write is undecidable, reports the held state through
 * the drawn callback and drives the quiet asks. BXHeldSheet does the same asking and offering for
 * a sheet, and the alerts and note helpers at the end serve both.
 */
#include "Source/Views/PublicController/BXHeldSend.h"
#include "Source/Views/PublicController/BXSendAgain.h"

#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "BaseLib/Service/requestTools/BXSettleWalk.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/UI/UIAlertView.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QEvent>

namespace {
// Two writes match when both are absent, or when both are present with equal rel, params, href and
// idKey. refresh uses this so that a note clearing for a different write is not taken as the old
// write settling.
bool sameWrite(const std::optional<BXHeldSend::Write> &a, const std::optional<BXHeldSend::Write> &b)
{
    return a.has_value() == b.has_value()
           && (!a || (a->rel == b->rel && a->params == b->params && a->href == b->href && a->idKey == b->idKey));
}
}

BXHeldSend::BXHeldSend(BXCustomViewController *screen, std::function<std::optional<Write>()> write,
                       std::function<void(bool held)> drawn)
    : QObject(screen)
    , m_screen(screen)
    , m_write(std::move(write))
    , m_drawn(std::move(drawn))
{
    // An outcome became unknown or known, whichever screen's read or write it was.
    BXUnknownWrites::observe(this, [this](const BXChange &, bool) { later(); });
    NotificationCenter &centre = NotificationCenter::defaultCenter();
    // Both the ask-account notice and the account-settled notice only schedule a refresh, because
    // the held state is always read again from the outbox.
    for (const QString &notice : {BXCDataHelper::kAskAccountNotice, BXAccountSession::kAccountSettledNotice})
        centre.addObserver(this, notice, [this](const QVariant &, const QVariantMap &) { later(); });
    BXChanges::observe(this, {BXChangeKind::Account}, [this](const BXChange &) { later(); });
    // Its reads are its own, and quiet: nobody asked for them.
    m_asker = new QObject(this);
    BXReads::setAsksQuietly(m_asker, true);
    // The ask runs only while the screen is visible, so a hidden screen never queries the service.
    // eventFilter asks again when the screen is shown.
    m_asks = new BXAskWhileUnknown(this, [this] { return held(); }, [this] {
        if (shows())
            askNow();
    });
    // The start's own asks stand down while this screen asks for the account.
    BXAccountSession::asksWhileShown(this, [this] { return held() && m_last && BXCDataHelper::isAccountWrite(m_last->rel) && shows(); });
}

BXHeldSend::~BXHeldSend() = default;

bool BXHeldSend::shows() const
{
    return m_screen && m_screen->isVisible();
}

bool BXHeldSend::eventFilter(QObject *, QEvent *event)
{
    // Shown again: the write may have settled or become unknown meanwhile, and the service is asked.
    if (event->type() == QEvent::Show) {
        later();
        if (held())
            askNow();
    }
    // Returning false lets every event, Show included, go on to the view.
    return false;
}

void BXHeldSend::askNow()
{
    if (!m_last)
        return;
    // Account writes settle through the account session. Its callback ignores the result and only
    // schedules a refresh, which reads the outcome back from the outbox.
    if (BXCDataHelper::isAccountWrite(m_last->rel)) {
        BXAccountSession::settleWithService([self = QPointer<BXHeldSend>(this)](bool) {
            if (self)
                self->later();
        });
    } else {
        // A new record's list, read as far as it settles the write.
        const BXReads::OwnerScope asking(m_asker);
        // The walk's reads are made under m_asker, which the constructor marked as asking quietly.
        BXSettleWalk::ask(m_last->rel, m_last->params, m_last->href, m_last->idKey);
    }
}

void BXHeldSend::later()
{
    // Coalesces notices: any number of them before the queued call runs give a single
    // refresh(false). The flag is cleared before refresh runs, so a notice raised during the
    // refresh schedules another one.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this, [this] {
            m_pending = false;
            refresh(false);
        },
        Qt::QueuedConnection);
}

bool BXHeldSend::update()
{
    return refresh(true);
}

bool BXHeldSend::refresh(bool formChanged)
{
    if (!m_screen)
        return false;
    // The property marks the view so repeated refreshes install the filter only once. Before the
    // view is loaded nothing is installed, and a later refresh does it.
    if (m_screen->isViewLoaded() && !m_screen->view()->property("_bx_held_watch").toBool()) {
        m_screen->view()->setProperty("_bx_held_watch", true);
        m_screen->view()->installEventFilter(this);
    }
    // With no write callback, or no write to send, the note is empty and the screen counts as not
    // held.
    const std::optional<Write> write = m_write ? m_write() : std::nullopt;
    const QString note = write ? BXOutbox::heldNote(write->rel, write->params, write->href, write->idKey) : QString();
    const bool wasHeld = held();
    // Example: write W was held, a notice arrives, the note for W is now empty, the form is
    // unchanged and W is still the write, so settled is true and m_settled runs. An edit (update
    // passes true) or a different write is never reported as settled.
    const bool settled = wasHeld && note.isEmpty() && !formChanged && sameWrite(write, m_last);
    // The note is shown or hidden only when its text changes, so repeated refreshes do not redraw
    // it.
    const bool changed = note != m_note;
    m_last = write;
    m_note = note;
    if (changed) {
        if (note.isEmpty())
            BXhideOutcomeNote(m_screen);
        else
            BXshowOutcomeNote(m_screen, note);
    }
    // Nothing the service shows can settle it: the user may send it all the same.
    if (!note.isEmpty() && m_screen->isViewLoaded()) {
        const bool undecided = BXOutbox::undecidable(write->rel, write->params, write->href, write->idKey);
        // When the service can still settle the write, empty texts are passed in place of the
        // wording and the button label.
        BXOutcomeNote::offer(m_screen->view(), undecided ? QStringLiteral("无法确认是否已送达") : QString(),
                             undecided ? sendAgainText() : QString(), [this] { askToSendAgain(); });
    }
    if (m_drawn)
        m_drawn(held());
    // The asks follow the new held state, so they stop once nothing is held.
    m_asks->update();
    if (settled && m_settled)
        m_settled();
    return held();
}

QString BXHeldSend::sendAgainText()
{
    return QStringLiteral("仍要发送");
}

void BXconfirmSendAgain(std::function<void()> confirmed)
{
    auto *alert = new UIAlertView(QStringLiteral("无法确认结果"),
                                  QStringLiteral("无法确认上次是否已经送达，再次发送可能会重复。"), nullptr,
                                  QStringLiteral("取消"), {BXHeldSend::sendAgainText()});
    // A second copy may follow: Enter does not send it.
    alert->setSafeDefault(true);
    // The cancel button is index 0 and the single other button is index 1, so only the send-again
    // button confirms.
    showWithCompletionHandler(alert, [confirmed = std::move(confirmed)](int index) {
        if (index == 1 && confirmed)
            confirmed();
    });
}

QString BXfullStoreText()
{
    // %1 is the outbox's row bound.
    return QStringLiteral("本机已存有%1条不知是否送达的操作，无法再保存。仍要发送这一条吗？").arg(OutboxStore::kMaxRows);
}

void BXconfirmPastTheBound(std::function<void(bool send)> chosen)
{
    auto *alert = new UIAlertView(QStringLiteral("无法确认结果"), BXfullStoreText(), nullptr, QStringLiteral("取消"),
                                  {BXHeldSend::sendAgainText()});
    // chosen is called for either button, with true only for the send button.
    showWithCompletionHandler(alert, [chosen = std::move(chosen)](int index) {
        if (chosen)
            chosen(index == 1);
    });
}

void BXaskWhenTheStoreIsFull()
{
    // From here on, whenever the outbox is full, the choice is put to the user through this alert.
    // The text the outbox passes is ignored in favour of BXfullStoreText.
    BXOutbox::setFullChoice([](const QString &, std::function<void(bool)> answer) { BXconfirmPastTheBound(std::move(answer)); });
}

void BXHeldSend::askToSendAgain()
{
    // The alert can outlive this object, so the confirmation reaches sendAgain only while the
    // object still exists.
    QPointer<BXHeldSend> self(this);
    BXconfirmSendAgain([self] {
        if (self)
            self->sendAgain();
    });
}

void BXHeldSend::sendAgain()
{
    // What the form would send now, if it is still the write nothing can settle.
    const std::optional<Write> write = m_write ? m_write() : std::nullopt;
    // The write is read again at confirmation time, because the form or the outbox may have
    // changed while the alert was open. It is sent only if it is still undecidable.
    const bool letGo = write && BXOutbox::undecidable(write->rel, write->params, write->href, write->idKey);
    if (letGo)
        BXOutbox::sendAnyway(write->rel, write->params, write->href, write->idKey);
    // refresh(true) counts this as a form change, so the cleared note is not reported as settled.
    // m_sendAgain runs only when the write was let go and nothing is held any more.
    if (!refresh(true) && letGo && m_sendAgain)
        m_sendAgain();
}

BXHeldSheet::BXHeldSheet(QObject *parent, std::function<std::optional<BXHeldSend::Write>()> write,
                         std::function<bool()> open, std::function<void()> sendAgain)
    : QObject(parent)
    , m_write(std::move(write))
    , m_open(std::move(open))
    , m_sendAgain(std::move(sendAgain))
{
    m_asker = new QObject(this);
    BXReads::setAsksQuietly(m_asker, true);
    auto heldAndOpen = [this]() -> std::optional<BXHeldSend::Write> {
        // m_open is checked first, so a closed sheet neither reads its write nor asks.
        const std::optional<BXHeldSend::Write> w = m_open && m_open() && m_write ? m_write() : std::nullopt;
        if (!w || BXOutbox::heldNote(w->rel, w->params, w->href, w->idKey).isEmpty())
            return std::nullopt;
        return w;
    };
    m_asks = new BXAskWhileUnknown(this, [heldAndOpen] { return heldAndOpen().has_value(); }, [this, heldAndOpen] {
        if (const std::optional<BXHeldSend::Write> w = heldAndOpen()) {
            const BXReads::OwnerScope asking(m_asker);
            BXSettleWalk::ask(w->rel, w->params, w->href, w->idKey);
        }
    });
}

void BXHeldSheet::update(QWidget *sheet)
{
    // The asks are updated before the offer, so a sheet that has just opened or closed starts or
    // stops asking at once.
    m_asks->update();
    const std::optional<BXHeldSend::Write> w = m_write ? m_write() : std::nullopt;
    const bool undecided = w && BXOutbox::undecidable(w->rel, w->params, w->href, w->idKey);
    QPointer<BXHeldSheet> self(this);
    BXOutcomeNote::offer(sheet, undecided ? QStringLiteral("无法确认是否已送达") : QString(),
                         undecided ? BXHeldSend::sendAgainText() : QString(), [self] {
                             BXconfirmSendAgain([self] {
                                 // If the sheet object is gone, now is empty and the lambda
                                 // returns, so the self dereferences below run only while it
                                 // lives.
                                 const std::optional<BXHeldSend::Write> now = self && self->m_write ? self->m_write() : std::nullopt;
                                 if (!now || !BXOutbox::undecidable(now->rel, now->params, now->href, now->idKey))
                                     return;
                                 BXOutbox::sendAnyway(now->rel, now->params, now->href, now->idKey);
                                 if (self->m_sendAgain)
                                     self->m_sendAgain();
                             });
                         });
}

void BXshowOutcomeNote(BXCustomViewController *screen, const QString &text)
{
    // Does nothing until the view is loaded. The note is placed below the bar, and the screen's
    // form views make room for it.
    if (screen && screen->isViewLoaded())
        BXOutcomeNote::show(screen->view(), text, screen->formViews(), screen->GetviewNaviBarHeight());
}

void BXhideOutcomeNote(BXCustomViewController *screen)
{
    if (screen && screen->isViewLoaded())
        BXOutcomeNote::hide(screen->view());
}

QString BXoutcomeNoteOf(BXCustomViewController *screen)
{
    // Gives the note's current text, or an empty string when there is no screen or its view is not
    // loaded.
    return screen && screen->isViewLoaded() ? BXOutcomeNote::said(screen->view()) : QString();
}
