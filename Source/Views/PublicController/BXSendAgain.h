#pragma once
#include <QString>
#include <functional>

// The one way a held write that nothing can settle is sent all the same, whichever form holds it: an
// alert says its outcome cannot be known and that a second copy may follow ("取消" / "仍要发送");
// `confirmed` runs on "仍要发送" only.
void BXconfirmSendAgain(std::function<void()> confirmed);

// Where a write cannot be kept because the signed-in writer's own writes whose outcome is unknown fill
// the account store: an alert says so (BXfullStoreText) and lets the user send it all the same
// ("取消" / "仍要发送", 取消 the default); `chosen` hears the answer (false also when the alert goes
// with its screen). BXaskWhenTheStoreIsFull makes it the request road's question for every write.
void BXconfirmPastTheBound(std::function<void(bool send)> chosen);
QString BXfullStoreText();
void BXaskWhenTheStoreIsFull();
