/*
 * Shows the subscriptions for one Kind in a single table section: special topics and magazines for
 * Mine, and magazines only for OtherUser. requestInTable serves both refresh and load-more: a
 * refresh binds the page fetched with m_action(), and a load-more appends rows from the stored
 * page's next_page. A row's toggle goes through onSubscribeTapped to sendToggle, which finds the
 * operation by rel among the last page's actions and marks the record in m_inFlight while the
 * request runs. On success, sendToggle writes the new is_subscribed value to that record and to
 * every matching row. A row tap opens a magazine cover, or, on the Mine screen only, a special
 * topic's details.
 */
#include "Source/Core/TakeMain/Controller/BXSubscribeListController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXTopicAction.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QUrl>

namespace {
// The one section tag that every row is bound and appended under.
const QString kSection = QStringLiteral("1");

// Two records match only when they share the very same model type and have equal base_id numbers;
// a null side never matches.
bool sameKindSameId(const BXModelPtr &a, const BXModelPtr &b)
{
    if (!a || !b || &a->meta() != &b->meta())
        return false;
    return a->fieldNumber(QStringLiteral("base_id")).longLongValue() == b->fieldNumber(QStringLiteral("base_id")).longLongValue();
}
}

BXSubscribeListController::BXSubscribeListController(Kind kind, QObject *parent)
    : BXCustomViewController(parent)
    , m_kind(kind)
{
    BXSubscribeViews::loadImages();
}

BXSubscribeListController::~BXSubscribeListController() = default;

void BXSubscribeListController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    // The title depends on the kind.
    setNaviBarTitle(m_kind == Kind::Mine ? QStringLiteral("我的订阅") : QStringLiteral("TA的订阅"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
}

QRectF BXSubscribeListController::tableFrame() const
{
    return QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64);
}

void BXSubscribeListController::viewHasBeenLoad()
{
    m_table = new UIPullingTableView(tableFrame(), this, view());
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->show();
    // No request is sent here. Loading goes through the table's refreshing, which is also how
    // Loadrequesthttp retries.
    m_table->launchRefreshing();
    // A subscription changed on another screen shows in the rows that hold it; a new or ended one of
    // the user's own loads the list again in place (the table kit: the write names this read).
}

// The last page's actions, or none before a page arrives. Every toggle and detail rel is looked up
// here.
QList<BXActionPtr> BXSubscribeListController::listActions() const
{
    return m_list ? m_list->actions() : QList<BXActionPtr>();
}

// The retry for the load-failed view: the view is removed and the table starts refreshing again.
void BXSubscribeListController::Loadrequesthttp()
{
    Removehttperrorview();
    if (m_table)
        m_table->launchRefreshing();
}

