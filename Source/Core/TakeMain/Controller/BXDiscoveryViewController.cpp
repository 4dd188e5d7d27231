#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"

BXDiscoveryViewController::BXDiscoveryViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("发现"));
}

BXDiscoveryViewController::~BXDiscoveryViewController() = default;

void BXDiscoveryViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    setNaviBarTitle(title());

}
