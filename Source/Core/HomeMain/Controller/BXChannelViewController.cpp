/*
 * Drives a channel feed. viewDidLoad reads a stored category and, shortly after, builds a pulling
 * table whose first pull loads page one. requestInTable is the table's pull entry: it records
 * whether the pull is a restart and defers to bindReads, which calls requesthttp. requesthttp
 * sends the first-page request while no section exists, and otherwise reloads page one or asks for
 * the next page of m_page. Replies fill or extend the kSection section and keep the page, whose
 * actions also feed the category chooser in orderViewOut. A choice there rebuilds the table.
 */
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/Controller/BXHomeFeedRoutes.h"
#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCellFrameModel.h"

namespace {
// Every row lives in the one section with this tag; rows(), the replies and the row removal all
// use it.
const QString kSection = QStringLiteral("10");
const int kTableTag = 8031;
void logEvent(const char *id) { AnalyticsClient::shared().event(QString::fromLatin1(id)); }
bool signedIn()
{
    // A user counts as signed in only when an account exists and is active.
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    return a && a->active();
}
}

BXChannelViewController::BXChannelViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    BXHomeImages::loadImages();
}

BXChannelViewController::~BXChannelViewController()
{
    // The guide is deleted here only while the guarded pointer still holds it.
    if (m_guide)
        delete m_guide.data();
}

QList<BXModelPtr> BXChannelViewController::rows() const
{
    if (!m_table)
        return {};
    const BXModelAryPtr ary = PullingTable(m_table).getDataAryInSectionTag(kSection);
    return ary ? ary->rows : QList<BXModelPtr>();
}

void BXChannelViewController::reloadTable()
{
    if (m_table)
        m_table->reloadData();
}

void BXChannelViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(true);
    setNaviBarTitle(QString());
    // Stays 0 until the user closes the guess row (clickCloseRemoveCellWithCell sets it to 1); it
    // is sent only for signed-in users.
    m_guessULike = 0;
    const QString stored = UserDefaults::standard().objectForKey(QStringLiteral("category")).toString();
    // An absent key leaves m_idParams as it is.
    if (UserDefaults::standard().contains(QStringLiteral("category")))
        m_idParams = {{QStringLiteral("category"), stored}};
    QPointer<BXChannelViewController> self(this);
    // The table is built 0.1 s later, and the guarded pointer drops the call if the controller is
    // gone by then.
    MainQueue::after(0.1, this, [self] {
        if (self)
            self->installtableview();
    });
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("Notif_pindaoyindao_image"),
                                                    [this](const QVariant &, const QVariantMap &) { NotifPindaoYinDao(); });
}

void BXChannelViewController::installtableview()
{
    const double W = UI::screenWidth();
    auto *table = new UIPullingTableView(QRectF(0, 0, W, view()->height()), this, view());
    table->setObjectName(QStringLiteral("MainTableview"));
    UI::setTag(table, kTableTag);
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    UI::setBackgroundColor(table, Qt::transparent);
    table->show();
    m_table = table;
    // Removes any empty-list placeholder before the first pull.
    RemoveListNullview();
    // One pull: with no section bound it sends the first page.
    m_isReStar = false;
    table->launchRefreshing();
}

BXActionPtr BXChannelViewController::categoryArticleAction() const
{
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // Null without launch data; otherwise the action is looked up by its rel among the launch
    // actions.
    return lunch ? BXApiHelper::actionWithRel(QStringLiteral("home.category_article"), lunch->actions()) : nullptr;
}

BXParamDic BXChannelViewController::params(bool firstOrRefresh) const
{
    BXParamDic p;
    // Signed-in users send only close_guess, never the category. Signed-out users send the
    // category only for a first page or a refresh, and an empty m_idParams sends nothing.
    if (signedIn()) {
        p.insert(QStringLiteral("close_guess"), QString::number(m_guessULike));
    } else if (firstOrRefresh && !m_idParams.isEmpty()) {
        for (auto it = m_idParams.begin(); it != m_idParams.end(); ++it)
            p.insert(it.key(), it.value().toString());
    }
    return p;
}

void BXChannelViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // Pulls from any other table, such as one already replaced, are ignored.
    if (table != m_table)
        return;
    m_isReStar = isReStartLoading;
    QPointer<BXChannelViewController> self(this);
    MainQueue::after(0, this, [self] {
        // The reads it sends are the list's (a change that names them loads it again).
        if (self && self->m_table)
            bindReads(self->m_table, [self] { self->requesthttp(); });
    });
}

void BXChannelViewController::requesthttp()
{
    if (!m_table)
        return;
    // With no section yet, as on a first load or after a rebuild, page one is requested whatever
    // m_isReStar says.
    if (!PullingTable(m_table).isAnySection()) {
        requestClasslistdata(categoryArticleAction());
        return;
    }
    BXActionPtr action;
    if (m_isReStar) {
        action = categoryArticleAction();
        logEvent("home_category_down");
    } else {
        // The next page comes from the last stored page, or is null before any page arrived.
        action = m_page ? m_page->next_page() : nullptr;
        logEvent("home_category_up");
    }
    ClassMoreListActionrequest(action, m_isReStar);
}

void BXChannelViewController::requestClasslistdata(const BXActionPtr &action)
{
    QPointer<UIPullingTableView> t = m_table;
    // When beginRequest returns false nothing is sent.
    if (!BXHomeFeedRoutes::beginRequest(t, action))
        return;
    QPointer<BXChannelViewController> self(this);
    // On failure loading finishes, the error view gives way to the failure text in the empty list,
    // and the text is kept so orderViewOut can pass it to the chooser.
    auto failed = [self, t](const QString &text) {
        if (!self || !t)
            return;
        t->tableViewDidFinishedLoading();
        self->Removehttperrorview();
        self->showFailureInEmptyList(text, t);
        self->m_pageFailure = text;
    };
    BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(
        action, params(true), BXParamDic(),
        [self, t](int status, const QString &info, const BXData &data) {
            if (!self || !t)
                return;
            QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("home_category_time"),
                                                         QStringLiteral("栏目页第一次加载时间"));
            self->RemoveListNullview();
            const auto page = data.as<BXCategoryArticleModel>();
            // A good reply with rows replaces the section and clears the end flag. A good reply
            // with no rows shows the empty-list placeholder and marks the end.
            if (status == 1 && page) {
                self->m_page = page;
                self->m_pageFailure.clear();
                const QList<BXModelPtr> rows = BXHomeRunQuivTableViewCellFrameModel::wrap(page->article_list());
                if (!rows.isEmpty()) {
                    PullingTable kit(t);
                    kit.reInitDataInSectionTag(kSection, true);
                    kit.bindCell(&BXHomeRunQuivTableViewCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                    t->setReachedTheEnd(false);
                } else {
                    const QRectF f = UI::frame(t);
                    self->createListNullview(QStringLiteral("暂无数据"), QRectF(0, f.y(), f.width(), f.height()),
                                             UIImage::named(QStringLiteral("icon_jiazai_logo")));
                    // The view tagged 1000 is put under the table, so the table stays on top.
                    if (QWidget *placeholder = UI::viewWithTag(self->view(), 1000))
                        placeholder->stackUnder(t);
                    t->setReachedTheEnd(true);
                }
            } else if (!info.isEmpty()) {
                self->showProgressHUDString(info);
            }
            t->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXChannelViewController::ClassMoreListActionrequest(const BXActionPtr &action, bool isReStar)
{
    QPointer<UIPullingTableView> t = m_table;
    if (!BXHomeFeedRoutes::beginRequest(t, action))
        return;
    QPointer<BXChannelViewController> self(this);
    // A failed page keeps the rows and says so.
    auto failed = [self, t](const QString &text) {
        if (!self || !t)
            return;
        t->tableViewDidFinishedLoading();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(
        action, params(isReStar), BXParamDic(),
        [self, t, isReStar](int status, const QString &info, const BXData &data) {
            if (!self || !t)
                return;
            QVSpeedTestTool::analyticsEndRecordWithEvent(QStringLiteral("home_category_time"),
                                                         QStringLiteral("栏目页下拉刷新时间"));
            const auto page = data.as<BXCategoryArticleModel>();
            QList<BXModelPtr> rows;
            if (status == 1 && page) {
                self->m_page = page;
                self->m_pageFailure.clear();
                rows = BXHomeRunQuivTableViewCellFrameModel::wrap(page->article_list());
            } else if (!info.isEmpty()) {
                self->showProgressHUDString(info);
            }
            PullingTable kit(t);
            // Rows from a restart replace the section, and rows from a next page are appended.
            if (rows.isEmpty()) {
                // Only the service's own empty page ends the list: a refused one is asked again.
                if (status == 1 && page)
                    t->setReachedTheEnd(true);
            } else if (isReStar) {
                kit.reInitDataInSectionTag(kSection, true);
                kit.bindCell(&BXHomeRunQuivTableViewCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                t->setReachedTheEnd(false);
            } else {
                kit.addCellModelAry(BXModelAryMake(rows), kSection);
                t->setReachedTheEnd(false);
            }
            t->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXChannelViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Cells of any other class are left unconfigured.
    auto *row = qobject_cast<BXHomeRunQuivTableViewCell *>(cell);
    if (!row)
        return;
    QPointer<BXChannelViewController> self(this);
    row->setOnClickHomeWenZhangListCallBack([self](const BXArticleModelPtr &article) {
        logEvent("home_category_article");
        // The reload is skipped if the controller is gone.
        BXHomeFeedRoutes::openArticle(article, [self] {
            if (self)
                self->reloadTable();
        });
    });
    row->setOnClickHomeMagazineCallBack([](const BXMagazineModelPtr &magazine) {
        logEvent("home_category_quiv");
        BXHomeFeedRoutes::openMagazine(magazine);
    });
    row->setDelegate(this);
}

void BXChannelViewController::clickCloseRemoveCellWithCell(BXHomeRunQuivTableViewCell *cell)
{
    // This is set before the checks, so even a refused removal turns off the guess row for later
    // signed-in requests.
    m_guessULike = 1;
    if (!m_table || !cell)
        return;
    const BXModelAryPtr ary = PullingTable(m_table).getDataAryInSectionTag(kSection);
    // By the row's record, not its index: a row no longer in the table removes nothing.
    const BXModelPtr record = cell->model_source();
    // The cell must also belong to the current table.
    if (!ary || !record || !ary->rows.contains(record) || cell->tableView() != m_table.data())
        return;
    // removeAll drops every entry of that record.
    ary->rows.removeAll(record);
    QPointer<UIPullingTableView> t = m_table;
    // The reload waits for the next main-loop pass and is skipped if the table is gone.
    MainQueue::after(0, this, [t] {
        if (t)
            t->reloadData();
    });
}

void BXChannelViewController::orderViewOut()
{
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!home)
        return;
    auto *chooser = new OrderViewController();
    chooser->setDelegate(this);
    // The chooser gets the page's action with the rel my.category, or none before any page has
    // loaded.
    chooser->setAction(m_page ? BXApiHelper::actionWithRel(QStringLiteral("my.category"), m_page->actions()) : nullptr);
    if (!m_page)
        chooser->setMissingActionReason(m_pageFailure);
    home->BXpresentViewController(chooser, true);
}

void BXChannelViewController::orderViewBackReloadTableViewData(const std::optional<QString> &ids)
{
    // nullopt keeps the previous category. Either way the table is rebuilt, so the next pull asks
    // for page one.
    if (ids) {
        logEvent("home_category_set");
        m_idParams = {{QStringLiteral("category"), *ids}};
    }
    if (m_table) {
        m_table->hide();
        UI::removeFromSuperview(m_table);
        // The old pointer is cleared before the new table is made, so requestInTable turns away
        // the old table's pulls.
        m_table = nullptr;
    }
    installtableview();
}

void BXChannelViewController::NotifPindaoYinDao()
{
    const double H = UI::screenHeight();
    // A screen height of exactly 667 picks home_yindao_2_2. Heights of 480 or less pin the image
    // to the top, and all others stretch it.
    BXHomeGuide::showOnce(m_guide, QStringLiteral("pindao_yindao_image"), view(),
                          H == 667 ? QStringLiteral("home_yindao_2_2") : QStringLiteral("home_yindao_2"),
                          H <= 480 ? BXHomeImages::GuideFit::Top : BXHomeImages::GuideFit::Stretch,
                          [this] { removeyindaoview(); });
}

void BXChannelViewController::removeyindaoview()
{
    // Fades out whatever guide m_guide holds.
    BXHomeGuide::fadeOut(m_guide);
}
