#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;

// The desktop's keyboard: an input "has the keyboard" while it has focus. The
// watcher tells a screen when one of its text inputs is about to begin or end
// editing and when Return is pressed in a one-line field, so screens can keep
// the phone's text-field delegate answers (should begin / should end / should return).
class UIKeyboardWatcher : public QObject
{
    Q_OBJECT
public:
    struct Delegate {
        std::function<bool(QWidget *input)> shouldBeginEditing;
        std::function<bool(QWidget *input)> shouldEndEditing;
        std::function<bool(QLineEdit *field)> shouldReturn;
        std::function<void(QWidget *input)> didChange;
    };
    // The watcher lives as long as `owner`.
    explicit UIKeyboardWatcher(QObject *owner);
    void setDelegate(Delegate d) { m_delegate = std::move(d); }
    // Watches a QLineEdit (or subclass) or a QPlainTextEdit/QTextEdit.
    void watch(QWidget *input);
    QList<QWidget *> inputs() const;

    // Tells the input to give up the keyboard (the phone's resignFirstResponder).
    static void resignFirstResponder(QWidget *input);
    static void becomeFirstResponder(QWidget *input);
    // The input that has the keyboard now, if any.
    static QWidget *firstResponder();

signals:
    void keyboardWillShow(QWidget *input);
    void keyboardWillHide(QWidget *input);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Delegate m_delegate;
    QList<QPointer<QWidget>> m_inputs;
};
