#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The login screen.
class QVLoginViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVLoginViewController(QObject *parent = nullptr);
    ~QVLoginViewController() override;
    // 1: going back selects the home tab first.
    int bxLoginBackType() const { return m_bxLoginBackType; }
    void setBxLoginBackType(int t) { m_bxLoginBackType = t; }

protected:
    void viewDidLoad() override;

private:
    int m_bxLoginBackType = 0;
};
