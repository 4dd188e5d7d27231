/*
 * Declares the user-list screen, whose title is set from outside before it loads. m_model is the
 * last accepted page and supplies next_page and the follow actions. m_sending holds the records
 * that have a follow request on its way, and m_generation counts first-page loads so that outdated
 * answers can be told apart.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

class UIButton;

// Whom a user follows or who follows them, opened with my.following / my.follower / user.following / user.follower as m_action.
class BXInterestOrFansViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXInterestOrFansViewController(QObject *parent = nullptr);
    ~BXInterestOrFansViewController() override;
    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &t) { m_titleString = t; }

    UIPullingTableView *tableView() const { return m_table; }
    BXFollowModelPtr bxFollowModel() const { return m_model; }

    void doFollowWith(const BXUserPtr &user, UIButton *button);
    void doNotFollowWith(const BXUserPtr &user, UIButton *button);

    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void sendFollow(const BXUserPtr &user, UIButton *button, bool follow);
    QString m_titleString;
    BXFollowModelPtr m_model;
    // Guarded, because callbacks check it before use and the table can be destroyed while a
    // request is still out.
    QPointer<UIPullingTableView> m_table;
    QSet<const BXModel *> m_sending;
    int m_generation = 0;
};
