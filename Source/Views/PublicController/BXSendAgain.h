#pragma once
#include <functional>

// The one way a held write that nothing can settle is sent all the same, whichever form holds it: an
// alert says its outcome cannot be known and that a second copy may follow ("取消" / "仍要发送");
// `confirmed` runs on "仍要发送" only.
void BXconfirmSendAgain(std::function<void()> confirmed);
