/*
 * Declares the password change controller. Each widget is held through a QPointer, so it reads
 * null once Qt deletes that widget. The keyboard watcher is a plain pointer to an object created
 * with the controller as its parent. mainScrollView and formViews both expose the same scroll
 * view.
 */
#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>

class QLineEdit;
class UIButton;
class UIScrollView;
class UIKeyboardWatcher;

// Password change of the signed-in user, sent with the screen's action (account.change_pwd).
class BXChangePassWordViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXChangePassWordViewController(QObject *parent = nullptr);

    void removeresignFirstResponder();
    bool checkText();
    Q_INVOKABLE void onClickDone();
    UIScrollView *mainScrollView() const { return _mainScrollView; }
    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    QPointer<UIScrollView> _mainScrollView;
    QPointer<UIView> mainView_;
    QPointer<QLineEdit> oldPwdTextField_;
    QPointer<QLineEdit> newPwdTextField_;
    QPointer<QLineEdit> makeSurePwdTextField_;
    QPointer<UIButton> doneBtn_;
    UIKeyboardWatcher *m_keyboard = nullptr;
};
