/*
 * Shows one image in a child view whose frame is computed from a zoom factor and a pan offset, and
 * turns mouse, wheel and pinch input into those two values. placeImage is where the pan is clamped
 * and the frame is set, and every zoom change and drag goes through it. Single and double clicks
 * share the release handler through a scheduled ticket and the m_afterDouble flag. Wheel and pinch
 * zooming both end in scrollViewDidEndZooming, which settles the zoom into 1 to 2.
 */
#include "Source/Views/Widgets/MyScrollView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImageCache.h"

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QWheelEvent>

MyScrollView::MyScrollView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    setObjectName(QStringLiteral("MyScrollView"));
    m_imageView = new UIImageView(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setFrame(QRectF(0, 0, frame.width(), frame.height()));
    grabGesture(Qt::PinchGesture);
}

MyScrollView::~MyScrollView()
{
    m_delegate = nullptr;
}

void MyScrollView::setScr_delegate(ImageScrollViewDelegate *d)
{
    m_delegate = d;
    // A QObject delegate is tracked by a QPointer, so scr_delegate returns null once it is
    // destroyed; any other delegate is returned as it was set.
    m_delegateGuard = dynamic_cast<QObject *>(d);
    m_delegateIsObject = m_delegateGuard != nullptr;
}

ImageScrollViewDelegate *MyScrollView::scr_delegate() const
{
    if (m_delegateIsObject && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

void MyScrollView::setImagepath(const QString &url)
{
    m_imagePath = url;
    // Zoomed in, the picture needs its own pixels.
    UIImageCache::shared().setImage(m_imageView, url, QPixmap(), UIImageCache::Decode::Whole);
}

void MyScrollView::layoutSubviews()
{
    placeImage();
}

void MyScrollView::placeImage()
{
    const QSizeF base = size();
    const QSizeF zoomed = base * m_zoom;
    // The picture may be moved only as far as its zoomed size allows.
    const double maxX = std::max(0.0, (zoomed.width() - base.width()) / 2);
    const double maxY = std::max(0.0, (zoomed.height() - base.height()) / 2);
    m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
    m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
    const QPointF topLeft((base.width() - zoomed.width()) / 2 + m_pan.x(),
                          (base.height() - zoomed.height()) / 2 + m_pan.y());
    m_imageView->setFrame(QRectF(topLeft, zoomed));
}

void MyScrollView::setZoomScale(double scale)
{
    // The 0.05 floor keeps the zoomed size positive.
    m_zoom = std::max(0.05, scale);
    placeImage();
}

void MyScrollView::setZoomScale(double scale, bool animated)
{
    const double from = m_zoom;
    if (!animated) {
        setZoomScale(scale);
        return;
    }
    // Steps from the zoom captured at the start; the completion sets the exact target.
    UI::animate(this, 0.3, [this, from, scale](double t) { setZoomScale(from + (scale - from) * t); },
                [this, scale] { setZoomScale(scale); });
}

void MyScrollView::fun1()
{
    if (ImageScrollViewDelegate *d = scr_delegate())
        d->tapImageViewTappedObject(this);
}

void MyScrollView::fun2()
{
    // Only an exact 1.0 zooms in; any other zoom returns to 1.
    setZoomScale(m_zoom == 1.0 ? 2.0 : 1.0, true);
}

void MyScrollView::scrollViewDidEndZooming(double atScale)
{
    const double settled = std::clamp(atScale, minimumZoomScale(), maximumZoomScale());
    // Animates only when clamping changed something: a pinch ending at 2.4 eases back to 2.
    if (settled != m_zoom || settled != atScale)
        setZoomScale(settled, true);
}

void MyScrollView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_dragged = false;
    m_pressPos = e->position();
    m_pressPan = m_pan;
    e->accept();
}

void MyScrollView::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF d = e->position() - m_pressPos;
    // Movement under 6 points counts as a tap. A drag pans relative to the pan at the press.
    if (!m_dragged && d.manhattanLength() < 6)
        return;
    m_dragged = true;
    m_pan = m_pressPan + d;
    placeImage();
}

void MyScrollView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The release that follows a double click is swallowed, so it does not schedule a single tap.
    if (m_afterDouble) {
        m_afterDouble = false;
        return;
    }
    if (m_dragged)
        return;
    // The single tap waits until a double tap can no longer come.
    if (m_singleTapTicket)
        Scheduler::instance().cancel(m_singleTapTicket);
    // doubleClickInterval is in milliseconds; the scheduler takes seconds.
    m_singleTapTicket = Scheduler::instance().after(QApplication::doubleClickInterval() / 1000.0, this, [this] {
        m_singleTapTicket = 0;
        fun1();
    });
}

void MyScrollView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (m_singleTapTicket) {
        Scheduler::instance().cancel(m_singleTapTicket);
        m_singleTapTicket = 0;
    }
    m_afterDouble = true;
    fun2();
}

void MyScrollView::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        // An ignored wheel event goes on to the parent, so plain scrolling still reaches it.
        e->ignore();
        return;
    }
    // Like a pinch: zoom freely, then settle once the wheel rests.
    const double steps = e->angleDelta().y() / 120.0;
    // One notch (120) multiplies the zoom by 1.1, and two notches by 1.21.
    setZoomScale(m_zoom * std::pow(1.1, steps));
    if (m_settleTicket)
        Scheduler::instance().cancel(m_settleTicket);
    // Each notch restarts the 0.2 s wait, so the zoom settles only once the wheel has rested.
    m_settleTicket = Scheduler::instance().after(0.2, this, [this] {
        m_settleTicket = 0;
        scrollViewDidEndZooming(m_zoom);
    });
    e->accept();
}

bool MyScrollView::event(QEvent *e)
{
    if (e->type() == QEvent::Gesture) {
        auto *ge = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(ge->gesture(Qt::PinchGesture))) {
            // scaleFactor is the change since the last update, so it multiplies the current zoom.
            setZoomScale(m_zoom * pinch->scaleFactor());
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                scrollViewDidEndZooming(m_zoom);
            return true;
        }
    }
    return UIView::event(e);
}
