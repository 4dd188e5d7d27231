/*
 * Runs the keyword search screen: a panel with the search field and four tab buttons sits above a
 * horizontal pager that holds one pull-to-refresh table per result kind. Pressing return empties
 * every list and opens the special-topics tab. Choosing a tab by button or by swipe goes through
 * markTab, slideIndicatorTo and afterSelect, which loads the list only when it holds no rows.
 * requestInTable sends the search for a table's tag, and a per-tag generation counter drops
 * answers that arrive after a newer search or refresh of that list. Subscribe and follow requests
 * keep their record in m_inFlight until they end, and configureCell disables the buttons of those
 * rows.
 */
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeLists.h"
#include "Source/Core/TakeMain/Controller/BXTopicAction.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSerchHuYeTableViewCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"

#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {
// The panel as drawn for a 320-point-wide screen: the keyword row, then the tab row.
const double kPanelHeight = 80;
// The tab row starts 44 down the panel and is 34 tall, so it ends at 78 inside the 80-tall panel;
// each of these values is multiplied by designScale() where it is used.
const double kTabTop = 44;
const double kTabHeight = 34;
// Plain and chosen title colors; markTab gives the chosen color to one tab and the plain color to
// the rest.
const QColor kTitleColor(104, 104, 104);
const QColor kChosenTitleColor(55, 55, 55);
// Color of the bar that slides under the chosen tab.
const QColor kIndicatorColor(221, 27, 56);

// Tab tag -> what the list shows.
const char *const kTabNames[4] = {"huiye", "wenzhang", "user", "special"};
// Indexed by tag, like kTabNames; the tab's place on screen comes from pageOfTag.
const char *const kTabTitles[4] = {"荟页", "文章", "用户", "专题"};
// pageOfTag and tagOfPage undo each other: tag 3 (special topics) is page 0 and tag 0 is page 1,
// and tagOfPage(pageOfTag(2)) = tagOfPage(3) = 2.
int pageOfTag(int tag) { return (tag + 1) % 4; }
int tagOfPage(int page) { return (page + 3) % 4; }
// The section tag under which a list's rows are bound. Tag 0 gives "1" and tag 3 gives "4", the
// same number that is sent as the search type.
QString sectionTagOf(int tag) { return QString::number(tag + 1); }

// The launch object's actions, where the search and user-home rels are looked up; empty when no
// launch object is held.
QList<BXActionPtr> launchActions()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return lunch ? lunch->actions() : QList<BXActionPtr>();
}

// Rows made of one answer's list: more than a page ever shows; the rest of a longer list is left unread.
constexpr qsizetype kMaxPageRows = 200;

// The rows of one list; `total` says how many entries the answer held.
BXModelList rowsOf(const BXSearchResultPtr &r, int tag, qsizetype *total)
{
    *total = 0;
    // With no answer, the result is no rows and a total of 0.
    if (!r)
        return {};
    // Each tag reads its own list key, and any tag other than 0 to 2 reads the special list.
    switch (tag) {
    case 0: return BXModel::upcast(r->listHeadAs<BXMagazineModel>(QStringLiteral("magazine_list"), kMaxPageRows, total));
    case 1: return BXModel::upcast(r->listHeadAs<BXArticleModel>(QStringLiteral("article_list"), kMaxPageRows, total));
    case 2: return BXModel::upcast(r->listHeadAs<BXUser>(QStringLiteral("user_list"), kMaxPageRows, total));
    default: return BXModel::upcast(r->listHeadAs<BXSpecialModel>(QStringLiteral("special_list"), kMaxPageRows, total));
    }
}

// What a list keeps of its answer once its rows are made: the next page and the row actions.
BXSearchResultPtr pagingOf(const BXSearchResultPtr &r)
{
    // A null answer keeps nothing, so the list has no next page and no actions.
    if (!r)
        return nullptr;
    // A new result that holds only those two fields, so m_lists never keeps the answer's entries
    // alive.
    auto kept = std::make_shared<BXSearchResult>();
    kept->setNext_page(r->next_page());
    kept->setActions(r->actions());
    return kept;
}

// The cell class bound to each list's section; like rowsOf, it uses the special-topic class for
// any tag past 2.
const BXCellClass *cellClassOf(int tag)
{
    switch (tag) {
    case 0: return &BXSerchHuYeTableViewCell::cellClass();
    case 1: return &BXSearchArticleTableCell::cellClass();
    case 2: return &BXInterestOrFansTableCell::cellClass();
    default: return &QVSpecialListCell::cellClass();
    }
}
}

