#pragma once
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QVariantMap>

class BXRecommendViewController;
class BXChannelViewController;
class UIButton;
class UIImageView;
class UISegmentedControl;

// The home tab root: the recommend feed and the column feed side by side in a
// paging scroll view, switched by the "推荐" / "栏目" segments or a swipe. It is
// also the push host of the home tab (sharedInstance, PushController).
class BXHomeMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXHomeMainViewController(QObject *parent = nullptr);
    ~BXHomeMainViewController() override;
    // The instance whose view loaded last.
    static BXHomeMainViewController *sharedInstance();
    // Pushes a screen on the home tab.
    void PushController(UIViewController *vc);

    BXRecommendViewController *recommendController() const { return m_recommend; }
    BXChannelViewController *channelController() const { return m_channel; }
    UIScrollView *pager() const { return m_pager; }
    UISegmentedControl *segmented() const { return m_segmented; }
    UIView *navIndView() const { return m_navIndView; }
    UIButton *addButton() const { return m_addButton; }
    UIImageView *guideImageView() const { return m_guide; }

    void setpastBoard();
    void NotifHomeYinDao();
    void removeyindaoview();

    // Scroll view delegate answers (the pager only)
    void scrollViewDidScroll(UIScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void navBarLeftView();
    void LoadController();
    void selectedSegment(int index);
    void addButtonClicked();
    void scrollTableviewLoading();
    void moveIndicator(int page);
    void reloadFeeds();
    void showGuideWhenSeen();

    UIView *m_content = nullptr;
    UIScrollView *m_pager = nullptr;
    BXRecommendViewController *m_recommend = nullptr;
    BXChannelViewController *m_channel = nullptr;
    QPointer<UISegmentedControl> m_segmented;
    QPointer<UIView> m_navIndView;
    QPointer<UIButton> m_addButton;
    QPointer<UIImageView> m_guide;
    bool m_guideDue = false;
    int m_indicatorPage = 0;
};
