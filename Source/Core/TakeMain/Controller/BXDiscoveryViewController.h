#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The discovery tab root.
class BXDiscoveryViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXDiscoveryViewController(QObject *parent = nullptr);
    ~BXDiscoveryViewController() override;

protected:
    void viewDidLoad() override;
};
