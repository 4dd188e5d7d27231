#include "Platform/UI/UITextInput.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>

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

namespace UIText {
qsizetype cutLength(const QString &text, qsizetype units)
{
    qsizetype n = std::clamp<qsizetype>(units, 0, text.size());
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return n;
}

QString cut(const QString &text, qsizetype units)
{
    const qsizetype n = cutLength(text, units);
    return n == text.size() ? text : text.left(n);
}

QString pasted(const QMimeData *source, qsizetype room)
{
    // hasText() asks for the format by name and text() converts what is there: neither reads a
    // list of formats that may be empty.
    if (!source || room <= 0 || !source->hasText())
        return QString();
    return cut(source->text(), room);
}
}

UITextField::UITextField(QWidget *parent)
    : QLineEdit(parent)
{
    UIKeyboard::shared(); // focus on an input stands for the keyboard
    setFont(UIFont::systemFont(15));
    setFrame(false);
    // The line edit tells of an edit before it tells of the change.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        post();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        const bool edited = std::exchange(m_edited, false);
        // The watchers heard the edit before half a pair went: they hear what the field holds now.
        if (keepPairsWhole(t) && edited)
            post();
    });
}

bool UITextField::keepPairsWhole(const QString &t)
{
    // The line edit cuts what comes in (typed, or set from code) at its maximum length wherever
    // that falls: only a text at the maximum can hold half a pair, and that half goes.
    if (t.size() < maxLength() || hasMarkedText())
        return false;
    QString whole;
    whole.reserve(t.size());
    int caret = cursorPosition();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool half = c.isHighSurrogate()  ? i + 1 == t.size() || !t.at(i + 1).isLowSurrogate()
                          : c.isLowSurrogate() ? i == 0 || !t.at(i - 1).isHighSurrogate()
                                               : false;
        if (!half)
            whole += c;
        else if (i < cursorPosition())
            --caret;
    }
    if (whole.size() == t.size())
        return false;
    setText(whole);
    setCursorPosition(caret);
    return true;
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

void UITextField::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    insertPasted(QGuiApplication::clipboard()->mimeData(mode));
}

void UITextField::insertPasted(const QMimeData *source)
{
    const QString text = UIText::pasted(source, maxLength() - (this->text().size() - selectedText().size()));
    if (text.isEmpty())
        return;
    insert(text);
}

void UITextField::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste)) {
        // As the line edit decides it: Ctrl+Shift+Insert pastes the X selection.
        const bool selection = QGuiApplication::clipboard()->supportsSelection()
                               && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Insert;
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void UITextField::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void UITextField::dropEvent(QDropEvent *e)
{
    // Text moved or copied within the field is its own: the line edit places it.
    if (e->source() == this) {
        QLineEdit::dropEvent(e);
        return;
    }
    const QString text = UIText::pasted(e->mimeData(), maxLength() - this->text().size());
    if (text.isEmpty() || isReadOnly()) {
        e->ignore();
        return;
    }
    // The line edit's own drop (the caret where the pointer is), given only the text that fits.
    QMimeData fitted;
    fitted.setText(text);
    QDropEvent drop(e->position(), e->possibleActions(), &fitted, e->buttons(), e->modifiers(), e->type());
    drop.setDropAction(e->dropAction());
    QLineEdit::dropEvent(&drop);
    e->setDropAction(drop.dropAction());
    e->setAccepted(drop.isAccepted());
}

void UITextField::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's 粘贴 pastes as the keys do.
    for (QAction *a : menu->actions())
        if (disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
            connect(a, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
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

bool UITextView::canInsertFromMimeData(const QMimeData *source) const
{
    return !UIText::pasted(source, 1).isEmpty();
}

void UITextView::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // A drop of the view's own text has taken it out already: the selection is what goes.
    const QTextCursor c = textCursor();
    const qsizetype kept = qsizetype(document()->characterCount() - 1) - (c.selectionEnd() - c.selectionStart());
    const QString text = UIText::pasted(source, m_maxLength - kept);
    if (text.isEmpty())
        return;
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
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
