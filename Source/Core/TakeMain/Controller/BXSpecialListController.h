/*
 * Declares the special-list screen, which takes its view type and list action through setters and
 * exposes its table and its last page.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The list of special topics (view type 0, "专题"), users (1, "用户") or magazines (2, "荟页"), paged from its action.
class BXSpecialListController : public BXCustomViewController, public QVSpecialListCellDelegate
{
    Q_OBJECT
public:
    explicit BXSpecialListController(QObject *parent = nullptr);
    ~BXSpecialListController() override;
    int viewType() const { return m_viewType; }
    void setViewType(int t) { m_viewType = t; }
    BXActionPtr action() const { return m_listAction; }
    void setAction(const BXActionPtr &a) { m_listAction = a; }

    QVSpecialListModelPtr data() const { return m_data; }
    UIPullingTableView *mainView() const { return m_mainView; }

    void clickSubscribeBtn(UIButton *button, QVSpecialListCell *cell) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

private:
    BXModelList rowsOf(const QVSpecialListModelPtr &m) const;
    void showLoadFailed(const QString &text);
    std::function<void(const QString &)> pageFailed(bool first);
    void firstPage();
    void loadPage(bool restart);
    void bindRows(const BXModelList &rows);
    // Pending toggles are keyed by record address, so only the very model objects in the list
    // match, and a null record is never pending.
    bool inFlight(const BXModelPtr &record) const { return record && m_inFlight.contains(record.get()); }

    // 0, 1 or 2; any other value gives no title, no rows and no row action.
    int m_viewType = 0;
    BXActionPtr m_listAction;
    // The last successful page, which supplies next_page and the actions that rows look up.
    QVSpecialListModelPtr m_data;
    QPointer<UIPullingTableView> m_mainView;
    bool m_isReStar = false;
    // Set while a list request is running, which blocks a second one.
    bool m_loading = false;
    // Filled and emptied by the BXTakeLists toggle helpers, and read by configureCell and
    // inFlight.
    QSet<const BXModel *> m_inFlight;
};
