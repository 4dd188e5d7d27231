#pragma once
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

class QMimeData;

// Names of the text-change notifications (NotificationCenter); the object is the input.
// They come with changes the user makes (typing, pasting, an input method committing
// or composing), never with setText from code.
inline const char *const UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline const char *const UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

// Values stored on an input by key ("limit" and the like); unknown keys read as empty.
namespace UIKeyValue {
void setValue(QObject *o, const QString &key, const QVariant &v);
QVariant value(const QObject *o, const QString &key);
}

// Cuts and pastes of text boxes.
namespace UIText {
// A box without a bound of its own takes at most this many UTF-16 units from one paste (as many
// as a one-line field holds by default).
constexpr int kMaxLength = 32767;
// The length of the longest start of `text` of at most `units` UTF-16 units that does not end in
// half a surrogate pair (a lone high surrogate at the end goes too).
qsizetype cutLength(const QString &text, qsizetype units);
QString cut(const QString &text, qsizetype units);
// What a paste, a drop or a middle click brings into a box that has room for `room` more units:
// the plain text `source` holds, cut to the room; an empty text when it holds none (no data, no
// formats at all, no text among them) or there is no room. Every text box reads what is pasted
// through here and never hands Qt's own insertion the data as it came: Qt 6.4's text control
// reads past the end of the formats of data that has none (what the X clipboard holds while no
// program owns it) and ends the process.
QString pasted(const QMimeData *source, qsizetype room);
}

class UITextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit UITextField(QWidget *parent = nullptr);
    // The input method's composition in progress (empty when none).
    QString markedText() const { return m_marked; }
    bool hasMarkedText() const { return !m_marked.isEmpty(); }
    void setPlaceholder(const QString &t) { setPlaceholderText(t); }
    // Pastes the clipboard (or the X selection) in place of the selected text, as much of it as
    // the field's maximum length leaves room for. The keys, the menu's 粘贴, a middle click and
    // a drop all paste through here.
    void pasteFrom(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void inputMethodEvent(QInputMethodEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void post();
    // Takes out half a surrogate pair the line edit's cut at its maximum length left; true when
    // it did.
    bool keepPairsWhole(const QString &text);
    // Inserts what `source` holds in place of the selection (see UIText::pasted).
    void insertPasted(const QMimeData *source);
    QString m_marked;
    bool m_edited = false;
};

class UITextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit UITextView(QWidget *parent = nullptr);
    QString text() const { return toPlainText(); }
    // From code: no notification.
    void setText(const QString &t);
    QString markedText() const { return m_marked; }
    bool hasMarkedText() const { return !m_marked.isEmpty(); }
    // Keeps the first n UTF-16 units, the cursor at the end.
    void truncate(int n);
    // The most a paste or a drop fills the view to (UIText::kMaxLength unless told); what is
    // typed or set from code is not held to it here (QVInputBound cuts those).
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int units) { m_maxLength = units; }

protected:
    void inputMethodEvent(QInputMethodEvent *e) override;
    // Keys, the menu, a middle click and a drop all insert through these (see UIText::pasted).
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QString m_marked;
    bool m_fromCode = false;
    int m_maxLength = UIText::kMaxLength;
};
