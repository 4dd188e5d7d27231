/*
 * Shows one magazine's detail: a header with cover, description, creator, counts and a subscribe
 * or edit button, over one table section per article category. Reads go through requestdataLoad,
 * which uses the screen's action or the lunch "magazine.detail" and accepts only an answer for the
 * magazine asked for. showAnswer then rebuilds the header and sections from m_model. A gone
 * answer, or a deletion reported by another screen, switches the screen once and for good to the
 * gone view. Row actions go to a BXMagazineArticleActions made in viewHasBeenLoad, whose hooks
 * call back here.
 */
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Core/EditMagazine/Controller/BXMoreQuivViewController.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/Widgets/BXBorderButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {
// The content container starts below this, the 44-point nav bar and a 1-point line: at y 20 + 44 +
// 1 = 65.
const double kStatusBar = 20;

// Width of text in the system font at `pt` points, used to lay out the header's info row and the
// category names.
double textWidth(const QString &text, double pt)
{
    return QFontMetricsF(UIFont::systemFont(pt)).horizontalAdvance(text);
}

UILabel *infoLabel(QWidget *parent, const QString &text, const QString &name)
{
    auto *l = new UILabel(parent);
    l->setObjectName(name);
    l->setFont(UIFont::systemFont(13));
    l->setTextColor(UIcolortool::colorWithHexString(QStringLiteral("515151")));
    l->setText(text);
    return l;
}

// The tag is stored on the button; the header pairs 8301 and 8302 with the same values its click
// actions pass to touchBtn.
UIButton *linkButton(QWidget *parent, const QString &title, int tag, const QString &name)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setTitle(title);
    b->setTitleColor(UIcolortool::colorWithHexString(QStringLiteral("5F81FF")));
    b->setTitleFont(UIFont::systemFont(13));
    UI::setTag(b, tag);
    return b;
}
}

BXMagazineCoverViewController::BXMagazineCoverViewController(QObject *parent)
    : BXArticleListScreen(parent)
{
    m_pageName = QStringLiteral("荟页详情");
}

BXMagazineCoverViewController::~BXMagazineCoverViewController() = default;

// The most recently loaded detail screen, as lastLoaded tracks it.
BXMagazineCoverViewController *BXMagazineCoverViewController::sharedInstance()
{
    return lastLoaded<BXMagazineCoverViewController>();
}

// Every server action for articles, header links, editing and sharing comes from the current
// answer. Before an answer, or after showGone clears m_model, the list is empty and those actions
// send nothing.
QList<BXActionPtr> BXMagazineCoverViewController::answerActions() const
{
    return m_model ? m_model->actions() : QList<BXActionPtr>();
}

void BXMagazineCoverViewController::viewDidLoad()
{
    BXArticleListScreen::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), this, "back"), nullptr);

    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    // Example on a 375 x 667 screen: the container is 375 wide, starts at y 65 and is 667 - 65 =
    // 602 high.
    m_container = new UIView(QRectF(0, kStatusBar + 44 + 1, W, H - 44 - kStatusBar - 1), view());
    m_container->setObjectName(QStringLiteral("contentContainer"));
    m_container->show();
    // Deleted on another screen of this Quiv.
    BXChanges::observe(this, {BXChangeKind::Magazine}, [this](const BXChange &change) {
        // Only a deletion of the magazine this screen shows turns it gone; byService is false, so
        // the deletion is not announced again.
        if (BXRecordGone::deletes(change, BXChangeKind::Magazine, magazineId()))
            showGone(QStringLiteral("这个荟页已被删除"), false);
    });
}

void BXMagazineCoverViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    // The table fills the container and exists only from here on; until then viewWillAppear
    // neither reloads nor asks again.
    m_table = new BXMagazineTableView(QRectF(0, 0, W, UI::frame(m_container).height()), this, m_container);
    m_table->setObjectName(QStringLiteral("magazineTable"));
    m_table->show();
    createCollect(m_container, UI::frame(m_container).y());
    createArticleActions(m_table, m_menus, [this] { return answerActions(); },
                         [this](const QJsonValue &id) { removeArticle(id); });
    // Clears is_menu_select on every article of the answer's groups, then on every row bound in
    // each section, because bound rows can be other objects than the group lists (placeholders,
    // appended pages).
    m_articleActions->clearMarks = [this] {
        if (!m_model)
            return;
        for (const BXMyArticleModelPtr &group : m_model->article_group())
            for (const BXArticleModelPtr &a : group->article_list())
                a->setIs_menu_select(false);
        for (int i = 0; i < (m_model ? m_model->article_group().size() : 0); ++i)
            for (const BXModelPtr &r : getSectionTableview(i))
                if (auto a = std::dynamic_pointer_cast<BXArticleModel>(r))
                    a->setIs_menu_select(false);
    };
    // "1" shows the spinner for the first read; the reads from viewWillAppear and refreshes pass
    // "0".
    requestdataLoad(QStringLiteral("1"));
}

