/*
 * A special topic's page: a header with subscribe and contribute buttons, a paged list of
 * contributed articles, and a share sheet with a report button. The first load goes from
 * viewHasBeenLoad to firstLoad. pageAction works out the action and topic id, and the answer is
 * drawn only if it names the asked topic. Refreshes and further pages come through requestInTable,
 * which defers to loadPage. Pages follow next_page and are merged into the one model kept in
 * m_detailsModel. Every answer passes through goneBy; once the server says the topic is gone, the
 * page is torn down and nothing more is asked. Contributing opens QVSpecialContributeController,
 * which hands the chosen article back to specialContributeBackWithBaseID.
 */
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/Widgets/BXBorderButton.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>

namespace {
// The sheet rests at the screen's bottom edge when closed and 150 points above it when open.
const double kSheetHeight = 150;

// Numbers print as whole integers (42.0 gives "42"); non-number, non-string values give an empty
// text.
QString idText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}

// An id is present when its text is non-empty; undefined, null and "" count as absent.
bool hasId(const QJsonValue &v) { return !idText(v).isEmpty(); }

QString titleOf(const BXArticleModelPtr &a)
{
    const BXMagazineModelPtr m = a ? a->magazine() : nullptr;
    return m ? m->title() : QString();
}
}

QVSpecialDetailsController::QVSpecialDetailsController(QObject *parent)
    : BXCustomViewController(parent)
{
}

QVSpecialDetailsController::~QVSpecialDetailsController() = default;

// Worked out once and cached, since it may move the id out of the action into m_baseId. Later
// calls return the same result.
BXActionPtr QVSpecialDetailsController::pageAction()
{
    if (m_pageActionMade)
        return m_pageAction;
    m_pageActionMade = true;
    m_pageAction = m_specialAction;
    if (!m_specialAction)
        return m_pageAction;
    // Openers without setBase_id hand the id over inside the action: as a JSON
    // text in its params, or as "id" in its address.
    QJsonValue carried;
    BXActionPtr copy = BXAction::fromJson(m_specialAction->toDictionary());
    if (!copy)
        return m_pageAction;
    // Text that is not a JSON object parses to an empty object, so no id is carried from it.
    const QJsonObject params = QJsonDocument::fromJson(m_specialAction->params().toUtf8()).object();
    if (params.contains(QStringLiteral("id"))) {
        carried = params.value(QStringLiteral("id"));
        // The copy then loses its whole parameter text, not only the id.
        copy->setParams(QString());
    }
    // For example, an href of "x?id=42&p=1" gives the carried id "42" and the href "x?p=1". An id
    // from the params wins, but the address id is still removed.
    QUrl url(copy->href());
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("id"))) {
        if (!hasId(carried))
            carried = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        query.removeAllQueryItems(QStringLiteral("id"));
        url.setQuery(query);
        copy->setHref(url.toString());
    }
    // With no id found, the original action is used as it is and the copy is dropped.
    if (!hasId(carried))
        return m_pageAction;
    // An id set on the screen beforehand wins over the carried one.
    if (!hasId(m_baseId))
        m_baseId = carried;
    m_pageAction = copy;
    return m_pageAction;
}

// Empty when no id is known, so the request then sends no "id".
BXParamDic QVSpecialDetailsController::idParams() const
{
    BXParamDic p;
    if (hasId(m_baseId))
        p.insert(QStringLiteral("id"), m_baseId.toVariant());
    return p;
}

QList<BXActionPtr> QVSpecialDetailsController::answerActions() const
{
    return m_detailsModel ? m_detailsModel->actions() : QList<BXActionPtr>();
}

QJsonValue QVSpecialDetailsController::specialId() const
{
    // The topic the screen was opened for; the answer's only when it was opened without an id.
    if (hasId(m_baseId))
        return m_baseId;
    const QVSpecialDetailsHeaderModelPtr s = m_detailsModel ? m_detailsModel->special() : nullptr;
    if (s && hasId(s->base_id().json()))
        return s->base_id().json();
    // Undefined or empty here when neither source has an id.
    return m_baseId;
}

