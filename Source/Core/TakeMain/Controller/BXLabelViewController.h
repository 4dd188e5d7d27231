#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QJsonValue>
#include <QPointer>

class UIView;

// The articles that carry one label, page by page. Opened from a label of the
// article screen with the answer's article.label_article action, the label's
// name (shown only in the title) and its id.
class BXLabelViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXLabelViewController(QObject *parent = nullptr);
    ~BXLabelViewController() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &t) { m_searchText = t; }
    QJsonValue label_id() const { return m_labelId; }
    void setLabel_id(const QJsonValue &id) { m_labelId = id; }
    // All three at once: the label and the action that lists its articles.
    void setLabel(const BXLabelPtr &label, const BXActionPtr &action);

    BXSearchResultPtr result() const { return m_result; }
    UIPullingTableView *tableView() const { return m_table; }

    void Loadrequesthttp();
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QString m_searchText;
    QJsonValue m_labelId;
    BXSearchResultPtr m_result;
    int m_generation = 0;
    QPointer<UIView> mainview_;
    QPointer<UIPullingTableView> m_table;
};
