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
    setNaviBarTitle(title());

}
