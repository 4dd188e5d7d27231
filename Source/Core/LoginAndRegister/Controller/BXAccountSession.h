#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// What the account screens change outside themselves when the sign-in state
// changes: the push set-up of the application delegate and the request token
// (device-information store, application group, settings row).
namespace BXAccountSession {

// The application delegate's push set-up with its kept launch options.
void rerunPushSetup();
// The token where requests read it (device-information store) and where the
// share extension and web pages read it (application group), without the
// settings row. A token with control characters is stored nowhere (false).
bool storeRequestToken(const QString &token);
// The push account name: "00000" followed by the signed-in user's id, or "00000".
QString pushAccountName();
// Registers the push token with the push client again (unregistering first unless it
// already is), bound to `account` on the channel "appstore". The outcome is stored in
// the settings row's push switch before `done` hears of it (true: registered).
void reregisterPush(const QByteArray &token, const QString &account, std::function<void(bool registered)> done);
// The application delegate's savetoken: application group and settings row.
void saveToken(const QString &token);
// Forgets the stored request token so the next token step asks the service.
void forgetRequestToken();
// The token step with the href of main.get_token: the stored token, or a new one.
void applyToken(const QString &href, std::function<void(const QString &token)> success,
                std::function<void()> failed);

// At a start, when an account write of an earlier run was never answered (the run ended while
// it was on its way): asks the service's account read (my.home) with the stored token and stores
// what it says (signed in as its user, or a guest), so the app and the service agree again. The
// writes are forgotten once the service has answered; without an answer they wait for the next
// start. `done` runs once, whatever happened.
void settleWithService(std::function<void()> done);

}
