#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"

BXDiscoveryViewController::BXDiscoveryViewController(QObject *parent)
    : UIViewController(parent)
{
    setTitle(QStringLiteral("发现"));
}

BXDiscoveryViewController::~BXDiscoveryViewController() = default;

void BXDiscoveryViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

}
