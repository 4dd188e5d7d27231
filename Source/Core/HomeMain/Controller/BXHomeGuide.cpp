/*
 * Handles the one-time guide pictures. showOnce checks the stored flag, the current guide and
 * whether the screen is visible. It then lays a full-size picture on the app window, or on the
 * screen's own window, attaches a GuideOwner and stores the flag at once. GuideOwner is a child of
 * the picture, so it lives exactly as long as the picture does; it removes the picture on a
 * non-spontaneous hide of the screen view or when that view is destroyed. fadeOut clears the
 * caller's pointer first, then animates the alpha down to zero and finally removes the picture.
 */
#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"

#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIViewController.h"

#include <QEvent>

namespace {
// Takes the guide away when its screen's view is hidden (covered, left, another tab) or goes.
class GuideOwner : public QObject
{
public:
    // Both sides are held through QPointers because either the guide or the screen may go first.
    GuideOwner(QWidget *guide, QWidget *screenView)
        : QObject(guide), m_guide(guide), m_screen(screenView)
    {
        screenView->installEventFilter(this);
        connect(screenView, &QObject::destroyed, this, [this] { takeAway(); });
    }
    ~GuideOwner() override
    {
        // If the screen is already gone, its filter went with it.
        if (m_screen)
            m_screen->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A window minimised hides its widgets too; the screen is still the one shown.
        if (o == m_screen && e->type() == QEvent::Hide && !e->spontaneous())
            takeAway();
        // The event is never consumed, so the screen still receives every hide.
        return false;
    }

private:
    void takeAway()
    {
        if (!m_guide)
            return;
        m_guide->hide();
        // It uses deleteLater rather than delete. This object is the guide's child and may be
        // running inside its own eventFilter, so deleting the guide at once would delete it
        // mid-call.
        m_guide->deleteLater();
        // The pointer is cleared so that a later hide or destroyed signal does nothing.
        m_guide = nullptr;
    }
    QPointer<QWidget> m_guide;
    QPointer<QWidget> m_screen;
};
}

bool BXHomeGuide::screenShows(const QWidget *screenView)
{
    // Both the view and its top-level window must be visible; a view on a hidden window counts as
    // not shown.
    return screenView && screenView->isVisible() && screenView->window() && screenView->window()->isVisible();
}

void BXHomeGuide::belongTo(QWidget *guide, QWidget *screenView)
{
    if (guide && screenView)
        new GuideOwner(guide, screenView);
}

void BXHomeGuide::showOnce(QPointer<UIImageView> &guide, const QString &shownKey, QWidget *screenView,
                           const QString &name, BXHomeImages::GuideFit fit, const std::function<void()> &tapped)
{
    UserDefaults &defaults = UserDefaults::standard();
    // Not seen while its screen is not on the window: it waits for the next time.
    if (defaults.boolForKey(shownKey) || guide || !screenShows(screenView))
        return;
    QWidget *window = AppDelegate::shared()->window();
    // Falls back to the screen's own window when the app has no main window.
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
    // The owner ties the picture's life to the screen, even though the picture sits on the window.
    belongTo(picture, screenView);
    guide = picture;
    // The flag is stored as soon as the picture is up, so the picture is not shown again even if
    // the app ends before any tap.
    defaults.setBool(true, shownKey);
    defaults.synchronize();
}

void BXHomeGuide::fadeOut(QPointer<UIImageView> &guide)
{
    if (!guide)
        return;
    QPointer<UIImageView> picture(guide);
    // The caller's pointer is cleared before the 0.4 s fade, so a second fadeOut during the
    // animation does nothing.
    guide = nullptr;
    UI::animate(picture, 0.4, [picture](double t) {
        if (picture)
            UI::setAlpha(picture, 1 - t);
    }, [picture] {
        if (picture)
            UI::removeFromSuperview(picture);
    });
}
