/*
 * Drives the registration form: it lays out a 320-point design scaled to the screen, validates the
 * fields, and sends account.register. When an earlier registration never got an answer, a
 * BXHeldSend keyed on the mobile number blocks re-sending. The form reopens with that number, and
 * it leaves once the service's account read reports a signed-in account. m_sending and m_drawnHeld
 * together decide whether the register button is enabled, while textFieldDidChange only recolours
 * it. The success reply stores the new account before checking that the screen still exists.
 */
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"

#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeCountdown.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"


#include <QLineEdit>

BXRegisterViewController::BXRegisterViewController(QObject *parent)
    : BXSmsCodeViewController(QStringLiteral("1"), true, parent)
{
}

void BXRegisterViewController::viewDidLoad()
{
    // Calls the grandparent's viewDidLoad directly, bypassing BXSmsCodeViewController's own.
    BXCustomViewController::viewDidLoad();
    BXAccountViews::loadImages();
    setTitle(QStringLiteral("注册"));
    setNaviBarTitle(QStringLiteral("注册"));
    QPointer<BXRegisterViewController> self(this);
    setNaviBarLeftBtn(nullptr, BXAccountViews::backButton([self]() {
        if (self)
            self->BXleftNavButtonClicked();
    }));

    // The form as the interface file drew it for a 320-point-wide screen.
    mainView_ = new UIView(view());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    contentView_ = new UIView(QRectF(30, 30, 260, 260), mainView_);
    contentView_->setObjectName(QStringLiteral("contentView_"));
    editView_ = new UIView(QRectF(0, 0, 260, 135), contentView_);
    editView_->setObjectName(QStringLiteral("editView_"));
    mobileTextField_ = BXAccountViews::textField(editView_, QStringLiteral("mobileTextField_"),
                                                 QStringLiteral("手机号码"), QRectF(10, 0, 240, 44));
    signTextField_ = BXAccountViews::textField(editView_, QStringLiteral("signTextField_"), QStringLiteral("验证码"),
                                               QRectF(10, 45, 150, 44));
    getSignBtn_ = BXAccountViews::button(editView_, QStringLiteral("getSignBtn_"), QStringLiteral("获取验证码"),
                                         QRectF(177, 45, 83, 44), QColor(), QColor(255, 84, 84));
    passwordTextField_ = BXAccountViews::textField(editView_, QStringLiteral("passwordTextField_"),
                                                   QStringLiteral("密码(6-16位)"), QRectF(10, 90, 240, 44), true);
    readBgView_ = new UIView(QRectF(10, 155, 250, 30), contentView_);
    readBgView_->setObjectName(QStringLiteral("readBgView_"));
    readIconImg_ = new UIImageView(readBgView_);
    readIconImg_->setObjectName(QStringLiteral("readIconImg_"));
    readIconImg_->setFrame(QRectF(0, 7, 16, 16));
    readBtn_ = BXAccountViews::button(readBgView_, QStringLiteral("readBtn_"), QString(), QRectF(0, 0, 110, 30));
    BXAccountViews::label(readBgView_, QStringLiteral("我已阅读并同意"), QRectF(22, 0, 100, 30), 12);
    agreementBtn_ = BXAccountViews::button(readBgView_, QStringLiteral("agreementBtn_"),
                                           QStringLiteral("《用户使用协议》"), QRectF(120, 0, 120, 30), QColor(),
                                           QColor(255, 84, 84));
    nextStepBtn_ = BXAccountViews::button(contentView_, QStringLiteral("nextStepBtn_"), QStringLiteral("注册"),
                                          QRectF(0, 205, 260, 44), QColor(195, 195, 195));
    info_label_1 = BXAccountViews::label(mainView_, QStringLiteral("已有微信账号？可直接"), QRectF(60, 0, 130, 20), 11);
    info_label_1->setObjectName(QStringLiteral("info_label_1"));
    info_login_label = BXAccountViews::label(mainView_, QStringLiteral("微信登录"), QRectF(190, 0, 60, 20), 11);
    info_login_label->setObjectName(QStringLiteral("info_login_label"));
    info_label_2 = BXAccountViews::label(mainView_, QStringLiteral("注册即表示同意用户使用协议"), QRectF(60, 0, 200, 20), 11);
    info_label_2->setObjectName(QStringLiteral("info_label_2"));
    // The countdown drives the get-code button, so it must be bound before the button is clicked.
    timer->setButton(getSignBtn_);

    getSignBtn_->addAction([this]() { onClickGetSign(); });
    readBtn_->addAction([this]() { onClickRead(); });
    agreementBtn_->addAction([this]() { onClickAgreement(); });
    nextStepBtn_->addAction([this]() { onClickNextStep(); });
    // All three fields re-run textFieldDidChange, so the button colour follows every edit.
    for (QLineEdit *f : {mobileTextField_.data(), signTextField_.data(), passwordTextField_.data()})
        connect(f, &QLineEdit::textChanged, this, [this]() { textFieldDidChange(); });
    // The box starts ticked.
    onClickRead();

}

