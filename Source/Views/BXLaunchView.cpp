/*
 * Builds the launch and placeholder screens as tagged layers over one view. Each install or add
 * call creates a full-size child layer carrying one of the three tags, and the matching Remove
 * call finds it again by that tag among direct children. The launch animation comes in two forms:
 * an image view given ready pixmaps, or a BXLaunchAnimationView that loads one named frame at a
 * time while a scheduler ticket advances the index. Initialization adds a tap overlay that
 * forwards single taps to whichever delegate is held at tap time.
 */
#include "Source/Views/BXLaunchView.h"

#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/UIcolortool.h"
#include "Platform/Foundation/Scheduler.h"

#include <QPainter>

BXLaunchView::BXLaunchView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
}

BXLaunchView::BXLaunchView(const QRectF &frame, int launchType, QWidget *parent)
    : UIView(frame, parent)
    , m_type(launchType)
{
}

// Removes only the first direct child with the tag, so a layer installed twice needs two calls to
// go.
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

BXLaunchAnimationView::BXLaunchAnimationView(const QStringList &frameNames, double frameSeconds, QWidget *parent)
    : UIView(parent)
    , m_names(frameNames)
    , m_frameSeconds(frameSeconds)
{
    setObjectName(QStringLiteral("launchAnimation"));
}

// Cancelling the pending ticket keeps the scheduler from calling back into a destroyed view.
BXLaunchAnimationView::~BXLaunchAnimationView()
{
    if (m_ticket)
        Scheduler::instance().cancel(m_ticket);
}

void BXLaunchAnimationView::startAnimating()
{
    // A running animation is not restarted, and zero or one frame leaves nothing to step through.
    if (m_ticket || m_names.size() < 2)
        return;
    m_index = 0;
    update();
    // Each tick advances one frame and repaints. The tick that finds the last frame cancels itself
    // and clears the ticket, so isAnimating turns false. With 22 frames the index reaches 21 on
    // the 21st tick, and the 22nd tick stops it.
    m_ticket = Scheduler::instance().every(m_frameSeconds, this, [this] {
        if (m_index + 1 >= m_names.size()) {
            Scheduler::instance().cancel(m_ticket);
            m_ticket = 0;
            return;
        }
        ++m_index;
        update();
    });
}

void BXLaunchAnimationView::paintEvent(QPaintEvent *e)
{
    UIView::paintEvent(e);
    if (m_names.isEmpty())
        return;
    // m_currentIndex starts at -1, so the first paint loads frame 0. Later paints reuse m_current
    // until the index moves, which keeps one decoded frame at a time and counts each load in
    // m_drawn.
    if (m_currentIndex != m_index) {
        m_current = UIImage::named(m_names.value(m_index));
        m_currentIndex = m_index;
        ++m_drawn;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame is scaled to fill the view's rect whatever its own pixel size.
    p.drawPixmap(QRectF(rect()), m_current, QRectF(m_current.rect()));
}

QStringList BXLaunchView::launchFrameNames()
{
    QStringList names;
    // Two-digit zero padding gives Launch_image_00.png through Launch_image_21.png.
    for (int i = 0; i < 22; ++i)
        names << QStringLiteral("Launch_image_%1.png").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// The white layer with the bottom line; the animation goes on top of it.
static UIView *launchLayer(BXLaunchView *owner)
{
    const double sw = UI::screenWidth(), sh = UI::screenHeight();
    auto *layer = new UIView(QRectF(0, 0, sw, sh), owner);
    layer->setObjectName(QStringLiteral("launchAnimationLayer"));
    // Tagged as the default image so RemoveDefaultImage takes the whole layer, the animation on it
    // included.
    layer->setTag(BXLaunchView::DefaultImageTag);
    layer->setBackgroundColor(Qt::white);
    const double m = sw / 320.0 * 60.0;
    const double w = sw - 2 * m;
    const double h = w * 0.05071315;
    auto *bottom = new UIImageView(UIImage::named(QStringLiteral("Launch_Donw_Image.png")), layer);
    bottom->setObjectName(QStringLiteral("launchBottomImage"));
    UI::setFrame(bottom, QRectF(m, sh - 3 * h, w, h));
    bottom->show();
    layer->show();
    return layer;
}

BXLaunchAnimationView *BXLaunchView::InstallDefaultAnimation(const QStringList &frameNames, double frameSeconds)
{
    const double sw = UI::screenWidth();
    UIView *layer = launchLayer(this);
    auto *anim = new BXLaunchAnimationView(frameNames, frameSeconds, layer);
    // A square as wide as the screen, set 80 below the top of the layer.
    UI::setFrame(anim, QRectF(0, 80, sw, sw));
    anim->show();
    return anim;
}

UIImageView *BXLaunchView::InstallDefaultAnimationImages(const QList<QPixmap> &frames)
{
    const double sw = UI::screenWidth();
    UIView *layer = launchLayer(this);
    auto *anim = new UIImageView(layer);
    anim->setObjectName(QStringLiteral("launchAnimation"));
    UI::setFrame(anim, QRectF(0, 80, sw, sw));
    // The still image is the last frame, where a single run of the frames ends; an empty list
    // leaves no still image.
    if (!frames.isEmpty())
        anim->setImage(frames.last());
    anim->setAnimationImages(frames);
    anim->setAnimationRepeatCount(1);
    // Each frame lasts 0.05 s, so 22 frames play in 1.1 s.
    anim->setAnimationDuration(frames.size() * 0.05);
    anim->show();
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
        // The image is centred and lifted 64 above the middle, with the label 10 below it. In a
        // 600-high view, a 100-high image starts at 186 and the label at 296.
        const double iy = (b.height() - image.height()) / 2.0 - 64;
        UI::setFrame(iv, QRectF((b.width() - image.width()) / 2.0, iy, image.width(), image.height()));
        iv->show();
        UI::setFrame(label, QRectF(0, iy + image.height() + 10, b.width(), 30));
    } else {
        // Without an image the label takes the image's place, 64 above the middle.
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
    // The logo sits 60 above centre, the label 27 below the logo, and the button 50 below the
    // label's top.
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

// Both overloads build the same layer and differ only in how the returned reload button is wired.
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
    // Being created after any layers already installed, the overlay stacks above them and catches
    // their taps. Layers installed later stack above it.
    auto *overlay = new UIView(UI::frame(this), this);
    overlay->setObjectName(QStringLiteral("tapOverlay"));
    // The delegate is read at tap time, so it may be set after Initialization, or cleared.
    new UITapGestureRecognizer(overlay, [this](UITapGestureRecognizer *) {
        if (m_tapDelegate)
            m_tapDelegate->tapviewTappedObject(this);
    });
    overlay->show();
}
