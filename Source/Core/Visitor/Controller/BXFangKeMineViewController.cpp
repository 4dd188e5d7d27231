/*
 * Shows another user's home page: a header with avatar, name, description, follow button and five
 * count cells, above a table of that user's magazines. viewWillAppear schedules LoadFangkeData. An
 * answer is kept only if it is for the asked user; it is stored in m_model together with the
 * account it was read for and drawn by configCurrentView, which binds the magazines to the table
 * through BangdinTableview. Follow and subscribe taps send their own requests, guarded by
 * m_following, m_sending and m_pageAsking, and on success set the new state in the record and
 * redraw. dropAccountMarks clears follow and subscription marks that were read for an account no
 * longer signed in.
 */
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"
#include "Source/Core/TakeMain/Controller/BXMySubscribeViewController.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"
#include "Source/Core/Visitor/UI/BXUserMagazineRow.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/BXUnknownState.h"

namespace {
// The header as designed for a 320-point screen.
const double kHeaderHeight = 176;
// Both lists follow the order of the five click handlers in viewDidLoad and of the counts
// configCurrentView writes, from magazine_count first to follower_count last.
const char *const kCaptions[5] = {"荟页", "文章", "订阅", "关注", "粉丝"};
const char *const kCellNames[5] = {"huiyeCell", "wenzhangCell", "dingyueCell", "guanzhuCell", "fensiCell"};

QString idText(const BXValue &v)
{
    return BXSearchViews::idText(v.json());
}

// Who the page is asked for: the signed-in account's id, 0 for a guest.
qint64 signedInAccount()
{
    // An inactive stored account counts as a guest, 0.
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    return account && account->active() ? account->base_id() : 0;
}
}

BXFangKeMineViewController::BXFangKeMineViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXFangKeMineViewController::~BXFangKeMineViewController() = default;

void BXFangKeMineViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // Every header size is designed for a 320 width and scaled: at W 375, s is 1.171875 and the
    // header is 206.25 tall.
    const double s = W / 320.0;
    m_page = new UIView(QRectF(0, 0, W, H), view());
    m_page->setObjectName(QStringLiteral("pageView"));
    m_page->setBackgroundColor(Qt::white);
    m_page->show();

    // The header lies under the bar, in the bar's colour.
    m_header = new UIView(QRectF(0, 64, W, kHeaderHeight * s), m_page);
    m_header->setObjectName(QStringLiteral("headerView"));
    m_header->setBackgroundColor(QColor(0xEB, 0xEB, 0xEB));
    m_header->show();


    m_head = new BXRoundImageView(m_header);
    m_head->setObjectName(QStringLiteral("headImg"));
    m_head->setContentMode(UIViewContentMode::ScaleAspectFill);
    // At 130 plus half of 60, the avatar's centre is at 160, the middle of the 320 design.
    m_head->setFrame(QRectF(130 * s, 6 * s, 60 * s, 60 * s));
    m_head->setCornerRadius(30 * s);
    m_head->setBorder(2, Qt::white);
    m_head->setImage(UIImage::named(QStringLiteral("icon_touxiang")));
    m_head->show();
    m_badge = new UIImageView(UIImage::named(QStringLiteral("icon_v")), m_header);
    m_badge->setObjectName(QStringLiteral("icon_V"));
    // The badge's right and bottom edges meet the avatar's at 190 and 66.
    m_badge->setFrame(QRectF(174 * s, 50 * s, 16 * s, 16 * s));
    m_badge->hide();

    m_name = new UILabel(m_header);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    UI::setFrame(m_name, QRectF(20 * s, 72 * s, 280 * s, 18 * s));
    m_name->setFont(UIFont::systemFont(13 * s));
    m_name->setTextAlignment(Qt::AlignHCenter);
    m_name->setTextColor(QColor(51, 51, 51));
    m_name->show();
    m_des = new UILabel(m_header);
    m_des->setObjectName(QStringLiteral("desLabel"));
    UI::setFrame(m_des, QRectF(20 * s, 90 * s, 280 * s, 16 * s));
    m_des->setFont(UIFont::systemFont(11 * s));
    m_des->setTextAlignment(Qt::AlignHCenter);
    m_des->setTextColor(QColor(0x42, 0x42, 0x42));
    m_des->show();

    m_follow = new UIButton(m_header);
    m_follow->setObjectName(QStringLiteral("followButton"));
    m_follow->setFrame(QRectF(139 * s, 110 * s, 42 * s, 19 * s));
    m_follow->setTitleFont(UIFont::systemFont(9 * s));
    m_follow->setTitle(QStringLiteral("关注"));
    m_follow->setTitleColor(QColor(255, 70, 70));
    m_follow->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_guanzhu_btn")));
    m_follow->addAction([this] { OnFollowClick(); });
    // Shown once an answer names the user (and it is not the account itself).
    m_follow->hide();

    // Five count cells along the header's bottom, each under a button of its own.
    const double cellW = 64 * s;
    const double cellY = 135 * s;
    // Cells fill from y 135 to just above the bottom line, 40 tall at s 1. Five cells of width 64
    // span the full 320.
    const double cellH = kHeaderHeight * s - cellY - 1;
    const std::function<void()> actions[5] = {[this] { HuiYebtnClick(); }, [this] { WenzhangbtnClick(); },
                                              [this] { DingyuebtnClick(); }, [this] { GuanZhubtnClick(); },
                                              [this] { FenSibtnClick(); }};
    for (int i = 0; i < 5; ++i) {
        auto *cell = new UIView(QRectF(i * cellW, cellY, cellW, cellH), m_header);
        cell->setObjectName(QString::fromLatin1(kCellNames[i]));
        cell->show();
        auto *count = new UILabel(QRectF(0, 2 * s, cellW, 16 * s), cell);
        count->setObjectName(QStringLiteral("countLabel"));
        count->setFont(UIFont::systemFont(11 * s));
        count->setTextColor(QColor(66, 66, 66));
        count->setTextAlignment(Qt::AlignHCenter);
        count->setText(QStringLiteral("0"));
        count->show();
        m_counts << count;
        auto *caption = new UILabel(QRectF(0, 19 * s, cellW, 18 * s), cell);
        caption->setFont(UIFont::systemFont(13 * s));
        caption->setTextColor(QColor(51, 51, 51));
        caption->setTextAlignment(Qt::AlignHCenter);
        caption->setText(QString::fromUtf8(kCaptions[i]));
        caption->show();
        // The last cell gets no separator.
        if (i < 4) {
            auto *sep = new UIView(QRectF(cellW - 1, 8 * s, 1, 24 * s), cell);
            sep->setBackgroundColor(QColor(156, 156, 156));
            sep->show();
        }
        // The button covers the whole cell and is added after the labels, so a tap anywhere in the
        // cell reaches it.
        auto *button = new UIButton(cell);
        button->setObjectName(QString::fromLatin1(kCellNames[i]) + QStringLiteral("Button"));
        button->setFrame(QRectF(0, 0, cellW, cellH));
        button->addAction(actions[i]);
        button->show();
    }
    QColor bottom(156, 156, 156);
    bottom.setAlphaF(0.45);
    auto *line = new UIView(QRectF(0, kHeaderHeight * s - 1, W, 1), m_header);
    line->setBackgroundColor(bottom);
    line->show();

    // One answer, no further pages: the table neither refreshes nor loads more.
    const double top = UI::frame(m_header).bottom();
    // The table fills the page from the header's bottom down.
    m_table = new BXMagazineTableView(QRectF(0, top, W, H - top), this, m_page);
    m_table->setObjectName(QStringLiteral("magazineTable"));
    m_table->show();

    // The bar stays, in the header's colour, so that its back button is the one
    // every way back (button, mouse, Alt+Left) presses.
    hideNaviBar(false);
    setNarBarviewColorbg(QColor(0xEB, 0xEB, 0xEB));
    setNarLineLabelColor(Qt::transparent);
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                    "BXleftNavButtonClicked"),
                      nullptr);
    bringNaviBarToTopmost();
}

void BXFangKeMineViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    AnalyticsClient::shared().event(QStringLiteral("other_info"));
    // Redraws rows from the records already held, before the fresh answer arrives.
    if (m_table)
        m_table->reloadData();
    // Deferred, so the read starts after viewWillAppear has finished.
    MainQueue::after(0, this, [this] { LoadFangkeData(); });
}

