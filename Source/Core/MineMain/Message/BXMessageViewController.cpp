/*
 * Shows a message centre with two tabs, friend recommendations and system messages, each backed by
 * its own pulling table inside its own container view. The header buttons call selectTab, which
 * shows one container, slides the underline and starts a first load when that tab holds no rows.
 * Table refreshes come back through requestInTable into requestMessages, which chooses between a
 * first page and a next page, reads a capped list of rows, binds or appends them under the tab's
 * section tag, and marks the end of the list. System rows share one BXSwipeMenuHost for
 * swipe-to-delete; a delete request removes its row by id once the service accepts it. Tapping a
 * row opens an article, a user home or the screen named by the message's action, pushed or
 * presented by open.
 */
#include "Source/Core/MineMain/Message/BXMessageViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/MineMain/Message/BXMessageCells.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/PublicController/BXSayFailure.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

namespace {
// Section tags the recommendation and system rows are bound under in their tables.
const QString kRecommendTag = QStringLiteral("1");
const QString kSystemTag = QStringLiteral("2");
const double kHeaderHeight = 44;
// Rows made of one answer's list: more than a page ever shows; the rest of a longer list is left unread.
constexpr qsizetype kMaxPageRows = 200;
}

// A request that brought no page: stop the spinner, drop the empty view, show any text. An
// answer refused as too large leaves the shown list without rows: its empty view says why.
void BXMessageViewController::endWithoutPage(const QPointer<BXMessageViewController> &self,
                                             const QPointer<UIPullingTableView> &t, const QString &text)
{
    // The screen or table may be gone by the time the answer arrives.
    if (!self || !t)
        return;
    t->tableViewDidFinishedLoading();
    self->RemoveListNullview();
    // True when this table belongs to the tab currently selected.
    const bool shown = t == (self->m_systemSelected ? self->_system_tableView : self->_tableView);
    const BXModelAryPtr rows =
        PullingTable(t).getDataAryInSectionTag(t == self->_system_tableView ? kSystemTag : kRecommendTag);
    // A too-large answer becomes the empty view only on the visible tab when it has no rows; any
    // other non-empty text, or that text in other cases, shows as a HUD, and empty text shows
    // nothing.
    if (text == HttpClient::tooLargeText() && shown && (!rows || rows->isEmpty()))
        self->showEmpty(text);
    else if (!text.isEmpty())
        self->showProgressHUDString(text);
}

BXMessageViewController::BXMessageViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // One host for every system cell; configureCell hands it to each cell.
    m_swipe = new BXSwipeMenuHost(this);
}

BXMessageViewController::~BXMessageViewController() = default;

void BXMessageViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    setP_PullingTableKit_Enable(true);
    hideNaviBar(false);
    // Page type "1" titles the system tab and "2" the recommendations; viewHasBeenLoad uses the
    // same values to pick the first tab.
    if (m_pageType == QLatin1String("1"))
        setNaviBarTitle(QStringLiteral("消息中心"));
    else if (m_pageType == QLatin1String("2"))
        setNaviBarTitle(QStringLiteral("推荐"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), this,
                                                                  "BXleftNavButtonClicked"),
                      nullptr);
    // The tab bar is hidden while this screen shows.
    if (UITabBarController *tabs = bx_tabBarController())
        tabs->setTabBarHidden(true, true);
}

void BXMessageViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double top = GetviewNaviBarHeight();
    // Both lists start below the 44-point tab header.
    const double listTop = top + kHeaderHeight;
    const double listH = UI::screenHeight() - listTop;

    Headerview_ = new UIView(QRectF(0, top, W, kHeaderHeight), view());
    Headerview_->setObjectName(QStringLiteral("Headerview_"));
    Headerview_->setBackgroundColor(Qt::white);
    myzhuanfa_btn_ = BXAccountViews::button(Headerview_, QStringLiteral("myzhuanfa_btn_"), QStringLiteral("好友推荐"),
                                            QRectF(0, 0, W / 2, kHeaderHeight), QColor(), QColor(77, 77, 77));
    // The selected title colour marks the active tab; selectTab toggles the selected state.
    myzhuanfa_btn_->setTitleColor(QColor(240, 110, 125), UIButton::Selected);
    myzhuanfa_btn_->addAction([this]() { OnZhuanFaMessageClick(); });
    mysystem_btn_ = BXAccountViews::button(Headerview_, QStringLiteral("mysystem_btn_"), QStringLiteral("系统消息"),
                                           QRectF(W / 2, 0, W / 2, kHeaderHeight), QColor(), QColor(77, 77, 77));
    mysystem_btn_->setTitleColor(QColor(240, 110, 125), UIButton::Selected);
    mysystem_btn_->addAction([this]() { OnSystemMessageClick(); });
    auto *divider = new UIView(QRectF(W / 2 - 1, 10, 1, kHeaderHeight - 20), Headerview_);
    divider->setObjectName(QStringLiteral("header_line_label_"));
    divider->setBackgroundColor(QColor(159, 159, 159));
    auto *bottom = new UIView(QRectF(0, kHeaderHeight - 1, W, 1), Headerview_);
    bottom->setObjectName(QStringLiteral("header_line_label_1"));
    bottom->setBackgroundColor(QColor(156, 156, 156));
    // A 2-point underline under the left half; selectTab slides it.
    select_label_ = new UIView(QRectF(0, kHeaderHeight - 3, W / 2, 2), Headerview_);
    select_label_->setObjectName(QStringLiteral("select_label_"));
    select_label_->setBackgroundColor(QColor(240, 110, 125));
    Headerview_->show();

    zhuanfa_main_view_ = new UIView(QRectF(0, listTop, W, listH), view());
    zhuanfa_main_view_->setObjectName(QStringLiteral("zhuanfa_main_view_"));
    system_main_view_ = new UIView(QRectF(0, listTop, W, listH), view());
    system_main_view_->setObjectName(QStringLiteral("system_main_view_"));
    // Each table lives in its own container, and switching tabs toggles the containers, not the
    // tables.
    _tableView = new UIPullingTableView(QRectF(0, 0, W, listH), this, zhuanfa_main_view_);
    _tableView->setObjectName(QStringLiteral("_tableView"));
    _system_tableView = new UIPullingTableView(QRectF(0, 0, W, listH), this, system_main_view_);
    _system_tableView->setObjectName(QStringLiteral("_system_tableView"));
    for (UIPullingTableView *t : {_tableView.data(), _system_tableView.data()}) {
        t->setSeparatorStyle(UITableView::SeparatorStyle::None);
        UI::setBackgroundColor(t, QColor(243, 243, 243));
        t->show();
    }
    zhuanfa_main_view_->show();
    system_main_view_->hide();
    // Nothing needs doing when a swiped row's menu closes.
    m_swipe->setOnMenuClosed([](const BXModelPtr &) {});

    // With any other page type no tab is chosen, so viewWillAppear later does nothing.
    if (m_pageType == QLatin1String("1"))
        OnSystemMessageClick();
    else if (m_pageType == QLatin1String("2"))
        OnZhuanFaMessageClick();
}

void BXMessageViewController::OnZhuanFaMessageClick()
{
    selectTab(false, true);
}

void BXMessageViewController::OnSystemMessageClick()
{
    selectTab(true, true);
}

