#pragma once
#include <QString>

class QObject;
class UIViewController;
class UITabBarController;

// Navigation operations of every screen, the tab container and the router.
// Screens never push or present directly: push and present also clear the
// application delegate's `viewwillAppearbool` (see BXShellHooks).
void BXpushViewController(UIViewController *self, UIViewController *screen);
void BXpushViewControllerNOAnimation(UIViewController *self, UIViewController *screen);
void BXpresentViewController(UIViewController *self, UIViewController *screen);
void BXpresentViewController(UIViewController *self, UIViewController *screen, bool animated);
void BXpopView(UIViewController *self);
void BXpopViewWithNoAnimation(UIViewController *self);
void BXpopView(UIViewController *self, UIViewController *to);
void BXpopRootView(UIViewController *self);
void BXpopRootViewWithNoAnimation(UIViewController *self);
void BXdismissView(UIViewController *self);
void BXdismissViewWithNoAnimation(UIViewController *self);
void BXdismissView(UIViewController *self, bool animated);
// Back: pop when the stack holds two or more screens, else dismiss when presented.
void BXleftNavButtonClicked(UIViewController *self, QObject *sender = nullptr);
void BXleftNavToRootButtonClicked(UIViewController *self, QObject *sender = nullptr);
void BXleftNavButtonClickedWithNoAnimation(UIViewController *self);
void BXsetNavigationBarHidde(UIViewController *self, bool hidden);
// A system alert with the title, the message and the single button "知道了".
void DlogInfomessage(UIViewController *self, const QString &title, const QString &message);
// The tab container that holds the screen (nullptr outside tabs).
UITabBarController *bx_tabBarController(const UIViewController *self);
