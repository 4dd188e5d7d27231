#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"

BXMagazineCoverViewController::BXMagazineCoverViewController(QObject *parent)
    : UIViewController(parent)
{
}

BXMagazineCoverViewController::~BXMagazineCoverViewController() = default;

void BXMagazineCoverViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
}
