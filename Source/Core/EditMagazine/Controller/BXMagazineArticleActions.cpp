/*
 * Carries out the article actions of a magazine article list for a screen. wire() points each
 * row's callbacks at open, star, collect, share, edit and confirmDelete. Each of these looks up
 * its server action by rel in the screen's `actions` list and sends nothing when that list lacks
 * it. Server toggles go through sendToggle, which keeps one request per article in flight through
 * m_sending. It writes the new field value into the model only on status 1, then reloads the
 * table. Most actions end with clearmenuscroll, and the static helpers serve screens that have no
 * instance.
 */
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/UI/BXMagazineInfoArticleCell.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"

#include <algorithm>

// Parented to the screen, so this object is destroyed with it; the other pointers are kept as
// QPointer members and checked before each use.
BXMagazineArticleActions::BXMagazineArticleActions(BXCustomViewController *screen, UITableView *table,
                                                   BXSwipeMenuHost *menus, BXCollectRoutine *collect)
    : QObject(screen)
    , m_screen(screen)
    , m_table(table)
    , m_menus(menus)
    , m_collect(collect)
{
    // When a menu host is given, every close it reports clears the marks and reloads, so
    // clearmenuscroll's closeOpenMenu path ends in the same state as a direct timerScrollview.
    if (menus)
        menus->setOnMenuClosed([this](const BXModelPtr &) { timerScrollview(); });
}

void BXMagazineArticleActions::wire(BXMagazineInfoArticleCell *cell, bool visitorMenu)
{
    // visitorMenu picks the menu kind the row shows; every row callback comes back to the matching
    // action here with the row's article.
    cell->setMenuHost(m_menus, visitorMenu);
    cell->setOnClickWenZhangListCallBack([this](const BXArticleModelPtr &a) { open(a); });
    cell->setOnClickWenzhangDianZanCallBack([this](const BXArticleModelPtr &a) { star(a); });
    cell->setOnClickWenzhanShouRuCallBack([this](const BXArticleModelPtr &a) { collect(a); });
    cell->setOnClickWenzhanShareCallBack([this](const BXArticleModelPtr &a) { share(a); });
    cell->setOnClickWenzhanEditCallBack([this](const BXArticleModelPtr &a) { edit(a); });
    cell->setOnClickWenzhanDeleteCallBack([this](const BXArticleModelPtr &a) { confirmDelete(a); });
}

void BXMagazineArticleActions::timerScrollview()
{
    // clearMarks is optional: a screen that leaves it unset only gets the reload.
    if (clearMarks)
        clearMarks();
    if (m_table)
        m_table->reloadData();
}

void BXMagazineArticleActions::clearmenuscroll()
{
    // With a menu open, the clearing and reload are left to the host's close report wired in the
    // constructor; without one they happen directly, so both paths end with cleared marks and a
    // reloaded table.
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false); // reports the close, which clears and reloads
    else
        timerScrollview();
}

void BXMagazineArticleActions::openArticle(BXCustomViewController *screen, const BXArticleModelPtr &a)
{
    if (!screen || !a)
        return;
    // The article screen gets the id as a string param, the magazine title (empty when the article
    // carries no magazine) and the article's url.
    auto *info = new BXWenZhangInfoViewController();
    info->setParams({{QStringLiteral("id"), a->base_id().stringValue()}});
    info->setMagazineTitle(a->magazine() ? a->magazine()->title() : QString());
    info->setUrl(a->url());
    screen->BXpushViewController(info);
}

void BXMagazineArticleActions::open(const BXArticleModelPtr &a)
{
    if (!m_screen || !a)
        return;
    openArticle(m_screen, a);
    AppDelegate *app = AppDelegate::shared();
    // Only the first opening marks the article read, and only then is the table reloaded so the
    // row redraws with its new read flag.
    if (!app->checkReadflage(a->base_id().json())) {
        app->addReadArticle(a->base_id().json());
        if (m_table)
            m_table->reloadData();
    }
}

