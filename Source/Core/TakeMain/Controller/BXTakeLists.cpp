/*
 * Holds list helpers shared by screens: ending or failing a page load on a pulling table, building
 * the article screen, confirming and sending a magazine toggle, and choosing and sending the
 * toggle for a special-list row. The two senders follow one pattern through toggleEnded. The
 * record enters the caller's in-flight set before the request and leaves it on any answer, and the
 * table reloads each time so that rows redraw their buttons. On success, each sender writes the
 * new state into the record so that redrawn rows show it.
 */
#include "Source/Core/TakeMain/Controller/BXTakeLists.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

namespace {
// What ends a row's toggle request, whatever its answer: the record no longer waits, the list
// shows it again, the screen's spinner goes (when it put one up) and the answer's text is said.
std::function<void(const QString &)> toggleEnded(BXCustomViewController *screen, QSet<const BXModel *> &inFlight,
                                                 UITableView *table, const BXModel *record, bool spinner)
{
    QPointer<BXCustomViewController> self(screen);
    QPointer<UITableView> list(table);
    QSet<const BXModel *> *waiting = &inFlight; // a member of the screen: used only while it lives
    return [self, list, waiting, record, spinner](const QString &text) {
        if (!self)
            return;
        // The record is removed before the reload, so a redraw that reads the set sees the record
        // as released.
        waiting->remove(record);
        if (list)
            list->reloadData();
        if (spinner)
            self->removLoadingMessage();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
}
}

// Stops the indicator, sets the end state from end, removes the loading message, and shows info
// when it is not empty.
void BXTakeLists::loadEnded(BXCustomViewController *screen, UIPullingTableView *table, bool end, const QString &info)
{
    table->tableViewDidFinishedLoading();
    table->setReachedTheEnd(end);
    screen->removLoadingMessage();
    if (!info.isEmpty())
        screen->showProgressHUDString(info);
}

// Unlike loadEnded, this leaves the end state alone and replaces the empty view with the failure
// text inside the table.
void BXTakeLists::loadFailed(BXCustomViewController *screen, UIPullingTableView *table, const QString &text)
{
    table->tableViewDidFinishedLoading();
    screen->removLoadingMessage();
    screen->RemoveListNullview();
    screen->showFailureInEmptyList(text, table);
}

// Expects a non-null article. The magazine title is empty when the article has no magazine.
BXWenZhangInfoViewController *BXTakeLists::articleScreen(const BXArticleModelPtr &article)
{
    auto *screen = new BXWenZhangInfoViewController();
    screen->setParams({{QStringLiteral("id"), BXSearchViews::idText(article->base_id().json())}});
    const BXMagazineModelPtr mag = article->magazine();
    screen->setMagazineTitle(mag ? mag->title() : QString());
    screen->setUrl(article->url());
    return screen;
}

void BXTakeLists::confirmMagazineToggle(BXCustomViewController *screen, const BXMagazineModelPtr &magazine,
                                        const QList<BXActionPtr> &actions,
                                        const std::function<void(const BXActionPtr &)> &send)
{
    // Subscribing is sent at once. Unsubscribing first asks in an alert, and only the second
    // button (index 1) sends it, and only while the screen still exists.
    if (!magazine->is_subscribed().boolValue()) {
        send(BXApiHelper::actionWithRel(QStringLiteral("magazine.subscribe"), actions));
        return;
    }
    auto *alert = new UIAlertView(QString(), QStringLiteral("是否取消订阅"), nullptr, QStringLiteral("放弃"),
                                  {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("unsubscribeAlert"));
    BXAlertCancelKey::install(alert, 0);
    QPointer<BXCustomViewController> self(screen);
    showWithCompletionHandler(alert, [self, actions, send](int index) {
        if (index == 1 && self)
            send(BXApiHelper::actionWithRel(QStringLiteral("magazine.unsubscribe"), actions));
    });
}

void BXTakeLists::sendMagazineToggle(BXCustomViewController *screen, QSet<const BXModel *> &inFlight,
                                     UITableView *table, const BXActionPtr &action, const BXParamDic &params,
                                     const BXMagazineModelPtr &magazine,
                                     const std::function<void(bool wasSubscribed)> &applied)
{
    // Shows a loading message, marks the magazine pending, and lets toggleEnded remove the spinner
    // once any answer comes.
    screen->showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // The state is read before the request, so on success a magazine that was subscribed (true)
    // becomes 0 and applied receives true.
    const bool wasSubscribed = magazine->is_subscribed().boolValue();
    inFlight.insert(magazine.get());
    if (table)
        table->reloadData();
    QPointer<BXCustomViewController> self(screen);
    auto done = toggleEnded(screen, inFlight, table, magazine.get(), true);
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, {},
        [self, magazine, wasSubscribed, applied, done](int apiStatus, const QString &info, const BXData &) {
            if (self && apiStatus == 1) {
                magazine->setIs_subscribed(wasSubscribed ? 0 : 1);
                applied(wasSubscribed);
            }
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}

// Maps the view type and the button's selected state to a rel, where selected means the toggle is
// currently on and the request asks to turn it off. View type 3 gives an empty string.
QString BXTakeLists::specialListRel(int viewType, bool selected)
{
    switch (viewType) {
    case 0: return selected ? QStringLiteral("special.unsubscribe") : QStringLiteral("special.subscribe");
    case 1: return selected ? QStringLiteral("user.unfollow") : QStringLiteral("user.follow");
    case 2: return selected ? QStringLiteral("magazine.unsubscribe") : QStringLiteral("magazine.subscribe");
    default: return QString();
    }
}

// Expects a non-null cell with a model and a non-null action and button; clickSubscribeBtn checks
// the action and the record before calling.
void BXTakeLists::sendSpecialListToggle(BXCustomViewController *screen, QSet<const BXModel *> &inFlight,
                                        UITableView *table, const BXActionPtr &action, UIButton *button,
                                        QVSpecialListCell *cell, int viewType)
{
    const BXModelPtr record = cell->model();
    const bool wasSelected = button->isSelected();
    // The parameter is named by the action; "id" when it names none.
    const QString key = action->params().isEmpty() ? QStringLiteral("id") : action->params();
    const BXParamDic params{{key, BXSearchViews::idText(record->fieldValue(QStringLiteral("base_id")))}};
    inFlight.insert(record.get());
    // The button is disabled at once, and the reload in toggleEnded redraws rows so configureCell
    // sets it again.
    button->setEnabled(false);
    QPointer<BXCustomViewController> self(screen);
    QPointer<QVSpecialListCell> row(cell);
    auto done = toggleEnded(screen, inFlight, table, record.get(), false);
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, params, {},
        [self, row, record, viewType, wasSelected, done](int apiStatus, const QString &info, const BXData &) {
            if (self && apiStatus == 1) {
                // A selected button means this toggle turned the state off, so the value is 0.
                const int value = wasSelected ? 0 : 1;
                // The record keeps the state, so a reused or redrawn row shows it.
                if (row && row->model() == record)
                    row->updateModelData(value);
                else
                    QVSpecialListCell::writeState(record, viewType, value);
            }
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}
