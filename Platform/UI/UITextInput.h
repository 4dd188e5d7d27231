#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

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

class UITextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit UITextField(QWidget *parent = nullptr);
    // The input method's composition in progress (empty when none).
    QString markedText() const { return m_marked; }
    bool hasMarkedText() const { return !m_marked.isEmpty(); }
    void setPlaceholder(const QString &t) { setPlaceholderText(t); }

protected:
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void post();
    QString m_marked;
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

protected:
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    QString m_marked;
    bool m_fromCode = false;
};
