/*
 * Shows one paged list whose rows are special topics, users or magazines, chosen by m_viewType and
 * fetched from m_listAction through apiDiscoverySpecialRequest. viewHasBeenLoad builds the pulling
 * table and calls firstPage, which binds the first page or puts up an empty or load-failed view.
 * Later pulls go from requestInTable to loadPage, which either reloads from m_listAction or
 * appends rows from the stored page's next_page. m_loading lets only one list request run at a
 * time, and m_data holds the last page received, which supplies next_page and the actions that row
 * taps and toggles look up by rel. Toggles are sent through BXTakeLists, which shares the
 * m_inFlight set that configureCell reads to disable a row's button.
 */
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeLists.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/Widgets/BXBorderButton.h"

namespace {
// A number becomes its integer digits, so 42.0 gives "42" and not a decimal form; any other value
// goes through toString.
QString idText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}
}

BXSpecialListController::BXSpecialListController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXSpecialListController::~BXSpecialListController() = default;

void BXSpecialListController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    // Titles follow the view type; any other type leaves the title unset.
    switch (m_viewType) {
    case 0: setNaviBarTitle(QStringLiteral("专题")); break;
    case 1: setNaviBarTitle(QStringLiteral("用户")); break;
    case 2: setNaviBarTitle(QStringLiteral("荟页")); break;
    default: break;
    }
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
}

void BXSpecialListController::viewHasBeenLoad()
{
    // The table sits below the 64-point bar and fills the rest of the screen, so on a
    // 667-point-high screen it is 603 points tall.
    m_mainView = new UIPullingTableView(QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64), this, view());
    m_mainView->setObjectName(QStringLiteral("mainView"));
    m_mainView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    UI::setBackgroundColor(m_mainView, Qt::transparent);
    m_mainView->show();
    // If a pull started by launchRefreshing reaches loadPage while firstPage's request is running,
    // m_loading makes it return.
    m_mainView->launchRefreshing();
    if (!m_loading)
        firstPage();
}

// Picks the page's list that matches the view type and upcasts it to base models. A null page or
// an unknown type gives an empty list, which callers treat as no rows.
BXModelList BXSpecialListController::rowsOf(const QVSpecialListModelPtr &m) const
{
    if (!m)
        return {};
    switch (m_viewType) {
    case 0: return BXModel::upcast(m->special_list());
    case 1: return BXModel::upcast(m->user_list());
    case 2: return BXModel::upcast(m->magazine_list());
    default: return {};
    }
}

// Clears every section and redraws the empty table before binding the rows under section "1" with
// QVSpecialListCell. It sets reached-the-end to false, so callers set the real end state after
// calling it.
void BXSpecialListController::bindRows(const BXModelList &rows)
{
    PullingTable kit(m_mainView);
    kit.reInitAllData();
    m_mainView->reloadData();
    kit.bindCell(&QVSpecialListCell::cellClass(), BXModelAryMake(rows), nullptr, QStringLiteral("1"));
    m_mainView->setReachedTheEnd(false);
}

