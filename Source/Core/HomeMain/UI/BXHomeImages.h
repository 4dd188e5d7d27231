#pragma once
#include <QPixmap>
#include <QString>

class UIImageView;

// The one door of the home screens to the image cache, so that a change of the
// cache's interface touches only this file. A view shows the placeholder until
// its own picture arrives; a view handed another address meanwhile keeps the new one.
namespace BXHomeImages {
// Makes the home screens' own pictures (guides, row icons) available; cheap after the first call.
void loadImages();
void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder);
}
