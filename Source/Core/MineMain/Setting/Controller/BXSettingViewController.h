#pragma once
#include "Platform/UI/UIAlertView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>
#include <functional>

class BXHeldSend;
class UIButton;
class UILabel;
class UISwitch;
class UIScrollView;

// Settings: profile and password entries, push switch, cache size and clearing, log-out.
class BXSettingViewController : public BXCustomViewController, public UIAlertViewDelegate
{
    Q_OBJECT
public:
    explicit BXSettingViewController(QObject *parent = nullptr);

    QList<BXActionPtr> actionArr() const { return m_actionArr; }
    void setActionArr(const QList<BXActionPtr> &list) { m_actionArr = list; }
    qint64 messageSet() const { return m_messageSet; }

    void configCurrentView();
    Q_INVOKABLE void onClickEdit();
    Q_INVOKABLE void onClickChangePassWord();
    void changeRemindSwitch(bool on);
    Q_INVOKABLE void onClickClear();
    Q_INVOKABLE void onClickLogOut();
    // Registers push again for the signed-out account and reports the token (nothing in the app calls it).
    void doLogoutPush();
    // The account rows and 退出登录 as the stored account has them now.
    void showAccountGroups();
    void alertViewClickedButtonAtIndex(UIAlertView *alert, int index) override;
    QList<QWidget *> formViews() const override;

    // The cache the screen measures and clears: the image cache's disk size, and
    // the clearing of its disk (off the main thread) and memory.
    struct CacheStore {
        std::function<qint64()> diskSize;
        std::function<void()> clearOffMain; // runs on a worker thread
        std::function<void()> clearOnMain;  // then this, back on the main thread
    };
    static void setCacheStore(CacheStore store);
    static CacheStore cacheStore();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    UIView *row(QWidget *parent, const QString &name, const QString &title, double y, bool arrow);

    QList<BXActionPtr> m_actionArr;
    qint64 m_messageSet = 0;
    QPointer<UIScrollView> m_scroll;
    QPointer<UIView> m_topGroup;
    QPointer<UIView> m_secondGroup;
    QPointer<UISwitch> m_switch;
    QPointer<UILabel> m_cacheLabel;
    QPointer<UIButton> m_logOutBtn;
    // 退出登录 while a sign-out's outcome is unknown: said, and off.
    BXHeldSend *m_logOutHeld = nullptr;
};
