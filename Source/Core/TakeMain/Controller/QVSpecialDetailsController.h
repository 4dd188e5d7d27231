#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/TakeMain/Controller/QVSpecialContributeController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemCell.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemFrameModel.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantMap>

#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
class UIButton;

// The special-topic screen: its header with contribute and subscribe, the paged
// articles gathered into it, and its share sheet.
class QVSpecialDetailsController : public BXCustomViewController,
                                   public QVSpecialDetailsItemCellDelegate,
                                   public QVSpecialContributeControllerDelegate
{
    Q_OBJECT
public:
    explicit QVSpecialDetailsController(QObject *parent = nullptr);
    ~QVSpecialDetailsController() override;

    // The special.detail action as the opener gave it.
    BXActionPtr action() const { return m_specialAction; }
    void setAction(const BXActionPtr &a) { m_specialAction = a; }
    // The special's id, sent as "id" with the first page and refreshes.
    QJsonValue base_id() const { return m_baseId; }
    void setBase_id(const QJsonValue &id) { m_baseId = id; }

    QVSpecialDetailsModelPtr detailsModel() const { return m_detailsModel; }
    // The rows on screen, as frame models in the answer's order.
    QList<QVSpecialDetailsItemFrameModelPtr> list() const { return m_list; }
    UIPullingTableView *tableView() const { return m_tableView; }
    QVSpecialDetailsHeaderView *headerView() const { return m_header; }
    QWidget *shareView() const { return m_shareView; }
    UIButton *bgView() const { return m_bgView; }
    bool isShareOpen() const;

    Q_INVOKABLE void ShareButtonClicked();
    void touchBtn(int tag);
    void clickCellBtnsActionWithCell(QVSpecialDetailsItemCell *cell, int tag) override;
    void specialContributeBackWithBaseID(const QJsonValue &articleId) override;
    void fasongshare(int tag);
    void OnClicksharejubaoBtn();

protected:
    // The topic's head: its subscription and "订阅 n" follow every change to it.
    BXModelList headerRecords() const override;
    void headerRecordsChanged(const BXChange &change) override;
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    // Loads asked by Quiv itself (a read asked again after a write) say no refusal.
    bool reloadTableAfterChanges(UITableView *table) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

private:
    // The action sent for the first page and refreshes, with an id the opener put
    // into it taken out (it goes as the "id" parameter instead).
    BXActionPtr pageAction();
    BXParamDic idParams() const;
    QList<BXActionPtr> answerActions() const;
    // The contribution of `articleId` to this special topic, as it would be sent now.
    std::optional<BXHeldSend::Write> contributeWrite(const QJsonValue &articleId) const;
    QJsonValue specialId() const;
    static QList<QVSpecialDetailsItemFrameModelPtr> framesOf(const QVSpecialDetailsModelPtr &m);
    void showLoadFailed(const QString &text);
    void firstLoad();
    void loadPage(bool restart, bool quiet = false);
    void settingHeaderView();
    void bindRows(const QList<QVSpecialDetailsItemFrameModelPtr> &rows);
    void createShareView();
    void moveShareView(bool open);
    void subscribeToggle();
    void requestEnded();
    bool endsWithout(const BXActionPtr &action);
    std::function<void(const QString &)> pageFailed(bool first, bool quiet = false);
    // True, and the screen says the topic is gone (deleted, taken offline) in place of its header and
    // articles and offers nothing more on it, when `apiStatus` is the service's word for it.
    bool goneBy(int apiStatus, const QString &info);
    bool m_gone = false;

    BXActionPtr m_specialAction;
    BXActionPtr m_pageAction;
    bool m_pageActionMade = false;
    QJsonValue m_baseId;
    QVSpecialDetailsModelPtr m_detailsModel;
    QList<QVSpecialDetailsItemFrameModelPtr> m_list;
    QPointer<UIPullingTableView> m_tableView;
    QPointer<QVSpecialDetailsHeaderView> m_header;
    QPointer<UIButton> m_bgView;
    QPointer<QWidget> m_shareView;
    QPointer<QWidget> m_reportBtn;
    QPointer<QWidget> m_targetRow;
    QPointer<QWidget> m_nothingToShare;
    bool m_isReStar = false;
    bool m_quietLoad = false;
    bool m_loading = false;
    bool m_toggling = false;
};
