/*
 * Shows a user's articles in date groups beneath a keyword search bar, with like, collect and
 * share offered from each row's swipe menu. requestWenZhangData asks for the first page with
 * m_action, or for the next page with m_model's next_page, and always sends the typed keyword.
 * Each group on an accepted page becomes its own section, tagged with the running count m_index. A
 * generation counter drops answers that a newer first page has outdated. Row actions use the last
 * page's actions, and when the swipe menu closes, clearMarks unsets is_menu_select on every
 * article before the table redraws.
 */
#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"

namespace {
// The page view starts below the 64-point navigation bar, and the table starts below the 44-point
// search bar inside it.
const double kBarTop = 64;
const double kKeywordBarHeight = 44;
}

BXMyArticleListViewController::BXMyArticleListViewController(QObject *parent)
    : BXArticleListScreen(parent)
{
}

BXMyArticleListViewController::~BXMyArticleListViewController() = default;

BXMyArticleListViewController *BXMyArticleListViewController::sharedInstance()
{
    return lastLoaded<BXMyArticleListViewController>();
}

void BXMyArticleListViewController::viewDidLoad()
{
    BXArticleListScreen::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("TA的文章"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                    "BXleftNavButtonClicked"),
                      nullptr);
    QPointer<BXMyArticleListViewController> self(this);
    // Whenever the swipe menu closes, the menu is no longer open, so this call clears every
    // article's mark and redraws the table.
    m_menus->setOnMenuClosed([self](const BXModelPtr &) {
        if (self)
            self->clearWenzhangmenuscroll();
    });
}

void BXMyArticleListViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // s scales positions laid out for a 320-point-wide screen. On a 375-point screen s is
    // 1.171875, so the 300-point field background becomes about 352 points wide.
    const double s = W / 320.0;
    m_page = new UIView(QRectF(0, kBarTop, W, H - kBarTop), view());
    m_page->setObjectName(QStringLiteral("pageView"));
    m_page->show();

    m_keywordBar = new UIView(QRectF(0, 0, W, kKeywordBarHeight), m_page);
    m_keywordBar->setObjectName(QStringLiteral("keywordBar"));
    m_keywordBar->setBackgroundColor(QColor(0xF2, 0xF2, 0xF2));
    m_keywordBar->show();
    auto *ground = new UIView(QRectF(10 * s, 7, 300 * s, 30), m_keywordBar);
    ground->setBackgroundColor(Qt::white);
    ground->show();
    auto *logo = new UIImageView(UIImage::named(QStringLiteral("icon_search")), m_keywordBar);
    logo->setFrame(QRectF(17 * s, 14, 16, 16));
    logo->show();
    m_keyword = new UITextField(m_keywordBar);
    m_keyword->setObjectName(QStringLiteral("keywordField"));
    m_keyword->setPlaceholder(QStringLiteral("搜索TA的文章"));
    m_keyword->setFont(UIFont::systemFont(16));
    // QLineEdit's border is turned off so the field sits flat on the white background behind it.
    // UI::setFrame below sets the field's geometry.
    m_keyword->setFrame(false);
    UI::setFrame(m_keyword, QRectF(38 * s, 7, 268 * s, 30));
    m_keyword->show();
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { searchKeyword(); });

    const double top = kKeywordBarHeight;
    // The table fills the page below the search bar; its height is the screen height minus 64 and
    // minus 44.
    m_table = new UIPullingTableView(QRectF(0, top, W, H - kBarTop - top), this, m_page);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->show();

    createCollect(m_page, kBarTop);
    m_table->launchRefreshing();
    // A like on an article opened from here shows on its row; other changes load the list again.
    reloadWhenShownAfter({BXChangeKind::Like, BXChangeKind::Article}, [this](const QList<BXChange> &changes) {
        if (!m_table)
            return;
        bool reload = false;
        PullingTable kit(m_table);
        for (const BXChange &c : changes) {
            // A like change that carries is_like is patched into the bound rows in place. Any
            // other change, or a like change without is_like, calls for a fresh load.
            if (c.kind != BXChangeKind::Like || !c.info.contains(QStringLiteral("is_like"))) {
                reload = true;
                continue;
            }
            // Every section is patched, because the liked article may sit in any date group.
            for (const BXModelAryPtr &section : kit.p_dataAry())
                BXChanges::patch(section->rows, c);
        }
        // The list refreshes at most once, however many changes called for it.
        if (reload)
            m_table->launchRefreshing();
    });
}

