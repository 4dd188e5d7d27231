/*
 * Paints one tab item. Each paintEvent computes a fresh Drawn through layoutFor, keeps it in
 * m_drawn, and draws the background, image, title and badge from it. layoutFor takes
 * per-screen-height numbers from metricsFor and centres image and title as one block. It treats
 * the "发文" item as the raised circle with its own lifts, then hands the title to fitTitle so it
 * stays within the part of the item that shows. Badge setters only store values; layout works out
 * size and visibility. A left press emits touchDown, the signal the bar listens to.
 */
#include "Source/Views/TabBarController/BXTabBarItem.h"

#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
double rnd(double x)
{
    return double(std::round(float(x)));
}

// The fields hold: title font size, points taken off each image side, image-to-title gap, extra
// title nudge, middle image lift at height 568, middle title lift, and whether the middle title is
// shown.
struct Metrics {
    double font, shrink, gap, nudge, lift, titleLift;
    bool middleTitle;
};

Metrics metricsFor(double s)
{
    // Cases are checked in order: at most 480, exactly 568, 667, 736, then every other height. The
    // last case gives no title lift and hides the middle title.
    if (s <= 480)
        return {10, 3, 3, -1, 14, 11.5, true};
    if (s == 568)
        return {10, 3, 3, -1, 9, 5.2, true};
    if (s == 667)
        return {12, 1.5, 2, 1, 9, 6.5, true};
    if (s == 736)
        return {12, 1.5, 2, 1, 9, 8, true};
    return {12, 1.5, 2, 1, 9, 0, false};
}

QSizeF pointSize(const QPixmap &p)
{
    // Gives the size in points. A 60×60 pixmap at ratio 2 gives 30×30, and a null pixmap gives an
    // empty size.
    return p.isNull() ? QSizeF() : QSizeF(p.size()) / p.devicePixelRatio();
}

const QString kPublishTitle = QStringLiteral("发文");
}

