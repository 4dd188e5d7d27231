#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"

#include <QPointer>
#include <functional>

// A panel that suggests further articles of one magazine: a framed box headed
// "《name》中，您可能感兴趣：" with the titles in a small table, and a grey strip of label
// tiles under it. A tap on a title goes to the owner's callback.
class BXRecommendArticlesView : public UIView, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    explicit BXRecommendArticlesView(const QRectF &frame, QWidget *parent = nullptr);
    ~BXRecommendArticlesView() override;

    QString MagazineName() const { return m_magazineName; }
    void setMagazineName(const QString &name) { m_magazineName = name; }
    QList<BXArticleModelPtr> dataArray() const { return m_dataArray; }
    void setDataArray(const QList<BXArticleModelPtr> &list) { m_dataArray = list; }
    QList<BXLabelPtr> labeldataArray() const { return m_labeldataArray; }
    void setLabeldataArray(const QList<BXLabelPtr> &list) { m_labeldataArray = list; }
    using ArticleCallBack = std::function<void(const BXArticleModelPtr &)>;
    void setOnClickArticleListCallBack(ArticleCallBack fn) { m_onClickArticle = std::move(fn); }
    UILabel *titleLabel() const { return m_titleLabel; }
    void setTitleLabel(UILabel *label) { m_titleLabel = label; }

    // Refreshes the heading, the rows and the label tiles from the properties.
    void setlaodvlaue();

    UIView *contentview() const { return m_contentview; }
    UITableView *tableView() const { return m_tableView; }
    UIView *footerview() const { return m_footerview; }

    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &) override { return 30; }
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

private:
    void laodcontentview();
    void installfooterview();
    QString heading() const;

    QString m_magazineName;
    QList<BXArticleModelPtr> m_dataArray;
    QList<BXLabelPtr> m_labeldataArray;
    ArticleCallBack m_onClickArticle;
    QPointer<UILabel> m_titleLabel;
    QPointer<UIView> m_contentview;
    QPointer<UITableView> m_tableView;
    QPointer<UIView> m_footerview;
};
