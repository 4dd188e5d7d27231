/*
 * Builds the discovery tab: a top bar holding the tab title and a search field that only takes
 * taps, over a three-section grid of topics, users and magazines. requestData sets m_loading and,
 * on a good answer, stores the record in m_model and builds or reloads the grid. While no record
 * has arrived, a retry overlay shows and each appearance asks again. The grid's data source
 * methods read their sections from m_model through recordsOf and cap them at 6, 4 and 3 items.
 * Taps on items and on header buttons push detail or list screens, with actions taken from the
 * record or from the launch data.
 */
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/BXTopicAction.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXDiscoverHomeItemCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QUrl>

namespace {
const char *const kCellId = "DiscoverHomeItemCell";
// Index i of each table belongs to grid section i. The header tags are the values clickMoreBtn
// switches on, and the caps limit how many items each section shows.
const int kHeaderTags[3] = {8014, 8015, 8016};
const char *const kHeaderTitles[3] = {"热点专题", "活跃用户", "热门荟页"};
const int kCaps[3] = {6, 4, 3};

QList<BXActionPtr> launchList(bool menu)
{
    // Empty while no launch record exists. menu selects the launch menu, otherwise the launch
    // actions are used.
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    if (!lunch)
        return {};
    return menu ? lunch->menu() : lunch->actions();
}

}

BXDiscoveryViewController::BXDiscoveryViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("发现"));
    BXSearchViews::loadImages();
}

BXDiscoveryViewController::~BXDiscoveryViewController() = default;

void BXDiscoveryViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    setNaviBarTitle(title());
    hideNaviBar(true);

    const double W = UI::screenWidth();
    const double k = UI::designScale();
    // A 20-point strip plus a scaled 44-point bar. For example, k 1.5 gives a bar 86 high.
    const double barH = 20 + 44 * k;
    m_topBar = new UIView(QRectF(0, 0, W, barH), view());
    m_topBar->setObjectName(QStringLiteral("topBarView"));
    m_topBar->setBackgroundColor(QColor(237, 238, 241));
    auto *line = new UIView(QRectF(0, barH - 1, W, 1), m_topBar);
    QColor lc(156, 156, 156);
    lc.setAlphaF(0.45);
    line->setBackgroundColor(lc);
    line->show();

    // The search view: designed 320 x 44, its parts scaled by k.
    m_searchView = new UIView(QRectF(0, 20, W, 44 * k), m_topBar);
    m_searchView->setObjectName(QStringLiteral("searchView"));
    // The tab's title stays visible at the left, like every tab root's, with the search field beside it.
    auto *titleLabel = new UILabel(QRectF(0, 0, 56 * k, 44 * k), m_searchView);
    titleLabel->setObjectName(QStringLiteral("discoveryTitle"));
    titleLabel->setText(title());
    titleLabel->setFont(UIFont::boldSystemFont(16));
    titleLabel->setTextColor(QColor(51, 51, 51));
    titleLabel->setTextAlignment(Qt::AlignHCenter);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->show();
    // The field background starts after the scaled title. For example, with W 375 and k 1 it
    // starts at x 56 and is 309 wide.
    const double left = 56 * k;
    auto *bg = new UIImageView(UIImage::named(QStringLiteral("search_field_bg")), m_searchView);
    bg->setObjectName(QStringLiteral("searchBgImage"));
    bg->setFrame(QRectF(left, 7 * k, W - left - 10, 30 * k));
    auto *glass = new UIImageView(UIImage::named(QStringLiteral("icon_sousuo")), m_searchView);
    glass->setObjectName(QStringLiteral("searchGlass"));
    glass->setFrame(QRectF(left + 12 * k, 14.5 * k, 15, 15));
    m_searchField = new UITextField(m_searchView);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    // The field can neither take focus nor receive mouse events, so every tap falls through to
    // m_searchView's recognizer, which opens the search screen.
    m_searchField->setReadOnly(true);
    m_searchField->setFocusPolicy(Qt::NoFocus);
    m_searchField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_searchField->setStyleSheet(QStringLiteral("background: transparent;"));
    m_searchField->setPlaceholder(QStringLiteral("搜索专题/荟页/文章/用户"));
    m_searchField->setFont(UIFont::systemFont(15));
    // The text starts 32 scaled points past the background's left edge, which clears the magnifier
    // icon; it ends 20 points from the right.
    const double fx = left + 32 * k;
    UI::setFrame(m_searchField, QRectF(fx, 7 * k, W - fx - 20, 30 * k));
    bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *w : std::initializer_list<QWidget *>{bg, glass, m_searchField.data(), m_searchView.data()})
        w->show();
    // The guarded pointer makes a tap that arrives after the screen is gone do nothing.
    QPointer<BXDiscoveryViewController> self(this);
    new UITapGestureRecognizer(m_searchView, [self](UITapGestureRecognizer *) {
        if (self)
            self->tapSearchView();
    });
    m_topBar->show();
    requestData();
}

void BXDiscoveryViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    if (m_topBar)
        m_topBar->raise();
    // Until one good answer arrived, each appearance asks again.
    if (isViewLoaded() && hasBeenAppear() && !m_model && !m_loading)
        requestData();
}

void BXDiscoveryViewController::viewDidAppear(bool animated)
{
    BXCustomViewController::viewDidAppear(animated);
    AnalyticsClient::shared().event(QStringLiteral("find"));
}

void BXDiscoveryViewController::requestData()
{
    Removehttperrorview();
    showLoadingWithTitle(QStringLiteral("加载中"), QString());
    m_loading = true;
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("discovery.home"), launchList(true));
    QPointer<BXDiscoveryViewController> self(this);
    // Both failure paths share this handler. A record that is already shown stays, and the retry
    // overlay appears only when there is none.
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->m_loading = false;
        if (self->m_grid)
            self->m_grid->reloadData();
        self->removLoadingMessage();
        self->RemoveListNullview();
        if (!self->m_model)
            self->showRetryOverlay(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiDiscoveryHomeRequest(
        action, {}, {},
        [self](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->m_loading = false;
            self->RemoveListNullview();
            // Only status 1 with a discovery record replaces m_model. Any other answer keeps the
            // previous record, and info is shown as a message either way.
            if (apiStatus == 1) {
                self->removLoadingMessage();
                if (BXDiscoveryHomeModelPtr record = data.as<BXDiscoveryHomeModel>()) {
                    self->m_model = record;
                    self->settingView();
                }
            }
            self->removLoadingMessage();
            if (!self->m_model)
                self->showRetryOverlay();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &) { failed(QString()); }, failed);
}

void BXDiscoveryViewController::showRetryOverlay(const QString &failure)
{
    const double top = m_topBar ? UI::frame(m_topBar).bottom() : 64;
    QPointer<BXDiscoveryViewController> self(this);
    // Of all the failure texts, only the too-large one is shown; any other shows the waiting text.
    // A retry tap is ignored while a request is under way.
    Loadinghttperrorview(failure == HttpClient::tooLargeText() ? failure : BXBaseView::waitingText(),
                         QRectF(0, top, UI::screenWidth(), UI::screenHeight() - top), [self]() {
                             if (self && !self->m_loading)
                                 self->requestData();
                         });
    if (m_topBar)
        m_topBar->raise();
}

