#include "Source/Views/PublicController/JumpHelper.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Platform/Foundation/DebugLog.h"
#include "BaseLib/BXModel/BXValue.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Source/Views/BXShellHooks.h"
#include "Source/Views/PublicController/UIViewControllerNavigation.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

#include <QPointer>

namespace {
QVariantMap idParams(const BXValue &id)
{
    return QVariantMap{{QStringLiteral("id"), id.stringValue()}};
}

// An id that can name something: a text or number that is not empty, and above 0 when it is a number.
bool usableId(const BXValue &id)
{
    if (id.isNull())
        return false;
    const QString text = id.stringValue().trimmed();
    if (text.isEmpty())
        return false;
    bool number = false;
    const qint64 n = text.toLongLong(&number);
    return !number || n > 0;
}

// A page names the object of its order under "base_id"; the API client's own orders under "id".
BXValue orderId(const QJsonObject &order, const BXMsgResPtr &msg)
{
    const QJsonValue pageId = order.value(QStringLiteral("base_id"));
    if (!pageId.isNull() && !pageId.isUndefined())
        return BXValue(pageId);
    return msg->base_id();
}

// An article by its id or a web page by its action, which pages' and push orders open alike;
// none for another rel or an article without an id.
UIViewController *articleOrPage(const QString &rel, const BXActionPtr &action, const BXValue &id)
{
    if (rel == QLatin1String("article.detail") && usableId(id)) {
        auto *screen = new BXWenZhangInfoViewController();
        screen->setParams(idParams(id));
        return screen;
    }
    if (rel == QLatin1String("redirect.url")) {
        auto *screen = new COActivityCenterController();
        screen->setM_action(action);
        return screen;
    }
    return nullptr;
}
}

JumpHelper *JumpHelper::defaultManager()
{
    static JumpHelper *j = new JumpHelper();
    return j;
}

void JumpHelper::show(UIViewController *caller, UIViewController *screen)
{
    QPointer<UIViewController> weak(caller);
    if (!weak) {
        screen->deleteLater();
        return;
    }
    if (weak->navigationController()) {
        ::BXpushViewController(weak, screen);
        return;
    }
    // A second screen for the root while the first is still presented joins its stack
    // (a second presentation would be refused and the screen never shown).
    UIViewController *top = weak->presentedViewController();
    for (int guard = 0; top && top->presentedViewController() && top->presentedViewController() != top && guard < 16; ++guard)
        top = top->presentedViewController();
    if (auto *presentedNav = qobject_cast<UINavigationController *>(top)) {
        ::BXpushViewController(presentedNav, screen);
        return;
    }
    // A presented screen without a stack (the column chooser) presents it in turn, over itself.
    auto *nav = new UINavigationController(screen);
    ::BXpresentViewController(top ? top : weak.data(), nav);
}

void JumpHelper::showOnVisibleScreen(UIViewController *root, UIViewController *screen)
{
    // The leaf is the top of the stack the user sees (a tab's, one pushed above the tabs, or
    // one presented over them); a presented screen without a stack presents the new one.
    show(root ? UIViewController::visibleLeaf(root) : nullptr, screen);
}

bool JumpHelper::isWebPage(const BXActionPtr &action)
{
    // A page is only an http or https address; anything else would show an empty page.
    const QUrl href(action ? action->href().trimmed() : QString(), QUrl::StrictMode);
    return href.isValid() && !href.host().isEmpty() && BXWebHosts::isWebScheme(href);
}

void JumpHelper::sayNothingThere()
{
    AppDelegate::shared()->showProgressString(QStringLiteral("内容不存在"));
}

void JumpHelper::jumpFromViewController(UIViewController *caller, const QJsonObject &order)
{
    BXMsgResPtr msg = BXMsgRes::fromJson(order);
    BXActionPtr action = msg ? msg->action() : nullptr;
    if (!action)
        return;
    const QString rel = action->rel();
    const BXValue id = orderId(order, msg);
    if (UIViewController *screen = articleOrPage(rel, action, id)) {
        show(caller, screen);
    } else if (rel == QLatin1String("magazine.detail")) {
        auto *screen = new BXMagazineCoverViewController();
        screen->setM_action(action);
        // The action's href need not name the magazine: the order's id does.
        if (usableId(id))
            screen->setParams(idParams(id));
        show(caller, screen);
    }
}

void JumpHelper::pushJumpFromViewController(UIViewController *caller, const QJsonObject &payload)
{
    BXMsgResPtr msg = BXMsgRes::fromJson(payload);
    BXActionPtr action = BXAction::fromJson(payload);
    if (!msg || !action)
        return;
    msg->setAction(action);
    const QString rel = action->rel();
    const BXValue id = msg->base_id();
    // Article, magazine and user are named by the id alone: without one there is nothing to show.
    const bool needsId = rel == QLatin1String("article.detail") || rel == QLatin1String("magazine.detail") ||
                         rel == QLatin1String("user.home");
    if (needsId && !usableId(id)) {
        BXLog(QStringLiteral("push message for %1 without an id: nothing opened").arg(rel));
        sayNothingThere();
        return;
    }
    if (rel == QLatin1String("redirect.url") && !isWebPage(action)) {
        BXLog(QStringLiteral("push message for a page that is no web address: nothing opened"));
        sayNothingThere();
        return;
    }
    if (UIViewController *screen = articleOrPage(rel, action, id)) {
        show(caller, screen);
    } else if (rel == QLatin1String("magazine.detail")) {
        auto *screen = new BXMagazineCoverViewController();
        screen->setParams(idParams(id));
        show(caller, screen);
    } else if (rel == QLatin1String("user.home")) {
        auto user = std::make_shared<BXUser>();
        user->setBase_id(id.json());
        auto *screen = new BXFangKeMineViewController();
        screen->setBxUser(user);
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        screen->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"),
                                                        lunch ? lunch->actions() : QList<BXActionPtr>()));
        show(caller, screen);
    }
}

void JumpHelper::jumpWithAction(UIViewController *, const BXActionPtr &action)
{
    if (!action)
        return;
    const QString rel = action->rel();
    UIViewController *screen = nullptr;
    if (rel == QLatin1String("magazine.detail")) {
        auto *s = new BXMagazineCoverViewController();
        s->setM_action(action);
        screen = s;
    } else if (rel == QLatin1String("article.detail")) {
        auto *s = new BXWenZhangInfoViewController();
        s->setM_action(action);
        screen = s;
    } else if (rel == QLatin1String("special.detail")) {
        auto *s = new QVSpecialDetailsController();
        s->setAction(action);
        screen = s;
    } else if (rel == QLatin1String("redirect.url")) {
        if (!isWebPage(action)) {
            BXLog(QStringLiteral("banner for a page that is no web address: nothing opened"));
            sayNothingThere();
            return;
        }
        auto *s = new COActivityCenterController();
        s->setM_action(action);
        screen = s;
    }
    if (!screen)
        return;
    BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance();
    if (!home) {
        screen->deleteLater();
        return;
    }
    home->PushController(screen);
}

void JumpHelper::install()
{
    BXShellHooks::jumpWithAction = [](UIViewController *from, const BXActionPtr &action) { jumpWithAction(from, action); };
    BXApiHelper::setRouterHook([](const QJsonObject &order) {
        UIWindow *w = UIApplication::firstWindow();
        JumpHelper::defaultManager()->jumpFromViewController(w ? w->rootViewController() : nullptr, order);
    });
}
