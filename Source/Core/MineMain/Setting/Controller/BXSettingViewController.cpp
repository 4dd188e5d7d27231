/*
 * Builds the settings screen inside a scroll view: an account group (edit profile, change
 * password), a second group with the push switch and the cache row, and a 退出登录 button.
 * showAccountGroups lays these out again from the stored account, both at load and on each later
 * Account change. configCurrentView fills the cache label and the switch from the cache store and
 * the stored setting. Measuring and clearing the cache go through one process-wide CacheStore that
 * setCacheStore can replace. Clearing runs the off-main part on the thread pool, then queues the
 * on-main part back. Sign-out goes through BXHeldSend, and keepLogout stores what the answer says
 * whether or not the screen is still open.
 */
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Input/UISwitch.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIImageCache.h"

#include <QJsonObject>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QThreadPool>

namespace {
// The shared URL cache the application installs on the request road, if any.
QNetworkDiskCache *sharedURLCache()
{
    // HttpClient may hand back no manager, and qobject_cast yields null when the installed cache
    // is not a QNetworkDiskCache, so every caller has to handle null.
    QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
    return nam ? qobject_cast<QNetworkDiskCache *>(nam->cache()) : nullptr;
}

// The default store measures the image cache's disk plus the URL disk cache, clears the image disk
// on a worker, and clears image memory and the URL cache on the main thread.
BXSettingViewController::CacheStore defaultCacheStore()
{
    BXSettingViewController::CacheStore s;
    s.diskSize = []() {
        QNetworkDiskCache *url = sharedURLCache();
        // For example, 3 MB of image disk and 1 MB of URL cache report 4 MB; without a URL cache
        // only the image disk counts.
        return UIImageCache::shared().diskSize() + (url ? url->cacheSize() : 0);
    };
    s.clearOffMain = []() { UIImageCache::shared().clearDisk(); };
    s.clearOnMain = []() {
        UIImageCache::shared().clearMemory();
        // The URL cache lives with the request road on the main thread, so it is
        // emptied here; a zero size keeps it empty until the next launch.
        if (QNetworkDiskCache *url = sharedURLCache()) {
            url->clear();
            url->setMaximumCacheSize(0);
        }
    };
    return s;
}

// Function-local static: it is built from the defaults on first use and shared by every settings
// screen, and setCacheStore overwrites it in place.
BXSettingViewController::CacheStore &currentCacheStore()
{
    static BXSettingViewController::CacheStore s = defaultCacheStore();
    return s;
}

// Searches the launch data's actions for the rel; with no launch data the search runs over an
// empty list, so the result can be null and callers check it.
BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}

static void refetchToken()
{
    // The token the service answered with is not to be kept: ask for a new one.
    BXActionPtr getToken = launchAction(QStringLiteral("main.get_token"));
    // The stored request token is dropped first. applyToken then asks at the main.get_token href,
    // which is empty when the launch data lacks it, and saves whatever token arrives; its failure
    // callback does nothing.
    BXAccountSession::forgetRequestToken();
    BXAccountSession::applyToken(
        getToken ? getToken->href() : QString(),
        [](const QString &token) { BXAccountSession::saveToken(token); }, []() {});
}

// What a sign-out's answer says is kept whether or not the settings are still open: the service
// has already let the account go.
static void keepLogout(int apiStatus, const QJsonValue &data)
{
    // Status -9 ignores the answer's data entirely and only asks for a new token.
    if (apiStatus == -9) {
        refetchToken();
        return;
    }
    // Any status other than 1 and -9 leaves everything stored as it was.
    if (apiStatus != 1)
        return;
    const QJsonValue token = data.toObject().value(QStringLiteral("token"));
    // A token that cannot be kept is as good as none: a fresh one is asked for.
    if (!token.isString() || !BXAccountSession::storeRequestToken(token.toString()))
        refetchToken();
    // Once the token is settled, the account's static info is saved and push setup is run again,
    // in that order.
    BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
    BXAccountSession::rerunPushSetup();
}

