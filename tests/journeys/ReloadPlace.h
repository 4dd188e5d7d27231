#pragma once
// What tests of lists that load again in place look at: the requests still on their way and the
// row at the top of a list's view.
#include "DevRoutes.h"
#include "Platform/Network/HttpClient.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

namespace ReloadPlace {
inline int inFlight(const QString &path)
{
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished() && r->url().path().endsWith(path);
    return n;
}

inline QString pathOf(const QString &rel) { return DevRoutes::apiPath(rel); }

// The first row in view (by what its cell shows) and its top's distance from the top of the view.
inline QString firstInView(UITableView *t, double *fromTop)
{
    const double offset = t->contentOffset().y();
    for (UITableViewCell *c : t->visibleCells()) {
        const QRectF r = t->rectForRowAtIndexPath(t->indexPathForCell(c));
        auto *bound = qobject_cast<BXBindableCell *>(c);
        const QString id = bound ? BXChanges::identityOf(bound->model_source()) : QString();
        if (r.bottom() <= offset || id.isEmpty())
            continue;
        *fromTop = r.top() - offset;
        return id;
    }
    return QString();
}
}

using namespace ReloadPlace;
