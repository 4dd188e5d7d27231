/*
 * Builds and runs the root page of the me tab. viewHasBeenLoad builds a header (head image, name
 * and description, or a login prompt or store-state text, the following and fans counts, a share
 * button) and a stack of entry rows. loginconfigCurrentView switches the header between the
 * signed-in and signed-out states from the stored account, then has layoutRows stack the rows.
 * askForHome merges the requests made in one turn into a single queued my.home read. That read's
 * answer fills m_bxMyHomeModel, and showCounts and the click handlers take their counts and
 * actions from it, each handler pushing its own screen.
 */
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include <QFontMetricsF>
#include <optional>
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"
#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXOpenAddressBookViewController.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/BXUnknownState.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {
// Designed for a 320-point-wide screen; every value is scaled by width / 320.
const double kHeaderHeight = 150;
// Entry-row height in design points; the rows that entryRow builds and the height of about_view_
// are derived from it. With s = 1.5 a row is 66 tall.
const double kRowHeight = 44;
// Side of the square head image. Its corner radius is half of this, which makes it round, and the
// V badge is placed from its bottom-right corner.
const double kHeadSize = 60;
const QColor kPageColor(243, 243, 243);
const QColor kLineColor(177, 177, 177);

// A stored account that is not active counts as signed out, the same as no account at all.
bool signedIn()
{
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    return a && a->active();
}

// A count the service has not given (no answer yet, or only failures) shows no number.
const QString kNoCount = QStringLiteral("--");
// countText("关注", 12) gives "关注 12", and countText("关注", std::nullopt) gives "关注 --".
QString countText(const QString &caption, const std::optional<int> &count)
{
    return caption + QLatin1Char(' ') + (count ? QString::number(*count) : kNoCount);
}

// With menu true this returns the launch object's menu list, otherwise its actions list. It
// returns an empty list when there is no launch object, so actionWithRel then has nothing to
// search.
QList<BXActionPtr> launchList(bool menu)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return {};
    return menu ? lunch->menu() : lunch->actions();
}

// Hairline separator in kLineColor at 40% alpha; the caller's frame sets its thickness. The
// header's own bottom line uses 60% instead.
UIView *line(QWidget *parent, const QRectF &frame)
{
    auto *l = new UIView(frame, parent);
    QColor c = kLineColor;
    c.setAlphaF(0.4);
    l->setBackgroundColor(c);
    return l;
}
}

BXMineMainViewController::BXMineMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // viewDidLoad reuses this title for the navigation bar.
    setTitle(QStringLiteral("我的"));
    // The account shown may not be the service's (a sign-in, sign-out or profile save whose answer
    // was lost, a read of the account refused since): asked again while shown, until it says.
    m_askWhileUnsettled = new BXAskWhileUnknown(this, [] { return BXCDataHelper::accountUnsettled(); }, [this] {
        // A hidden tab does not ask. viewWillAppear calls update again, so the check runs once
        // more as the tab shows.
        if (isVisible())
            BXAccountSession::settleWithService({});
    });
    BXAccountSession::asksWhileShown(this, [this] { return isVisible(); });
    NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kAskAccountNotice,
                                                    [this](const QVariant &, const QVariantMap &) {
                                                        // Runs the same re-evaluation of the unsettled
                                                        // condition that viewWillAppear triggers.
                                                        m_askWhileUnsettled->update();
                                                    });
}

BXMineMainViewController::~BXMineMainViewController() = default;

void BXMineMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    BXAccountViews::loadImages();
    // The bar stays, titled like the tab, like every other tab root.
    setNaviBarTitle(title());
    setNarLineLabelColor(QColor(156, 156, 156));
    // MainView_ and ContentView_ use the same grey, so the 8-point gaps that layoutRows leaves
    // between rows show this colour.
    UI::setBackgroundColor(view(), kPageColor);
}

