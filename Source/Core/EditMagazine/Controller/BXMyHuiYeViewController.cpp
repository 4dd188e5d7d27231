#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"

#include <QPointer>

namespace {
QPointer<BXMyHuiYeViewController> &lastLoaded()
{
    static QPointer<BXMyHuiYeViewController> p;
    return p;
}
}

BXMyHuiYeViewController::BXMyHuiYeViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("荟页"));
}

BXMyHuiYeViewController::~BXMyHuiYeViewController() = default;

BXMyHuiYeViewController *BXMyHuiYeViewController::sharedInstance()
{
    return lastLoaded();
}

void BXMyHuiYeViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);

    setNaviBarTitle(title());
    lastLoaded() = this;
}
