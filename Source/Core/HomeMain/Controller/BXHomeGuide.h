#pragma once
#include "Source/Core/HomeMain/UI/BXHomeImages.h"

#include <QPointer>
#include <functional>

class UIImageView;

// The home screens' one-time guide pictures: laid over the whole window, faded out by a tap.
namespace BXHomeGuide {
// Shows the picture `name` over the window of `screenView` unless the stored flag `shownKey` says it
// was shown or `guide` still shows one, then sets the flag. A tap on the picture runs `tapped`.
void showOnce(QPointer<UIImageView> &guide, const QString &shownKey, QWidget *screenView, const QString &name,
              BXHomeImages::GuideFit fit, const std::function<void()> &tapped);
// Fades the shown picture out and removes it.
void fadeOut(QPointer<UIImageView> &guide);

// A guide explains the screen it was shown for: it is shown only while that screen is on the
// window (`screenShows`), and goes at once when the screen is covered, left or its tab changed
// (`belongTo`), so it is never left over another screen.
bool screenShows(const QWidget *screenView);
void belongTo(QWidget *guide, QWidget *screenView);
}
