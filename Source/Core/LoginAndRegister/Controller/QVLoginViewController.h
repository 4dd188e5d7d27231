#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The login screen.
class QVLoginViewController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit QVLoginViewController(QObject *parent = nullptr);
    ~QVLoginViewController() override;
    // 1: going back selects the home tab first.
    int bxLoginBackType() const { return m_bxLoginBackType; }
    void setBxLoginBackType(int t) { m_bxLoginBackType = t; }

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;

private:
    int m_bxLoginBackType = 0;
};
