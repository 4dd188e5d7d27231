/*
 * Runs the recommend feed: a pulling table whose single section (tag "1") holds article rows,
 * topped by a header built from the page's banner ads and three special-topic tiles. Every load
 * goes through the table's pull hook. requestInTable records whether the pull is a refresh, and on
 * a later turn requesthttp picks the request. It asks for the first page while no section is
 * bound; otherwise it sends the start action again for a refresh, or the stored next_page for a
 * load at the end. The first good answer is kept whole in m_page, and later answers replace only
 * its article list and next page. Row taps open articles and magazines through the shared routes,
 * and banner taps run the ad's action.
 */
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/Controller/BXHomeFeedRoutes.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"
#include "Source/Views/BXShellHooks.h"

namespace {
// The one section tag under which every row list is bound, added to and read back.
const QString kSection = QStringLiteral("1");
void logEvent(const char *id) { AnalyticsClient::shared().event(QString::fromLatin1(id)); }
}

BXRecommendViewController::BXRecommendViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXRecommendViewController::~BXRecommendViewController() = default;

QList<BXModelPtr> BXRecommendViewController::rows() const
{
    // Empty until a section has been bound, and also when the table is gone.
    if (!m_table)
        return {};
    const BXModelAryPtr ary = PullingTable(m_table).getDataAryInSectionTag(kSection);
    return ary ? ary->rows : QList<BXModelPtr>();
}

void BXRecommendViewController::reloadTable()
{
    if (m_table)
        m_table->reloadData();
}

void BXRecommendViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(true);
    // The ads are cleared before the table exists, so the banner reports zero images until a page
    // brings some.
    m_ads.clear();
    const double W = UI::screenWidth(), H = UI::screenHeight();
    // Same height as the home's content area: the screen height minus the 64-point bar and the
    // scaled bottom strip.
    m_table = new UIPullingTableView(QRectF(0, 0, W, H - 64 - H / 568 * 39), this, view());
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    UI::setBackgroundColor(m_table, Qt::transparent);
    m_table->show();
    requestdata();
}

void BXRecommendViewController::requestdata()
{
    // The pull this reports finds no section yet and sends the first page.
    m_table->launchRefreshing();
}

void BXRecommendViewController::showInfo(const QString &info)
{
    // Empty service messages show no HUD.
    if (!info.isEmpty())
        showProgressHUDString(info);
}

