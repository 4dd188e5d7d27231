#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>

class UIButton;

// A paged list of subscriptions with a subscribe toggle on each row: the signed-in user's
// special topics and magazines, or another user's magazines. The two screens differ in their
// title, in whether special topics show and in what a toggle leaves behind.
class BXSubscribeListController : public BXCustomViewController
{
    Q_OBJECT
public:
    enum class Kind { Mine, OtherUser };
    explicit BXSubscribeListController(Kind kind, QObject *parent = nullptr);
    ~BXSubscribeListController() override;

    UIPullingTableView *tableView() const { return m_table; }
    BXMySubscribeListModelPtr bxMySubscribeListModel() const { return m_list; }

    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;

    // The four toggles.
    void cancelSubscribe(const BXMagazineModelPtr &magazine, UIButton *button);
    void doSubscribe(const BXMagazineModelPtr &magazine, UIButton *button);
    void cancelSpecialSubscribe(const BXSpecialModelPtr &special, UIButton *button);
    void doSpecialSubscribe(const BXSpecialModelPtr &special, UIButton *button);
    void nologinSwitchView();
    void Loadrequesthttp();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void onSubscribeTapped(const BXMagazineModelPtr &magazine, const BXSpecialModelPtr &special);
    void onRowTapped(const BXMagazineModelPtr &magazine, const BXSpecialModelPtr &special);
    void sendToggle(const QString &rel, const BXModelPtr &record, bool subscribe);
    QList<BXActionPtr> listActions() const;
    QRectF tableFrame() const;

    Kind m_kind;
    QPointer<UIPullingTableView> m_table;
    BXMySubscribeListModelPtr m_list;
    QSet<const BXModel *> m_inFlight;
};
