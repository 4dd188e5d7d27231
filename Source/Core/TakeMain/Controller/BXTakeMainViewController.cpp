/*
 * Runs the subscription home screen: a search bar over one pulling table that shows either the
 * signed-in user's feed of subscribed magazines or recommended magazines. requestData clears the
 * table and, 0.3 s later, loads the feed when signed in or the recommendations otherwise. Both go
 * through loadPage, which asks for a first page while the table has no sections and otherwise asks
 * for the next page, or the first again on a refresh. m_generation is captured by every request,
 * so answers sent before a full reload are dropped. An empty feed switches to recommendations
 * under a placeholder row. m_inFlight keeps a magazine's subscribe button disabled while its
 * toggle is out.
 */
#include "Source/Core/TakeMain/Controller/BXTakeMainViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeLists.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Core/TakeMain/UI/BXTakeMainTableCell.h"
#include "Source/Core/TakeMain/UI/BXTakeRecommendTableViewCell.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"

using BXSubscribeViews::scaled;

namespace {
// Section tags of the table: the subscribed feed, the single placeholder row shown above
// recommendations when the feed is empty, and the recommended magazines.
const QString kFeed = QStringLiteral("2");
const QString kEmptyRow = QStringLiteral("0");
const QString kRecommend = QStringLiteral("1");
// The search bar as drawn for a 320-point-wide screen.
const double kBarHeight = 64;
// The field background; the search button is laid over its left 30 points. kField starts at 42 so
// it clears the icon, which spans x 20 to 35.
const QRectF kFieldBg(10, 27, 300, 30);
const QRectF kIcon(20, 34.5, 15, 15);
const QRectF kField(42, 27, 262, 30);

// The launch answer's actions, or an empty list when no launch data is held. The recommendations'
// first action is looked up here by its rel.
QList<BXActionPtr> launchActions()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return lunch ? lunch->actions() : QList<BXActionPtr>();
}

// Returns 0 both when the table has no section with this tag and when that section holds no array.
int rowsIn(UITableView *table, const QString &tag)
{
    PullingTable kit(table);
    if (!kit.isIncludeSectionTag(tag))
        return 0;
    BXModelAryPtr a = kit.getDataAryInSectionTag(tag);
    return a ? a->count() : 0;
}

// A later page's rows, added under the section they continue.
void appendPage(UIPullingTableView *table, const QList<BXMagazineModelPtr> &more, const QString &tag, bool hasNext)
{
    // An empty page, or a section no longer in the table, ends paging instead of adding rows.
    PullingTable kit(table);
    if (more.isEmpty() || !kit.isIncludeSectionTag(tag)) {
        table->setReachedTheEnd(true);
        return;
    }
    kit.addCellModelAry(BXModelAryMake(more), tag);
    // Paging goes on only while the answer names a next page.
    table->setReachedTheEnd(!hasNext);
}

// A first page that did not arrive: stop the spinners, drop the empty view, show any text (in the
// empty view when the answer was refused as too large).
template <class Current>
std::function<void(const QString &)> firstPageFailed(const QPointer<BXTakeMainViewController> &self,
                                                     const QPointer<UIPullingTableView> &guard, Current current)
{
    // `current` is loadPage's generation check, so a failure that arrives after a full reload, or
    // after the screen or table is gone, does nothing.
    return [self, guard, current](const QString &text) {
        if (!current())
            return;
        guard->tableViewDidFinishedLoading();
        self->removLoadingMessage();
        self->RemoveListNullview();
        // When showFailureInEmptyList takes the text it is not also shown as a HUD. An empty text
        // shows nothing.
        if (!self->showFailureInEmptyList(text, guard) && !text.isEmpty())
            self->showProgressHUDString(text);
    };
}
}

BXTakeMainViewController::BXTakeMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // Done at construction, so the images are loaded before viewDidLoad builds any view.
    BXSubscribeViews::loadImages();
}

BXTakeMainViewController::~BXTakeMainViewController() = default;

void BXTakeMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(true);
    // Only the hierarchy is built here; frames are set in viewHasBeenLoad, which also adds the
    // table under m_main.
    m_main = new UIView(view());
    m_main->setObjectName(QStringLiteral("mainview_"));
    m_searchBar = new UIView(m_main);
    m_searchBar->setObjectName(QStringLiteral("serchview_"));
    m_fieldBg = new UIImageView(UIImage::named(QStringLiteral("dingyue_search_bg")), m_searchBar);
    m_fieldBg->setObjectName(QStringLiteral("serchimageview_bg_"));
    m_searchIcon = new UIImageView(UIImage::named(QStringLiteral("dingyue_search_icon")), m_searchBar);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon_"));
    m_searchBtn = new UIButton(m_searchBar);
    m_searchBtn->setObjectName(QStringLiteral("serchBtn_"));
    m_field = new UITextField(m_searchBar);
    m_field->setObjectName(QStringLiteral("serchtextfield_"));
    // The field draws no frame and has a transparent background, so the background image behind it
    // shows through.
    m_field->setFrame(false);
    m_field->setPlaceholder(QStringLiteral("搜索荟页/文章/关键字"));
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    QPointer<BXTakeMainViewController> self(this);
    // The return key is connected with this controller as context, so the connection goes with it.
    // The button's callback checks the guarded pointer instead.
    connect(m_field, &QLineEdit::returnPressed, this, [this]() { textFieldShouldReturn(); });
    m_searchBtn->addAction([self]() {
        if (self)
            self->SerchBtnClick();
    });
    // Each child is shown explicitly, because a widget created under a parent does not become
    // visible unless it is shown.
    for (QWidget *w : std::initializer_list<QWidget *>{m_fieldBg.data(), m_searchIcon.data(), m_searchBtn.data(),
                                                      m_field.data(), m_searchBar.data(), m_main.data()})
        w->show();
    UI::setBackgroundColor(view(), QColor(243, 243, 243));
}

void BXTakeMainViewController::viewHasBeenLoad()
{
    // Design scale k turns 320-point design values into screen points. The tab bar is 39/568 of
    // the height. For example, with H = 568 and k = 1, the main view is 529 high and the table
    // runs from y = 64 with height 465.
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double k = UI::designScale();
    const double tabBar = H / 568 * 39;
    m_main->setFrame(QRectF(0, 0, W, H - tabBar));
    m_main->setBackgroundColor(Qt::transparent);
    m_searchBar->setFrame(QRectF(0, 0, W, kBarHeight * k));
    m_searchBar->setBackgroundColor(QColor(224, 224, 224));
    UI::setFrame(m_field, scaled(kField, k));
    m_field->setFont(UIFont::systemFont(15));
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, QColor(139, 140, 146));
    m_field->setPalette(pal);
    m_fieldBg->setFrame(scaled(kFieldBg, k));
    m_searchIcon->setFrame(scaled(kIcon, k));
    // The button covers only the icon end of the field: 30 design points wide and as high as the
    // field background.
    m_searchBtn->setFrame(QRectF(kFieldBg.x() * k, kFieldBg.y() * k, 30 * k, kFieldBg.height() * k));
    // Raised above the background image and icon so that taps and typing reach the field and the
    // button.
    m_field->raise();
    m_searchBtn->raise();
    const double barH = kBarHeight * k;
    m_table = new UIPullingTableView(QRectF(0, barH, W, H - tabBar - barH), this, m_main);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->show();
    QPointer<BXTakeMainViewController> self(this);
    // The first load is queued to run after this call returns, once the layout above is in place.
    MainQueue::async(this, [self]() {
        if (self)
            self->requestData();
    });
}

void BXTakeMainViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    AnalyticsClient::shared().beginLogPageView(QStringLiteral("订阅"));
}

void BXTakeMainViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    AnalyticsClient::shared().endLogPageView(QStringLiteral("订阅"));
}

// True when there is nothing to show yet: no table, or both the feed and recommend sections are
// empty. The placeholder section is not counted.
bool BXTakeMainViewController::BeginrequestData() const
{
    return !m_table || (rowsIn(m_table, kRecommend) == 0 && rowsIn(m_table, kFeed) == 0);
}

void BXTakeMainViewController::requestData()
{
    if (!m_table)
        return;
    // Bumping the generation makes every earlier request's callbacks drop their answers. Clearing
    // all sections makes loadPage ask for a first page.
    ++m_generation;
    PullingTable(m_table).reInitAllData();
    m_table->reloadData();
    removLoadingMessage();
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    QPointer<BXTakeMainViewController> self(this);
    // Signed-in state is checked when the timer fires, not when it was set.
    MainQueue::after(0.3, this, [self]() {
        if (!self || !self->m_table)
            return;
        if (BXSubscribeViews::isSignedIn())
            self->loadLoginData(self->m_table);
        else
            self->Takerequesthttp(self->m_table);
    });
}

void BXTakeMainViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // m_isReStar is read by loadPage: true asks for the first page again, false asks for the next
    // page. It is one flag on the controller, so the latest call decides.
    m_isReStar = isReStartLoading;
    QPointer<BXTakeMainViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    MainQueue::after(0.3, this, [self, guard]() {
        if (!self || !guard)
            return;
        if (BXSubscribeViews::isSignedIn())
            self->loadLoginData(guard);
        else
            self->Takerequesthttp(guard);
    });
}

// The overlay starts 110 design points down and keeps the table's size. It is zero-sized when
// there is no table.
QRectF BXTakeMainViewController::emptyOverlayFrame() const
{
    const QRectF t = m_table ? UI::frame(m_table) : QRectF();
    return QRectF(0, UI::designScale() * 110, t.width(), t.height());
}

void BXTakeMainViewController::showNoActionOverlay(UIPullingTableView *table)
{
    // Nothing can be asked for: end the spinner and say so instead of spinning for ever.
    table->tableViewDidFinishedLoading();
    // Marking the end also stops further paging requests.
    table->setReachedTheEnd(true);
    removLoadingMessage();
    createListNullview(QStringLiteral("暂无数据"), emptyOverlayFrame(), QPixmap());
}

// ---------------------------------------------------------------- the feed

void BXTakeMainViewController::loadLoginData(UIPullingTableView *table)
{
    // The first page comes from the opener's action, later pages from the last held page's
    // next_page. m_home is replaced by every answered page, so paging advances. First and Refresh
    // answers both rebuild through applyFeedFirstPage.
    loadPage(table, m_loginTakeAction, m_home ? m_home->next_page() : nullptr, &BXApiHelper::apiSubscribeHome,
             [this](UIPullingTableView *guard, const BXData &data, PageKind kind) {
                 const BXSubscribeHomePtr page = data.as<BXSubscribeHome>();
                 if (!page)
                     return;
                 m_home = page;
                 if (kind != PageKind::More)
                     applyFeedFirstPage(guard, page);
                 else
                     appendPage(guard, page->magazine_list(), kFeed, page->next_page() != nullptr);
             });
}

