/*
 * Each route looks up the home screen whose view loaded last, builds a new target screen, fills it
 * with an id taken from the model, and pushes it there. With no home screen nothing is built, and
 * the article and magazine routes also do nothing without a model. The article route records the
 * article's id in the app-wide read list; it checks the list first, so this route adds each id at
 * most once. beginRequest is the shared opening of both feeds' page requests.
 */
#include "Source/Core/HomeMain/Controller/BXHomeFeedRoutes.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace BXHomeFeedRoutes {

void openArticle(const BXArticleModelPtr &article, const std::function<void()> &reload)
{
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!article || !home)
        return;
    auto *screen = new BXWenZhangInfoViewController();
    // The screen receives the id in string form and the magazine title, or an empty title when the
    // article has none.
    screen->setParams({{QStringLiteral("id"), article->base_id().stringValue()}});
    const BXMagazineModelPtr magazine = article->magazine();
    screen->setMagazineTitle(magazine ? magazine->title() : QString());
    screen->setUrl(article->url());
    // The push comes before the read list is touched, so `reload` runs only after the new screen
    // is up.
    home->PushController(screen);
    AppDelegate *app = AppDelegate::shared();
    // The read list holds and is checked against the id's JSON form. Opening the same article a
    // second time skips both the append and `reload`.
    if (!app->checkReadflage(article->base_id().json())) {
        app->articlereadflage().append(article->base_id().json());
        if (reload)
            reload();
    }
}

void openMagazine(const BXMagazineModelPtr &magazine)
{
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!magazine || !home)
        return;
    auto *screen = new BXMagazineCoverViewController();
    screen->setParams({{QStringLiteral("id"), magazine->base_id().stringValue()}});
    home->PushController(screen);
}

void openSpecial(const BXActionPtr &detailAction, const BXValue &specialId)
{
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!home)
        return;
    auto *screen = new QVSpecialDetailsController();
    if (detailAction) {
        // A copy, so that the page's own action keeps its params.
        auto action = std::make_shared<BXAction>(*detailAction);
        const QJsonObject params{{QStringLiteral("id"), specialId.stringValue()}};
        // The params travel as compact JSON text; for example, a special whose id string is 42
        // gives {"id":"42"}.
        action->setParams(QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
        screen->setAction(action);
    }
    // Without a detail action the screen is still pushed, only with no action set.
    home->PushController(screen);
}

void openSpecialList(const BXActionPtr &recommendAction)
{
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!home)
        return;
    auto *screen = new BXSpecialListController();
    screen->setViewType(0);
    screen->setAction(recommendAction);
    home->PushController(screen);
}

bool beginRequest(UIPullingTableView *table, const BXActionPtr &action)
{
    // The stopwatch starts even when no request follows; the feeds stop it in their answer
    // callbacks.
    QVSpeedTestTool::analyticsBeginRecord();
    if (action)
        return true;
    // The loading indicator stops first, and then the list is marked as ended.
    table->tableViewDidFinishedLoading();
    table->setReachedTheEnd(true);
    return false;
}

}
