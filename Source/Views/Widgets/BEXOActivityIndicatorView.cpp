/*
 * Builds a fixed-size loading indicator from a shadow image, a logo image and a frame-animation
 * view placed at fixed points, and runs the frame animation. Both constructors go through build,
 * which sizes the frame from ownSize and derives m_offy from where the logo and shadow sit.
 * startDoAnimation first calls reset to put the logo and shadow back and hide the shadow, then
 * loads the sixteen frames and starts them. stopDoAnimation only stops the frames and clears the
 * running flag.
 */
#include "Source/Views/Widgets/BEXOActivityIndicatorView.h"

#include "Platform/UI/UIGeometry.h"
#include "Source/Views/Widgets/BXBundleImage.h"

BEXOActivityIndicatorView::BEXOActivityIndicatorView(QWidget *parent)
    : UIView(parent)
{
    build(QPointF(0, 0));
}

BEXOActivityIndicatorView::BEXOActivityIndicatorView(const QRectF &frame, QWidget *parent)
    : UIView(parent)
{
    build(frame.topLeft());
}

void BEXOActivityIndicatorView::build(const QPointF &origin)
{
    setObjectName(QStringLiteral("BEXOActivityIndicatorView"));
    setFrame(QRectF(origin, ownSize()));
    imageYinying_ = new UIImageView(BXBundleImage::pixmap(QStringLiteral("bexo_shadow"), QSize(50, 10)), this);
    imageYinying_->setObjectName(QStringLiteral("imageYinying_"));
    imageLogo_ = new UIImageView(BXBundleImage::pixmap(QStringLiteral("bexo_logo"), QSize(25, 25)), this);
    imageLogo_->setObjectName(QStringLiteral("imageLogo_"));
    imageAnimationView_ = new UIImageView(this);
    imageAnimationView_->setObjectName(QStringLiteral("imageAnimationView_"));
    // All three pieces are centred on x = 160 of the 320-wide view: 140 + 40/2, 135 + 50/2 and
    // about 148 + 25/2.
    imageAnimationView_->setFrame(QRectF(140, 5, 40, 40));
    imageAnimationView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    imageYinying_->setFrame(QRectF(135, 40, 50, 10));
    imageLogo_->setFrame(QRectF(148, 0, 25, 25));
    const QRectF logo = imageLogo_->frame();
    // The gap from the logo's bottom to the shadow's top, plus 3: 40 - 0 - 25 + 3 = 18.
    m_offy = imageYinying_->frame().y() - logo.y() - logo.height() + 3;
}

QStringList BEXOActivityIndicatorView::animationImageNames()
{
    QStringList names;
    for (int i = 1; i <= 16; ++i)
        names << QStringLiteral("bexoAcIndicatoranimation_%1.png").arg(i);
    return names;
}

void BEXOActivityIndicatorView::reset()
{
    m_yinyingAlpha = 0;
    // Uses the same frames as build, so a restart begins from the first layout.
    imageLogo_->setFrame(QRectF(148, 0, 25, 25));
    imageYinying_->setFrame(QRectF(135, 40, 50, 10));
    UI::setAlpha(imageYinying_, 0);
}

void BEXOActivityIndicatorView::startDoAnimation()
{
    reset();
    m_isrunning = true;
    QList<QPixmap> frames;
    for (const QString &name : animationImageNames())
        frames << BXBundleImage::pixmap(name, QSize(40, 40));
    // Stopping first lets a repeated start replace the frames of an animation already running.
    imageAnimationView_->stopAnimating();
    imageAnimationView_->setAnimationImages(frames);
    imageAnimationView_->setAnimationRepeatCount(0);
    // Each frame gets 0.05 s, so the sixteen names make a 0.8 s cycle.
    imageAnimationView_->setAnimationDuration(0.05 * frames.size());
    imageAnimationView_->startAnimating();
}

void BEXOActivityIndicatorView::stopDoAnimation()
{
    m_isrunning = false;
    imageAnimationView_->stopAnimating();
}