BXSearchViewController::BXSearchViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    BXSearchViews::loadImages();
}

BXSearchViewController::~BXSearchViewController() = default;

QWidget *BXSearchViewController::createLeftNavView(const QString &imageName)
{
    const double k = UI::designScale();
    // A 66 by 44 tap area placed 20·k down. The image is centered vertically in it, so a 20-tall
    // image lands at y 12.
    auto *item = new UIView(QRectF(0, 20 * k, 66, 44));
    item->setObjectName(QStringLiteral("leftNavView"));
    const QPixmap img = UIImage::named(imageName);
    auto *iv = new UIImageView(img, item);
    iv->setFrame(QRectF(20 * k, (44 - img.height()) / 2.0, img.width(), img.height()));
    auto *b = new UIButton(item);
    b->setObjectName(QStringLiteral("backButton"));
    b->setFrame(QRectF(0, 0, 66, 44));
    // The button can outlive the controller, so the click goes through a QPointer and does nothing
    // once the controller is gone.
    QPointer<BXSearchViewController> self(this);
    b->addAction([self]() {
        if (self)
            self->BXleftNavButtonClicked();
    });
    iv->show();
    b->show();
    return item;
}

void BXSearchViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(true);
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const QRectF screen = UI::screenBounds();

    mainview_ = new UIView(screen, view());
    mainview_->setObjectName(QStringLiteral("mainview_"));
    mainview_->setBackgroundColor(QColor(242, 242, 242));
    mainview_->show();

    // The panel starts 20 below the top and is 80·k tall; the pager below uses its bottom edge as
    // its own top.
    serchview_ = new UIView(QRectF(0, 20, W, kPanelHeight * k), mainview_);
    serchview_->setObjectName(QStringLiteral("serchview_"));
    serchview_->setBackgroundColor(QColor(250, 250, 250));
    auto *bg = new UIImageView(UIImage::named(QStringLiteral("search_field_bg")), serchview_);
    bg->setObjectName(QStringLiteral("serchimageview_bg_"));
    bg->setFrame(QRectF(50 * k, 7 * k, W - 60 * k, 30 * k));
    auto *logo = new UIImageView(UIImage::named(QStringLiteral("icon_sousuo")), serchview_);
    logo->setObjectName(QStringLiteral("serchlogo_"));
    logo->setFrame(QRectF(60 * k, 14.5 * k, 15, 15));
    serchtextfield_ = new UITextField(serchview_);
    serchtextfield_->setObjectName(QStringLiteral("serchtextfield_"));
    serchtextfield_->setFrame(false);
    serchtextfield_->setPlaceholder(QStringLiteral("搜索专题/荟页/文章/用户"));
    serchtextfield_->setStyleSheet(QStringLiteral("background: transparent;"));
    UI::setFrame(serchtextfield_, QRectF(82 * k, 7 * k, W - 82 * k - 14 * k, 30 * k));
    // Pressing return in the field runs the same search as calling textFieldShouldReturn.
    connect(serchtextfield_, &QLineEdit::returnPressed, this, [this]() { textFieldShouldReturn(); });
    // The tabs are built hidden; showTabs reveals them once a search is made or a keyword was
    // preset.
    buildTabs(k);
    for (QWidget *w : std::initializer_list<QWidget *>{bg, logo, serchtextfield_.data()})
        w->show();
    serchview_->show();
    // A half-unit divider along the bottom edge of the panel.
    auto *panelLine = new UIView(QRectF(0, kPanelHeight * k - 0.5, W, 0.5), serchview_);
    QColor lc(156, 156, 156);
    lc.setAlphaF(0.45);
    panelLine->setBackgroundColor(lc);
    panelLine->show();

    UI::addSubview(view(), createLeftNavView(QStringLiteral("icon_fanhui")));

    const double top = UI::frame(serchview_).bottom();
    // The pager fills whatever height the screen leaves below the panel.
    const double pagerH = screen.height() - top;
    mainScrollView = new UIScrollView(QRectF(0, top, W, pagerH), mainview_);
    mainScrollView->setObjectName(QStringLiteral("mainScrollView"));
    UI::setTag(mainScrollView, 4001);
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setShowsScrollIndicators(false);
    // Four pages wide, one per list, so a content offset of page·W shows that page.
    mainScrollView->setContentSize(QSizeF(4 * W, pagerH));
    // As delegate, this controller receives scrollViewDidScroll and scrollViewDidEndDecelerating,
    // which track the page and load it after a swipe.
    mainScrollView->setDelegate(this);
    mainScrollView->show();
    // Page order: special topics, magazines, articles, users.
    for (int page = 0; page < 4; ++page) {
        const int tag = tagOfPage(page);
        // Each table sits at its page's x position, but m_tables is indexed by tag, not by page.
        auto *t = new UIPullingTableView(QRectF(page * W, 0, W, pagerH), this);
        t->setObjectName(QStringLiteral("tableView%1").arg(tag));
        t->setSeparatorStyle(UITableView::SeparatorStyle::None);
        UI::addSubview(mainScrollView->contentView(), t);
        m_tables[tag] = t;
    }
    // Swiping is blocked until showTabs runs, so no list can be reached before a keyword exists.
    UI::setUserInteractionEnabled(mainScrollView, false);

    serchtextfield_->setText(m_searchText);
    // Starts on search type 4 (tag 3, special topics), which matches m_selectTabindex 0, the
    // special-topics page.
    m_searchType = 4;
    // A keyword set before the push opens straight onto the special-topics tab, and selecting that
    // tab loads it because its table is still empty.
    if (!m_searchText.isEmpty()) {
        showTabs();
        selectOnswitchClass(m_tabButtons[3]);
    }
}