void BXMessageViewController::selectTab(bool system, bool load)
{
    if (!_tableView)
        return;
    // Lets viewWillAppear re-select the same tab later.
    m_tabChosen = true;
    m_systemSelected = system;
    // Any open delete menu closes before the lists switch.
    m_swipe->closeOpenMenu(false);
    zhuanfa_main_view_->setVisible(!system);
    system_main_view_->setVisible(system);
    myzhuanfa_btn_->setSelected(!system);
    mysystem_btn_->setSelected(system);
    RemoveListNullview();
    const QRectF from = UI::frame(select_label_);
    // Half the header's width for the system tab, 0 otherwise; the animation starts from the bar's
    // current frame, so a switch in mid-slide continues from where the bar is.
    const double toX = system ? Headerview_->width() / 2.0 : 0;
    QPointer<UIView> bar = select_label_;
    // The guarded pointer keeps animation steps from touching a deleted bar.
    UI::animate(this, 0.2, [bar, from, toX](double t) {
        if (bar)
            UI::setFrame(bar, QRectF(from.x() + (toX - from.x()) * t, from.y(), from.width(), from.height()));
    });
    UIPullingTableView *table = system ? _system_tableView : _tableView;
    PullingTable kit(table);
    const BXModelAryPtr rows = kit.getDataAryInSectionTag(system ? kSystemTag : kRecommendTag);
    // Empty and asked to load: the kit data is reset, the table redrawn, and a refresh started;
    // otherwise only a redraw.
    if (load && (!rows || rows->isEmpty())) {
        kit.reInitAllData();
        table->reloadData();
        table->launchRefreshing();
    } else {
        table->reloadData();
    }
}

void BXMessageViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    // Before a tab has been chosen there is nothing to restore.
    if (!m_tabChosen || !_tableView)
        return;
    UIPullingTableView *table = m_systemSelected ? _system_tableView : _tableView;
    // Back from an opened message: the list as it was, unless it is still empty.
    selectTab(m_systemSelected, !PullingTable(table).isAnySection());
}

void BXMessageViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    // Leaving the screen closes any open delete menu.
    m_swipe->closeOpenMenu(false);
}

void BXMessageViewController::scrollViewDidScroll(UIScrollView *)
{
    // Scrolling is passed to the host so it can react to it.
    m_swipe->listDidScroll();
}

void BXMessageViewController::Loadrequesthttp()
{
    // Only the recommendation table is refreshed here.
    if (_tableView)
        _tableView->launchRefreshing();
}

void BXMessageViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // The table decides the tab: page type, row type and the member that keeps the last page.
    if (table == _system_tableView)
        requestMessages<BXMessageSys, BXMessageContent>(table, isReStartLoading, true,
                                                        &BXMessageViewController::bxMessageSys);
    else
        requestMessages<BXMessageforward, BXRecommendMessageModel>(table, isReStartLoading, false,
                                                                   &BXMessageViewController::bxMessageforward);
}

void BXMessageViewController::showEmpty(const QString &text)
{
    const double W = UI::screenWidth();
    const double y = GetviewNaviBarHeight() + kHeaderHeight;
    // "暂无数据" is the default text; the view covers the screen below the tab header.
    createListNullview(text.isEmpty() ? QStringLiteral("暂无数据") : text, QRectF(0, y, W, UI::screenHeight() - y),
                       UIImage::named(QStringLiteral("icon_jiazai_logo")));
}