void BXMagazineArticleActions::star(const BXArticleModelPtr &a)
{
    if (!m_screen || !a)
        return;
    // Starring needs a signed-in account; otherwise the login gate is shown and nothing is sent.
    if (!BXCDataHelper::sharedInstance()->account()->active()) {
        BXTabBarController::showLoginGate(m_screen);
        return;
    }
    // author_recommend picks the direction: a recommended article is unstarred, any other starred.
    // The menu closes right after the request goes out, before any answer.
    if (a->author_recommend().boolValue())
        articleCancelAddStar(a);
    else
        articleDoAddStar(a);
    clearmenuscroll();
}

void BXMagazineArticleActions::sendToggle(const BXArticleModelPtr &a, const QString &rel, const QString &field, int value)
{
    // With no actions provider, an empty list is searched and nothing is sent.
    const BXActionPtr action = BXApiHelper::actionWithRel(rel, actions ? actions() : QList<BXActionPtr>());
    // An article already in m_sending has a request under way, so further taps are dropped until
    // its answer, whatever the outcome, removes it through end().
    if (!action || !a || m_sending.contains(a.get()))
        return;
    BXParamDic params;
    params.insert(QStringLiteral("id"), a->base_id().json().toVariant());
    m_sending.insert(a.get());
    QPointer<BXMagazineArticleActions> self(this);
    // The raw pointer is the set's key; end() checks self first because this object may be
    // destroyed before the answer arrives.
    const BXModel *key = a.get();
    auto say = [self](const QString &t) {
        if (self && self->m_screen && !t.isEmpty())
            self->m_screen->showProgressHUDString(t);
    };
    auto end = [self, key] {
        if (self)
            self->m_sending.remove(key);
    };
    // Only status 1 writes `value` into `field` on the model and reloads; the server's info text
    // is shown on every outcome when it is not empty.
    auto success = [self, a, field, value, say, end](int status, const QString &info, const BXData &) {
        end();
        if (!self)
            return;
        if (status == 1) {
            a->setFieldValue(field, value);
            if (self->m_table)
                self->m_table->reloadData();
        }
        say(info);
    };
    auto sys = [say, end](int, const QString &info) {
        end();
        say(info);
    };
    auto http = [say, end](const QString &text) {
        end();
        say(text);
    };
    BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
    // The rel picks the call: articleDoAddStar passes "article.author_recommend", which goes to
    // apiArticleAuthorRecommendRequest and, on status 1, sets author_recommend to 1.
    if (rel == QLatin1String("article.author_recommend"))
        api->apiArticleAuthorRecommendRequest(action, params, BXParamDic(), success, sys, http);
    else if (rel == QLatin1String("article.author_not_recommend"))
        api->apiArticleAuthorNotRecommendRequest(action, params, BXParamDic(), success, sys, http);
    else
        api->apiMagazineSubscribe(action, params, BXParamDic(), success, sys, http);
}

void BXMagazineArticleActions::articleDoAddStar(const BXArticleModelPtr &a)
{
    sendToggle(a, QStringLiteral("article.author_recommend"), QStringLiteral("author_recommend"), 1);
}

void BXMagazineArticleActions::articleCancelAddStar(const BXArticleModelPtr &a)
{
    sendToggle(a, QStringLiteral("article.author_not_recommend"), QStringLiteral("author_recommend"), 0);
}

void BXMagazineArticleActions::BtnClickArticle_like(const BXArticleModelPtr &a)
{
    sendToggle(a, QStringLiteral("article.like"), QStringLiteral("is_like"), 1);
}

void BXMagazineArticleActions::BtnClickArticle_Unlike(const BXArticleModelPtr &a)
{
    sendToggle(a, QStringLiteral("article.unlike"), QStringLiteral("is_like"), 0);
}

void BXMagazineArticleActions::collect(const BXArticleModelPtr &a)
{
    // The collect routine gets the current actions and the article; the menu is closed whether or
    // not a routine was given.
    if (m_collect)
        m_collect->OnClickShouruHuiYe(actions ? actions() : QList<BXActionPtr>(), a);
    clearmenuscroll();
}