void BXMagazineCoverViewController::viewWillAppear(bool animated)
{
    BXArticleListScreen::viewWillAppear(animated);
    if (m_table) {
        m_table->reloadData();
        requestdataLoad(QStringLiteral("0"));
    }
}

void BXMagazineCoverViewController::requestdataLoad(const QString &showSpinner)
{
    requestdataLoad(showSpinner, false);
}

// Returns whether a read went out: false when the screen is gone or no action is found, which lets
// requestInTable end a refresh at once.
bool BXMagazineCoverViewController::requestdataLoad(const QString &showSpinner, bool quiet)
{
    // Nothing more is asked of a gone magazine.
    if (m_gone)
        return false;
    // The screen's own action comes first; without one, "magazine.detail" is taken from the lunch
    // actions.
    BXActionPtr action = m_action();
    if (!action) {
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        action = BXApiHelper::actionWithRel(QStringLiteral("magazine.detail"), lunch ? lunch->actions() : QList<BXActionPtr>());
    }
    if (!action)
        return false;
    // An answer that brings another magazine than the one the screen was opened for (or on screen), or
    // none, or its subscription of another type, is a failed read: nothing of it is drawn.
    const BXMagazineModelPtr shown = m_model ? m_model->magazine() : nullptr;
    const qint64 opened = BXChanges::askedId(action, m_params);
    // Example: a screen opened for id 42 asks for 42 whatever is shown; with no id in the action
    // or params, the shown magazine's id is asked for; with neither, 0.
    const qint64 asked = opened ? opened : shown ? shown->base_id().longLongValue() : 0;
    loadList(
        &BXApiHelper::apiMagazineDetail, action, m_params, showSpinner.toInt() != 0, m_table,
        [this, asked](const BXData &data) {
            // Only an answer whose magazine matches `asked` replaces m_model; anything else goes
            // to showLoadFailed, which changes nothing while a model is already shown.
            const BXMagazineCoverListModelPtr model = data.as<BXMagazineCoverListModel>();
            if (model && BXChanges::isAskedRecord(model->magazine(), asked))
                showAnswer(model);
            else
                showLoadFailed(notTheAskedRecordText());
        },
        quiet, [this](const QString &text, bool gone) {
            // The service saying the magazine is gone shows the gone view and announces it; any
            // other failure shows the load-failed view.
            if (gone)
                showGone(text, true);
            else
                showLoadFailed(text);
        });
    return true;
}

void BXMagazineCoverViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    // The list is the detail's answer: its loading ends with that read, or at once when none goes out.
    const bool reading = table && table == m_table && isReStartLoading && requestdataLoad(QStringLiteral("0"), false);
    if (table && !reading)
        table->tableViewDidFinishedLoading();
}

void BXMagazineCoverViewController::showGone(const QString &text, bool byService)
{
    // Runs once: m_gone stays set, so later calls return here and later reads are refused.
    if (m_gone)
        return;
    m_gone = true;
    // Nothing is left to act on: no answer (its actions, its header's marks asked again), no rows, no
    // sheet, no share button.
    const qint64 id = magazineId();
    m_model = nullptr;
    m_header = nullptr;
    m_actionBtn = nullptr;
    showListGone(text.isEmpty() ? QStringLiteral("这个荟页已被删除") : text, m_table, m_container);
    setNaviBarRightBtn(nullptr, nullptr);
    if (byService)
        BXRecordGone::announce(BXChangeKind::Magazine, id);
}

qint64 BXMagazineCoverViewController::magazineId() const
{
    const BXMagazineModelPtr shown = m_model ? m_model->magazine() : nullptr;
    const qint64 opened = BXChanges::askedId(m_action(), m_params);
    // Order: the id from the action and params, then the shown magazine's id, then the raw "id"
    // param, which gives 0 when missing or not a number.
    return opened ? opened : shown ? shown->base_id().longLongValue() : m_params.value(QStringLiteral("id")).toLongLong();
}

