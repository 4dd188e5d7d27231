#include "Platform/UI/Input/UIKeyboardWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

UIKeyboardWatcher::UIKeyboardWatcher(QObject *owner)
    : QObject(owner)
{
}

void UIKeyboardWatcher::watch(QWidget *input)
{
    if (!input)
        return;
    m_inputs.append(input);
    input->installEventFilter(this);
    if (auto *le = qobject_cast<QLineEdit *>(input)) {
        connect(le, &QLineEdit::returnPressed, this, [this, le]() {
            if (m_delegate.shouldReturn)
                m_delegate.shouldReturn(le);
        });
        connect(le, &QLineEdit::textEdited, this, [this, le]() {
            if (m_delegate.didChange)
                m_delegate.didChange(le);
        });
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(input)) {
        connect(pe, &QPlainTextEdit::textChanged, this, [this, pe]() {
            if (m_delegate.didChange)
                m_delegate.didChange(pe);
        });
    } else if (auto *te = qobject_cast<QTextEdit *>(input)) {
        connect(te, &QTextEdit::textChanged, this, [this, te]() {
            if (m_delegate.didChange)
                m_delegate.didChange(te);
        });
    }
}

QList<QWidget *> UIKeyboardWatcher::inputs() const
{
    QList<QWidget *> out;
    for (const auto &p : m_inputs)
        if (p)
            out.append(p);
    return out;
}

bool UIKeyboardWatcher::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return false;
    // An input being destroyed loses the focus from QWidget's destructor, when it is
    // no text input any more: its delegate must not see it.
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w))
        return false;
    // A menu opened over the input (its right-click menu) takes the keys for a while, not the
    // editing: the input keeps its keyboard, and its bar stays with its text.
    // (Where the window system hands the popup the window's focus, the input loses it to the popup.)
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        && (static_cast<QFocusEvent *>(e)->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget()))
        return false;
    if (e->type() == QEvent::FocusIn) {
        if (m_delegate.shouldBeginEditing && !m_delegate.shouldBeginEditing(w)) {
            // Refused: hand the focus back without editing.
            QMetaObject::invokeMethod(w, [w]() { w->clearFocus(); }, Qt::QueuedConnection);
            return false;
        }
        emit keyboardWillShow(w);
    } else if (e->type() == QEvent::FocusOut) {
        if (m_delegate.shouldEndEditing)
            m_delegate.shouldEndEditing(w);
        emit keyboardWillHide(w);
    }
    return false;
}

void UIKeyboardWatcher::resignFirstResponder(QWidget *input)
{
    if (input && input->hasFocus())
        input->clearFocus();
}

void UIKeyboardWatcher::becomeFirstResponder(QWidget *input)
{
    if (input)
        input->setFocus(Qt::OtherFocusReason);
}

QWidget *UIKeyboardWatcher::firstResponder()
{
    QWidget *w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return w;
    return nullptr;
}
