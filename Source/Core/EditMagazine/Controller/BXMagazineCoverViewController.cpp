#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"

BXMagazineCoverViewController::BXMagazineCoverViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMagazineCoverViewController::~BXMagazineCoverViewController() = default;

void BXMagazineCoverViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
}
