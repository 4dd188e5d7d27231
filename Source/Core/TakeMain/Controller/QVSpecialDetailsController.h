#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/UI/UIViewController.h"

#include <QVariantMap>

// The special-topic screen, opened with its special.detail action.
class QVSpecialDetailsController : public UIViewController
{
    Q_OBJECT
public:
    BXActionPtr M_action() const { return m_action; }
    void setM_action(const BXActionPtr &a) { m_action = a; }
    explicit QVSpecialDetailsController(QObject *parent = nullptr);
    ~QVSpecialDetailsController() override;
    BXActionPtr action() const { return m_specialAction; }
    void setAction(const BXActionPtr &a) { m_specialAction = a; }

protected:
    BXActionPtr m_action;
    void viewDidLoad() override;

private:
    BXActionPtr m_specialAction;
};
