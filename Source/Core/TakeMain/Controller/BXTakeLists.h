#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"

#include <QSet>
#include <functional>

class BXCustomViewController;
class BXWenZhangInfoViewController;
class QVSpecialListCell;
class UIButton;
class UIPullingTableView;
class UITableView;

// Steps the discovery lists (search, label, subscription home, special lists) share.
namespace BXTakeLists {
// A page load that ended: the table stops loading, at its end or not; the screen's spinner goes and a
// non-empty `info` is said briefly.
void loadEnded(BXCustomViewController *screen, UIPullingTableView *table, bool end, const QString &info);
// A page load that failed: the table and the screen stop loading and the empty view goes, or says why
// when the answer was refused as too large and the list shows no rows.
void loadFailed(BXCustomViewController *screen, UIPullingTableView *table, const QString &text);

// The article screen for a list's article row: its id, its magazine's title and its address.
BXWenZhangInfoViewController *articleScreen(const BXArticleModelPtr &article);

// A tap on a magazine row's subscribe button: a subscribe goes to `send` at once with magazine.subscribe;
// an unsubscribe asks "是否取消订阅" first ("放弃", or Escape, keeps it) and then goes with
// magazine.unsubscribe; the actions are looked up in `actions`.
void confirmMagazineToggle(BXCustomViewController *screen, const BXMagazineModelPtr &magazine,
                           const QList<BXActionPtr> &actions, const std::function<void(const BXActionPtr &)> &send);
// A magazine's subscribe or unsubscribe sent from a list: its row's button waits while the request is
// out (`inFlight` holds the record; `table` is redrawn), a success is announced, flips the record and
// runs `applied` (with the state before), and the answer's text is said.
void sendMagazineToggle(BXCustomViewController *screen, QSet<const BXModel *> &inFlight, UITableView *table,
                        const BXActionPtr &action, const BXParamDic &params, const BXMagazineModelPtr &magazine,
                        const std::function<void(bool wasSubscribed)> &applied);

// The rel of a special-list row's toggle for the row's view type (0 topics, 1 users, 2 magazines);
// empty for another type.
QString specialListRel(int viewType, bool selected);
// Sends that toggle: the action names its parameter ("id" when it names none); while it is out the
// record is in `inFlight` and the button waits; a success writes the new state to the row while it
// still shows the record, else to the record; `table` is redrawn and the text said.
void sendSpecialListToggle(BXCustomViewController *screen, QSet<const BXModel *> &inFlight, UITableView *table,
                           const BXActionPtr &action, UIButton *button, QVSpecialListCell *cell, int viewType);
}
