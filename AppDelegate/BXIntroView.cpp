#include "AppDelegate/BXIntroView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"

#include <QKeyEvent>
#include <QMouseEvent>

BXIntroView::BXIntroView(const QStringList &imageNames, QWidget *parent)
    : UIView(parent)
{
    setObjectName(QStringLiteral("introView"));
    setBackgroundColor(Qt::white);
    setFocusPolicy(Qt::StrongFocus);
    m_names = imageNames;
    for (const QString &name : imageNames) {
        // Pictures are drawn when their page shows (see setCurrentPage).
        auto *page = new UIImageView(this);
        page->setContentMode(UIViewContentMode::ScaleAspectFill);
        page->setObjectName(QStringLiteral("introPage_") + name);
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
    // Only the page on screen holds its picture, made at the pixels it is shown at:
    // full-window pictures are large.
    const QSize pixels = (QSizeF(bounds().size()) * devicePixelRatioF()).toSize();
    for (int i = 0; i < m_pages.size(); ++i) {
        UIImageView *page = m_pages[i];
        if (i == m_current && !m_closed && !pixels.isEmpty()) {
            if (page->image().isNull() || m_pictureSize != pixels)
                page->setImage(UIImage::named(m_names.value(i), pixels, Qt::KeepAspectRatioByExpanding));
        } else {
            page->setImage(QPixmap());
        }
        page->setVisible(i == m_current);
    }
    m_pictureSize = pixels;
}

void BXIntroView::releasePictures()
{
    for (UIImageView *page : std::as_const(m_pages))
        page->setImage(QPixmap());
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
            self->releasePictures();
            UI::removeFromSuperview(self);
            Q_EMIT self->closed();
        });
}

void BXIntroView::layoutSubviews()
{
    const QRectF b = bounds();
    for (UIImageView *page : m_pages)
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
    if (e->key() == Qt::Key_Right)
        nextPage();
    else if (e->key() == Qt::Key_Left)
        setCurrentPage(m_current - 1);
    else
        UIView::keyPressEvent(e);
}
