#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>

class QLineEdit;
class UIButton;
class BXSmsCodeCountdown;

// The screens that send an SMS code to a mobile number before their form goes (registration,
// recovery): the code button with its countdown, the mobile check and the code request. Each
// screen draws its own form into these members and sends it.
class BXSmsCodeViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    bool checkMobile();
    Q_INVOKABLE void onClickGetSign();
    void loadtime();
    void releaseTimer();
    int totalTime() const;
    bool isCounting() const;

protected:
    // codeType: the request's "type" (1 registration, 2 recovery); clearsSelection as the countdown's.
    BXSmsCodeViewController(const QString &codeType, bool clearsSelection, QObject *parent);
    void viewWillDisappear(bool animated) override;
    // An action of the launch record by its rel.
    static BXActionPtr launchAction(const QString &rel);

    QPointer<UIView> mainView_;
    QPointer<QLineEdit> mobileTextField_;
    QPointer<QLineEdit> signTextField_;
    QPointer<UIButton> getSignBtn_;
    QPointer<UIButton> nextStepBtn_;
    BXSmsCodeCountdown *timer = nullptr;

private:
    QString m_codeType;
};
