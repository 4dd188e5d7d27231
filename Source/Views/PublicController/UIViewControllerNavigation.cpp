/*
 * Implements the navigation operations that every screen shares, each finding the stack to act on
 * from the screen or from the stack itself and doing nothing for a null screen. Push and present
 * first reset the shell's appear flag through BXShellHooks, whether or not anything is then shown.
 * Closing oneself later removes a covered screen from beneath another screen instead of popping
 * the screen the user now sees.
 */
#include "Source/Views/PublicController/UIViewControllerNavigation.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/BXShellHooks.h"

namespace {
// A navigation controller passed as the screen is its own stack, so the stack operations also work
// when called on the container.
UINavigationController *stackOf(UIViewController *self)
{
    if (!self)
        return nullptr;
    if (auto *nav = qobject_cast<UINavigationController *>(self))
        return nav;
    return self->navigationController();
}

void push(UIViewController *self, UIViewController *screen, bool animated)
{
    // The flag is reset before anything is checked, so even a push that shows nothing clears it.
    BXShellHooks::applyViewwillAppearbool(false);
    UINavigationController *nav = stackOf(self);
    if (nav && screen)
        nav->pushViewController(screen, animated);
    else if (screen && !screen->parent())
        screen->deleteLater(); // never shown and owned by no one
}

void back(UIViewController *self, bool toRoot, bool animated)
{
    if (!self)
        return;
    UINavigationController *nav = self->navigationController();
    // A single screen has nothing to pop: for example, a stack of one that was presented is
    // dismissed instead, and a root that was not presented stays where it is.
    if (nav && nav->viewControllers().size() >= 2) {
        if (toRoot)
            nav->popToRootViewController(animated);
        else
            nav->popViewController(animated);
        return;
    }
    if (self->presentingViewController())
        self->dismissViewController(animated);
}
}

void BXpushViewController(UIViewController *self, UIViewController *screen) { push(self, screen, true); }
void BXpushViewControllerNOAnimation(UIViewController *self, UIViewController *screen) { push(self, screen, false); }

void BXpresentViewController(UIViewController *self, UIViewController *screen)
{
    BXpresentViewController(self, screen, true);
}

void BXpresentViewController(UIViewController *self, UIViewController *screen, bool animated)
{
    BXShellHooks::applyViewwillAppearbool(false);
    if (self && screen)
        self->presentViewController(screen, animated);
}

void BXpopView(UIViewController *self)
{
    if (UINavigationController *nav = stackOf(self))
        nav->popViewController(true);
}

void BXpopViewWithNoAnimation(UIViewController *self)
{
    if (UINavigationController *nav = stackOf(self))
        nav->popViewController(false);
}

void BXpopView(UIViewController *self, UIViewController *to)
{
    if (UINavigationController *nav = stackOf(self))
        nav->popToViewController(to, true);
}

void BXpopRootView(UIViewController *self)
{
    if (UINavigationController *nav = stackOf(self))
        nav->popToRootViewController(true);
}

void BXpopRootViewWithNoAnimation(UIViewController *self)
{
    if (UINavigationController *nav = stackOf(self))
        nav->popToRootViewController(false);
}

void BXdismissView(UIViewController *self) { BXdismissView(self, true); }
void BXdismissViewWithNoAnimation(UIViewController *self) { BXdismissView(self, false); }
void BXdismissView(UIViewController *self, bool animated)
{
    if (self)
        self->dismissViewController(animated);
}

void BXleftNavButtonClicked(UIViewController *self, QObject *) { back(self, false, true); }
void BXleftNavToRootButtonClicked(UIViewController *self, QObject *) { back(self, true, true); }
void BXleftNavButtonClickedWithNoAnimation(UIViewController *self) { back(self, false, false); }

bool BXisOnTop(const UIViewController *self)
{
    if (!self)
        return false;
    UINavigationController *nav = self->navigationController();
    if (nav && nav->topViewController() != self)
        return false;
    // A screen presented over it covers it too.
    const UIViewController *shown = nav ? static_cast<const UIViewController *>(nav) : self;
    return !shown->presentedViewController();
}

void BXcloseSelf(UIViewController *self, bool animated)
{
    if (!self)
        return;
    UINavigationController *nav = self->navigationController();
    // When a later push covers the screen, it is cut out of the stack without animation, and the
    // top screen stays in place.
    if (nav && nav->topViewController() != self) {
        QList<UIViewController *> stack = nav->viewControllers();
        // The root, or a screen no longer in the stack, is left alone: for a stack [A, B, C],
        // closing B gives [A, C], and closing A does nothing.
        if (stack.size() < 2 || !stack.contains(self) || stack.first() == self)
            return;
        stack.removeAll(self);
        nav->setViewControllers(stack, false);
        return;
    }
    // A screen that is on top, or in no stack, leaves as the back button would make it leave.
    back(self, false, animated);
}

void BXsetNavigationBarHidde(UIViewController *self, bool hidden)
{
    if (UINavigationController *nav = stackOf(self))
        nav->setNavigationBarHidden(hidden);
}

void DlogInfomessage(UIViewController *, const QString &title, const QString &message)
{
    auto *alert = new UIAlertView(title, message, nullptr, QStringLiteral("知道了"));
    alert->show();
}

UITabBarController *bx_tabBarController(const UIViewController *self)
{
    return self ? self->tabBarController() : nullptr;
}
