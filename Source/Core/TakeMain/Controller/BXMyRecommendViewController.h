#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// The signed-in user's subscriptions (special topics and magazines), opened with my.subscribe as m_action.
class BXMyRecommendViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMyRecommendViewController(QObject *parent = nullptr);
    ~BXMyRecommendViewController() override;

protected:
    void viewDidLoad() override;
};