void BXFangKeMineViewController::LoadFangkeData(bool spinner, bool quiet)
{
    const BXActionPtr action = m_action();
    // Without an action nothing is asked and no counter moves.
    if (!action)
        return;
    if (spinner)
        showLoadingWithTitle(QString(), QStringLiteral("加载中..."));
    // Counts page reads still out. Follow and subscribe taps are refused while it is above 0, and
    // each reply path below gives one back unless the screen is gone.
    ++m_pageAsking;
    // Asks by the id of the user the screen was given, or empty text when there is none.
    const BXParamDic params{{QStringLiteral("id"), m_bxUser ? idText(m_bxUser->base_id()) : QString()}};
    QPointer<BXFangKeMineViewController> self(this);
    BXListFailure how;
    // Quiet loads keep the list failure handler from showing messages other than its own.
    how.sayOthers = !quiet;
    const BXHttpFailureBlock listFailed = listLoadFailed(this, m_table, how);
    // The user the page was opened for (or on screen): an answer that brings another (or none, or a
    // follow of another type) is a failed read, nothing of it drawn.
    const BXUserPtr shown = m_model ? m_model->user() : nullptr;
    const qint64 opened = BXChanges::askedId(action, params);
    // The id to check the answer against: the one BXChanges finds in the action and params, else
    // the id of the user on screen, else 0.
    const qint64 asked = opened ? opened : shown ? shown->base_id().longLongValue() : 0;
    // Shared by both failure callbacks: it gives back the page-read count and drops stale marks.
    // It then either hands off to the list handler or shows the load-failed view.
    auto failed = [self, listFailed](const QString &text) {
        if (!self)
            return;
        --self->m_pageAsking;
        self->dropAccountMarks();
        // With no page shown, the load-failed view alone says why (not also the list's empty view
        // or a brief message); over a shown page, as any list's failure.
        if (self->m_model) {
            listFailed(text);
            return;
        }
        self->removLoadingMessage();
        self->RemoveListNullview();
        if (self->m_table)
            self->m_table->tableViewDidFinishedLoading();
        self->showLoadFailed(text);
    };
    // Captured now, so the answer is marked with the account it was asked for even if sign-in
    // changes before it comes.
    const qint64 asker = signedInAccount();
    bindReads(this, [&] {
        BXApiHelper::defaultBXApiHelper()->apiMyHome(
            action, params, {},
            [self, asker, quiet, asked](int status, const QString &info, const BXData &data) {
                if (!self)
                    return;
                --self->m_pageAsking;
                // The spinner, the empty view and the table's loading state are cleared on any
                // answer, before the status is looked at.
                self->removLoadingMessage();
                self->RemoveListNullview();
                if (self->m_table)
                    self->m_table->tableViewDidFinishedLoading();
                // Only status 1 is success.
                if (status != 1) {
                    // A page the service refuses from the start (a user it does not know) is no
                    // page to stay on: its refusal shows, and the way back is taken.
                    if (!info.isEmpty() && !quiet)
                        self->showProgressHUDString(info);
                    // Without a page shown, the screen leaves; with one shown, the old page stays
                    // and its stale account marks are dropped.
                    if (!self->m_model)
                        self->BXleftNavButtonClicked();
                    else
                        self->dropAccountMarks();
                    return;
                }
                const BXMyHomeModelPtr model = data.as<BXMyHomeModel>();
                // A missing model, or one for another user, is treated as a failed read and is not
                // stored.
                if (!model || !BXChanges::isAskedRecord(model->user(), asked)) {
                    self->dropAccountMarks();
                    self->showLoadFailed(notTheAskedRecordText());
                    return;
                }
                self->Removehttperrorview();
                self->m_model = model;
                self->m_modelAccount = asker;
                if (self->m_model)
                    self->configCurrentView();
            },
            [failed](int, const QString &info) { failed(info); }, failed);
    });
}

// No page of the user came (or another user's): while none is shown, the load-failed view, whose
// button asks again.
void BXFangKeMineViewController::showLoadFailed(const QString &text)
{
    // Over a shown page, nothing is added here.
    if (!m_model)
        showFirstLoadFailed(text, QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64), [this] { LoadFangkeData(); });
}

