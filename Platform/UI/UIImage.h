#pragma once
#include <QFont>
#include <QPixmap>
#include <QString>

// Named images from the application's resources (":/images/<name>", PNG or SVG),
// or from a file path. A name that cannot be found gives a neutral placeholder.
namespace UIImage {
// The image under that name ("icon_fanhui", "reloadError.png", "x@2x.png"...).
QPixmap named(const QString &name);
// The same picture made at the pixels it is shown at (`mode`: how its shape meets them; never
// enlarged past its own size for photos, drawn sharp at any size for vector pictures). Not kept:
// a full-screen picture belongs to its view only.
QPixmap named(const QString &name, const QSize &pixels, Qt::AspectRatioMode mode);
// Small pictures are kept in a bounded cache; large ones (over 256 KiB decoded) are drawn on each call.
qint64 keptBytes();
// Whether a resource of that name exists (no placeholder is made up).
bool exists(const QString &name);
// A light grey box with a thin frame; the stand-in for anything missing.
QPixmap placeholder(const QSize &size = QSize(40, 40));
bool isPlaceholder(const QPixmap &p);
}

// Fonts in points. Chinese text uses the CJK family installed with the system.
namespace UIFont {
QFont systemFont(double points);
QFont boldSystemFont(double points);
QString family();
}