const double kDesignRowHeight = 44;
}

BXSettingViewController::BXSettingViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

void BXSettingViewController::setCacheStore(CacheStore store)
{
    // A store without diskSize counts as unset, so the defaults come back. The two clear functions
    // may still be empty, which is why their callers test them.
    currentCacheStore() = store.diskSize ? std::move(store) : defaultCacheStore();
}

BXSettingViewController::CacheStore BXSettingViewController::cacheStore()
{
    return currentCacheStore();
}

void BXSettingViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    BXAccountViews::loadImages();
    BXAccountViews::setUpNaviBar(this, QStringLiteral("设置"));
}

// Makes a white full-width row at y with a title label, an optional arrow and a 1-point divider on
// its bottom edge. The arrow falls back to 8×13 when its image is missing and sits 20 points from
// the right; for example, with w = 375 it lands at x = 347.
UIView *BXSettingViewController::row(QWidget *parent, const QString &name, const QString &title, double y, bool arrow)
{
    const double s = BXAccountViews::designScale();
    const double w = UI::screenWidth();
    const double h = kDesignRowHeight * s;
    auto *r = new UIView(QRectF(0, y, w, h), parent);
    r->setObjectName(name);
    r->setBackgroundColor(Qt::white);
    auto *t = BXAccountViews::label(r, title, QRectF(15 * s, 0, 150 * s, h), 15);
    t->setObjectName(name + QStringLiteral("Title"));
    if (arrow) {
        auto *img = new UIImageView(UIImage::named(QStringLiteral("icon_jiantou")), r);
        const QSizeF is = img->image().isNull() ? QSizeF(8, 13) : QSizeF(img->image().size());
        img->setFrame(QRectF(w - 20 - is.width(), (h - is.height()) / 2, is.width(), is.height()));
    }
    auto *divider = new UIView(QRectF(0, h - 1, w, 1), r);
    divider->setBackgroundColor(QColor(230, 230, 230));
    return r;
}

