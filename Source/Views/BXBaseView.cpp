/*
 * A root view that covers everything below the top 64 points with a white reload view whenever the
 * reachability hook reports a status other than 1 or 2. getReachabilityStatus() is the one place
 * that decides, and layout and both load results call it; a tap on the reload view runs retry(),
 * which animates the image and restores the waiting text five seconds later.
 */
#include "Source/Views/BXBaseView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Source/Views/BXShellHooks.h"

BXBaseView::BXBaseView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    auto *reload = new UIView(this);
    reload->setObjectName(QStringLiteral("reloadView"));
    reload->setBackgroundColor(Qt::white);
    new UITapGestureRecognizer(reload, [this](UITapGestureRecognizer *) { retry(); });
    auto *iv = new UIImageView(reload);
    iv->setObjectName(QStringLiteral("reloadImageView"));
    iv->setImage(UIImage::named(QStringLiteral("reloadError.png")));
    iv->show();
    auto *label = new UILabel(reload);
    label->setObjectName(QStringLiteral("reloadLabel"));
    label->setTextColor(QColor(0xaa, 0xaa, 0xaa));
    label->setFont(UIFont::boldSystemFont(16));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setText(waitingText());
    label->show();
    m_reloadView = reload;
    m_imageView = iv;
    m_label = label;
    // Starts hidden; the first layout decides from the real status.
    setDisplayNoInternetView(false);
}

void BXBaseView::setReloadText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_reloadText = text;
    if (m_label)
        m_label->setText(text);
}

void BXBaseView::setDisplayNoInternetView(bool on)
{
    m_display = on;
    if (!m_reloadView)
        return;
    // Raised so it covers siblings added later; when hidden it also stops taking touches.
    if (on) {
        m_reloadView->raise();
        m_reloadView->show();
        UI::setUserInteractionEnabled(m_reloadView, true);
    } else {
        m_reloadView->hide();
        UI::setUserInteractionEnabled(m_reloadView, false);
    }
}

int BXBaseView::getReachabilityStatus()
{
    const int status = BXShellHooks::currentReachabilityStatus();
    setDisplayNoInternetView(status != 1 && status != 2);
    return status;
}

void BXBaseView::layoutSubviews()
{
    if (m_reloadView) {
        const QRectF r(0, 64, UI::screenWidth(), UI::screenHeight() - 64);
        UI::setFrame(m_reloadView, r);
        // On a 375×667 screen the reload view is 375×603, the image sits at (123.5, 205.5), 32
        // points above centre, and the label starts at y 341.5.
        const QRectF img((r.width() - 128) / 2, (r.height() - 128) / 2 - 32, 128, 128);
        UI::setFrame(m_imageView, img);
        UI::setFrame(m_label, QRectF(8, img.bottom() + 8, r.width() - 16, 40));
    }
    // Every layout pass re-checks reachability, so it also shows or hides the reload view.
    if (getReachabilityStatus() == 0)
        setBackgroundColor(Qt::white);
}

void BXBaseView::animationWithImageCount(int count)
{
    if (!m_imageView || m_imageView->isAnimating())
        return;
    // Frames given through setReloadImages() are used first; otherwise numbered frames 1..count
    // are loaded, skipping any that do not exist.
    QList<QPixmap> frames = m_reloadImages;
    if (frames.isEmpty()) {
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("bexoAcIndicatoranimation_%1.png").arg(i);
            if (UIImage::exists(name))
                frames.append(UIImage::named(name));
        }
    }
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_imageView->setAnimationImages(frames);
    m_imageView->setAnimationRepeatCount(0);
    // 0.05 s per frame, so 17 frames take 0.85 s.
    m_imageView->setAnimationDuration(count * 0.05);
    m_imageView->startAnimating();
}

void BXBaseView::retry()
{
    if (m_label)
        m_label->setText(retryingText());
    animationWithImageCount(17);
    // With a nonzero status the request hook runs again and the animation stops at once; otherwise
    // it keeps running until the timer below.
    if (getReachabilityStatus() != 0) {
        BXShellHooks::runRequestHttpSwitchMain();
        if (m_imageView)
            m_imageView->stopAnimating();
    }
    // After five seconds the animation stops and the label returns to the waiting text, whichever
    // branch ran.
    Scheduler::instance().after(5.0, this, [this] {
        if (m_imageView)
            m_imageView->stopAnimating();
        if (m_label)
            m_label->setText(waitingText());
    });
}

void BXBaseView::dataLoadingFailed() { getReachabilityStatus(); }

void BXBaseView::dataLoadingComplete()
{
    if (getReachabilityStatus() != 0)
        setDisplayNoInternetView(false);
}