void BXMineMainViewController::viewHasBeenLoad()
{
    // The page starts below the navigation bar: bounds keeps the view's width, and its height is
    // the view's height minus the bar height.
    const double s = UI::designScale();
    const double W = UI::screenWidth();
    const double top = GetviewNaviBarHeight();
    const QRectF bounds = UI::bounds(view()).adjusted(0, top, 0, 0);

    MainView_ = new UIView(bounds, view());
    MainView_->setObjectName(QStringLiteral("MainView_"));
    MainView_->setBackgroundColor(kPageColor);
    MainView_->show();

    // The scroll view fills MainView_, and ContentView_ lives inside its content view. layoutRows
    // sets ContentView_'s height, and loginconfigCurrentView sets the scroll content size.
    MainScrollView_ = new UIScrollView(QRectF(0, 0, W, bounds.height()), MainView_);
    MainScrollView_->setObjectName(QStringLiteral("MainScrollView_"));
    MainScrollView_->show();
    ContentView_ = new UIView(QRectF(0, 0, W, bounds.height()), MainScrollView_->contentView());
    ContentView_->setObjectName(QStringLiteral("ContentView_"));
    ContentView_->setBackgroundColor(kPageColor);
    ContentView_->show();

    // Header: head image, name and description, or the login prompt; the counts below.
    const double hh = kHeaderHeight * s;
    Headerview_ = new UIView(QRectF(0, 0, W, hh), ContentView_);
    Headerview_->setObjectName(QStringLiteral("Headerview_"));
    Headerview_->setBackgroundColor(QColor(235, 235, 235));

    const double head = kHeadSize * s;
    Header_User_imageview_ = new UIImageView(Headerview_);
    Header_User_imageview_->setObjectName(QStringLiteral("Header_User_imageview_"));
    // The head image is centred horizontally. With W = 320 and s = 1 the 60-point head sits at x =
    // 130, y = 16.
    Header_User_imageview_->setFrame(QRectF((W - head) / 2, 16 * s, head, head));
    BXAccountViews::roundCorners(Header_User_imageview_, head / 2);
    Header_User_imageview_->setImage(UIImage::named(QStringLiteral("icon_touxiang")));

    const double badge = 16 * s;
    Header_User_imageview_V = new UIImageView(UIImage::named(QStringLiteral("icon_v")), Headerview_);
    Header_User_imageview_V->setObjectName(QStringLiteral("Header_User_imageview_V"));
    // The badge sits in the head's bottom-right corner. With W = 320, head = 60 and badge = 16
    // that gives x = 174, y = 60.
    Header_User_imageview_V->setFrame(QRectF((W + head) / 2 - badge, 16 * s + head - badge, badge, badge));
    Header_User_imageview_V->hide();

    Header_UserName_label_ = BXAccountViews::label(Headerview_, QString(), QRectF(10 * s, 82 * s, W - 20 * s, 20 * s),
                                                   14 * s);
    Header_UserName_label_->setObjectName(QStringLiteral("Header_UserName_label_"));
    Header_UserName_label_->setTextAlignment(Qt::AlignHCenter);
    Header_des_label_ = BXAccountViews::label(Headerview_, QString(), QRectF(20 * s, 104 * s, W - 40 * s, 16 * s),
                                              11 * s, kLineColor);
    Header_des_label_->setObjectName(QStringLiteral("Header_des_label_"));
    Header_des_label_->setTextAlignment(Qt::AlignHCenter);

    const double promptX = 100 * s;
    // The prompt is inset 100*s on each side, so with s = 1 and W = 320 it is 120 wide. The login
    // button shares this rect, so a tap anywhere on the prompt logs in. The store label uses the
    // same y and height but spans the header.
    const QRectF prompt(promptX, 92 * s, W - 2 * promptX, 28 * s);
    Header_login_label_ = BXAccountViews::label(Headerview_, QStringLiteral("登录/注册"), prompt, 11 * s,
                                                QColor(255, 70, 70));
    Header_login_label_->setObjectName(QStringLiteral("Header_login_label_"));
    Header_login_label_->setTextAlignment(Qt::AlignHCenter);
    BXAccountViews::roundCorners(Header_login_label_, 5, 1, QColor(255, 70, 70));
    Header_login_btn_ = BXAccountViews::button(Headerview_, QStringLiteral("Header_login_btn_"), QString(), prompt);
    Header_login_btn_->addAction([this]() { onClickLogin(); });
    Header_store_label_ = BXAccountViews::label(Headerview_, QString(), QRectF(10 * s, prompt.y(), W - 20 * s, prompt.height()),
                                                11 * s, kLineColor);
    Header_store_label_->setObjectName(QStringLiteral("Header_store_label_"));
    Header_store_label_->setTextAlignment(Qt::AlignHCenter);
    Header_store_label_->hide();

    // Counts: following left of a short separator, fans right of it.
    const QSizeF span(1, 12);
    // The separator's size is not scaled. With hh = 150 and s = 1 its top is 150 - 12 - 7 = 131.
    const double spanY = hh - span.height() - 7 * s;
    header_span_ = new UIView(QRectF((W - span.width()) / 2, spanY, span.width(), span.height()), Headerview_);
    header_span_->setObjectName(QStringLiteral("header_span_"));
    header_span_->setBackgroundColor(kLineColor);
    // The following label ends 16 points left of the separator and is right-aligned; the fans
    // label starts 16 points right of it and is left-aligned. Both reach 4 points beyond it above
    // and below, and their buttons take the labels' frames as tap areas.
    const double spanX = header_span_->frame().x();
    header_interest_ = BXAccountViews::label(Headerview_, countText(QStringLiteral("关注"), std::nullopt),
                                             QRectF(0, spanY - 4, spanX - 16, span.height() + 8), 13 * s);
    header_interest_->setObjectName(QStringLiteral("header_interest_"));
    header_interest_->setTextAlignment(Qt::AlignRight);
    header_fans_ = BXAccountViews::label(Headerview_, countText(QStringLiteral("粉丝"), std::nullopt),
                                         QRectF(spanX + 16, spanY - 4, W - spanX - 16, span.height() + 8), 13 * s);
    header_fans_->setObjectName(QStringLiteral("header_fans_"));
    header_fans_->setTextAlignment(Qt::AlignLeft);
    header_interest_btn_ = BXAccountViews::button(Headerview_, QStringLiteral("header_interest_btn_"), QString(),
                                                  UI::frame(header_interest_));
    header_interest_btn_->addAction([this]() { onClickInterest(); });
    header_fans_btn_ = BXAccountViews::button(Headerview_, QStringLiteral("header_fans_btn_"), QString(),
                                              UI::frame(header_fans_));
    header_fans_btn_->addAction([this]() { onClickFans(); });

    const double shareW = 44;
    // The share button sits at the top right, 10 points from the edge, and its size is not scaled.
    shareBtn_ = BXAccountViews::button(Headerview_, QStringLiteral("shareBtn_"), QStringLiteral("分享"),
                                       QRectF(W - 10 - shareW, 8, shareW, 30), QColor(), QColor(102, 102, 102));
    shareBtn_->addAction([this]() { onClickShare(); });

    QColor bottom = kLineColor;
    bottom.setAlphaF(0.6);
    auto *headerLine = new UIView(QRectF(0, hh - 1, W, 1), Headerview_);
    headerLine->setObjectName(QStringLiteral("Header_line_label_2"));
    headerLine->setBackgroundColor(bottom);

    // Entries of a signed-in user.
    const double rh = kRowHeight * s;
    // Rows are built at y 0; layoutRows moves them below the header and hides them when nobody is
    // signed in.
    edit_info_view_ = entryRow(ContentView_, QStringLiteral("edit_info_view_"), QStringLiteral("我的订阅"), 0,
                               QStringLiteral("edit_userinfo_btn_"), &BXMineMainViewController::onClickEditInformation);
    friendsRecommendView_ = entryRow(ContentView_, QStringLiteral("friendsRecommendView_"), QStringLiteral("好友推荐"), 0,
                                     QStringLiteral("friendRecommendBtn_"),
                                     &BXMineMainViewController::onClickFriendRecommend);
    my_message_view_ = entryRow(ContentView_, QStringLiteral("my_message_view_"), QStringLiteral("消息中心"), 0,
                                QStringLiteral("my_message_btn_"), &BXMineMainViewController::onClickMessage);
    {
        // The dot sits at the caption's top right corner.
        const double d = 5 * s;
        // The caption's width is measured with a system font of the size passed to the caption
        // label, so the dot lands at its right end.
        const QFontMetricsF fm(UIFont::systemFont(15 * s));
        const double captionRight = 15 * s + fm.horizontalAdvance(QStringLiteral("消息中心"));
        my_message_count_ = new UIView(QRectF(captionRight - 2.5 + 4, 11 * s, d, d), my_message_view_);
        my_message_count_->setObjectName(QStringLiteral("my_message_count_"));
        my_message_count_->setBackgroundColor(QColor(255, 70, 70));
        BXAccountViews::roundCorners(my_message_count_, d / 2);
        // The dot is created after the row's full-size button and lies above it, so it lets the
        // mouse through to keep the whole row tappable.
        my_message_count_->setAttribute(Qt::WA_TransparentForMouseEvents);
        my_message_count_->hide();
    }
    add_friend_view_ = entryRow(ContentView_, QStringLiteral("add_friend_view_"), QStringLiteral("通讯录朋友"), 0,
                                QStringLiteral("add_friend_btn_"), &BXMineMainViewController::onClickAddFriend);

    // Entries open to everybody: settings, then the group of feedback, rating and about.
    setting_view_ = entryRow(ContentView_, QStringLiteral("setting_view_"), QStringLiteral("设置"), 0,
                             QStringLiteral("setting_btn_"), &BXMineMainViewController::onClickSetting);
    // Three rows and four 1-point gaps. With rh = 44 the height is 136: rows start at 1, 46 and
    // 91, the last ends at 135, and the bottom line sits at 135.5.
    about_view_ = new UIView(QRectF(0, 0, W, 3 * rh + 4), ContentView_);
    about_view_->setObjectName(QStringLiteral("about_view_"));
    line(about_view_, QRectF(0, 0, W, 0.5));
    entryRow(about_view_, QStringLiteral("fack_view_"), QStringLiteral("意见反馈"), 1, QStringLiteral("fack_btn_"),
             &BXMineMainViewController::onClickFeedBack);
    entryRow(about_view_, QStringLiteral("comments_view_"), QStringLiteral("给我们评分"), 1 + rh + 1,
             QStringLiteral("comments_btn_"), &BXMineMainViewController::onClickMark);
    entryRow(about_view_, QStringLiteral("guanyu_view_"), QStringLiteral("关于我们"), 1 + 2 * (rh + 1),
             QStringLiteral("guanyu_btn_"), &BXMineMainViewController::onClickAbout);
    line(about_view_, QRectF(0, about_view_->frame().height() - 0.5, W, 0.5));

    // Rows are stacked before the header is configured; loginconfigCurrentView stacks them again
    // for the account it finds and sets the scroll size from the result.
    layoutRows(signedIn());
    loginconfigCurrentView();
    // The account store was waited for: the stored account (or a guest, or that it cannot be used) now.
    NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kStoreReadyNotice,
                                                    [this](const QVariant &, const QVariantMap &) { loginconfigCurrentView(); });
    // The header is the stored account's: a profile stored anywhere (a save, the service's word on
    // one whose answer never came) shows at once, whether or not the tab's read is asked again.
    BXChanges::observe(this, {BXChangeKind::User}, [this](const BXChange &c) {
        // Replayed changes are skipped; the page was configured just above.
        if (!c.isReplay())
            loginconfigCurrentView();
    });
}

