/*
 * Builds and removes the layers of the launch surface: an animation layer tagged 1002 and a
 * network-error layer tagged 1001, each kept through a guarded pointer so removing it does nothing
 * once the layer is already gone. Installing the animation first removes the previous animation
 * layer. Adding the error layer removes nothing, so a second call stacks a new layer over the old
 * one, and only the newest can then be removed through RemoveHttpErrorImage.
 */
#include "AppDelegate/BXStartupOverlay.h"

#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"

BXStartupOverlay::BXStartupOverlay(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    setObjectName(QStringLiteral("launchView"));
}

UIImageView *BXStartupOverlay::InstallDefaultAnimationImages(const QList<QPixmap> &frames)
{
    // Only one animation layer is remembered, so the old one goes before m_animationLayer is
    // overwritten.
    RemoveDefaultImage();
    // The layer spans the screen's size, not the overlay's own bounds.
    const double sw = UI::screenWidth(), sh = UI::screenHeight();
    auto *layer = new UIView(QRectF(0, 0, sw, sh), this);
    layer->setTag(1002);
    layer->setBackgroundColor(Qt::white);
    addSubview(layer);
    auto *image = new UIImageView(layer);
    // A screen-wide square 80 down: on a 375-wide screen it is 375 × 375 at y 80.
    image->setFrame(QRectF(0, 80, sw, sw));
    // The last frame is also the still image, so it stays after the single run; with no frames no
    // still image is set.
    if (!frames.isEmpty())
        image->setImage(frames.last());
    image->setAnimationImages(frames);
    image->setAnimationRepeatCount(1);
    // Each frame gets 0.05 seconds, so 20 frames run for one second.
    image->setAnimationDuration(frames.size() * 0.05);
    layer->addSubview(image);
    m_animationLayer = layer;
    return image;
}

void BXStartupOverlay::RemoveDefaultImage()
{
    if (m_animationLayer)
        UI::removeFromSuperview(m_animationLayer);
}

void BXStartupOverlay::RemoveNullListView()
{
    // Found by its tag rather than a kept pointer; nothing happens if no view carries tag 1003.
    if (QWidget *w = viewWithTag(1003))
        UI::removeFromSuperview(w);
}

void BXStartupOverlay::RemoveHttpErrorImage()
{
    if (m_errorLayer)
        UI::removeFromSuperview(m_errorLayer);
}

void BXStartupOverlay::addHttpErrorImage(const QString &text, std::function<void()> action)
{
    const QRectF b = bounds();
    auto *layer = new UIView(QRectF(0, 0, b.width(), b.height()), this);
    layer->setTag(1001);
    layer->setObjectName(QStringLiteral("httpErrorLayer"));
    addSubview(layer);
    const QPixmap logo = UIImage::named(QStringLiteral("icon_jiazai_logo"));
    // Logical size is the pixel size over the device pixel ratio: a 200 × 200 pixel image at ratio
    // 2 takes 100 × 100.
    const QSizeF ls = QSizeF(logo.size()) / logo.devicePixelRatio();
    auto *image = new UIImageView(logo, layer);
    // Centred across and lifted 60 above the vertical centre.
    image->setFrame(QRectF((b.width() - ls.width()) / 2, (b.height() - ls.height()) / 2 - 60, ls.width(), ls.height()));
    layer->addSubview(image);
    // The text row is full width and starts 27 below the logo.
    auto *label = new UILabel(QRectF(0, image->frame().bottom() + 27, b.width(), 30), layer);
    label->setObjectName(QStringLiteral("httpErrorText"));
    label->setFont(UIFont::systemFont(14));
    label->setTextColor(QColor(0xb5, 0xb5, 0xb5));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setText(text);
    layer->addSubview(label);
    const QPixmap bg = UIImage::named(QStringLiteral("btn_new_request"));
    // For a placeholder image the button falls back to 120 × 36 and gets no background image.
    const QSizeF bs = UIImage::isPlaceholder(bg) ? QSizeF(120, 36) : QSizeF(bg.size()) / bg.devicePixelRatio();
    auto *button = new UIButton(layer);
    button->setObjectName(QStringLiteral("reloadButton"));
    // Placed 50 below the label's top, that is 20 below the bottom of its 30-high row.
    button->setFrame(QRectF((b.width() - bs.width()) / 2, UI::frame(label).y() + 50, bs.width(), bs.height()));
    if (!UIImage::isPlaceholder(bg)) {
        button->setBackgroundImage(bg, UIButton::Normal);
        button->setBackgroundImage(bg, UIButton::Highlighted);
    }
    button->setTitle(QStringLiteral("重新载入"));
    button->setTitleColor(QColor(0x0c, 0x83, 0xd4));
    button->setTitleFont(UIFont::systemFont(15));
    // An empty action leaves the button with no handler.
    if (action)
        button->addAction(std::move(action));
    layer->addSubview(button);
    m_errorLayer = layer;
}
