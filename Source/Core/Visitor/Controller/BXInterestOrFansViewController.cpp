/*
 * Shows a paged list of users for the action the screen was opened with. Each row can follow or
 * unfollow its user, and tapping a row opens that user's home page. requestInTable asks for the
 * first page with m_action, or for the next page with the last accepted page's next_page. A
 * generation counter drops any answer that a newer first page has outdated. Each accepted page
 * becomes m_model, and its actions supply user.follow and user.unfollow to the row buttons.
 */
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Core/Visitor/UI/BXInterestOrFansTableCell.h"
#include "Source/Views/BXChangeNotice.h"

namespace {
// The tag of the one section that holds every user row. Loading, appending and selection all find
// rows by this tag.
const QString kSection = QStringLiteral("1");
}

BXInterestOrFansViewController::BXInterestOrFansViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXInterestOrFansViewController::~BXInterestOrFansViewController() = default;

void BXInterestOrFansViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNaviBarTitle(m_titleString);
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                    "BXleftNavButtonClicked"),
                      nullptr);
}

void BXInterestOrFansViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // The table starts below the 64-point navigation bar and fills the rest of the screen.
    // launchRefreshing begins the list's first load.
    m_table = new UIPullingTableView(QRectF(0, 64, W, H - 64), this, view());
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->show();
    m_table->launchRefreshing();
}

void BXInterestOrFansViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    PullingTable kit(table);
    // more is true only for a load-more pull on a list that already has a section. In that case
    // the action is m_model's next_page, and it is null when there is no model yet or no next
    // page.
    const bool more = !isReStartLoading && kit.isAnySection();
    const BXActionPtr action = more ? (m_model ? m_model->next_page() : nullptr) : m_action();
    // With nothing to ask for, the spinner stops and the list is marked as ended.
    if (!action) {
        table->tableViewDidFinishedLoading();
        table->setReachedTheEnd(true);
        return;
    }
    // A fresh first page outdates any page still on its way.
    const int generation = isReStartLoading ? ++m_generation : m_generation;
    QPointer<BXInterestOrFansViewController> self(this);
    // Given to listLoadFailed so a failure can be checked against the newest load and the screen
    // still existing.
    auto current = [self, generation] { return self && generation == self->m_generation; };
    auto failed = listLoadFailed(this, m_table, {false, true, current});
    BXApiHelper::defaultBXApiHelper()->apiMyFollowingRequest(
        action, {}, {},
        [self, generation, more](int status, const QString &info, const BXData &data) {
            // The answer is dropped without touching the list in three cases: the screen is gone,
            // a newer first page has been asked for, or the table is destroyed.
            if (!self || generation != self->m_generation || !self->m_table)
                return;
            UIPullingTableView *t = self->m_table;
            // The placeholder is removed before any rows are bound. It comes back below only when
            // this page still leaves the list empty.
            self->RemoveListNullview();
            const BXFollowModelPtr page = data.as<BXFollowModel>();
            // Only an accepted page replaces the list, its next page and its actions.
            if (status == 1 && page) {
                self->m_model = page;
                PullingTable kit(t);
                const QList<BXUserPtr> users = page->user_list();
                if (!more) {
                    // A first page without users ends the list and keeps the rows already shown.
                    if (!users.isEmpty()) {
                        kit.bindCell(&BXInterestOrFansTableCell::cellClass(), BXModelAryMake(users), nullptr, kSection);
                    } else if (!kit.isAnySection()) {
                        const double H = UI::screenHeight();
                        self->createListNullview(QStringLiteral("暂无数据"), QRectF(0, 64, UI::frame(t).width(), H - 64),
                                                 QPixmap());
                    }
                } else if (!users.isEmpty()) {
                    // A load-more page appends to the same section; an empty page adds nothing.
                    kit.addCellModelAry(BXModelAryMake(users), kSection);
                }
                // The list ends when the page had no users or gave no next page. For example, a
                // page of 20 users with no next_page ends it.
                t->setReachedTheEnd(users.isEmpty() || !page->next_page());
                t->reloadData();
            }
            // Reached after every answer that is still current, accepted or not, so the spinner
            // stops. Any info text is shown as a toast.
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXInterestOrFansViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Only user rows get the follow callback; other cells are left untouched.
    auto *row = qobject_cast<BXInterestOrFansTableCell *>(cell);
    if (!row)
        return;
    // The cell keeps this callback, so it holds a guarded pointer and does nothing once the screen
    // is gone.
    QPointer<BXInterestOrFansViewController> self(this);
    row->setOnClickActionCallBack([self](const BXUserPtr &user, UIButton *button) {
        if (!self || !button)
            return;
        // The button's selected state picks the request: a selected button sends unfollow, an
        // unselected one sends follow.
        if (button->isSelected())
            self->doNotFollowWith(user, button);
        else
            self->doFollowWith(user, button);
    });
}

void BXInterestOrFansViewController::doFollowWith(const BXUserPtr &user, UIButton *button)
{
    sendFollow(user, button, true);
}

void BXInterestOrFansViewController::doNotFollowWith(const BXUserPtr &user, UIButton *button)
{
    sendFollow(user, button, false);
}

void BXInterestOrFansViewController::sendFollow(const BXUserPtr &user, UIButton *button, bool follow)
{
    // Requests are keyed by the record's address. A null user, or a user whose request is already
    // on its way, is ignored, so a double tap sends one request.
    if (!user || m_sending.contains(user.get()))
        return;
    m_sending.insert(user.get());
    // The follow actions come from the latest accepted page. Before any page arrives, the action
    // is looked up in an empty list.
    const QList<BXActionPtr> actions = m_model ? m_model->actions() : QList<BXActionPtr>();
    const BXActionPtr action =
        BXApiHelper::actionWithRel(follow ? QStringLiteral("user.follow") : QStringLiteral("user.unfollow"), actions);
    // The user's id is sent as its JSON value converted to a variant.
    const BXParamDic params{{QStringLiteral("id"), user->base_id().json().toVariant()}};
    QPointer<BXInterestOrFansViewController> self(this);
    // done runs on success, refusal and failure alike. It removes the user from m_sending so the
    // row can be tapped again, and shows any message.
    auto done = [self, user](const QString &text) {
        if (!self)
            return;
        self->m_sending.remove(user.get());
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    // The row's record changes, and the table redraws every row from its record,
    // so a reused button never shows another user's state.
    auto success = [self, user, follow, done](int status, const QString &info, const BXData &) {
        if (self && status == 1) {
            // Only status 1 changes the record, setting following_status to 1 for follow or 0 for
            // unfollow.
            user->setFollowing_status(follow ? 1 : 0);
            if (self->m_table)
                self->m_table->reloadData();
        }
        done(info);
    };
    Q_UNUSED(button);
    // Refusal and failure both pass only their message on to done.
    if (follow)
        BXApiHelper::defaultBXApiHelper()->apiUserFollowRequest(action, params, {}, success,
                                                                [done](int, const QString &i) { done(i); }, done);
    else
        BXApiHelper::defaultBXApiHelper()->apiUserUnFollowRequest(action, params, {}, success,
                                                                  [done](int, const QString &i) { done(i); }, done);
}

void BXInterestOrFansViewController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    PullingTable kit(table);
    const BXModelAryPtr rows = kit.getDataAryInSectionTag(kSection);
    // The tap is used only if it lands in the user section and its row index lies within that
    // section's bound models.
    if (!rows || kit.getSectionTagInSection(indexPath.section) != kSection || indexPath.row < 0 ||
        indexPath.row >= rows->count())
        return;
    // A bound row that is not a BXUser opens nothing.
    auto user = std::dynamic_pointer_cast<BXUser>(rows->at(indexPath.row));
    if (!user)
        return;
    // The home page's action is user.home, looked up at each tap among the launch answer's
    // actions. With no launch answer, the lookup runs on an empty list.
    const BXLunchPtr launch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // The new screen is given its action and user before it is pushed, so its first appearance can
    // ask for that user's page.
    auto *screen = new BXFangKeMineViewController();
    screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"), launch ? launch->actions() : QList<BXActionPtr>()));
    screen->setBxUser(user);
    BXpushViewController(screen);
}