// Builds a white row with the caption, a right arrow, a bottom hairline and a transparent
// full-size button that calls action on this controller. The rows inside about_view_ discard the
// returned pointer.
UIView *BXMineMainViewController::entryRow(QWidget *parent, const QString &name, const QString &title, double y,
                                          const QString &button, void (BXMineMainViewController::*action)())
{
    const double s = UI::designScale();
    const double W = UI::screenWidth();
    const double h = kRowHeight * s;
    auto *r = new UIView(QRectF(0, y, W, h), parent);
    r->setObjectName(name);
    r->setBackgroundColor(Qt::white);
    BXAccountViews::label(r, title, QRectF(15 * s, 0, 200 * s, h), 15 * s);
    auto *arrow = new UIImageView(UIImage::named(QStringLiteral("icon_jiantou")), r);
    // Without the arrow image, an 8 by 13 box still keeps the arrow's place.
    const QSizeF as = arrow->image().isNull() ? QSizeF(8, 13) : QSizeF(arrow->image().size());
    arrow->setFrame(QRectF(W - 20 - as.width(), (h - as.height()) / 2, as.width(), as.height()));
    line(r, QRectF(0, h - 0.5, W, 0.5));
    auto *btn = BXAccountViews::button(r, button, QString(), QRectF(0, 0, W, h));
    btn->addAction([this, action]() { (this->*action)(); });
    return r;
}

