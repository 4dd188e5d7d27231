/*
 * Another user's subscription screen: the shared list controller plus one stored user. This class
 * only keeps that user and returns it through its accessors.
 */
#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Core/TakeMain/Controller/BXSubscribeListController.h"

#include <QString>
#include <QVariantMap>

// Another user's subscribed magazines, opened with user.subscribe as m_action.
class BXMySubscribeViewController : public BXSubscribeListController
{
    Q_OBJECT
public:
    explicit BXMySubscribeViewController(QObject *parent = nullptr);
    ~BXMySubscribeViewController() override;
    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }

private:
    BXUserPtr m_bxUser;
};
