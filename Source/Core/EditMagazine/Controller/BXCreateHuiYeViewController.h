#pragma once
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// The create-magazine screen; creates a magazine with magazine.add and goes back by itself.
class BXCreateHuiYeViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXCreateHuiYeViewController(QObject *parent = nullptr);
    ~BXCreateHuiYeViewController() override;

protected:
    void viewDidLoad() override;
};