// Does nothing until the header, settings and about views exist. Signed-in rows are stacked 8
// points apart; when nobody is signed in they are hidden and settings sits 8 points under the
// header. With s = 1 and the header bottom at 150 the rows land at 158, 210, 262 and 314, settings
// at 366, and about at 418, which ends at 554.
void BXMineMainViewController::layoutRows(bool signedIn)
{
    if (!Headerview_ || !setting_view_ || !about_view_)
        return;
    double y = Headerview_->frame().bottom() + 8;
    for (UIView *row : {edit_info_view_.data(), friendsRecommendView_.data(), my_message_view_.data(),
                        add_friend_view_.data()}) {
        if (!row)
            continue;
        row->setVisible(signedIn);
        if (!signedIn)
            continue;
        QRectF r = row->frame();
        r.moveTop(y);
        row->setFrame(r);
        y = r.bottom() + 8;
    }
    QRectF sr = setting_view_->frame();
    sr.moveTop(y);
    setting_view_->setFrame(sr);
    QRectF ar = about_view_->frame();
    ar.moveTop(sr.bottom() + 8);
    about_view_->setFrame(ar);
    // The content is at least one screen tall even when the rows end higher.
    const double contentHeight = std::max(UI::screenHeight(), ar.bottom() + 8);
    QRectF cr = ContentView_->frame();
    cr.setHeight(contentHeight);
    ContentView_->setFrame(cr);
}

