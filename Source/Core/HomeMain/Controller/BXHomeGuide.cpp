#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIViewController.h"

void BXHomeGuide::showOnce(QPointer<UIImageView> &guide, const QString &shownKey, QWidget *screenView,
                           const QString &name, BXHomeImages::GuideFit fit, const std::function<void()> &tapped)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolForKey(shownKey) || guide)
        return;
    QWidget *window = AppDelegate::shared()->window();
    if (!window)
        window = screenView->window();
    if (!window)
        return;
    const double W = UI::screenWidth(), H = UI::screenHeight();
    auto *picture = new UIImageView(BXHomeImages::guidePicture(name, QSize(int(W), int(H)), fit));
    picture->setObjectName(name);
    picture->setContentMode(UIViewContentMode::ScaleToFill);
    UI::setFrame(picture, QRectF(0, 0, W, H));
    UI::setUserInteractionEnabled(picture, true);
    UIKeyCommands::keysTap(new UITapGestureRecognizer(picture, [tapped](UITapGestureRecognizer *) { tapped(); }));
    UI::addSubview(window, picture);
    picture->raise();
    guide = picture;
    defaults.setBool(true, shownKey);
    defaults.synchronize();
}

void BXHomeGuide::fadeOut(QPointer<UIImageView> &guide)
{
    if (!guide)
        return;
    QPointer<UIImageView> picture(guide);
    guide = nullptr;
    UI::animate(picture, 0.4, [picture](double t) {
        if (picture)
            UI::setAlpha(picture, 1 - t);
    }, [picture] {
        if (picture)
            UI::removeFromSuperview(picture);
    });
}
