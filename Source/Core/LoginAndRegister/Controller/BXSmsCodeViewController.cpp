/*
 * Shared base for the SMS-code screens. It owns the countdown, parented to the screen, and
 * forwards its timer calls to it. A tap on the code button checks the mobile field and hands the
 * number and the screen's code type to the countdown's request. Subclasses must fill the field
 * members and call setButton when they load their view, before any tap arrives.
 */
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeCountdown.h"

#include <QLineEdit>

BXSmsCodeViewController::BXSmsCodeViewController(const QString &codeType, bool clearsSelection, QObject *parent)
    : BXCustomViewController(parent)
    , m_codeType(codeType)
{
    timer = new BXSmsCodeCountdown(this, clearsSelection);
}

BXActionPtr BXSmsCodeViewController::launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}

void BXSmsCodeViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    // Leaving the screen stops the countdown and restores the button, so no ticket keeps firing
    // for a hidden screen.
    releaseTimer();
}

int BXSmsCodeViewController::totalTime() const
{
    return timer->totalTime();
}

bool BXSmsCodeViewController::isCounting() const
{
    return timer->isRunning();
}

bool BXSmsCodeViewController::checkMobile()
{
    return passesCheck(BXAccountForm::mobileCheck(mobileTextField_->text()));
}

void BXSmsCodeViewController::loadtime()
{
    timer->loadtime();
}

void BXSmsCodeViewController::releaseTimer()
{
    timer->releaseTimer();
}

void BXSmsCodeViewController::onClickGetSign()
{
    BXLog(QStringLiteral("获取验证码"));
    // When the number fails the check, no request is sent and the countdown stays idle.
    if (!checkMobile())
        return;
    timer->requestCode(this, launchAction(QStringLiteral("account.get_code")), mobileTextField_->text(), m_codeType);
}
