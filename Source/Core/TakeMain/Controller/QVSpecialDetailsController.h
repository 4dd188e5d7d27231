#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The special-topic screen, opened with its special.detail action.
class QVSpecialDetailsController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVSpecialDetailsController(QObject *parent = nullptr);
    ~QVSpecialDetailsController() override;
    BXActionPtr action() const { return m_specialAction; }
    void setAction(const BXActionPtr &a) { m_specialAction = a; }

protected:
    void viewDidLoad() override;

private:
    BXActionPtr m_specialAction;
};
