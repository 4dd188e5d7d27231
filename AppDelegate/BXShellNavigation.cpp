/*
 * Both functions hand a new screen to an existing one, first telling the application delegate with
 * setViewwillAppearbool(false); with no target the new screen is scheduled for deletion instead.
 */
#include "AppDelegate/BXShellNavigation.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/UI/UIViewController.h"

namespace BXShellNavigation {

void push(UIViewController *from, UIViewController *screen, bool animated)
{
    // The source may itself be the navigation controller; otherwise the controller holding it is
    // used.
    UINavigationController *nav = from ? qobject_cast<UINavigationController *>(from) : nullptr;
    if (!nav && from)
        nav = from->navigationController();
    if (!nav) {
        screen->deleteLater();
        return;
    }
    AppDelegate::shared()->setViewwillAppearbool(false);
    nav->pushViewController(screen, animated);
}

void present(UIViewController *from, UIViewController *screen, bool animated)
{
    // A null source has nowhere to present from, so the screen is dropped the same way as in push.
    if (!from) {
        screen->deleteLater();
        return;
    }
    AppDelegate::shared()->setViewwillAppearbool(false);
    from->presentViewController(screen, animated);
}

}
