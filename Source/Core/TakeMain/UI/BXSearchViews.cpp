/*
 * Paints pictures clipped to rounded corners with an optional border, and gathers helpers for the
 * search screens. These load the screens' images once, check sign-in, test for short screens,
 * toggle a cover shadow and turn ids into text. The sign-in and id helpers forward to
 * BXSubscribeViews.
 */
#include "Source/Core/TakeMain/UI/BXSearchViews.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

#include <QGraphicsDropShadowEffect>
#include <QJsonValue>
#include <QPainter>
#include <QPainterPath>

// Outside any namespace, as resource initialisation requires.
static void initSearchImages()
{
    Q_INIT_RESOURCE(search);
}

BXRoundImageView::BXRoundImageView(QWidget *parent)
    : UIImageView(parent)
{
}

void BXRoundImageView::paintEvent(QPaintEvent *e)
{
    // With no radius and no border the base class paints the picture unclipped.
    if (m_radius <= 0 && m_borderWidth <= 0) {
        UIImageView::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(path);
    const QPixmap img = displayedImage();
    if (!img.isNull()) {
        if (contentMode() == UIViewContentMode::ScaleAspectFill) {
            // Aspect fill scales the picture to cover the frame and centres it, and the clip crops
            // the overflow; a 200x100 picture in a 60x60 frame becomes 120x60 at x = -30.
            QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), s);
            target.moveCenter(r.center());
            p.drawPixmap(target, img, QRectF(img.rect()));
        } else {
            p.drawPixmap(r, img, QRectF(img.rect()));
        }
    }
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // The border is inset by half its width so the whole stroke lies inside the frame, and its
        // radius shrinks by the same half to follow the clipped corners; width 2 with radius 6
        // gives an inset of 1 and a radius of 5.
        p.setClipping(false);
        const double half = m_borderWidth / 2;
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(half, half, -half, -half), std::max(0.0, m_radius - half),
                          std::max(0.0, m_radius - half));
    }
}

namespace BXSearchViews {

void loadImages()
{
    // A function-local static, so the resource is initialised on the first call only.
    static const bool done = (initSearchImages(), true);
    Q_UNUSED(done);
}

bool isSignedIn()
{
    return BXSubscribeViews::isSignedIn();
}

bool isSignedInUser(qint64 userId)
{
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    // A base_id of 0 never matches, so a user id of 0 never counts as the signed-in user.
    return a && a->active() && a->base_id() != 0 && a->base_id() == userId;
}

bool isShortScreen()
{
    const double h = UI::screenHeight();
    // Heights of 480 and 568 count as short; 667 does not.
    return h <= 480 || h == 568;
}

void setCoverShadow(QWidget *w, bool on)
{
    if (!w)
        return;
    if (!on) {
        // Removing the effect also deletes the installed one, because the widget owns it.
        w->setGraphicsEffect(nullptr);
        return;
    }
    // An existing drop shadow is kept rather than replaced.
    if (qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect()))
        return;
    auto *shadow = new QGraphicsDropShadowEffect(w);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(4); // a radius of 2 points spreads over twice that in Qt's blur
    w->setGraphicsEffect(shadow);
}

QString idText(const QJsonValue &id)
{
    return BXSubscribeViews::idText(id);
}

}
