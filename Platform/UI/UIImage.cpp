/*
 * Finds pictures by name among the compiled-in resources or on disk and draws them, rendering SVG
 * into a premultiplied image and loading other formats directly. Small results go into a
 * cost-bounded cache keyed by the name exactly as given. Names that are missing or cannot be read
 * become a grey placeholder, made once per size, which isPlaceholder recognises by pixmap
 * identity. The sized overload decodes at the pixels shown, skips the cache and falls back to the
 * plain lookup. The font helpers pick a CJK family once and size fonts in whole pixels.
 */
#include "Platform/UI/UIImage.h"

#include <QFile>
#include <QImageReader>
#include <QFontDatabase>
#include <QCache>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// The image resources are compiled into this static library; make sure the
// linker keeps them and Qt knows them before the first lookup.
static void initImageResources()
{
    // Registration runs on the first lookup only; later calls just test the flag.
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(images);
    }
}

namespace {
// Icons and other small pictures are kept (in KiB, least recently used out first);
// big ones (launch frames, intro pages) are drawn when asked for and not kept.
constexpr int kKeptBytesMax = 256 * 1024;
// The cache counts cost in KiB, so this allows 8 MiB in all.
constexpr int kCacheKiB = 8 * 1024;

QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> c(kCacheKiB);
    return c;
}

int bytesOf(const QPixmap &pm)
{
    // Example: 40x40 at depth 32 is 6400 bytes; depths below 8 count as one byte per pixel.
    return pm.width() * pm.height() * qMax(1, pm.depth() / 8);
}

QString resolve(const QString &name)
{
    initImageResources();
    if (name.isEmpty())
        return {};
    // Absolute paths and explicit resource paths are used as they stand; they are only checked for
    // existence.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String(":/")))
        return QFile::exists(name) ? name : QString();
    QString base = name;
    base.remove(QStringLiteral("@2x"));
    base.remove(QStringLiteral("@3x"));
    QStringList candidates;
    // Example: "reloadError.png" tries ":/images/reloadError.png" first, then "reloadError" with
    // .svg, .png and .jpg in that order. The exact extension wins, and SVG comes next.
    if (base.endsWith(QLatin1String(".png")) || base.endsWith(QLatin1String(".jpg")) || base.endsWith(QLatin1String(".svg"))) {
        candidates << QStringLiteral(":/images/") + base;
        base.chop(4);
    }
    candidates << QStringLiteral(":/images/%1.svg").arg(base) << QStringLiteral(":/images/%1.png").arg(base)
               << QStringLiteral(":/images/%1.jpg").arg(base);
    for (const QString &c : candidates)
        if (QFile::exists(c))
            return c;
    return {};
}

QPixmap load(const QString &path)
{
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer r(path);
        if (!r.isValid())
            return {};
        QSize size = r.defaultSize();
        // An SVG with no intrinsic size is rendered at 40x40, the placeholder's default size.
        if (size.isEmpty())
            size = QSize(40, 40);
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        r.render(&p);
        p.end();
        return QPixmap::fromImage(img);
    }
    return QPixmap(path);
}
}

namespace UIImage {

QPixmap named(const QString &name)
{
    if (const QPixmap *kept = cache().object(name))
        return *kept;
    const QString path = resolve(name);
    QPixmap pm = path.isEmpty() ? QPixmap() : load(path);
    // A miss is cached as the placeholder as well, so repeated lookups of a missing name skip
    // resolve().
    if (pm.isNull())
        pm = placeholder();
    const int bytes = bytesOf(pm);
    // Example: a 400x200 picture at 32 bits is 320000 bytes, over the 262144-byte bound, so it is
    // drawn again on each call. Kept entries cost at least 1 KiB.
    if (bytes <= kKeptBytesMax)
        cache().insert(name, new QPixmap(pm), qMax(1, bytes / 1024));
    return pm;
}

QPixmap named(const QString &name, const QSize &pixels, Qt::AspectRatioMode mode)
{
    // An invalid or empty target size means the plain, cached lookup.
    if (!pixels.isValid() || pixels.isEmpty())
        return named(name);
    const QString path = resolve(name);
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer r(path);
        if (r.isValid()) {
            // Example: an SVG with a default size of 100x50 fitted into 40x40 with KeepAspectRatio
            // renders at 40x20, drawn directly at that size.
            const QSize own = r.defaultSize().isEmpty() ? pixels : r.defaultSize();
            QImage img(own.scaled(pixels, mode).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            r.render(&p);
            p.end();
            return QPixmap::fromImage(img);
        }
    } else if (!path.isEmpty()) {
        QImageReader reader(path);
        const QSize own = reader.size();
        if (own.isValid()) {
            const QSize fitted = own.scaled(pixels, mode).expandedTo(QSize(1, 1));
            // Raster pictures are only scaled down. Example: 100x50 into 400x400 with
            // KeepAspectRatio gives 400x200, which is larger, so the picture decodes at 100x50.
            if (fitted.width() <= own.width() && fitted.height() <= own.height())
                reader.setScaledSize(fitted);
        }
        const QImage img = reader.read();
        if (!img.isNull())
            return QPixmap::fromImage(img);
    }
    // A name that cannot be resolved or decoded falls back to named(), which gives the cached
    // picture or the placeholder.
    return named(name);
}

// The cache's cost is in KiB, so this figure is in whole KiB.
qint64 keptBytes() { return qint64(cache().totalCost()) * 1024; }

bool exists(const QString &name) { return !resolve(name).isEmpty(); }

QPixmap placeholder(const QSize &size)
{
    static QHash<quint64, QPixmap> made;
    // Width and height are packed into one 64-bit key: one placeholder per size, kept for the life
    // of the process.
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    auto it = made.constFind(key);
    if (it != made.constEnd())
        return *it;
    // An empty size still yields a 1x1 image, stored under the empty size's key.
    QImage img(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xe6, 0xe6, 0xe6));
    QPainter p(&img);
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.end();
    QPixmap pm = QPixmap::fromImage(img);
    made.insert(key, pm);
    return pm;
}

bool isPlaceholder(const QPixmap &p)
{
    // Copies of a pixmap share its cacheKey, so only pixmaps that came from placeholder(),
    // directly or through named(), match; a look-alike drawn elsewhere does not.
    return !p.isNull() && p.cacheKey() == placeholder(p.size()).cacheKey();
}

}

namespace UIFont {

QString family()
{
    static QString f = [] {
        const QStringList families = QFontDatabase::families();
        // The first family of this list that is installed is chosen, in list order; the choice is
        // made once per process.
        for (const char *name : {"Noto Sans CJK SC", "Noto Sans SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei"})
            if (families.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        return QFont().defaultFamily();
    }();
    return f;
}

QFont systemFont(double points)
{
    QFont f(family());
    // Rounded to the nearest pixel with a floor of 1: 12.5 gives 13 and 0.2 gives 1.
    f.setPixelSize(std::max(1, int(points + 0.5)));
    return f;
}

QFont boldSystemFont(double points)
{
    QFont f = systemFont(points);
    f.setBold(true);
    return f;
}

}