void BXSettingViewController::viewHasBeenLoad()
{
    const double w = UI::screenWidth();
    const double top = 20 + 44;
    // The scroll view starts 64 points down and fills the rest of the screen height.
    m_scroll = new UIScrollView(QRectF(0, top, w, UI::screenHeight() - top), view());
    m_scroll->setObjectName(QStringLiteral("scrollView"));
    m_scroll->show();

    const double s = BXAccountViews::designScale();
    const double rh = kDesignRowHeight * s;
    // Both groups are two rows tall. Their vertical positions here are only provisional:
    // showAccountGroups sets them.
    m_topGroup = new UIView(QRectF(0, 0, w, 2 * rh), m_scroll->contentView());
    m_topGroup->setObjectName(QStringLiteral("topGroup"));
    UIView *edit = row(m_topGroup, QStringLiteral("editInfoRow"), QStringLiteral("编辑资料"), 0, true);
    UIView *pwd = row(m_topGroup, QStringLiteral("changePasswordRow"), QStringLiteral("修改密码"), rh, true);
    // Full-row buttons with no title lie over each row so that a tap anywhere on it counts.
    auto *editBtn = BXAccountViews::button(edit, QStringLiteral("editInfoBtn"), QString(), QRectF(0, 0, w, rh));
    auto *pwdBtn = BXAccountViews::button(pwd, QStringLiteral("changePasswordBtn"), QString(), QRectF(0, 0, w, rh));
    editBtn->addAction([this]() { onClickEdit(); });
    pwdBtn->addAction([this]() { onClickChangePassWord(); });

    m_secondGroup = new UIView(QRectF(0, 0, w, 2 * rh), m_scroll->contentView());
    m_secondGroup->setObjectName(QStringLiteral("secondGroup"));
    UIView *push = row(m_secondGroup, QStringLiteral("pushRow"), QStringLiteral("消息推送"), 0, false);
    m_switch = new UISwitch(push);
    m_switch->setObjectName(QStringLiteral("remindSwitch"));
    // The 51×31 switch sits 20 points from the right, vertically centred and then moved 2 points
    // down.
    UI::setFrame(m_switch, QRectF(w - 20 - 51, (rh - 31) / 2 + 2, 51, 31));
    // Each change of the switch goes to changeRemindSwitch, which may turn it back when
    // registration fails.
    connect(m_switch, &UISwitch::valueChanged, this, [this](bool on) { changeRemindSwitch(on); });
    UIView *cache = row(m_secondGroup, QStringLiteral("cacheRow"), QStringLiteral("清除缓存"), rh, false);
    m_cacheLabel = BXAccountViews::label(cache, QString(), QRectF(w - 20 - 120, 0, 120, rh), 14,
                                         QColor(153, 153, 153));
    m_cacheLabel->setObjectName(QStringLiteral("cacheSizeLabel"));
    m_cacheLabel->setTextAlignment(Qt::AlignRight);
    auto *clearBtn = BXAccountViews::button(cache, QStringLiteral("clearBtn"), QString(), QRectF(0, 0, w, rh));
    clearBtn->addAction([this]() { onClickClear(); });

    // A sign-out whose outcome is unknown (sent from this screen or an earlier one) is not offered
    // again until the service says: 退出登录 is off, and says why.
    m_logOutHeld = new BXHeldSend(
        this,
        [this]() -> std::optional<BXHeldSend::Write> {
            // Describes the sign-out request (rel, href, params) for BXHeldSend. It gives nullopt
            // when there is no button or no account.logout action.
            const BXActionPtr action = launchAction(QStringLiteral("account.logout"));
            if (!m_logOutBtn || !action)
                return std::nullopt;
            return BXHeldSend::Write{action->rel(), {}, action->href(), action->params()};
        },
        [this](bool held) {
            // The button can already be gone, because showAccountGroups deletes it once the
            // account is inactive; the QPointer is then null.
            if (!m_logOutBtn)
                return;
            m_logOutBtn->setEnabled(!held);
            UI::setBackgroundColor(m_logOutBtn, held ? QColor(0xC7, 0xC7, 0xC7) : QColor(255, 70, 70));
            m_logOutBtn->update();
        });
    // The groups are laid out before the Account observer is installed, and configCurrentView runs
    // last to fill the label and the switch.
    showAccountGroups();
    // The account settled with the service (a sign-out whose answer never came, say): the screen
    // becomes that account's.
    BXChanges::observe(this, {BXChangeKind::Account}, [this](const BXChange &c) {
        // Replayed changes are skipped, since the layout has just been made from the current
        // account.
        if (!c.isReplay())
            showAccountGroups();
    });
    configCurrentView();
}

