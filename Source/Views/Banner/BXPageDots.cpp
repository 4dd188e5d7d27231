/*
 * Draws a row of page dots for the banner's pager: one dot per page, the current one in its own
 * color, centred in the widget. Every setter clamps its input and asks for a repaint. paintEvent
 * and the pager's turn both use picture(), which redraws its pixmap only when the page count, the
 * current page, either color, the size or the pixel ratio changes. Nothing is drawn while the
 * widget is hidden, has no pages, or has one page and is set to hide single pages.
 */
#include "Source/Views/Banner/BXPageDots.h"

#include <QPainter>

namespace {
// A dot is 7 pixels across, and each page takes 16 pixels of the row.
constexpr int kDot = 7;
constexpr int kPitch = 16;
}

BXPageDots::BXPageDots(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void BXPageDots::setNumberOfPages(int n)
{
    m_pages = std::max(0, n);
    // Keeps the current page in range: shrinking to 2 pages moves page 4 to 1, and 0 pages gives
    // 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    update();
}

void BXPageDots::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void BXPageDots::setHidesForSinglePage(bool on)
{
    m_hidesForSingle = on;
    update();
}

void BXPageDots::setCurrentPageIndicatorTintColor(const QColor &c)
{
    m_currentColor = c;
    update();
}

void BXPageDots::setPageIndicatorTintColor(const QColor &c)
{
    m_normalColor = c;
    update();
}

QSize BXPageDots::sizeForNumberOfPages(int n)
{
    // Always 30 high; 5 pages need 80 wide, and 0 pages need no width.
    return QSize(n > 0 ? n * kPitch : 0, 30);
}

bool BXPageDots::showsDots() const
{
    return !isHidden() && m_pages > 0 && !(m_hidesForSingle && m_pages == 1);
}

void BXPageDots::paintEvent(QPaintEvent *)
{
    const QPixmap drawn = picture();
    if (drawn.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, drawn);
}

QPixmap BXPageDots::picture()
{
    if (!showsDots())
        return QPixmap();
    const qreal dpr = devicePixelRatioF();
    const auto state = std::make_tuple(m_pages, m_current, m_currentColor.rgba(), m_normalColor.rgba(), size(), dpr);
    if (m_drawnFor != state || m_drawn.isNull()) {
        // The pixmap is sized in device pixels and is never smaller than 1x1.
        m_drawn = QPixmap((QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1)));
        m_drawn.setDevicePixelRatio(dpr);
        m_drawn.fill(Qt::transparent);
        QPainter p(&m_drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int total = m_pages * kPitch;
        // Centres the row and each dot within its 16-pixel pitch. At width 80 with 5 pages the
        // first dot starts at 4.5, the next at 20.5, and y is (30 - 7) / 2 = 11.5.
        const double x0 = (width() - total) / 2.0 + (kPitch - kDot) / 2.0;
        const double y = (height() - kDot) / 2.0;
        for (int i = 0; i < m_pages; ++i) {
            p.setBrush(i == m_current ? m_currentColor : m_normalColor);
            p.drawEllipse(QRectF(x0 + i * kPitch, y, kDot, kDot));
        }
        m_drawnFor = state;
    }
    return m_drawn;
}