void BXMyArticleListViewController::viewWillAppear(bool animated)
{
    BXArticleListScreen::viewWillAppear(animated);
    // A share sheet left over from before is removed when the screen shows again, and the table
    // redraws from its current records.
    if (m_share)
        UI::removeFromSuperview(m_share);
    if (m_table)
        m_table->reloadData();
}

void BXMyArticleListViewController::searchKeyword()
{
    UIKeyboard::endEditing(view());
    if (!m_table)
        return;
    // Clearing every section means the next load counts as fresh even if it is not a restart.
    PullingTable(m_table).reInitAllData();
    m_table->reloadData();
    m_table->launchRefreshing();
}

void BXMyArticleListViewController::requestWenZhangData(UIPullingTableView *table, bool isReStartLoading)
{
    PullingTable kit(table);
    // fresh covers a restart and also any load on a list with no sections. next_page is used only
    // when neither holds.
    const bool fresh = isReStartLoading || !kit.isAnySection();
    const BXActionPtr action = fresh ? m_action() : (m_model ? m_model->next_page() : nullptr);
    // With no action, the list is marked as ended and the spinner stops.
    if (!action) {
        table->setReachedTheEnd(true);
        table->tableViewDidFinishedLoading();
        return;
    }
    // The keyword goes as typed; the request road percent-encodes each value.
    const QString keyword = m_keyword ? m_keyword->text() : QString();
    // An empty field sends an empty keyword.
    const BXParamDic params{{QStringLiteral("keyword"), keyword}};
    // Only fresh loads advance the generation. A next-page load shares its first page's number and
    // is dropped along with it.
    const int generation = fresh ? ++m_generation : m_generation;
    QPointer<BXMyArticleListViewController> self(this);
    auto current = [self, generation] { return self && generation == self->m_generation; };
    auto failed = listLoadFailed(this, m_table, {false, true, current});
    BXApiHelper::defaultBXApiHelper()->apiMyArticle(
        action, params, {},
        [self, generation, fresh](int status, const QString &info, const BXData &data) {
            if (!self || generation != self->m_generation || !self->m_table)
                return;
            UIPullingTableView *t = self->m_table;
            self->RemoveListNullview();
            const BXMyArticleListModelPtr page = data.as<BXMyArticleListModel>();
            // Only an accepted page replaces the groups, the next page and the actions.
            if (status == 1 && page) {
                self->m_model = page;
                // m_myWenZhangArr holds only this page's groups, not every page loaded so far.
                self->m_myWenZhangArr = page->list();
                PullingTable kit(t);
                if (fresh) {
                    // An open swipe menu is closed first, because its row is about to be rebound.
                    if (self->m_menus && self->m_menus->hasOpenMenu())
                        self->m_menus->closeOpenMenu(false);
                    // A fresh first page shows exactly what it holds.
                    kit.reInitAllData();
                    // Section tags restart at 0 on a fresh page and keep counting on later pages.
                    // Example: a first page with 3 groups uses tags 0 to 2, and the second page's
                    // groups start at 3.
                    self->m_index = 0;
                    // The placeholder appears only when a fresh page has no groups.
                    if (self->m_myWenZhangArr.isEmpty())
                        self->createListNullview(
                            QStringLiteral("暂无数据"),
                            QRectF(0, kKeywordBarHeight + kBarTop, UI::frame(t).width(), UI::frame(t).height()),
                            UIImage::named(QStringLiteral("icon_jiazai_logo")));
                }
                for (const BXMyArticleModelPtr &group : self->m_myWenZhangArr) {
                    // Each group becomes its own section, bound with the group as the section's
                    // model and its articles as rows.
                    kit.bindCell(&BXMyWenZhangTableViewCell::cellClass(), BXModelAryMake(group->article_list()), group,
                                 QString::number(self->m_index));
                    ++self->m_index;
                }
                // The list ends on a page with no groups or with no next page.
                t->setReachedTheEnd(self->m_myWenZhangArr.isEmpty() || !page->next_page());
                t->reloadData();
            }
            // Every current answer, accepted or not, stops the spinner and shows any info text.
            t->tableViewDidFinishedLoading();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

BXModelAryPtr BXMyArticleListViewController::getSectionTableview(int n) const
{
    if (!m_table)
        return nullptr;
    // Looks up section n by the group count it was tagged with when bound.
    return PullingTable(m_table).getDataAryInSectionTag(QString::number(n));
}

void BXMyArticleListViewController::clearMarks()
{
    if (!m_table)
        return;
    // Every bound group, not one of them: the open row may be in any date group.
    for (const BXModelAryPtr &ary : PullingTable(m_table).p_dataAry())
        for (const BXModelPtr &m : ary->rows)
            if (auto a = std::dynamic_pointer_cast<BXArticleModel>(m))
                a->setIs_menu_select(false);
}

void BXMyArticleListViewController::clearWenzhangmenuscroll()
{
    if (m_menus && m_menus->hasOpenMenu()) {
        m_menus->closeOpenMenu(false); // reports the close, which comes back here
        return;
    }
    // No menu is open, so the marks can be cleared now and the table redrawn to show them gone.
    clearMarks();
    if (m_table)
        m_table->reloadData();
}

void BXMyArticleListViewController::scrollViewDidScroll(UIScrollView *scrollView)
{
    // Scrolling takes focus away from the search field before the base scroll handling runs.
    if (m_keyword && m_keyword->hasFocus())
        m_keyword->clearFocus();
    BXArticleListScreen::scrollViewDidScroll(scrollView);
}

void BXMyArticleListViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    auto *row = qobject_cast<BXMyWenZhangTableViewCell *>(cell);
    if (!row)
        return;
    // Every row shares the screen's one swipe menu holder.
    row->setMenuHost(m_menus, 1);
    QPointer<BXMyArticleListViewController> self(this);
    row->setOnClickWenZhangListCallBack([self](const BXArticleModelPtr &a) {
        if (self)
            self->openArticle(a);
    });
    row->setOnClickWenzhangDianZanCallBack([self](const BXArticleModelPtr &a) {
        if (self)
            self->likeArticle(a);
    });
    row->setOnClickWenzhanShouRuCallBack([self](const BXArticleModelPtr &a) {
        if (self)
            self->collectArticle(a);
    });
    row->setOnClickWenzhanShareCallBack([self](const BXArticleModelPtr &a) {
        if (self)
            self->shareArticle(a);
    });
    // Edit and delete get no handler from this screen.
    row->setOnClickWenzhanEditCallBack({});
    row->setOnClickWenzhanDeleteCallBack({});
}

void BXMyArticleListViewController::openArticle(const BXArticleModelPtr &a)
{
    BXMagazineArticleActions::openArticle(this, a);
}

void BXMyArticleListViewController::collectArticle(const BXArticleModelPtr &a)
{
    if (!a || !m_collect)
        return;
    // Collecting requires a sign-in: a guest sees the login gate and nothing is sent.
    if (!BXSearchViews::isSignedIn()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    m_collect->OnClickShouruHuiYe(answerActions(), a);
    // The row's menu closes once the collect has been started.
    clearWenzhangmenuscroll();
}

void BXMyArticleListViewController::shareArticle(const BXArticleModelPtr &a)
{
    if (!a || !a->share())
        return;
    // The share sheet covers the whole window, so nothing is shown without a window.
    QWidget *window = view()->window();
    if (!window)
        return;
    // Only one sheet is shown at a time; an earlier sheet is removed first.
    if (m_share)
        UI::removeFromSuperview(m_share);
    auto *sheet = new BXShareView(QRect(QPoint(0, 0), UI::screenSize()), 0);
    sheet->setObjectName(QStringLiteral("ShareView_"));
    m_share = sheet;
    UI::addSubview(window, sheet);
    // The sheet can be removed elsewhere first (in viewWillAppear or by another share), so its
    // callbacks hold a guarded pointer.
    QPointer<BXShareView> guard(sheet);
    sheet->setOnClickCloseViewCallBack([guard] {
        if (guard)
            UI::removeFromSuperview(guard);
    });
    QPointer<BXMyArticleListViewController> self(this);
    const BXSharePtr share = a->share();
    // The share data and id are captured by value, so later submits and reports refer to this
    // article.
    const QJsonValue id = a->base_id().json();
    sheet->setOnClickBxShareCallBack([self, share, id](int tag) {
        if (!self)
            return;
        // The actions are read at tap time, from the last accepted page.
        const QList<BXActionPtr> actions = self->answerActions();
        // A copied link is no share: only a post reports article.share.
        BXShareRoutine::fasongshare(
            share, tag,
            BXShareRoutine::hostForScreen(
                self, [actions, id] { BXShareRoutine::submitShare(QStringLiteral("article.share"), actions, id); }, false));
    });
    // Report closes the sheet first, then asks for confirmation over the screen's view and shows
    // the result as a toast.
    sheet->setOnClickJuBaoCallBack([self, guard, id] {
        if (guard)
            UI::removeFromSuperview(guard);
        if (!self)
            return;
        QPointer<BXMyArticleListViewController> s = self;
        BXShareRoutine::confirmReport(self->view(), QStringLiteral("article.report"), self->answerActions(), id,
                                      [s](const QString &t) {
                                          if (s)
                                              s->showProgressHUDString(t);
                                      });
    });
    sheet->openview();
    // The row's swipe menu closes once the sheet is up.
    clearWenzhangmenuscroll();
}

void BXMyArticleListViewController::likeArticle(const BXArticleModelPtr &a)
{
    if (!a)
        return;
    // Liking requires a sign-in; a guest sees the login gate instead.
    if (!BXSearchViews::isSignedIn()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    // An unlike asks for confirmation first, and only the 确定 button (index 1) sends it. A like is
    // sent straight away.
    if (a->is_like().boolValue()) {
        auto *alert = new UIAlertView(QString(), QStringLiteral("是否取消点赞"), nullptr, QStringLiteral("放弃"),
                                      {QStringLiteral("确定")});
        QPointer<BXMyArticleListViewController> self(this);
        showWithCompletionHandler(alert, [self, a](int index) {
            if (index == 1 && self) {
                self->BtnClickArticle_Unlike(a);
                self->clearWenzhangmenuscroll();
            }
        });
        return;
    }
    BtnClickArticle_like(a);
    clearWenzhangmenuscroll();
}

void BXMyArticleListViewController::BtnClickArticle_like(const BXArticleModelPtr &a)
{
    sendLike(a, true);
}

void BXMyArticleListViewController::BtnClickArticle_Unlike(const BXArticleModelPtr &a)
{
    sendLike(a, false);
}

void BXMyArticleListViewController::sendLike(const BXArticleModelPtr &a, bool like)
{
    // The action comes from the last page's actions. The tap is dropped when there is no article,
    // no action, or a like already on its way.
    const BXActionPtr action =
        BXApiHelper::actionWithRel(like ? QStringLiteral("article.like") : QStringLiteral("article.unlike"), answerActions());
    if (!a || !action || m_liking)
        return;
    // m_liking is a single flag for the whole screen, so a like on a second article is dropped
    // until the first one's answer arrives.
    m_liking = true;
    QPointer<BXMyArticleListViewController> self(this);
    auto done = [self](const QString &text) {
        if (!self)
            return;
        self->m_liking = false;
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, {{QStringLiteral("id"), a->base_id().json().toVariant()}}, {},
        [self, a, like, done](int status, const QString &info, const BXData &) {
            if (self && status == 1) {
                // On status 1, the record's is_like becomes 1 or 0 and the table redraws from it.
                a->setIs_like(like ? 1 : 0);
                if (self->m_table)
                    self->m_table->reloadData();
            }
            // done clears m_liking on every outcome, so the next like can be sent.
            done(info);
        },
        [done](int, const QString &i) { done(i); }, done);
}