// Lays the four tabs across the panel's lower row in page order. Each tab is a title label under a
// transparent button whose widget tag is the tab's tag; the member arrays are filled by tag.
void BXSearchViewController::buildTabs(double k)
{
    const double W = UI::screenWidth();
    const double tabW = W / 4;
    for (int page = 0; page < 4; ++page) {
        const int tag = tagOfPage(page);
        const QString name = QString::fromLatin1(kTabNames[tag]);
        // With W 320, tabW is 80, so tag 0 (page 1) starts at x 80 and tag 3 (page 0) starts at x
        // 0.
        auto *v = new UIView(QRectF(page * tabW, kTabTop * k, tabW, kTabHeight * k), serchview_);
        v->setObjectName(name + QStringLiteral("view_"));
        auto *title = new UILabel(QRectF(0, 0, tabW, kTabHeight * k), v);
        title->setObjectName(name + QStringLiteral("_title_"));
        title->setText(QString::fromUtf8(kTabTitles[tag]));
        title->setTextAlignment(Qt::AlignHCenter);
        title->setFont(UIFont::systemFont(16));
        title->setTextColor(kTitleColor);
        auto *b = new UIButton(v);
        b->setObjectName(name + QStringLiteral("_btn_"));
        b->setFrame(QRectF(0, 0, tabW, kTabHeight * k));
        // selectOnswitchClass reads this tag back to know which list was chosen.
        UI::setTag(b, tag);
        // The click reaches the button only while the button still exists.
        QPointer<UIButton> guard(b);
        b->addAction([this, guard]() {
            if (guard)
                selectOnswitchClass(guard);
        });
        title->show();
        b->show();
        // Hidden until showTabs.
        v->hide();
        m_tabViews[tag] = v;
        m_tabTitles[tag] = title;
        m_tabButtons[tag] = b;
    }
    // Sits on the bottom two units of the tab row (y 76 at k 1) under page 0, the special-topics
    // tab, until slideIndicatorTo moves it.
    tab_Select_label_ = new UIView(QRectF(0, (kTabTop + kTabHeight) * k - 2, tabW, 2), serchview_);
    tab_Select_label_->setObjectName(QStringLiteral("tab_Select_label_"));
    tab_Select_label_->setBackgroundColor(kIndicatorColor);
    tab_Select_label_->hide();
}

