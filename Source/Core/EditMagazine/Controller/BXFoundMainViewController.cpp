#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"

BXFoundMainViewController::BXFoundMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXFoundMainViewController::~BXFoundMainViewController() = default;

void BXFoundMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
