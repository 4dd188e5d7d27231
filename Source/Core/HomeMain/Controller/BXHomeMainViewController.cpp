/*
 * Builds the home tab. The custom nav bar gets two segments with a sliding red underline and a
 * hidden add button. The content area holds a horizontal paging scroll view two screens wide, and
 * the two feed controllers are created one main-loop turn later, one per page, and laid out once
 * by hand. Segment taps move the pager and pager scrolls set the segment, and both go through
 * moveIndicator, which remembers the page it last animated to. A notification requests the
 * one-time home guide, which is shown only while this controller is the visible leaf of its
 * window.
 */
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"

#include <QPointer>
#include <cmath>

namespace {
// The scroll delegate methods check this tag, so only the pager's scrolling drives the segments
// and the add button.
const int kPagerTag = 1001;
const double kStatusBar = 20;
const QColor kRed(255, 70, 70);
// Stored flags: one set once the home guide was shown, the other once the column chooser was
// opened by a swipe.
const QString kHomeGuideKey = QStringLiteral("home_yindao_image");
const QString kChooserOpenedKey = QStringLiteral("LanMuORviewfrist");

// A QPointer, so it reads null once the controller that last loaded its view has been deleted.
QPointer<BXHomeMainViewController> &lastLoaded()
{
    static QPointer<BXHomeMainViewController> p;
    return p;
}
}

BXHomeMainViewController::BXHomeMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("首页"));
    BXHomeImages::loadImages();
}

BXHomeMainViewController::~BXHomeMainViewController()
{
    // The guide sits on the window, not under this view, so it has to be deleted here or it would
    // stay behind.
    if (m_guide)
        delete m_guide.data();
    // The feed controllers are created without a parent, so this controller deletes them.
    delete m_recommend;
    delete m_channel;
}

BXHomeMainViewController *BXHomeMainViewController::sharedInstance()
{
    return lastLoaded();
}

void BXHomeMainViewController::PushController(UIViewController *vc)
{
    if (vc)
        BXpushViewController(vc);
}

void BXHomeMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    // From here on the feed routes push onto this instance.
    lastLoaded() = this;

    hideNaviBar(false);
    setNaviBarTitle(QString());
    navBarLeftView();

    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    m_content = new UIView(view());
    m_content->setObjectName(QStringLiteral("contentView"));
    // The content starts under the 64-point bar and leaves out a bottom strip scaled from 39
    // points on a 568-point-high screen; for example, H=568 gives a height of 568-64-39=465.
    UI::setFrame(m_content, QRectF(0, 64, W, H - 64 - H / 568 * 39));
    UI::setBackgroundColor(m_content, Qt::transparent);
    m_content->show();

    m_pager = new UIScrollView(QRectF(0, 0, W, m_content->height()), m_content);
    m_pager->setObjectName(QStringLiteral("pager"));
    UI::setTag(m_pager, kPagerTag);
    m_pager->setShowsScrollIndicators(false);
    m_pager->setPagingEnabled(true);
    m_pager->setBounces(false);
    // This controller is the pager's delegate, which is what drives scrollViewDidScroll below.
    m_pager->setDelegate(this);
    m_pager->show();
    bringNaviBarToTopmost();

    QPointer<BXHomeMainViewController> self(this);
    // The feeds are built on a later main-loop turn, not inside viewDidLoad; the QPointer skips
    // the build if this controller is gone by then.
    MainQueue::after(0, this, [self] {
        if (self)
            self->LoadController();
    });

    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("pastBoard"),
                                                    [this](const QVariant &, const QVariantMap &) { setpastBoard(); });
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("Notif_HomeYinDao"),
                                                    [this](const QVariant &, const QVariantMap &) { NotifHomeYinDao(); });
}

