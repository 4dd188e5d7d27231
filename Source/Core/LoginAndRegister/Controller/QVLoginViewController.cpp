#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"

QVLoginViewController::QVLoginViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

QVLoginViewController::~QVLoginViewController() = default;

void QVLoginViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
