#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QVariantMap>

// The publish tab root.
class QVReleaseArticleViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVReleaseArticleViewController(QObject *parent = nullptr);
    ~QVReleaseArticleViewController() override;

    // 0: publish a copied link (the tab); 1: edit an article ("编辑文章").
    int controllerStyle() const { return m_controllerStyle; }
    void setControllerStyle(int s) { m_controllerStyle = s; }
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

protected:
    void viewDidLoad() override;
    int m_controllerStyle = 0;
    QVariantMap m_params;
};
