#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"

BXWenZhangInfoViewController::BXWenZhangInfoViewController(QObject *parent)
    : UIViewController(parent)
{
}

BXWenZhangInfoViewController::~BXWenZhangInfoViewController() = default;

void BXWenZhangInfoViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
}