// The header is reconfigured in a later main-queue turn, after the appearance steps queued here.
void BXMineMainViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    AnalyticsClient::shared().event(QStringLiteral("my"));
    askForHome();
    m_askWhileUnsettled->update();
    MainQueue::async(this, [this]() { loginconfigCurrentView(); });
}

void BXMineMainViewController::askForHome()
{
    // The flag stays set until the queued task runs. For example, viewWillAppear and signInChanged
    // in the same turn produce one read. It is cleared before LoadMyHomeData, so a request made
    // during that call queues a new read.
    if (std::exchange(m_homeAsked, true))
        return;
    MainQueue::async(this, [this]() {
        m_homeAsked = false;
        LoadMyHomeData();
    });
}

void BXMineMainViewController::LoadMyHomeData()
{
    // A guest asks too while an account write is unsettled: the service may hold a sign-in.
    if (!signedIn() && BXCDataHelper::keptAccountWrites().isEmpty())
        return;
    // my.home is looked up in the launch menu list, which is empty when there is no launch object.
    BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("my.home"), launchList(true));
    // The answer can arrive after this controller is gone, so it holds only a guarded pointer.
    QPointer<BXMineMainViewController> self(this);
    // The account's read also settles an account write an earlier run left unanswered.
    const BXAccountSession::AccountReadAnswer settle = BXAccountSession::settleOnAnswer();
    // Bound to the screen: a write that changes what it shows (a profile, a magazine) loads it again.
    bindReads(this, [&] { BXApiHelper::defaultBXApiHelper()->apiMyHome(
        action, {}, {},
        [self, settle](int apiStatus, const QString &, const BXData &data) {
            // The flag is raised around settle so that if settle brings about signInChanged before
            // it returns, no second read is asked.
            if (self)
                self->m_inOwnAnswer = true;
            settle(apiStatus, data);
            if (self)
                self->m_inOwnAnswer = false;
            // Only answers with status 1 are stored. The failure and error callbacks do nothing,
            // so the previous model and counts stay.
            if (!self || apiStatus != 1)
                return;
            // A user who signed out meanwhile gets no answer of the previous one.
            if (!signedIn())
                return;
            self->m_bxMyHomeModel = data.as<BXMyHomeModel>();
            self->showCounts();
        },
        [](int, const QString &) {}, [](const QString &) {}); });
}

