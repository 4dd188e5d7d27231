#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The me tab root.
class BXMineMainViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit BXMineMainViewController(QObject *parent = nullptr);
    ~BXMineMainViewController() override;

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;
};
