#include "Platform/UI/UITextInput.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"

#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace UIKeyValue {
void setValue(QObject *o, const QString &key, const QVariant &v)
{
    if (o)
        o->setProperty(("_kv_" + key).toUtf8().constData(), v);
}
QVariant value(const QObject *o, const QString &key)
{
    return o ? o->property(("_kv_" + key).toUtf8().constData()) : QVariant();
}
}

UITextField::UITextField(QWidget *parent)
    : QLineEdit(parent)
{
    UIKeyboard::shared(); // focus on an input stands for the keyboard
    setFont(UIFont::systemFont(15));
    setFrame(false);
    connect(this, &QLineEdit::textEdited, this, [this] { post(); });
}

void UITextField::post()
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(UITextFieldTextDidChangeNotification),
                                                         QVariant::fromValue<QObject *>(this));
}

void UITextField::inputMethodEvent(QInputMethodEvent *e)
{
    const QString before = text();
    const bool hadMarked = !m_marked.isEmpty();
    m_marked = e->preeditString();
    QLineEdit::inputMethodEvent(e);
    // A composition step that changes no committed text still tells the observers.
    if (text() == before && (hadMarked || !m_marked.isEmpty()))
        post();
}

UITextView::UITextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    UIKeyboard::shared();
    setFont(UIFont::systemFont(15));
    setFrameStyle(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_fromCode)
            return;
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(UITextViewTextDidChangeNotification),
                                                             QVariant::fromValue<QObject *>(this));
    });
}

void UITextView::setText(const QString &t)
{
    m_fromCode = true;
    setPlainText(t);
    m_fromCode = false;
}

void UITextView::truncate(int n)
{
    const QString t = toPlainText();
    if (n < 0 || t.size() <= n)
        return;
    setText(t.left(n));
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void UITextView::inputMethodEvent(QInputMethodEvent *e)
{
    const QString before = toPlainText();
    const bool hadMarked = !m_marked.isEmpty();
    m_marked = e->preeditString();
    QPlainTextEdit::inputMethodEvent(e);
    if (toPlainText() == before && (hadMarked || !m_marked.isEmpty()))
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(UITextViewTextDidChangeNotification),
                                                             QVariant::fromValue<QObject *>(this));
}
