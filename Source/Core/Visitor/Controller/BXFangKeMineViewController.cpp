#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

BXFangKeMineViewController::BXFangKeMineViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXFangKeMineViewController::~BXFangKeMineViewController() = default;

void BXFangKeMineViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
