#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The me tab root.
class BXMineMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMineMainViewController(QObject *parent = nullptr);
    ~BXMineMainViewController() override;

protected:
    void viewDidLoad() override;
};
