#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"

BXSearchViewController::BXSearchViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXSearchViewController::~BXSearchViewController() = default;

void BXSearchViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