void BXFangKeMineViewController::dropAccountMarks()
{
    // For example, a page read as account 42 while 0 is now signed in has its follow states and
    // every magazine's subscribed flag set to 0; it is then marked as read for 0 and redrawn. A
    // page read for the current account is left alone.
    if (!m_model || m_modelAccount == signedInAccount())
        return;
    if (const BXUserPtr user = m_model->user()) {
        user->setFollowing_status(0);
        user->setFollower_status(0);
    }
    for (const BXMagazineModelPtr &m : m_model->magazine_list())
        if (m)
            m->setIs_subscribed(0);
    // Marks the page as matching the signed-in account, so a second call returns at once.
    m_modelAccount = signedInAccount();
    configCurrentView();
}

void BXFangKeMineViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // Only a restart of this page's own table reloads it, without a spinner, and quietly while
    // reloadTableAfterChanges runs.
    if (isReStartLoading && table && table == m_table)
        LoadFangkeData(false, m_quietLoad);
}

void BXFangKeMineViewController::readsChanged()
{
    // Reads that may have changed are fetched again without a spinner or messages.
    LoadFangkeData(false, true);
}

bool BXFangKeMineViewController::reloadTableAfterChanges(UITableView *table)
{
    // Set only for the span of the base call, so a reload it starts through requestInTable shows
    // no messages.
    m_quietLoad = true;
    const bool started = BXCustomViewController::reloadTableAfterChanges(table);
    m_quietLoad = false;
    return started;
}

void BXFangKeMineViewController::configCurrentView()
{
    const BXUserPtr user = m_model ? m_model->user() : nullptr;
    if (user) {
        const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        // Hidden on the signed-in user's own page; guests always see it.
        m_follow->setVisible(!account || account->base_id() != user->base_id().longLongValue());
        const BXPicturePtr pic = user->img_info();
        UIImageCache::shared().setImage(m_head, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("icon_touxiang")));
        m_name->setText(user->nickname());
        m_des->setText(user->base_description());
        const BXValue counts[5] = {user->magazine_count(), user->article_count(), user->subscribe_count(),
                                   user->following_count(), user->follower_count()};
        for (int i = 0; i < 5; ++i)
            if (m_counts.value(i))
                m_counts[i]->setText(counts[i].isNull() ? QStringLiteral("0") : counts[i].stringValue());
        m_badge->setVisible(user->title().longLongValue() != 0);
        setguanzhustatus();
    }
    // An answer without magazines binds nothing: rows of an earlier answer stay.
    if (!m_model->magazine_list().isEmpty())
        BangdinTableview();
    m_table->reloadData();
}

void BXFangKeMineViewController::setguanzhustatus()
{
    const BXUserPtr user = m_model ? m_model->user() : nullptr;
    if (!user || !m_follow)
        return;
    // A follow that got no answer waits for what the service says.
    BXChanges::showWaiting(m_follow, BXChanges::waitingNote(user));
    const qint64 f = user->follower_status().longLongValue();
    const qint64 g = user->following_status().longLongValue();
    // Only 0 and 1 are understood; any other value leaves the button as it was.
    if ((f != 0 && f != 1) || (g != 0 && g != 1))
        return;
    if (g == 1) {
        // With following_status 1, the title is the mutual one when follower_status is also 1, and
        // the followed one otherwise.
        m_follow->setTitle(f == 1 ? QStringLiteral("相互关注") : QStringLiteral("已关注"));
        m_follow->setTitleColor(Qt::white);
        m_follow->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_follow_btn")));
    } else {
        m_follow->setTitle(QStringLiteral("关注"));
        m_follow->setTitleColor(QColor(255, 70, 70));
        m_follow->setBackgroundImage(UIImage::named(QStringLiteral("icon_user_guanzhu_btn")));
    }
}

void BXFangKeMineViewController::BangdinTableview()
{
    PullingTable kit(m_table);
    // Old rows are cleared and the table redrawn before the new list is bound.
    kit.reInitAllData();
    m_table->reloadData();
    kit.bindCell(&BXUserMagazineRow::cellClass(), BXModelAryMake(m_model->magazine_list()), nullptr, QStringLiteral("1"));
    m_table->setReachedTheEnd(false);
}

void BXFangKeMineViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    auto *row = qobject_cast<BXUserMagazineRow *>(cell);
    // Only magazine rows get the two callbacks, and those callbacks hold the screen weakly.
    if (!row)
        return;
    QPointer<BXFangKeMineViewController> self(this);
    row->setOnClickRecommendListCallBack([self](const BXMagazineModelPtr &m) {
        if (self)
            self->openMagazine(m, false);
    });
    row->setOnClickDingYueListCallBack([self](const BXMagazineModelPtr &m) {
        if (self)
            self->subscribeTapped(m);
    });
}

