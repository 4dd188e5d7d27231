#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeViewController.h"

#include <QPointer>

class BXHeldSend;
class QLineEdit;
class UIButton;
class UIImageView;
class UILabel;

// Registration: mobile number, SMS code, password and the user agreement.
class BXRegisterViewController : public BXSmsCodeViewController
{
    Q_OBJECT
public:
    explicit BXRegisterViewController(QObject *parent = nullptr);

    bool checkCode();
    Q_INVOKABLE void onClickNextStep();
    Q_INVOKABLE void onClickRead();
    Q_INVOKABLE void onClickAgreement();
    void textFieldDidChange();
    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void resignFields();
    // After a registration: the new account is signed in, the account screens go.
    void leaveRegistered();

    QPointer<UIView> contentView_;
    QPointer<UIView> editView_;
    QPointer<QLineEdit> passwordTextField_;
    QPointer<UIView> readBgView_;
    QPointer<UIButton> readBtn_;
    QPointer<UIImageView> readIconImg_;
    QPointer<UIButton> agreementBtn_;
    QPointer<UILabel> info_label_1;
    QPointer<UILabel> info_login_label;
    QPointer<UILabel> info_label_2;
    // A registration of the typed number whose outcome is unknown (sent from this form or an
    // earlier one), until the service's account read says: 注册 is off, and says why.
    BXHeldSend *m_held = nullptr;
    bool m_sending = false;
    bool m_drawnHeld = false;
};
