#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeCountdown.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"

BXSmsCodeCountdown::BXSmsCodeCountdown(QObject *owner, bool clearsSelection)
    : QObject(owner)
    , m_clearsSelection(clearsSelection)
{
}

void BXSmsCodeCountdown::start()
{
    if (m_ticket)
        return;
    if (m_button)
        UI::setUserInteractionEnabled(m_button, false);
    m_totalTime = 61;
    m_ticket = Scheduler::instance().every(1.0, this, [this]() { loadtime(); });
}

void BXSmsCodeCountdown::loadtime()
{
    --m_totalTime;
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
    if (!m_ticket)
        return;
    if (m_button) {
        if (m_clearsSelection)
            m_button->setSelected(false);
        m_button->setTitle(QStringLiteral("获取验证码"));
        UI::setUserInteractionEnabled(m_button, true);
    }
    Scheduler::instance().cancel(m_ticket);
    m_ticket = 0;
}
