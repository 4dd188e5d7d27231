#include "Source/Core/EditMagazine/Controller/BXMoreQuivViewController.h"

#include <algorithm>

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

namespace {
const double kStatusBar = 20;

QPointer<BXMoreQuivViewController> &lastLoaded()
{
    static QPointer<BXMoreQuivViewController> p;
    return p;
}
}

BXMoreQuivViewController::BXMoreQuivViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMoreQuivViewController::~BXMoreQuivViewController() = default;

BXMoreQuivViewController *BXMoreQuivViewController::sharedInstance()
{
    return lastLoaded();
}

void BXMoreQuivViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    lastLoaded() = this;
    setNaviBarTitle(m_titleStr);
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                    "BXleftNavButtonClicked"),
                      nullptr);
    m_menus = new BXSwipeMenuHost(this);
}

void BXMoreQuivViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    m_table = new BXMagazineTableView(QRectF(0, kStatusBar + 44, W, H - 44 - kStatusBar), this, view());
    m_table->setObjectName(QStringLiteral("categoryTable"));
    m_table->show();
    m_collect = new BXCollectRoutine(this, view(), 0, BXCollectRoutine::Options{false, true});
    m_articleActions = new BXMagazineArticleActions(this, m_table, m_menus, m_collect);
    m_articleActions->actions = [this] { return answerActions(); };
    m_articleActions->removeArticle = [this](const QJsonValue &id) { removeArticle(id); };
    m_articleActions->clearMarks = [this] {
        if (!m_model)
            return;
        for (const BXMyArticleModelPtr &group : m_model->list())
            for (const BXArticleModelPtr &a : group->article_list())
                a->setIs_menu_select(false);
    };
    requestdataLoad(QStringLiteral("1"));
    // An article changed or removed on a screen above (its own page, the magazine's editor).
    reloadWhenShownAfter({BXChangeKind::Article, BXChangeKind::Like, BXChangeKind::Comment, BXChangeKind::Magazine},
                         [this](const QList<BXChange> &) { requestdataLoad(QStringLiteral("0")); });
    MainQueue::after(0.1, this, [this] {
        if (m_collect)
            m_collect->createShouruMagazinelist();
    });
}

void BXMoreQuivViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false);
}

void BXMoreQuivViewController::requestdataLoad(const QString &showSpinner)
{
    const BXActionPtr action = m_action();
    if (!action) {
        // Opened without the category action: nothing to list.
        if (m_table)
            m_table->setReachedTheEnd(true);
        return;
    }
    if (showSpinner.toInt() != 0)
        showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    BXParamDic params;
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        params.insert(it.key(), it.value());
    QPointer<BXMoreQuivViewController> self(this);
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->removLoadingMessage();
        self->RemoveListNullview();
        if (!self->showFailureInEmptyList(text, self->m_table) && !text.isEmpty())
            self->showProgressHUDString(text);
        if (self->m_table)
            self->m_table->tableViewDidFinishedLoading();
    };
    BXApiHelper::defaultBXApiHelper()->apiArticleMoreListRequest(
        action, params, BXParamDic(),
        [self](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->removLoadingMessage();
            self->RemoveListNullview();
            auto model = data.as<BXMyArticleListModel>();
            // Only an accepted answer replaces the list and the actions the rows use.
            if (status == 1 && model) {
                self->m_model = model;
                self->bindSections();
            }
            if (!info.isEmpty())
                self->showProgressHUDString(info);
            if (self->m_table)
                self->m_table->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

void BXMoreQuivViewController::bindSections()
{
    if (!m_table || !m_model)
        return;
    BXMagazineArticleActions::bindGroups(m_table, m_model->list());
}

void BXMoreQuivViewController::clearmenuscroll()
{
    if (m_articleActions)
        m_articleActions->clearmenuscroll();
}

void BXMoreQuivViewController::timerScrollview()
{
    if (m_articleActions)
        m_articleActions->timerScrollview();
}

void BXMoreQuivViewController::scrollViewDidScroll(UIScrollView *)
{
    if (m_menus)
        m_menus->listDidScroll();
}

void BXMoreQuivViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    if (auto *row = qobject_cast<BXMagazineInfoArticleCell *>(cell); row && m_articleActions)
        m_articleActions->wire(row, m_type == 1);
}

double BXMoreQuivViewController::tableViewHeightForHeaderInSection(UITableView *, int)
{
    return 25;
}

QWidget *BXMoreQuivViewController::tableViewViewForHeaderInSection(UITableView *table, int section)
{
    const double W = UI::frame(table).width();
    auto *v = new UIView(QRectF(0, 0, W, 25));
    v->setObjectName(QStringLiteral("dateHeader%1").arg(section));
    v->setBackgroundColor(Qt::white);
    auto *line = new UIView(QRectF(0, 24.5, W, 0.5), v);
    line->setBackgroundColor(QColor(156, 156, 156));
    auto *point = new UIImageView(UIImage::named(QStringLiteral("icon_huiye_point")), v);
    const QSizeF s = point->image().size();
    UI::setFrame(point, QRectF(10, (25 - s.height()) / 2, s.width(), s.height()));
    auto *label = new UILabel(QRectF(10 + s.width() + 5, 0, W - 20, 25), v);
    label->setObjectName(QStringLiteral("dateLabel"));
    label->setFont(UIFont::systemFont(12));
    const BXMyArticleModelPtr group =
        std::dynamic_pointer_cast<BXMyArticleModel>(PullingTable(table).getSectionDataInSection(section));
    label->setText(group ? group->sectionTitle() : QString());
    return v;
}

void BXMoreQuivViewController::removeArticle(const QJsonValue &id)
{
    if (!m_model || !m_table)
        return;
    const qint64 wanted = BXValue(id).longLongValue();
    QList<BXMyArticleModelPtr> groups = m_model->list();
    PullingTable kit(m_table);
    for (int i = 0; i < groups.size(); ++i) {
        BXModelAryPtr ary = kit.getDataAryInSectionTag(QString::number(i));
        if (!ary)
            continue;
        for (int r = 0; r < ary->rows.size(); ++r) {
            auto a = std::dynamic_pointer_cast<BXArticleModel>(ary->rows.at(r));
            if (!a || a->base_id().longLongValue() != wanted)
                continue;
            QList<BXArticleModelPtr> list = groups.at(i)->article_list();
            list.removeAll(a);
            groups.at(i)->setArticle_list(list);
            if (list.isEmpty()) {
                groups.removeAt(i);
                m_model->setList(groups);
            }
            // Sections are bound again from the groups, so section i, tag "i" and group i agree.
            bindSections();
            return;
        }
    }
    m_table->reloadData();
}
