/*
 * Login screen: sign-in with a phone number and password or through an open platform, plus links
 * to recovery and registration. buildForm lays out the views, wires the taps, the text changes and
 * the keyboard delegate, and decides which platform entries show. It also sets up a held send for
 * an account.login whose outcome is unknown. Both sign-in paths go through loginRequest, whose
 * answer stores the account and then leaves through leaveSignedIn. drawLoginButton alone sets the
 * login button's state, from both fields and from the held send.
 */
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>

namespace {
// A function-local static, so one check serves every login screen. It stays empty until
// setInstalledCheck sets it.
QVLoginViewController::InstalledCheck &installedCheck()
{
    static QVLoginViewController::InstalledCheck check;
    return check;
}

// With no check installed, every client counts as absent, so the WeChat and QQ entries stay
// hidden.
bool clientInstalled(int snsType)
{
    // No WeChat or QQ client exists on the desktop.
    return installedCheck() ? installedCheck()(snsType) : false;
}

// A switch is on only when the key is present, not null, and its BXValue long value is 1. An
// absent key or 0 leaves it off.
bool switchOn(const QJsonObject &ios, const char *key)
{
    const QJsonValue v = ios.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull() && BXValue(v).longLongValue() == 1;
}

// The stored user must name a real account before a login counts.
bool usableUser(const BXUserPtr &user)
{
    // A null user, or a base_id below 1 (0 or missing), does not count as a login.
    return user && user->base_id().longLongValue() >= 1;
}
}

QVLoginViewController::QVLoginViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

QVLoginViewController::~QVLoginViewController()
{
    // The fields lose the focus as they are freed: no end-of-editing call may reach
    // this screen once it is being destroyed.
    if (m_keyboard)
        m_keyboard->setDelegate({});
    releaseView();
}

void QVLoginViewController::setInstalledCheck(InstalledCheck check)
{
    // This replaces the check for every login screen built afterwards.
    installedCheck() = std::move(check);
}

void QVLoginViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    QPointer<QVLoginViewController> self(this);
    // Back goes through goback, so the tab-bar rule for back type 1 also applies to this button.
    setNaviBarLeftBtn(nullptr, BXAccountViews::backButton([self]() {
        if (self)
            self->goback();
    }));
    buildForm();
}