// One frame model per row, in the answer's order; empty for a null answer.
QList<QVSpecialDetailsItemFrameModelPtr> QVSpecialDetailsController::framesOf(const QVSpecialDetailsModelPtr &m)
{
    QList<QVSpecialDetailsItemFrameModelPtr> out;
    if (!m)
        return out;
    for (const QVSpecialDetailsItemModelPtr &row : m->list())
        out.append(QVSpecialDetailsItemFrameModel::make(row));
    return out;
}

// The sheet counts as open while the dimmed background is shown.
bool QVSpecialDetailsController::isShareOpen() const { return m_bgView && !m_bgView->isHidden(); }

void QVSpecialDetailsController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
    QWidget *share = BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_share_new"), this,
                                                                  "ShareButtonClicked");
    share->setObjectName(QStringLiteral("shareBtn"));
    // The share button sits at the navigation bar's right edge.
    UI::setFrame(share, QRectF(UI::screenWidth() - 64, 21, 66, 44));
    setNaviBarRightBtn(share, nullptr);
}

// The table, the hidden dimmer and the off-screen sheet are all built before the first load
// starts. The navigation bar is raised above them.
void QVSpecialDetailsController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    m_tableView = new UIPullingTableView(QRectF(0, 64, W, H - 64), this, view());
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    UI::setBackgroundColor(m_tableView, Qt::transparent);
    m_tableView->show();

    // A tap on the dimmed area toggles the sheet, which closes it when it is open. Escape closes
    // it too.
    m_bgView = new UIButton(view());
    m_bgView->setObjectName(QStringLiteral("bgView"));
    UI::setFrame(m_bgView, QRectF(0, 64, W, H - 64));
    // The dimming is a view of its own: a view draws its colour with alpha over what lies below.
    auto *dim = new UIView(m_bgView);
    dim->setBackgroundColor(QColor(0, 0, 0, 128));
    // The dim layer lets clicks through to the button below it.
    dim->setAttribute(Qt::WA_TransparentForMouseEvents);
    UI::setFrame(dim, QRectF(0, 0, W, H - 64));
    dim->show();
    m_bgView->addAction([this] { ShareButtonClicked(); });
    UIKeyCommands::setEscapeAction(m_bgView, [this] { moveShareView(false); });
    m_bgView->hide();

    createShareView();
    bringNaviBarToTopmost();
    firstLoad();
}

void QVSpecialDetailsController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    // Rows are redrawn on every appearance.
    if (m_tableView)
        m_tableView->reloadData();
}

// ---------------------------------------------------------------- loading

