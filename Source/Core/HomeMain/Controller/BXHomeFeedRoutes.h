#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXValue.h"

#include <functional>

class UIPullingTableView;
class UITableView;

// What the home feeds open from their rows, tiles and strips, all pushed through
// the home screen (nothing happens before its view has loaded), and the start of their page requests.
namespace BXHomeFeedRoutes {
// The article screen with {"id"}, its magazine's title and address; the article
// counts as read from then on and `reload` runs once when it was not read before.
void openArticle(const BXArticleModelPtr &article, const std::function<void()> &reload);
void openMagazine(const BXMagazineModelPtr &magazine);
// The special-topic screen: the special.detail action carries the topic's id in its params.
void openSpecial(const BXActionPtr &detailAction, const BXValue &specialId);
void openSpecialList(const BXActionPtr &recommendAction);
// The start of a feed's page request: its stopwatch starts; without an action nothing is asked and
// the table stops loading at its end (false).
bool beginRequest(UIPullingTableView *table, const BXActionPtr &action);
}
