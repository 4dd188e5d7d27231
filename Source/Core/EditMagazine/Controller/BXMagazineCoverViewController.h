#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The magazine detail screen, opened with params {"id"} and/or m_action.
class BXMagazineCoverViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit BXMagazineCoverViewController(QObject *parent = nullptr);
    ~BXMagazineCoverViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;

private:
    QVariantMap m_params;
};
