#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The magazine detail screen, opened with params {"id"} and/or m_action.
class BXMagazineCoverViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMagazineCoverViewController(QObject *parent = nullptr);
    ~BXMagazineCoverViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_params;
};
