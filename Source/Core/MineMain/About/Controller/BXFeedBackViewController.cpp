/*
 * Builds a feedback form with a text view, a placeholder label, a contact field and a red 提交
 * button inside a scroll view, and sends both texts through the screen's action. viewHasBeenLoad
 * lays the views out, wires a keyboard watcher whose delegate shows or hides the placeholder, and
 * refills the form from a feedback whose outcome is unknown. It then creates a BXHeldSend that
 * judges, from the current action and feedbackParams, whether 提交 is held off. Every edit in either
 * field calls updateDoneButton, which has the held send judge again. onClickDone checks the held
 * state and the text rules before calling the feedback API, and calls BXcloseSelf one second after
 * a status of 1.
 */
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"

#include <QLineEdit>
#include <QPlainTextEdit>

BXFeedBackViewController::BXFeedBackViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

void BXFeedBackViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    BXAccountViews::setUpNaviBar(this, QStringLiteral("意见反馈"));
}

void BXFeedBackViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // Scale factor against the 320-point design: on a 640-wide screen s is 2, so the content box
    // becomes (20, 15, 600, 300).
    const double s = W / 320.0;
    // The scroll view starts 64 points down and fills the rest of the screen height.
    _mainScrollView = new UIScrollView(QRectF(0, 64, W, H - 64), view());
    _mainScrollView->setObjectName(QStringLiteral("_mainScrollView"));
    _mainScrollView->show();
    mainView_ = new UIView(QRectF(0, 0, W, H - 64), _mainScrollView->contentView());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    mainView_->show();

    // Designed for 320 points; x, width and height scale, the content's y stays.
    contenView_ = new UIView(QRectF(10 * s, 15, 300 * s, 150 * s), mainView_);
    contenView_->setObjectName(QStringLiteral("contenView_"));
    contenView_->setBackgroundColor(Qt::white);
    BXAccountViews::roundCorners(contenView_, 5, 0.5, QColor(171, 171, 171));
    contentTextView_ = new UITextView(contenView_);
    contentTextView_->setObjectName(QStringLiteral("contentTextView_"));
    contentTextView_->setFrameShape(QFrame::NoFrame);
    contentTextView_->setFont(UIFont::systemFont(11 * s));
    UI::setFrame(contentTextView_, QRectF(5 * s, 5, 290 * s, 140 * s));
    contentTextView_->show();
    contentLabel_ = BXAccountViews::label(contenView_, QStringLiteral("请输入您的意见或建议（300字以内）"),
                                          QRectF(10 * s, 8, 280, 20), 11 * s, QColor(162, 162, 162));
    contentLabel_->setObjectName(QStringLiteral("contentLabel_"));
    // With interaction off, clicks on the placeholder fall through to the text view beneath it.
    UI::setUserInteractionEnabled(contentLabel_, false);

    mobileview_ = new UIView(QRectF(10 * s, 180 * s, 300 * s, 40 * s), mainView_);
    mobileview_->setObjectName(QStringLiteral("mobileview_"));
    mobileview_->setBackgroundColor(Qt::white);
    BXAccountViews::roundCorners(mobileview_, 5, 0.5, QColor(171, 171, 171));
    mobileTextField_ = BXAccountViews::textField(mobileview_, QStringLiteral("mobileTextField_"),
                                                 QStringLiteral("手机号码/QQ/邮箱"), QRectF(10 * s, 0, 280 * s, 40 * s));
    mobileTextField_->setFont(UIFont::systemFont(11 * s));

    doneBtn_ = BXAccountViews::button(mainView_, QStringLiteral("doneBtn_"), QStringLiteral("提交"),
                                      QRectF(10 * s, 240 * s, 300 * s, 40 * s), QColor(255, 70, 70));
    doneBtn_->setTitleFont(UIFont::systemFont(15 * s));
    BXAccountViews::finishForm(_mainScrollView, mainView_, doneBtn_, this, [this]() { onClickDone(); },
                               [this]() { removeresignFirstResponder(); });

    m_keyboard = new UIKeyboardWatcher(this);
    UIKeyboardWatcher::Delegate d;
    d.shouldBeginEditing = [this](QWidget *w) {
        // The form stays put: a desktop has no on-screen keyboard to make room for.
        if (w == contentTextView_)
            updatePlaceholder(true);
        return true;
    };
    // On leaving the text view the placeholder returns only if the text is empty.
    d.shouldEndEditing = [this](QWidget *w) {
        if (w == contentTextView_)
            updatePlaceholder(false);
        return true;
    };
    // Typing keeps the placeholder hidden.
    d.didChange = [this](QWidget *w) {
        if (w == contentTextView_)
            updatePlaceholder(true);
    };
    m_keyboard->setDelegate(d);
    m_keyboard->watch(contentTextView_);
    m_keyboard->watch(mobileTextField_);
    // A feedback whose outcome is unknown: opened again, the form shows what was sent and says so.
    const QList<QVariantMap> sent = BXHeldWrites::unknownSent(QStringLiteral("main.feedback"));
    // Only the first held write fills the form; updatePlaceholder(false) then hides the label
    // unless the restored content is empty.
    if (!sent.isEmpty()) {
        contentTextView_->setPlainText(sent.first().value(QStringLiteral("content")).toString());
        mobileTextField_->setText(sent.first().value(QStringLiteral("contact")).toString());
        updatePlaceholder(false);
    }
    // The guarded pointer lets the callbacks kept by BXHeldSend do nothing once this controller is
    // destroyed.
    QPointer<BXFeedBackViewController> self(this);
    m_held = new BXHeldSend(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            // Without an action no write is described, so nothing is held.
            const BXActionPtr action = self ? self->m_action() : nullptr;
            if (!action)
                return std::nullopt;
            // The write pairs the action's rel, href and params with what the form holds right
            // now.
            return BXHeldSend::Write{action->rel(), self->feedbackParams(), action->href(), action->params()};
        },
        [self](bool held) {
            if (!self)
                return;
            // Held means disabled and grey; released restores the same red the button was created
            // with.
            self->doneBtn_->setEnabled(!held);
            UI::setBackgroundColor(self->doneBtn_, held ? QColor(0xC7, 0xC7, 0xC7) : QColor(255, 70, 70));
            self->doneBtn_->update();
        });
    // No list shows a feedback: one whose outcome is unknown is sent again only at the user's word.
    m_held->setSendAgain([self] {
        if (self)
            self->onClickDone();
    });
    connect(contentTextView_, &QPlainTextEdit::textChanged, this, [this] { updateDoneButton(); });
    connect(mobileTextField_, &QLineEdit::textChanged, this, [this] { updateDoneButton(); });
    // Judges the button once for any text restored above, before the user types.
    updateDoneButton();
}

