/*
 * Drives the SMS-code button's countdown and the code request that starts it. start disables the
 * button and arms a repeating one-second scheduler ticket, and each tick calls loadtime, which
 * lowers the count and retitles the button. When the count reaches zero, loadtime restores the
 * button and calls releaseTimer. requestCode starts the countdown before asking the service, and a
 * refused or failed answer stops it early. The ticket is the shared state: non-zero means
 * counting, and zero means the button is idle and usable.
 */
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeCountdown.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/Scheduler.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"

BXSmsCodeCountdown::BXSmsCodeCountdown(QObject *owner, bool clearsSelection)
    : QObject(owner)
    , m_clearsSelection(clearsSelection)
{
}

void BXSmsCodeCountdown::start()
{
    // A second start while counting does nothing, so repeated taps neither reset the count nor arm
    // a second ticket.
    if (m_ticket)
        return;
    if (m_button)
        UI::setUserInteractionEnabled(m_button, false);
    // 61 makes the first tick, one second later, show "60秒". Tick 61 brings the count to 0 and
    // ends the countdown.
    m_totalTime = 61;
    m_ticket = Scheduler::instance().every(1.0, this, [this]() { loadtime(); });
}

void BXSmsCodeCountdown::loadtime()
{
    --m_totalTime;
    // The button is restored before the ticket is cancelled, so it is usable again even though
    // releaseTimer checks the ticket first.
    if (m_totalTime <= 0) {
        if (m_button) {
            m_button->setTitle(QStringLiteral("获取验证码"));
            if (m_clearsSelection)
                m_button->setSelected(false);
        }
        releaseTimer();
        if (m_button)
            UI::setUserInteractionEnabled(m_button, true);
        return;
    }
    if (m_button) {
        m_button->setSelected(true);
        m_button->setTitle(QString::asprintf("%d秒", m_totalTime));
    }
}

void BXSmsCodeCountdown::releaseTimer()
{
    // With no ticket this returns at once and leaves the button as it is, so a late failure answer
    // after the countdown ended changes nothing.
    if (!m_ticket)
        return;
    if (m_button) {
        if (m_clearsSelection)
            m_button->setSelected(false);
        m_button->setTitle(QStringLiteral("获取验证码"));
        UI::setUserInteractionEnabled(m_button, true);
    }
    Scheduler::instance().cancel(m_ticket);
    // Zeroing the ticket makes isRunning false and lets start arm a new countdown.
    m_ticket = 0;
}

void BXSmsCodeCountdown::requestCode(BXCustomViewController *screen, const BXActionPtr &action, const QString &mobile,
                                     const QString &type)
{
    // Starting first disables the button while the request is in flight, so a second tap cannot
    // send a second request.
    start();
    BXParamDic params;
    params.insert(QStringLiteral("mobile"), mobile);
    params.insert(QStringLiteral("type"), type);
    // The callbacks can arrive after the countdown or the screen is freed; the QPointers let them
    // notice and drop out.
    QPointer<BXSmsCodeCountdown> self(this);
    QPointer<BXCustomViewController> host(screen);
    auto show = [host](const QString &text) {
        if (host && !text.isEmpty())
            host->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiAccountGetCode(
        action, params, BXParamDic(),
        [self, show](int apiStatus, const QString &info, const BXData &) {
            if (!self)
                return;
            BXLog(info);
            // Status 1 means the code was sent and the countdown runs on. Any other answer stops
            // it so the user can ask again at once.
            if (apiStatus != 1)
                self->releaseTimer();
            show(info);
        },
        [self, show](int, const QString &info) {
            if (!self)
                return;
            self->releaseTimer();
            show(info);
        },
        [self, show](const QString &text) {
            if (!self)
                return;
            // No answer: the code may be on its way. The countdown runs on, as after a code sent.
            if (BXUnknownWrites::isOutcomeText(text)) {
                show(text);
                return;
            }
            // Any other text stops the countdown. Only the outbox's not-kept text is shown as it
            // is; other non-empty texts become "网络加载失败", and an empty text shows nothing.
            self->releaseTimer();
            if (!text.isEmpty())
                show(text == OutboxStore::notKeptText() ? text : QStringLiteral("网络加载失败"));
        });
}
