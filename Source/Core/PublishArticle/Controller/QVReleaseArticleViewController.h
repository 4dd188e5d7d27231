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

protected:
    void viewDidLoad() override;
};
