#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QVariantMap>

class BXAskWhileUnknown;
class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;
class UITapGestureRecognizer;
class UIView;

// The me tab root: a header with the account (or a login prompt), the counts
// and the share sheet, and the entry rows (subscriptions, recommendations,
// messages with their dot, address-book friends, settings, feedback, rating,
// about). A sign-in change shows at once (also one the service's word settles
// while the tab shows); each appearance asks for a fresh my.home answer.
class BXMineMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMineMainViewController(QObject *parent = nullptr);
    ~BXMineMainViewController() override;

    // The last my.home answer with api_status 1 (kept across log-out).
    BXMyHomeModelPtr bxMyHomeModel() const { return m_bxMyHomeModel; }

    Q_INVOKABLE void onClickLogin();
    Q_INVOKABLE void onClickEditInfo();
    Q_INVOKABLE void onClickSetting();
    Q_INVOKABLE void onClickFeedBack();
    Q_INVOKABLE void onClickAbout();
    Q_INVOKABLE void onClickShare();
    Q_INVOKABLE void onClickInterest();
    Q_INVOKABLE void onClickFans();
    Q_INVOKABLE void onClickEditInformation();
    Q_INVOKABLE void onClickFriendRecommend();
    Q_INVOKABLE void onClickMessage();
    Q_INVOKABLE void onClickAddFriend();
    Q_INVOKABLE void onClickMark();

    void LoadMyHomeData();
    void loginconfigCurrentView();

protected:
    // The account's answer came while this tab showed (its login screen left while it waited).
    void signInChanged() override;
    void readsChanged() override;
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;

private:
    UIView *entryRow(QWidget *parent, const QString &name, const QString &title, double y, const QString &button,
                     void (BXMineMainViewController::*action)());
    void showCounts();
    // The tab's read of my.home, once for everything that asks for it in one turn (an appearance, a
    // write that made it stale, a sign-in change).
    void askForHome();
    void layoutRows(bool signedIn);
    QList<BXActionPtr> homeActions() const;
    bool gateToLogin();

    BXMyHomeModelPtr m_bxMyHomeModel;
    QPointer<UIView> MainView_;
    QPointer<UIScrollView> MainScrollView_;
    QPointer<UIView> ContentView_;
    QPointer<UIView> Headerview_;
    QPointer<UIImageView> Header_User_imageview_;
    QPointer<UILabel> Header_UserName_label_;
    QPointer<UILabel> Header_des_label_;
    QPointer<UILabel> Header_login_label_;
    QPointer<UIButton> Header_login_btn_;
    // In the login prompt's place while the account store is waited for or cannot be used.
    QPointer<UILabel> Header_store_label_;
    QPointer<UILabel> header_interest_;
    QPointer<UILabel> header_fans_;
    QPointer<UIView> header_span_;
    QPointer<UIButton> shareBtn_;
    QPointer<UIImageView> Header_User_imageview_V;
    QPointer<UIButton> header_interest_btn_;
    QPointer<UIButton> header_fans_btn_;
    QPointer<UIView> edit_info_view_;
    QPointer<UIView> friendsRecommendView_;
    QPointer<UIView> my_message_view_;
    QPointer<UIView> my_message_count_;
    QPointer<UIView> add_friend_view_;
    QPointer<UIView> setting_view_;
    QPointer<UIView> about_view_;
    QPointer<UITapGestureRecognizer> m_headTap;
    // The account state the page was last configured for: a sign-out shows the page from its top.
    bool m_configuredSignedIn = false;
    bool m_homeAsked = false;
    // Handling its own answer: an account change that answer settles needs no read of its own.
    bool m_inOwnAnswer = false;
    // While an account write's outcome is unknown the shown tab asks the service again.
    BXAskWhileUnknown *m_askWhileUnsettled = nullptr;
};
