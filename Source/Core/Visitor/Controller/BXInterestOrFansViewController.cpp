#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"

BXInterestOrFansViewController::BXInterestOrFansViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXInterestOrFansViewController::~BXInterestOrFansViewController() = default;

void BXInterestOrFansViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
