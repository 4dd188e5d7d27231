#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXSmsCodeViewController.h"

#include <QPointer>

class QLineEdit;

// Password recovery: a new password for a mobile number after an SMS code.
class QVFindPassWordViewController : public BXSmsCodeViewController
{
    Q_OBJECT
public:
    explicit QVFindPassWordViewController(QObject *parent = nullptr);

    bool checkCode();
    Q_INVOKABLE void onClickNextStep();

    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void resignFields();

    QPointer<QLineEdit> newPassWordTextField_;
    QPointer<QLineEdit> makeSureTextField_;
};