// On the first-page path a missing action shows the "暂无数据" overlay. Otherwise the empty view is
// removed, the page is kept only on status 1, the spinners stop and any info is said. Both kinds
// of failure go to firstPageFailed.
void BXTakeMainViewController::loadPage(UIPullingTableView *table, const BXActionPtr &firstAction,
                                        const BXActionPtr &nextAction, PageRequest request,
                                        const std::function<void(UIPullingTableView *, const BXData &, PageKind)> &take)
{
    if (!table)
        return;
    PullingTable kit(table);
    QPointer<BXTakeMainViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    const int generation = m_generation;
    // Holds only while the controller and the table still exist and no full reload has happened
    // since this request was sent.
    auto current = [self, guard, generation]() { return self && guard && self->m_generation == generation; };
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    // A table with no section has nothing loaded yet, so the first page is asked for, with the
    // screen's messages.
    if (!kit.isAnySection()) {
        if (!firstAction) {
            showNoActionOverlay(table);
            return;
        }
        auto failed = firstPageFailed(self, guard, current);
        (api->*request)(
            firstAction, {}, {},
            [self, guard, current, take](int apiStatus, const QString &info, const BXData &data) {
                if (!current())
                    return;
                self->RemoveListNullview();
                if (apiStatus == 1)
                    take(guard, data, PageKind::First);
                guard->tableViewDidFinishedLoading();
                self->removLoadingMessage();
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
            },
            [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
        return;
    }
    // A refresh asks for the first action again, paging for the next one. A missing one means
    // nothing more can be loaded, so the end is marked.
    const bool refresh = m_isReStar;
    const BXActionPtr action = refresh ? firstAction : nextAction;
    if (!action) {
        table->setReachedTheEnd(true);
        table->tableViewDidFinishedLoading();
        return;
    }
    // A later page's failure only stops the table loading; no message is shown.
    auto ended = [guard, current]() {
        if (current())
            guard->tableViewDidFinishedLoading();
    };
    (api->*request)(
        action, {}, {},
        [guard, current, take, refresh](int apiStatus, const QString &, const BXData &data) {
            if (!current())
                return;
            // A status other than 1 keeps nothing but still ends the table's loading.
            if (apiStatus == 1)
                take(guard, data, refresh ? PageKind::Refresh : PageKind::More);
            guard->tableViewDidFinishedLoading();
        },
        [ended](int, const QString &) { ended(); }, [ended](const QString &) { ended(); });
}

// A non-empty first page replaces everything under kFeed. An empty one sets m_emptyFeed, clears
// the table and asks for recommendations 0.3 s later. Because the table is then empty, that
// request takes loadPage's first-page path.
void BXTakeMainViewController::applyFeedFirstPage(UIPullingTableView *table, const BXSubscribeHomePtr &page)
{
    PullingTable kit(table);
    const QList<BXMagazineModelPtr> magazines = page ? page->magazine_list() : QList<BXMagazineModelPtr>();
    if (!magazines.isEmpty()) {
        m_emptyFeed = false;
        RemoveListNullview();
        kit.reInitAllData();
        table->reloadData();
        kit.bindCell(&BXTakeMainTableCell::cellClass(), BXModelAryMake(magazines), nullptr, kFeed);
        // Paging ends when the page names no next page.
        table->setReachedTheEnd(!page->next_page());
        return;
    }
    m_emptyFeed = true;
    table->setReachedTheEnd(true);
    kit.reInitAllData();
    table->reloadData();
    QPointer<BXTakeMainViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    MainQueue::after(0.3, this, [self, guard]() {
        if (self && guard)
            self->Takerequesthttp(guard);
    });
}

// ---------------------------------------------------------------- recommended magazines

void BXTakeMainViewController::Takerequesthttp(UIPullingTableView *table)
{
    // The first action is found by the rel "subscribe.recommend" among the launch actions; later
    // pages come from the last held recommend page.
    loadPage(table, BXApiHelper::actionWithRel(QStringLiteral("subscribe.recommend"), launchActions()),
             m_recommend ? m_recommend->next_page() : nullptr, &BXApiHelper::apiSubscribeRecommend,
             [this](UIPullingTableView *guard, const BXData &data, PageKind kind) {
                 const BXRecommendSubscribePtr page = data.as<BXRecommendSubscribe>();
                 if (!page)
                     return;
                 m_recommend = page;
                 if (kind != PageKind::More)
                     bindRecommend(guard, page, kind == PageKind::First);
                 else
                     appendPage(guard, page->recommend(), kRecommend, page->next_page() != nullptr);
             });
}

// An empty answer shows the "暂无数据" overlay (with the logo image only when it is not the first
// load) and ends paging, leaving the rows already shown. A refresh clears the table first; the
// placeholder row is added while the feed is empty.
void BXTakeMainViewController::bindRecommend(UIPullingTableView *table, const BXRecommendSubscribePtr &page, bool firstLoad)
{
    PullingTable kit(table);
    const QList<BXMagazineModelPtr> magazines = page ? page->recommend() : QList<BXMagazineModelPtr>();
    if (magazines.isEmpty()) {
        createListNullview(QStringLiteral("暂无数据"), emptyOverlayFrame(),
                           firstLoad ? QPixmap() : UIImage::named(QStringLiteral("icon_jiazai_logo")));
        table->setReachedTheEnd(true);
        return;
    }
    RemoveListNullview();
    if (!firstLoad) {
        // A refresh shows only what this answer brings (no feed rows left from before).
        kit.reInitAllData();
        table->reloadData();
    }
    // One blank record under kEmptyRow, bound before the recommendations. headerTextInSection
    // relies on it being section 0 when the feed is empty.
    if (m_emptyFeed)
        kit.bindCell(&BXDingYueNullTableViewCell::cellClass(), BXModelAryMake(BXModelList{std::make_shared<BXModel>()}),
                     nullptr, kEmptyRow);
    kit.bindCell(&BXTakeRecommendTableViewCell::cellClass(), BXModelAryMake(magazines), nullptr, kRecommend);
    table->setReachedTheEnd(!page->next_page());
}

// ---------------------------------------------------------------- rows

void BXTakeMainViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Callbacks are set on every configure, replacing those of a reused cell, and hold only a
    // guarded pointer to the controller.
    QPointer<BXTakeMainViewController> self(this);
    if (auto *row = qobject_cast<BXTakeMainTableCell *>(cell)) {
        row->setOnClickTakeMagazineListCallBack([self](const BXMagazineModelPtr &m) {
            if (self)
                self->openMagazine(m, true);
        });
        row->setOnClickArticleCallBack([self](const BXArticleModelPtr &a) {
            if (self)
                self->openArticle(a);
        });
    } else if (auto *row = qobject_cast<BXTakeRecommendTableViewCell *>(cell)) {
        row->setOnClickRecommendListCallBack([self](const BXMagazineModelPtr &m) {
            if (self)
                self->openMagazine(m, false);
        });
        row->setOnClickDingYueListCallBack([self](const BXMagazineModelPtr &m) {
            if (self)
                self->onSubscribeTapped(m);
        });
        // The subscribe button stays disabled while its record has a toggle out.
        // sendMagazineToggle redraws the table, so this runs again when the toggle ends.
        row->take_dingyue_btn_()->setEnabled(!m_inFlight.contains(row->model_source().get()));
    }
}

// The cover screen opens in list type 0 for the user's own magazine and 1 otherwise. Feed rows
// report the view; recommendation rows do not.
void BXTakeMainViewController::openMagazine(const BXMagazineModelPtr &magazine, bool reportViewed)
{
    if (!magazine)
        return;
    auto *screen = new BXMagazineCoverViewController();
    screen->setParams({{QStringLiteral("id"), BXSubscribeViews::idText(magazine->base_id().json())}});
    screen->setIs_backRootView(false);
    screen->setMagazineListType(BXSubscribeViews::isOwnMagazine(magazine->user_id().json()) ? 0 : 1);
    BXpushViewController(screen);
    if (reportViewed)
        submitSubscribe_viewed(magazine);
}

void BXTakeMainViewController::openArticle(const BXArticleModelPtr &article)
{
    if (!article)
        return;
    BXLog(QStringLiteral("open article %1").arg(article->title()));
    auto *screen = new BXWenZhangInfoViewController();
    screen->setParams({{QStringLiteral("id"), BXSubscribeViews::idText(article->base_id().json())}});
    const BXMagazineModelPtr mag = article->magazine();
    screen->setMagazineTitle(mag ? mag->title() : QString());
    screen->setUrl(article->url());
    BXpushViewController(screen);
}

// Only rows of the feed section open here, and only when the record is a BXMagazineModel, which
// makes the static cast valid.
void BXTakeMainViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    PullingTable kit(table);
    if (kit.getSectionTagInSection(indexPath.section) != kFeed)
        return;
    const BXModelAryPtr rows = kit.getDataAryInSection(indexPath.section);
    const BXModelPtr record = rows ? rows->at(indexPath.row) : nullptr;
    if (record && record->meta().inherits(BXMagazineModel::staticMeta()))
        openMagazine(std::static_pointer_cast<BXMagazineModel>(record), true);
}

