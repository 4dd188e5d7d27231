#pragma once
#include "BaseLib/BXModel/BXUser.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// Whom a user follows or who follows them, opened with my.following / my.follower / user.following / user.follower as m_action.
class BXInterestOrFansViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXInterestOrFansViewController(QObject *parent = nullptr);
    ~BXInterestOrFansViewController() override;
    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &t) { m_titleString = t; }

protected:
    void viewDidLoad() override;

private:
    QString m_titleString;
};
