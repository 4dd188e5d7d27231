#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QPointer>

namespace {
QPointer<BXHomeMainViewController> &lastLoaded()
{
    static QPointer<BXHomeMainViewController> p;
    return p;
}
}

BXHomeMainViewController::BXHomeMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("首页"));
}

BXHomeMainViewController::~BXHomeMainViewController() = default;

BXHomeMainViewController *BXHomeMainViewController::sharedInstance()
{
    return lastLoaded();
}

void BXHomeMainViewController::PushController(UIViewController *vc)
{
    BXpushViewController(vc);
}

void BXHomeMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);

    setNaviBarTitle(title());
    lastLoaded() = this;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("pastBoard"), [](const QVariant &, const QVariantMap &) {
        AppDelegate::shared()->SetpastBoardStr();
    });
}