// "subscribe.viewed" is looked up in the last feed page's actions. With no such action, or no
// magazine, nothing is sent. The answer is ignored.
void BXTakeMainViewController::submitSubscribe_viewed(const BXMagazineModelPtr &magazine)
{
    const BXActionPtr action =
        BXApiHelper::actionWithRel(QStringLiteral("subscribe.viewed"), m_home ? m_home->actions() : QList<BXActionPtr>());
    if (!action || !magazine)
        return;
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, {{QStringLiteral("id"), BXSubscribeViews::idText(magazine->base_id().json())}}, {},
        [](int, const QString &, const BXData &) {}, [](int, const QString &) {}, [](const QString &) {});
}

void BXTakeMainViewController::nologinSwitchView()
{
    BXTabBarController::showLoginGate(this);
}

// A signed-out user is sent to the login gate. The toggle's actions come from the last recommend
// page, and its only parameter is the magazine's id.
void BXTakeMainViewController::onSubscribeTapped(const BXMagazineModelPtr &magazine)
{
    if (!magazine)
        return;
    if (!BXSubscribeViews::isSignedIn()) {
        nologinSwitchView();
        return;
    }
    const QList<BXActionPtr> actions = m_recommend ? m_recommend->actions() : QList<BXActionPtr>();
    const BXParamDic params{{QStringLiteral("id"), BXSubscribeViews::idText(magazine->base_id().json())}};
    QPointer<BXTakeMainViewController> self(this);
    BXTakeLists::confirmMagazineToggle(this, magazine, actions, [self, magazine, params](const BXActionPtr &action) {
        if (self)
            self->DingyueBtnClick(action, params, magazine);
    });
}

