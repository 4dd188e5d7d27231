#include "Source/Core/HomeMain/UI/BXHomeImages.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImageCache.h"

// Outside any namespace, as resource initialisation requires.
static void initHomeImages()
{
    Q_INIT_RESOURCE(home);
}

namespace BXHomeImages {
void loadImages()
{
    static const bool done = (initHomeImages(), true);
    Q_UNUSED(done);
}

void setImage(UIImageView *view, const QString &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    // Always through the cache, also without an address: that forgets the address a
    // reused row asked for before, so its late answer cannot land here.
    UIImageCache::shared().setImage(view, url, placeholder);
}
}