void BXMagazineArticleActions::share(const BXArticleModelPtr &a)
{
    // An article without a share record opens nothing and leaves its menu open.
    if (!a || !a->share() || !m_screen)
        return;
    // Sharing later sends "article.share" and a confirmed report sends "article.report", each with
    // the article's id.
    openShareSheet(m_screen, a->share(), QStringLiteral("article.share"), QStringLiteral("article.report"), actions,
                   a->base_id().json());
    clearmenuscroll();
}

void BXMagazineArticleActions::edit(const BXArticleModelPtr &a)
{
    if (!a || !m_screen)
        return;
    // The publish screen opens with the "article.edit_prepare" action from the answer and the
    // article id as its only param.
    auto *publish = new QVReleaseArticleViewController();
    publish->setM_action(
        BXApiHelper::actionWithRel(QStringLiteral("article.edit_prepare"), actions ? actions() : QList<BXActionPtr>()));
    publish->setControllerStyle(1);
    publish->setParams({{QStringLiteral("id"), a->base_id().json().toVariant()}});
    m_screen->BXpushViewController(publish);
    clearmenuscroll();
}

void BXMagazineArticleActions::confirmDelete(const BXArticleModelPtr &a)
{
    if (!a)
        return;
    // The cancel title is button 0 and the confirm title button 1; the handler deletes only on 1
    // and checks self, since the alert can outlive this object.
    auto *alert = new UIAlertView(QString(), QStringLiteral("是否删除该文章？"), nullptr, QStringLiteral("取消"),
                                  {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("deleteAlert"));
    alert->setSafeDefault(true);
    BXAlertCancelKey::install(alert, 0);
    QPointer<BXMagazineArticleActions> self(this);
    showWithCompletionHandler(alert, [self, a](int index) {
        if (self && index == 1)
            self->deleteWenzhang(a);
    });
}

void BXMagazineArticleActions::deleteWenzhang(const BXArticleModelPtr &a)
{
    const BXActionPtr action =
        BXApiHelper::actionWithRel(QStringLiteral("article.delete"), actions ? actions() : QList<BXActionPtr>());
    // m_deleting lets only one deletion run at a time; a delete confirmed while one is under way
    // is dropped.
    if (!action || !a || !m_screen || m_deleting)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("id"), a->base_id().json().toVariant());
    m_screen->showLoadingClearcolorWithTitle(QString(), QStringLiteral("删除中..."));
    m_deleting = true;
    QPointer<BXMagazineArticleActions> self(this);
    // The id is taken now and handed to removeArticle, which the screen uses to find the row again
    // in whatever lists it then holds.
    const QJsonValue id = a->base_id().json();
    auto finish = [self](const QString &text) {
        if (!self)
            return;
        self->m_deleting = false;
        if (self->m_screen) {
            self->m_screen->removLoadingMessage();
            if (!text.isEmpty())
                self->m_screen->showProgressHUDString(text);
        }
    };
    BXApiHelper::defaultBXApiHelper()->apiArticleDelete(
        action, params, BXParamDic(),
        [self, id, finish](int status, const QString &info, const BXData &) {
            // removeArticle runs only on status 1. finish runs on every outcome: it clears
            // m_deleting, removes the loading view and shows the server's text when there is one.
            if (self && status == 1 && self->removeArticle)
                self->removeArticle(id);
            finish(info);
        },
        [finish](int, const QString &info) { finish(info); }, [finish](const QString &text) { finish(text); });
}

