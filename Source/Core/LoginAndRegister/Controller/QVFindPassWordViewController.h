#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>

class QLineEdit;
class UIButton;
class BXSmsCodeCountdown;

// Password recovery: a new password for a mobile number after an SMS code.
class QVFindPassWordViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVFindPassWordViewController(QObject *parent = nullptr);

    bool checkMobile();
    Q_INVOKABLE void onClickGetSign();
    void loadtime();
    void releaseTimer();
    bool checkCode();
    Q_INVOKABLE void onClickNextStep();
    int totalTime() const;
    bool isCounting() const;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void resignFields();

    QPointer<UIView> mainView_;
    QPointer<QLineEdit> mobileTextField_;
    QPointer<QLineEdit> signTextField_;
    QPointer<UIButton> getSignBtn_;
    QPointer<QLineEdit> newPassWordTextField_;
    QPointer<QLineEdit> makeSureTextField_;
    QPointer<UIButton> nextStepBtn_;
    BXSmsCodeCountdown *timer = nullptr;
};
