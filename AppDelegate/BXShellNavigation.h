#pragma once

class UIViewController;

// Push and present as every screen does them: both tell the application
// delegate that the next appearance of a tab root is no tab switch.
namespace BXShellNavigation {
void push(UIViewController *from, UIViewController *screen, bool animated = true);
void present(UIViewController *from, UIViewController *screen, bool animated = true);
}
