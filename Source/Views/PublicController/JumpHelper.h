#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

#include <QJsonObject>
#include <QObject>

class UIViewController;

// The router: turns an order (an action, the object's id, data) into a screen
// chosen by the action's rel.
class JumpHelper : public QObject
{
    Q_OBJECT
public:
    static JumpHelper *defaultManager();

    // article.detail (with an id), redirect.url, magazine.detail; anything else opens nothing.
    // A page's order names the object under "base_id" (an order of the API client under "id").
    void jumpFromViewController(UIViewController *caller, const QJsonObject &order);
    // Push payloads: the action's fields stand at the top level; also user.home. A target
    // that needs an id and has none, or a page whose href is no http(s) address, opens nothing
    // and says so.
    void pushJumpFromViewController(UIViewController *caller, const QJsonObject &payload);
    // Shows a screen on the one the user sees from `root` (over whatever is presented or
    // pushed above the tabs): pushed on its stack, else presented in a new one.
    static void showOnVisibleScreen(UIViewController *root, UIViewController *screen);
    // Banner taps: pushed on the home tab whatever screen received it.
    static void jumpWithAction(UIViewController *caller, const BXActionPtr &action);

    // Connects the router to the API client's html5.error order and the screens' banner entry.
    static void install();

private:
    JumpHelper() = default;
    static void show(UIViewController *caller, UIViewController *screen);
    static void sayNothingThere();
    // An action whose href is an http or https address with a host.
    static bool isWebPage(const BXActionPtr &action);
};