void BXHomeMainViewController::navBarLeftView()
{
    BXCustomNaviBarView *bar = m_viewNaviBar();
    if (!bar)
        return;
    const double W = UI::screenWidth();
    auto *seg = new UISegmentedControl({QStringLiteral("推荐"), QStringLiteral("栏目")}, bar);
    seg->setObjectName(QStringLiteral("segmented"));
    // The segments sit between 70-point margins on each side; for example, W=320 gives a control
    // 180 points wide.
    UI::setFrame(seg, QRectF(70, kStatusBar, W - 140, 44));
    seg->setTitleAttributes(QColor(0x8e, 0x8e, 0x93), UIFont::systemFont(16), false);
    seg->setTitleAttributes(kRed, UIFont::systemFont(17), true);
    seg->setTintColor(Qt::transparent);
    seg->setSelectedSegmentIndex(0);
    connect(seg, &UISegmentedControl::valueChanged, this, [this](int i) { selectedSegment(i); });
    seg->show();
    m_segmented = seg;

    const double cw = W - 140, ch = 44;
    auto *divider = new UIView(seg);
    // A 1-point red divider centred between the two segments, inset 14 points at the top and
    // bottom.
    UI::setFrame(divider, QRectF((cw - 1) / 2, 14, 1, ch - 28));
    UI::setBackgroundColor(divider, kRed);
    divider->show();
    auto *indicator = new UIView(seg);
    indicator->setObjectName(QStringLiteral("navIndView"));
    // The underline starts under the first segment with 10-point insets; moveIndicator slides its
    // x between 10 and half the width plus 10.
    UI::setFrame(indicator, QRectF(10, ch - 2, cw / 2 - 20, 2));
    UI::setBackgroundColor(indicator, kRed);
    indicator->show();
    m_navIndView = indicator;

    auto *add = new UIButton(bar);
    add->setObjectName(QStringLiteral("addButton"));
    add->setImage(UIImage::named(QStringLiteral("icon_add")));
    add->setFrame(QRectF(W - 64, kStatusBar + 1, 66, 44));
    add->addAction([this] { addButtonClicked(); });
    // Stays hidden until the pager shows the second page.
    add->hide();
    m_addButton = add;
}

void BXHomeMainViewController::LoadController()
{
    const double W = UI::screenWidth();
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    m_recommend = new BXRecommendViewController();
    // Without launch data both feeds get a null action, so the recommend feed's requests end at
    // once in beginRequest.
    m_recommend->setRecommendaction(lunch ? BXApiHelper::actionWithRel(QStringLiteral("home.home"), lunch->menu()) : nullptr);
    UI::setFrame(m_recommend->view(), QRectF(0, 0, m_pager->width(), m_pager->height()));
    m_pager->addSubview(m_recommend->view());

    m_channel = new BXChannelViewController();
    m_channel->setChannelaction(lunch ? BXApiHelper::actionWithRel(QStringLiteral("home.category_list"), lunch->actions())
                                      : nullptr);
    UI::setFrame(m_channel->view(), QRectF(W, 0, m_pager->width(), m_pager->height()));
    m_pager->addSubview(m_channel->view());
    // The content is two screen widths wide: the recommend feed at x=0 and the column feed at x=W.
    m_pager->setContentSize(QSizeF(2 * W, 0));
    // Their own appearance callbacks never run: they build once their views are laid out.
    m_recommend->layoutPass();
    m_channel->layoutPass();
}

void BXHomeMainViewController::selectedSegment(int index)
{
    removeyindaoview();
    // Offset 0 for the first segment and one screen width for any other, with no animation.
    m_pager->setContentOffset(QPointF(index == 0 ? 0 : UI::screenWidth(), 0), false);
    moveIndicator(index);
}

void BXHomeMainViewController::moveIndicator(int page)
{
    // Returns when the underline is already on that page, so repeated scroll callbacks do not
    // restart the animation.
    if (!m_navIndView || !m_segmented || page == m_indicatorPage)
        return;
    m_indicatorPage = page;
    // The animation starts from the current x, so a change that arrives mid-slide continues from
    // where the line is.
    const double from = UI::frame(m_navIndView).x();
    const double to = page == 0 ? 10 : m_segmented->width() / 2 + 10;
    QPointer<UIView> line(m_navIndView);
    UI::animate(this, 0.2, [line, from, to](double t) {
        if (!line)
            return;
        QRectF f = UI::frame(line);
        f.moveLeft(from + (to - from) * t);
        UI::setFrame(line, f);
    });
}