QList<QWidget *> BXFeedBackViewController::formViews() const
{
    return {_mainScrollView.data()};
}

BXParamDic BXFeedBackViewController::feedbackParams() const
{
    BXParamDic params;
    // These keys match the ones read back from the held write when the form is refilled.
    params.insert(QStringLiteral("content"), contentTextView_->toPlainText());
    params.insert(QStringLiteral("contact"), mobileTextField_->text());
    return params;
}

void BXFeedBackViewController::updateDoneButton()
{
    if (m_held)
        m_held->update();
}

void BXFeedBackViewController::updatePlaceholder(bool editing)
{
    if (!contentLabel_)
        return;
    // Hidden while editing or while there is text; for example, editing false with an empty text
    // shows the label.
    contentLabel_->setHidden(editing || !contentTextView_->toPlainText().isEmpty());
}

void BXFeedBackViewController::removeresignFirstResponder()
{
    UIKeyboardWatcher::resignFirstResponder(contentTextView_);
    UIKeyboardWatcher::resignFirstResponder(mobileTextField_);
}

bool BXFeedBackViewController::checkText()
{
    // feedbackCheck judges the content and the contact together; passesCheck turns its result into
    // the bool.
    return passesCheck(BXAccountForm::feedbackCheck(contentTextView_->toPlainText(), mobileTextField_->text()));
}

void BXFeedBackViewController::onClickDone()
{
    // What was sent without an answer may have reached the service: not sent a second time.
    if (m_held && m_held->update())
        return;
    // Text that fails the check stops the request before the loading overlay is shown.
    if (!checkText())
        return;
    BXAccountReply::noteGone(this);
    showLoadingClearcolorWithTitle(QStringLiteral("加载中..."), QString());
    // The parameters are taken at tap time, so edits made during the request do not change what is
    // sent.
    const BXParamDic params = feedbackParams();
    QPointer<BXFeedBackViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiMainFeedback(
        m_action(), params, BXParamDic(),
        BXAccountReply::afterLoading(this,
                                     [self](int apiStatus, const BXData &) {
                                         // Only status 1 counts as success; any other status
                                         // leaves the form open.
                                         if (apiStatus != 1)
                                             return;
                                         // self is checked again inside, because the controller
                                         // may be gone by the time the one-second delay ends.
                                         MainQueue::after(1.0, self, [self]() {
                                             if (self)
                                                 BXcloseSelf(self);
                                         });
                                     }),
        sysFailureMessage(),
        // No answer: the feedback may have arrived. The form keeps it with the note, and 提交 stays
        // off until the user writes something else or chooses to send it again.
        BXAccountReply::failedOrNoted(this, [self](bool) {
            // After a failure or a noted outcome, the held send judges the button again.
            if (self)
                self->updateDoneButton();
        }));
}