void BXSearchViewController::viewHasBeenLoad()
{
    // A subscription or a follow made on a screen opened from the results shows on their rows.
    reloadWhenShownAfter({BXChangeKind::Subscription, BXChangeKind::Follow}, [this](const QList<BXChange> &changes) {
        // Each change is applied to the rows of every section in all four tables, skipping tables
        // that are gone.
        for (UIPullingTableView *t : m_tables)
            if (t)
                for (const BXModelAryPtr &section : PullingTable(t).p_dataAry())
                    for (const BXChange &c : changes)
                        BXChanges::patch(section->rows, c);
    });
    if (serchtextfield_) {
        serchtextfield_->setFont(UIFont::systemFont(16));
        QPalette pal = serchtextfield_->palette();
        pal.setColor(QPalette::Text, QColor(139, 140, 146));
        serchtextfield_->setPalette(pal);
    }
    for (int tag = 0; tag < 3; ++tag)
        if (m_tabTitles[tag]) {
            m_tabTitles[tag]->setFont(UIFont::systemFont(16));
            // A selected tab keeps its chosen color; any other tab gets the plain one.
            if (!m_tabButtons[tag] || !m_tabButtons[tag]->isSelected())
                m_tabTitles[tag]->setTextColor(kTitleColor);
        }
}

// Reloads only the list on the current page, whose rows may have been patched while another screen
// was on top.
void BXSearchViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    if (UIPullingTableView *t = m_tables[tagOfPage(m_selectTabindex)])
        t->reloadData();
    // Paired with endLogPageView in viewWillDisappear under the same page name.
    AnalyticsClient::shared().beginLogPageView(QStringLiteral("搜索"));
}

void BXSearchViewController::viewDidAppear(bool animated)
{
    BXCustomViewController::viewDidAppear(animated);
    // The field takes focus each time the screen has appeared, ready for typing.
    if (serchtextfield_)
        serchtextfield_->setFocus(Qt::OtherFocusReason);
}

void BXSearchViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    AnalyticsClient::shared().endLogPageView(QStringLiteral("搜索"));
}

// Only the space character is removed, not tabs or other whitespace. A field holding only spaces
// gives an empty keyword, which textFieldShouldReturn rejects.
QString BXSearchViewController::keyword() const
{
    // The field's text without any blank (" "): "城市 观察" looks for "城市观察".
    return serchtextfield_ ? serchtextfield_->text().remove(QLatin1Char(' ')) : QString();
}

// Reveals the tab row and indicator and lets the pager be swiped; viewDidLoad and
// textFieldShouldReturn call it.
void BXSearchViewController::showTabs()
{
    for (const auto &v : m_tabViews)
        if (v)
            v->show();
    if (tab_Select_label_)
        tab_Select_label_->show();
    if (mainScrollView)
        UI::setUserInteractionEnabled(mainScrollView, true);
}

// Returns true in every case. An empty keyword only shows a prompt and leaves the lists as they
// were.
bool BXSearchViewController::textFieldShouldReturn()
{
    if (keyword().isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入关键字"));
        return true;
    }
    UIKeyboard::endEditing(view());
    // Every list is emptied, not only the one shown, so each tab loads the new keyword the first
    // time it is chosen.
    for (int tag = 0; tag < 4; ++tag) {
        // Raising the generation makes any answer already on its way for this list fail the
        // current() check in requestInTable.
        ++m_generation[tag];
        // Drops the old keyword's next page and actions for this list.
        m_lists[tag].reset();
        if (UIPullingTableView *t = m_tables[tag]) {
            // A load of the previous keyword still running ends here; its answer is dropped.
            t->tableViewDidFinishedLoading();
            PullingTable(t).reInitAllData();
            // A list that had reached its end can load pages again.
            t->setReachedTheEnd(false);
            t->reloadData();
        }
    }
    m_searched = true;
    showTabs();
    // Opens the special-topics tab, which loads because its rows were just cleared.
    selectOnswitchClass(m_tabButtons[3]);
    return true;
}

void BXSearchViewController::selectOnswitchClass(UIButton *button)
{
    if (!button)
        return;
    const int tag = UI::tag(button);
    // A button whose tag lies outside 0 to 3 changes nothing.
    if (tag < 0 || tag > 3)
        return;
    markTab(tag);
    const double W = UI::screenWidth();
    if (mainScrollView)
        mainScrollView->setContentOffset(QPointF(m_selectTabindex * W, 0), true);
    slideIndicatorTo(tag);
}

// Runs once a swipe has settled. m_selectTabindex holds the page that scrollViewDidScroll
// computed, which is turned into a tag and goes through the same steps as a tap, minus the scroll.
void BXSearchViewController::scrollTableviewLoading()
{
    // Clamped so the page is a valid index even if the index drifted out of range.
    const int tag = tagOfPage(std::clamp(m_selectTabindex, 0, 3));
    markTab(tag);
    slideIndicatorTo(tag);
}