void BXMagazineArticleActions::openShareSheet(BXCustomViewController *screen, const BXSharePtr &share,
                                              const QString &shareRel, const QString &reportRel,
                                              std::function<QList<BXActionPtr>()> actions, const QJsonValue &id)
{
    // Without a screen, or when the screen's view has no window, no sheet is made.
    QWidget *window = screen ? screen->view()->window() : nullptr;
    if (!window)
        return;
    // The sheet covers the whole screen and is added to the window above the screen's own views.
    // Share targets are enabled only when a share record exists.
    auto *sheet = new BXShareView(QRect(QPoint(0, 0), UI::screenSize()), 0);
    sheet->setObjectName(QStringLiteral("ShareView_"));
    sheet->setShareAvailable(bool(share));
    UI::addSubview(window, sheet);
    QPointer<BXShareView> guard(sheet);
    // Closing removes the sheet from its superview 0.3 s later; the guard skips this when the
    // sheet is already gone.
    sheet->setOnClickCloseViewCallBack([guard] {
        if (guard)
            MainQueue::after(0.3, guard, [guard] {
                if (guard)
                    UI::removeFromSuperview(guard);
            });
    });
    QPointer<BXCustomViewController> self(screen);
    // A tap on a share target passes its tag to fasongshare, with a host built for the screen that
    // carries a callback sending shareRel with the id.
    sheet->setOnClickBxShareCallBack([self, share, shareRel, actions, id](int tag) {
        if (!self)
            return;
        auto report = [shareRel, actions, id] {
            BXShareRoutine::submitShare(shareRel, actions ? actions() : QList<BXActionPtr>(), id);
        };
        BXShareRoutine::fasongshare(share, tag, BXShareRoutine::hostForScreen(self, report, true));
    });
    sheet->setOnClickJuBaoCallBack([self, reportRel, actions, id] {
        if (!self)
            return;
        auto *alert = new UIAlertView(QStringLiteral("确认举报"),
                                      QStringLiteral("如果想将此内容举报为不当，请点击“确定”。此内容将提交荟页团队审核！"),
                                      nullptr, QStringLiteral("确定"), {QStringLiteral("取消")});
        alert->setObjectName(QStringLiteral("reportAlert"));
        // "确定" sits where the cancel button usually is: only a click reaches it.
        BXAlertCancelKey::install(alert, 1);
        // Because the confirm title was given as the cancel title, index 0 is the confirming
        // choice here and any other index cancels.
        showWithCompletionHandler(alert, [self, reportRel, actions, id](int index) {
            if (!self || index != 0)
                return;
            const BXActionPtr action = BXApiHelper::actionWithRel(reportRel, actions ? actions() : QList<BXActionPtr>());
            if (!action)
                return;
            BXParamDic params;
            params.insert(QStringLiteral("id"), id.toVariant());
            // Only a status 1 answer is shown, with the server's text or a default message;
            // failures stay silent.
            BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
                action, params, BXParamDic(),
                [self](int status, const QString &info, const BXData &) {
                    if (self && status == 1)
                        self->showProgressHUDString(info.isEmpty() ? QStringLiteral("举报成功") : info);
                },
                [](int, const QString &) {}, [](const QString &) {});
        });
    });
    sheet->show();
    sheet->raise();
    sheet->openview();
}

void BXMagazineArticleActions::bindGroups(UIPullingTableView *table, const QList<BXMyArticleModelPtr> &groups)
{
    // The list stays where it was (or at its new end when that came up to meet it).
    const double y = table->contentOffset().y();
    // Every bound section is dropped, then one section is bound per group, with the group as the
    // section record and its index as the tag: group 2 is tag "2".
    PullingTable kit(table);
    kit.reInitAllData();
    for (int i = 0; i < groups.size(); ++i)
        kit.bindCell(&BXMagazineInfoArticleCell::cellClass(), BXModelAryMake(groups.at(i)->article_list()), groups.at(i),
                     QString::number(i));
    // An empty group list marks the end as reached.
    table->setReachedTheEnd(groups.isEmpty());
    table->reloadData();
    // Example: the list was at y 900 and the new content allows at most 600, so it lands at 600; a
    // negative maximum becomes 0, so a short list rests at the top.
    const double end = std::max(0.0, table->maximumOffset().y());
    table->setContentOffset(QPointF(0, std::clamp(y, 0.0, end)), false);
}