void BXDiscoveryViewController::settingView()
{
    Removehttperrorview();
    // Only the first good answer builds the grid; later answers just reload it.
    if (m_grid) {
        m_grid->reloadData();
        return;
    }
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double top = m_topBar ? UI::frame(m_topBar).height() : 64;
    // The grid starts below the top bar and leaves a bottom strip of 39 points scaled by the
    // screen height. For example, with H 568 and a top of 64, the grid is 465 high.
    m_grid = new UICollectionView(QRectF(0, top, W, H - top - 39 * H / 568), view());
    m_grid->setObjectName(QStringLiteral("collectionView"));
    m_grid->setBackgroundColor(Qt::white);
    m_grid->headerReferenceSize = QSizeF(W, 39);
    m_grid->footerReferenceSize = QSizeF(W, 10);
    m_grid->registerCell(QString::fromLatin1(kCellId), [](const QString &id) -> UICollectionViewCell * {
        auto *cell = new BXDiscoverHomeItemCell(id);
        return cell;
    });
    m_grid->setDataSource(this);
    m_grid->setFlowDelegate(this);
    m_grid->reloadData();
    m_grid->show();
    if (m_topBar)
        m_topBar->raise();
}

BXModelList BXDiscoveryViewController::recordsOf(int section) const
{
    if (!m_model)
        return {};
    switch (section) {
    case 0: return BXModel::upcast(m_model->special_list());
    case 1: return BXModel::upcast(m_model->user_list());
    case 2: return BXModel::upcast(m_model->magazine_list());
    default: return {};
    }
}

int BXDiscoveryViewController::collectionViewNumberOfItemsInSection(UICollectionView *, int section)
{
    if (section < 0 || section > 2)
        return 0;
    // A section shows at most its cap. For example, 9 topics show as 6, and 2 users show as 2.
    return std::min(kCaps[section], int(recordsOf(section).size()));
}

UICollectionViewCell *BXDiscoveryViewController::collectionViewCellForItemAtIndexPath(UICollectionView *grid,
                                                                                     const IndexPath &p)
{
    // The cast relies on the cell factory registered under kCellId in settingView.
    auto *cell = static_cast<BXDiscoverHomeItemCell *>(
        grid->dequeueReusableCellWithReuseIdentifier(QString::fromLatin1(kCellId), p));
    cell->setObjectName(QStringLiteral("item_%1_%2").arg(p.section).arg(p.row));
    cell->setCellStyle(p.section);
    cell->setModel(recordsOf(p.section).value(p.row));
    return cell;
}

QWidget *BXDiscoveryViewController::collectionViewViewForSupplementaryElement(UICollectionView *, const QString &kind,
                                                                             const IndexPath &p)
{
    const double W = UI::screenWidth();
    // Any kind other than header gets the plain 10-point footer. The section is clamped to 0–2
    // because it indexes the constant tables.
    if (kind == QLatin1String("header")) {
        auto *header = new BXDiscoverHomeHeaderView(QRectF(0, 0, W, 39));
        header->setObjectName(QStringLiteral("header_%1").arg(p.section));
        header->setBackgroundColor(UI::backgroundColor(view()));
        header->setDelegate(this, this);
        header->setTitle(QString::fromUtf8(kHeaderTitles[std::clamp(p.section, 0, 2)]));
        header->setTag(kHeaderTags[std::clamp(p.section, 0, 2)]);
        return header;
    }
    auto *footer = new UIView(QRectF(0, 0, W, 10));
    footer->setObjectName(QStringLiteral("footer_%1").arg(p.section));
    footer->setBackgroundColor(UI::backgroundColor(view()));
    return footer;
}

QSizeF BXDiscoveryViewController::collectionViewSizeForItemAtIndexPath(UICollectionView *, const IndexPath &p)
{
    const double W = UI::screenWidth();
    switch (p.section) {
    // These sizes fill the width exactly together with the insets and spacing. On a 320-wide
    // screen, section 0 is 3×100 + 2×5 + 10, section 1 is 4×55 + 3×20 + 40, and section 2 is 3×80
    // + 2×20 + 40.
    case 0: return QSizeF((W - 20) / 3, (W - 20) / 3);
    case 1: return QSizeF((W - 100) / 4, (W - 100) / 4 + 25);
    default: return QSizeF((W - 80) / 3, (W - 80) / 3 + 25);
    }
}

