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
// The failure block of such a write: a failure says so as a brief message; a write whose answer
// never came (the service may have done it) takes the loading message down and says nothing of its
// own. Then `after` runs while the screen stands: its BXHeldSend, asked again, finds the write held
// and says the request road's sentence in the form, which offers the write no more until the
// service's account read settles it; a failed one is offered again.
BXHttpFailureBlock failedOrUnknown(BXCustomViewController *screen, std::function<void()> after,
                                   const QString &fixedText = QString());
// The failure block of a form's write that no read can tell was done (a password, a feedback): a
// failure says so as a brief message; a write whose answer never came says the request road's
// sentence over the screen, where it stays until the form is sent again (`noteGone`). Then `after`
// runs while the screen stands (`unknown` true for the sentence): the form keeps what was typed and
// decides whether to offer the write again.
BXHttpFailureBlock failedOrNoted(BXCustomViewController *screen, std::function<void(bool unknown)> after,
                                 const QString &fixedText = QString());
// Takes down the note of an earlier form's unknown outcome, as the form is sent again.
void noteGone(BXCustomViewController *screen);

}
