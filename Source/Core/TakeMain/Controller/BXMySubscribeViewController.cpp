#include "Source/Core/TakeMain/Controller/BXMySubscribeViewController.h"

BXMySubscribeViewController::BXMySubscribeViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMySubscribeViewController::~BXMySubscribeViewController() = default;

void BXMySubscribeViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
