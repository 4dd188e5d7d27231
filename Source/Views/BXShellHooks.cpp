#include "Source/Views/BXShellHooks.h"

namespace {
bool &storedFlag()
{
    static bool flag = true; // YES at launch
    return flag;
}
}

void BXShellHooks::applyViewwillAppearbool(bool on)
{
    if (setViewwillAppearbool)
        setViewwillAppearbool(on);
    else
        storedFlag() = on;
}

bool BXShellHooks::currentViewwillAppearbool()
{
    return viewwillAppearbool ? viewwillAppearbool() : storedFlag();
}

int BXShellHooks::currentReachabilityStatus() { return reachabilityStatus ? reachabilityStatus() : 1; }

void BXShellHooks::runRequestHttpSwitchMain()
{
    if (requestHttpSwitchMain)
        requestHttpSwitchMain();
}
