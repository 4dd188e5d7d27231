/*
 * Builds and submits a password change form. viewDidLoad paints the page white and sets the nav
 * bar title. viewHasBeenLoad then lays out three password fields, a confirm button and a keyboard
 * watcher inside a scroll view. Pressing the button runs onClickDone. It validates the three
 * entries and drops focus. If the screen's action is not yet known, it fetches it and retries.
 * Otherwise it posts the old and new password, and a status of 1 calls the left nav button
 * handler.
 */
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

#include <QLineEdit>

BXChangePassWordViewController::BXChangePassWordViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

void BXChangePassWordViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    BXAccountViews::setUpNaviBar(this, QStringLiteral("修改密码"));
}

void BXChangePassWordViewController::viewHasBeenLoad()
{
    const double w = UI::screenWidth();
    // 20 + 44 = 64, so the scroll view starts below the 20-point band and the 44-point bar drawn
    // by the nav bar.
    const double top = 20 + 44;
    _mainScrollView = new UIScrollView(QRectF(0, top, w, UI::screenHeight() - 44), view());
    _mainScrollView->setObjectName(QStringLiteral("_mainScrollView"));
    _mainScrollView->setShowsScrollIndicators(false);
    _mainScrollView->show();
    // The content view is as tall as the scroll view itself, so the form only scrolls if the
    // scroll view's content size is changed elsewhere.
    mainView_ = new UIView(QRectF(0, 0, w, _mainScrollView->frame().height()), _mainScrollView->contentView());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    mainView_->show();
    // The fields step down by 54 points (y = 20, 74, 128), each 44 high, which leaves a 10-point
    // gap between them.
    oldPwdTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("oldPwdTextField_"),
                                                 QStringLiteral("当前密码"), QRectF(20, 20, w - 40, 44), true);
    newPwdTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("newPwdTextField_"),
                                                 QStringLiteral("新密码"), QRectF(20, 74, w - 40, 44), true);
    makeSurePwdTextField_ = BXAccountViews::textField(mainView_, QStringLiteral("makeSurePwdTextField_"),
                                                      QStringLiteral("确认新密码"), QRectF(20, 128, w - 40, 44), true);
    // Each field sits in a visible box on the white page.
    for (QLineEdit *f : {oldPwdTextField_.data(), newPwdTextField_.data(), makeSurePwdTextField_.data()}) {
        // The box takes the field's full frame. The field then shrinks 10 points on each side and
        // 1 point top and bottom, so the box's grey 1-point border and rounded corners show around
        // the text. With w = 375, the box is (20, 20, 335, 44) and the field becomes (30, 21, 315,
        // 42).
        const QRectF r = UI::frame(f);
        auto *box = new UIView(r, mainView_);
        box->setObjectName(f->objectName() + QStringLiteral("Box"));
        box->setBackgroundColor(Qt::white);
        BXAccountViews::roundCorners(box, 5, 1, QColor(0xcc, 0xcc, 0xcc));
        box->show();
        // stackUnder keeps the box behind its field. Otherwise the box, created after the field,
        // would cover it.
        box->stackUnder(f);
        UI::setFrame(f, r.adjusted(10, 1, -10, -1));
    }
    // The button starts 28 points below the last field, whose bottom edge is at 128 + 44 = 172.
    doneBtn_ = BXAccountViews::button(mainView_, QStringLiteral("doneBtn_"), QStringLiteral("确定"),
                                      QRectF(20, 200, w - 40, 44), QColor(255, 70, 70));
    BXAccountViews::finishForm(_mainScrollView, mainView_, doneBtn_, this, [this]() { onClickDone(); },
                               [this]() { removeresignFirstResponder(); });

    // The form stays put while typing: a desktop has no on-screen keyboard to make room for.
    m_keyboard = new UIKeyboardWatcher(this);
    for (QLineEdit *f : {oldPwdTextField_.data(), newPwdTextField_.data(), makeSurePwdTextField_.data()})
        m_keyboard->watch(f);
}

void BXChangePassWordViewController::removeresignFirstResponder()
{
    // Focus is dropped from all three fields, whichever one holds it.
    for (QLineEdit *f : {oldPwdTextField_.data(), newPwdTextField_.data(), makeSurePwdTextField_.data()})
        UIKeyboardWatcher::resignFirstResponder(f);
}

bool BXChangePassWordViewController::checkText()
{
    // A false result stops onClickDone before any network work is done.
    return passesCheck(BXAccountForm::passwordChangeCheck(oldPwdTextField_->text(), newPwdTextField_->text(),
                                                           makeSurePwdTextField_->text()));
}

void BXChangePassWordViewController::onClickDone()
{
    if (!checkText())
        return;
    // Focus is dropped before the loading overlay appears and the request goes out.
    removeresignFirstResponder();
    // Opened before the account read had answered: the form asks it for its action first.
    if (!m_action()) {
        // The retry runs onClickDone from the top, so the entries are checked again once the
        // action arrives.
        BXAccountSession::askSettingAction(this, QStringLiteral("account.change_pwd"), QStringLiteral("加载中..."), [this] { onClickDone(); });
        return;
    }
    BXAccountReply::noteGone(this);
    showLoadingClearcolorWithTitle(QStringLiteral("加载中..."), QString());
    BXParamDic params;
    // Only the old and new password are sent. The confirmation field is used by checkText alone.
    params.insert(QStringLiteral("old_password"), oldPwdTextField_->text());
    params.insert(QStringLiteral("password"), newPwdTextField_->text());
    QPointer<BXChangePassWordViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiAccountChangePwd(
        m_action(), params, BXParamDic(),
        BXAccountReply::afterLoading(this,
                                     [self](int apiStatus, const BXData &) {
                                         // Only status 1 counts as success here; any other status
                                         // leaves the form as typed.
                                         if (apiStatus == 1)
                                             self->BXleftNavButtonClicked();
                                     }),
        sysFailureMessage(),
        // No answer: the password may have changed. Sent again it cannot change twice (the old
        // password no longer holds once it did), so the form stays as typed and offered.
        BXAccountReply::failedOrNoted(this, {}));
}

QList<QWidget *> BXChangePassWordViewController::formViews() const
{
    // The scroll view is the only widget returned, and the fields and button are its descendants.
    return {_mainScrollView.data()};
}