void BXMineMainViewController::readsChanged()
{
    // A profile saved on a screen the user left: its name and picture are the stored account's.
    loginconfigCurrentView();
    askForHome();
}

void BXMineMainViewController::showCounts()
{
    // Counts of an answer's user (a missing one reads 0); none before an answer has given them.
    BXUserPtr user = m_bxMyHomeModel ? m_bxMyHomeModel->user() : nullptr;
    // No answer, or an answer without a user, gives nullopt and so "--". A user whose counts are
    // missing reads 0.
    const std::optional<int> following = user ? std::optional<int>(user->following_count().intValue()) : std::nullopt;
    const std::optional<int> fans = user ? std::optional<int>(user->follower_count().intValue()) : std::nullopt;
    if (header_interest_)
        header_interest_->setText(countText(QStringLiteral("关注"), following));
    if (header_fans_)
        header_fans_->setText(countText(QStringLiteral("粉丝"), fans));
    if (my_message_count_)
        my_message_count_->setVisible(m_bxMyHomeModel && m_bxMyHomeModel->message_count().intValue() >= 1);
}

QList<BXActionPtr> BXMineMainViewController::homeActions() const
{
    // Empty before any answer, so actionWithRel has no list to look in.
    return m_bxMyHomeModel ? m_bxMyHomeModel->actions() : QList<BXActionPtr>();
}

// Returns true after pushing the login screen when nobody is signed in; callers then stop.
bool BXMineMainViewController::gateToLogin()
{
    if (signedIn())
        return false;
    onClickLogin();
    return true;
}

