#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

class BXSwipeMenuHost;
class UIButton;
class UILabel;
class UIPullingTableView;
class UIView;

// The message centre: recommendations from followed users (my.user_recommend)
// and system messages (my.message_sys) behind two tabs; page type "1" opens on
// the system messages, "2" on the recommendations. System messages can be
// deleted with a leftward swipe.
class BXMessageViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMessageViewController(QObject *parent = nullptr);
    ~BXMessageViewController() override;

    QString pageType() const { return m_pageType; }
    void setPageType(const QString &t) { m_pageType = t; }
    QList<BXActionPtr> actionArr() const { return m_actionArr; }
    void setActionArr(const QList<BXActionPtr> &a) { m_actionArr = a; }

    Q_INVOKABLE void OnZhuanFaMessageClick();
    Q_INVOKABLE void OnSystemMessageClick();
    void Loadrequesthttp();

    UIPullingTableView *recommendTable() const { return _tableView; }
    UIPullingTableView *systemTable() const { return _system_tableView; }
    bool systemSelected() const { return m_systemSelected; }

    void deleteMessage(const QJsonValue &baseId, const BXActionPtr &action);
    // Opens a system message's action from a screen (article, activity page, magazine).
    static void jumpViewAction(const BXActionPtr &action, BXCustomViewController *vc);

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void scrollViewDidScroll(UIScrollView *scrollView) override;

private:
    void selectTab(bool system, bool load);
    // A page of either tab: recommendations (my.user_recommend) or system messages (my.message_sys).
    template<class Page, class Row>
    void requestMessages(UIPullingTableView *table, bool isReStartLoading, bool system,
                         std::shared_ptr<Page> BXMessageViewController::*lastPage);
    // The empty view, with "暂无数据" unless a text says why the list is empty.
    void showEmpty(const QString &text = QString());
    static void open(BXCustomViewController *from, UIViewController *screen);
    static void endWithoutPage(const QPointer<BXMessageViewController> &self, const QPointer<UIPullingTableView> &t,
                               const QString &text);

    QString m_pageType;
    QList<BXActionPtr> m_actionArr;
    BXMessageforwardPtr bxMessageforward;
    BXMessageSysPtr bxMessageSys;
    bool m_tabChosen = false;
    bool m_systemSelected = false;
    QPointer<UIView> Headerview_;
    QPointer<UIButton> myzhuanfa_btn_;
    QPointer<UIButton> mysystem_btn_;
    QPointer<UIView> select_label_;
    QPointer<UIView> zhuanfa_main_view_;
    QPointer<UIView> system_main_view_;
    QPointer<UIPullingTableView> _tableView;
    QPointer<UIPullingTableView> _system_tableView;
    BXSwipeMenuHost *m_swipe = nullptr;
};
