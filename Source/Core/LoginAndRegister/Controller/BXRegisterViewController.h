#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>

class QLineEdit;
class UIButton;
class UIImageView;
class UILabel;
class BXSmsCodeCountdown;

// Registration: mobile number, SMS code, password and the user agreement.
class BXRegisterViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXRegisterViewController(QObject *parent = nullptr);

    bool checkMobile();
    Q_INVOKABLE void onClickGetSign();
    void loadtime();
    void releaseTimer();
    bool checkCode();
    Q_INVOKABLE void onClickNextStep();
    Q_INVOKABLE void onClickRead();
    Q_INVOKABLE void onClickAgreement();
    void textFieldDidChange();
    int totalTime() const;
    bool isCounting() const;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void resignFields();

    QPointer<UIView> mainView_;
    QPointer<UIView> contentView_;
    QPointer<UIView> editView_;
    QPointer<QLineEdit> mobileTextField_;
    QPointer<QLineEdit> signTextField_;
    QPointer<QLineEdit> passwordTextField_;
    QPointer<UIButton> getSignBtn_;
    QPointer<UIView> readBgView_;
    QPointer<UIButton> readBtn_;
    QPointer<UIImageView> readIconImg_;
    QPointer<UIButton> agreementBtn_;
    QPointer<UIButton> nextStepBtn_;
    QPointer<UILabel> info_label_1;
    QPointer<UILabel> info_login_label;
    QPointer<UILabel> info_label_2;
    BXSmsCodeCountdown *timer = nullptr;
};
