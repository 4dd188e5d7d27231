#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"

BXMyRecommendViewController::BXMyRecommendViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMyRecommendViewController::~BXMyRecommendViewController() = default;

void BXMyRecommendViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
