#pragma once
#include <QImage>
#include <QPixmap>
#include <QString>

// Bundle images of the shared views by name ("icon_share_qq", "smiley_3.png").
// A missing image gives a neutral grey placeholder of the asked size, never a crash.
namespace BXBundleImage {
QImage image(const QString &name);
bool exists(const QString &name);
QPixmap pixmap(const QString &name, const QSize &placeholderSize = QSize(40, 40));
}
