#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"

#include <QPointer>

namespace {
QPointer<BXMyHuiYeViewController> &lastLoaded()
{
    static QPointer<BXMyHuiYeViewController> p;
    return p;
}
}

BXMyHuiYeViewController::BXMyHuiYeViewController(QObject *parent)
    : UIViewController(parent)
{
    setTitle(QStringLiteral("荟页"));
}

BXMyHuiYeViewController::~BXMyHuiYeViewController() = default;

BXMyHuiYeViewController *BXMyHuiYeViewController::sharedInstance()
{
    return lastLoaded();
}

void BXMyHuiYeViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

    lastLoaded() = this;
}