// Shows the tab of this tag as chosen and makes it the page searched.
void BXSearchViewController::markTab(int tag)
{
    for (int t = 0; t < 4; ++t) {
        if (m_tabButtons[t])
            m_tabButtons[t]->setSelected(t == tag);
        if (m_tabTitles[t])
            m_tabTitles[t]->setTextColor(t == tag ? kChosenTitleColor : kTitleColor);
    }
    // The page and the search type both follow from the tag: tag 1 gives page 2 and type 2.
    m_selectTabindex = pageOfTag(tag);
    m_searchType = tag + 1;
    // Removes any empty-result view shown over a list before the next list shows.
    RemoveListNullview();
}

// Slides the bar under the tabs to this tag, then loads its page.
void BXSearchViewController::slideIndicatorTo(int tag)
{
    // The indicator and the controller are both held through QPointer, so the animation steps and
    // its completion do nothing once either is gone.
    QPointer<UIView> indicator = tab_Select_label_;
    const QRectF from = indicator ? UI::frame(indicator) : QRectF();
    // If the tag has no tab view, the target equals the start and the bar stays where it is.
    const double toX = m_tabViews[tag] ? UI::frame(m_tabViews[tag]).x() : from.x();
    QPointer<BXSearchViewController> self(this);
    UI::animate(
        this, 0.1,
        [indicator, from, toX](double t) {
            if (indicator)
                UI::setFrame(indicator, QRectF(from.x() + (toX - from.x()) * t, from.y(), from.width(), from.height()));
        },
        [self, tag]() {
            if (self)
                self->afterSelect(tag);
        });
}

void BXSearchViewController::afterSelect(int tag)
{
    UIPullingTableView *t = m_tables[tag];
    if (!t)
        return;
    PullingTable kit(t);
    // If rows are already bound under the tag's section, the list was loaded before and is only
    // redrawn.
    const BXModelAryPtr rows = kit.isIncludeSectionTag(sectionTagOf(tag)) ? kit.getDataAryInSectionTag(sectionTagOf(tag)) : nullptr;
    if (rows && !rows->isEmpty()) {
        t->reloadData();
        return;
    }
    if (t->isRefreshing())
        return; // its first page is on the way
    // Otherwise the list is cleared and a refresh is started, with a loading overlay shown
    // meanwhile.
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("loading..."));
    kit.reInitAllData();
    t->reloadData();
    t->launchRefreshing();
}

// Returns -1 for a table that is not one of the four; callers then do nothing.
int BXSearchViewController::tagOfTable(UITableView *table) const
{
    for (int t = 0; t < 4; ++t)
        if (m_tables[t] && m_tables[t] == table)
            return t;
    return -1;
}

// The actions of this list's newest successful answer, where the follow and subscribe rels are
// looked up; empty until the list has loaded once.
QList<BXActionPtr> BXSearchViewController::listActions(int tag) const
{
    const BXSearchResultPtr r = listResult(tag);
    return r ? r->actions() : QList<BXActionPtr>();
}

void BXSearchViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    const int tag = tagOfTable(table);
    if (tag < 0)
        return;
    PullingTable kit(table);
    // A restart, or a table with no sections yet, starts over from the search action; otherwise
    // the next page of this list's kept answer is requested.
    const bool refresh = isReStartLoading || !kit.isAnySection();
    BXActionPtr action;
    if (refresh)
        action = BXApiHelper::actionWithRel(QStringLiteral("search.search"), launchActions());
    else if (m_lists[tag])
        action = m_lists[tag]->next_page();
    // With no launch search action or no further page, the load ends and the list is marked as
    // done.
    if (!action) {
        BXTakeLists::loadEnded(this, table, true, QString());
        return;
    }
    BXParamDic params;
    // The keyword is sent only when it is non-empty. The type is always tag + 1, so special topics
    // send 4.
    const QString kw = keyword();
    if (!kw.isEmpty())
        params.insert(QStringLiteral("keyword"), kw);
    params.insert(QStringLiteral("type"), tag + 1);
    // Only a refresh raises the generation, which also voids a load-more of this list that is
    // still running; a load-more keeps the current generation.
    if (refresh)
        ++m_generation[tag];
    const int generation = m_generation[tag];
    QPointer<BXSearchViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    // True only while the controller and the table both exist and no newer search or refresh of
    // this list has started.
    auto current = [self, guard, tag, generation]() {
        return self && guard && self->m_generation[tag] == generation;
    };
    // Failures of a superseded load are not reported.
    auto failed = [self, guard, current](const QString &text) {
        if (current())
            BXTakeLists::loadFailed(self, guard, text);
    };
    // Only the rows a page keeps are read of its answer, however long its list.
    const JHttpRequest::ListHeadScope readRows(kMaxPageRows);
    BXApiHelper::defaultBXApiHelper()->apiSearchSearch(
        action, params, {},
        [self, guard, tag, refresh, current](int apiStatus, const QString &info, const BXData &data) {
            // An answer for a superseded load, or one that arrives after the controller or table
            // is gone, is dropped without touching the table.
            if (!current())
                return;
            UIPullingTableView *t = guard;
            PullingTable kit(t);
            self->RemoveListNullview();
            bool end = false;
            if (apiStatus == 1) {
                qsizetype total = 0;
                const BXSearchResultPtr result = data.as<BXSearchResult>();
                const BXModelList rows = rowsOf(result, tag, &total);
                // Both the newest-answer field and this list's slot keep only the paging part; the
                // rows go into the table.
                self->m_bxSearchResult = self->m_lists[tag] = pagingOf(result);
                // Another page exists only when the answer carries next_page.
                const bool more = result && result->next_page();
                if (refresh) {
                    // A refresh with no rows shows the empty-result view, sized to the table,
                    // unless rows are still bound from before, and ends the list.
                    if (rows.isEmpty()) {
                        if (!kit.isAnySection())
                            self->createListNullview(QStringLiteral("没有搜索结果"), QRectF(QPointF(0, 0), UI::frame(t).size()),
                                                     QPixmap(), t);
                        end = true;
                    } else {
                        // A refresh binds the rows as this tag's section, and the list ends when
                        // no next page came back.
                        kit.bindCell(cellClassOf(tag), BXModelAryMake(rows), nullptr, sectionTagOf(tag));
                        end = !more;
                    }
                } else if (rows.isEmpty()) {
                    end = true;
                } else {
                    // Load-more rows are appended only to a section that is already bound.
                    if (kit.isIncludeSectionTag(sectionTagOf(tag)))
                        kit.addCellModelAry(BXModelAryMake(rows), sectionTagOf(tag));
                    end = !more;
                }
            } else {
                // A failed status keeps the table's end state unchanged, so a list already at its
                // end stays there.
                end = t->reachedTheEnd();
            }
            BXTakeLists::loadEnded(self, t, end, info);
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXSearchViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *table)
{
    QPointer<BXSearchViewController> self(this);
    switch (tagOfTable(table)) {
    case 0:
        if (auto *row = qobject_cast<BXSerchHuYeTableViewCell *>(cell)) {
            // Row callbacks reach the controller through a QPointer, so taps on a cell that
            // outlives it do nothing.
            row->setOnClickDingYueCallBack([self](const BXMagazineModelPtr &m) {
                if (self)
                    self->magazineSubscribeTapped(m);
            });
            row->setOnClickHuiyeListCallBack([self](const BXMagazineModelPtr &m) {
                if (self)
                    self->openMagazine(m);
            });
            // The subscribe button stays disabled while this magazine is in m_inFlight.
            row->take_dingyue_btn_()->setEnabled(!inFlight(row->model_source()));
        }
        break;
    case 1:
        if (auto *row = qobject_cast<BXSearchArticleTableCell *>(cell))
            row->setOnClickSearchArticleCallBack([self](const BXArticleModelPtr &a) {
                if (self)
                    self->openArticle(a);
            });
        break;
    case 2:
        if (auto *row = qobject_cast<BXInterestOrFansTableCell *>(cell)) {
            row->setOnClickActionCallBack([self](const BXUserPtr &u, UIButton *b) {
                if (self)
                    self->followTapped(u, b);
            });
            // The follow button stays disabled while this user's request runs; doFollowWith's
            // completion reloads this table, which runs this code again and re-enables it.
            row->actionBtn_()->setEnabled(!inFlight(row->model_source()));
        }
        break;
    case 3:
        if (auto *row = qobject_cast<QVSpecialListCell *>(cell)) {
            // Special rows use view type 0 and report taps to this controller through
            // clickSubscribeBtn; the model is set again after the type changes.
            row->setViewType(0);
            row->setDelegate(this);
            row->setModel(row->model_source());
            row->subscribeBtn_()->setEnabled(!inFlight(row->model_source()));
        }
        break;
    default:
        break;
    }
}

void BXSearchViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    const int tag = tagOfTable(table);
    // Only user and special-topic rows open on a row tap; magazine and article rows open through
    // their cells' callbacks.
    if (tag != 2 && tag != 3)
        return;
    const BXModelAryPtr rows = PullingTable(table).getDataAryInSectionTag(sectionTagOf(tag));
    const BXModelPtr record = rows ? rows->at(indexPath.row) : nullptr;
    if (!record)
        return;
    // The record's type is checked before the cast, so a row of another kind opens nothing.
    if (tag == 2 && record->meta().inherits(BXUser::staticMeta()))
        openUser(std::static_pointer_cast<BXUser>(record));
    else if (tag == 3 && record->meta().inherits(BXSpecialModel::staticMeta()))
        openSpecial(std::static_pointer_cast<BXSpecialModel>(record));
}

