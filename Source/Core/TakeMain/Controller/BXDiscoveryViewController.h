#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Platform/UI/UICollectionView.h"
#include "Source/Core/TakeMain/UI/BXDiscoverHomeHeaderView.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QVariantMap>

class UITextField;
class UIView;

// The discovery tab root: hot special topics, active users and popular
// magazines from discovery.home, each section with a "more" list, and the way
// into search. A page that failed (or was refused) loads again when the tab
// shows next or when its overlay is tapped, until one good answer arrived.
class BXDiscoveryViewController : public BXCustomViewController,
                                  public UICollectionViewDataSource,
                                  public UICollectionViewDelegateFlowLayout,
                                  public BXDiscoverHomeHeaderViewDelegate
{
    Q_OBJECT
public:
    explicit BXDiscoveryViewController(QObject *parent = nullptr);
    ~BXDiscoveryViewController() override;

    BXDiscoveryHomeModelPtr model() const { return m_model; }
    UICollectionView *collectionView() const { return m_grid; }
    bool isLoading() const { return m_loading; }

    void requestData();
    void tapSearchView();
    // A tap at a point of the grid's content: opens the item there, if any.
    void tapView(const QPointF &contentPoint);
    void clickMoreBtn(int tag) override;
    void nologinSwitchView();

    // Grid.
    int numberOfSectionsInCollectionView(UICollectionView *) override { return 3; }
    int collectionViewNumberOfItemsInSection(UICollectionView *, int section) override;
    UICollectionViewCell *collectionViewCellForItemAtIndexPath(UICollectionView *, const IndexPath &p) override;
    QWidget *collectionViewViewForSupplementaryElement(UICollectionView *, const QString &kind, const IndexPath &p) override;
    QSizeF collectionViewSizeForItemAtIndexPath(UICollectionView *, const IndexPath &p) override;
    QMarginsF collectionViewInsetForSectionAtIndex(UICollectionView *, int section) override;
    double collectionViewMinimumLineSpacingForSectionAtIndex(UICollectionView *, int section) override;
    double collectionViewMinimumInteritemSpacingForSectionAtIndex(UICollectionView *, int section) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView *, const IndexPath &p) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void settingView();
    // The load-failed view; it names an answer refused as too large, other failures by its own text.
    void showRetryOverlay(const QString &failure = QString());
    BXModelList recordsOf(int section) const;

    BXDiscoveryHomeModelPtr m_model;
    bool m_loading = false;
    QPointer<UIView> m_topBar;
    QPointer<UIView> m_searchView;
    QPointer<UITextField> m_searchField;
    QPointer<UICollectionView> m_grid;
};
