#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

#include <functional>

class UIViewController;

// Seams between the shared views and the application delegate / router.
// Without a hook installed: the flag and the launch step are AppDelegate::shared()'s,
// reachability is a Reachability watcher's (unknown counts as Wi-Fi), the banner
// entry is JumpHelper's. Tests install their own functions.
struct BXShellHooks {
    // The application delegate's `viewwillAppearbool`: push and present clear it,
    // selecting a tab sets it. Without a hook installed the value is kept here.
    static inline std::function<void(bool)> setViewwillAppearbool;
    static inline std::function<bool()> viewwillAppearbool;
    // The reachability watcher: 0 not reachable, 1 Wi-Fi, 2 mobile network.
    static inline std::function<int()> reachabilityStatus;
    // The launch step of the start-up sequence (retry of the load-failed overlay).
    static inline std::function<void()> requestHttpSwitchMain;
    // The router's banner entry.
    static inline std::function<void(UIViewController *from, const BXActionPtr &action)> jumpWithAction;

    // Callers use these; they fall back to the defaults when no hook is set.
    static void applyViewwillAppearbool(bool on);
    static bool currentViewwillAppearbool();
    static int currentReachabilityStatus();
    static void runRequestHttpSwitchMain();
    static void runJumpWithAction(UIViewController *from, const BXActionPtr &action);
};
