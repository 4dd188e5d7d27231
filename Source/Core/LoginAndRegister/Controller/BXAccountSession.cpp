/*
 * Keeps the application's sign-in side effects in step with the service. It re-runs push
 * registration, stores or forgets the request token, and settles account writes an earlier run
 * left unanswered. Settling snapshots the kept writes when an account read (my.home) goes out and
 * applies the answer only if the service names a user and no newer account write intervened. A
 * settle stores the account, re-runs push set-up on a sign-in flip, announces the change and posts
 * kAccountSettledNotice. g_settling and g_waiting allow one read at a time, and shownAskers lets
 * visible screens say they fetch the account themselves.
 */
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QPointer>

namespace BXAccountSession {

const QString kAccountSettledNotice = QStringLiteral("BXAccountSettled");

void rerunPushSetup()
{
    AppDelegate *d = AppDelegate::shared();
    d->pushSettingWithLaunchOptions(d->launchOptions_());
}

QString pushAccountName()
{
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Example: an active account with id 42 gives "0000042"; a missing or inactive account gives
    // the bare prefix.
    if (account && account->active())
        return QStringLiteral("00000") + QString::number(account->base_id());
    return QStringLiteral("00000");
}

namespace {
void storePushSwitch(int on)
{
    // Without a settings row the switch is not recorded, but done is still told.
    if (ATSettingPtr s = BXCDataHelper::sharedInstance()->setting()) {
        s->setPushswitch(on);
        s->save();
    }
}

void registerNow(const QByteArray &token, const QString &account, std::function<void(bool)> done)
{
    PushClient *push = PushClient::defaultService();
    // While the client reports the unregistered state nothing is registered, and done is never
    // called.
    if (push->isUnRegisterStatus())
        return;
    // The local token is stored before the remote registration, so it is kept even when that
    // registration fails.
    BXLog(push->registerDeviceToken(token));
    if (ATSettingPtr s = BXCDataHelper::sharedInstance()->setting()) {
        s->setPushtoken(token);
        s->save();
    }
    push->setAccount(account);
    push->setChannel(QStringLiteral("appstore"));
    push->registerDevice(
        token,
        [done]() {
            storePushSwitch(1);
            if (done)
                done(true);
        },
        [done]() {
            storePushSwitch(0);
            if (done)
                done(false);
        });
}
}

void reregisterPush(const QByteArray &token, const QString &account, std::function<void(bool)> done)
{
    PushClient *push = PushClient::defaultService();
    auto registration = [token, account, done]() { registerNow(token, account, done); };
    // Already unregistered: skip the unregister step and go straight to re-initialising.
    if (push->isUnRegisterStatus()) {
        push->initForReregister(registration);
        return;
    }
    // Re-initialisation runs whether unregistering succeeds or fails, so a failed unregister still
    // leads to a registration attempt.
    push->unRegisterDevice([push, registration]() { push->initForReregister(registration); },
                           [push, registration]() { push->initForReregister(registration); });
}

bool storeRequestToken(const QString &token)
{
    // Neither store gets a token that cannot travel as a header line.
    if (!SysInfoManager::isUsableToken(token))
        return false;
    // Written to the application group first; the return value reflects only the
    // device-information store.
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(token, QStringLiteral("User_Token_String"));
    group.synchronize();
    return SysInfoManager::defaultSysManager()->setZbToken(token);
}

void saveToken(const QString &token)
{
    AppDelegate::shared()->savetoken(token);
}

void forgetRequestToken()
{
    SysInfoManager::defaultSysManager()->removeObjectForTheTOKEN();
}

void applyToken(const QString &href, std::function<void(const QString &)> success, std::function<void()> failed)
{
    SysInfoManager::defaultSysManager()->applyZBTokenFromBEXOCenter(href, std::move(success), std::move(failed));
}

namespace {
// The service's word on the account, from its account read's answer.
enum class Word { None, SignedIn, Guest };

Word wordOf(int apiStatus, const BXMyHomeModelPtr &home)
{
    // Only an accepted answer that carries a user record speaks of the account: a refusal of any
    // kind (-9 included) is about the request, not about who the token belongs to.
    const BXUserPtr user = home && apiStatus == 1 ? home->user() : nullptr;
    if (!user)
        return Word::None;
    // As the account store reads a user: an id of 1 or more signs in, none (absent, 0, negative) is a guest.
    return user->base_id().longLongValue() >= 1 ? Word::SignedIn : Word::Guest;
}

QString whatWasLeft(const BXCDataHelper::KeptAccountWrites &kept)
{
    return kept.rels.join(QLatin1Char(','));
}

// Stores what the service said and tells every screen; the kept writes are forgotten.
void settleTo(const BXCDataHelper::KeptAccountWrites &kept, Word word, const BXUserPtr &user)
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const ATAccountPtr before = store->account();
    // The earlier state is captured before anything is saved, so the flip and changed-field tests
    // below compare it against the stored result.
    const bool wasIn = before && before->active();
    const qint64 wasId = wasIn ? before->base_id() : 0;
    const QStringList wasShown = before ? QStringList{before->nickname(), before->base_description(), before->head_url(),
                                                      QString::number(before->sex().value_or(0))}
                                        : QStringList();
    // A user who was already signed in keeps their login type. Otherwise an open-platform login
    // among the kept writes gives 2, and anything else gives 1.
    const int loginType = wasIn ? int(before->login_type())
                          : kept.rels.contains(QStringLiteral("account.login_by_open")) ? 2 : 1;
    const bool signedIn = word == Word::SignedIn;
    QJsonObject dic;
    if (signedIn) {
        dic = user->toDictionary();
        store->saveCopyAccountInfo(dic);
        if (ATAccountPtr account = store->account()) {
            account->setLogin_type(loginType);
            account->save();
        }
    } else if (wasIn) {
        // Only a sign-out from a signed-in state needs this; a guest staying a guest changes
        // nothing stored.
        store->saveAccountStaticInfo();
    }
    // Forgotten only after the store is updated, so a crash before this point leaves the writes
    // for the next start.
    BXCDataHelper::forgetAccountWrites(kept.ids);
    BXLog(QStringLiteral("account settled with the service: %1").arg(signedIn ? QStringLiteral("signed in")
                                                                              : QStringLiteral("a guest")));
    // Push is bound to pushAccountName, so it is set up again only when the sign-in state actually
    // flips.
    if (signedIn != wasIn)
        rerunPushSetup();
    // Told as the write the service did would have been: every screen follows, but for what it read
    // since that write's place in the order of writes (the service had done it by then).
    auto announce = [asOf = kept.asOf](const QString &rel, const QJsonValue &data) {
        // A nonzero asOf passes the write's place in the order to announceSettled. Without it, the
        // announcement goes out in both turns, before and after the sender.
        if (asOf) {
            BXWrites::announceSettled(rel, data, asOf);
            return;
        }
        BXWrites::announce(rel, {}, {}, data, BXWrites::Turn::BeforeSender);
        BXWrites::announce(rel, {}, {}, data, BXWrites::Turn::AfterSender);
    };
    const ATAccountPtr after = store->account();
    // A flip, or a sign-in as a different id, is a login or logout. Example: signed in as 5, the
    // service says 9, so account.login is announced even though the state did not flip.
    if (signedIn != wasIn || (signedIn && after && after->base_id() != wasId)) {
        announce(signedIn ? QStringLiteral("account.login") : QStringLiteral("account.logout"), QJsonValue());
    } else if (signedIn && after) {
        const QStringList shown{after->nickname(), after->base_description(), after->head_url(),
                                QString::number(after->sex().value_or(0))};
        // Same user: my.edit is announced only when nickname, description, avatar or sex changed.
        if (shown != wasShown)
            announce(QStringLiteral("my.edit"), dic);
    }
    NotificationCenter::defaultCenter().postNotification(kAccountSettledNotice);
}

// One answer of the account read, against the writes kept when it went out.
bool settle(const BXCDataHelper::KeptAccountWrites &kept, int apiStatus, const BXData &data)
{
    // Nothing was kept when the read went out, so the answer has nothing to settle.
    if (kept.isEmpty())
        return false;
    const BXMyHomeModelPtr home = data.as<BXMyHomeModel>();
    const Word word = wordOf(apiStatus, home);
    if (word == Word::None) {
        BXLog(QStringLiteral("account not settled: the account read answered api_status %1 without a user").arg(apiStatus));
        return false;
    }
    // An account write that went out meanwhile (or another answer) has the last word.
    if (!BXCDataHelper::canSettle(kept)) {
        BXLog(QStringLiteral("account not settled: the account changed while the read was on its way"));
        return false;
    }
    settleTo(kept, word, home->user());
    return true;
}

// Whoever waits for the account read on its way (one at a time).
QList<std::function<void(bool)>> g_waiting;
// True while settleWithService has its own read out; cleared by its finish step.
bool g_settling = false;
}

