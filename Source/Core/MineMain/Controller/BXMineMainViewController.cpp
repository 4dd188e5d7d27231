#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"

BXMineMainViewController::BXMineMainViewController(QObject *parent)
    : UIViewController(parent)
{
    setTitle(QStringLiteral("我的"));
}

BXMineMainViewController::~BXMineMainViewController() = default;

void BXMineMainViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

}