void BXSubscribeListController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    if (!table)
        return;
    PullingTable kit(table);
    // A pull is a load-more only when it is not a restart and rows already exist. Otherwise the
    // first page is fetched again, so a load-more pull over an empty table after a failed first
    // page reloads from m_action().
    const bool loadMore = !isReStartLoading && kit.isAnySection();
    const BXActionPtr action = loadMore ? (m_list ? m_list->next_page() : nullptr) : m_action();
    // With no action, the end is marked and the indicator stops without a request.
    if (!action) {
        table->setReachedTheEnd(true);
        table->tableViewDidFinishedLoading();
        return;
    }
    const bool refresh = !loadMore;
    QPointer<BXSubscribeListController> self(this);
    QPointer<UIPullingTableView> guard(table);
    // Refused answers and both failure paths share this handler. It stops the indicator and clears
    // the empty view, and only a refresh over an empty table shows the load-failed view, whose
    // button calls Loadrequesthttp.
    auto failed = [self, guard, refresh](const QString &text) {
        if (!self || !guard)
            return;
        guard->tableViewDidFinishedLoading();
        self->RemoveListNullview();
        if (refresh && !PullingTable(guard).isAnySection())
            self->Loadinghttperrorview(text, QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64), [self]() {
                if (self)
                    self->Loadrequesthttp();
            });
    };
    BXApiHelper::defaultBXApiHelper()->apiMySubscribe(
        action, {}, {},
        [self, guard, refresh, failed](int apiStatus, const QString &info, const BXData &data) {
            if (!self || !guard)
                return;
            UIPullingTableView *t = guard;
            PullingTable kit(t);
            const BXMySubscribeListModelPtr page = data.as<BXMySubscribeListModel>();
            // A refused first page: the load-failed view with the refusal, as for a failure.
            if ((apiStatus != 1 || !page) && refresh && !kit.isAnySection()) {
                failed(info);
                return;
            }
            // From here on, any answer that reaches this point removes both the error view and the
            // empty view.
            self->Removehttperrorview();
            self->RemoveListNullview();
            if (apiStatus == 1 && page) {
                self->m_list = page;
                // Special topics appear only on the user's own screen, and they come before the
                // magazines.
                const bool mine = self->m_kind == Kind::Mine;
                BXModelList rows;
                if (mine)
                    rows += BXModel::upcast(page->special_list());
                rows += BXModel::upcast(page->magazine_list());
                const bool more = bool(page->next_page());
                if (refresh) {
                    // An empty refresh shows the empty view inside the table and still binds the
                    // empty row list, which replaces the old rows.
                    if (rows.isEmpty())
                        self->createListNullview(QStringLiteral("暂无订阅"), QRectF(QPointF(0, 0), UI::frame(t).size()),
                                                 UIImage::named(QStringLiteral("icon_jiazai_logo")), t);
                    kit.bindCell(&BXMySubscribeTableCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                    t->setReachedTheEnd(!more);
                } else if (rows.isEmpty()) {
                    t->setReachedTheEnd(true);
                } else {
                    // Rows of either kind join the one section.
                    BXModelAryPtr section = kit.getDataAryInSectionTag(kSection);
                    // Rows are appended in place to the bound section; nothing is appended if that
                    // section is missing.
                    if (section) {
                        section->rows += rows;
                        t->reloadData();
                    }
                    t->setReachedTheEnd(!more);
                }
            }
            // Any answer's text is shown when it is not empty, including a successful one.
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self, failed](int, const QString &info) { failed(info); },
        // A transport failure shows the view's own text; an answer refused as too large says so.
        [failed](const QString &text) { failed(text == HttpClient::tooLargeText() ? text : QString()); });
}

// Each row's subscribe button goes to onSubscribeTapped and its tap goes to onRowTapped, both
// through weak pointers. The button stays disabled while that row's record is pending.
void BXSubscribeListController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    auto *row = qobject_cast<BXMySubscribeTableCell *>(cell);
    if (!row)
        return;
    QPointer<BXSubscribeListController> self(this);
    row->setOnClickCancelSubscribeCallBack([self](const BXMagazineModelPtr &m, const BXSpecialModelPtr &s, UIButton *) {
        if (self)
            self->onSubscribeTapped(m, s);
    });
    row->setOnClickMagazineCallBack([self](const BXMagazineModelPtr &m, const BXSpecialModelPtr &s, UIButton *) {
        if (self)
            self->onRowTapped(m, s);
    });
    row->subscribeBtn_()->setEnabled(!m_inFlight.contains(row->model_source().get()));
}

void BXSubscribeListController::nologinSwitchView()
{
    BXTabBarController::showLoginGate(this);
}

void BXSubscribeListController::onSubscribeTapped(const BXMagazineModelPtr &magazine, const BXSpecialModelPtr &special)
{
    // An account id of 0 means signed out, which leads to the login gate.
    if (BXSubscribeViews::accountId() == 0) {
        nologinSwitchView();
        return;
    }
    // On another user's screen only magazines toggle; when a magazine is given, it takes
    // precedence over a special.
    if (m_kind == Kind::OtherUser && !magazine)
        return;
    const BXModelPtr record = magazine ? BXModelPtr(magazine) : BXModelPtr(special);
    if (!record || m_inFlight.contains(record.get()))
        return;
    // Only is_subscribed values 0 and 1 are acted on: 1 sends the unsubscribe rel and 0 sends the
    // subscribe rel, while a value such as 2 does nothing.
    const int state = record->fieldNumber(QStringLiteral("is_subscribed")).intValue();
    if (state != 0 && state != 1)
        return;
    if (magazine)
        state == 1 ? cancelSubscribe(magazine, nullptr) : doSubscribe(magazine, nullptr);
    else
        state == 1 ? cancelSpecialSubscribe(special, nullptr) : doSpecialSubscribe(special, nullptr);
}