void BXFangKeMineViewController::nologinSwitchView()
{
    BXTabBarController::showLoginGate(this);
}

void BXFangKeMineViewController::OnFollowClick()
{
    // Guests are sent to the login gate instead.
    if (!BXSearchViews::isSignedIn()) {
        nologinSwitchView();
        return;
    }
    const BXUserPtr user = m_model ? m_model->user() : nullptr;
    if (!user)
        return;
    const qint64 f = user->follower_status().longLongValue();
    const qint64 g = user->following_status().longLongValue();
    // Same 0-or-1 rule as setguanzhustatus, so the button and the request agree.
    if ((f != 0 && f != 1) || (g != 0 && g != 1))
        return;
    // If the user is currently followed, this tap unfollows.
    if (g == 1)
        doNotFollowWith(user);
    else
        doFollowWith(user);
}

void BXFangKeMineViewController::doFollowWith(const BXUserPtr &user)
{
    sendFollow(user, true);
}

void BXFangKeMineViewController::doNotFollowWith(const BXUserPtr &user)
{
    sendFollow(user, false);
}

void BXFangKeMineViewController::sendFollow(const BXUserPtr &user, bool follow)
{
    // One toggle at a time: a second tap before the answer would send the same toggle again.
    if (!user || m_following || m_pageAsking)
        return;
    m_following = true;
    const BXActionPtr action = BXApiHelper::actionWithRel(follow ? QStringLiteral("user.follow")
                                                                 : QStringLiteral("user.unfollow"),
                                                          answerActions());
    const BXParamDic params{{QStringLiteral("id"), user->base_id().json().toVariant()}};
    QPointer<BXFangKeMineViewController> self(this);
    // A failed toggle frees the button for another tap and shows the reason if one came.
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->m_following = false;
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    auto success = [self, user, follow](int status, const QString &info, const BXData &) {
        // Logged for every answer to a follow, before the screen check and whatever the status.
        if (follow)
            AnalyticsClient::shared().event(QStringLiteral("other_follow"));
        if (!self)
            return;
        self->m_following = false;
        if (status == 1) {
            // Only following_status is updated locally; follower_status stays as last read.
            user->setFollowing_status(follow ? 1 : 0);
            self->setguanzhustatus();
        }
        if (!info.isEmpty())
            self->showProgressHUDString(info);
    };
    if (follow)
        BXApiHelper::defaultBXApiHelper()->apiUserFollowRequest(
            action, params, {}, success, [failed](int, const QString &i) { failed(i); }, failed);
    else
        BXApiHelper::defaultBXApiHelper()->apiUserUnFollowRequest(
            action, params, {}, success, [failed](int, const QString &i) { failed(i); }, failed);
}

void BXFangKeMineViewController::subscribeTapped(const BXMagazineModelPtr &magazine)
{
    // Refused while a page read is out, since its answer replaces m_model and the record being
    // toggled with it.
    if (!magazine || m_pageAsking)
        return;
    if (!BXSearchViews::isSignedIn()) {
        nologinSwitchView();
        return;
    }
    const BXParamDic params{{QStringLiteral("id"), idText(magazine->base_id())}};
    // Cancelling a subscription asks first. Index 1 is the single confirm button, so the cancel
    // choice does nothing.
    if (magazine->is_subscribed().boolValue()) {
        auto *alert = new UIAlertView(QString(), QStringLiteral("是否取消订阅"), nullptr, QStringLiteral("放弃"),
                                      {QStringLiteral("确定")});
        alert->setObjectName(QStringLiteral("unsubscribeAlert"));
        QPointer<BXFangKeMineViewController> self(this);
        showWithCompletionHandler(alert, [self, magazine, params](int index) {
            if (index == 1 && self)
                self->DingyueBtnClick(BXApiHelper::actionWithRel(QStringLiteral("magazine.unsubscribe"), self->answerActions()),
                                      params, magazine);
        });
        return;
    }
    DingyueBtnClick(BXApiHelper::actionWithRel(QStringLiteral("magazine.subscribe"), answerActions()), params, magazine);
}

