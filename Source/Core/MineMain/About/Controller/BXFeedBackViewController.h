#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>
#include <QStringList>

class BXHeldSend;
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
    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void updatePlaceholder(bool editing);
    // What 提交 would send now.
    BXParamDic feedbackParams() const;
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
    // A feedback whose outcome is unknown with what the form holds (sent from this form or an
    // earlier one): said, and 提交 off; something else written is another feedback, and goes.
    BXHeldSend *m_held = nullptr;
};
