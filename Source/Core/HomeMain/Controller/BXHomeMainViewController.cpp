#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"

#include "AppDelegate/AppDelegate.h"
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
    : BXCustomViewController(parent)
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
    BXpushViewController(vc);
}

void BXHomeMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();

    setNaviBarTitle(title());
    lastLoaded() = this;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("pastBoard"), [](const QVariant &, const QVariantMap &) {
        AppDelegate::shared()->SetpastBoardStr();
    });
}
