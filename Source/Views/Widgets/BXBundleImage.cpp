#include "Source/Views/Widgets/BXBundleImage.h"

#include <QFile>
#include <QPainter>
#include <QStringList>

// The image collections live in a static library; make sure they are linked in.
static void initBundleResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(faces);
        Q_INIT_RESOURCE(share);
        Q_INIT_RESOURCE(widgets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
QString resolve(const QString &name)
{
    initBundleResources();
    static const QStringList folders = {QStringLiteral(":/faces/"), QStringLiteral(":/share/"),
                                        QStringLiteral(":/widgets/"), QStringLiteral(":/")};
    QStringList candidates{name};
    if (!name.contains(QLatin1Char('.')))
        candidates << name + QStringLiteral(".png") << name + QStringLiteral(".svg");
    for (const QString &folder : folders)
        for (const QString &c : candidates)
            if (QFile::exists(folder + c))
                return folder + c;
    return {};
}
}

namespace BXBundleImage {

bool exists(const QString &name)
{
    return !name.isEmpty() && !resolve(name).isEmpty();
}

QImage image(const QString &name)
{
    const QString path = name.isEmpty() ? QString() : resolve(name);
    return path.isEmpty() ? QImage() : QImage(path);
}

QPixmap pixmap(const QString &name, const QSize &placeholderSize)
{
    const QImage img = image(name);
    if (!img.isNull())
        return QPixmap::fromImage(img);
    QPixmap p(placeholderSize.isValid() ? placeholderSize : QSize(40, 40));
    p.fill(QColor(220, 220, 220));
    return p;
}

}