void BXSpecialListController::firstPage()
{
    // With no list action there is nothing to fetch, so the table stops loading and is marked as
    // ended.
    if (!m_listAction) {
        m_mainView->tableViewDidFinishedLoading();
        m_mainView->setReachedTheEnd(true);
        return;
    }
    if (m_loading)
        return;
    m_loading = true;
    // Each handler holds a weak pointer, so a reply that arrives after the screen is gone does
    // nothing.
    QPointer<BXSpecialListController> self(this);
    // A status failure and a transport failure both go to the first-page handler, which shows the
    // load-failed view.
    auto failed = pageFailed(true);
    BXApiHelper::defaultBXApiHelper()->apiDiscoverySpecialRequest(
        m_listAction, {}, {},
        [self](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->m_loading = false;
            // The empty and error views are cleared before the answer is judged, so a retry from
            // either view replaces it with the new outcome.
            self->RemoveListNullview();
            self->Removehttperrorview();
            const QVSpecialListModelPtr m = data.as<QVSpecialListModel>();
            // Success means status 1 with a parsed page. The page is stored even when it has no
            // rows, so its actions still serve later taps and toggles.
            if (apiStatus == 1 && m) {
                self->m_data = m;
                const BXModelList rows = self->rowsOf(m);
                if (!rows.isEmpty()) {
                    self->bindRows(rows);
                    // More pages exist only while the page carries a next_page action.
                    self->m_mainView->setReachedTheEnd(!m->next_page());
                } else {
                    self->createListNullview(QStringLiteral("暂无数据"), UI::frame(self->m_mainView),
                                             UIImage::named(QStringLiteral("icon_jiazai_logo")));
                    self->m_mainView->setReachedTheEnd(true);
                }
            } else {
                // A refused answer with no rows on screen gets the load-failed view. With rows
                // already shown, only its text appears, and an empty text shows nothing.
                if (!PullingTable(self->m_mainView).isAnySection())
                    self->showLoadFailed(info);
                else if (!info.isEmpty())
                    self->showProgressHUDString(info);
            }
            // Every branch reaches this while the screen exists, so the pull indicator stops.
            self->m_mainView->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

// A page request that failed ends the loading state and shows its text: for a first page in the
// load-failed view, else as a brief message.
std::function<void(const QString &)> BXSpecialListController::pageFailed(bool first)
{
    QPointer<BXSpecialListController> self(this);
    return [self, first](const QString &text) {
        if (!self)
            return;
        // m_loading is cleared first so the retry button or the next pull can send a new request.
        self->m_loading = false;
        self->m_mainView->tableViewDidFinishedLoading();
        if (first)
            self->showLoadFailed(text);
        else if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
}

// A first page that did not come: the load-failed view with its reload button instead of
// an empty list.
void BXSpecialListController::showLoadFailed(const QString &text)
{
    // If rows are already on screen, the failure shows only as a brief message and the list stays
    // in place.
    if (PullingTable(m_mainView).isAnySection()) {
        if (!text.isEmpty())
            showProgressHUDString(text);
        return;
    }
    QPointer<BXSpecialListController> self(this);
    // The reload button calls firstPage again through a weak pointer.
    Loadinghttperrorview(text, UI::frame(m_mainView), [self] {
        if (self)
            self->firstPage();
    });
}

void BXSpecialListController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // Only pulls on this screen's own table are handled.
    if (table != m_mainView)
        return;
    m_isReStar = isReStartLoading;
    QPointer<BXSpecialListController> self(this);
    // The load is queued on the main queue with zero delay, so it runs after the table's callback
    // returns and not inside it.
    MainQueue::after(0, this, [self, isReStartLoading] {
        if (self)
            bindReads(self->m_mainView, [self, isReStartLoading] { self->loadPage(isReStartLoading); });
    });
}

// A refresh (restart) reloads from m_listAction and replaces the rows. A load-more asks for
// m_data's next_page and appends to the rows.
void BXSpecialListController::loadPage(bool restart)
{
    // A pull made during a running request returns without stopping the indicator; the running
    // request's handler stops it.
    if (m_loading)
        return;
    if (!PullingTable(m_mainView).isAnySection()) {
        // A first page that failed or came back empty is asked for again by a refresh.
        if (restart && m_listAction) {
            m_mainView->tableViewDidFinishedLoading();
            firstPage();
            return;
        }
        // Load-more on an empty table marks the end. A refresh with no list action only stops the
        // indicator.
        m_mainView->tableViewDidFinishedLoading();
        if (!restart)
            m_mainView->setReachedTheEnd(true);
        return;
    }
    // For example, a load-more after a page with no next_page gives a null action, so the end is
    // marked below.
    const BXActionPtr action = restart ? m_listAction : (m_data ? m_data->next_page() : nullptr);
    if (!action) {
        m_mainView->tableViewDidFinishedLoading();
        m_mainView->setReachedTheEnd(true);
        return;
    }
    m_loading = true;
    QPointer<BXSpecialListController> self(this);
    // Later pages fail with a brief message only, never with the load-failed view.
    auto failed = pageFailed(false);
    BXApiHelper::defaultBXApiHelper()->apiDiscoverySpecialRequest(
        action, {}, {},
        [self, restart](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->m_loading = false;
            const QVSpecialListModelPtr m = data.as<QVSpecialListModel>();
            // A refused later page leaves the rows and the end state as they were.
            if (apiStatus != 1 || !m) {
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
                self->m_mainView->tableViewDidFinishedLoading();
                return;
            }
            // The new page replaces m_data, so next_page moves forward one page for each
            // successful answer.
            self->m_data = m;
            const BXModelList rows = self->rowsOf(m);
            if (restart) {
                if (!rows.isEmpty()) {
                    self->RemoveListNullview();
                    self->bindRows(rows);
                    self->m_mainView->setReachedTheEnd(!m->next_page());
                } else {
                    // A refresh that comes back empty keeps the old rows on screen and only marks
                    // the end.
                    self->m_mainView->setReachedTheEnd(true);
                }
            } else if (!rows.isEmpty()) {
                // Appended rows join the same section "1" that bindRows created.
                PullingTable(self->m_mainView).addCellModelAry(BXModelAryMake(rows), QStringLiteral("1"));
                self->m_mainView->setReachedTheEnd(!m->next_page());
            } else {
                self->m_mainView->setReachedTheEnd(true);
            }
            self->m_mainView->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

// For each cell shown, the screen becomes the delegate for subscribe clicks and the cell redraws
// from its source model. Its button is disabled while that record's toggle is pending, so the
// reload that ends a toggle enables it again.
void BXSpecialListController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    if (auto *row = qobject_cast<QVSpecialListCell *>(cell)) {
        row->setDelegate(this);
        row->setViewType(m_viewType);
        row->setModel(row->model_source());
        row->subscribeBtn_()->setEnabled(!inFlight(row->model_source()));
    }
}

// Opens the screen for the tapped row's record. Rows with no model, or with a model of the wrong
// type for the view, are ignored.
void BXSpecialListController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<QVSpecialListCell *>(table->cellForRowAtIndexPath(indexPath));
    const BXModelPtr record = cell ? cell->model() : nullptr;
    if (!record)
        return;
    // Actions come from the last page received, and there are none before a page arrives.
    const QList<BXActionPtr> actions = m_data ? m_data->actions() : QList<BXActionPtr>();
    switch (m_viewType) {
    case 0: {
        if (!record->meta().inherits(BXSpecialModel::staticMeta()))
            return;
        auto *screen = new QVSpecialDetailsController();
        screen->setAction(BXApiHelper::actionWithRel(QStringLiteral("special.detail"), actions));
        screen->setBase_id(record->fieldValue(QStringLiteral("base_id")));
        BXpushViewController(screen);
        break;
    }
    case 1: {
        if (!record->meta().inherits(BXUser::staticMeta()))
            return;
        auto *screen = new BXFangKeMineViewController();
        // The user-home action is looked up in the launch data's actions, not the page's.
        const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"),
                                                       lunch ? lunch->actions() : QList<BXActionPtr>()));
        screen->setBxUser(std::static_pointer_cast<BXUser>(record));
        BXpushViewController(screen);
        break;
    }
    case 2: {
        auto *screen = new BXMagazineCoverViewController();
        // The id goes through idText, so a numeric base_id is passed as integer digits.
        screen->setParams({{QStringLiteral("id"), idText(record->fieldValue(QStringLiteral("base_id")))}});
        const qint64 owner = record->fieldNumber(QStringLiteral("user_id")).longLongValue();
        const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
        // The magazine counts as the user's own only when the account is active and its id equals
        // a non-zero user_id. For example, owner 7 and account 7 give list type 0, while owner 0
        // or any other account gives 1.
        const bool own = account && account->active() && owner != 0 && account->base_id() == owner;
        screen->setMagazineListType(own ? 0 : 1);
        BXpushViewController(screen);
        break;
    }
    default:
        break;
    }
}

void BXSpecialListController::clickSubscribeBtn(UIButton *button, QVSpecialListCell *cell)
{
    if (!button || !cell)
        return;
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // A missing or inactive account gets the login gate instead of a request.
    if (!account || !account->active()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    // The button's selected state decides the direction: selected in view type 1 gives
    // user.unfollow, and unselected gives user.follow. An unknown view type gives no rel, so
    // nothing is sent.
    const QString rel = BXTakeLists::specialListRel(m_viewType, button->isSelected());
    if (rel.isEmpty())
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, m_data ? m_data->actions() : QList<BXActionPtr>());
    const BXModelPtr record = cell->model();
    // Nothing is sent without an action or a record, or while the same record's toggle is pending,
    // so repeated taps send one request.
    if (!action || !record || inFlight(record))
        return;
    BXTakeLists::sendSpecialListToggle(this, m_inFlight, m_mainView, action, button, cell, m_viewType);
}
