#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The magazine detail screen, opened with params {"id"} and/or m_action.
class BXMagazineCoverViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXMagazineCoverViewController(QObject *parent = nullptr);
    ~BXMagazineCoverViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    bool is_backRootView() const { return m_isBackRootView; }
    void setIs_backRootView(bool b) { m_isBackRootView = b; }
    // 0: the signed-in user owns the magazine; 1: another user's.
    int magazineListType() const { return m_magazineListType; }
    void setMagazineListType(int t) { m_magazineListType = t; }

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_params;
    bool m_isBackRootView = false;
    int m_magazineListType = 0;
};
