#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"

QVSpecialDetailsController::QVSpecialDetailsController(QObject *parent)
    : UIViewController(parent)
{
}

QVSpecialDetailsController::~QVSpecialDetailsController() = default;

void QVSpecialDetailsController::viewDidLoad()
{
    UIViewController::viewDidLoad();
}
