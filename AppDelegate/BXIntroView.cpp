#include "AppDelegate/BXIntroView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {
// The resource a vector picture of that name is read from, or nothing.
QString vectorPathOf(const QString &name)
{
    if (!UIImage::exists(name)) // also makes the resources known
        return {};
    QString path = name;
    if (!name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1String(":/")))
        path = QStringLiteral(":/images/") + name;
    if (!path.endsWith(QLatin1String(".svg")))
        path += QLatin1String(".svg");
    return QFile::exists(path) ? path : QString();
}
}

BXIntroPage::BXIntroPage(const QString &name, QWidget *parent)
    : UIView(parent)
    , m_name(name)
    , m_vectorPath(vectorPathOf(name))
{
    setObjectName(QStringLiteral("introPage_") + name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BXIntroPage::setShown(bool shown)
{
    m_shown = shown;
    setVisible(shown);
    if (!shown) {
        m_drawing = QPicture();
        m_drawingSize = QSizeF();
        m_pixmap = QPixmap();
        return;
    }
    if (!m_vectorPath.isEmpty() && m_drawing.isNull()) {
        // Recorded once: the text comes out as outlines, so a repaint (whatever changes under
        // the page asks for one) reads neither the document nor the font again.
        QSvgRenderer svg(m_vectorPath);
        if (svg.isValid()) {
            m_drawingSize = svg.viewBoxF().size();
            QPainter rec(&m_drawing);
            svg.render(&rec, QRectF(QPointF(), m_drawingSize));
        }
    }
    if (!m_drawing.isNull())
        update();
    else
        makePixmap();
}

bool BXIntroPage::holdsPicture() const { return !m_drawing.isNull() || !m_pixmap.isNull(); }

void BXIntroPage::makePixmap()
{
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (!m_shown || pixels.isEmpty() || (!m_pixmap.isNull() && m_pixmap.size() == pixels))
        return;
    m_pixmap = UIImage::named(m_name, pixels, Qt::KeepAspectRatioByExpanding);
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void BXIntroPage::resizeEvent(QResizeEvent *e)
{
    UIView::resizeEvent(e);
    if (m_shown && m_drawing.isNull())
        makePixmap();
}

void BXIntroPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setClipRect(rect());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filling the page: centred, cut at the sides that stick out.
    auto filled = [this](QSizeF own) {
        QRectF target(QPointF(), own.isEmpty() ? QSizeF(size()) : own.scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding));
        target.moveCenter(QRectF(rect()).center());
        return target;
    };
    if (!m_drawing.isNull() && !m_drawingSize.isEmpty()) {
        const QRectF target = filled(m_drawingSize);
        p.translate(target.topLeft());
        p.scale(target.width() / m_drawingSize.width(), target.height() / m_drawingSize.height());
        p.drawPicture(QPointF(), m_drawing);
    } else if (!m_pixmap.isNull())
        p.drawPixmap(filled(m_pixmap.deviceIndependentSize()), m_pixmap, QRectF(m_pixmap.rect()));
}

BXIntroView::BXIntroView(const QStringList &imageNames, QWidget *parent)
    : UIView(parent)
{
    setObjectName(QStringLiteral("introView"));
    setBackgroundColor(Qt::white);
    // It covers the window: what lies under it is not drawn until it fades (the fade's
    // opacity effect makes it see-through again).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    for (const QString &name : imageNames) {
        // Pictures are drawn when their page shows (see setCurrentPage).
        auto *page = new BXIntroPage(name, this);
        m_pages << page;
        addSubview(page);
    }
    if (!m_pages.isEmpty()) {
        auto *button = new UIButton(m_pages.last());
        button->setObjectName(QStringLiteral("introDone"));
        button->setExclusiveTouch(true);
        button->addAction([this] { Q_EMIT lastPageTapped(); });
        m_lastButton = button;
        UI::addSubview(m_pages.last(), button);
    }
    setCurrentPage(0);
}

void BXIntroView::setCurrentPage(int index)
{
    if (m_pages.isEmpty())
        return;
    m_current = qBound(0, index, int(m_pages.size()) - 1);
    layoutSubviews();
}

void BXIntroView::showPictures()
{
    // Only the page on screen holds its picture: full-window pictures are large.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setShown(i == m_current && !m_closed && !size().isEmpty());
}

int BXIntroView::pagesHoldingPictures() const
{
    int n = 0;
    for (const BXIntroPage *page : m_pages)
        n += page->holdsPicture() ? 1 : 0;
    return n;
}

void BXIntroView::nextPage()
{
    if (m_current + 1 < m_pages.size()) {
        setCurrentPage(m_current + 1);
    } else if (!m_finished) {
        m_finished = true;
        Q_EMIT swipedPastEnd();
    }
}

void BXIntroView::fadeOut(double seconds)
{
    QPointer<BXIntroView> self(this);
    UI::animate(
        this, seconds, [self](double t) { if (self) UI::setAlpha(self, 1.0 - t); },
        [self] {
            if (!self)
                return;
            // Closed: its picture goes now, not whenever the view itself is deleted.
            self->m_closed = true;
            self->showPictures();
            UI::removeFromSuperview(self);
            Q_EMIT self->closed();
        });
}

void BXIntroView::layoutSubviews()
{
    const QRectF b = bounds();
    for (BXIntroPage *page : std::as_const(m_pages))
        page->setFrame(QRectF(0, 0, b.width(), b.height()));
    if (m_lastButton)
        m_lastButton->setFrame(QRectF(0, 0, b.width(), b.height()));
    showPictures();
}

void BXIntroView::mousePressEvent(QMouseEvent *e)
{
    m_pressX = e->position().x();
    e->accept();
}

void BXIntroView::mouseReleaseEvent(QMouseEvent *e)
{
    const double dx = e->position().x() - m_pressX;
    // A drag turns pages like a swipe; a plain click on the desktop turns to the next one.
    if (dx > 40)
        setCurrentPage(m_current - 1);
    else
        nextPage();
    e->accept();
}

void BXIntroView::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter does what a click does: the next page, or on the last one its start button.
    if (enter && m_current + 1 == m_pages.size() && m_lastButton)
        m_lastButton->click();
    else if (e->key() == Qt::Key_Right || enter)
        nextPage();
    else if (e->key() == Qt::Key_Left)
        setCurrentPage(m_current - 1);
    else
        UIView::keyPressEvent(e);
}
