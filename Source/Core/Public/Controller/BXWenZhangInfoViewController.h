#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The article detail screen, opened with params {"id"} and/or m_action.
class BXWenZhangInfoViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXWenZhangInfoViewController(QObject *parent = nullptr);
    ~BXWenZhangInfoViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_params;
};
