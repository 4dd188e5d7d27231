/*
 * Drives a tab with two pages, the signed-in user's own magazines and own articles, switched by a
 * two-half header with a sliding indicator. viewDidLoad builds the header and both page
 * containers; viewHasBeenLoad lays them out, builds a pulling table per page and the shared
 * article actions, then opens the magazines page. Each table pages through the service on its own:
 * first pages come from the launch menu (magazines) or from the stored magazines answer's menu
 * (articles), and later pages follow next_page of the last stored answer in m_mag or m_wz.
 * Generation counters drop answers to superseded first-page requests. Row callbacks set in
 * configureCell open, share, edit and delete, and removals empty the tables so they reload when
 * next shown.
 */
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QEvent>
#include <QPainter>

namespace {
// Height of the create bar above the magazines list; list and placeholder frames are offset by it.
const double kCreateBarHeight = 40;
// Height of the keyword bar above the articles list.
const double kSearchBarHeight = 44;
// The magazines list is bound as one section under this tag; lookups and removals read it back by
// the same tag.
const QString kMagazineTag = QStringLiteral("1");
// A page request that failed ends the list's loading and drops the empty view; only an answer refused as
// too large is said (in the empty view of a list with no rows).
const BXListFailure kPageFailure{false, false, {}};

// Scales a 39-point tab bar from a 568-point-tall design; a 667-point screen gives 667 / 568 * 39
// ≈ 45.8.
double tabBarHeight()
{
    return UI::screenHeight() / 568 * 39;
}

BXActionPtr launchMenuAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // No launch data means no action, and requestHuiYeData then marks the list ended.
    if (!lunch)
        return nullptr;
    return BXApiHelper::actionWithRel(rel, lunch->menu());
}

// Gray normally and pink when selected. The titles are passed empty here because the labels laid
// over the buttons carry the text.
UIButton *headerButton(QWidget *parent, const QString &name, const QString &title)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setTitle(title);
    b->setTitleColor(QColor(80, 80, 80));
    b->setTitleColor(QColor(240, 110, 125), UIButton::Selected);
    b->setTitleFont(UIFont::systemFont(15));
    return b;
}
}

BXMyHuiYeViewController::BXMyHuiYeViewController(QObject *parent)
    : BXArticleListScreen(parent)
{
    setTitle(QStringLiteral("荟页"));
    m_pageName = QStringLiteral("荟页");
}

BXMyHuiYeViewController::~BXMyHuiYeViewController() = default;

BXMyHuiYeViewController *BXMyHuiYeViewController::sharedInstance()
{
    return lastLoaded<BXMyHuiYeViewController>();
}

bool BXMyHuiYeViewController::signedIn() const
{
    // No account row at all (a store not yet set up) counts as signed out.
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Signed in needs both an account row and an active account.
    return account && account->active();
}

void BXMyHuiYeViewController::viewDidLoad()
{
    BXArticleListScreen::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    hideNaviBar(false);
    // The bar keeps the tab's name for whoever reads it; the header covers it.
    setNaviBarTitle(title());
    AppDelegate::shared()->setArticleListType(0);
    // A second swipe-menu host serves the article rows; m_menus serves the magazine rows.
    m_wzMenus = new BXSwipeMenuHost(this);
    // Closing a magazine row's menu unmarks every magazine row and redraws the list.
    m_menus->setOnMenuClosed([this](const BXModelPtr &) { timerScrollview(); });

    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // The header sits under the 20-point status bar and is 44 tall, so both pages start at y 64.
    m_header = new UIView(QRectF(0, 20, W, 44));
    m_header->setObjectName(QStringLiteral("Headerview_"));
    m_header->setBackgroundColor(QColor(248, 248, 248));
    m_huiyeBtn = headerButton(m_header, QStringLiteral("myhuiye_btn_"), QString());
    m_wenzhangBtn = headerButton(m_header, QStringLiteral("mywenzhang_btn_"), QString());
    m_huiyeLabel = new UILabel(m_header);
    m_huiyeLabel->setObjectName(QStringLiteral("myhuiye_label_"));
    m_huiyeLabel->setText(QStringLiteral("我的荟页(0)"));
    m_wenzhangLabel = new UILabel(m_header);
    m_wenzhangLabel->setObjectName(QStringLiteral("mywenzhang_label_"));
    m_wenzhangLabel->setText(QStringLiteral("我的文章(0)"));
    // The labels ignore input, so taps pass through to the buttons beneath them even though the
    // labels are raised above them later.
    for (UILabel *l : {m_huiyeLabel.data(), m_wenzhangLabel.data()}) {
        l->setFont(UIFont::systemFont(15));
        l->setTextAlignment(Qt::AlignCenter);
        UI::setUserInteractionEnabled(l, false);
    }
    m_huiyeBtn->addAction([this] { OnHuiYeClick(); });
    m_wenzhangBtn->addAction([this] { OnWenZhangClick(); });
    m_indicator = new UIView(m_header);
    m_indicator->setObjectName(QStringLiteral("select_label_"));
    // The header joins the navigation bar when there is one, otherwise the screen's own view.
    if (BXCustomNaviBarView *bar = m_viewNaviBar())
        UI::addSubview(bar, m_header);
    else
        UI::addSubview(view(), m_header);

    // Both pages share one frame; the show and hide calls keep only one of them visible.
    m_mainview = new UIView(QRectF(0, 64, W, H - 64), view());
    m_mainview->setObjectName(QStringLiteral("mainview_"));
    m_wzView = new UIView(QRectF(0, 64, W, H - 64), view());
    m_wzView->setObjectName(QStringLiteral("main_wenzhang_view_"));
    m_wzView->hide();
    // Signed out, neither page is shown.
    const bool active = signedIn();
    m_mainview->setVisible(active);
    m_wzView->setVisible(false);
}

void BXMyHuiYeViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double T = tabBarHeight();
    const double k = UI::designScale();
    // The header: two halves, an indicator under the chosen one and a separator.
    UI::setFrame(m_huiyeBtn, QRectF(0, 0, W / 2, 44));
    UI::setFrame(m_huiyeLabel, QRectF(0, 0, W / 2, 42));
    UI::setFrame(m_wenzhangBtn, QRectF(W / 2, 0, W / 2, 44));
    UI::setFrame(m_wenzhangLabel, QRectF(W / 2, 0, W / 2, 42));
    // The 2-point indicator starts under the left half; moveIndicator slides it between x 0 and W
    // / 2.
    UI::setFrame(m_indicator, QRectF(0, 42, W / 2, 2));
    m_indicator->setBackgroundColor(QColor(240, 110, 125));
    // A 1-point separator centred on the middle of the header.
    auto *separator = new UIView(QRectF(W / 2 - 0.5, 12, 1, 20), m_header);
    separator->setObjectName(QStringLiteral("headerSeparator"));
    separator->setBackgroundColor(QColor(159, 159, 159));
    separator->show();
    m_huiyeLabel->raise();
    m_wenzhangLabel->raise();
    // Qt keeps children added to an already shown widget hidden until they are shown, so each
    // child is shown here.
    for (QWidget *w : m_header->findChildren<QWidget *>())
        w->show();

    // The magazines page: the create bar over the list.
    m_createBar = new UIView(QRectF(0, 0, W, kCreateBarHeight), m_mainview);
    m_createBar->setObjectName(QStringLiteral("createBar"));
    m_createBar->setBackgroundColor(QColor(245, 245, 245));
    auto *create = new UIButton(m_createBar);
    create->setObjectName(QStringLiteral("createHuiYeBtn"));
    UI::setFrame(create, QRectF(10, 5, W - 20, 30));
    // The look of "create_huiye_btn" drawn at the bar's size, so its border is not stretched.
    create->setTitle(QStringLiteral("＋ 新建荟页"));
    create->setTitleColor(QColor(12, 131, 212));
    create->setTitleFont(UIFont::systemFont(15));
    {
        // Drawn at twice the size with a device pixel ratio of 2, so it stays sharp on dense
        // screens; for W = 375 that is 710 x 60 pixels for a 355 x 30 button.
        QPixmap bg(QSize(int(W - 20), 30) * 2);
        bg.setDevicePixelRatio(2);
        bg.fill(Qt::transparent);
        QPainter p(&bg);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(12, 131, 212), 1));
        p.setBrush(Qt::white);
        // The rectangle is inset by half a point so the 1-point pen falls inside the pixmap: from
        // 0.5 to 354.5 for W = 375.
        p.drawRoundedRect(QRectF(0.5, 0.5, W - 21, 29), 5, 5);
        p.end();
        create->setBackgroundImage(bg);
    }
    create->addAction([this] { createHuiYeOnClick(); });
    // The list fills what the header, the create bar and the tab bar leave: on a 667-point screen,
    // 667 - 64 - 45.8 - 40 ≈ 517.
    m_table = new UIPullingTableView(QRectF(0, kCreateBarHeight, W, H - 64 - T - kCreateBarHeight), this, m_mainview);
    m_table->setObjectName(QStringLiteral("_tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);

    // The articles page: the keyword bar over the list.
    m_searchBar = new UIView(QRectF(0, 0, W, kSearchBarHeight), m_wzView);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setBackgroundColor(QColor(245, 245, 245));
    auto *searchBg = new UIView(QRectF(10 * k, 7, 300 * k, 30), m_searchBar);
    searchBg->setObjectName(QStringLiteral("searchBackground"));
    searchBg->setBackgroundColor(Qt::white);
    searchBg->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    auto *magnifier = new UIImageView(UIImage::named(QStringLiteral("icon_search")), m_searchBar);
    UI::setFrame(magnifier, QRectF(18 * k, 14, 16, 16));
    m_search = new UITextField(m_searchBar);
    m_search->setObjectName(QStringLiteral("wenzhang_serch_textfield_"));
    UI::setFrame(m_search, QRectF(40 * k, 7, 265 * k, 30));
    m_search->setFont(UIFont::systemFont(15));
    m_search->setPlaceholder(QStringLiteral("搜索我的文章"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    // Return starts a new keyword search on the articles list.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(); });
    m_tableWz = new UIPullingTableView(QRectF(0, kSearchBarHeight, W, H - 64 - T - kSearchBarHeight), this, m_wzView);
    m_tableWz->setObjectName(QStringLiteral("_tableView_wenzhang"));
    m_tableWz->setSeparatorStyle(UITableView::SeparatorStyle::None);
    for (QWidget *w : m_mainview->findChildren<QWidget *>())
        w->show();
    for (QWidget *w : m_wzView->findChildren<QWidget *>())
        w->show();

    // The collect picker slides in the articles page (the tab bar steps aside while it is up) and
    // closes when the page is left; a failed collect leaves its confirm off until it closes.
    BXCollectRoutine::Options collectOptions;
    collectOptions.confirmOffAfterFailure = true;
    createCollect(m_wzView, 64, collectOptions);
    // The article actions read the current articles answer's actions on each use; a removal they
    // perform comes back through removeArticle.
    createArticleActions(m_tableWz, m_wzMenus, [this] { return articleActionList(); },
                         [this](const QJsonValue &id) { removeArticle(id); });
    // Unmarks the menu-selected flag of every article in every section of the articles list.
    m_articleActions->clearMarks = [this] {
        for (const BXArticleModelPtr &a : getwenzhangSectionTableview())
            a->setIs_menu_select(false);
    };
    // A magazine or an article changed on a screen above, in another tab or on this one: both lists
    // follow by themselves (the table kit), each loading again in place where the write changed
    // what it lists, the page shown at once, the other as it is shown.
    OnHuiYeClick();
}

void BXMyHuiYeViewController::viewWillAppear(bool animated)
{
    BXArticleListScreen::viewWillAppear(animated);
    // Recorded on every appearance, including the first.
    AnalyticsClient::shared().event(QStringLiteral("quiv"));
    // A share sheet left open from an earlier visit is removed.
    if (m_shareView) {
        UI::removeFromSuperview(m_shareView);
        m_shareView = nullptr;
    }
    // Signed out, or before the tables exist, nothing loads.
    if (!signedIn() || !m_table)
        return;
    AppDelegate *app = AppDelegate::shared();
    if (app->viewwillAppearbool()) {
        // The tab was just selected: the magazines page, from its first page (unless its pages are
        // already coming again from the first).
        if (!m_table->isPictureHeld())
            emptyTable(m_table);
        OnHuiYeClick();
        return;
    }
    // Otherwise the page shown last returns: kept rows are only redrawn, while a list emptied in
    // the meantime (by an edit or a removal) loads again from its first page.
    if (magazinesPageShown()) {
        if (hasRows(m_table)) {
            showMagazinesPage();
            m_table->reloadData();
        } else {
            emptyTable(m_table);
            OnHuiYeClick();
        }
    } else {
        if (hasRows(m_tableWz)) {
            showArticlesPage();
            m_tableWz->reloadData();
        } else {
            emptyTable(m_tableWz);
            OnWenZhangClick();
        }
    }
}

void BXMyHuiYeViewController::viewWillDisappear(bool animated)
{
    BXArticleListScreen::viewWillDisappear(animated);
    // The articles' menu does not stay open either.
    if (m_wzMenus && m_wzMenus->hasOpenMenu())
        m_wzMenus->closeOpenMenu(false);
}

bool BXMyHuiYeViewController::magazinesPageShown() const
{
    // Counts as the magazines page until the articles button exists and is selected, so it is true
    // before the header is built.
    return !m_wenzhangBtn || !m_wenzhangBtn->isSelected();
}

bool BXMyHuiYeViewController::hasRows(UITableView *table) const
{
    if (!table)
        return false;
    PullingTable kit(table);
    // Any non-empty section counts as having rows.
    for (const BXModelAryPtr &a : kit.p_dataAry())
        if (a && !a->isEmpty())
            return true;
    return false;
}

void BXMyHuiYeViewController::emptyTable(UIPullingTableView *table)
{
    if (!table)
        return;
    // Drops every section the kit holds and redraws, so hasRows turns false and the next visit or
    // load asks for the first page.
    PullingTable(table).reInitAllData();
    table->reloadData();
}

void BXMyHuiYeViewController::moveIndicator(double x)
{
    // A guarded pointer is captured, so an animation step after the indicator is gone does
    // nothing.
    QPointer<UIView> ind = m_indicator;
    if (!ind)
        return;
    const double from = UI::frame(ind).x();
    UI::animate(ind, 0.2, [ind, from, x](double t) {
        if (!ind)
            return;
        QRectF f = UI::frame(ind);
        // Linear slide: going from 0 to 187.5, at t = 0.5 the indicator sits at 93.75.
        f.moveLeft(from + (x - from) * t);
        UI::setFrame(ind, f);
    }, {});
}

void BXMyHuiYeViewController::showMagazinesPage()
{
    // Clearing focus lets the keyboard go when the articles page is left.
    if (m_search)
        m_search->clearFocus();
    if (m_mainview)
        m_mainview->show();
    if (m_wzView)
        m_wzView->hide();
    if (m_huiyeBtn)
        m_huiyeBtn->setSelected(true);
    if (m_wenzhangBtn)
        m_wenzhangBtn->setSelected(false);
    if (m_huiyeLabel)
        m_huiyeLabel->setTextColor(QColor(240, 110, 125));
    if (m_wenzhangLabel)
        m_wenzhangLabel->setTextColor(QColor(80, 80, 80));
    // The placeholder goes on every switch; a load shows it again, and only for the page that is
    // shown.
    RemoveListNullview();
    moveIndicator(0);
}

void BXMyHuiYeViewController::showArticlesPage()
{
    if (m_mainview)
        m_mainview->hide();
    if (m_huiyeBtn)
        m_huiyeBtn->setSelected(false);
    if (m_wenzhangBtn)
        m_wenzhangBtn->setSelected(true);
    if (m_huiyeLabel)
        m_huiyeLabel->setTextColor(QColor(80, 80, 80));
    if (m_wenzhangLabel)
        m_wenzhangLabel->setTextColor(QColor(240, 110, 125));
    if (m_wzView)
        m_wzView->show();
    RemoveListNullview();
    moveIndicator(UI::screenWidth() / 2);
}

void BXMyHuiYeViewController::OnHuiYeClick(QObject *)
{
    showMagazinesPage();
    if (!signedIn() || !m_table)
        return;
    // An empty list is cleared and pulled to refresh unless a refresh is already running, which
    // would only duplicate the first-page request; a list with rows is just redrawn.
    if (!hasRows(m_table)) {
        emptyTable(m_table);
        if (!m_table->isRefreshing())
            m_table->launchRefreshing();
    } else {
        m_table->reloadData();
    }
}

void BXMyHuiYeViewController::OnWenZhangClick(QObject *)
{
    AnalyticsClient::shared().event(QStringLiteral("quiv_article"));
    showArticlesPage();
    if (!signedIn() || !m_tableWz)
        return;
    AppDelegate *app = AppDelegate::shared();
    // With kept rows and no tab-selection flag, the articles are only redrawn.
    if (hasRows(m_tableWz) && !app->viewwillAppearbool()) {
        m_tableWz->reloadData();
        return;
    }
    // The tab-selection flag is used up here, so the next visit keeps the rows.
    app->setViewwillAppearbool(false);
    // Its pages are already coming again from the first (a write changed them): emptied now, a page
    // of that walk on its way would land in an empty list and be all it shows.
    if (m_tableWz->isPictureHeld()) {
        m_tableWz->reloadData();
        return;
    }
    emptyTable(m_tableWz);
    if (!m_tableWz->isRefreshing())
        m_tableWz->launchRefreshing();
}

void BXMyHuiYeViewController::createHuiYeOnClick(QObject *)
{
    AnalyticsClient::shared().event(QStringLiteral("quiv_create"));
    BXpushViewController(new BXCreateHuiYeViewController());
}

// A new search empties the articles list and reloads it; requestWenZhangData reads the keyword
// from the field.
bool BXMyHuiYeViewController::textFieldShouldReturn()
{
    if (m_search)
        m_search->clearFocus();
    if (m_tableWz) {
        emptyTable(m_tableWz);
        m_tableWz->launchRefreshing();
    }
    return true;
}

void BXMyHuiYeViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // By the list that asks, whichever page shows: a list loading again in place (after a write, or
    // walking its pages again) may ask while the other page is shown, and its load must end its own.
    if (table == m_tableWz)
        requestWenZhangData(m_tableWz, isReStartLoading);
    else if (table == m_table)
        requestHuiYeData(m_table, isReStartLoading);
    else if (magazinesPageShown())
        requestHuiYeData(m_table, isReStartLoading);
    else
        requestWenZhangData(m_tableWz, isReStartLoading);
}

QRectF BXMyHuiYeViewController::magazinesPlaceholderFrame() const
{
    // The placeholder covers the magazines list area: y 64 + 40 = 104, with the height the list
    // itself has.
    return QRectF(0, kCreateBarHeight + 64, m_table ? UI::frame(m_table).width() : UI::screenWidth(),
                  UI::screenHeight() - 64 - kCreateBarHeight - tabBarHeight());
}

QRectF BXMyHuiYeViewController::articlesPlaceholderFrame() const
{
    return QRectF(0, kSearchBarHeight + 64, m_tableWz ? UI::frame(m_tableWz).width() : UI::screenWidth(),
                  UI::screenHeight() - 64 - kSearchBarHeight - tabBarHeight());
}

void BXMyHuiYeViewController::requestHuiYeData(UIPullingTableView *table, bool isReStartLoading)
{
    if (!table)
        return;
    // A restart or an empty list asks for the first page, so a load-more on an empty list also
    // starts over.
    const bool first = isReStartLoading || !hasRows(table);
    const BXActionPtr action = first ? launchMenuAction(QStringLiteral("my.magazine"))
                                     : (m_mag ? m_mag->next_page() : nullptr);
    if (!action) {
        table->setReachedTheEnd(true);
        table->tableViewDidFinishedLoading();
        return;
    }
    // Only the newest first-page request may replace the list.
    const int generation = first ? ++m_magGeneration : m_magGeneration;
    QPointer<BXMyHuiYeViewController> self(this);
    QPointer<UIPullingTableView> t(table);
    // Both failure callbacks go through one handler built with kPageFailure.
    auto failed = listLoadFailed(this, table, kPageFailure);
    BXApiHelper::defaultBXApiHelper()->apiMymagazineRequest(
        action, BXParamDic(), BXParamDic(),
        [self, t, first, generation](int status, const QString &info, const BXData &data) {
            // If the screen or the table has gone, the answer is ignored.
            if (!self || !t)
                return;
            self->RemoveListNullview();
            auto model = data.as<BXMymagazine>();
            // Only a status of 1 with a magazines model for the current generation changes
            // anything; every other answer still ends the loading below.
            if (status == 1 && model && generation == self->m_magGeneration) {
                self->m_mag = model;
                const QList<BXMagazineModelPtr> list = model->magazine_list();
                if (!list.isEmpty())
                    MainQueue::after(0.1, self, [self] {
                        if (self)
                            self->NotifMyHuiYeYinDao();
                    });
                if (model->user() && self->m_huiyeLabel)
                    self->m_huiyeLabel->setText(model->headerText());
                // The article count comes with the magazines, before the articles page is visited.
                if (const QString articles = model->articleHeaderText(); !articles.isEmpty() && self->m_wenzhangLabel)
                    self->m_wenzhangLabel->setText(articles);
                PullingTable kit(t);
                // The empty placeholder appears only for an empty first page, on a list with no
                // rows, while this page is shown.
                if (list.isEmpty() && first && !self->hasRows(t) && self->magazinesPageShown())
                    self->createListNullview(QStringLiteral("你还未创建荟页~"), self->magazinesPlaceholderFrame(),
                                             UIImage::named(QStringLiteral("icon_jiazai_logo")));
                if (!list.isEmpty()) {
                    // A first page replaces the tagged section; later pages append to that same
                    // section.
                    if (first)
                        kit.bindCell(&BXMyHuiYeTableViewCell::cellClass(), BXModelAryMake(list), nullptr, kMagazineTag);
                    else
                        kit.addCellModelAry(BXModelAryMake(list), kMagazineTag);
                    t->reloadData();
                }
                // The list ends on an empty page or when no next page is given.
                t->setReachedTheEnd(list.isEmpty() || !model->next_page());
            }
            // Loading ends for every answer, including dropped ones, and any service message is
            // shown.
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

void BXMyHuiYeViewController::requestWenZhangData(UIPullingTableView *table, bool isReStartLoading)
{
    if (!table)
        return;
    const bool first = isReStartLoading || !hasRows(table);
    // The articles' first-page action is looked up in the stored magazines answer's menu, so until
    // a magazines answer arrives it is null and the list ends at once.
    const BXActionPtr action = first ? BXApiHelper::actionWithRel(QStringLiteral("my.article"),
                                                                  m_mag ? m_mag->menu() : QList<BXActionPtr>())
                                     : (m_wz ? m_wz->next_page() : nullptr);
    if (!action) {
        table->setReachedTheEnd(true);
        table->tableViewDidFinishedLoading();
        return;
    }
    BXParamDic params;
    QString keyword = m_search ? m_search->text() : QString();
    // All spaces are removed, so "my  trip" is sent as "mytrip" and a field of spaces sends no
    // keyword.
    keyword.remove(QLatin1Char(' '));
    if (!keyword.isEmpty())
        params.insert(QStringLiteral("keyword"), keyword);
    const int generation = first ? ++m_wzGeneration : m_wzGeneration;
    QPointer<BXMyHuiYeViewController> self(this);
    QPointer<UIPullingTableView> t(table);
    auto failed = listLoadFailed(this, table, kPageFailure);
    BXApiHelper::defaultBXApiHelper()->apiMyArticle(
        action, params, BXParamDic(),
        [self, t, first, generation](int status, const QString &info, const BXData &data) {
            if (!self || !t)
                return;
            self->RemoveListNullview();
            auto model = data.as<BXMyArticleListModel>();
            // The same rule as for magazines: only a status of 1 with an articles model for the
            // current generation changes anything.
            if (status == 1 && model && generation == self->m_wzGeneration) {
                self->m_wz = model;
                const QList<BXMyArticleModelPtr> groups = model->list();
                if (!groups.isEmpty())
                    MainQueue::after(0.1, self, [self] {
                        if (self)
                            self->NotifMyWenZhangYinDao();
                    });
                if (model->user() && self->m_wenzhangLabel)
                    self->m_wenzhangLabel->setText(model->headerText());
                if (groups.isEmpty()) {
                    // The empty placeholder appears only for an empty first page, on a list with
                    // no rows, while the articles page is shown.
                    if (first && !self->hasRows(t) && !self->magazinesPageShown())
                        self->createListNullview(QStringLiteral("你还未发布文章~"), self->articlesPlaceholderFrame(),
                                                 UIImage::named(QStringLiteral("icon_jiazai_logo")));
                    if (!model->next_page())
                        t->setReachedTheEnd(true);
                } else {
                    // Keeps only the groups of the latest page.
                    self->m_myWenZhangArr = groups;
                    PullingTable kit(t);
                    // A first page clears the list and restarts the section counter, so tags start
                    // again at "0".
                    if (first) {
                        self->m_index = 0;
                        kit.reInitAllData();
                    }
                    for (const BXMyArticleModelPtr &g : groups) {
                        // One section per date group, tagged by a counter that runs across pages:
                        // a first page with 3 groups tags them 0 to 2, and the next page goes on
                        // from 3. The group is bound as the section's own model.
                        kit.bindCell(&BXMyWenZhangTableViewCell::cellClass(), BXModelAryMake(g->article_list()), g,
                                     QString::number(self->m_index));
                        ++self->m_index;
                    }
                    t->setReachedTheEnd(!model->next_page());
                    t->reloadData();
                }
            }
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

QList<BXMagazineModelPtr> BXMyHuiYeViewController::getSectionTableview() const
{
    QList<BXMagazineModelPtr> out;
    if (!m_table)
        return out;
    // All magazine rows sit in the one tagged section; rows of any other model type are skipped.
    if (BXModelAryPtr ary = PullingTable(m_table).getDataAryInSectionTag(kMagazineTag))
        for (const BXModelPtr &m : ary->rows)
            if (auto mag = std::dynamic_pointer_cast<BXMagazineModel>(m))
                out.append(mag);
    return out;
}

QList<BXArticleModelPtr> BXMyHuiYeViewController::getwenzhangSectionTableview() const
{
    QList<BXArticleModelPtr> out;
    if (!m_tableWz)
        return out;
    PullingTable kit(m_tableWz);
    // Collects the articles of every section, in section order.
    for (int s = 0; s < m_tableWz->numberOfSections(); ++s)
        out += getSectionTableview(s);
    return out;
}

QList<BXArticleModelPtr> BXMyHuiYeViewController::getSectionTableview(int section) const
{
    QList<BXArticleModelPtr> out;
    if (!m_tableWz)
        return out;
    if (BXModelAryPtr ary = PullingTable(m_tableWz).getDataAryInSection(section))
        for (const BXModelPtr &m : ary->rows)
            if (auto a = std::dynamic_pointer_cast<BXArticleModel>(m))
                out.append(a);
    return out;
}

void BXMyHuiYeViewController::timerScrollview()
{
    // Unmarks every magazine row and redraws: this is what the menu-close handler runs.
    for (const BXMagazineModelPtr &m : getSectionTableview())
        m->setIs_menu_select(false);
    if (m_table)
        m_table->reloadData();
}

void BXMyHuiYeViewController::timerwenzhangScrollview()
{
    if (m_articleActions)
        m_articleActions->timerScrollview();
}

void BXMyHuiYeViewController::clearmenuscroll()
{
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false); // reports the close, which clears and reloads
    else
        timerScrollview();
}

void BXMyHuiYeViewController::clearWenzhangmenuscroll()
{
    if (m_articleActions)
        m_articleActions->clearmenuscroll();
}

void BXMyHuiYeViewController::scrollViewDidScroll(UIScrollView *scrollView)
{
    // Scrolling the magazines list tells its menu host. Dragging the articles list also drops the
    // search field's focus before telling its own host.
    if (scrollView == m_table) {
        if (m_menus)
            m_menus->listDidScroll();
    } else if (scrollView == m_tableWz) {
        if (m_search && m_search->hasFocus() && m_tableWz->isDragging())
            m_search->clearFocus();
        if (m_wzMenus)
            m_wzMenus->listDidScroll();
    }
}

void BXMyHuiYeViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *table)
{
    // Rows are wired only inside their own table: magazine rows get the magazine menu host and
    // their four callbacks.
    if (auto *row = qobject_cast<BXMyHuiYeTableViewCell *>(cell); row && table == m_table) {
        row->setMenuHost(m_menus);
        row->setOnClickHuiyeListCallBack([this](const BXMagazineModelPtr &m) { openMagazine(m); });
        row->setOnClickHuiyeShareCallBack([this](const BXMagazineModelPtr &m) { shareMagazine(m); });
        row->setOnClickHuiyeEditCallBack([this](const BXMagazineModelPtr &m) { editMagazine(m); });
        row->setOnClickHuiyeDeleteCallBack(
            [this](const BXMagazineModelPtr &m, const IndexPath &) { confirmDeleteMagazine(m); });
        return;
    }
    auto *row = qobject_cast<BXMyWenZhangTableViewCell *>(cell);
    if (!row || table != m_tableWz)
        return;
    // Kept for callers that read the application-wide list type; the row itself takes it from here.
    AppDelegate::shared()->setArticleListType(0);
    row->setMenuHost(m_wzMenus, 0);
    row->setOnClickWenZhangListCallBack([this](const BXArticleModelPtr &a) { openArticle(a); });
    row->setOnClickWenzhangDianZanCallBack([this](const BXArticleModelPtr &a) {
        if (m_articleActions)
            m_articleActions->star(a);
    });
    row->setOnClickWenzhanShouRuCallBack([this](const BXArticleModelPtr &a) {
        if (m_articleActions)
            m_articleActions->collect(a);
    });
    row->setOnClickWenzhanShareCallBack([this](const BXArticleModelPtr &a) { shareArticle(a); });
    row->setOnClickWenzhanEditCallBack([this](const BXArticleModelPtr &a) { editArticle(a); });
    row->setOnClickWenzhanDeleteCallBack([this](const BXArticleModelPtr &a) {
        if (m_articleActions)
            m_articleActions->confirmDelete(a);
    });
}

double BXMyHuiYeViewController::tableViewHeightForHeaderInSection(UITableView *table, int section)
{
    // Only the articles table has section headers, and only while its page is shown; everything
    // else gets height 0.
    if (table != m_tableWz || magazinesPageShown())
        return 0;
    return BXArticleListScreen::tableViewHeightForHeaderInSection(table, section);
}

QWidget *BXMyHuiYeViewController::tableViewViewForHeaderInSection(UITableView *table, int section)
{
    if (table != m_tableWz || magazinesPageShown())
        return nullptr;
    return BXArticleListScreen::tableViewViewForHeaderInSection(table, section);
}

void BXMyHuiYeViewController::showGuide(const QString &flag, UITableView *list)
{
    // Only one guide is shown at a time.
    if (m_guide)
        return;
    // When no picture comes back, nothing is shown and m_guide stays empty.
    UIImageView *guide = guideOnce(flag, QStringLiteral("home_yindao_5"), QStringLiteral("yindaoImgView"));
    if (!guide)
        return;
    m_guide = guide;
    // The picture frames a row at 150-214 of its own 375 x 667 points, its words and "我知道了" under
    // that: the frame goes around the first row of the list it explains.
    frameFirstRow(guide, QStringLiteral("home_yindao_5"), QRectF(40, 150, 295, 64), QRectF(0, 236, 375, 230), list);
    QPointer<BXMyHuiYeViewController> self(this);
    // Tapping the guide fades it away, provided the screen still exists.
    UIKeyCommands::keysTap(new UITapGestureRecognizer(guide, [self](UITapGestureRecognizer *) {
        if (self)
            self->removeyindaoview();
    }));
}

void BXMyHuiYeViewController::NotifMyHuiYeYinDao()
{
    showGuide(QStringLiteral("myHuiYe_yindao_image"), m_table);
}

void BXMyHuiYeViewController::NotifMyWenZhangYinDao()
{
    showGuide(QStringLiteral("myWenzhang_yindao_image"), m_tableWz);
}

void BXMyHuiYeViewController::removeyindaoview()
{
    QPointer<QWidget> g = m_guide;
    // m_guide is cleared before the fade, so another guide may open while this one fades.
    m_guide = nullptr;
    fadeAway(g);
}

QList<BXActionPtr> BXMyHuiYeViewController::magazineActions() const
{
    return m_mag ? m_mag->actions() : QList<BXActionPtr>();
}

QList<BXActionPtr> BXMyHuiYeViewController::articleActionList() const
{
    return m_wz ? m_wz->actions() : QList<BXActionPtr>();
}

void BXMyHuiYeViewController::openMagazine(const BXMagazineModelPtr &m)
{
    if (!m)
        return;
    auto *detail = new BXMagazineCoverViewController();
    detail->setParams({{QStringLiteral("id"), m->base_id().stringValue()}});
    detail->setMagazineListType(1);
    BXpushViewController(detail);
    clearmenuscroll();
}

void BXMyHuiYeViewController::openShareSheet(const BXSharePtr &share, const QString &rel,
                                             const QList<BXActionPtr> &actions, const QJsonValue &id)
{
    // The sheet is added to the window so it covers the whole screen; with no window or no share
    // data nothing opens.
    QWidget *window = view()->window();
    if (!window || !share)
        return;
    // An earlier sheet is removed first, so only one is open at a time.
    if (m_shareView)
        UI::removeFromSuperview(m_shareView);
    auto *sheet = new BXShareView(QRect(QPoint(0, 0), UI::screenSize()), 1);
    sheet->setObjectName(QStringLiteral("bxshareview"));
    UI::addSubview(window, sheet);
    m_shareView = sheet;
    QPointer<BXShareView> guard(sheet);
    // Removal waits 0.3 s and checks the sheet before and after the wait, since it may already be
    // gone.
    auto removeLater = [guard] {
        if (guard)
            MainQueue::after(0.3, guard, [guard] {
                if (guard)
                    UI::removeFromSuperview(guard);
            });
    };
    sheet->setOnClickCloseViewCallBack(removeLater);
    QPointer<BXMyHuiYeViewController> self(this);
    // Any pick closes the sheet first; the share then runs only if the screen still exists.
    sheet->setOnClickBxShareCallBack([self, share, rel, actions, id, removeLater](int tag) {
        removeLater();
        if (!self)
            return;
        auto report = [rel, actions, id] { BXShareRoutine::submitShare(rel, actions, id); };
        // A copied link reports nothing here.
        BXShareRoutine::fasongshare(share, tag, BXShareRoutine::hostForScreen(self, report, false));
    });
    sheet->show();
    sheet->raise();
    sheet->openview();
}

void BXMyHuiYeViewController::shareMagazine(const BXMagazineModelPtr &m)
{
    if (!m || !m->share())
        return;
    // Reported under "magazine.share", with the magazines answer's actions and the magazine id.
    openShareSheet(m->share(), QStringLiteral("magazine.share"), magazineActions(), m->base_id().json());
}

void BXMyHuiYeViewController::editMagazine(const BXMagazineModelPtr &m)
{
    if (!m)
        return;
    // Emptied, so that the list reloads when this screen shows again.
    emptyTable(m_table);
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("magazine.edit_config"), magazineActions());
    if (!action)
        return;
    auto *editor = new BXFoundMainViewController();
    editor->setMagazineid(m->base_id().stringValue());
    // The editor gets the magazine's id and the edit_config action from the magazines answer.
    editor->setM_action(action);
    BXpushViewController(editor);
    clearmenuscroll();
}

void BXMyHuiYeViewController::confirmDeleteMagazine(const BXMagazineModelPtr &m)
{
    if (!m)
        return;
    // Any open menu closes before the alert appears.
    clearmenuscroll();
    auto *alert = new UIAlertView(QString(), QStringLiteral("是否删除该荟页？"), nullptr, QStringLiteral("取消"),
                                  {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("deleteMagazineAlert"));
    alert->setSafeDefault(true);
    BXAlertCancelKey::install(alert, 0);
    QPointer<BXMyHuiYeViewController> self(this);
    // Index 1 is the confirm button, the first one after cancel at 0; any other index does
    // nothing.
    showWithCompletionHandler(alert, [self, m](int index) {
        if (self && index == 1)
            self->deleteMagazine(m);
    });
}

void BXMyHuiYeViewController::deleteMagazine(const BXMagazineModelPtr &m)
{
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("magazine.delete"), magazineActions());
    // m_deletingMagazine blocks a second delete while one is out; finish clears it on success,
    // error and failure alike.
    if (!action || !m || m_deletingMagazine)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("id"), m->base_id().json().toVariant());
    m_deletingMagazine = true;
    const QJsonValue id = m->base_id().json();
    QPointer<BXMyHuiYeViewController> self(this);
    auto finish = [self](const QString &text) {
        if (!self)
            return;
        self->m_deletingMagazine = false;
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, BXParamDic(),
        [self, id, finish](int status, const QString &info, const BXData &) {
            // Only a status of 1 removes the row; finish runs for every answer and shows its
            // message.
            if (self && status == 1)
                self->removeMagazine(id);
            finish(info);
        },
        [finish](int, const QString &info) { finish(info); }, [finish](const QString &text) { finish(text); });
}

void BXMyHuiYeViewController::removeMagazine(const QJsonValue &id)
{
    if (!m_table)
        return;
    for (const BXMagazineModelPtr &m : getSectionTableview())
        m->setIs_menu_select(false);
    // By id: the list may have been reloaded since the delete was asked for.
    const qint64 wanted = BXValue(id).longLongValue();
    bool remain = false;
    if (BXModelAryPtr ary = PullingTable(m_table).getDataAryInSectionTag(kMagazineTag)) {
        // Every row with that id is removed from the tagged section, whatever its position now.
        ary->rows.erase(std::remove_if(ary->rows.begin(), ary->rows.end(),
                                       [wanted](const BXModelPtr &r) {
                                           auto mag = std::dynamic_pointer_cast<BXMagazineModel>(r);
                                           return mag && mag->base_id().longLongValue() == wanted;
                                       }),
                        ary->rows.end());
        remain = !ary->rows.isEmpty();
    }
    // The list is then emptied anyway. If magazines remain and the page is shown, it refreshes
    // from its first page; otherwise its emptiness makes the next visit reload.
    emptyTable(m_table);
    if (remain) {
        if (magazinesPageShown())
            m_table->launchRefreshing();
    } else {
        // With none left, the placeholder shows only on the magazines page, and the list is marked
        // ended so no page is asked for.
        if (magazinesPageShown())
            createListNullview(QStringLiteral("你还未创建荟页~"), magazinesPlaceholderFrame(),
                               UIImage::named(QStringLiteral("icon_jiazai_logo")));
        m_table->setReachedTheEnd(true);
    }
    // The articles list reloads at its next visit.
    emptyTable(m_tableWz);
}

void BXMyHuiYeViewController::openArticle(const BXArticleModelPtr &a)
{
    BXMagazineArticleActions::openArticle(this, a);
}

void BXMyHuiYeViewController::shareArticle(const BXArticleModelPtr &a)
{
    if (!a || !a->share())
        return;
    // Reported under "article.share", with the articles answer's actions and the article id.
    openShareSheet(a->share(), QStringLiteral("article.share"), articleActionList(), a->base_id().json());
    clearWenzhangmenuscroll();
}

void BXMyHuiYeViewController::editArticle(const BXArticleModelPtr &a)
{
    if (!a)
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("article.edit_prepare"), articleActionList());
    if (!action)
        return;
    // Both lists are emptied, so both reload after the editor closes.
    emptyTable(m_table);
    emptyTable(m_tableWz);
    auto *publish = new QVReleaseArticleViewController();
    publish->setM_action(action);
    publish->setControllerStyle(1);
    // The editor gets the article id and the edit_prepare action from the articles answer.
    publish->setParams({{QStringLiteral("id"), a->base_id().json().toVariant()}});
    BXpushViewController(publish);
    clearWenzhangmenuscroll();
}

void BXMyHuiYeViewController::removeArticle(const QJsonValue &id)
{
    if (!m_tableWz)
        return;
    const qint64 wanted = BXValue(id).longLongValue();
    PullingTable kit(m_tableWz);
    int remain = 0;
    // The id is removed from every section, and the rows that remain are counted across all of
    // them.
    for (int s = 0; s < m_tableWz->numberOfSections(); ++s) {
        BXModelAryPtr ary = kit.getDataAryInSection(s);
        if (!ary)
            continue;
        ary->rows.erase(std::remove_if(ary->rows.begin(), ary->rows.end(),
                                       [wanted](const BXModelPtr &r) {
                                           auto a = std::dynamic_pointer_cast<BXArticleModel>(r);
                                           return a && a->base_id().longLongValue() == wanted;
                                       }),
                        ary->rows.end());
        remain += ary->count();
    }
    for (const BXArticleModelPtr &a : getwenzhangSectionTableview())
        a->setIs_menu_select(false);
    emptyTable(m_tableWz);
    // The same rule as for magazines: with rows left, the list refreshes if its page is shown;
    // with none left, the placeholder shows on that page and the list ends.
    if (remain > 0) {
        if (!magazinesPageShown())
            m_tableWz->launchRefreshing();
    } else {
        if (!magazinesPageShown())
            createListNullview(QStringLiteral("你还未发布文章~"), articlesPlaceholderFrame(),
                               UIImage::named(QStringLiteral("icon_jiazai_logo")));
        m_tableWz->setReachedTheEnd(true);
    }
    // The magazines' counts reload at their next visit.
    emptyTable(m_table);
}