void BXTakeMainViewController::DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params,
                                               const BXMagazineModelPtr &magazine)
{
    // A second tap while this magazine's toggle is out is ignored.
    if (!magazine || m_inFlight.contains(magazine.get()))
        return;
    if (!action) {
        // An operation the answer does not offer is never sent.
        showProgressHUDString(QStringLiteral("网络异常"));
        return;
    }
    QPointer<BXTakeMainViewController> self(this);
    // Runs only after a subscribe, that is when the magazine was not subscribed before. Pending
    // answers are dropped and the table is cleared, then the feed loads 0.3 s later. An
    // unsubscribe leaves the list as it is.
    BXTakeLists::sendMagazineToggle(this, m_inFlight, m_table, action, params, magazine, [self](bool wasSubscribed) {
        if (wasSubscribed || !self || !self->m_table)
            return;
        // Now subscribed: the screen turns to the feed.
        ++self->m_generation;
        PullingTable(self->m_table).reInitAllData();
        self->m_table->reloadData();
        MainQueue::after(0.3, self, [self]() {
            if (self && self->m_table)
                self->loadLoginData(self->m_table);
        });
    });
}

// ---------------------------------------------------------------- headers and search

QString BXTakeMainViewController::headerTextInSection(int section) const
{
    // Signed out, every section is "推荐荟页". With an empty feed, section 0 (the placeholder) is
    // "订阅荟页", section 1 is "推荐荟页", and any other section has no text. Otherwise every section is
    // "订阅荟页".
    if (!BXSubscribeViews::isSignedIn())
        return QStringLiteral("推荐荟页");
    if (m_emptyFeed) {
        if (section == 0)
            return QStringLiteral("订阅荟页");
        if (section == 1)
            return QStringLiteral("推荐荟页");
        return QString();
    }
    return QStringLiteral("订阅荟页");
}

// 28 design points, the same height the header view below is built with.
double BXTakeMainViewController::tableViewHeightForHeaderInSection(UITableView *, int)
{
    return UI::designScale() * 28;
}

QWidget *BXTakeMainViewController::tableViewViewForHeaderInSection(UITableView *, int section)
{
    const double W = UI::screenWidth();
    const double h = UI::designScale() * 28;
    auto *header = new UIView(QRectF(0, 0, W, h));
    header->setObjectName(QStringLiteral("sectionHeader%1").arg(section));
    header->setBackgroundColor(QColor(224, 224, 224));
    auto *label = new UILabel(QRectF(10, 0, W - 20, h), header);
    label->setObjectName(QStringLiteral("sectionHeaderLabel"));
    label->setTextColor(QColor(100, 100, 100));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(UIFont::systemFont(16));
    label->setText(headerTextInSection(section));
    label->show();
    return header;
}

void BXTakeMainViewController::scrollViewDidScroll(UIScrollView *)
{
    // Scrolling the table ends editing in the search field.
    if (m_field)
        m_field->clearFocus();
}

// Text made only of spaces is refused with a prompt. Accepted text goes to search untrimmed. True
// is returned in both cases.
bool BXTakeMainViewController::textFieldShouldReturn()
{
    if (m_field)
        m_field->clearFocus();
    const QString text = m_field ? m_field->text() : QString();
    if (QString(text).remove(QLatin1Char(' ')).isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入荟页/文章/关键字"));
        return true;
    }
    openSearch(text);
    return true;
}

void BXTakeMainViewController::SerchBtnClick()
{
    if (m_field)
        m_field->clearFocus();
    const QString text = m_field ? m_field->text() : QString();
    // Unlike the return key, only completely empty text is refused here, so text of spaces alone
    // is searched.
    if (text.isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入想看的内容"));
        return;
    }
    openSearch(text);
}

// The search screen is given the text before it is pushed.
void BXTakeMainViewController::openSearch(const QString &text)
{
    auto *screen = new BXSearchViewController();
    screen->setSearchText(text);
    BXpushViewController(screen);
}
