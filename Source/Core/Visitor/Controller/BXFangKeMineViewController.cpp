#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

BXFangKeMineViewController::BXFangKeMineViewController(QObject *parent)
    : UIViewController(parent)
{
}

BXFangKeMineViewController::~BXFangKeMineViewController() = default;

void BXFangKeMineViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
}
