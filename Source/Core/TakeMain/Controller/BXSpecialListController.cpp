#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"

BXSpecialListController::BXSpecialListController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXSpecialListController::~BXSpecialListController() = default;

void BXSpecialListController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
