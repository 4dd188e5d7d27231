/*
 * Lists the articles of one magazine category, grouped by date, in a pulling table under a
 * navigation bar, and keeps that list in step with writes made on other screens. viewHasBeenLoad
 * builds the table, the collect picker and the shared article actions, then asks for the list
 * once. requestdataLoad sends the single request; an accepted answer replaces m_model and
 * bindSections rebinds one table section per date group. Once showGone sets m_gone, no later
 * request goes out and the model is dropped. removeArticle edits the model's groups and rebinds,
 * so section i, tag "i" and group i keep matching.
 */
#include "Source/Core/EditMagazine/Controller/BXMoreQuivViewController.h"

#include <algorithm>

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"

namespace {
// The height left above the 44-point navigation bar, so the table starts at 20 + 44 = 64.
const double kStatusBar = 20;
}

BXMoreQuivViewController::BXMoreQuivViewController(QObject *parent)
    : BXArticleListScreen(parent)
{
    m_pointedDates = true;
}

BXMoreQuivViewController::~BXMoreQuivViewController() = default;

BXMoreQuivViewController *BXMoreQuivViewController::sharedInstance()
{
    return lastLoaded<BXMoreQuivViewController>();
}

void BXMoreQuivViewController::viewDidLoad()
{
    BXArticleListScreen::viewDidLoad();
    setNaviBarTitle(m_titleStr);
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                    "BXleftNavButtonClicked"),
                      nullptr);
}

void BXMoreQuivViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // On a 375 x 667 screen the table frame is (0, 64, 375, 603): it fills everything under the
    // bar.
    m_table = new BXMagazineTableView(QRectF(0, kStatusBar + 44, W, H - 44 - kStatusBar), this, view());
    m_table->setObjectName(QStringLiteral("categoryTable"));
    m_table->show();
    createCollect(view(), 0, BXCollectRoutine::Options{false, true});
    // The actions read the answer's actions through the lambda each time they are used, so they
    // follow whichever m_model is current; a removal they perform comes back through
    // removeArticle.
    createArticleActions(m_table, m_menus, [this] { return answerActions(); },
                         [this](const QJsonValue &id) { removeArticle(id); });
    // Unmarks the menu-selected flag of every article in every group; before any answer arrives
    // there is nothing to clear.
    m_articleActions->clearMarks = [this] {
        if (!m_model)
            return;
        for (const BXMyArticleModelPtr &group : m_model->list())
            for (const BXArticleModelPtr &a : group->article_list())
                a->setIs_menu_select(false);
    };
    // "1" asks for the spinner on the first load; later reloads pass "0", since
    // showSpinner.toInt() != 0 decides it.
    requestdataLoad(QStringLiteral("1"));
    // Its magazine deleted on another screen of this Quiv.
    BXChanges::observe(this, {BXChangeKind::Magazine}, [this](const BXChange &change) {
        // Matched against the "id" parameter as a 64-bit number; false means the gone state is not
        // announced again, because the delete already came as a change notice.
        if (BXRecordGone::deletes(change, BXChangeKind::Magazine, m_params.value(QStringLiteral("id")).toLongLong()))
            showGone(QStringLiteral("这个荟页已被删除"), false);
    });
    // An article changed or removed on a screen above (its own page, the magazine's editor).
    reloadWhenShownAfter({BXChangeKind::Article, BXChangeKind::Like, BXChangeKind::Comment, BXChangeKind::Magazine},
                         [this](const QList<BXChange> &) { requestdataLoad(QStringLiteral("0")); });
}

bool BXMoreQuivViewController::requestdataLoad(const QString &showSpinner)
{
    // Nothing more is asked of a gone magazine.
    if (m_gone)
        return false;
    // The category action the opener set; without it there is no request to make.
    const BXActionPtr action = m_action();
    if (!action) {
        // Opened without the category action: nothing to list.
        if (m_table)
            m_table->setReachedTheEnd(true);
        return false;
    }
    loadList(
        &BXApiHelper::apiArticleMoreListRequest, action, m_params, showSpinner.toInt() != 0, m_table,
        [this](const BXData &data) {
            // Only an accepted answer replaces the list and the actions the rows use.
            if (auto model = data.as<BXMyArticleListModel>()) {
                m_model = model;
                bindSections();
            }
        },
        false, [this](const QString &text, bool gone) {
            // A failure the service marks as gone shows the gone state and announces it to the
            // other lists; other failures leave the list as it is.
            if (gone)
                showGone(text, true);
        });
    return true;
}

void BXMoreQuivViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // The list is one answer: its loading ends with that read, or at once when none goes out.
    const bool reading = table && table == m_table && isReStartLoading && requestdataLoad(QStringLiteral("0"));
    if (table && !reading)
        table->tableViewDidFinishedLoading();
}

void BXMoreQuivViewController::showGone(const QString &text, bool byService)
{
    // Repeat calls do nothing, so the announcement is made at most once.
    if (m_gone)
        return;
    m_gone = true;
    // With no model, clearMarks, bindSections and removeArticle all become no-ops.
    m_model = nullptr;
    // An empty text falls back to the default gone text.
    showListGone(text.isEmpty() ? QStringLiteral("这个荟页已被删除") : text, m_table, m_table);
    if (byService)
        BXRecordGone::announce(BXChangeKind::Magazine, m_params.value(QStringLiteral("id")).toLongLong());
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

void BXMoreQuivViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Only article info rows are wired, and only once the shared actions exist; the menu kind is
    // taken from m_type.
    if (auto *row = qobject_cast<BXMagazineInfoArticleCell *>(cell); row && m_articleActions)
        m_articleActions->wire(row, m_type == 1);
}

void BXMoreQuivViewController::removeArticle(const QJsonValue &id)
{
    if (!m_model || !m_table)
        return;
    // Ids are compared as 64-bit numbers, so a numeric id and a string id with the same digits
    // match.
    const qint64 wanted = BXValue(id).longLongValue();
    QList<BXMyArticleModelPtr> groups = m_model->list();
    PullingTable kit(m_table);
    for (int i = 0; i < groups.size(); ++i) {
        // Sections are tagged with the group index as text, as bindSections bound them.
        BXModelAryPtr ary = kit.getDataAryInSectionTag(QString::number(i));
        if (!ary)
            continue;
        for (int r = 0; r < ary->rows.size(); ++r) {
            auto a = std::dynamic_pointer_cast<BXArticleModel>(ary->rows.at(r));
            if (!a || a->base_id().longLongValue() != wanted)
                continue;
            // The match is removed from a copy of the group's list, which is then stored back on
            // the group.
            QList<BXArticleModelPtr> list = groups.at(i)->article_list();
            list.removeAll(a);
            groups.at(i)->setArticle_list(list);
            // An emptied group is dropped so that no empty date section remains. For example,
            // emptying group 2 of 0..3 leaves groups 0, 1, 2, and the rebind below renumbers the
            // tags to match.
            if (list.isEmpty()) {
                groups.removeAt(i);
                m_model->setList(groups);
            }
            // Sections are bound again from the groups, so section i, tag "i" and group i agree.
            bindSections();
            return;
        }
    }
    // No row carries that id: the table is only redrawn.
    m_table->reloadData();
}
