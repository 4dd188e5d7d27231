#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"

BXWenZhangInfoViewController::BXWenZhangInfoViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXWenZhangInfoViewController::~BXWenZhangInfoViewController() = default;

void BXWenZhangInfoViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
