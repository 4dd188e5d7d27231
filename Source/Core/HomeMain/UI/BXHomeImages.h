#pragma once
#include <QPixmap>
#include <QString>
#include <functional>

class UIImageView;

// Pictures of the home screens. The shared image cache decodes on the main thread
// and keeps every picture; feeds of hundreds of rows need more, so this adapter
// fetches through the HTTP client (its disk cache included), decodes on a worker
// thread at the size its views show (bounded), and keeps a bounded memory cache of its own. A view shows
// the placeholder until its own picture arrives; a view handed another address
// meanwhile (a reused row) keeps the new one.
namespace BXHomeImages {
// Makes the home screens' own pictures (guides, row icons) available; cheap after the first call.
void loadImages();
void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder);
// A full-screen guide picture: stretched over size, or at its own size against the
// bottom (or top) edge on the screens where stretching would distort it.
enum class GuideFit { Stretch, Bottom, Top };
QPixmap guidePicture(const QString &name, const QSize &size, GuideFit fit);
// Memory held by decoded pictures, in kilobytes, and its bound.
int memoryCostKB();
int memoryLimitKB();
void clearMemory();
// Called (on the main thread) whenever every picture asked for has arrived or failed.
void setSettledObserver(std::function<void()> observer);
// Pictures asked for that have neither arrived nor failed yet.
int picturesOnTheirWay();
}