// Both tabs read their pages alike; `system` picks the tab's request, list field, cells and tag.
template<class Page, class Row>
void BXMessageViewController::requestMessages(UIPullingTableView *table, bool isReStartLoading, bool system,
                                              std::shared_ptr<Page> BXMessageViewController::*lastPage)
{
    PullingTable kit(table);
    // A first page on a restart, or when no section has been bound yet.
    const bool firstPage = isReStartLoading || !kit.isAnySection();
    const std::shared_ptr<Page> &last = this->*lastPage;
    // A first page uses the tab's rel from m_actionArr; later pages follow the last page's
    // next_page link.
    BXActionPtr action =
        firstPage ? BXApiHelper::actionWithRel(system ? QStringLiteral("my.message_sys") : QStringLiteral("my.user_recommend"),
                                               m_actionArr)
                  : (last ? last->next_page() : nullptr);
    // This also covers a missing last page once rows exist: the list is treated as ended.
    if (!firstPage && !action) {
        // No further page: the end of the list, nothing sent.
        table->tableViewDidFinishedLoading();
        table->setReachedTheEnd(true);
        return;
    }
    QPointer<BXMessageViewController> self(this);
    QPointer<UIPullingTableView> t(table);
    // Member function pointer to the tab's request; both share one signature.
    const auto request = system ? &BXApiHelper::apiMyMessageSys : &BXApiHelper::apiForwardMessage;
    // Only the rows a page keeps are read of its answer, however long its list.
    const JHttpRequest::ListHeadScope readRows(kMaxPageRows);
    (BXApiHelper::defaultBXApiHelper()->*request)(
        action, {}, {},
        [self, t, firstPage, system, lastPage](int apiStatus, const QString &info, const BXData &data) {
            if (!self || !t)
                return;
            // The empty view goes for every answer and is shown again below only when needed.
            self->RemoveListNullview();
            PullingTable kit(t);
            if (apiStatus == 1) {
                auto page = data.as<Page>();
                // Kept even for a first page, so the next request continues from it.
                self.data()->*lastPage = page;
                const QString field = system ? QStringLiteral("message_list") : QStringLiteral("list");
                // No page, no rows; rows beyond kMaxPageRows are not read.
                const auto rows = page ? page->template listHeadAs<Row>(field, kMaxPageRows)
                                       : QList<std::shared_ptr<Row>>();
                const QString tag = system ? kSystemTag : kRecommendTag;
                if (firstPage) {
                    // The rows are about to be replaced, so an open menu on an old row is closed.
                    if (system)
                        self->m_swipe->closeOpenMenu(false);
                    // Binding replaces the tab's section; the empty view shows only if that tab is
                    // still selected.
                    kit.bindCell(system ? &BXMessageSysTableCell::cellClass() : &BXFriendRecommendCell::cellClass(),
                                 BXModelAryMake(rows), nullptr, tag);
                    if (rows.isEmpty() && self->m_systemSelected == system)
                        self->showEmpty();
                } else if (!rows.isEmpty()) {
                    // A later page adds its rows only when it has any.
                    kit.addCellModelAry(BXModelAryMake(rows), tag);
                }
                // Ended when there is no page, no next link, or a later page came back empty. A
                // first page with no rows but a next link is not the end.
                t->setReachedTheEnd(!page || !page->next_page() || (!firstPage && rows.isEmpty()));
            }
            // The spinner stops for every status, and the service's info text shows even when the
            // status is not 1.
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self, t](int, const QString &) { endWithoutPage(self, t, QString()); },
        [self, t](const QString &text) { endWithoutPage(self, t, text); });
}

void BXMessageViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Only system message cells take part in swiping.
    auto *sys = qobject_cast<BXMessageSysTableCell *>(cell);
    if (!sys)
        return;
    sys->setSwipeHost(m_swipe);
    // Rebinding the same model reruns setModel_source now that the host is set, so the cell's open
    // state and rowWillShow use this host.
    sys->setModel_source(sys->model_source()); // places the menu for this host
    QPointer<BXMessageViewController> self(this);
    sys->setOnDelete([self](const BXMessageContentPtr &m) {
        // Deletes only on the system tab, using the actions of the last system page; with no page
        // the action is null and deleteMessage does nothing.
        if (self && self->m_systemSelected)
            self->deleteMessage(m->base_id().json(), self->bxMessageSys ? self->bxMessageSys->actions() : nullptr);
    });
}