void QVLoginViewController::buildForm()
{
    const double w = UI::screenWidth();
    const double h = UI::screenHeight();
    mainView_ = new UIView(QRectF(0, 64, w, h - 64), view());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    // A tap on empty space in the form ends editing in both fields.
    BXAccountViews::onTap(mainView_, this, [this]() { tapMainviewbegin(); });

    logoImg_ = new UIImageView(UIImage::named(QStringLiteral("bexo_logo")), mainView_);
    logoImg_->setObjectName(QStringLiteral("logoImg_"));
    logoImg_->setContentMode(UIViewContentMode::Center);
    logoImg_->setFrame(QRectF(0, 20, w, 80));

    loginView = new UIView(QRectF(20, 120, w - 40, 90), mainView_);
    loginView->setObjectName(QStringLiteral("loginView"));
    loginView->setBackgroundColor(Qt::white);
    BXAccountViews::roundCorners(loginView, 5);
    accountTextField_ = BXAccountViews::textField(loginView, QStringLiteral("accountTextField_"),
                                                  QStringLiteral("手机号码"), QRectF(10, 0, w - 60, 44));
    passwordTextField_ = BXAccountViews::textField(loginView, QStringLiteral("passwordTextField_"),
                                                   QStringLiteral("密码"), QRectF(10, 45, w - 60, 44), true);

    forgotBtn_ = BXAccountViews::button(mainView_, QStringLiteral("forgotBtn_"), QStringLiteral("忘记密码?"),
                                        QRectF(w - 120, 215, 100, 30), QColor(), QColor(102, 102, 102));
    loginBtn_ = BXAccountViews::button(mainView_, QStringLiteral("loginBtn_"), QStringLiteral("登录"),
                                       QRectF(20, 255, w - 40, 44), QColor(0xC7, 0xC7, 0xC7));
    BXAccountViews::roundCorners(loginBtn_, 5);
    registerBtn_ = BXAccountViews::button(mainView_, QStringLiteral("registerBtn_"), QStringLiteral("注册新账号"),
                                          QRectF(20, 310, w - 40, 30), QColor(), QColor(255, 70, 70));

    loginThreeView_ = new UIView(mainView_);
    loginThreeView_->setObjectName(QStringLiteral("loginThreeView_"));
    // The platform entries get their frames from placeEntries, not here.
    weChatLoginView_ = BXAccountViews::button(loginThreeView_, QStringLiteral("weChatLoginView_"),
                                              QStringLiteral("微信"), QRectF(), QColor(), QColor(102, 102, 102));
    QQLoginView_ = BXAccountViews::button(loginThreeView_, QStringLiteral("QQLoginView_"), QStringLiteral("QQ"),
                                          QRectF(), QColor(), QColor(102, 102, 102));
    sinaLoginView_ = BXAccountViews::button(loginThreeView_, QStringLiteral("sinaLoginView_"),
                                            QStringLiteral("微博"), QRectF(), QColor(), QColor(102, 102, 102));
    placeEntries();

    forgotBtn_->addAction([this]() { onClickForgotPassWord(); });
    loginBtn_->addAction([this]() { onClickLogin(); });
    registerBtn_->addAction([this]() { onClickRegister(); });
    weChatLoginView_->addAction([this]() { onClickWeChat(); });
    QQLoginView_->addAction([this]() { onClickTencentQQ(); });
    sinaLoginView_->addAction([this]() { onClickSinaWeibo(); });
    // Each edit of either field rechecks the held send and redraws the login button.
    connect(accountTextField_, &QLineEdit::textChanged, this, [this]() { textChanged(); });
    connect(passwordTextField_, &QLineEdit::textChanged, this, [this]() { textChanged(); });

    m_keyboard = new UIKeyboardWatcher(this);
    UIKeyboardWatcher::Delegate d;
    d.shouldBeginEditing = [this](QWidget *f) { return textFieldShouldBeginEditing(f); };
    d.shouldEndEditing = [this](QWidget *f) { return textFieldShouldEndEditing(f); };
    d.shouldReturn = [this](QLineEdit *f) { return textFieldShouldReturn(f); };
    // The three handlers are set together, and the destructor clears them again.
    m_keyboard->setDelegate(d);
    m_keyboard->watch(accountTextField_);
    m_keyboard->watch(passwordTextField_);

    // The open-platform entries are decided once, from the launch switches.
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    const QJsonObject ios = lunch ? lunch->ios() : QJsonObject();
    // WeChat and QQ need both the switch and an installed client, while Weibo needs only its
    // switch. The row is hidden when no entry shows.
    const bool wx = switchOn(ios, "wechat") && clientInstalled(ShareKitHelper::SnsWechatSession);
    const bool qq = switchOn(ios, "qq") && clientInstalled(ShareKitHelper::SnsQQ);
    const bool wb = switchOn(ios, "weibo");
    weChatLoginView_->setHidden(!wx);
    QQLoginView_->setHidden(!qq);
    sinaLoginView_->setHidden(!wb);
    loginThreeView_->setHidden(!wx && !qq && !wb);

    // A sign-in whose outcome is unknown: the form opens with the number it was sent with, says so
    // and does not send it again; another number is another sign-in.
    const QList<QVariantMap> sent = BXHeldWrites::unknownSent(QStringLiteral("account.login"));
    if (!sent.isEmpty())
        accountTextField_->setText(sent.first().value(QStringLiteral("username")).toString());
    QPointer<QVLoginViewController> self(this);
    m_held = new BXHeldSend(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
            const BXActionPtr action =
                BXApiHelper::actionWithRel(QStringLiteral("account.login"), lunch ? lunch->actions() : QList<BXActionPtr>());
            if (!self || !action)
                return std::nullopt;
            BXParamDic params;
            params.insert(QStringLiteral("username"), self->accountTextField_->text());
            return BXHeldSend::Write{action->rel(), params, action->href(), action->params()};
        },
        [self](bool) {
            if (!self)
                return;
            // When the held state changes, the button and the entries are redrawn.
            self->drawLoginButton();
            self->placeEntries();
        });
    // The service said, and the form still holds what was sent: signed in, it leaves as after an answer.
    m_held->setSettled([self] {
        // The form leaves only when the stored account is active, and it leaves as a password
        // login (type 1).
        const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        if (self && account && account->active())
            self->leaveSignedIn(1);
    });
    // First draw: with both fields empty, the button starts grey and disabled.
    textChanged();
}

