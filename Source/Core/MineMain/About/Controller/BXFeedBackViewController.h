#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class UIButton;
class UILabel;
class UIKeyboardWatcher;
class UIScrollView;

// Feedback: a text and a way to reach the user, sent with the screen's action (main.feedback).
class BXFeedBackViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXFeedBackViewController(QObject *parent = nullptr);

    bool checkText();
    Q_INVOKABLE void onClickDone();
    void removeresignFirstResponder();
    UIScrollView *mainScrollView() const { return _mainScrollView; }

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void updatePlaceholder(bool editing);
    // The text and the contact as the form holds them.
    QStringList typed() const;
    void updateDoneButton();

    QPointer<UIScrollView> _mainScrollView;
    QPointer<UIView> mainView_;
    QPointer<UIView> contenView_;
    QPointer<QPlainTextEdit> contentTextView_;
    QPointer<UILabel> contentLabel_;
    QPointer<UIView> mobileview_;
    QPointer<QLineEdit> mobileTextField_;
    QPointer<UIButton> doneBtn_;
    UIKeyboardWatcher *m_keyboard = nullptr;
    // What was sent and got no answer (empty when none).
    QStringList m_unknownSent;
};
