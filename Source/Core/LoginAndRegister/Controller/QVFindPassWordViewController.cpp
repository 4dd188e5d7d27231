/*
 * Password-recovery screen built on the SMS-code base, with code type "2" and a countdown that
 * leaves the button's selected state alone. viewDidLoad builds the card and wires the countdown to
 * the code button, and viewHasBeenLoad adds the back button and rounds the corners. The confirm
 * tap checks all four fields, disables itself and sends the code, the mobile number and the new
 * password. A success answer leaves the screen. A refusal stops the countdown as well, and every
 * answer or failure enables the button again.
 */
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeCountdown.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

#include <QLineEdit>

QVFindPassWordViewController::QVFindPassWordViewController(QObject *parent)
    : BXSmsCodeViewController(QStringLiteral("2"), false, parent)
{
}

void QVFindPassWordViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    setTitle(QStringLiteral("找回密码"));
    setNaviBarTitle(QStringLiteral("找回密码"));
    const double w = UI::screenWidth();
    // The card spans x 20 to w-20, and its fields are 44 tall at 45-point steps (0, 45, 90, 135).
    // For w = 375, the code field is 220 wide (10 to 230) and the 83-wide code button sits at 247
    // to 330, which is 5 inside the card's right edge.
    mainView_ = new UIView(QRectF(20, 84, w - 40, 225), view());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    mainView_->setBackgroundColor(Qt::white);
    const double fw = w - 60;
    mobileTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("mobileTextField_"),
                                                 QStringLiteral("手机号码"), QRectF(10, 0, fw, 44));
    signTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("signTextField_"), QStringLiteral("验证码"),
                                               QRectF(10, 45, fw - 95, 44));
    getSignBtn_ = BXAccountViews::button(mainView_, QStringLiteral("getSignBtn_"), QStringLiteral("获取验证码"),
                                         QRectF(w - 40 - 88, 45, 83, 44), QColor(), QColor(255, 84, 84));
    newPassWordTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("newPassWordTextField_"),
                                                      QStringLiteral("新密码(6-16位)"), QRectF(10, 90, fw, 44), true);
    makeSureTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("makeSureTextField_"),
                                                   QStringLiteral("确认新密码"), QRectF(10, 135, fw, 44), true);
    // The confirm button sits on the root view, not the card, at y 330, below the card, which ends
    // at 84 + 225 = 309.
    nextStepBtn_ = BXAccountViews::button(view(), QStringLiteral("nextStepBtn_"), QStringLiteral("确定"),
                                          QRectF(20, 330, w - 40, 44), QColor(255, 70, 70));
    // The countdown needs the button before the first tap so it can disable and retitle it.
    timer->setButton(getSignBtn_);
    getSignBtn_->addAction([this]() { onClickGetSign(); });
    nextStepBtn_->addAction([this]() { onClickNextStep(); });
}

void QVFindPassWordViewController::viewHasBeenLoad()
{
    QPointer<QVFindPassWordViewController> self(this);
    // The back button's action holds only a QPointer, so a tap after the screen is freed does
    // nothing.
    setNaviBarLeftBtn(nullptr, BXAccountViews::backButton([self]() {
        if (self)
            self->BXleftNavButtonClicked();
    }));
    BXAccountViews::roundCorners(mainView_, 5);
    BXAccountViews::roundCorners(nextStepBtn_, 5);
}

void QVFindPassWordViewController::resignFields()
{
    for (QLineEdit *f : {mobileTextField_.data(), signTextField_.data(), newPassWordTextField_.data(),
                         makeSureTextField_.data()})
        UIKeyboardWatcher::resignFirstResponder(f);
}

bool QVFindPassWordViewController::checkCode()
{
    // The code, the number and both password fields go to one check, which also shows its own
    // message through passesCheck.
    return passesCheck(BXAccountForm::recoveryCheck(signTextField_->text(), mobileTextField_->text(),
                                                     newPassWordTextField_->text(), makeSureTextField_->text()));
}

void QVFindPassWordViewController::onClickNextStep()
{
    BXLog(QStringLiteral("验证"));
    if (!checkCode())
        return;
    // The button stays disabled until one of the three callbacks enables it, so one tap sends one
    // request.
    nextStepBtn_->setEnabled(false);
    UIKeyboardWatcher::resignFirstResponder(mobileTextField_);
    UIKeyboardWatcher::resignFirstResponder(signTextField_);
    BXAccountReply::noteGone(this);
    showLoadingClearcolorWithTitle(QStringLiteral("修改中..."), QString());
    BXParamDic params;
    params.insert(QStringLiteral("code"), signTextField_->text());
    params.insert(QStringLiteral("mobile"), mobileTextField_->text());
    params.insert(QStringLiteral("password"), newPassWordTextField_->text());
    QPointer<QVFindPassWordViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiAccountForgetPassword(
        launchAction(QStringLiteral("account.forget_password")), params, BXParamDic(),
        [self](int apiStatus, const QString &info, const BXData &) {
            if (!self)
                return;
            self->nextStepBtn_->setEnabled(true);
            self->removLoadingMessage();
            // Status 1: any message is shown, then the screen pops back to the login form.
            if (apiStatus == 1) {
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
                self->BXleftNavButtonClicked();
                return;
            }
            // A refusal also stops the countdown, so a new code can be asked for at once.
            self->releaseTimer();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self](int, const QString &info) {
            // A failure enables the button again but leaves the countdown running.
            if (!self)
                return;
            self->nextStepBtn_->setEnabled(true);
            self->removLoadingMessage();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        // No answer: the password may have been set. Sent again it sets the same one, so the form
        // stays as typed and offered.
        BXAccountReply::failedOrNoted(
            this,
            [self](bool) { self->nextStepBtn_->setEnabled(true); },
            QStringLiteral("网络加载失败")));
}

QList<QWidget *> QVFindPassWordViewController::formViews() const
{
    // The card and the confirm button are the only views this screen gives as its form.
    return {mainView_.data(), nextStepBtn_.data()};
}