void BXSettingViewController::showAccountGroups()
{
    // Nothing is laid out before viewHasBeenLoad has built the scroll view and both groups.
    if (!m_scroll || !m_topGroup || !m_secondGroup)
        return;
    const double w = UI::screenWidth();
    const double rh = kDesignRowHeight * BXAccountViews::designScale();
    // Which groups show depends on the account at this moment.
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    const bool active = account && account->active();
    // Accounts with login_type 2 get no edit or password group, like inactive ones; the second
    // group then starts 10 points from the top.
    if (active && account->login_type() != 2) {
        m_topGroup->setFrame(QRectF(0, 0, w, 2 * rh));
        m_topGroup->show();
        // With rh = 44 the top group spans 0–88 and the second group spans 98–186.
        m_secondGroup->setFrame(QRectF(0, m_topGroup->frame().bottom() + 10, w, 2 * rh));
    } else {
        m_topGroup->setFrame(QRectF(0, 0, w, 0));
        m_topGroup->hide();
        m_secondGroup->setFrame(QRectF(0, 10, w, 2 * rh));
    }
    double bottom = m_secondGroup->frame().bottom();
    if (active) {
        if (!m_logOutBtn) {
            // The button is anchored 80 points above the scroll view's bottom, not under the
            // groups. It is made once and then kept while the account stays active.
            m_logOutBtn = BXAccountViews::button(m_scroll->contentView(), QStringLiteral("logOutBtn"), QStringLiteral("退出登录"),
                                                 QRectF(20, m_scroll->frame().height() - 80, w - 40, 40),
                                                 QColor(255, 70, 70));
            BXAccountViews::roundCorners(m_logOutBtn, 5);
            m_logOutBtn->addAction([this]() { onClickLogOut(); });
            m_logOutBtn->show();
        }
        // The content height follows the button; for example, a 503-point scroll view puts the
        // button at 423–463, giving a content height of 473.
        bottom = m_logOutBtn->frame().bottom();
    } else if (m_logOutBtn) {
        // The member is cleared before the button goes, so callbacks testing m_logOutBtn see null.
        // Detaching removes the button at once, and deleteLater frees it after the current event.
        UIButton *gone = m_logOutBtn;
        m_logOutBtn = nullptr;
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    m_scroll->setContentSize(QSizeF(0, bottom + 10));
    // Lets BXHeldSend check again with the button as it now stands.
    if (m_logOutHeld)
        m_logOutHeld->update();
}

QList<QWidget *> BXSettingViewController::formViews() const
{
    return {m_scroll.data()};
}

void BXSettingViewController::configCurrentView()
{
    // A store without diskSize would count as zero bytes.
    const qint64 bytes = currentCacheStore().diskSize ? currentCacheStore().diskSize() : 0;
    if (m_cacheLabel)
        m_cacheLabel->setText(BXAccountForm::cacheSizeText(bytes));
    ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting();
    if (!setting)
        return;
    // The stored push switch value is kept even when the switch widget does not exist.
    m_messageSet = setting->pushswitch();
    if (!m_switch)
        return;
    const bool hasToken = !setting->pushtoken().isEmpty();
    // Only a token together with switch value 1 turns it on, and a missing token forces it off. A
    // token with any other value (say 2) leaves the switch as it is.
    if (hasToken && setting->pushswitch() == 1)
        m_switch->setOn(true);
    else if (!hasToken || setting->pushswitch() == 0)
        m_switch->setOn(false);
}

void BXSettingViewController::onClickEdit()
{
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // An inactive or missing account gets the login screen, with back type 0, instead of the
    // editor.
    if (account && account->active()) {
        auto *edit = new BXEditInformationViewController();
        // The actions come from m_actionArr, which the opener sets; the action is null when the
        // rel is absent.
        edit->setM_action(BXApiHelper::actionWithRel(QStringLiteral("my.edit"), m_actionArr));
        BXpushViewController(edit);
    } else {
        auto *login = new QVLoginViewController();
        login->setBxLoginBackType(0);
        BXpushViewController(login);
    }
}

void BXSettingViewController::onClickChangePassWord()
{
    auto *pwd = new BXChangePassWordViewController();
    pwd->setM_action(BXApiHelper::actionWithRel(QStringLiteral("account.change_pwd"), m_actionArr));
    BXpushViewController(pwd);
}

void BXSettingViewController::onClickClear()
{
    const qint64 bytes = currentCacheStore().diskSize ? currentCacheStore().diskSize() : 0;
    // Zero or negative sizes give a message instead of the confirmation alert.
    if (bytes <= 0) {
        showProgressHUDString(QStringLiteral("无需清除"));
        return;
    }
    auto *alert = new UIAlertView(QStringLiteral("提示"), QStringLiteral("确定要清除所有缓存数据吗？"), this,
                                  QStringLiteral("取消"), {QStringLiteral("确定")});
    // Tag 1 marks this alert for alertViewClickedButtonAtIndex.
    alert->setProperty("tag", 1);
    alert->setSafeDefault(true);
    alert->show();
}

void BXSettingViewController::alertViewClickedButtonAtIndex(UIAlertView *alert, int index)
{
    // Only tag 1 with index 1, the 确定 button after 取消, starts the clearing.
    if (!alert || alert->property("tag").toInt() != 1 || index != 1)
        return;
    showLoadingWithTitle(QStringLiteral("清除中..."), QString());
    QPointer<BXSettingViewController> self(this);
    // The store is copied, so a setCacheStore during clearing does not change which functions run.
    const CacheStore store = currentCacheStore();
    QThreadPool::globalInstance()->start([self, store]() {
        if (store.clearOffMain)
            store.clearOffMain();
        // Posting to the application object with a queued connection brings the second step back
        // to the main thread. clearOnMain runs even when the screen has gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, store]() {
                if (store.clearOnMain)
                    store.clearOnMain();
                if (!self)
                    return;
                self->removLoadingMessage();
                self->showProgressHUDString(QStringLiteral("缓存清理完毕"));
                // Measures again, so the label shows the size left after clearing.
                self->configCurrentView();
            },
            Qt::QueuedConnection);
    });
}