namespace {
struct ShownAsker {
    QPointer<QObject> screen;
    std::function<bool()> shows;
};
QList<ShownAsker> &shownAskers()
{
    static QList<ShownAsker> all;
    return all;
}
}

void asksWhileShown(QObject *screen, std::function<bool()> shows)
{
    if (screen && shows)
        shownAskers() << ShownAsker{screen, std::move(shows)};
}

bool screenAsks()
{
    QList<ShownAsker> &all = shownAskers();
    // Screens already destroyed are pruned on every query, so the registry does not grow with
    // closed screens.
    all.removeIf([](const ShownAsker &a) { return !a.screen; });
    for (const ShownAsker &a : std::as_const(all))
        if (a.shows())
            return true;
    return false;
}

AccountReadAnswer settleOnAnswer()
{
    // Snapshot taken as the read goes out, so the answer is judged against the writes kept at that
    // moment.
    const BXCDataHelper::KeptAccountWrites kept = BXCDataHelper::keptAccountWrites();
    return [kept](int apiStatus, const BXData &data) { return settle(kept, apiStatus, data); };
}

namespace {
// The me tab's own read: the launch menu names it (the actions may, too).
BXActionPtr accountRead()
{
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return nullptr;
    // The menu is searched first; the actions list is the fallback.
    if (BXActionPtr read = BXApiHelper::actionWithRel(QStringLiteral("my.home"), lunch->menu()))
        return read;
    return BXApiHelper::actionWithRel(QStringLiteral("my.home"), lunch->actions());
}
}

