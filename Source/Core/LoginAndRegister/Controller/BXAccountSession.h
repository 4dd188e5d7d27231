#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>

class BXCustomViewController;

class QObject;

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

// Account writes that an earlier run left unanswered (it ended while one was on its way) are
// settled with the service's account read (my.home), on its word only: an accepted answer with a
// user record says signed in as that user (an id of 1 or more) or a guest (no usable id), and is
// stored and announced as an account change, so every screen follows. Any other outcome (a
// refusal, a server or transport failure, a time-out, an answer without a user) keeps the stored
// state and the writes for the next chance: the next account read that answers, or the next start.

// Taken as an account read goes out; called with its answer (the my.home record), before anything
// reads the sign-in state from it. True when the answer settled the kept writes.
using AccountReadAnswer = std::function<bool(int apiStatus, const BXData &data)>;
AccountReadAnswer settleOnAnswer();

// With writes kept (at a start, or a screen about to show or send the account): sends the account
// read, or waits for the one on its way. Never waits for anything else: the screens show what is
// stored meanwhile. `done` hears whether the writes were settled; nothing is sent and `done` is not
// called when nothing is kept.
void settleWithService(std::function<void(bool settled)> done);
// A screen that asks for the account on its own schedule while it shows (the me tab, the profile
// editor, a form waiting for its account write): `shows` says whether it asks now. While one does,
// the start's own asks stand down, so the two never send the same read moments apart.
void asksWhileShown(QObject *screen, std::function<bool()> shows);
bool screenAsks();
// The action `rel` of the account read's settings (my.edit, account.change_pwd), for a form opened
// without it (the me tab had no answer then): the account read is asked now, and its answer settles
// what it can, as the me tab's does. `done` hears the action, or else what to say: the service's
// refusal, the failure of the network, or "网络异常" when the answer offers no such action; not at
// all once `context` is gone.
void settingAction(const QString &rel, QObject *context, std::function<void(const BXActionPtr &action, const QString &failure)> done);
// settingAction for a form that has no action yet, under the form's loading message `loading`: the
// form takes the action and `again` runs (its send, tried again); a failure is said on the form, and
// nothing happens once the form is gone.
void askSettingAction(BXCustomViewController *form, const QString &rel, const QString &loading,
                      std::function<void()> again);
// Posted once kept account writes are settled: the service's word is stored and announced.
extern const QString kAccountSettledNotice;

}