void BXRecommendViewController::requestClasslistdata(const BXActionPtr &action)
{
    // Without an action the table stops at its end and nothing is sent.
    if (!BXHomeFeedRoutes::beginRequest(m_table, action))
        return;
    QPointer<BXRecommendViewController> self(this);
    // Serves both failure callbacks: loading stops, any error view is removed, and the text is
    // shown in the empty list.
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->m_table->tableViewDidFinishedLoading();
        self->Removehttperrorview();
        self->showFailureInEmptyList(text, self->m_table);
    };
    BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(
        action, BXParamDic(), BXParamDic(),
        [self](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("home_recommend_time"),
                                                         QStringLiteral("推荐页第一次加载数据时间"));
            // The empty-list placeholder is removed first, so each answer starts with no
            // placeholder.
            self->RemoveListNullview();
            UIPullingTableView *t = self->m_table;
            const auto page = data.as<BXCategoryArticleModel>();
            // A refused status, or data of another type, keeps nothing. The table stays unbound,
            // so the next pull asks for the first page again.
            if (status != 1 || !page) {
                self->showInfo(info);
                t->tableViewDidFinishedLoading();
                return;
            }
            // The first page is kept whole; its actions are what the special-topic taps and the
            // "more" button look up.
            self->m_page = page;
            const QList<BXModelPtr> rows = BXHomeRunQuivTableViewCellFrameModel::wrap(page->article_list());
            // Any old header is dropped before a new one is built; with no ads, no new header is
            // built.
            self->removeTableHeader();
            if (!page->ad_list().isEmpty()) {
                self->m_ads = page->ad_list();
                self->loadRecommendAdView();
            }
            t->tableViewDidFinishedLoading();
            if (!rows.isEmpty()) {
                PullingTable kit(t);
                kit.reInitAllData();
                // The wrapped rows are bound as a fresh list under the feed's one section.
                kit.bindCell(&BXHomeRunQuivTableViewCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                t->setReachedTheEnd(false);
                // Every first page with rows is followed by one refresh.
                t->launchRefreshing();
            } else {
                const QRectF f = UI::frame(t);
                self->createListNullview(QStringLiteral("暂无数据"), f, UIImage::named(QStringLiteral("icon_jiazai_logo")));
                if (QWidget *placeholder = UI::viewWithTag(self->view(), 1000))
                    placeholder->stackUnder(t); // under the clear table, so a pull still reaches it
                // An empty first page ends the list and binds nothing. A pull from the top still
                // reaches requestInTable, and with no section bound it asks for the first page
                // again.
                t->setReachedTheEnd(true);
            }
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXRecommendViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    Q_UNUSED(table);
    // Stored for requesthttp, which runs on a later turn.
    m_isReStar = isReStartLoading;
    QPointer<BXRecommendViewController> self(this);
    MainQueue::after(0, this, [self] {
        // The reads it sends are the list's (a change that names them loads it again).
        if (self)
            bindReads(self->m_table, [self] { self->requesthttp(); });
    });
}

void BXRecommendViewController::requesthttp()
{
    if (!PullingTable(m_table).isAnySection()) {
        // Nothing bound yet (first load, or a first page that failed or came back empty):
        // the pull loads the first page, so such a page is never final.
        requestClasslistdata(m_recommendaction);
        return;
    }
    BXActionPtr action;
    if (m_isReStar) {
        // A refresh sends the start action again, not a stored page.
        action = m_recommendaction;
        logEvent("home_recommend_down");
    } else {
        // With no page kept, the next-page action is null and beginRequest ends the list.
        action = m_page ? m_page->next_page() : nullptr;
        logEvent("home_reocmmend_up");
    }
    ClassMoreListActionrequest(action, m_isReStar);
}

void BXRecommendViewController::ClassMoreListActionrequest(const BXActionPtr &action, bool isReStar)
{
    if (!BXHomeFeedRoutes::beginRequest(m_table, action))
        return;
    QPointer<BXRecommendViewController> self(this);
    // A failed page keeps the rows and says so.
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->m_table->tableViewDidFinishedLoading();
        self->showInfo(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(
        action, BXParamDic(), BXParamDic(),
        [self, isReStar](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("home_recommend_time"),
                                                         QStringLiteral("推荐页刷新时间"));
            UIPullingTableView *t = self->m_table;
            const auto answer = data.as<BXCategoryArticleModel>();
            QList<BXModelPtr> rows;
            // Only a good answer of the right type changes the model; otherwise `rows` stays
            // empty.
            if (status == 1 && answer) {
                rows = BXHomeRunQuivTableViewCellFrameModel::wrap(answer->article_list());
                if (self->m_page) {
                    // The first page's banner, special topics and actions stay.
                    self->m_page->setArticle_list(answer->article_list());
                    self->m_page->setNext_page(answer->next_page());
                } else {
                    // With no first page kept yet, this answer becomes it whole.
                    self->m_page = answer;
                }
            } else {
                self->showInfo(info);
            }
            PullingTable kit(t);
            if (isReStar) {
                // After a good refresh the header is rebuilt from the kept page's ads.
                // loadRecommendAdView does nothing while a panel exists, hence the removal first.
                if (status == 1 && self->m_page) {
                    self->removeTableHeader();
                    if (!self->m_page->ad_list().isEmpty()) {
                        self->m_ads = self->m_page->ad_list();
                        self->loadRecommendAdView();
                    }
                }
                if (!rows.isEmpty()) {
                    // The old rows' data is cleared and the table reloaded before the fresh list
                    // is bound under the same section.
                    kit.reInitAllData();
                    t->reloadData();
                    kit.bindCell(&BXHomeRunQuivTableViewCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                    t->setReachedTheEnd(false);
                } else if (status == 1) {
                    t->setReachedTheEnd(true);
                }
            } else if (!rows.isEmpty()) {
                // A next page is appended to the same section.
                kit.addCellModelAry(BXModelAryMake(rows), kSection);
                t->setReachedTheEnd(false);
            } else if (status == 1) {
                // Only the service's own empty page ends the list: a refused one is asked again.
                t->setReachedTheEnd(true);
            }
            // Loading stops in every answer branch, after the rows are bound.
            t->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXRecommendViewController::removeTableHeader()
{
    if (m_table)
        m_table->setTableHeaderView(nullptr);
    // The pointers are cleared so that loadRecommendAdView builds a new panel and topic taps see
    // no old tiles.
    m_headPanel = nullptr;
    m_adView = nullptr;
    m_topicsView = nullptr;
    m_topicsItemView = nullptr;
    m_moreTopics = nullptr;
    m_tiles.clear();
}

void BXRecommendViewController::loadRecommendAdView()
{
    // Builds at most one panel; removeTableHeader must run first for a rebuild.
    if (m_headPanel)
        return;
    const double W = UI::screenWidth();
    auto *panel = new UIView();
    panel->setObjectName(QStringLiteral("tableHeadPanel"));
    UI::setBackgroundColor(panel, Qt::transparent);
    m_headPanel = panel;

    // The banner keeps a 320:130 ratio; W=320 gives 130 points and W=375 about 152.
    const double bannerH = W / 320 * 130;
    auto *ad = new AdView(QRectF(0, 0, W, bannerH).toRect(), true, panel);
    ad->setObjectName(QStringLiteral("adView"));
    ad->setDelegate(this);
    ad->setDefaultImage(UIImage::named(QStringLiteral("ad_default")).toImage());
    ad->show();
    m_adView = ad;

    double height = bannerH;
    if (m_page && !m_page->recommend_special().isEmpty()) {
        settingTopicsView();
        // The header grows by the topics block plus 20 points: its 10-point gap above and 10
        // below.
        height = bannerH + UI::frame(m_topicsView).height() + 20;
    }
    UI::setFrame(panel, QRectF(0, 0, W, height));
    // The table takes the panel only after its height is final.
    m_table->setTableHeaderView(panel);
    ad->reloadData();
    // Images are loaded only after the panel is in the table, and autoplay starts after that.
    ad->setautoPlay(true);
}

void BXRecommendViewController::settingTopicsView()
{
    const double W = UI::screenWidth();
    auto *topics = new UIView(m_headPanel);
    topics->setObjectName(QStringLiteral("topicsView"));
    UI::setBackgroundColor(topics, Qt::white);
    m_topicsView = topics;

    auto *caption = new UILabel(topics);
    caption->setText(QStringLiteral("推荐专题"));
    caption->setFont(UIFont::systemFont(15));
    caption->setTextColor(QColor(0x33, 0x33, 0x33));
    auto *more = new UIButton(topics);
    more->setObjectName(QStringLiteral("moreTopics"));
    more->setTitle(QStringLiteral("更多 >"));
    more->setTitleColor(QColor(0x99, 0x99, 0x99));
    more->setTitleFont(UIFont::systemFont(13));
    more->addAction([this] { clickMoreTopicsBtn(); });
    more->setFrame(QRectF(W - 50 - 8, 16, 50, 20));
    UI::setFrame(caption, QRectF(10, 16, 150, 20));
    m_moreTopics = more;

    auto *strip = new UIView(topics);
    strip->setObjectName(QStringLiteral("topicsItemView"));
    UI::setBackgroundColor(strip, Qt::white);
    // The strip begins 8 points below the "more" button (16+20+8=44) and is a third of the screen
    // width high.
    UI::setFrame(strip, QRectF(0, UI::frame(more).bottom() + 8, W, W / 3));
    new UITapGestureRecognizer(strip, [this](UITapGestureRecognizer *g) { clickTopicsItem(g->location()); });
    m_topicsItemView = strip;

    // Three square tiles with 5-point gaps; W=320 gives sides of 100 at x=5, 110 and 215.
    const double E = (W - 20) / 3;
    const QList<GRecommendModelPtr> specials = m_page->recommend_special();
    const int n = std::min<int>(3, specials.size());
    // All three tiles are always made; those beyond the listed topics show the default picture and
    // open nothing.
    for (int i = 0; i < 3; ++i) {
        auto *tile = new UIImageView(strip);
        tile->setObjectName(QStringLiteral("topics%1").arg(i + 1));
        tile->setContentMode(UIViewContentMode::ScaleAspectFill);
        UI::setFrame(tile, QRectF(5 + i * (E + 5), 0, E, E));
        if (i < n) {
            const GRecommendModelPtr s = specials[i];
            BXHomeImages::setImage(tile, s && s->img_info() ? s->img_info()->src() : QString(),
                                   UIImage::named(QStringLiteral("ad_default")));
        } else {
            tile->setImage(UIImage::named(QStringLiteral("ad_default")));
        }
        tile->show();
        m_tiles.append(tile);
    }
    // The block's height is the strip's bottom edge, since the strip's y is measured inside the
    // block.
    UI::setFrame(topics, QRectF(0, UI::frame(m_adView).bottom() + 10, W, UI::frame(strip).bottom()));
    for (QWidget *w : {static_cast<QWidget *>(caption), static_cast<QWidget *>(more), static_cast<QWidget *>(strip)})
        w->show();
    topics->show();
}

void BXRecommendViewController::clickTopicsItem(const QPointF &at)
{
    logEvent("home_special_click");
    if (!m_page)
        return;
    const QList<GRecommendModelPtr> specials = m_page->recommend_special();
    // Hit-tested against the tiles that show a special topic; elsewhere nothing opens.
    for (int i = 0; i < m_tiles.size() && i < specials.size(); ++i) {
        if (!UI::frame(m_tiles[i]).contains(at) || !specials[i])
            continue;
        // The detail action comes from the kept first page's actions; openSpecial copies it before
        // putting the id in.
        BXHomeFeedRoutes::openSpecial(BXApiHelper::actionWithRel(QStringLiteral("special.detail"), m_page->actions()),
                                      specials[i]->base_id());
        return;
    }
}

void BXRecommendViewController::clickMoreTopicsBtn()
{
    logEvent("home_special_more");
    BXHomeFeedRoutes::openSpecialList(
        m_page ? BXApiHelper::actionWithRel(QStringLiteral("special.recommend"), m_page->actions()) : nullptr);
}

int BXRecommendViewController::numberOfImagesInAdView(AdView *)
{
    return int(m_ads.size());
}

QVariant BXRecommendViewController::imageForAdViewe(AdView *, int index)
{
    // QList::value gives a null pointer for an index out of range, so an unknown index shows no
    // image.
    const BXAdModelPtr ad = m_ads.value(index);
    if (!ad || !ad->img_info())
        return QVariant();
    return ad->img_info()->src();
}

void BXRecommendViewController::adViewClickedAtIndex(AdView *, int index)
{
    logEvent("home_ad_click");
    const BXAdModelPtr ad = m_ads.value(index);
    // A tap on an ad without an action is still logged but opens nothing.
    if (ad && ad->action())
        BXShellHooks::runJumpWithAction(this, ad->action());
}

void BXRecommendViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    auto *row = qobject_cast<BXHomeRunQuivTableViewCell *>(cell);
    if (!row)
        return;
    QPointer<BXRecommendViewController> self(this);
    // The callbacks are set on every configure and replace those from the row's previous use.
    // `self` guards against the controller being gone while the row still exists.
    row->setOnClickHomeWenZhangListCallBack([self](const BXArticleModelPtr &article) {
        logEvent("home_article_click");
        // The reload after a first read redraws the rows.
        BXHomeFeedRoutes::openArticle(article, [self] {
            if (self)
                self->reloadTable();
        });
    });
    row->setOnClickHomeMagazineCallBack([](const BXMagazineModelPtr &magazine) {
        logEvent("home_quiv_click");
        // Magazine taps log their own event and push the magazine cover by its id.
        BXHomeFeedRoutes::openMagazine(magazine);
    });
}
