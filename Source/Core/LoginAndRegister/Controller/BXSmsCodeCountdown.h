#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "BaseLib/BXModel/BXBaseRecords.h"

class BXCustomViewController;
class UIButton;

// The one-second countdown on the SMS-code button of registration and recovery:
// idle (button usable, "获取验证码") or counting (button takes no touches, "%d秒").
// The timer belongs to the screen that owns the countdown.
class BXSmsCodeCountdown : public QObject
{
    Q_OBJECT
public:
    // clearsSelection: the registration screen also turns the button's selected state off.
    BXSmsCodeCountdown(QObject *owner, bool clearsSelection);
    void setButton(UIButton *button) { m_button = button; }
    bool isRunning() const { return m_ticket != 0; }
    int totalTime() const { return m_totalTime; }
    // Starts at 61 unless a countdown already runs.
    void start();
    // One step: the count goes down by one.
    void loadtime();
    // Stops a running countdown and makes the button usable again.
    void releaseTimer();
    // Starts the countdown and asks the service to send a code ("type" 1 registration,
    // 2 recovery); the screen shows the answer, and a refusal or failure stops the countdown.
    void requestCode(BXCustomViewController *screen, const BXActionPtr &action, const QString &mobile,
                     const QString &type);

private:
    QPointer<UIButton> m_button;
    bool m_clearsSelection;
    quint64 m_ticket = 0;
    int m_totalTime = 0;
};
