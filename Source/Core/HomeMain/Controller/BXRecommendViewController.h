/*
 * Declares a controller that is both a BXCustomViewController and an AdViewDelegate. The table kit
 * calls requestInTable and configureCell to fill the pulling table, and the AdView calls the three
 * image callbacks for the banner. The accessors expose the page model, the ad list and the header
 * widgets the controller builds.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Source/Views/Banner/AdView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

class UIButton;
class UIImageView;
class UIPullingTableView;

// The left page of the home screen: recommended articles under a banner and
// three special-topic tiles, paged by the server's next_page.
class BXRecommendViewController : public BXCustomViewController, public AdViewDelegate
{
    Q_OBJECT
public:
    explicit BXRecommendViewController(QObject *parent = nullptr);
    ~BXRecommendViewController() override;

    BXActionPtr recommendaction() const { return m_recommendaction; }
    void setRecommendaction(const BXActionPtr &a) { m_recommendaction = a; }
    BXCategoryArticleModelPtr bxHomeRecommendModel() const { return m_page; }
    UIPullingTableView *tableView() const { return m_table; }
    // Returns the list by value, so changes a caller makes to its copy do not reach m_ads.
    QList<BXAdModelPtr> AdModelarray() const { return m_ads; }
    QWidget *tableHeadPanel() const { return m_headPanel; }
    AdView *adView() const { return m_adView; }
    QWidget *topicsView() const { return m_topicsView; }
    QWidget *topicsItemView() const { return m_topicsItemView; }
    UIButton *moreTopics() const { return m_moreTopics; }
    QList<UIImageView *> topicTiles() const { return m_tiles; }
    // The rows the table shows (frame models), in order.
    QList<BXModelPtr> rows() const;
    void reloadTable();

    // Table kit hooks
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;

    // AdViewDelegate
    int numberOfImagesInAdView(AdView *view) override;
    QVariant imageForAdViewe(AdView *view, int index) override;
    void adViewClickedAtIndex(AdView *view, int index) override;

    void clickTopicsItem(const QPointF &at);
    void clickMoreTopicsBtn();

protected:
    void viewDidLoad() override;

private:
    void requestdata();
    void requestClasslistdata(const BXActionPtr &action);
    void requesthttp();
    void ClassMoreListActionrequest(const BXActionPtr &action, bool isReStar);
    void loadRecommendAdView();
    void settingTopicsView();
    void removeTableHeader();
    void showInfo(const QString &info);

    BXActionPtr m_recommendaction;
    BXCategoryArticleModelPtr m_page;
    // This is a plain pointer that stays nullptr until a table is made, and tableView() hands it
    // out as it is.
    UIPullingTableView *m_table = nullptr;
    // Starts true before any request has run.
    bool m_isReStar = true;
    QList<BXAdModelPtr> m_ads;
    // These QPointer members read back as null once their widget is deleted, so the accessors
    // above can return nullptr even after the header was built.
    QPointer<QWidget> m_headPanel;
    QPointer<AdView> m_adView;
    QPointer<QWidget> m_topicsView;
    QPointer<QWidget> m_topicsItemView;
    QPointer<UIButton> m_moreTopics;
    // These are plain pointers, unlike the header widgets above, so nothing clears an entry when
    // its tile is deleted.
    QList<UIImageView *> m_tiles;
};