QList<QWidget *> BXRegisterViewController::formViews() const
{
    // Only the outer view is reported; the other form views are all its descendants.
    return {mainView_.data()};
}

void BXRegisterViewController::viewHasBeenLoad()
{
    const double w = UI::screenWidth();
    const double h = UI::screenHeight();
    // Scale against the 320-point design. Example: a 375-point width gives s = 1.171875, so
    // contentView_ starts near x 35.2 and is about 304.7 wide.
    const double s = w / 320.0;

    mainView_->setFrame(QRectF(0, 64, w, h - 64));
    QRectF c = contentView_->frame();
    contentView_->setFrame(QRectF(30 * s, 30, w - 60 * s, c.height() * s));
    const double cw = contentView_->frame().width();
    QRectF e = editView_->frame();
    editView_->setFrame(QRectF(e.x(), e.y(), cw, e.height() * s));
    editView_->setBackgroundColor(Qt::white);
    BXAccountViews::roundCorners(editView_, 8);
    for (QLineEdit *f : {mobileTextField_.data(), passwordTextField_.data()}) {
        QRectF r = UI::frame(f);
        UI::setFrame(f, QRectF(r.x(), r.y() * s, r.width() * s, r.height() * s));
    }
    QRectF sf = UI::frame(signTextField_);
    // The code field ends 90 points short of the content width, leaving room for the code button
    // laid at its right edge.
    UI::setFrame(signTextField_, QRectF(sf.x(), sf.y() * s, cw - 90, sf.height() * s));
    QRectF gb = getSignBtn_->frame();
    getSignBtn_->setFrame(QRectF(cw - 83 * s, gb.y() * s, 83 * s, gb.height() * s));
    // The separator lines between the rows, and beside the code button.
    const QColor lineColor(0xdd, 0xdd, 0xdd);
    const QRectF lines[] = {QRectF(0, 44 * s, cw, 1), QRectF(0, 89 * s, cw, 1),
                            QRectF(getSignBtn_->frame().x() - 1, 45 * s + 8, 1, 44 * s - 16)};
    int n = 0;
    for (const QRectF &r : lines) {
        auto *line = new UIView(r, editView_);
        line->setObjectName(QStringLiteral("separatorLine%1").arg(++n));
        line->setBackgroundColor(lineColor);
        line->show();
        // Raised so the separators draw above the text fields they overlap.
        line->raise();
    }
    // Each block is placed 20 points below the previous block's bottom, so the order of these
    // frame updates matters.
    readBgView_->setFrame(QRectF(10, editView_->frame().bottom() + 20, cw - 10, readBgView_->frame().height()));
    QRectF nb = nextStepBtn_->frame();
    nextStepBtn_->setFrame(QRectF(nb.x(), readBgView_->frame().bottom() + 20, cw, nb.height() * s));
    BXAccountViews::roundCorners(nextStepBtn_, 5);

    const double below = contentView_->frame().bottom() + 60;
    QRectF l1 = info_label_1->geometry();
    UI::setFrame(info_label_1, QRectF(l1.x() * s, below, l1.width() * s, l1.height()));
    info_label_1->setTextColor(QColor(51, 51, 51));
    double k = 15;
    // The login label's leftward shift depends on screen height: 667 gives 9, up to 480 or exactly
    // 568 gives 0, and anything else gives 15.
    if (qFuzzyCompare(h, 667.0))
        k = 9;
    else if (h <= 480 || qFuzzyCompare(h, 568.0))
        k = 0;
    QRectF ll = info_login_label->geometry();
    UI::setFrame(info_login_label, QRectF(ll.x() * s - k, below, ll.width(), ll.height()));
    info_login_label->setTextColor(QColor(255, 84, 84));
    QRectF l2 = info_label_2->geometry();
    UI::setFrame(info_label_2, QRectF(l2.x() * s, UI::frame(info_label_1).bottom() + 10, l2.width() * s, l2.height()));
    info_label_2->setTextColor(QColor(154, 154, 154));

    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    const QJsonValue wx = lunch ? lunch->ios().value(QStringLiteral("wechat")) : QJsonValue();
    // Shown only when the launch's ios "wechat" value is a number or a string that reads as 1; any
    // other type, or no launch, hides it.
    const bool showWx = wx.isDouble() || wx.isString() ? BXValue(wx).longLongValue() == 1 : false;
    info_label_1->setHidden(!showWx);
    info_login_label->setHidden(!showWx);
    if (!showWx) {
        QRectF r = UI::frame(info_label_2);
        // With the upper line hidden, the agreement line moves up into its place.
        r.moveTop(below);
        UI::setFrame(info_label_2, r);
    }

    // A registration whose outcome is unknown: the form opens with the number it was sent with,
    // says so and does not send it again; another number is another registration.
    const QList<QVariantMap> sent = BXHeldWrites::unknownSent(QStringLiteral("account.register"));
    if (!sent.isEmpty())
        mobileTextField_->setText(sent.first().value(QStringLiteral("mobile")).toString());
    QPointer<BXRegisterViewController> self(this);
    m_held = new BXHeldSend(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            const BXActionPtr action = launchAction(QStringLiteral("account.register"));
            // No screen or no register action: there is no write to hold, and the form is not
            // blocked.
            if (!self || !action)
                return std::nullopt;
            BXParamDic params;
            params.insert(QStringLiteral("mobile"), self->mobileTextField_->text());
            // Only the mobile number identifies the write, so a different number counts as a new
            // registration.
            return BXHeldSend::Write{action->rel(), params, action->href(), action->params()};
        },
        [self](bool held) {
            // Acts only on a change, so repeated update calls with the same answer draw nothing.
            if (!self || held == self->m_drawnHeld)
                return;
            self->m_drawnHeld = held;
            // While a send is out, the button stays disabled; its reply re-enables it.
            if (!self->m_sending)
                self->nextStepBtn_->setEnabled(!held);
            self->textFieldDidChange();
        });
    // Another number is another registration.
    connect(mobileTextField_, &QLineEdit::textChanged, this, [this] {
        if (m_held)
            m_held->update();
    });
    // The service said, and the form still holds what was sent: signed in, it leaves as after a registration.
    m_held->setSettled([self] {
        const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        // Settled as signed in: leave as after a successful registration. A guest outcome keeps
        // the form open.
        if (self && account && account->active())
            self->leaveRegistered();
    });
    m_held->update();
}

