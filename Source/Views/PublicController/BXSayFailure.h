#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <functional>

class BXCustomViewController;

// The failure blocks of a request whose failures only speak: `first` runs (whether or not the
// screen still stands), then the screen, while it stands, shows the failure's text as a brief
// message (nothing for an empty text). Unlike the screen's sysFailureMessage() it leaves any
// loading message as it is.
struct BXSayFailure {
    BXSysFailureBlock sys;
    BXHttpFailureBlock http;

    static BXSayFailure on(BXCustomViewController *screen, std::function<void()> first = {});
};
