/*
 * Declares the column feed that the home screen creates second and places one screen width to the
 * right in its pager. The home screen gives it the "home.category_list" launch action before its
 * first layout. It is also the delegate of the column chooser and of the feed's closable cells.
 * Beside its pulling table it keeps the current page model and request state, and exposes them
 * through read-only accessors.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/HomeMain/Controller/OrderViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

class UIImageView;
class UIPullingTableView;

// The right page of the home screen: the articles of the chosen home columns,
// with the suggested-magazines strip among them and the column chooser.
class BXChannelViewController : public BXCustomViewController,
                                public OrderViewControllerDelegate,
                                public BXHomeRunQuivTableViewCellDelegate
{
    Q_OBJECT
public:
    explicit BXChannelViewController(QObject *parent = nullptr);
    ~BXChannelViewController() override;

    // The home screen sets this once, before the view's first layout pass; it is null when the app
    // has no launch data.
    BXActionPtr channelaction() const { return m_channelaction; }
    void setChannelaction(const BXActionPtr &a) { m_channelaction = a; }
    BXCategoryArticleModelPtr bxCategoryArticleModel() const { return m_page; }
    UIPullingTableView *MainTableview() const { return m_table; }
    QVariantMap idParams() const { return m_idParams; }
    int guessULike() const { return m_guessULike; }
    UIImageView *guideImageView() const { return m_guide; }
    QList<BXModelPtr> rows() const;
    // The home screen calls this each time it is about to appear, right after reloading the
    // recommend feed.
    void reloadTable();

    // Presents the column chooser from the home screen.
    void orderViewOut();
    void orderViewBackReloadTableViewData(const std::optional<QString> &ids) override;
    void clickCloseRemoveCellWithCell(BXHomeRunQuivTableViewCell *cell) override;

    // Override of the base controller's pull hook; the flag tells a pull from the top apart from a
    // load at the end of the list.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;

    void NotifPindaoYinDao();
    void removeyindaoview();

protected:
    void viewDidLoad() override;

private:
    void installtableview();
    void requesthttp();
    BXParamDic params(bool firstOrRefresh) const;
    void requestClasslistdata(const BXActionPtr &action);
    void ClassMoreListActionrequest(const BXActionPtr &action, bool isReStar);
    BXActionPtr categoryArticleAction() const;

    BXActionPtr m_channelaction;
    BXCategoryArticleModelPtr m_page;
    QString m_pageFailure; // why the first page is not there
    QPointer<UIPullingTableView> m_table;
    QVariantMap m_idParams;
    int m_guessULike = 0;
    // Starts true, before any pull has reported which kind it is.
    bool m_isReStar = true;
    QPointer<UIImageView> m_guide;
};
