#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The home tab root.
class BXHomeMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXHomeMainViewController(QObject *parent = nullptr);
    ~BXHomeMainViewController() override;
    // The instance whose view loaded last.
    static BXHomeMainViewController *sharedInstance();
    // Pushes a screen on the home tab.
    void PushController(UIViewController *vc);

protected:
    void viewDidLoad() override;
};