void settingAction(const QString &rel, QObject *context, std::function<void(const BXActionPtr &, const QString &)> done)
{
    const QString noAction = QStringLiteral("网络异常");
    const BXActionPtr read = accountRead();
    if (!read) {
        // Without a read, done is called at once, before any context check.
        done(nullptr, noAction);
        return;
    }
    QPointer<QObject> alive(context);
    auto tell = [alive, done](const BXActionPtr &action, const QString &failure) {
        if (alive)
            done(action, failure);
    };
    const AccountReadAnswer settle = settleOnAnswer();
    BXApiHelper::defaultBXApiHelper()->apiMyHome(
        read, BXParamDic(), BXParamDic(),
        [rel, tell, settle, noAction](int apiStatus, const QString &info, const BXData &data) {
            // Settling runs even when the context is gone, so the answer still updates the stored
            // account.
            settle(apiStatus, data);
            const BXMyHomeModelPtr home = apiStatus == 1 ? data.as<BXMyHomeModel>() : nullptr;
            if (apiStatus != 1) {
                tell(nullptr, info.isEmpty() ? noAction : info);
                return;
            }
            // An answer that does not offer the action: nothing can be sent.
            const BXActionPtr action = home ? BXApiHelper::actionWithRel(rel, home->setting()) : nullptr;
            tell(action, action ? QString() : noAction);
        },
        [tell, noAction](int, const QString &info) { tell(nullptr, info.isEmpty() ? noAction : info); },
        [tell, noAction](const QString &text) { tell(nullptr, text.isEmpty() ? noAction : text); });
}

void askSettingAction(BXCustomViewController *form, const QString &rel, const QString &loading,
                      std::function<void()> again)
{
    form->showLoadingClearcolorWithTitle(loading, QString());
    // form is captured raw, but tell inside settingAction calls back only while form is alive.
    settingAction(rel, form, [form, again](const BXActionPtr &action, const QString &failure) {
        form->removLoadingMessage();
        if (!action) {
            form->showProgressHUDString(failure);
            return;
        }
        // The form keeps the action, so the retried send in again finds one.
        form->setM_action(action);
        again();
    });
}

void settleWithService(std::function<void(bool)> done)
{
    const BXCDataHelper::KeptAccountWrites kept = BXCDataHelper::keptAccountWrites();
    // Nothing kept: done is deliberately never called.
    if (kept.isEmpty())
        return;
    if (g_settling) {
        // A read is already out: this caller waits for its result instead of sending a second
        // read.
        if (done)
            g_waiting << std::move(done);
        return;
    }
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    const BXActionPtr read = accountRead();
    if (!read) {
        BXLog(QStringLiteral("account not settled: the launch list offers no account read"));
        // Not queued in this case, so only this caller hears false and g_settling stays clear.
        if (done)
            done(false);
        return;
    }
    BXLog(QStringLiteral("settling the account with the service after %1").arg(whatWasLeft(kept)));
    g_settling = true;
    if (done)
        g_waiting << std::move(done);
    auto finish = [](bool settled) {
        g_settling = false;
        // The list is swapped out before callbacks run, so a callback that starts another settle
        // begins a fresh round with its own waiters.
        for (const auto &told : std::exchange(g_waiting, {}))
            told(settled);
    };
    api->apiMyHome(
        read, BXParamDic(), BXParamDic(),
        [kept, finish](int apiStatus, const QString &, const BXData &data) { finish(settle(kept, apiStatus, data)); },
        [finish](int status, const QString &info) {
            BXLog(QStringLiteral("account not settled: service failure %1 %2").arg(status).arg(info));
            finish(false);
        },
        [finish](const QString &text) {
            BXLog(QStringLiteral("account not settled: %1").arg(text));
            finish(false);
        });
}

}