// No magazine came (or another): while none is shown, the load-failed view, whose button asks again.
void BXMagazineCoverViewController::showLoadFailed(const QString &text)
{
    // With a model shown, a failed reread leaves the page as it is; the retry button asks again
    // with the spinner.
    if (!m_model && m_container)
        showFirstLoadFailed(text, UI::frame(m_container), [this] { requestdataLoad(QStringLiteral("1")); });
}

void BXMagazineCoverViewController::showAnswer(const BXMagazineCoverListModelPtr &model)
{
    if (!model)
        return;
    m_model = model;
    // The load-failed view of an earlier read is removed, and an open menu is closed because its
    // row is rebound below.
    Removehttperrorview();
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false);
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    const BXUserPtr creator = model->user();
    // 0 means the signed-in account created the magazine (edit button, owner menus); 1 covers
    // everyone else, including nobody signed in (subscribe toggle, visitor menu).
    m_magazineListType = (account->active() && creator && creator->base_id().longLongValue() == account->base_id()) ? 0 : 1;
    if (m_table) {
        // The header is rebuilt for each answer, which also points m_header and m_actionBtn at the
        // new widgets.
        m_table->setTableHeaderView(LoadHeaderData());
        bindSections();
    }
    setNaviBarRightBtn(navBarRightView(), nullptr);
    QPointer<BXMagazineCoverViewController> self(this);
    // The guide waits 0.1 s after this rebinding and is skipped if the screen is gone by then.
    MainQueue::after(0.1, this, [self] {
        if (self)
            self->NotifHuiYeInfoYinDao();
    });
}

void BXMagazineCoverViewController::bindSections()
{
    if (!m_table || !m_model)
        return;
    BXMagazineArticleActions::bindGroups(m_table, m_model->article_group());
}

