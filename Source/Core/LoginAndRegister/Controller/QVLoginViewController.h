#pragma once
#include <optional>
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QPointer>
#include <functional>

class BXHeldSend;
class QLineEdit;
class UIButton;
class UIImageView;
class UIKeyboardWatcher;
struct ShareKitAccount;

// The login screen: mobile number and password, or a WeChat, QQ or Weibo account.
class QVLoginViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVLoginViewController(QObject *parent = nullptr);
    ~QVLoginViewController() override;

    // 1: going back selects the home tab first.
    int bxLoginBackType() const { return m_bxLoginBackType; }
    void setBxLoginBackType(int t) { m_bxLoginBackType = t; }

    Q_INVOKABLE void goback();
    Q_INVOKABLE void onClickLogin();
    bool validateValues();
    Q_INVOKABLE void onClickWeChat();
    Q_INVOKABLE void onClickTencentQQ();
    Q_INVOKABLE void onClickSinaWeibo();
    void loginWithSnsAccount(const ShareKitAccount &account);
    Q_INVOKABLE void onClickForgotPassWord();
    Q_INVOKABLE void onClickRegister();
    void textChanged();
    void drawLoginButton();
    void tapMainviewbegin();
    bool textFieldShouldReturn(QLineEdit *field);
    bool textFieldShouldBeginEditing(QWidget *field);
    bool textFieldShouldEndEditing(QWidget *field);
    void settingiPhone4(bool up);
    // Registers push again for the signed-in account (nothing in the app calls it).
    void doRegisterPush();

    // Whether the WeChat or QQ client is installed (by platform type number). The
    // desktop has neither client; tests install their own answer.
    using InstalledCheck = std::function<bool(int snsType)>;
    static void setInstalledCheck(InstalledCheck check);
    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;

private:
    void buildForm();
    void resignFields();
    void openPlatformLogin(int snsType);
    void loginRequest(const BXParamDic &params, int loginType);
    // Signed in: the form leaves (from beneath a screen opened over it meanwhile).
    void leaveSignedIn(int loginType);
    // The open-platform entries at the bottom of the room the form has.
    void placeEntries();
    // A sign-in with the typed number whose outcome is unknown (sent from this form or an earlier
    // one), until the service's account read says: 登录 is off, and says why.
    BXHeldSend *m_held = nullptr;

    int m_bxLoginBackType = 0;
    QPointer<UIView> mainView_;
    QPointer<UIImageView> logoImg_;
    QPointer<UIView> loginView;
    QPointer<QLineEdit> accountTextField_;
    QPointer<QLineEdit> passwordTextField_;
    QPointer<UIButton> forgotBtn_;
    QPointer<UIButton> loginBtn_;
    QPointer<UIButton> registerBtn_;
    QPointer<UIView> loginThreeView_;
    QPointer<UIButton> weChatLoginView_;
    QPointer<UIButton> QQLoginView_;
    QPointer<UIButton> sinaLoginView_;
    UIKeyboardWatcher *m_keyboard = nullptr;
    // The view's resting top (set when the form first moves) and the running move.
    std::optional<double> m_formRestY;
    quint64 m_formMove = 0;
};