QMarginsF BXDiscoveryViewController::collectionViewInsetForSectionAtIndex(UICollectionView *, int section)
{
    // QMarginsF is left, top, right, bottom.
    return section == 0 ? QMarginsF(5, 10, 5, 10) : QMarginsF(20, 10, 20, 10);
}

double BXDiscoveryViewController::collectionViewMinimumLineSpacingForSectionAtIndex(UICollectionView *, int section)
{
    return section == 0 ? 5 : 20;
}

double BXDiscoveryViewController::collectionViewMinimumInteritemSpacingForSectionAtIndex(UICollectionView *, int section)
{
    return section == 0 ? 5 : 20;
}

void BXDiscoveryViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView *grid, const IndexPath &p)
{
    // A selection goes through the same hit test as a tap, using the centre of the item.
    tapView(grid->frameForItemAtIndexPath(p).center());
}

void BXDiscoveryViewController::tapView(const QPointF &contentPoint)
{
    if (!m_grid)
        return;
    IndexPath p;
    if (!m_grid->indexPathForItemAtPoint(contentPoint, &p))
        return;
    const BXModelPtr record = recordsOf(p.section).value(p.row);
    if (!record)
        return;
    switch (p.section) {
    case 0: {
        AnalyticsClient::shared().event(QStringLiteral("find_special_click"));
        auto *screen = new QVSpecialDetailsController();
        const BXActionPtr detail =
            BXApiHelper::actionWithRel(QStringLiteral("special.detail"), m_model ? m_model->actions() : QList<BXActionPtr>());
        // The topic screen takes no id of its own yet: the id travels in the action's address.
        screen->setAction(BXTopicAction::carryingId(detail, BXSearchViews::idText(record->fieldValue(QStringLiteral("base_id")))));
        BXpushViewController(screen);
        break;
    }
    case 1: {
        AnalyticsClient::shared().event(QStringLiteral("find_user_click"));
        auto *screen = new BXFangKeMineViewController();
        screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"), launchList(false)));
        screen->setBxUser(std::static_pointer_cast<BXUser>(record));
        BXpushViewController(screen);
        break;
    }
    case 2: {
        AnalyticsClient::shared().event(QStringLiteral("find_quiv_click"));
        auto *screen = new BXMagazineCoverViewController();
        screen->setParams({{QStringLiteral("id"), BXSearchViews::idText(record->fieldValue(QStringLiteral("base_id")))}});
        const qint64 owner = record->fieldNumber(QStringLiteral("user_id")).longLongValue();
        // The magazine cover opens as list type 0 when the signed-in user owns the magazine, and
        // as type 1 otherwise.
        screen->setMagazineListType(BXSearchViews::isSignedInUser(owner) ? 0 : 1);
        BXpushViewController(screen);
        break;
    }
    default:
        break;
    }
}

void BXDiscoveryViewController::clickMoreBtn(int tag)
{
    int type = -1;
    QString event, rel;
    switch (tag) {
    case 8014: type = 0; event = QStringLiteral("find_special_more"); rel = QStringLiteral("discovery.special"); break;
    case 8015: type = 1; event = QStringLiteral("find_user_more"); rel = QStringLiteral("discovery.user"); break;
    case 8016: type = 2; event = QStringLiteral("find_quiv_more"); rel = QStringLiteral("discovery.magazine"); break;
    // An unknown tag returns before any event is logged.
    default: return;
    }
    AnalyticsClient::shared().event(event);
    auto *list = new BXSpecialListController();
    list->setViewType(type);
    // The list screen is pushed even when the record offers no matching action.
    if (BXActionPtr a = BXApiHelper::actionWithRel(rel, m_model ? m_model->actions() : QList<BXActionPtr>()))
        list->setAction(a);
    BXpushViewController(list);
}

void BXDiscoveryViewController::tapSearchView()
{
    AnalyticsClient::shared().event(QStringLiteral("find_search"));
    BXpushViewController(new BXSearchViewController());
}

void BXDiscoveryViewController::nologinSwitchView()
{
    BXTabBarController::showLoginGate(this);
}
