#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"

BXCreateHuiYeViewController::BXCreateHuiYeViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXCreateHuiYeViewController::~BXCreateHuiYeViewController() = default;

void BXCreateHuiYeViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
