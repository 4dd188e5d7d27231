#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The my-magazines tab root.
class BXMyHuiYeViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMyHuiYeViewController(QObject *parent = nullptr);
    ~BXMyHuiYeViewController() override;
    // The instance whose view loaded last.
    static BXMyHuiYeViewController *sharedInstance();

protected:
    void viewDidLoad() override;
};
