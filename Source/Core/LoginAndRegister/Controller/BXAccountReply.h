#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <functional>

class BXCustomViewController;

namespace BXAccountReply {

// The success block of a form sent under a loading message, the mate of the screen's
// sysFailureMessage(): while the screen stands it takes the message down, shows the
// reply's info, then hands the reply to `then`.
BXSuccessBlock afterLoading(BXCustomViewController *screen,
                            std::function<void(int apiStatus, const BXData &data)> then);
// The same for a write whose answer belongs to the application (sign-in, sign-out, a profile):
// `keep` stores what the answer says first, whether or not the screen is still there.
BXSuccessBlock keptAfterLoading(BXCustomViewController *screen,
                                std::function<void(int apiStatus, const BXData &data)> keep,
                                std::function<void(int apiStatus, const BXData &data)> then);

}
