#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <functional>

class BXApiHelper;

// The subscription home: a search field over one table. A signed-in user sees the feed of the
// magazines they subscribe to; a signed-out user, or one whose feed is empty, sees recommended
// magazines to subscribe to (after an empty feed under the row "暂未订阅荟页"). Its opener gives it
// the feed's first-page action (loginTakeAction) and shows it; loading starts by itself.
class BXTakeMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXTakeMainViewController(QObject *parent = nullptr);
    ~BXTakeMainViewController() override;

    BXActionPtr loginTakeAction() const { return m_loginTakeAction; }
    void setLoginTakeAction(const BXActionPtr &a) { m_loginTakeAction = a; }

    UIPullingTableView *tableView() const { return m_table; }
    UITextField *serchtextfield_() const { return m_field; }
    BXSubscribeHomePtr bxSubscribeHome() const { return m_home; }
    BXRecommendSubscribePtr bxSubscribeRecommend() const { return m_recommend; }
    bool dingyueListNubmer_() const { return m_emptyFeed; }

    // For the opener.
    void requestDingyueData() { requestData(); }
    bool BeginrequestData() const;
    void requestData();

    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void loadLoginData(UIPullingTableView *table);
    void Takerequesthttp(UIPullingTableView *table);
    void DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params, const BXMagazineModelPtr &magazine);
    void submitSubscribe_viewed(const BXMagazineModelPtr &magazine);
    void nologinSwitchView();
    bool textFieldShouldReturn();
    void SerchBtnClick();
    // The header text of a section as the user sees it.
    QString headerTextInSection(int section) const;

    double tableViewHeightForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void scrollViewDidScroll(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    enum class PageKind { First, Refresh, More };
    using PageRequest = void (BXApiHelper::*)(const BXActionPtr &, const BXParamDic &, const BXParamDic &,
                                              BXSuccessBlock, BXSysFailureBlock, BXHttpFailureBlock);
    // One page of the feed or of the recommendations: the first one while the table is empty
    // (with the screen's messages), else the next one, or the first again on a refresh. `take`
    // keeps an answered page.
    void loadPage(UIPullingTableView *table, const BXActionPtr &firstAction, const BXActionPtr &nextAction,
                  PageRequest request, const std::function<void(UIPullingTableView *, const BXData &, PageKind)> &take);
    void applyFeedFirstPage(UIPullingTableView *table, const BXSubscribeHomePtr &page);
    void bindRecommend(UIPullingTableView *table, const BXRecommendSubscribePtr &page, bool firstLoad);
    void showNoActionOverlay(UIPullingTableView *table);
    void onSubscribeTapped(const BXMagazineModelPtr &magazine);
    void openMagazine(const BXMagazineModelPtr &magazine, bool reportViewed);
    void openArticle(const BXArticleModelPtr &article);
    void openSearch(const QString &text);
    QRectF emptyOverlayFrame() const;

    BXActionPtr m_loginTakeAction;
    QPointer<UIView> m_main;
    QPointer<UIView> m_searchBar;
    QPointer<UIImageView> m_fieldBg;
    QPointer<UIImageView> m_searchIcon;
    QPointer<UIButton> m_searchBtn;
    QPointer<UITextField> m_field;
    QPointer<UIPullingTableView> m_table;
    BXSubscribeHomePtr m_home;
    BXRecommendSubscribePtr m_recommend;
    bool m_emptyFeed = false;
    bool m_isReStar = false;
    // Answers of an earlier full reload are dropped.
    int m_generation = 0;
    QSet<const BXModel *> m_inFlight;
};