void BXFangKeMineViewController::DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params,
                                                 const BXMagazineModelPtr &magazine)
{
    // Only one request per magazine at a time, keyed by the record's address; different magazines
    // may be in flight together.
    if (!magazine || m_sending.contains(magazine.get()))
        return;
    m_sending.insert(magazine.get());
    showLoadingWithTitle(QString(), QStringLiteral("加载中..."));
    // Read before sending, so success sets the opposite of what the tap saw: a magazine at 1
    // becomes 0 even if the record changed meanwhile.
    const bool was = magazine->is_subscribed().boolValue();
    QPointer<BXFangKeMineViewController> self(this);
    auto done = [self, magazine](const QString &text) {
        if (!self)
            return;
        self->m_sending.remove(magazine.get());
        self->removLoadingMessage();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, {},
        [self, magazine, was, done](int status, const QString &info, const BXData &) {
            if (self && status == 1) {
                magazine->setIs_subscribed(was ? 0 : 1);
                if (self->m_table)
                    self->m_table->reloadData();
            }
            // done runs on every answer, so the spinner goes and the magazine can be tapped again
            // even when the status is not 1.
            done(info);
        },
        [done](int, const QString &info) { done(info); }, done);
}

void BXFangKeMineViewController::openMagazine(const BXMagazineModelPtr &magazine, bool visitor)
{
    if (!magazine)
        return;
    // Each open builds a new cover screen, keyed by the magazine's id.
    auto *screen = new BXMagazineCoverViewController();
    screen->setIs_backRootView(false);
    // Opens from btnOnClickMagazine set list type 1; row taps do not.
    if (visitor)
        screen->setMagazineListType(1);
    screen->setParams({{QStringLiteral("id"), idText(magazine->base_id())}});
    BXpushViewController(screen);
}

void BXFangKeMineViewController::btnOnClickMagazine(int tag)
{
    const QList<BXMagazineModelPtr> list = m_model ? m_model->magazine_list() : QList<BXMagazineModelPtr>();
    // tag is an index into magazine_list; anything outside it opens nothing.
    if (tag >= 0 && tag < list.size())
        openMagazine(list.at(tag), true);
}

void BXFangKeMineViewController::HuiYebtnClick()
{
    // Only logs.
    BXLog(QStringLiteral("荟页点击"));
}

void BXFangKeMineViewController::WenzhangbtnClick()
{
    BXLog(QStringLiteral("文章点击"));
    m_table->reloadData();
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("user.article"), answerActions());
    // With no matching action nothing opens, though the table has still been reloaded.
    if (!action)
        return;
    auto *screen = new BXMyArticleListViewController();
    screen->setM_action(action);
    // The answer's user if a page is shown, else the user the screen was opened with.
    screen->setBxUser(m_model ? m_model->user() : m_bxUser);
    BXpushViewController(screen);
}

void BXFangKeMineViewController::DingyuebtnClick()
{
    BXLog(QStringLiteral("订阅点击"));
    m_table->reloadData();
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("user.subscribe"), answerActions());
    if (!action)
        return;
    auto *screen = new BXMySubscribeViewController();
    screen->setM_action(action);
    screen->setBxUser(m_model ? m_model->user() : m_bxUser);
    BXpushViewController(screen);
}

void BXFangKeMineViewController::GuanZhubtnClick()
{
    BXLog(QStringLiteral("关注点击"));
    m_table->reloadData();
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("user.following"), answerActions());
    if (!action)
        return;
    // The following and follower lists get only the action and a title, with no user.
    auto *screen = new BXInterestOrFansViewController();
    screen->setM_action(action);
    screen->setTitleString(QStringLiteral("TA的关注"));
    BXpushViewController(screen);
}

void BXFangKeMineViewController::FenSibtnClick()
{
    BXLog(QStringLiteral("粉丝点击"));
    m_table->reloadData();
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("user.follower"), answerActions());
    if (!action)
        return;
    auto *screen = new BXInterestOrFansViewController();
    screen->setM_action(action);
    screen->setTitleString(QStringLiteral("TA的粉丝"));
    BXpushViewController(screen);
}

BXModelList BXFangKeMineViewController::headerRecords() const
{
    // The shown user is returned as this screen's only header record; without a page there is
    // none.
    if (!m_model || !m_model->user())
        return {};
    return {m_model->user()};
}

void BXFangKeMineViewController::headerRecordsChanged(const BXChange &)
{
    // Any change to it redraws the whole page, table included.
    configCurrentView();
}
