#include "Source/Core/Public/UI/BXCommentBar.h"

#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UITextInput.h"

BXCommentBar BXCommentBar::make(QWidget *parent, const QRectF &frame, double textY, double sendY,
                                std::function<void()> onSend)
{
    BXCommentBar c;
    const double W = frame.width();
    c.bar = new UIView(frame, parent);
    c.bar->setObjectName(QStringLiteral("commentBarView_"));
    c.bar->setBackgroundColor(QColor(248, 248, 248));
    c.text = new UITextView(c.bar);
    c.text->setObjectName(QStringLiteral("textViewComment_"));
    UI::setFrame(c.text, QRectF(10, textY, W - 80, frame.height() - 2 * textY));
    c.text->setStyleSheet(QStringLiteral("border: 0.5px solid rgb(129,129,129); border-radius: 5px;"));
    c.send = new UIButton(c.bar);
    c.send->setObjectName(QStringLiteral("btnSubmitCommemt_"));
    c.send->setTitle(QStringLiteral("发送"));
    c.send->setTitleColor(Qt::white);
    UI::setBackgroundColor(c.send, QColor(68, 121, 250));
    c.send->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    c.send->setFrame(QRectF(W - 62, sendY, 52, 32));
    c.send->addAction(std::move(onSend));
    c.bar->hide();
    return c;
}

UIKeyboardWatcher *BXCommentBar::followKeyboard(QObject *owner, QWidget *text, std::function<bool()> active,
                                                std::function<void(bool shown, double seconds)> changed)
{
    auto *keyboard = new UIKeyboardWatcher(owner);
    keyboard->watch(text);
    auto follow = [active, changed](bool shown) {
        if (active())
            changed(shown, UIKeyboard::animationDuration());
    };
    QObject::connect(keyboard, &UIKeyboardWatcher::keyboardWillShow, owner, [follow](QWidget *) { follow(true); });
    QObject::connect(keyboard, &UIKeyboardWatcher::keyboardWillHide, owner, [follow](QWidget *) { follow(false); });
    return keyboard;
}
