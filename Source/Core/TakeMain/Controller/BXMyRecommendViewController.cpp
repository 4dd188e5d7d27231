/*
 * Subscription list for the signed-in user: the shared list controller in Mine mode.
 */
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"

BXMyRecommendViewController::BXMyRecommendViewController(QObject *parent)
    : BXSubscribeListController(Kind::Mine, parent)
{
}

BXMyRecommendViewController::~BXMyRecommendViewController() = default;