void QVSpecialDetailsController::firstLoad()
{
    // Nothing more is asked of a gone topic.
    if (m_gone)
        return;
    // The loading message is removed again by requestEnded or by endsWithout.
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    const BXActionPtr action = pageAction();
    if (endsWithout(action))
        return;
    // While this is set, the reload button and a refresh do not start a second first load.
    m_loading = true;
    QPointer<QVSpecialDetailsController> self(this);
    auto failed = pageFailed(true);
    // The id that was asked for; the answer's special must match it.
    const qint64 opened = BXChanges::askedId(action, idParams());
    BXApiHelper::defaultBXApiHelper()->apiSpecialDetailPageRequest(
        action, idParams(), {},
        [self, opened](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->RemoveListNullview();
            self->Removehttperrorview();
            // A gone topic has already been torn down by goneBy.
            if (self->goneBy(apiStatus, info))
                return;
            const QVSpecialDetailsModelPtr m = data.as<QVSpecialDetailsModel>();
            // An answer without the topic the screen was opened for (none, or another) is a failed load.
            if (apiStatus == 1 && m && BXChanges::isAskedRecord(m->special(), opened)) {
                self->m_detailsModel = m;
                self->m_list = framesOf(m);
                self->settingHeaderView();
                if (!self->m_list.isEmpty()) {
                    self->bindRows(self->m_list);
                    // More can be pulled only when the answer has a next page.
                    self->m_tableView->setReachedTheEnd(!m->next_page());
                } else {
                    PullingTable(self->m_tableView).reInitAllData();
                    self->m_tableView->reloadData();
                    const QRectF f = UI::frame(self->m_tableView);
                    // The empty view starts below the header, which stays visible.
                    const double headerH = self->m_header ? UI::frame(self->m_header).height() : 0;
                    self->createListNullview(QStringLiteral("暂无数据"), f.adjusted(0, headerH, 0, 0),
                                             UIImage::named(QStringLiteral("icon_jiazai_logo")));
                    self->m_tableView->setReachedTheEnd(true);
                }
                self->requestEnded();
            } else {
                self->requestEnded();
                // A successful status with no text and the wrong or missing topic gets its own
                // message.
                self->showLoadFailed(apiStatus == 1 && info.isEmpty() ? notTheAskedRecordText() : info);
            }
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

// A first load that did not come: the load-failed view with its reload button rather
// than an empty, untitled page.
void QVSpecialDetailsController::showLoadFailed(const QString &text)
{
    // Once a page is on screen, a failure only shows its text briefly and keeps the page.
    if (m_detailsModel) {
        if (!text.isEmpty())
            showProgressHUDString(text);
        return;
    }
    QPointer<QVSpecialDetailsController> self(this);
    // The reload button starts a first load unless one is already running.
    Loadinghttperrorview(text, UI::frame(m_tableView), [self] {
        if (self && !self->m_loading)
            self->firstLoad();
    });
    bringNaviBarToTopmost();
}

// A page request that failed ends the loading state and shows its text: for the first load in the
// load-failed view, else as a brief message.
std::function<void(const QString &)> QVSpecialDetailsController::pageFailed(bool first, bool quiet)
{
    // The guard lets a request that answers after the screen is gone do nothing.
    QPointer<QVSpecialDetailsController> self(this);
    return [self, first, quiet](const QString &text) {
        if (!self)
            return;
        self->requestEnded();
        if (first)
            self->showLoadFailed(text);
        else if (!text.isEmpty() && !quiet)
            self->showProgressHUDString(text);
    };
}

// Without an action nothing is asked: the spinners end and the list stands at its end (true).
bool QVSpecialDetailsController::endsWithout(const BXActionPtr &action)
{
    // A present action returns false and the caller goes on to send.
    if (action)
        return false;
    removLoadingMessage();
    m_tableView->tableViewDidFinishedLoading();
    m_tableView->setReachedTheEnd(true);
    return true;
}

// Every request path ends here, clearing m_loading, the loading message and the table spinner.
void QVSpecialDetailsController::requestEnded()
{
    m_loading = false;
    removLoadingMessage();
    if (m_tableView)
        m_tableView->tableViewDidFinishedLoading();
}

// Other tables are ignored. The load runs on the next main-queue turn, but the quiet flag is read
// now, while reloadTableAfterChanges still has it set.
void QVSpecialDetailsController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    if (table != m_tableView)
        return;
    m_isReStar = isReStartLoading;
    QPointer<QVSpecialDetailsController> self(this);
    MainQueue::after(0, this, [self, isReStartLoading, quiet = m_quietLoad] {
        if (self)
            self->loadPage(isReStartLoading, quiet);
    });
}

bool QVSpecialDetailsController::reloadTableAfterChanges(UITableView *table)
{
    // Loads this reload starts are quiet: their transport-failure texts are not shown.
    m_quietLoad = true;
    const bool started = BXCustomViewController::reloadTableAfterChanges(table);
    m_quietLoad = false;
    return started;
}

// restart is true for a pull-to-refresh and false for loading more. quiet hides failure texts.
void QVSpecialDetailsController::loadPage(bool restart, bool quiet)
{
    if (m_gone) {
        m_tableView->tableViewDidFinishedLoading();
        return;
    }
    // Before the first rows arrived there is nothing to refresh or extend; a first
    // page that failed or came back empty is loaded again by a refresh.
    if (!PullingTable(m_tableView).isAnySection()) {
        // A refresh before any answer and with no load running becomes a first load.
        if (restart && !m_loading && !m_detailsModel) {
            m_tableView->tableViewDidFinishedLoading();
            firstLoad();
            return;
        }
        // A refresh of a topic that came back with no rows still asks for the first page.
        if (restart && m_detailsModel && pageAction()) {
            // An empty special: refresh as a first load would.
        } else {
            m_tableView->tableViewDidFinishedLoading();
            // Loading more with no rows marks the end; a refresh just stops its spinner.
            if (!restart)
                m_tableView->setReachedTheEnd(true);
            return;
        }
    }
    // A refresh asks the page action with the id parameters; loading more follows next_page with
    // no parameters.
    const BXActionPtr action = restart ? pageAction() : (m_detailsModel ? m_detailsModel->next_page() : nullptr);
    if (endsWithout(action))
        return;
    m_loading = true;
    QPointer<QVSpecialDetailsController> self(this);
    auto failed = pageFailed(false, quiet);
    // A first page asked again brings the topic on screen, or it is a failed read: nothing of another
    // topic (or of none) is drawn.
    const QVSpecialDetailsHeaderModelPtr shown = m_detailsModel ? m_detailsModel->special() : nullptr;
    // The id of the topic on screen, or 0 when none is shown, checked against a refreshed first
    // page.
    const qint64 asked = shown ? shown->base_id().longLongValue() : 0;
    BXApiHelper::defaultBXApiHelper()->apiSpecialDetailPageRequest(
        action, restart ? idParams() : BXParamDic(), {},
        [self, restart, quiet, asked](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            if (self->goneBy(apiStatus, info))
                return;
            const QVSpecialDetailsModelPtr m = data.as<QVSpecialDetailsModel>();
            if (apiStatus != 1 || !m || (restart && !BXChanges::isAskedRecord(m->special(), asked))) {
                self->requestEnded();
                // Quiet hides the text of a failed request, but a text that comes with status 1 is
                // still shown.
                if (!info.isEmpty() && (apiStatus == 1 || !quiet))
                    self->showProgressHUDString(info);
                return;
            }
            const QList<QVSpecialDetailsItemFrameModelPtr> rows = framesOf(m);
            // The first model is kept, and later answers are merged into it field by field.
            if (!self->m_detailsModel)
                self->m_detailsModel = m;
            self->m_detailsModel->setNext_page(m->next_page());
            if (restart) {
                // A refresh takes the answer's head, actions and share when it has them.
                if (m->special())
                    self->m_detailsModel->setSpecial(m->special());
                if (!m->actions().isEmpty())
                    self->m_detailsModel->setActions(m->actions());
                if (m->share())
                    self->m_detailsModel->setShare(m->share());
                self->m_list = rows;
                self->settingHeaderView();
                if (!rows.isEmpty()) {
                    self->RemoveListNullview();
                    self->bindRows(rows);
                } else {
                    PullingTable(self->m_tableView).reInitAllData();
                    self->m_tableView->reloadData();
                }
                // A refresh with no rows, or with no next page, stands at its end.
                self->m_tableView->setReachedTheEnd(rows.isEmpty() || !m->next_page());
            } else if (!rows.isEmpty()) {
                self->m_list.append(rows);
                // Further pages are appended to section "1", the section bindRows creates.
                PullingTable(self->m_tableView).addCellModelAry(BXModelAryMake(rows), QStringLiteral("1"));
                self->m_tableView->setReachedTheEnd(!m->next_page());
            } else {
                self->m_tableView->setReachedTheEnd(true);
            }
            self->requestEnded();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

// Rebuilds the list as the single section "1" and reopens loading more; callers then set the real
// end state.
void QVSpecialDetailsController::bindRows(const QList<QVSpecialDetailsItemFrameModelPtr> &rows)
{
    PullingTable kit(m_tableView);
    kit.reInitAllData();
    m_tableView->reloadData();
    kit.bindCell(&QVSpecialDetailsItemCell::cellClass(), BXModelAryMake(rows), nullptr, QStringLiteral("1"));
    m_tableView->setReachedTheEnd(false);
}

// The header is rebuilt from the current special each time, and removed when there is none.
void QVSpecialDetailsController::settingHeaderView()
{
    const QVSpecialDetailsHeaderModelPtr special = m_detailsModel ? m_detailsModel->special() : nullptr;
    m_tableView->setTableHeaderView(nullptr);
    m_header = nullptr;
    if (!special)
        return;
    setNaviBarTitle(special->name());
    auto *header = new QVSpecialDetailsHeaderView();
    header->fill(special);
    header->contributeBtn()->addAction([this] { touchBtn(QVSpecialDetailsHeaderView::kContributeTag); });
    header->subscribeBtn()->addAction([this] { touchBtn(QVSpecialDetailsHeaderView::kSubscribeTag); });
    // While a subscribe request is running, a rebuilt header keeps its button off.
    header->subscribeBtn()->setEnabled(!m_toggling);
    UI::setFrame(header, QRectF(0, 0, UI::screenWidth(), QVSpecialDetailsHeaderView::headerHeight()));
    m_header = header;
    m_tableView->setTableHeaderView(header);
    header->show();
}

// ---------------------------------------------------------------- rows

void QVSpecialDetailsController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Row cells report their button taps to this screen through clickCellBtnsActionWithCell.
    if (auto *row = qobject_cast<QVSpecialDetailsItemCell *>(cell))
        row->setDelegate(this);
}

void QVSpecialDetailsController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<QVSpecialDetailsItemCell *>(table->cellForRowAtIndexPath(indexPath));
    const QVSpecialDetailsItemFrameModelPtr f = cell ? cell->model() : nullptr;
    const QVSpecialDetailsItemModelPtr row = f ? f->model() : nullptr;
    if (!row)
        return;
    AnalyticsClient::shared().event(QStringLiteral("special_article"));
    const BXArticleModelPtr article = row->article();
    auto *screen = new BXWenZhangInfoViewController();
    // The article screen is opened by the row's article id, with its magazine title and address.
    screen->setParams({{QStringLiteral("id"), row->article_id().stringValue()}});
    screen->setMagazineTitle(titleOf(article));
    screen->setUrl(article ? article->url() : QString());
    BXpushViewController(screen);
}

void QVSpecialDetailsController::clickCellBtnsActionWithCell(QVSpecialDetailsItemCell *cell, int tag)
{
    const QVSpecialDetailsItemFrameModelPtr f = cell ? cell->model() : nullptr;
    const QVSpecialDetailsItemModelPtr row = f ? f->model() : nullptr;
    if (!row)
        return;
    // The strip opens the article's magazine cover; the user name opens the contributor's home
    // with the launch record's "user.home" action.
    if (tag == QVSpecialDetailsItemCell::kStripTag) {
        const BXArticleModelPtr article = row->article();
        if (!article)
            return;
        auto *screen = new BXMagazineCoverViewController();
        screen->setParams({{QStringLiteral("id"), article->magazine_id().stringValue()}});
        BXpushViewController(screen);
    } else if (tag == QVSpecialDetailsItemCell::kUserNameTag) {
        if (!row->commit_user())
            return;
        auto *screen = new BXFangKeMineViewController();
        const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"),
                                                       lunch ? lunch->actions() : QList<BXActionPtr>()));
        screen->setBxUser(row->commit_user());
        BXpushViewController(screen);
    }
}

// ---------------------------------------------------------------- contribute and subscribe

void QVSpecialDetailsController::touchBtn(int tag)
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Without an active account both buttons lead to the login gate.
    if (!account || !account->active()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    if (tag == QVSpecialDetailsHeaderView::kContributeTag) {
        AnalyticsClient::shared().event(QStringLiteral("special_submit"));
        auto *screen = new QVSpecialContributeController();
        // The contribute screen searches with the answer's "article.quick_search" action. Without
        // that action it shows that the topic takes no contributions.
        screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("article.quick_search"), answerActions()));
        screen->setDelegate(this);
        // The screen offers what this one would send for the article chosen, held back or not.
        QPointer<QVSpecialDetailsController> self(this);
        screen->setWriteOf([self](const QJsonValue &articleId) {
            // Once this screen is gone, nothing is written and so nothing is held.
            return self ? self->contributeWrite(articleId) : std::nullopt;
        });
        BXpushViewController(screen);
    } else if (tag == QVSpecialDetailsHeaderView::kSubscribeTag) {
        subscribeToggle();
    }
}

