#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/BXShellNavigation.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QPointer>

namespace {
QPointer<BXHomeMainViewController> &lastLoaded()
{
    static QPointer<BXHomeMainViewController> p;
    return p;
}
}

BXHomeMainViewController::BXHomeMainViewController(QObject *parent)
    : UIViewController(parent)
{
    setTitle(QStringLiteral("首页"));
}

BXHomeMainViewController::~BXHomeMainViewController() = default;

BXHomeMainViewController *BXHomeMainViewController::sharedInstance()
{
    return lastLoaded();
}

void BXHomeMainViewController::PushController(UIViewController *vc)
{
    BXShellNavigation::push(this, vc);
}

void BXHomeMainViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

    lastLoaded() = this;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("pastBoard"), [](const QVariant &, const QVariantMap &) {
        AppDelegate::shared()->SetpastBoardStr();
    });
}