void BXSettingViewController::changeRemindSwitch(bool on)
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    PushClient *push = PushClient::defaultService();
    QPointer<BXSettingViewController> self(this);
    // Turning off unregisters the device. On success the stored switch value becomes 0 and is
    // saved; on failure the switch is set back on.
    if (!on) {
        BXLog(QStringLiteral("消息提醒关"));
        push->unRegisterDevice(
            []() {
                if (ATSettingPtr s = BXCDataHelper::sharedInstance()->setting()) {
                    s->setPushswitch(0);
                    s->save();
                }
            },
            [self]() {
                // The device is still registered: show it as it is.
                if (self && self->m_switch)
                    self->m_switch->setOn(true);
            });
        return;
    }
    BXLog(QStringLiteral("消息提醒开"));
    ATSettingPtr setting = store->setting();
    const QByteArray token = setting ? setting->pushtoken() : QByteArray();
    // Without a push token nothing can be registered, so the switch goes back off with a hint.
    if (token.isEmpty()) {
        showProgressHUDString(QStringLiteral("请在系统设置打开消息推送"));
        if (m_switch)
            m_switch->setOn(false);
        return;
    }
    // Only a failed registration acts, by switching off and saying so; success changes nothing
    // here.
    BXAccountSession::reregisterPush(token, BXAccountSession::pushAccountName(), [self](bool registered) {
        if (registered || !self)
            return;
        if (self->m_switch)
            self->m_switch->setOn(false);
        self->showProgressHUDString(QStringLiteral("打开消息推送失败"));
    });
}

void BXSettingViewController::doLogoutPush()
{
    ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting();
    const QByteArray token = setting ? setting->pushtoken() : QByteArray();
    BXAccountSession::reregisterPush(token, QStringLiteral("00000"), [token](bool registered) {
        if (registered)
            AppDelegate::shared()->submitPushDeviceToken(PushClient::tokenText(token));
    });
}

void BXSettingViewController::onClickLogOut()
{
    // A true answer from update means a sign-out is held, so no second one is sent.
    if (m_logOutHeld && m_logOutHeld->update())
        return;
    showLoadingClearcolorWithTitle(QStringLiteral("退出中..."), QString());
    QPointer<BXSettingViewController> self(this);
    // keepLogout runs on every answer to store the account's new state. The second callback leaves
    // the screen only on status 1.
    BXApiHelper::defaultBXApiHelper()->apiAccountLogout(
        launchAction(QStringLiteral("account.logout")), BXParamDic(), BXParamDic(),
        BXAccountReply::keptAfterLoading(
            this, [](int apiStatus, const BXData &data) { keepLogout(apiStatus, data.json()); },
            [self](int apiStatus, const BXData &) {
                if (apiStatus == 1)
                    self->BXleftNavButtonClicked();
            }),
        sysFailureMessage(),
        // No answer: 退出登录 is not offered again until the service's account read says; signed
        // out, the screen is the guest's, else 退出登录 is there again.
        BXAccountReply::failedOrUnknown(this, [self] {
            if (self && self->m_logOutHeld)
                self->m_logOutHeld->update();
        }));
}