void BXSubscribeListController::cancelSubscribe(const BXMagazineModelPtr &magazine, UIButton *)
{
    sendToggle(QStringLiteral("magazine.unsubscribe"), magazine, false);
}

void BXSubscribeListController::doSubscribe(const BXMagazineModelPtr &magazine, UIButton *)
{
    sendToggle(QStringLiteral("magazine.subscribe"), magazine, true);
}

void BXSubscribeListController::cancelSpecialSubscribe(const BXSpecialModelPtr &special, UIButton *)
{
    sendToggle(QStringLiteral("special.unsubscribe"), special, false);
}

void BXSubscribeListController::doSpecialSubscribe(const BXSpecialModelPtr &special, UIButton *)
{
    sendToggle(QStringLiteral("special.subscribe"), special, true);
}

// Marks the record pending and reloads the table so its row's button disables, then sends the
// request. done removes the mark, reloads again and shows the answer's text, whether the request
// succeeded or failed.
void BXSubscribeListController::sendToggle(const QString &rel, const BXModelPtr &record, bool subscribe)
{
    if (!record || m_inFlight.contains(record.get()))
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, listActions());
    if (!action) {
        // An operation the list does not offer is never sent.
        showProgressHUDString(QStringLiteral("网络异常"));
        return;
    }
    // The id parameter comes from the record's base_id through idText.
    const BXParamDic params{{QStringLiteral("id"), BXSubscribeViews::idText(record->fieldValue(QStringLiteral("base_id")))}};
    m_inFlight.insert(record.get());
    if (m_table)
        m_table->reloadData();
    QPointer<BXSubscribeListController> self(this);
    auto done = [self, record](const QString &text) {
        if (!self)
            return;
        self->m_inFlight.remove(record.get());
        if (self->m_table)
            self->m_table->reloadData();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    // Only status 1 changes the record. The analytics event counts subscribes made on another
    // user's screen.
    auto success = [self, record, subscribe, done](int apiStatus, const QString &info, const BXData &) {
        if (self && apiStatus == 1) {
            if (subscribe && self->m_kind == Kind::OtherUser)
                AnalyticsClient::shared().event(QStringLiteral("other_subscribe"));
            const int value = subscribe ? 1 : 0;
            record->setFieldValue(QStringLiteral("is_subscribed"), value);
            // The same magazine listed twice changes in every row.
            if (self->m_table)
                if (BXModelAryPtr rows = PullingTable(self->m_table).getDataAryInSectionTag(kSection))
                    for (const BXModelPtr &r : rows->rows)
                        if (r != record && sameKindSameId(r, record))
                            r->setFieldValue(QStringLiteral("is_subscribed"), value);
        }
        done(info);
    };
    auto sysFailure = [done](int, const QString &info) { done(info); };
    auto httpFailure = [done](const QString &text) { done(text); };
    // Subscribe and unsubscribe use separate API calls that share the same three handlers.
    if (subscribe)
        BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(action, params, {}, success, sysFailure, httpFailure);
    else
        BXApiHelper::defaultBXApiHelper()->apiMagazineUnSubscribe(action, params, {}, success, sysFailure, httpFailure);
}

void BXSubscribeListController::onRowTapped(const BXMagazineModelPtr &magazine, const BXSpecialModelPtr &special)
{
    // A magazine opens its cover as list type 0 when BXSubscribeViews judges it the user's own,
    // and as type 1 otherwise.
    if (magazine) {
        auto *screen = new BXMagazineCoverViewController();
        screen->setParams({{QStringLiteral("id"), BXSubscribeViews::idText(magazine->base_id().json())}});
        screen->setMagazineListType(BXSubscribeViews::isOwnMagazine(magazine->user_id().json()) ? 0 : 1);
        BXpushViewController(screen);
        return;
    }
    // A special opens its details only on the Mine screen.
    if (!special || m_kind != Kind::Mine)
        return;
    auto *screen = new QVSpecialDetailsController();
    const BXActionPtr detail = BXApiHelper::actionWithRel(QStringLiteral("special.detail"), listActions());
    // The detail action carries the special's id through BXTopicAction::carryingId.
    screen->setAction(BXTopicAction::carryingId(detail, BXSubscribeViews::idText(special->base_id().json())));
    BXpushViewController(screen);
}