void QVLoginViewController::placeEntries()
{
    // Returns without layout when the row or the form view is missing.
    if (!loginThreeView_ || !mainView_)
        return;
    const double w = UI::screenWidth();
    // The entries sit below "注册新账号" (on a 480-point screen the usual place would cover it),
    // within the room the form has under the bar and a note.
    const double mainH = UI::screenHeight() - UI::frame(mainView_).y();
    // Worked example at h = 667: mainH = 603, threeTop = max(483, 345) = 483, threeH = 100, entryY
    // = 30. At h = 480: mainH = 416, threeTop = 345, threeH = 71, entryY = 1. On a shorter form,
    // threeH clamps to 0.
    const double threeTop = std::max(mainH - 120, 345.0);
    const double threeH = std::max(0.0, std::min(100.0, mainH - threeTop));
    loginThreeView_->setFrame(QRectF(0, threeTop, w, threeH));
    // There are three equal columns. A hidden entry keeps its column, so the others do not shift.
    const double cell = w / 3;
    const double entryY = std::max(0.0, threeH - 70);
    weChatLoginView_->setFrame(QRectF(0, entryY, cell, 60));
    QQLoginView_->setFrame(QRectF(cell, entryY, cell, 60));
    sinaLoginView_->setFrame(QRectF(2 * cell, entryY, cell, 60));
}

QList<QWidget *> QVLoginViewController::formViews() const
{
    return {mainView_.data()};
}

void QVLoginViewController::goback()
{
    // Back type 1 also switches the tab bar to its first tab before the screen pops.
    if (m_bxLoginBackType == 1) {
        if (UITabBarController *tabs = tabBarController())
            tabs->setSelectedIndex(0);
    }
    BXleftNavButtonClicked();
}

void QVLoginViewController::resignFields()
{
    UIKeyboardWatcher::resignFirstResponder(accountTextField_);
    UIKeyboardWatcher::resignFirstResponder(passwordTextField_);
}

void QVLoginViewController::textChanged()
{
    if (m_held)
        m_held->update();
    drawLoginButton();
}

void QVLoginViewController::drawLoginButton()
{
    if (!loginBtn_)
        return;
    // The button is enabled only when both fields hold text and no sign-in is held. It turns red
    // when enabled and grey otherwise.
    const bool filled = !accountTextField_->text().isEmpty() && !passwordTextField_->text().isEmpty() && !(m_held && m_held->held());
    loginBtn_->setEnabled(filled);
    UI::setBackgroundColor(loginBtn_, filled ? QColor(0xFF, 0x46, 0x46) : QColor(0xC7, 0xC7, 0xC7));
    loginBtn_->update();
}

void QVLoginViewController::tapMainviewbegin()
{
    resignFields();
}

bool QVLoginViewController::textFieldShouldReturn(QLineEdit *field)
{
    // Return in the number field moves to the password field. Return in the password field ends
    // editing and tries to log in.
    if (field == accountTextField_) {
        UIKeyboardWatcher::becomeFirstResponder(passwordTextField_);
    } else if (field == passwordTextField_) {
        resignFields();
        onClickLogin();
    }
    return true;
}

bool QVLoginViewController::textFieldShouldBeginEditing(QWidget *)
{
    // Only screens 480 points tall or less lift the form while editing.
    if (UI::screenHeight() <= 480)
        settingiPhone4(true);
    return true;
}

bool QVLoginViewController::textFieldShouldEndEditing(QWidget *field)
{
    if (UI::screenHeight() <= 480)
        settingiPhone4(false);
    // Both fields give up the keyboard, except the one that is taking it over now.
    for (QLineEdit *f : {accountTextField_.data(), passwordTextField_.data()})
        if (f != field && f != QApplication::focusWidget())
            UIKeyboardWatcher::resignFirstResponder(f);
    return true;
}