void BXRegisterViewController::resignFields()
{
    for (QLineEdit *f : {mobileTextField_.data(), signTextField_.data(), passwordTextField_.data()})
        UIKeyboardWatcher::resignFirstResponder(f);
}

bool BXRegisterViewController::checkCode()
{
    // readBtn_'s selected state is the agreement tick that onClickRead toggles.
    return passesCheck(BXAccountForm::registerCheck(signTextField_->text(), mobileTextField_->text(),
                                                     readBtn_->isSelected(), passwordTextField_->text()));
}

void BXRegisterViewController::onClickNextStep()
{
    BXLog(QStringLiteral("下一步"));
    UIKeyboardWatcher::resignFirstResponder(mobileTextField_);
    UIKeyboardWatcher::resignFirstResponder(signTextField_);
    // A registration whose answer never came is not sent again until the service says.
    if (m_held && m_held->update())
        return;
    if (!checkCode())
        return;
    // Stops the code countdown before sending.
    releaseTimer();
    nextStepBtn_->setEnabled(false);
    m_sending = true;
    BXParamDic params;
    params.insert(QStringLiteral("mobile"), mobileTextField_->text());
    params.insert(QStringLiteral("code"), signTextField_->text());
    params.insert(QStringLiteral("password"), passwordTextField_->text());
    QPointer<BXRegisterViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiAccountRegister(
        launchAction(QStringLiteral("account.register")), params, BXParamDic(),
        [self](int apiStatus, const QString &info, const BXData &data) {
            const BXUserPtr user = data.as<BXUser>();
            // Counted as registered only with status 1 and a user whose id is at least 1.
            const bool registered = apiStatus == 1 && user && user->base_id().longLongValue() >= 1;
            // The new account is signed in on the service: keep it even when the screen is gone.
            if (registered) {
                BXCDataHelper *store = BXCDataHelper::sharedInstance();
                // The store is updated before the screen check, so the service-side sign-in is
                // kept even when the form closed meanwhile.
                store->saveCopyAccountInfo(user->toDictionary());
                if (ATAccountPtr account = store->account()) {
                    account->setLogin_type(1);
                    account->save();
                }
            }
            if (!self)
                return;
            self->m_sending = false;
            self->nextStepBtn_->setEnabled(true);
            if (registered) {
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
                self->leaveRegistered();
                return;
            }
            // A refused registration stays on the form, with the fields kept for another try.
            self->removLoadingMessage();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self](int, const QString &info) {
            if (!self)
                return;
            // A service failure also stops the countdown, so the code button is offered again.
            self->releaseTimer();
            self->m_sending = false;
            self->nextStepBtn_->setEnabled(true);
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        // No answer: the service's account read says whether the account was made and signed in.
        BXAccountReply::failedOrUnknown(
            this,
            [self] {
                if (!self)
                    return;
                self->m_sending = false;
                // After an unknown outcome the held write blocks sending, so the button is enabled
                // only when the write is not held.
                self->nextStepBtn_->setEnabled(!self->m_held->update());
            },
            QStringLiteral("网络加载失败")));
}

void BXRegisterViewController::leaveRegistered()
{
    // A screen opened meanwhile (a link) stays on top: only the form leaves, from beneath it.
    if (!BXisOnTop(this))
        BXcloseSelf(this);
    else
        BXleftNavToRootButtonClicked();
}

void BXRegisterViewController::onClickRead()
{
    BXLog(QStringLiteral("阅读"));
    readBtn_->setSelected(!readBtn_->isSelected());
    // The icon shows the state after the toggle.
    readIconImg_->setImage(UIImage::named(readBtn_->isSelected() ? QStringLiteral("选中") : QStringLiteral("选中框")));
}

void BXRegisterViewController::onClickAgreement()
{
    BXLog(QStringLiteral("用户使用协议》"));
    BXActionPtr action = launchAction(QStringLiteral("agreement"));
    // Without an agreement href there is nothing to open, so the click is ignored.
    if (!action || action->href().isEmpty())
        return;
    auto *page = new COActivityCenterController();
    page->setM_action(action);
    BXpushViewController(page);
}

void BXRegisterViewController::textFieldDidChange()
{
    // Drawn as offered only when it is: filled in, and no registration waiting for the service's word.
    const bool filled = !mobileTextField_->text().isEmpty() && !signTextField_->text().isEmpty() &&
                        !passwordTextField_->text().isEmpty() && !(m_held && m_held->held());
    UI::setBackgroundColor(nextStepBtn_, filled ? QColor(255, 84, 84) : QColor(156, 156, 156));
    nextStepBtn_->update();
}
