#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The my-magazines tab root.
class BXMyHuiYeViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit BXMyHuiYeViewController(QObject *parent = nullptr);
    ~BXMyHuiYeViewController() override;
    // The instance whose view loaded last.
    static BXMyHuiYeViewController *sharedInstance();

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;
};