BXTabBarItem::BXTabBarItem(QWidget *parent)
    : QWidget(parent)
{
    m_unselectedAttrs = {{QStringLiteral("font"), 12.0}, {QStringLiteral("color"), QStringLiteral("6F6F6F")}};
    m_selectedAttrs = m_unselectedAttrs;
    m_badgeBg = QColor(0xe8, 0x58, 0x49);
    m_badgeFont = UIFont::systemFont(11);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BXTabBarItem::setTitle(const QString &t)
{
    m_title = t;
    setObjectName(QStringLiteral("tabItem_") + t);
    update();
}

void BXTabBarItem::setBadgeValue(const QString &v)
{
    m_badgeValue = v;
    bool ok = false;
    const int n = v.toInt(&ok);
    // A non-numeric, zero or negative value such as "abc" or "0" makes both badge colours
    // transparent. The string itself stays set.
    if (!ok || n <= 0) {
        m_badgeBg = Qt::transparent;
        m_badgeText = Qt::transparent;
    } else {
        m_badgeBg = QColor(0xe8, 0x58, 0x49);
        m_badgeText = Qt::white;
        m_badgeFont = UIFont::systemFont(11);
    }
    update();
}

void BXTabBarItem::setFinishedSelectedImage(const QPixmap &selected, const QPixmap &unselected)
{
    // A null argument leaves that image as it is, so either image can be replaced alone.
    if (!selected.isNull() && selected.cacheKey() != m_selectedImage.cacheKey())
        m_selectedImage = selected;
    if (!unselected.isNull() && unselected.cacheKey() != m_unselectedImage.cacheKey())
        m_unselectedImage = unselected;
    update();
}

void BXTabBarItem::setBackgroundSelectedImage(const QPixmap &selected, const QPixmap &unselected)
{
    if (!selected.isNull())
        m_selectedBg = selected;
    if (!unselected.isNull())
        m_unselectedBg = unselected;
    update();
}

void BXTabBarItem::setSelected(bool on)
{
    // Only a real change repaints.
    if (m_selected == on)
        return;
    m_selected = on;
    update();
}

// The desktop's CJK font has a taller line than the phone's: where the phone's
// numbers would cut the title off, image and title move up (the image shrinks when
// even that is not enough), and "发文" keeps a point of air under its circle.
void BXTabBarItem::fitTitle(Drawn &d, double w, double h, bool middle, double visibleH)
{
    // The 1.5-point gap under the image applies only to the middle item.
    const double air = middle ? 1.5 : 0;
    if (d.title.top() < d.image.bottom() + air)
        d.title.moveTop(d.image.bottom() + air);
    // The lowest the title may reach: the item's shown part, and for the round middle
    // item the circle its corners must stay inside.
    double limit = visibleH > 0 ? std::min(h, visibleH) : h;
    if (middle && w > 0 && d.title.width() < w) {
        const double k = d.title.width() / w;
        // The title's bottom corners must stay inside the circle. For w = h = 64 and a 24-wide
        // title, k is 0.375 and the limit is 32 + 32 × 0.927 ≈ 61.7.
        limit = std::min(limit, h / 2 + h / 2 * std::sqrt(1 - k * k));
    }
    h = limit;
    double over = d.title.bottom() - h;
    if (over <= 0)
        return;
    // Both rects move up by the overflow, but the image top never goes above 0. For example, an
    // overflow of 5 with the image top at 3 moves them up 3 and leaves 2.
    const double up = std::min(over, std::max(0.0, d.image.top()));
    d.image.translate(0, -up);
    d.title.translate(0, -up);
    over -= up;
    if (over <= 0)
        return;
    // Shrink the image from below, keeping its shape and centre line.
    const double top = std::max(0.0, d.image.top());
    // The new image height leaves room for the title and the gap below it. The ratio keeps the
    // width in proportion.
    const double newH = std::max(0.0, std::min(d.image.height(), h - d.title.height() - air - top));
    const double ratio = d.image.height() > 0 ? newH / d.image.height() : 0;
    const double newW = d.image.width() * ratio;
    d.image = QRectF(d.image.center().x() - newW / 2, top, newW, newH);
    // The title goes right under the shrunken image, but never lower than h minus its own height.
    d.title.moveTop(std::min(d.image.bottom() + air, h - d.title.height()));
    Q_UNUSED(w);
}

BXTabBarItem::Drawn BXTabBarItem::layoutFor(double w, double h, double s, double visibleH) const
{
    const Metrics m = metricsFor(s);
    Drawn d;
    const QPixmap image = m_selected ? m_selectedImage : m_unselectedImage;
    const QSizeF own = pointSize(image);
    // The shrink comes off both sides. A 30×30 image at height 568 becomes 27×27, and no image
    // gives 0×0.
    const double dw = own.isEmpty() ? 0 : own.width() - m.shrink;
    const double dh = own.isEmpty() ? 0 : own.height() - m.shrink;
    d.fontSize = m.font;
    d.titleColor = m_selected ? QColor(0xdb, 0x00, 0x00) : QColor(0x6f, 0x6f, 0x6f);
    const bool middle = m_title == kPublishTitle;
    double tw = 0, th = 0;
    if (!m_title.isEmpty()) {
        const QRectF r = QFontMetricsF(UIFont::systemFont(m.font))
                             .boundingRect(QRectF(0, 0, w, 20), Qt::TextWordWrap, m_title);
        tw = r.width();
        th = std::min(r.height(), 20.0);
    }
    // This is the top of the image-plus-title block, centred. For h 49, dh 27 and th 14 it is
    // rnd(4) = 4.
    const double t = rnd((h - dh - th) / 2);
    const double x = rnd(w / 2 - dw / 2) + m_imageOffset.x();
    if (middle)
        d.image = QRectF(x, rnd(h / 2 - dh / 2) + m_imageOffset.y() - m.lift * s / 568.0, dw, dh);
    else
        d.image = QRectF(x, t + m_imageOffset.y(), dw, dh);
    double ty = t + dh + m_titleOffset.y() + m.gap + m.nudge;
    if (middle)
        ty -= m.titleLift;
    d.title = QRectF(rnd(w / 2 - tw / 2) + m_titleOffset.x(), ty, tw, th);
    d.titleShown = !m_title.isEmpty() && (!middle || m.middleTitle);
    if (d.titleShown)
        fitTitle(d, w, h, middle, visibleH);

    if (!m_badgeValue.isEmpty()) {
        const double iw = own.width();
        // A value of 100 or more gets a fixed 20×12 image badge. Smaller values get a text badge
        // padded by 4, never narrower than it is tall.
        if (m_badgeValue.toInt() >= 100) {
            d.badgeImage = true;
            d.badgeVisible = true;
            d.badge = QRectF(rnd(w / 2 + iw / 2 * 0.9) + m_badgeOffset.x() - 8, m_badgeOffset.y() + 3, 20, 12);
        } else {
            const QRectF r = QFontMetricsF(m_badgeFont).boundingRect(QRectF(0, 0, w, 20), Qt::TextWordWrap, m_badgeValue);
            double bw = r.width();
            const double bh = r.height();
            if (bw < bh)
                bw = bh;
            d.badge = QRectF(rnd(w / 2 + iw / 2 * 0.9) + m_badgeOffset.x() - 7, m_badgeOffset.y() + 2, bw + 4, bh + 4);
            // The text badge counts as visible if either its disc colour or its text colour is not
            // fully transparent.
            d.badgeVisible = m_badgeBg.alpha() > 0 || m_badgeText.alpha() > 0;
        }
    }
    return d;
}

double BXTabBarItem::visibleHeight() const
{
    // The part above the bottom of what holds the bar (the window's bottom edge).
    const QWidget *p = parentWidget();
    // Only the part above the parent's bottom edge counts. A 64-tall item at y 560 in a 600-tall
    // parent shows 40.
    return p ? std::min(double(height()), double(p->height() - y())) : double(height());
}

void BXTabBarItem::paintEvent(QPaintEvent *)
{
    const double w = width(), h = height(), s = UI::screenHeight();
    m_drawn = layoutFor(w, h, s, visibleHeight());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.save();
    if (!m_selected && !m_unselectedBg.isNull())
        p.drawPixmap(rect(), m_unselectedBg);
    const QPixmap image = m_selected ? m_selectedImage : m_unselectedImage;
    if (!image.isNull() && !m_drawn.image.isEmpty())
        p.drawPixmap(m_drawn.image, image, QRectF(image.rect()));
    if (m_drawn.titleShown) {
        p.setPen(m_drawn.titleColor);
        p.setFont(UIFont::systemFont(m_drawn.fontSize));
        p.drawText(m_drawn.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
    }
    if (!m_badgeValue.isEmpty()) {
        if (m_drawn.badgeImage) {
            const QPixmap full = UIImage::named(QStringLiteral("icon_shopcart_99.png"));
            p.drawPixmap(m_drawn.badge, full, QRectF(full.rect()));
        } else {
            // A disc colour takes priority over the badge background image.
            if (m_badgeBg.alpha() > 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_badgeBg);
                p.drawEllipse(m_drawn.badge);
            } else if (!m_badgeImage.isNull()) {
                p.drawPixmap(m_drawn.badge, m_badgeImage, QRectF(m_badgeImage.rect()));
            }
            // Two-character values move their text 0.1 points left.
            const double shift = m_badgeValue.size() == 2 ? 0.1 : 0;
            const QRectF text(m_drawn.badge.x() + 2 - shift, m_drawn.badge.y() + 2, m_drawn.badge.width() - 4,
                              m_drawn.badge.height() - 4);
            p.setPen(m_badgeText);
            p.setFont(m_badgeFont);
            p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, m_badgeValue);
        }
    }
    p.restore();
}

void BXTabBarItem::mousePressEvent(QMouseEvent *e)
{
    // Only the left button selects. Other buttons go to the base handler.
    if (e->button() == Qt::LeftButton) {
        e->accept();
        Q_EMIT touchDown();
        return;
    }
    QWidget::mousePressEvent(e);
}
