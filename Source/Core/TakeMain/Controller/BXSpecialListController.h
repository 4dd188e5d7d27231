#pragma once
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// The list of special topics (view type 0, "专题"), users (1, "用户") or magazines (2, "荟页"), paged from its action.
class BXSpecialListController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXSpecialListController(QObject *parent = nullptr);
    ~BXSpecialListController() override;
    int viewType() const { return m_viewType; }
    void setViewType(int t) { m_viewType = t; }
    BXActionPtr action() const { return m_listAction; }
    void setAction(const BXActionPtr &a) { m_listAction = a; }

protected:
    void viewDidLoad() override;

private:
    int m_viewType = 0;
    BXActionPtr m_listAction;
};
