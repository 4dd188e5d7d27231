#pragma once
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITextInput.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class BXCustomNaviBarSearchController;
class BXCustomViewController;
class UIButton;
class UIImageView;
class UITextField;
class UIView;

// What the owner hears from the controller. Each operation is optional: the
// controller calls only those that respondsTo() names.
class BXCustomNaviBarSearchControllerDelegate
{
public:
    enum Operation { SearchKeyword = 1, Cancel = 2, ClearKeywordRecord = 4 };
    virtual ~BXCustomNaviBarSearchControllerDelegate() = default;
    virtual int respondsTo() const { return SearchKeyword | Cancel | ClearKeywordRecord; }
    virtual void naviBarSearchCtrl(BXCustomNaviBarSearchController *ctrl, const QString &keyword) {}
    virtual void naviBarSearchCtrlCancel(BXCustomNaviBarSearchController *ctrl) {}
    virtual void naviBarSearchCtrlClearKeywordRecord(BXCustomNaviBarSearchController *ctrl) {}
};

// A search bar in an owner screen's navigation bar. While working, a dark cover
// lies over the owner's view and a table lists the recent keywords the owner
// gave; it keeps no keywords of its own and sends no requests.
class BXCustomNaviBarSearchController : public QObject, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    explicit BXCustomNaviBarSearchController(BXCustomViewController *parentViewCtrl);
    ~BXCustomNaviBarSearchController() override;

    BXCustomViewController *m_viewCtrlParent() const { return m_parent; }
    BXCustomNaviBarSearchControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(BXCustomNaviBarSearchControllerDelegate *d) { m_delegate = d; }

    void showTempSearchCtrl();
    void showFixationSearchCtrl();
    void showFixationSearchCtrlOnTitleView();
    void startSearch() { startWorking(); }
    void removeSearchCtrl();
    void setRecentKeyword(const QStringList &keywords);
    void setKeyword(const QString &keyword);
    void resetPlaceHolder(const QString &placeholder);

    void startWorking();
    void endWorking();

    // The parts, read-only to the owner.
    UIView *m_viewNaviBar() const { return m_container; }
    UITextField *m_searchBar() const { return m_bar; }
    UIButton *m_btnCancel() const { return m_cancel; }
    UIImageView *m_viewBlackCover() const { return m_cover; }
    UITableView *m_tableView() const { return m_table; }
    QStringList m_arrRecent() const { return m_recent; }
    bool m_bIsFixation() const { return m_fixation; }
    bool m_bIsCoverTitleView() const { return m_onTitle; }
    bool m_bIsWorking() const { return m_working; }

    void searchBarSearchButtonClicked();
    Q_INVOKABLE void btnCancel();
    void handleTapToClose();
    void btnClearSearchRecord();

    // Recent-keyword table.
    int tableViewNumberOfRowsInSection(UITableView *, int) override { return int(m_recent.size()); }
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void initUI();
    void showRecentTable(bool show);
    void tellDelegate(int operation, const QString &keyword = QString());

    QPointer<BXCustomViewController> m_parent;
    BXCustomNaviBarSearchControllerDelegate *m_delegate = nullptr;
    QPointer<UIView> m_container;
    QPointer<UITextField> m_bar;
    QPointer<UIButton> m_cancel;
    QPointer<UIImageView> m_cover;
    QPointer<UITableView> m_table;
    QStringList m_recent;
    bool m_fixation = false;
    bool m_onTitle = false;
    bool m_working = false;
};
