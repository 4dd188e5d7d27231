#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// A user's home page, opened with the user and the user.home action.
class BXFangKeMineViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit BXFangKeMineViewController(QObject *parent = nullptr);
    ~BXFangKeMineViewController() override;
    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;

private:
    BXUserPtr m_bxUser;
};
