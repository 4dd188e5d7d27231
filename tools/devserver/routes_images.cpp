// Pictures for the fixture world, drawn on request: /img/<name>.png?w=W&h=H
// (default 320x180). The same name always gives the same colour, so rows look stable.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {
TestReply picture(const TestRequest &req)
{
    // Drops the five characters of "/img/" and then a trailing ".png" if present.
    QString name = req.path.mid(5); // after "/img/"
    if (name.endsWith(QLatin1String(".png")))
        name.chop(4);
    // A missing or zero size falls back to 320 or 180 through ?:, then is clamped to 8..1600, so
    // w=5000 gives 1600 and w=-3 gives 8.
    const int w = qBound(8, req.queryValue(QStringLiteral("w")).toInt() ?: 320, 1600);
    const int h = qBound(8, req.queryValue(QStringLiteral("h")).toInt() ?: 180, 1600);
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The first three hash bytes give hue 0 to 358, saturation 90 to 169 and value 170 to 229, so
    // one name always maps to one colour.
    const QColor base = QColor::fromHsv(quint8(hash[0]) * 360 / 256, 90 + quint8(hash[1]) % 80, 170 + quint8(hash[2]) % 60);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base.darker(125));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f;
    // Text is a sixth of the height, at least 8 px: 180 gives 30.
    f.setPixelSize(qMax(8, h / 6));
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, name);
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    TestReply r = TestReply::raw(png, "image/png");
    // The picture depends only on name and size, so clients may cache it for a day.
    r.withHeader("Cache-Control", "max-age=86400");
    return r;
}
}

QUIV_DEV_ROUTES(images)
{
    server.setHandler(QStringLiteral("/img/*"), picture);
}
