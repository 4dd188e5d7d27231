/*
 * Routes shell calls through replaceable hooks. Each function calls its hook when one is set, and
 * otherwise falls back to the app delegate, the jump helper or a reachability watcher, so callers
 * never check which one is in place.
 */
#include "Source/Views/BXShellHooks.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/Services/Reachability.h"
#include "Source/Views/PublicController/JumpHelper.h"

#include <QCoreApplication>

void BXShellHooks::applyViewwillAppearbool(bool on)
{
    if (setViewwillAppearbool)
        setViewwillAppearbool(on);
    else
        AppDelegate::shared()->setViewwillAppearbool(on);
}

bool BXShellHooks::currentViewwillAppearbool()
{
    return viewwillAppearbool ? viewwillAppearbool() : AppDelegate::shared()->viewwillAppearbool();
}

int BXShellHooks::currentReachabilityStatus()
{
    if (reachabilityStatus)
        return reachabilityStatus();
    // Made once, on the first call that finds no hook, and parented to the application instance.
    // An empty hostname is passed.
    static Reachability *watcher = Reachability::reachabilityWithHostname(QString(), QCoreApplication::instance());
    // Status codes: 0 for not reachable, 2 for a mobile network, and 1 for anything else.
    switch (watcher->currentReachabilityStatus()) {
    case Reachability::NotReachable: return 0;
    case Reachability::ReachableViaWWAN: return 2;
    // Without a network backend (headless machines) nothing is known: count it as reachable,
    // so screens are not covered by the offline view for no reason.
    default: return 1;
    }
}

void BXShellHooks::runRequestHttpSwitchMain()
{
    if (requestHttpSwitchMain)
        requestHttpSwitchMain();
    else
        AppDelegate::shared()->requestHttpSwitchMain();
}

void BXShellHooks::runJumpWithAction(UIViewController *from, const BXActionPtr &action)
{
    if (jumpWithAction)
        jumpWithAction(from, action);
    else
        JumpHelper::jumpWithAction(from, action);
}
