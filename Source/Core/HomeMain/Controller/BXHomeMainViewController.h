#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The home tab root.
class BXHomeMainViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit BXHomeMainViewController(QObject *parent = nullptr);
    ~BXHomeMainViewController() override;
    // The instance whose view loaded last.
    static BXHomeMainViewController *sharedInstance();
    // Pushes a screen on the home tab.
    void PushController(UIViewController *vc);

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;
};