void BXHomeMainViewController::scrollViewDidScroll(UIScrollView *scrollView)
{
    if (!scrollView || UI::tag(scrollView) != kPagerTag)
        return;
    const double w = scrollView->width();
    if (w <= 0)
        return;
    const double x = scrollView->contentOffset().x();
    // Rounds to the nearest page; with w=320, x=159 gives floor(-0.003)+1=0 and x=160 gives
    // floor(0)+1=1.
    const int page = int(std::floor((x - w / 2) / w)) + 1;
    if (m_segmented)
        m_segmented->setSelectedSegmentIndex(page <= 0 ? 0 : 1);
    if (m_addButton)
        m_addButton->setVisible(page > 0);
    moveIndicator(page <= 0 ? 0 : 1);
    UserDefaults &defaults = UserDefaults::standard();
    // Fires only once the pager has fully reached page 1 (x at least one screen width) and only
    // the first time ever, because the flag then stays set.
    if (x >= UI::screenWidth() && !defaults.boolForKey(kChooserOpenedKey) && m_channel) {
        m_channel->orderViewOut();
        defaults.setBool(true, kChooserOpenedKey);
        defaults.synchronize();
    }
}

void BXHomeMainViewController::scrollViewDidEndDecelerating(UIScrollView *scrollView)
{
    if (scrollView && UI::tag(scrollView) == kPagerTag)
        scrollTableviewLoading();
}

void BXHomeMainViewController::scrollTableviewLoading()
{
    if (m_segmented && (m_segmented->selectedSegmentIndex() == 0 || m_segmented->selectedSegmentIndex() == 1))
        removeyindaoview();
}

void BXHomeMainViewController::addButtonClicked()
{
    if (m_channel)
        m_channel->orderViewOut();
}

void BXHomeMainViewController::setpastBoard()
{
    AppDelegate::shared()->SetpastBoardStr();
}

void BXHomeMainViewController::NotifHomeYinDao()
{
    // The intro's end also opens what a push or link brought with the start (in this turn): the
    // guide is for the home, so it waits until the home is what the user sees.
    m_guideDue = true;
    // The attempt is deferred to the next turn, and viewDidAppear tries again, so the guide
    // appears whenever the home becomes visible first.
    MainQueue::async(this, [this] { showGuideWhenSeen(); });
}

void BXHomeMainViewController::showGuideWhenSeen()
{
    UIWindow *window = UIApplication::windowOf(view());
    // Only the visible leaf under the window's root counts. With another screen pushed on top this
    // returns, and m_guideDue keeps the request for viewDidAppear.
    if (!m_guideDue || !window || UIViewController::visibleLeaf(window->rootViewController()) != this)
        return;
    m_guideDue = false;
    // Short screens keep the picture's own size at the bottom; others stretch it.
    const double H = UI::screenHeight();
    // Heights of 480 or less, and exactly 568, keep the picture's own size; any other height, such
    // as 667, stretches it.
    const bool keepSize = H <= 480 || H == 568;
    BXHomeGuide::showOnce(m_guide, kHomeGuideKey, view(), QStringLiteral("home_yindao_1"),
                          keepSize ? BXHomeImages::GuideFit::Bottom : BXHomeImages::GuideFit::Stretch,
                          [this] { removeyindaoview(); });
}

void BXHomeMainViewController::removeyindaoview()
{
    BXHomeGuide::fadeOut(m_guide);
}

void BXHomeMainViewController::reloadFeeds()
{
    if (m_recommend)
        m_recommend->reloadTable();
    if (m_channel)
        m_channel->reloadTable();
}

void BXHomeMainViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    // Paired with endLogPageView in viewWillDisappear under the same page name.
    AnalyticsClient::shared().beginLogPageView(QStringLiteral("首页"));
    // Rows of articles read meanwhile turn grey.
    reloadFeeds();
}

void BXHomeMainViewController::viewDidAppear(bool animated)
{
    BXCustomViewController::viewDidAppear(animated);
    showGuideWhenSeen();
}

void BXHomeMainViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    AnalyticsClient::shared().endLogPageView(QStringLiteral("首页"));
}