QWidget *BXMagazineCoverViewController::LoadHeaderData()
{
    const double W = UI::screenWidth();
    // The header starts at 100 high and is resized at the end to the action button's bottom plus
    // 8.
    auto *header = new UIView(QRectF(0, 0, W, 100));
    header->setObjectName(QStringLiteral("magazineHeader"));
    header->setBackgroundColor(Qt::white);
    m_header = header;
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    const BXUserPtr user = m_model ? m_model->user() : nullptr;
    setNaviBarTitle(magazine ? magazine->title() : QString());

    auto *cover = new UIImageView(header);
    cover->setObjectName(QStringLiteral("coverImage"));
    // Example on a 375-point-wide screen: the cover is 125 x 125 at x 125, and the next row starts
    // at y 8 + 125 + 8 = 141.
    UI::setFrame(cover, QRectF((W - W / 3) / 2, 8, W / 3, W / 3));
    cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    const BXPicturePtr img = magazine ? magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(cover, img ? img->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    double y = 8 + W / 3 + 8;

    const QString desc = magazine ? magazine->base_description() : QString();
    if (!desc.isEmpty()) {
        auto *label = new UILabel(header);
        label->setObjectName(QStringLiteral("descLabel"));
        label->setFont(UIFont::systemFont(14));
        label->setTextColor(UIcolortool::colorWithHexString(QStringLiteral("515151")));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setNumberOfLines(0);
        label->setText(desc);
        // The description wraps to four fifths of the width starting at x W/10 and moves y down by
        // its rounded-up height plus 8; an empty description adds nothing.
        const double h = std::ceil(SizeCalculate::sc_calculateHeightInFontSize(desc, 14, 4 * W / 5));
        UI::setFrame(label, QRectF(W / 10, y, 4 * W / 5, h));
        y += h + 8;
    }

    const double h = std::ceil(QFontMetricsF(UIFont::systemFont(13)).height());
    // The count link's title and the article count text are left empty here; placeInfoRow fills
    // them and lays out the row.
    linkButton(header, user ? user->nickname() : QString(), 8301, QStringLiteral("creatorBtn"))
        ->addAction([this] { touchBtn(8301); });
    infoLabel(header, QStringLiteral(" 创建"), QStringLiteral("createdLabel"));
    linkButton(header, QString(), 8302, QStringLiteral("subscriberBtn"))->addAction([this] { touchBtn(8302); });
    infoLabel(header, QStringLiteral(" 人已订阅"), QStringLiteral("subscribedLabel"));
    infoLabel(header, QString(), QStringLiteral("articleCountLabel"));
    placeInfoRow(header, y);

    auto *action = new BXBorderButton(header);
    action->setObjectName(QStringLiteral("actionBtn"));
    // The button sits centred, 65 x 25, one 13-point line plus 8 under the info row.
    action->setFrame(QRectF((W - 65) / 2, y + h + 8, 65, 25));
    action->setTitleFont(UIFont::systemFont(13));
    action->setCornerRadius(5);
    m_actionBtn = action;
    // For a visitor, Selected carries the subscribe title and means not subscribed, so a tap
    // subscribes; Normal carries the subscribed title. It starts selected when is_subscribed is
    // not 1 or there is no magazine.
    if (m_magazineListType == 1) {
        action->setTitle(QStringLiteral("已订阅"), UIButton::Normal);
        action->setTitle(QStringLiteral("订阅"), UIButton::Selected);
        action->setTitleColor(QColor(149, 149, 149), UIButton::Normal);
        action->setTitleColor(QColor(255, 70, 70), UIButton::Selected);
        action->setSelected(!magazine || magazine->is_subscribed().intValue() != 1);
        updateActionButton();
        action->addAction([this] { onClickActionBtn(); });
    } else {
        action->setTitle(QStringLiteral("编辑"));
        action->setTitleColor(QColor(51, 51, 51));
        action->setBorderColor(QColor(51, 51, 51));
        action->addAction([this] { onClickEditMagazine(); });
    }
    UI::setFrame(header, QRectF(0, 0, W, UI::frame(action).bottom() + 8));
    return header;
}

// "creator 创建  n 人已订阅  n 篇文章", centred; placed again when a count changes.
void BXMagazineCoverViewController::placeInfoRow(QWidget *header, double y)
{
    const double W = UI::screenWidth();
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    auto *creator = header->findChild<UIButton *>(QStringLiteral("creatorBtn"));
    auto *subs = header->findChild<UIButton *>(QStringLiteral("subscriberBtn"));
    auto *created = header->findChild<QLabel *>(QStringLiteral("createdLabel"));
    auto *subscribed = header->findChild<QLabel *>(QStringLiteral("subscribedLabel"));
    auto *articles = header->findChild<QLabel *>(QStringLiteral("articleCountLabel"));
    if (!creator || !subs || !created || !subscribed || !articles)
        return;
    const double h = std::ceil(QFontMetricsF(UIFont::systemFont(13)).height());
    const QString subCount = magazine ? magazine->subscribe_count().stringValue() : QString();
    subs->setTitle(subCount);
    articles->setText(QStringLiteral("%1 篇文章").arg(magazine ? magazine->article_count().stringValue() : QString()));
    // The creator's name is cut to the width of the five-character sample, so a long nickname
    // cannot push the row off centre.
    const double creatorW = std::min(textWidth(creator->currentTitle(), 13), textWidth(QStringLiteral("我是五个字"), 13));
    const double wCreated = textWidth(created->text(), 13), wSub = textWidth(subCount, 13),
                 wSubd = textWidth(subscribed->text(), 13), wArt = textWidth(articles->text(), 13);
    // 56 is the two 28-point gaps. Example: widths 60 + 30 + 20 + 50 + 60 = 220 on a
    // 375-point-wide screen give x = (375 - 220 - 56) / 2 = 49.5.
    double x = (W - (creatorW + wCreated + wSub + wSubd + wArt) - 56) / 2;
    creator->setFrame(QRectF(x, y, creatorW, h));
    x += creatorW;
    // Each label gets one extra point of width so the measured text is not clipped by rounding.
    created->setGeometry(QRectF(x, y, wCreated + 1, h).toRect());
    x += wCreated + 28;
    subs->setFrame(QRectF(x, y, wSub + 1, h));
    x += wSub;
    subscribed->setGeometry(QRectF(x, y, wSubd + 1, h).toRect());
    x += wSubd + 28;
    articles->setGeometry(QRectF(x, y, wArt + 1, h).toRect());
}

void BXMagazineCoverViewController::updateActionButton()
{
    if (!m_actionBtn || m_magazineListType != 1)
        return;
    // The border is red while selected (not subscribed) and grey once subscribed.
    m_actionBtn->setBorderColor(m_actionBtn->isSelected() ? QColor(255, 70, 70) : QColor(149, 149, 149));
    // A subscription that got no answer waits for what the service says.
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    // waitingNote reports a subscription with no answer yet, and showWaiting puts that on the
    // button.
    BXChanges::showWaiting(m_actionBtn, BXChanges::waitingNote(magazine));
}

QWidget *BXMagazineCoverViewController::navBarRightView()
{
    const double W = UI::screenWidth();
    // A 108 x 44 view 8 points from the right edge, under the status bar. The share button covers
    // its right half, and the icon under the button lets taps through to it.
    auto *v = new UIView(QRectF(W - 116, kStatusBar, 108, 44));
    v->setObjectName(QStringLiteral("shareBarView"));
    UI::setTag(v, 1000);
    auto *button = new UIButton(v);
    button->setObjectName(QStringLiteral("shareBtn"));
    button->setFrame(QRectF(108 / 2.0 + 5, 0, 108 / 2.0, 44));
    button->setExclusiveTouch(true);
    button->addAction([this] { ShareButtonClicked(); });
    auto *image = new UIImageView(UIImage::named(QStringLiteral("icon_share_new")), v);
    const QSizeF s = image->image().size();
    UI::setFrame(image, QRectF(UI::frame(button).x() + s.width() / 2, (44 - s.height()) / 2, s.width(), s.height()));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->raise();
    return v;
}

void BXMagazineCoverViewController::touchBtn(int tag)
{
    if (!m_model)
        return;
    // 8301 opens the creator's home with the lunch "user.home" action; 8302 opens the subscriber
    // list with the answer's "magazine.subscribe_user" action. Other tags do nothing.
    if (tag == 8301) {
        auto *home = new BXFangKeMineViewController();
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        home->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"), lunch ? lunch->actions() : QList<BXActionPtr>()));
        home->setBxUser(m_model->user());
        BXpushViewController(home);
    } else if (tag == 8302) {
        auto *list = new BXSpecialListController();
        list->setViewType(1);
        list->setAction(BXApiHelper::actionWithRel(QStringLiteral("magazine.subscribe_user"), answerActions()));
        BXpushViewController(list);
    }
}

void BXMagazineCoverViewController::onClickActionBtn()
{
    // Visitors only; taps are dropped while a request is under way, and signing in comes first.
    if (m_magazineListType != 1 || !m_actionBtn || m_subscribing)
        return;
    if (!BXCDataHelper::sharedInstance()->account()->active()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    if (m_actionBtn->isSelected())
        magazineSubscribe();
    else
        magazineUnSubscribe();
}

void BXMagazineCoverViewController::magazineSubscribe()
{
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    if (!magazine)
        return;
    // The direction is read from the button: selected (not subscribed) sends a subscribe,
    // otherwise an unsubscribe.
    const bool subscribe = m_actionBtn && m_actionBtn->isSelected();
    const BXActionPtr action = BXApiHelper::actionWithRel(
        subscribe ? QStringLiteral("magazine.subscribe") : QStringLiteral("magazine.unsubscribe"), answerActions());
    BXParamDic params;
    params.insert(QStringLiteral("id"), magazine->base_id().json().toVariant());
    // The flag and the disabled button both block a second request until end() runs on any
    // outcome.
    m_subscribing = true;
    if (m_actionBtn)
        m_actionBtn->setEnabled(false);
    QPointer<BXMagazineCoverViewController> self(this);
    // Clears the flag, enables the button again and shows the text when there is one.
    auto end = [self](const QString &text) {
        if (!self)
            return;
        self->m_subscribing = false;
        if (self->m_actionBtn)
            self->m_actionBtn->setEnabled(true);
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    auto success = [self, magazine, subscribe, end](int status, const QString &info, const BXData &) {
        if (self && BXRecordGone::says(status)) {
            // Said in place of the page, not beside it.
            end(QString());
            self->showGone(info, true);
            return;
        }
        // On status 1 the model's is_subscribed is set and the button flips: after subscribing it
        // is no longer selected, which shows the subscribed title and grey border.
        if (self && status == 1) {
            magazine->setIs_subscribed(subscribe ? 1 : 0);
            if (self->m_actionBtn) {
                self->m_actionBtn->setSelected(!subscribe);
                self->updateActionButton();
            }
        }
        end(info);
    };
    auto sys = [end](int, const QString &info) { end(info); };
    auto http = [end](const QString &text) { end(text); };
    if (subscribe)
        BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(action, params, BXParamDic(), success, sys, http);
    else
        BXApiHelper::defaultBXApiHelper()->apiMagazineUnSubscribe(action, params, BXParamDic(), success, sys, http);
}

void BXMagazineCoverViewController::magazineUnSubscribe()
{
    // The button's state picks the request; unsubscribing shows "已订阅".
    magazineSubscribe();
}

void BXMagazineCoverViewController::onClickEditMagazine()
{
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    // The editor gets the magazine id as a string (empty with no magazine) and the answer's
    // "magazine.edit_config" action.
    auto *editor = new BXFoundMainViewController();
    editor->setMagazineid(magazine ? magazine->base_id().stringValue() : QString());
    editor->setM_action(BXApiHelper::actionWithRel(QStringLiteral("magazine.edit_config"), answerActions()));
    BXpushViewController(editor);
}

void BXMagazineCoverViewController::onClickReadMore(int tag)
{
    if (!m_model)
        return;
    // Read-more tags are 10000 - section, so tag 9998 maps back to group 2; a tag out of range
    // gives no category and nothing opens.
    const BXMyArticleModelPtr category = m_model->article_group().value(10000 - tag);
    const BXMagazineModelPtr magazine = m_model->magazine();
    if (!category || !magazine)
        return;
    auto *more = new BXMoreQuivViewController();
    more->setM_action(BXApiHelper::actionWithRel(QStringLiteral("magazine.category_article"), answerActions()));
    more->setParams({{QStringLiteral("id"), magazine->base_id().json().toVariant()},
                     {QStringLiteral("category"), category->base_id().json().toVariant()}});
    // The title is the magazine title in 《》 followed by a dash and the category name.
    more->setTitleStr(QStringLiteral("《%1》-%2").arg(magazine->title(), category->name()));
    more->setMoreMagazineListType(m_magazineListType);
    BXpushViewController(more);
}

BXModelList BXMagazineCoverViewController::getSectionTableview(int index) const
{
    if (!m_table)
        return {};
    // The rows bound under tag "index"; an unknown tag or no table gives an empty list.
    BXModelAryPtr a = PullingTable(m_table).getDataAryInSectionTag(QString::number(index));
    return a ? a->rows : BXModelList();
}

bool BXMagazineCoverViewController::PanDuan_Menu_select() const
{
    return m_menus && m_menus->hasOpenMenu();
}

void BXMagazineCoverViewController::clearmenuscroll()
{
    if (m_articleActions)
        m_articleActions->clearmenuscroll();
}

void BXMagazineCoverViewController::timerScrollview()
{
    if (m_articleActions)
        m_articleActions->timerScrollview();
}

void BXMagazineCoverViewController::ShareButtonClicked()
{
    if (!m_model)
        return;
    const BXMagazineModelPtr magazine = m_model->magazine();
    // A missing share record leaves the sheet's share targets off; with no magazine the id sent is
    // an empty JSON value.
    BXMagazineArticleActions::openShareSheet(this, m_model->share(), QStringLiteral("magazine.share"),
                                             QStringLiteral("magazine.report"), [this] { return answerActions(); },
                                             magazine ? magazine->base_id().json() : QJsonValue());
}

void BXMagazineCoverViewController::TapGestureRecognizer()
{
    if (m_collect)
        m_collect->CloseWzMagazinelistview();
}

void BXMagazineCoverViewController::NotifHuiYeInfoYinDao()
{
    UIImageView *guide = guideOnce(QStringLiteral("HuiYeInfo_yindao_image"), QStringLiteral("home_yindao_3"),
                                   QStringLiteral("HuiYeInfoGuide"));
    // Nothing is shown when guideOnce gives no view.
    if (!guide)
        return;
    // The picture frames a row at 300-380 of its own 375 x 667 points, its words under that: the
    // frame goes around the list's first row, wherever the magazine's header leaves that on this screen.
    frameFirstRow(guide, QStringLiteral("home_yindao_3"), QRectF(20, 300, 335, 80), QRectF(0, 400, 375, 75), m_table);
    QPointer<QWidget> g(guide);
    // A tap on the guide fades it away; the handler holds only a QPointer to it.
    UIKeyCommands::keysTap(new UITapGestureRecognizer(guide, [g](UITapGestureRecognizer *) { fadeAway(g); }));
}

void BXMagazineCoverViewController::back()
{
    // m_isBackRootView picks going back to the root over going back one screen.
    if (m_isBackRootView)
        BXleftNavToRootButtonClicked();
    else
        BXleftNavButtonClicked();
}

void BXMagazineCoverViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    auto *row = qobject_cast<BXMagazineInfoArticleCell *>(cell);
    if (!row || !m_articleActions)
        return;
    // Visitors (type 1) get the visitor menu; a row's load-more callback expands or collapses its
    // section.
    m_articleActions->wire(row, m_magazineListType == 1);
    row->setOnClickLoadingMoreListCallBack(
        [this](const BXArticleModelPtr &record, const IndexPath &p) { expandOrCollapse(record, p); });
}

double BXMagazineCoverViewController::tableViewHeightForHeaderInSection(UITableView *, int)
{
    // Each section header is 40 high: a 10-point grey gap over a 30-point white band.
    return 40;
}

QWidget *BXMagazineCoverViewController::tableViewViewForHeaderInSection(UITableView *table, int section)
{
    const double W = UI::frame(table).width();
    auto *v = new UIView(QRectF(0, 0, W, 40));
    v->setObjectName(QStringLiteral("categoryHeader%1").arg(section));
    v->setBackgroundColor(QColor(230, 230, 230));
    auto *band = new UIView(QRectF(0, 10, W, 30), v);
    band->setBackgroundColor(Qt::white);
    // Hairlines along the band's top and bottom.
    for (double y : {0.0, 29.5}) {
        auto *l = new UIView(QRectF(0, y, W, 0.5), band);
        l->setBackgroundColor(QColor(156, 156, 156));
    }
    const BXMyArticleModelPtr category = m_model ? m_model->article_group().value(section) : nullptr;
    const QString name = category ? category->name() : QString();
    const double nameW = textWidth(name, 16) + 1;
    auto *nameLabel = new UILabel(QRectF(10, 0.5, nameW, 30), band);
    nameLabel->setObjectName(QStringLiteral("categoryName"));
    nameLabel->setFont(UIFont::systemFont(16));
    nameLabel->setText(name);
    auto *count = new UILabel(QRectF(10 + nameW + 5, 8, W - nameW - 16, 16), band);
    count->setObjectName(QStringLiteral("categoryCount"));
    count->setFont(UIFont::systemFont(13));
    count->setTextColor(Qt::gray);
    count->setText(QStringLiteral("(%1)").arg(category ? category->article_count().stringValue() : QString()));
    auto *more = new UIButton(band);
    more->setObjectName(QStringLiteral("readMoreBtn"));
    more->setFrame(QRectF(UI::screenWidth() - 70, 0, 60, 30));
    more->setTitle(QStringLiteral("查看更多"));
    more->setTitleFont(UIFont::systemFont(12));
    more->setTitleColor(QColor(255, 70, 70));
    // Section 0 gets tag 10000 and section 3 gets 9997; onClickReadMore turns the tag back into a
    // section.
    UI::setTag(more, 10000 - section);
    more->addAction([this, more] { onClickReadMore(UI::tag(more)); });
    // Read more shows only when the category counts four or more articles.
    more->setVisible(category && category->article_count().intValue() >= 4);
    return v;
}

void BXMagazineCoverViewController::rebindSection(int section, const BXModelList &rows)
{
    if (!m_table || !m_model)
        return;
    const BXMyArticleModelPtr category = m_model->article_group().value(section);
    if (!category)
        return;
    PullingTable kit(m_table);
    // Only this section is reset and bound again under the same tag. The category's article_list
    // is then set to the article rows, so a later bindSections shows the same rows.
    kit.reInitDataInSection(section, false);
    kit.bindCell(&BXMagazineInfoArticleCell::cellClass(), BXModelAryMake(rows), category, QString::number(section));
    QList<BXArticleModelPtr> list;
    for (const BXModelPtr &r : rows)
        if (auto a = std::dynamic_pointer_cast<BXArticleModel>(r))
            list << a;
    category->setArticle_list(list);
    m_table->reloadData();
}

void BXMagazineCoverViewController::expandOrCollapse(const BXArticleModelPtr &record, const IndexPath &indexPath)
{
    if (!m_model || !record)
        return;
    const int section = indexPath.section;
    const BXModelList rows = getSectionTableview(section);
    // A row with is_more_list set is the collapse control: the section goes back to its first
    // three rows plus a placeholder with the flag cleared, which asks for more when tapped.
    if (record->is_more_list()) {
        BXModelList kept = rows.mid(0, 3);
        auto placeholder = std::make_shared<BXArticleModel>();
        placeholder->setIs_more_list(false);
        kept << placeholder;
        rebindSection(section, kept);
        return;
    }
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("magazine.category_article"), answerActions());
    const BXMyArticleModelPtr category = m_model->article_group().value(section);
    const BXMagazineModelPtr magazine = m_model->magazine();
    if (!action || !category || !magazine)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("id"), magazine->base_id().json().toVariant());
    params.insert(QStringLiteral("category"), category->base_id().json().toVariant());
    QPointer<BXMagazineCoverViewController> self(this);
    // The category is held weakly: if it leaves the model while the request is under way, the
    // answer is discarded.
    const std::weak_ptr<BXMyArticleModel> weakCategory = category;
    BXApiHelper::defaultBXApiHelper()->apiArticleMoreListRequest(
        action, params, BXParamDic(),
        [self, weakCategory](int status, const QString &info, const BXData &data) {
            // A gone answer switches to the gone view before the rest is checked.
            if (self && BXRecordGone::says(status))
                self->showGone(info, true);
            if (!self || status != 1 || !self->m_model)
                return;
            // The category may have moved since (a deletion): find it again.
            const BXMyArticleModelPtr cat = weakCategory.lock();
            // The index is looked up again because removeArticle can drop earlier sections and
            // shift section numbers.
            const int at = cat ? self->m_model->article_group().indexOf(cat) : -1;
            if (at < 0)
                return;
            BXModelList rows;
            // Shown rows with an id are kept in order and id-less placeholders dropped. Page
            // articles are appended only when their id is not shown yet, then one flagged
            // placeholder goes last. Example: shown 1, 2, 3 and page 3, 4, 5 give 1, 2, 3, 4, 5
            // and the placeholder.
            QSet<qint64> shown;
            for (const BXModelPtr &r : self->getSectionTableview(at)) {
                auto a = std::dynamic_pointer_cast<BXArticleModel>(r);
                if (a && !a->base_id().isNull()) {
                    rows << a;
                    shown.insert(a->base_id().longLongValue());
                }
            }
            if (auto page = data.as<BXMyArticleListModel>())
                for (const BXMyArticleModelPtr &group : page->list())
                    for (const BXArticleModelPtr &a : group->article_list())
                        if (!a->base_id().isNull() && !shown.contains(a->base_id().longLongValue())) {
                            shown.insert(a->base_id().longLongValue());
                            rows << a;
                        }
            auto placeholder = std::make_shared<BXArticleModel>();
            placeholder->setIs_more_list(true);
            rows << placeholder;
            self->rebindSection(at, rows);
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [](int, const QString &) {}, [](const QString &) {});
}

void BXMagazineCoverViewController::removeArticle(const QJsonValue &id)
{
    if (!m_model || !m_table)
        return;
    // Only the first row whose id matches is removed.
    const qint64 wanted = BXValue(id).longLongValue();
    QList<BXMyArticleModelPtr> groups = m_model->article_group();
    for (int i = 0; i < groups.size(); ++i) {
        BXModelList rows = getSectionTableview(i);
        for (int r = 0; r < rows.size(); ++r) {
            auto a = std::dynamic_pointer_cast<BXArticleModel>(rows.at(r));
            if (!a || a->base_id().isNull() || a->base_id().longLongValue() != wanted)
                continue;
            rows.removeAt(r);
            // The header counts the articles too.
            if (BXMagazineModelPtr magazine = m_model->magazine()) {
                // The magazine's article count drops by one, never below 0, and the header's info
                // row is laid out again.
                magazine->setArticle_count(std::max<qint64>(0, magazine->article_count().longLongValue() - 1));
                refreshHeaderCounts();
            }
            if (rows.isEmpty()) {
                // Sections are bound again from the categories, so section i, tag "i"
                // and category i keep naming the same category.
                groups.removeAt(i);
                m_model->setArticle_group(groups);
                bindSections();
            } else {
                // Otherwise only this section is bound again with the remaining rows.
                rebindSection(i, rows);
            }
            m_table->reloadData();
            return;
        }
    }
    // With no match, the table is only reloaded.
    m_table->reloadData();
}

bool BXMagazineCoverViewController::reloadTableAfterChanges(UITableView *table)
{
    // Its list is the detail's answer: an article moved or collected into it (or out) loads that again.
    if (!m_table || table != m_table)
        return false;
    // Asked again without the spinner and with quiet set.
    requestdataLoad(QStringLiteral("0"), true);
    return true;
}

BXModelList BXMagazineCoverViewController::headerRecords() const
{
    // With no answer or no magazine, no header record is given.
    if (!m_model || !m_model->magazine())
        return {};
    return {m_model->magazine()};
}

void BXMagazineCoverViewController::headerRecordsChanged(const BXChange &)
{
    refreshHeaderCounts();
    const BXMagazineModelPtr magazine = m_model ? m_model->magazine() : nullptr;
    // A rename shows in the bar at once, also while the detail is asked again.
    if (magazine)
        setNaviBarTitle(magazine->title());
    if (m_actionBtn && magazine && m_magazineListType == 1)
        m_actionBtn->setSelected(magazine->is_subscribed().intValue() != 1);
    updateActionButton();
}

void BXMagazineCoverViewController::refreshHeaderCounts()
{
    if (!m_header)
        return;
    // The subscriber button's y gives the row's position, so the row is laid out again at the same
    // height.
    if (auto *subs = m_header->findChild<UIButton *>(QStringLiteral("subscriberBtn")))
        placeInfoRow(m_header, UI::frame(subs).y());
}