void QVSpecialDetailsController::subscribeToggle()
{
    // Only one toggle runs at a time, and only while a header exists.
    if (!m_header || m_toggling)
        return;
    // The button's selected state decides the direction: selected means unsubscribe.
    const bool wasSelected = m_header->subscribeBtn()->isSelected();
    const BXActionPtr action = BXApiHelper::actionWithRel(
        wasSelected ? QStringLiteral("special.unsubscribe") : QStringLiteral("special.subscribe"), answerActions());
    if (!action)
        return;
    // The parameter is named by the action; "id" when it names none.
    const QString key = action->params().isEmpty() ? QStringLiteral("id") : action->params();
    // For example, an action whose params text is "sid" sends {"sid": "42"}.
    const BXParamDic params{{key, idText(specialId())}};
    m_toggling = true;
    m_header->subscribeBtn()->setEnabled(false);
    QPointer<QVSpecialDetailsController> self(this);
    // Runs once at the end of every path: it clears the toggle lock, re-enables the button and
    // shows any text.
    auto done = [self](const QString &text) {
        if (!self)
            return;
        self->m_toggling = false;
        if (self->m_header)
            self->m_header->subscribeBtn()->setEnabled(true);
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, params, {},
        [self, wasSelected, done](int apiStatus, const QString &info, const BXData &) {
            // A gone topic already shows its own message, so no text is passed on.
            if (self && self->goneBy(apiStatus, info)) {
                done(QString());
                return;
            }
            if (self && apiStatus == 1) {
                if (!wasSelected)
                    AnalyticsClient::shared().event(QStringLiteral("special_subscribe"));
                // The held record took the new state and count as the change was announced
                // (headerRecords); a redraw shows the state the server has.
                if (const QVSpecialDetailsHeaderModelPtr s = self->m_detailsModel ? self->m_detailsModel->special() : nullptr) {
                    // The header is refilled from the stored record, keeping its other fields
                    // consistent.
                    s->setIs_subscribed(!wasSelected);
                    if (self->m_header)
                        self->m_header->fill(s);
                } else if (self->m_header) {
                    // With no record, only the button's state changes.
                    self->m_header->setSubscribed(!wasSelected);
                }
            }
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}

// The "special.commit" write for an article: the topic id and the article id, with the action's
// rel, address and params. The held-send comparison and the real send both use this, so they
// describe the same write.
std::optional<BXHeldSend::Write> QVSpecialDetailsController::contributeWrite(const QJsonValue &articleId) const
{
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("special.commit"), answerActions());
    if (!action || !hasId(articleId))
        return std::nullopt;
    BXParamDic params;
    params.insert(QStringLiteral("id"), specialId().toVariant());
    params.insert(QStringLiteral("article_id"), idText(articleId));
    // No write without the commit action or an article id.
    return BXHeldSend::Write{action->rel(), params, action->href(), action->params()};
}

void QVSpecialDetailsController::specialContributeBackWithBaseID(const QJsonValue &articleId)
{
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("special.commit"), answerActions());
    const std::optional<BXHeldSend::Write> write = contributeWrite(articleId);
    if (!action || !write)
        return;
    // The parameters of the write the contribute screen compared against are reused, so the send
    // matches it.
    const BXParamDic params = write->params;
    QPointer<QVSpecialDetailsController> self(this);
    auto show = [self](const QString &text) {
        if (self && !text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, params, {},
        [self, show](int apiStatus, const QString &info, const BXData &) {
            // A text is shown unless the answer says the topic is gone.
            if (!self || !self->goneBy(apiStatus, info))
                show(info);
        },
        [show](int, const QString &info) { show(info); }, show);
}

// Only the first gone answer tears the page down; later ones just return true.
bool QVSpecialDetailsController::goneBy(int apiStatus, const QString &info)
{
    // Answers that do not say the record is gone return false, and callers go on as usual.
    if (!BXRecordGone::says(apiStatus))
        return false;
    if (m_gone)
        return true;
    m_gone = true;
    // Nothing is left to act on: no answer (its actions, its header's marks asked again), no rows,
    // no sheet, no share button.
    requestEnded();
    if (isShareOpen())
        moveShareView(false);
    // The model, and with it every action, the share record and the header's record, is dropped.
    m_detailsModel = nullptr;
    m_list.clear();
    for (QWidget *w : {static_cast<QWidget *>(m_tableView), static_cast<QWidget *>(m_bgView), m_shareView.data()})
        if (w)
            w->hide();
    if (m_tableView) {
        PullingTable(m_tableView).reInitAllData();
        m_tableView->reloadData();
    }
    // The share button goes too.
    setNaviBarRightBtn(nullptr, nullptr);
    // The server's text is used when there is one.
    showRecordGone(info.isEmpty() ? QStringLiteral("这个专题已不存在") : info,
                   QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64));
    return true;
}

