#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// A user's articles by date, opened with user.article as m_action.
class BXMyArticleListViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMyArticleListViewController(QObject *parent = nullptr);
    ~BXMyArticleListViewController() override;
    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }

protected:
    void viewDidLoad() override;

private:
    BXUserPtr m_bxUser;
};
