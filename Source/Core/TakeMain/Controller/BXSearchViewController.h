#pragma once
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// The search screen: special topics, magazines, articles and users found by a keyword.
class BXSearchViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXSearchViewController(QObject *parent = nullptr);
    ~BXSearchViewController() override;
    QString searchText() const { return m_searchText; }
    // The keyword placed in the search field when the screen loads.
    void setSearchText(const QString &t) { m_searchText = t; }

protected:
    void viewDidLoad() override;

private:
    QString m_searchText;
};