void BXMineMainViewController::loginconfigCurrentView()
{
    // Nothing to configure before viewHasBeenLoad has built the header.
    if (!Headerview_)
        return;
    // The content is kept at least one screen plus the header tall, so the page always scrolls.
    // With a 568 screen and a 150 header that is 718.
    MainScrollView_->setContentSize(QSizeF(0, std::max(UI::screenHeight() + Headerview_->frame().height(),
                                                      ContentView_->frame().bottom())));
    ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    const bool active = account && account->active();
    const QPixmap placeholder = UIImage::named(QStringLiteral("icon_touxiang"));
    if (active) {
        shareBtn_->show();
        UIImageCache::shared().setImage(Header_User_imageview_, account->head_url(), placeholder);
        BXLog(QStringLiteral("%1").arg(account->title().value_or(0)));
        // The V badge shows only for a nonzero title; a missing title counts as 0.
        Header_User_imageview_V->setVisible(account->title().value_or(0) != 0);
        Header_UserName_label_->setText(account->nickname());
        Header_des_label_->setText(QStringLiteral("简介 %1").arg(account->base_description()));
        Header_login_label_->hide();
        Header_login_btn_->hide();
        Header_store_label_->hide();
        Header_UserName_label_->show();
        Header_des_label_->show();
        header_interest_->show();
        header_fans_->show();
        header_span_->show();
        header_interest_btn_->show();
        header_fans_btn_->show();
        // The head image answers taps from the first signed-in configuration on.
        if (!m_headTap)
            m_headTap = new UITapGestureRecognizer(Header_User_imageview_, [this](UITapGestureRecognizer *) {
                onClickEditInfo();
            });
    } else {
        // Signed out: the login button at the top, wherever the signed-in page was scrolled.
        if (m_configuredSignedIn)
            MainScrollView_->setContentOffset(QPointF(0, 0), false);
        // Settings of the next user must not get the previous one's actions, nor its counts.
        m_bxMyHomeModel.reset();
        // With the model cleared, showCounts writes "--" and hides the message dot.
        showCounts();
        Header_User_imageview_V->hide();
        header_interest_btn_->hide();
        header_fans_btn_->hide();
        shareBtn_->hide();
        // While the account store is waited for (or cannot be used) nobody is known to be signed out:
        // it says so in the login prompt's place.
        const QString store = BXCDataHelper::sharedInstance()->storeStateText();
        // An empty store text shows the login prompt and its button; any text takes their place.
        Header_login_label_->setVisible(store.isEmpty());
        Header_login_btn_->setVisible(store.isEmpty());
        Header_store_label_->setText(store);
        Header_store_label_->setVisible(!store.isEmpty());
        Header_User_imageview_->setImage(placeholder);
        Header_UserName_label_->setText(QString());
        Header_des_label_->setText(QString());
        header_interest_->hide();
        header_fans_->hide();
        header_span_->hide();
    }
    // Kept so the next call can tell a sign-out from a repeated signed-out configuration.
    m_configuredSignedIn = active;
    layoutRows(active);
}

void BXMineMainViewController::onClickLogin()
{
    auto *login = new QVLoginViewController();
    login->setBxLoginBackType(0);
    BXpushViewController(login);
}

void BXMineMainViewController::onClickEditInfo()
{
    if (!signedIn()) {
        onClickLogin();
        return;
    }
    auto *edit = new BXEditInformationViewController();
    // my.edit is looked up in the model's setting list, which is empty before any answer.
    edit->setM_action(BXApiHelper::actionWithRel(
        QStringLiteral("my.edit"), m_bxMyHomeModel ? m_bxMyHomeModel->setting() : QList<BXActionPtr>()));
    BXpushViewController(edit);
}

void BXMineMainViewController::onClickSetting()
{
    AnalyticsClient::shared().event(QStringLiteral("my_set"));
    auto *settings = new BXSettingViewController();
    settings->setActionArr(m_bxMyHomeModel ? m_bxMyHomeModel->setting() : QList<BXActionPtr>());
    BXpushViewController(settings);
}

void BXMineMainViewController::onClickFeedBack()
{
    auto *feedback = new BXFeedBackViewController();
    // Feedback is looked up in the launch actions list, not the menu.
    feedback->setM_action(BXApiHelper::actionWithRel(QStringLiteral("main.feedback"), launchList(false)));
    BXpushViewController(feedback);
}

void BXMineMainViewController::onClickAbout()
{
    BXpushViewController(new BXAboutViewController());
}

void BXMineMainViewController::onClickMessage()
{
    if (gateToLogin())
        return;
    AnalyticsClient::shared().event(QStringLiteral("my_msg"));
    auto *messages = new BXMessageViewController();
    // Friend recommendations open the same controller; they differ only in this page type string
    // and the analytics event.
    messages->setPageType(QStringLiteral("1"));
    messages->setActionArr(homeActions());
    BXpushViewController(messages);
}

void BXMineMainViewController::onClickFriendRecommend()
{
    if (gateToLogin())
        return;
    AnalyticsClient::shared().event(QStringLiteral("my_recommend"));
    auto *messages = new BXMessageViewController();
    messages->setPageType(QStringLiteral("2"));
    messages->setActionArr(homeActions());
    BXpushViewController(messages);
}

