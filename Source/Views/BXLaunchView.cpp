#include "Source/Views/BXLaunchView.h"

#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/UIcolortool.h"

BXLaunchView::BXLaunchView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
}

BXLaunchView::BXLaunchView(const QRectF &frame, int launchType, QWidget *parent)
    : UIView(frame, parent)
    , m_type(launchType)
{
}

void BXLaunchView::removeLayer(int tag)
{
    // Only direct layers: a tag deeper down belongs to someone else.
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && UI::tag(w) == tag) {
            UI::removeFromSuperview(w);
            return;
        }
    }
}

void BXLaunchView::RemoveDefaultImage() { removeLayer(DefaultImageTag); }
void BXLaunchView::RemoveNullListView() { removeLayer(NullListTag); }
void BXLaunchView::RemoveHttpErrorImage() { removeLayer(HttpErrorTag); }

UIImageView *BXLaunchView::InstallDefaultAnimationImages(const QList<QPixmap> &frames)
{
    const double sw = UI::screenWidth(), sh = UI::screenHeight();
    auto *layer = new UIView(QRectF(0, 0, sw, sh), this);
    layer->setObjectName(QStringLiteral("launchAnimationLayer"));
    layer->setTag(DefaultImageTag);
    layer->setBackgroundColor(Qt::white);
    auto *anim = new UIImageView(layer);
    anim->setObjectName(QStringLiteral("launchAnimation"));
    UI::setFrame(anim, QRectF(0, 80, sw, sw));
    if (!frames.isEmpty())
        anim->setImage(frames.last());
    anim->setAnimationImages(frames);
    anim->setAnimationRepeatCount(1);
    anim->setAnimationDuration(frames.size() * 0.05);
    anim->show();
    const double m = sw / 320.0 * 60.0;
    const double w = sw - 2 * m;
    const double h = w * 0.05071315;
    auto *bottom = new UIImageView(UIImage::named(QStringLiteral("Launch_Donw_Image.png")), layer);
    bottom->setObjectName(QStringLiteral("launchBottomImage"));
    UI::setFrame(bottom, QRectF(m, sh - 3 * h, w, h));
    bottom->show();
    layer->show();
    return anim;
}

void BXLaunchView::InstallDefaultImage(const QPixmap &image)
{
    const QRectF screen(0, 0, UI::screenWidth(), UI::screenHeight());
    auto *layer = new UIView(screen, this);
    layer->setTag(DefaultImageTag);
    auto *iv = new UIImageView(layer);
    iv->setImage(image);
    UI::setFrame(iv, screen);
    iv->show();
    layer->show();
}

void BXLaunchView::addNullListView(const QPixmap &image, const QString &text)
{
    const QRectF b = bounds();
    auto *layer = new UIView(QRectF(0, 0, b.width(), b.height()), this);
    layer->setObjectName(QStringLiteral("nullListLayer"));
    layer->setTag(NullListTag);
    layer->setBackgroundColor(Qt::white);
    auto *label = new UILabel(layer);
    label->setObjectName(QStringLiteral("nullListLabel"));
    if (!image.isNull()) {
        auto *iv = new UIImageView(image, layer);
        iv->setObjectName(QStringLiteral("nullListImage"));
        const double iy = (b.height() - image.height()) / 2.0 - 64;
        UI::setFrame(iv, QRectF((b.width() - image.width()) / 2.0, iy, image.width(), image.height()));
        iv->show();
        UI::setFrame(label, QRectF(0, iy + image.height() + 10, b.width(), 30));
    } else {
        UI::setFrame(label, QRectF(0, b.height() / 2 - 64, b.width(), 30));
    }
    label->setFont(UIFont::systemFont(14));
    label->setTextColor(BXColorUtil::colorWithHexString(QStringLiteral("b6b6b6")));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setText(text);
    label->show();
    layer->show();
}

UIButton *BXLaunchView::buildHttpError(const QString &text)
{
    const QRectF b = bounds();
    auto *layer = new UIView(QRectF(0, 0, b.width(), b.height()), this);
    layer->setObjectName(QStringLiteral("httpErrorLayer"));
    layer->setTag(HttpErrorTag);
    const QPixmap logo = UIImage::named(QStringLiteral("icon_jiazai_logo"));
    auto *iv = new UIImageView(logo, layer);
    iv->setObjectName(QStringLiteral("httpErrorImage"));
    const double iy = (b.height() - logo.height()) / 2.0 - 60;
    UI::setFrame(iv, QRectF((b.width() - logo.width()) / 2.0, iy, logo.width(), logo.height()));
    iv->show();
    auto *label = new UILabel(QRectF(0, iy + logo.height() + 27, b.width(), 30), layer);
    label->setObjectName(QStringLiteral("httpErrorLabel"));
    label->setFont(UIFont::systemFont(14));
    label->setTextColor(BXColorUtil::colorWithHexString(QStringLiteral("b5b5b5")));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setText(text);
    label->show();
    const QPixmap bg = UIImage::named(QStringLiteral("btn_new_request"));
    auto *button = new UIButton(layer);
    button->setObjectName(QStringLiteral("reloadButton"));
    button->setBackgroundImage(bg, UIButton::Normal);
    button->setBackgroundImage(bg, UIButton::Highlighted);
    button->setFrame(QRectF((b.width() - bg.width()) / 2.0, UI::frame(label).y() + 50, bg.width(), bg.height()));
    button->setTitle(QStringLiteral("重新载入"));
    button->setTitleColor(BXColorUtil::colorWithHexString(QStringLiteral("0c83d4")));
    button->setTitleFont(UIFont::systemFont(15));
    button->show();
    layer->show();
    return button;
}

void BXLaunchView::addHttpErrorImage(const QPixmap &, const QString &text, QObject *target, const char *action)
{
    buildHttpError(text)->addTarget(target, action);
}

void BXLaunchView::addHttpErrorImage(const QString &text, std::function<void()> reload)
{
    buildHttpError(text)->addAction(std::move(reload));
}

void BXLaunchView::Initialization()
{
    setBackgroundColor(BXColorUtil::colorWithHexString(QStringLiteral("eff3f8")));
    auto *overlay = new UIView(UI::frame(this), this);
    overlay->setObjectName(QStringLiteral("tapOverlay"));
    new UITapGestureRecognizer(overlay, [this](UITapGestureRecognizer *) {
        if (m_tapDelegate)
            m_tapDelegate->tapviewTappedObject(this);
    });
    overlay->show();
}