// ---------------------------------------------------------------- share sheet

void QVSpecialDetailsController::createShareView()
{
    const double W = UI::screenWidth();
    auto *sheet = new UIView(view());
    sheet->setObjectName(QStringLiteral("ShareView"));
    sheet->setBackgroundColor(QColor(245, 245, 245));
    // The sheet starts just below the screen's bottom edge.
    UI::setFrame(sheet, QRectF(0, UI::screenHeight(), W, kSheetHeight));
    auto *title = new UILabel(sheet);
    title->setText(QStringLiteral("分享到"));
    title->setFont(UIFont::systemFont(13));
    title->setTextColor(QColor(120, 120, 120));
    title->setAlignment(Qt::AlignCenter);
    UI::setFrame(title, QRectF(0, 0, W, 28));
    auto *strip = new QWidget(sheet);
    strip->setObjectName(QStringLiteral("shareBtnView"));
    strip->setGeometry(0, 28, int(W), 60);
    QPointer<QVSpecialDetailsController> self(this);
    // Each target's tag goes to fasongshare.
    m_targetRow = BXShareView::createTargetRow(int(W), strip, [self](int tag) {
        if (self)
            self->fasongshare(tag);
    });
    m_nothingToShare = BXShareView::createNothingLabel(strip);
    auto *report = new UIButton(sheet);
    report->setObjectName(QStringLiteral("jubaoBtn"));
    report->setTitle(QStringLiteral("举报"));
    report->setTitleColor(QColor(68, 121, 250));
    report->setTitleFont(UIFont::systemFont(15));
    UI::setBackgroundColor(report, Qt::white);
    // Report and cancel share the bottom row as two halves with a 0.5-point gap.
    UI::setFrame(report, QRectF(0, 94, W / 2 - 0.25, 56));
    report->addAction([this] { OnClicksharejubaoBtn(); });
    m_reportBtn = report;
    auto *cancel = new UIButton(sheet);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(QColor(51, 51, 51));
    cancel->setTitleFont(UIFont::systemFont(15));
    UI::setBackgroundColor(cancel, Qt::white);
    UI::setFrame(cancel, QRectF(W / 2 + 0.25, 94, W / 2 - 0.25, 56));
    cancel->addAction([this] { ShareButtonClicked(); });
    // Every child is shown; moveShareView then decides between the target row and the "nothing to
    // share" label.
    for (QWidget *w : sheet->findChildren<QWidget *>())
        w->show();
    m_nothingToShare->hide();
    sheet->show();
    m_shareView = sheet;
}

