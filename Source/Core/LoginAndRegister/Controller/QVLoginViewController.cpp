#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"

QVLoginViewController::QVLoginViewController(QObject *parent)
    : UIViewController(parent)
{
}

QVLoginViewController::~QVLoginViewController() = default;

void QVLoginViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
}