void BXSearchViewController::scrollViewDidScroll(UIScrollView *scrollView)
{
    // Any scroll reported here, of the pager or of a table, hides the keyboard.
    UIKeyboard::endEditing(view());
    if (scrollView != mainScrollView)
        return;
    const double width = UI::frame(scrollView).width();
    // Rounds to the nearest page: with a width of 320, an offset of 500 gives floor(340/320)+1 =
    // 2, while 470 gives floor(310/320)+1 = 1.
    if (width > 0)
        m_selectTabindex = std::clamp(int(std::floor((scrollView->contentOffset().x() - width / 2) / width)) + 1, 0, 3);
}

void BXSearchViewController::scrollViewDidEndDecelerating(UIScrollView *scrollView)
{
    // Only the pager's settling selects a tab; other scroll views are ignored.
    if (scrollView == mainScrollView)
        scrollTableviewLoading();
}

void BXSearchViewController::nologinSwitchView()
{
    BXTabBarController::showLoginGate(this);
}

// ---------------------------------------------------------------- row actions

void BXSearchViewController::magazineSubscribeTapped(BXMagazineModelPtr magazine)
{
    if (!magazine)
        return;
    // Signed-out users are sent to the login gate instead.
    if (!BXSearchViews::isSignedIn()) {
        nologinSwitchView();
        return;
    }
    if (inFlight(magazine))
        return;
    const BXParamDic params{{QStringLiteral("id"), BXSearchViews::idText(magazine->base_id().json())}};
    QPointer<BXSearchViewController> self(this);
    // The toggle is sent only after confirmMagazineToggle hands back an action chosen from the
    // magazine list's actions.
    BXTakeLists::confirmMagazineToggle(this, magazine, listActions(0), [self, magazine, params](const BXActionPtr &action) {
        if (self)
            self->DingyueBtnClick(action, params, magazine);
    });
}

void BXSearchViewController::DingyueBtnClick(const BXActionPtr &action, const BXParamDic &params,
                                             BXMagazineModelPtr magazine)
{
    // Checked again, because the magazine may have entered m_inFlight between the tap and the
    // confirmation.
    if (inFlight(magazine))
        return;
    // Receives m_inFlight and the magazines table; the completion callback passed here does
    // nothing.
    BXTakeLists::sendMagazineToggle(this, m_inFlight, m_tables[0], action, params, magazine, [](bool) {});
}

void BXSearchViewController::followTapped(BXUserPtr user, UIButton *button)
{
    if (!user || !button)
        return;
    if (!BXSearchViews::isSignedIn()) {
        nologinSwitchView();
        return;
    }
    // A selected button means the user is already followed, so tapping it unfollows.
    doFollowWith(user, button, !button->isSelected());
}

