/*
 * Lists the articles that carry one label in a pull-to-refresh table, fetched page by page through
 * the search API. setLabel stores the action, name and id, and viewDidLoad builds the title and a
 * container below the bar. viewHasBeenLoad then creates the table inside that container and starts
 * the first load, which arrives in requestInTable. Each restart raises a generation counter, so
 * answers to older requests are dropped. Rows live under one section tag, and a tap on a card or a
 * row pushes the article screen.
 */
#include "Source/Core/TakeMain/Controller/BXLabelViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeLists.h"
#include "Source/Core/TakeMain/UI/BXSearchArticleTableCell.h"

namespace {
// The same tag is used to bind and append rows and to read them back on selection, so all of these
// must agree.
const QString kSection = QStringLiteral("2");
}

BXLabelViewController::BXLabelViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXLabelViewController::~BXLabelViewController() = default;

void BXLabelViewController::setLabel(const BXLabelPtr &label, const BXActionPtr &action)
{
    setM_action(action);
    setSearchText(label ? label->name() : QString());
    // A null label leaves an empty name and a null id, which is then sent as label_id.
    setLabel_id(label ? label->base_id().json() : QJsonValue());
}

void BXLabelViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // The name is read here, so setLabel must come before the view loads; a name "travel" is shown
    // as "#travel#".
    setNaviBarTitle(QStringLiteral("#%1#").arg(m_searchText));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // The container starts 64 points down and fills the rest of the screen; the table takes its
    // height from it.
    mainview_ = new UIView(QRectF(0, 64, W, H - 64), view());
    mainview_->setObjectName(QStringLiteral("mainview_"));
    mainview_->show();
}

void BXLabelViewController::viewHasBeenLoad()
{
    // This needs mainview_ from viewDidLoad, since its frame gives the table height.
    m_table = new UIPullingTableView(QRectF(0, 0, UI::screenWidth(), UI::frame(mainview_).height()), this, mainview_);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->show();
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // The loading message is shown first, then the first page is asked for, the same way
    // Loadrequesthttp does.
    m_table->launchRefreshing();
}

void BXLabelViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    if (m_table)
        m_table->reloadData();
}

void BXLabelViewController::Loadrequesthttp()
{
    if (m_table)
        m_table->launchRefreshing();
}

void BXLabelViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    PullingTable kit(table);
    // An empty table always counts as a restart, so a "load more" before anything is bound fetches
    // the first page.
    const bool restart = isReStartLoading || !kit.isAnySection();
    // A restart uses the stored label action; a later page uses the last answer's next_page. With
    // neither, loading ends as if the list were complete.
    const BXActionPtr action = restart ? m_action() : (m_result ? m_result->next_page() : nullptr);
    if (!action) {
        BXTakeLists::loadEnded(this, table, true, QString());
        return;
    }
    BXParamDic params;
    params.insert(QStringLiteral("keyword"), QString());
    // The label id is sent as a string with an empty keyword.
    params.insert(QStringLiteral("label_id"), BXValue(m_labelId).stringValue());
    // Only restarts raise the generation. Example: a page request is sent at generation 2, then a
    // pull restarts at 3, so the page answer is dropped by current().
    if (restart)
        ++m_generation;
    const int generation = m_generation;
    QPointer<BXLabelViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    // An answer counts only if the controller and table still exist and no restart happened since
    // it was sent.
    auto current = [self, guard, generation]() { return self && guard && self->m_generation == generation; };
    auto failed = [self, guard, current](const QString &text) {
        if (current())
            BXTakeLists::loadFailed(self, guard, text);
    };
    BXApiHelper::defaultBXApiHelper()->apiSearchSearch(
        action, params, {},
        [self, guard, restart, current](int apiStatus, const QString &info, const BXData &data) {
            if (!current())
                return;
            UIPullingTableView *t = guard;
            PullingTable kit(t);
            self->RemoveListNullview();
            // This starts from the table's own end state, so an answer whose status is not 1
            // leaves it as it was.
            bool end = t->reachedTheEnd();
            if (apiStatus == 1) {
                const BXSearchResultPtr result = data.as<BXSearchResult>();
                self->m_result = result;
                const BXModelList rows = result ? BXModel::upcast(result->article_list()) : BXModelList();
                const bool more = result && result->next_page();
                if (restart) {
                    // The "no data" view is shown only when the first page is empty and the table
                    // holds no section at all.
                    if (rows.isEmpty() && !kit.isAnySection())
                        self->createListNullview(QStringLiteral("暂无数据"),
                                                 QRectF(0, 64, UI::frame(t).width(), UI::screenHeight() - 64),
                                                 UIImage::named(QStringLiteral("icon_jiazai_logo")));
                    // On a restart the section is bound anew with this page, replacing earlier
                    // rows; the list ends if the page is empty or has no next_page.
                    kit.bindCell(&BXSearchArticleTableCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                    end = rows.isEmpty() || !more;
                } else if (rows.isEmpty()) {
                    // An empty later page ends the list even if next_page is present.
                    end = true;
                } else {
                    kit.addCellModelAry(BXModelAryMake(rows), kSection);
                    end = !more;
                }
            }
            BXTakeLists::loadEnded(self, t, end, info);
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXLabelViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // The whole row is the tap target; the table's selection opens the article.
    if (auto *row = qobject_cast<BXSearchArticleTableCell *>(cell)) {
        QPointer<BXLabelViewController> self(this);
        QPointer<BXSearchArticleTableCell> r(row);
        row->setOnClickSearchArticleCallBack([self, r](const BXArticleModelPtr &) {
            // Through the table, which answers for the row it shows.
            if (self && r && self->m_table)
                self->m_table->selectRow(r->index_Path());
        });
    }
}

void BXLabelViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    // Rows are read from the tag's section; a missing section or a record that is not an article
    // does nothing.
    const BXModelAryPtr rows = PullingTable(table).getDataAryInSectionTag(kSection);
    const BXModelPtr record = rows ? rows->at(indexPath.row) : nullptr;
    if (!record || !record->meta().inherits(BXArticleModel::staticMeta()))
        return;
    // The meta check above is what lets the record be cast to an article here.
    BXpushViewController(BXTakeLists::articleScreen(std::static_pointer_cast<BXArticleModel>(record)));
}
