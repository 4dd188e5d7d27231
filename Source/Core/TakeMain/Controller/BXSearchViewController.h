#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

class UIButton;
class UILabel;
class UIScrollView;
class UITextField;
class UIView;

// The search screen: special topics, magazines, articles and users found by a
// keyword, four paged lists side by side in a horizontal pager.
//
// Tab tag t (0 magazines, 1 articles, 2 users, 3 special topics) has the table
// tableView<t>, the search type t + 1 and the pager page (t + 1) % 4.
class BXSearchViewController : public BXCustomViewController, public QVSpecialListCellDelegate
{
    Q_OBJECT
public:
    explicit BXSearchViewController(QObject *parent = nullptr);
    ~BXSearchViewController() override;
    QString searchText() const { return m_searchText; }
    // The keyword placed in the search field when the screen loads; set before the push.
    void setSearchText(const QString &t) { m_searchText = t; }

    int searchType() const { return m_searchType; }
    int selectTabindex() const { return m_selectTabindex; }
    // The newest successful answer, of whichever list.
    BXSearchResultPtr bxSearchResult() const { return m_bxSearchResult; }
    // The newest successful answer of one list (by tab tag); its next page and actions serve that list only.
    BXSearchResultPtr listResult(int tag) const { return tag >= 0 && tag < 4 ? m_lists[tag] : nullptr; }
    UIPullingTableView *tableView(int tag) const { return tag >= 0 && tag < 4 ? m_tables[tag].data() : nullptr; }

    // The search key of the field.
    bool textFieldShouldReturn();
    // Selects the list of a tab button (by its tag) and loads it when it holds no rows yet.
    void selectOnswitchClass(UIButton *button);
    void scrollTableviewLoading();
    void nologinSwitchView();

    // Table kit and row callbacks.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void clickSubscribeBtn(UIButton *button, QVSpecialListCell *cell) override;
    void scrollViewDidScroll(UIScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QWidget *createLeftNavView(const QString &imageName);
    void buildTabs(double k);
    int tagOfTable(UITableView *table) const;
    void afterSelect(int tag);
    void markTab(int tag);
    void slideIndicatorTo(int tag);
    void showTabs();
    QString keyword() const;
    void magazineSubscribeTapped(BXMagazineModelPtr magazine);
    void DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params, BXMagazineModelPtr magazine);
    void followTapped(BXUserPtr user, UIButton *button);
    void doFollowWith(BXUserPtr user, UIButton *button, bool follow);
    void specialSubscribeStateWithAction(const BXActionPtr &action, UIButton *button, QVSpecialListCell *cell);
    void openMagazine(const BXMagazineModelPtr &magazine);
    void openArticle(const BXArticleModelPtr &article);
    void openUser(const BXUserPtr &user);
    void openSpecial(const BXSpecialModelPtr &special);
    QList<BXActionPtr> listActions(int tag) const;
    bool inFlight(const BXModelPtr &record) const { return record && m_inFlight.contains(record.get()); }

    QString m_searchText;
    int m_searchType = 4;
    int m_selectTabindex = 0;
    BXSearchResultPtr m_bxSearchResult;
    BXSearchResultPtr m_lists[4];
    int m_generation[4] = {0, 0, 0, 0};
    QSet<const BXModel *> m_inFlight;
    bool m_searched = false;

    QPointer<UIView> mainview_;
    QPointer<UIView> serchview_;
    QPointer<UITextField> serchtextfield_;
    QPointer<UIScrollView> mainScrollView;
    QPointer<UIPullingTableView> m_tables[4];
    QPointer<UIView> m_tabViews[4];
    QPointer<UILabel> m_tabTitles[4];
    QPointer<UIButton> m_tabButtons[4];
    QPointer<UIView> tab_Select_label_;
};