// The form moves to one of two places (raised by 20 while a field edits, or at
// rest), never by a step from wherever it is, so begins and ends always net out,
// also when one comes in the middle of the other's move.
void QVLoginViewController::settingiPhone4(bool up)
{
    BXLog(up ? QStringLiteral("111") : QStringLiteral("222"));
    UIView *v = view();
    // The rest position is taken on the first call, from wherever the view is then. For a rest y
    // of 0, up moves to -20 and down moves to 0.
    if (!m_formRestY)
        m_formRestY = UI::frame(v).y();
    const double from = UI::frame(v).y();
    const double to = *m_formRestY + (up ? -20 : 0);
    // Each call gets a new number, and frames from an older move stop applying once a newer one
    // starts, so the latest call wins.
    const quint64 move = ++m_formMove;
    QPointer<UIView> pv(v);
    QPointer<QVLoginViewController> self(this);
    UI::animate(v, 0.2, [pv, self, move, from, to](double t) {
        if (pv && self && self->m_formMove == move) {
            QRectF f = UI::frame(pv);
            // Each frame places the top at from + (to - from) * t. Going from -20 to 0, t = 0.5
            // gives -10.
            f.moveTop(from + (to - from) * t);
            UI::setFrame(pv, f);
        }
    });
}

bool QVLoginViewController::validateValues()
{
    return passesCheck(BXAccountForm::loginCheck(accountTextField_->text(), passwordTextField_->text()));
}

void QVLoginViewController::onClickLogin()
{
    BXLog(QStringLiteral("登录"));
    resignFields();
    // When the held send reports true for this number, the tap sends nothing.
    if (m_held && m_held->update())
        return;
    if (!validateValues())
        return;
    BXParamDic params;
    params.insert(QStringLiteral("username"), accountTextField_->text());
    params.insert(QStringLiteral("password"), passwordTextField_->text());
    // Type 1 marks a password login, and loginRequest turns it into the account.login rel.
    loginRequest(params, 1);
}

void QVLoginViewController::loginRequest(const BXParamDic &params, int loginType)
{
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    BXLunchPtr lunch = api->bxLunch();
    // Any type other than 1 uses the open-platform rel.
    const QString rel = loginType == 1 ? QStringLiteral("account.login") : QStringLiteral("account.login_by_open");
    BXActionPtr action = BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
    // The loading message is removed in the answer callback only while the screen still exists.
    showLoadingClearcolorWithTitle(QStringLiteral("登录中..."), QString());
    QPointer<QVLoginViewController> self(this);
    api->apiAccountLogin(
        action, params, BXParamDic(),
        [self, loginType](int apiStatus, const QString &info, const BXData &data) {
            const BXUserPtr user = data.as<BXUser>();
            const bool signedIn = apiStatus == 1 && usableUser(user);
            // The service has bound the device to the account: keep it, whether or not the login
            // screen is still there.
            if (signedIn) {
                BXCDataHelper *store = BXCDataHelper::sharedInstance();
                store->saveCopyAccountInfo(user->toDictionary());
                if (ATAccountPtr account = store->account()) {
                    // The login type is stored on the account, so it records how the user signed
                    // in.
                    account->setLogin_type(loginType);
                    account->save();
                }
                AppDelegate::shared()->setViewwillRefreshWenZhangView(true);
                // Push setup is rerun only after a password login.
                if (loginType == 1)
                    BXAccountSession::rerunPushSetup();
            }
            if (!self)
                return;
            self->removLoadingMessage();
            if (!signedIn) {
                // An answer that names no account signs nobody in.
                self->showProgressHUDString(apiStatus == 1 || info.isEmpty() ? QStringLiteral("登录失败") : info);
                return;
            }
            const QString text = info.isEmpty() ? QStringLiteral("登录成功") : info;
            // The screen leaves only after the 2-second message, and only if it still exists.
            self->showSynProgressHUDString(text, 2.0, [self, loginType]() {
                if (self)
                    self->leaveSignedIn(loginType);
            });
        },
        sysFailureMessage(),
        // No answer: the service's account read says whether it signed the user in.
        BXAccountReply::failedOrUnknown(
            this,
            [self] {
                // Redrawing rechecks the held send, so the button reflects a sign-in now held.
                if (self)
                    self->textChanged();
            },
            QStringLiteral("网络加载失败")));
}

