/*
 * Another user's subscription list: the shared list controller built in OtherUser mode, nothing
 * more.
 */
#include "Source/Core/TakeMain/Controller/BXMySubscribeViewController.h"

BXMySubscribeViewController::BXMySubscribeViewController(QObject *parent)
    : BXSubscribeListController(Kind::OtherUser, parent)
{
}

BXMySubscribeViewController::~BXMySubscribeViewController() = default;
