#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"

#include <QPointer>
#include <QVariantMap>

class BXBorderButton;
class UIButton;

// The magazine detail screen, opened with params {"id"} and/or m_action: the
// header (cover, description, creator, subscribers, article count, subscribe or
// "编辑"), one section per category with its first articles, the share and
// report sheet, and the article rows' menus with their actions.
class BXMagazineCoverViewController : public BXArticleListScreen
{
    Q_OBJECT
public:
    explicit BXMagazineCoverViewController(QObject *parent = nullptr);
    ~BXMagazineCoverViewController() override;
    // The instance whose view loaded last (kept for callers that name it; rows use their own host).
    static BXMagazineCoverViewController *sharedInstance();

    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    bool is_backRootView() const { return m_isBackRootView; }
    void setIs_backRootView(bool b) { m_isBackRootView = b; }
    // 0: the signed-in user owns the magazine; 1: another user's.
    int magazineListType() const { return m_magazineListType; }
    void setMagazineListType(int t) { m_magazineListType = t; }

    BXMagazineCoverListModelPtr bxMagazineCoverListModel() const { return m_model; }
    BXMagazineTableView *tableView() const { return m_table; }

    void requestdataLoad(const QString &showSpinner);
    // `quiet`: asked by Quiv itself (a read asked again after a write), its refusal not said. False
    // when nothing could be asked (a gone magazine, no detail action).
    bool requestdataLoad(const QString &showSpinner, bool quiet);
    QWidget *LoadHeaderData();
    QWidget *navBarRightView();
    void touchBtn(int tag);
    void onClickActionBtn();
    void magazineSubscribe();
    void magazineUnSubscribe();
    void onClickEditMagazine();
    void onClickReadMore(int tag);
    // The rows of the section tagged with the index (none when there is no such section).
    BXModelList getSectionTableview(int index) const;
    bool PanDuan_Menu_select() const;
    void clearmenuscroll();
    void timerScrollview();
    void ShareButtonClicked();
    void TapGestureRecognizer();
    void NotifHuiYeInfoYinDao();
    Q_INVOKABLE void back();

    // Table kit and delegate.
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    // A pull or F5 on the list reads the magazine again.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    double tableViewHeightForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;

protected:
    // The header's magazine: its subscription and counts follow every change to it.
    BXModelList headerRecords() const override;
    bool reloadTableAfterChanges(UITableView *table) override;
    void headerRecordsChanged(const BXChange &change) override;
    void placeInfoRow(QWidget *header, double y);
    void refreshHeaderCounts();
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<BXActionPtr> answerActions() const;
    void showAnswer(const BXMagazineCoverListModelPtr &model);
    void showLoadFailed(const QString &text);
    void bindSections();
    void expandOrCollapse(const BXArticleModelPtr &record, const IndexPath &indexPath);
    void rebindSection(int section, const BXModelList &rows);
    void removeArticle(const QJsonValue &id);
    void updateActionButton();
    // The service said the magazine is no longer there (BXRecordGone, `byService`: the lists that show
    // it are told), or it was deleted here: the screen says so in place of its header and articles and
    // offers nothing more on it.
    void showGone(const QString &text, bool byService);
    // The magazine the screen was opened for, or shows.
    qint64 magazineId() const;
    bool m_gone = false;

    QVariantMap m_params;
    bool m_isBackRootView = false;
    int m_magazineListType = 0;
    BXMagazineCoverListModelPtr m_model;
    QPointer<UIView> m_container;
    QPointer<BXMagazineTableView> m_table;
    QPointer<QWidget> m_header;
    QPointer<BXBorderButton> m_actionBtn;
    bool m_subscribing = false;
};