void BXSearchViewController::doFollowWith(BXUserPtr user, UIButton *button, bool follow)
{
    // Only one request per user runs at a time; a tap made while one is running is ignored.
    if (inFlight(user))
        return;
    const BXActionPtr action =
        BXApiHelper::actionWithRel(follow ? QStringLiteral("user.follow") : QStringLiteral("user.unfollow"), listActions(2));
    // If the rel is not among the users list's actions, nothing is sent and the button stays
    // enabled.
    if (!action)
        return;
    showLoadingClearcolorWithTitle(QString(), follow ? QStringLiteral("关注中...") : QStringLiteral("取消中..."));
    // The raw pointer is the key; the user shared_ptr captured by done keeps the record alive
    // until done removes the key.
    m_inFlight.insert(user.get());
    button->setEnabled(false);
    QPointer<BXSearchViewController> self(this);
    // Runs on success, failure and error alike: it clears the in-flight mark, reloads the users
    // table so configureCell re-enables the button, removes the overlay and shows any text.
    auto done = [self, user](const QString &text) {
        if (!self)
            return;
        self->m_inFlight.remove(user.get());
        if (self->m_tables[2])
            self->m_tables[2]->reloadData();
        self->removLoadingMessage();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    auto success = [self, user, follow, done](int apiStatus, const QString &info, const BXData &) {
        // Only status 1 changes the follow state; any other status only reports its text.
        if (self && apiStatus == 1)
            user->setFollowing_status(follow ? 1 : 0);
        done(info);
    };
    const BXParamDic params{{QStringLiteral("id"), user->base_id().json().toVariant()}};
    // Follow and unfollow send the same id parameter, but through different requests.
    if (follow)
        BXApiHelper::defaultBXApiHelper()->apiUserFollowRequest(
            action, params, {}, success, [done](int, const QString &info) { done(info); },
            [done](const QString &text) { done(text); });
    else
        BXApiHelper::defaultBXApiHelper()->apiUserUnFollowRequest(
            action, params, {}, success, [done](int, const QString &info) { done(info); },
            [done](const QString &text) { done(text); });
}

void BXSearchViewController::clickSubscribeBtn(UIButton *button, QVSpecialListCell *cell)
{
    if (!button || !cell)
        return;
    // The rel depends on the cell's view type and whether the button is selected; an empty rel
    // means that state has no action.
    const QString rel = BXTakeLists::specialListRel(cell->viewType(), button->isSelected());
    if (rel.isEmpty())
        return;
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, listActions(3));
    if (!action)
        return;
    specialSubscribeStateWithAction(action, button, cell);
}

void BXSearchViewController::specialSubscribeStateWithAction(const BXActionPtr &action, UIButton *button,
                                                             QVSpecialListCell *cell)
{
    const BXModelPtr record = cell->model();
    // A cell with no record, or one whose request is still running, sends nothing.
    if (!record || inFlight(record))
        return;
    BXTakeLists::sendSpecialListToggle(this, m_inFlight, m_tables[3], action, button, cell, cell->viewType());
}

// ---------------------------------------------------------------- opening rows

void BXSearchViewController::openMagazine(const BXMagazineModelPtr &magazine)
{
    if (!magazine)
        return;
    auto *screen = new BXMagazineCoverViewController();
    // The cover screen opens without going back to the root.
    screen->setIs_backRootView(false);
    screen->setParams({{QStringLiteral("id"), BXSearchViews::idText(magazine->base_id().json())}});
    // The list type is 0 when the magazine belongs to the signed-in user and 1 otherwise.
    screen->setMagazineListType(BXSearchViews::isSignedInUser(magazine->user_id().longLongValue()) ? 0 : 1);
    BXpushViewController(screen);
}

void BXSearchViewController::openArticle(const BXArticleModelPtr &article)
{
    if (article)
        BXpushViewController(BXTakeLists::articleScreen(article));
}

// The user must be non-null; the row-tap path checks the record before calling this.
void BXSearchViewController::openUser(const BXUserPtr &user)
{
    // The signed-in user's own row switches to tab index 3 and returns to the root instead of
    // opening the visitor screen.
    if (BXSearchViews::isSignedInUser(user->base_id().longLongValue())) {
        UITabBarController *tabs = bx_tabBarController();
        if (tabs && tabs->selectedIndex() != 3)
            tabs->setSelectedIndex(3);
        BXleftNavToRootButtonClicked(nullptr);
        return;
    }
    auto *screen = new BXFangKeMineViewController();
    // The visitor screen loads through the launch object's user-home action.
    screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"), launchActions()));
    screen->setBxUser(user);
    BXpushViewController(screen);
}

void BXSearchViewController::openSpecial(const BXSpecialModelPtr &special)
{
    auto *screen = new QVSpecialDetailsController();
    const BXActionPtr detail = BXApiHelper::actionWithRel(QStringLiteral("special.detail"), listActions(3));
    // The detail action comes from the special-topics list's actions and carries the topic's id.
    screen->setAction(BXTopicAction::carryingId(detail, BXSearchViews::idText(special->base_id().json())));
    BXpushViewController(screen);
}