void QVLoginViewController::leaveSignedIn(int loginType)
{
    // A screen opened meanwhile (a link) stays on top: only the form leaves, from beneath it.
    if (!BXisOnTop(this))
        BXcloseSelf(this);
    else if (loginType == 1 || !AppDelegate::shared()->pasteboardStr().isEmpty())
        BXleftNavButtonClicked();
    else
        goback();
}

void QVLoginViewController::onClickWeChat()
{
    openPlatformLogin(ShareKitHelper::SnsWechatSession);
}

void QVLoginViewController::onClickTencentQQ()
{
    openPlatformLogin(ShareKitHelper::SnsQQ);
}

void QVLoginViewController::onClickSinaWeibo()
{
    openPlatformLogin(ShareKitHelper::SnsSina);
}

void QVLoginViewController::openPlatformLogin(int snsType)
{
    resignFields();
    QPointer<QVLoginViewController> self(this);
    ShareKitHelper::defaultShareKitHelper()->applyByController(
        this, snsType,
        [self](const ShareKitAccount &account) {
            // An account with an empty usid sends no request, and the failure callback ignores the
            // response.
            if (self && !account.usid.isEmpty())
                self->loginWithSnsAccount(account);
        },
        [](const ShareKitResponse &) {});
}

void QVLoginViewController::loginWithSnsAccount(const ShareKitAccount &account)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("account.login_by_open"),
                                                    lunch ? lunch->actions() : QList<BXActionPtr>());
    // Without the action or its href, the screen shows "服务器数据错误" and sends nothing.
    if (!action || action->href().isEmpty()) {
        showProgressHUDString(QStringLiteral("服务器数据错误"));
        return;
    }
    QString type;
    // The type comes from the platform name. An unmatched name leaves it empty, and it is still
    // sent.
    if (account.platformName == ShareKitHelper::platformName(ShareKitHelper::SnsSina))
        type = QStringLiteral("weibo");
    else if (account.platformName == ShareKitHelper::platformName(ShareKitHelper::SnsQQ))
        type = QStringLiteral("qq");
    else if (account.platformName == ShareKitHelper::platformName(ShareKitHelper::SnsWechatSession))
        type = QStringLiteral("wechat");
    BXParamDic params;
    params.insert(QStringLiteral("type"), type);
    params.insert(QStringLiteral("openid"), account.usid);
    params.insert(QStringLiteral("nickname"), account.userName);
    params.insert(QStringLiteral("img_url"), account.iconURL);
    // The "sex" parameter is always "0".
    params.insert(QStringLiteral("sex"), QStringLiteral("0"));
    loginRequest(params, 2);
}

void QVLoginViewController::doRegisterPush()
{
    ATSettingPtr setting = BXCDataHelper::sharedInstance()->setting();
    const QByteArray token = setting ? setting->pushtoken() : QByteArray();
    // Without a stored push token, only a prompt is shown and nothing is registered.
    if (token.isEmpty()) {
        showProgressHUDString(QStringLiteral("请在系统设置打开消息推送"));
        return;
    }
    QPointer<QVLoginViewController> self(this);
    BXAccountSession::reregisterPush(token, BXAccountSession::pushAccountName(), [self, token](bool registered) {
        // A successful registration submits the token text even if the screen is gone. The failure
        // message shows only while the screen remains.
        if (registered)
            AppDelegate::shared()->submitPushDeviceToken(PushClient::tokenText(token));
        else if (self)
            self->showProgressHUDString(QStringLiteral("打开消息推送失败"));
    });
}

void QVLoginViewController::onClickForgotPassWord()
{
    BXLog(QStringLiteral("忘记密码"));
    resignFields();
    // The fields give up the keyboard before the recovery screen is pushed.
    BXpushViewController(new QVFindPassWordViewController());
}

void QVLoginViewController::onClickRegister()
{
    BXLog(QStringLiteral("注册"));
    resignFields();
    // A new registration screen is pushed each time, after the fields give up the keyboard.
    BXpushViewController(new BXRegisterViewController());
}
