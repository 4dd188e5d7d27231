#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// A user's home page, opened with the user and the user.home action.
class BXFangKeMineViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXFangKeMineViewController(QObject *parent = nullptr);
    ~BXFangKeMineViewController() override;
    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }

protected:
    void viewDidLoad() override;

private:
    BXUserPtr m_bxUser;
};
