#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Core/TakeMain/Controller/BXSubscribeListController.h"

#include <QString>
#include <QVariantMap>

// The signed-in user's subscriptions (special topics and magazines), opened with my.subscribe as m_action.
class BXMyRecommendViewController : public BXSubscribeListController
{
    Q_OBJECT
public:
    explicit BXMyRecommendViewController(QObject *parent = nullptr);
    ~BXMyRecommendViewController() override;
};
