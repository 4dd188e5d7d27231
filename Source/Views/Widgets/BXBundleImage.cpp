/*
 * Looks up bundled images by name, registering the two resource collections once before any
 * lookup, and gives a placeholder pixmap for a name that is missing.
 */
#include "Source/Views/Widgets/BXBundleImage.h"

#include "Platform/UI/UIImage.h"

// The image collections live in a static library; make sure they are linked in.
static void initBundleResources()
{
    // A static local's initializer runs once, so the resources are registered on the first lookup
    // only.
    static const bool done = [] {
        Q_INIT_RESOURCE(faces);
        Q_INIT_RESOURCE(widgets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace BXBundleImage {

bool exists(const QString &name)
{
    initBundleResources();
    return UIImage::exists(name);
}

QImage image(const QString &name)
{
    return exists(name) ? UIImage::named(name).toImage() : QImage();
}

QPixmap pixmap(const QString &name, const QSize &placeholderSize)
{
    if (exists(name))
        return UIImage::named(name);
    // An invalid size, such as a default QSize(), falls back to 40 × 40.
    return UIImage::placeholder(placeholderSize.isValid() ? placeholderSize : QSize(40, 40));
}

}
