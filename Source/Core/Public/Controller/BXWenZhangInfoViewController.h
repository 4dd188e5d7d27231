#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The article detail screen, opened with params {"id"} and/or m_action.
class BXWenZhangInfoViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXWenZhangInfoViewController(QObject *parent = nullptr);
    ~BXWenZhangInfoViewController() override;
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    QString magazineTitle() const { return m_magazineTitle; }
    void setMagazineTitle(const QString &t) { m_magazineTitle = t; }
    QString url() const { return m_url; }
    void setUrl(const QString &u) { m_url = u; }
    bool selectTabHomeBack() const { return m_selectTabHomeBack; }
    void setSelectTabHomeBack(bool b) { m_selectTabHomeBack = b; }

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_params;
    QString m_magazineTitle;
    QString m_url;
    bool m_selectTabHomeBack = false;
};
