#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"

BXMagazineCoverViewController::BXMagazineCoverViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMagazineCoverViewController::~BXMagazineCoverViewController() = default;

void BXMagazineCoverViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
