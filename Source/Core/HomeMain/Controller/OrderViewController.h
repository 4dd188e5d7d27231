#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Platform/UI/UICollectionView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <optional>

class WQChannelCell;

class OrderViewControllerDelegate
{
public:
    virtual ~OrderViewControllerDelegate() = default;
    // The chosen ids joined by ",", or none when the server keeps them.
    virtual void orderViewBackReloadTableViewData(const std::optional<QString> &ids) = 0;
};

// "组合栏目": the chosen home columns ("已选栏目", tap to remove) and the others
// ("待选栏目", tap to add); closing stores the choice and, signed in, sends it.
class OrderViewController : public BXCustomViewController,
                            public UICollectionViewDataSource,
                            public UICollectionViewDelegateFlowLayout
{
    Q_OBJECT
public:
    explicit OrderViewController(QObject *parent = nullptr);
    ~OrderViewController() override;

    void setDelegate(OrderViewControllerDelegate *d);
    BXActionPtr action() const { return m_action; }
    void setAction(const BXActionPtr &a) { m_action = a; }
    // Why the list behind has no page, when that left the chooser without its action: a refusal
    // as too large is said rather than the view's own text.
    void setMissingActionReason(const QString &text) { m_missingActionReason = text; }
    BXMyCategoryModelPtr bxMyCategoryModel() const { return m_model; }
    QList<BXCategoryModelPtr> selectObjectArr() const { return m_selected; }
    QList<BXCategoryModelPtr> unselectObjectArr() const { return m_unselected; }
    bool changed() const { return m_changed; }
    UICollectionView *channelsList() const { return m_list; }

    // A tap on the tile at that index path (what a touch on the grid does).
    void touchTile(const IndexPath &p);
    Q_INVOKABLE void backAction();

    // UICollectionViewDataSource
    int numberOfSectionsInCollectionView(UICollectionView *) override { return 2; }
    int collectionViewNumberOfItemsInSection(UICollectionView *, int section) override;
    UICollectionViewCell *collectionViewCellForItemAtIndexPath(UICollectionView *view, const IndexPath &p) override;
    QWidget *collectionViewViewForSupplementaryElement(UICollectionView *view, const QString &kind, const IndexPath &p) override;

protected:
    void viewDidLoad() override;

private:
    void loadData();
    void loadCurrentView();
    void showUnread(const QString &text);
    void orderViewBack();
    void refreshLastCell();
    QWidget *creatHeaderView(const QString &title, const QString &describe);

    BXActionPtr m_action;
    QString m_missingActionReason;
    OrderViewControllerDelegate *m_delegate = nullptr;
    QObject *m_delegateObject = nullptr;
    QPointer<QObject> m_delegateGuard;
    BXMyCategoryModelPtr m_model;
    QList<BXCategoryModelPtr> m_selected;
    QList<BXCategoryModelPtr> m_unselected;
    bool m_changed = false;
    QPointer<UICollectionView> m_list;
};