void BXMessageViewController::deleteMessage(const QJsonValue &baseId, const BXActionPtr &action)
{
    if (!action)
        return;
    BXParamDic params;
    // The message is named by its id alone.
    params.insert(QStringLiteral("id"), baseId.toVariant());
    QPointer<BXMessageViewController> self(this);
    // Reports service and HTTP failures on this screen.
    const BXSayFailure fail = BXSayFailure::on(this);
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, {},
        [self, baseId](int apiStatus, const QString &info, const BXData &) {
            if (!self)
                return;
            if (apiStatus == 1 && self->_system_tableView) {
                // Removed by id: rows may have moved since the swipe.
                BXModelAryPtr rows = PullingTable(self->_system_tableView).getDataAryInSectionTag(kSystemTag);
                if (rows) {
                    for (int i = 0; i < rows->rows.size(); ++i) {
                        auto m = std::dynamic_pointer_cast<BXMessageContent>(rows->rows.at(i));
                        // Compared as variants, so the id in the row and the id sent match as the
                        // same JSON value.
                        if (m && m->base_id().json().toVariant() == baseId.toVariant()) {
                            rows->rows.removeAt(i);
                            // Only the first row with that id is removed.
                            break;
                        }
                    }
                    if (rows->rows.isEmpty())
                        self->showEmpty();
                }
                // The table is redrawn after every accepted delete, found or not.
                self->_system_tableView->reloadData();
            }
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        fail.sys, fail.http);
}

void BXMessageViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    // A tap while a menu is open only closes it and opens nothing.
    if (m_swipe->hasOpenMenu()) {
        m_swipe->closeOpenMenu();
        return;
    }
    // The tapped table must match the selected tab.
    if (table == _tableView && !m_systemSelected) {
        BXModelAryPtr rows = PullingTable(_tableView).getDataAryInSectionTag(kRecommendTag);
        auto m = rows ? std::dynamic_pointer_cast<BXRecommendMessageModel>(rows->at(indexPath.row)) : nullptr;
        BXArticleModelPtr article = m ? m->article() : nullptr;
        if (!article)
            return;
        auto *detail = new BXWenZhangInfoViewController();
        // The article screen is given the article id, its magazine title when it has one, and its
        // url.
        detail->setParams({{QStringLiteral("id"), article->base_id().stringValue()}});
        detail->setMagazineTitle(article->magazine() ? article->magazine()->title() : QString());
        detail->setUrl(article->url());
        open(this, detail);
    } else if (table == _system_tableView && m_systemSelected) {
        BXModelAryPtr rows = PullingTable(_system_tableView).getDataAryInSectionTag(kSystemTag);
        auto m = rows ? std::dynamic_pointer_cast<BXMessageContent>(rows->at(indexPath.row)) : nullptr;
        BXActionPtr action = m ? m->action() : nullptr;
        if (!action)
            return;
        // A user home opens the visitor home for the sender, with the "user.home" action taken
        // from the launch actions rather than from the message.
        if (action->rel() == QLatin1String("user.home")) {
            auto *home = new BXFangKeMineViewController();
            home->setBxUser(m->send_user());
            BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
            home->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"),
                                                         lunch ? lunch->actions() : QList<BXActionPtr>()));
            open(this, home);
        } else {
            // Any other rel is handed to jumpViewAction, which ignores rels it does not know.
            jumpViewAction(action, this);
        }
    }
}

void BXMessageViewController::jumpViewAction(const BXActionPtr &action, BXCustomViewController *vc)
{
    if (!action || !vc)
        return;
    const QString rel = action->rel();
    if (rel == QLatin1String("article.detail")) {
        auto *detail = new BXWenZhangInfoViewController();
        detail->setM_action(action);
        open(vc, detail);
    } else if (rel == QLatin1String("redirect.url")) {
        auto *page = new COActivityCenterController();
        page->setM_action(action);
        open(vc, page);
    } else if (rel == QLatin1String("magazine.detail")) {
        auto *magazine = new BXMagazineCoverViewController();
        magazine->setM_action(action);
        open(vc, magazine);
    }
}

void BXMessageViewController::open(BXCustomViewController *from, UIViewController *screen)
{
    // Pushed when the screen is in a navigation stack; otherwise presented inside a new navigation
    // controller.
    if (from->navigationController()) {
        from->BXpushViewController(screen);
    } else {
        from->BXpresentViewController(new UINavigationController(screen));
    }
}