void QVSpecialDetailsController::ShareButtonClicked()
{
    if (!m_bgView || !m_shareView)
        return;
    // The dimmer's visibility tells whether the sheet is open: hidden means open it.
    moveShareView(m_bgView->isHidden());
}

void QVSpecialDetailsController::moveShareView(bool open)
{
    if (!m_bgView || !m_shareView)
        return;
    // Without a share record the targets would do nothing: the row says so instead.
    const bool canShare = m_detailsModel && m_detailsModel->share();
    if (m_targetRow && m_nothingToShare) {
        m_targetRow->setVisible(canShare);
        m_nothingToShare->setVisible(!canShare);
    }
    const double H = UI::screenHeight();
    // The animation starts from the sheet's current position, so a toggle during an animation
    // continues from where the sheet is.
    const double from = UI::frame(m_shareView).y();
    const double to = open ? H - kSheetHeight : H;
    // The dimmer appears or disappears at once, without animating.
    m_bgView->setVisible(open);
    m_bgView->raise();
    m_shareView->raise();
    QPointer<QWidget> sheet(m_shareView);
    // Moves linearly over 0.3 seconds; for example, opening on an 800-point screen at t = 0.5
    // places the sheet at y 725.
    UI::animate(this, 0.3, [sheet, from, to](double t) {
        if (sheet)
            UI::setFrame(sheet, QRectF(0, from + (to - from) * t, UI::frame(sheet).width(), kSheetHeight));
    });
}

