#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

class BXRoundImageView;
class UIButton;
class UIImageView;
class UILabel;
class UIPullingTableView;
class UIView;

// A user's home page, opened with the user and the user.home action: profile,
// five counts, follow button and the user's magazines. Every appearance asks
// for the page again.
class BXFangKeMineViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXFangKeMineViewController(QObject *parent = nullptr);
    ~BXFangKeMineViewController() override;
    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }
    BXMyHomeModelPtr bxMyHomeModel() const { return m_model; }
    void setBxMyHomeModel(const BXMyHomeModelPtr &m) { m_model = m; }

    // `spinner`: as it appears; a page asked again after a change keeps showing what it had.
    // `quiet`: asked by Quiv itself (a read asked again after a write), its refusal not said.
    void LoadFangkeData(bool spinner = true, bool quiet = false);
    void configCurrentView();
    void setguanzhustatus();
    void BangdinTableview();
    void OnFollowClick();
    void doFollowWith(const BXUserPtr &user);
    void doNotFollowWith(const BXUserPtr &user);
    void DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params, const BXMagazineModelPtr &magazine);
    void HuiYebtnClick();
    void WenzhangbtnClick();
    void DingyuebtnClick();
    void GuanZhubtnClick();
    void FenSibtnClick();
    void btnOnClickMagazine(int tag);
    void nologinSwitchView();

    UIPullingTableView *tableView() const { return m_table; }
    UIButton *followButton() const { return m_follow; }

    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    // The rows are the page's answer: a list that loads again in place asks for the page.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    bool reloadTableAfterChanges(UITableView *table) override;

protected:
    // The page's user: a follow made anywhere shows on the button and the 粉丝 count.
    BXModelList headerRecords() const override;
    void headerRecordsChanged(const BXChange &change) override;
    // A follow or subscription with no answer: the page is asked for again.
    void readsChanged() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<BXActionPtr> answerActions() const { return m_model ? m_model->actions() : QList<BXActionPtr>(); }
    void subscribeTapped(const BXMagazineModelPtr &magazine);
    void openMagazine(const BXMagazineModelPtr &magazine, bool visitor);
    void sendFollow(const BXUserPtr &user, bool follow);

    BXUserPtr m_bxUser;
    BXMyHomeModelPtr m_model;
    QPointer<UIView> m_page;
    QPointer<UIView> m_header;
    QPointer<BXRoundImageView> m_head;
    QPointer<UIImageView> m_badge;
    QPointer<UILabel> m_name;
    QPointer<UILabel> m_des;
    QList<QPointer<UILabel>> m_counts;
    QPointer<UIButton> m_follow;
    QPointer<UIPullingTableView> m_table;
    QSet<const BXModel *> m_sending;
    bool m_following = false;
    // The page is on its way: its follow and subscription states may be what changed, so their
    // buttons wait for it.
    int m_pageAsking = 0;
    bool m_quietLoad = false;
    // The account the page was answered for (0: a guest).
    qint64 m_modelAccount = 0;
    // Another sign-in since the page came, and the service would not give it again: the follow and
    // subscription states were the previous account's, so the guest's are shown.
    void dropAccountMarks();
    void showLoadFailed(const QString &text);
};
