#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"

QVSpecialDetailsController::QVSpecialDetailsController(QObject *parent)
    : BXCustomViewController(parent)
{
}

QVSpecialDetailsController::~QVSpecialDetailsController() = default;

void QVSpecialDetailsController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