void QVSpecialDetailsController::fasongshare(int tag)
{
    // Without a share record a tapped target does nothing.
    const BXSharePtr share = m_detailsModel ? m_detailsModel->share() : nullptr;
    if (!share)
        return;
    BXShareRoutine::Host host = BXShareRoutine::hostForScreen(this);
    QPointer<QVSpecialDetailsController> self(this);
    // The share routine closes the sheet through this hook when it needs to.
    host.closeSheet = [self] {
        if (self && self->isShareOpen())
            self->moveShareView(false);
    };
    BXShareRoutine::fasongshare(share, tag, host);
}

void QVSpecialDetailsController::OnClicksharejubaoBtn()
{
    // The sheet closes before the confirmation appears.
    if (isShareOpen())
        moveShareView(false);
    // "确定" sends nothing when the answer offers no report action.
    QPointer<QVSpecialDetailsController> self(this);
    BXShareRoutine::confirmReport(view(), QStringLiteral("special.report"), answerActions(), specialId(),
                                  [self](const QString &t) {
                                      if (self)
                                          self->showProgressHUDString(t);
                                  });
    // Escape answers "取消", never the report.
    if (UIAlertView *alert = UIAlertView::topAlert())
        BXAlertCancelKey::install(alert, 1);
}

// The special record is the only one the header watches for changes; with no answer the list is
// empty.
BXModelList QVSpecialDetailsController::headerRecords() const
{
    if (!m_detailsModel || !m_detailsModel->special())
        return {};
    return {m_detailsModel->special()};
}

void QVSpecialDetailsController::headerRecordsChanged(const BXChange &)
{
    // An announced change of that record redraws the header with its new state and count.
    if (m_header && m_detailsModel && m_detailsModel->special())
        m_header->fill(m_detailsModel->special());
}