void BXMineMainViewController::onClickEditInformation()
{
    // Opens the subscriptions screen behind the row captioned 我的订阅. It has no login gate here; the
    // row shows only to a signed-in user.
    AnalyticsClient::shared().event(QStringLiteral("my_subscribe"));
    auto *subscriptions = new BXMyRecommendViewController();
    subscriptions->setM_action(BXApiHelper::actionWithRel(QStringLiteral("my.subscribe"), homeActions()));
    BXpushViewController(subscriptions);
}

void BXMineMainViewController::onClickInterest()
{
    // No login gate here either; the count buttons are hidden when signed out.
    BXLog(QStringLiteral("关注"));
    auto *list = new BXInterestOrFansViewController();
    list->setTitleString(QStringLiteral("我的关注"));
    list->setM_action(BXApiHelper::actionWithRel(QStringLiteral("my.following"), homeActions()));
    BXpushViewController(list);
}

void BXMineMainViewController::onClickFans()
{
    BXLog(QStringLiteral("粉丝"));
    auto *list = new BXInterestOrFansViewController();
    list->setTitleString(QStringLiteral("我的粉丝"));
    list->setM_action(BXApiHelper::actionWithRel(QStringLiteral("my.follower"), homeActions()));
    BXpushViewController(list);
}

void BXMineMainViewController::onClickAddFriend()
{
    BXLog(QStringLiteral("邀请好友"));
    // The opt-in page shows until the key holds a non-empty string. A missing value, another type
    // or an empty string all lead to the opt-in page.
    const QVariant opened = UserDefaults::standard().objectForKey(QStringLiteral("firstOpenAddressBook"));
    if (opened.typeId() == QMetaType::QString && !opened.toString().isEmpty())
        BXpushViewController(new BXAddFriendViewController());
    else
        BXpushViewController(new BXOpenAddressBookViewController());
}

void BXMineMainViewController::onClickMark()
{
    // Does nothing when the launch actions list has no my.rate action or its href is empty.
    BXActionPtr rate = BXApiHelper::actionWithRel(QStringLiteral("my.rate"), launchList(false));
    // Only an http or https address goes to the browser.
    if (rate && !rate->href().isEmpty())
        AppDelegate::openExternalLink(rate->href());
}

void BXMineMainViewController::onClickShare()
{
    // The sheet covers the last window; with no window nothing opens.
    QWidget *window = UIApplication::windows().isEmpty() ? nullptr : UIApplication::windows().last();
    if (!window)
        return;
    // No report row: the report would name the user's own id as an article.
    auto *sheet = new BXShareView(QRect(QPoint(0, 0), UI::screenSize()), 1);
    sheet->setObjectName(QStringLiteral("ShareView_"));
    sheet->setShareAvailable(m_bxMyHomeModel && m_bxMyHomeModel->share());
    UI::addSubview(window, sheet);
    QPointer<BXShareView> guard(sheet);
    // The guard keeps a close after the sheet is destroyed from touching it.
    sheet->setOnClickCloseViewCallBack([guard]() {
        if (guard)
            UI::removeFromSuperview(guard);
    });
    QPointer<BXMineMainViewController> self(this);
    sheet->setOnClickBxShareCallBack([self](int tag) {
        if (!self)
            return;
        // The share is read from the model when the user taps, not when the sheet opened.
        BXSharePtr share = self->m_bxMyHomeModel ? self->m_bxMyHomeModel->share() : nullptr;
        // The tab's own share sends no report afterwards.
        BXShareRoutine::fasongshare(share, tag, BXShareRoutine::hostForScreen(self));
    });
    sheet->show();
    sheet->openview();
}

void BXMineMainViewController::signInChanged()
{
    // As it appears, its own appearance steps load the page.
    if (appearance() != Appearance::Appeared)
        return;
    // An account its own answer settled: that answer is the account's already.
    if (!m_inOwnAnswer)
        askForHome();
    loginconfigCurrentView();
}
