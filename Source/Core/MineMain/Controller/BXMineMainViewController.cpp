#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"

BXMineMainViewController::BXMineMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("我的"));
}

BXMineMainViewController::~BXMineMainViewController() = default;

void BXMineMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    setNaviBarTitle(title());

}
