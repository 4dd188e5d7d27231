#pragma once
class QString;
class QWidget;
class UIProgressHUD;
class UIViewController;

// A screen leaving by itself later than the user's tap (after a message's time): it goes as back
// does while it is on top; under another screen (a link opened meanwhile) it is taken out of the
// stack beneath it, and the screen on top stays. Gone from every stack, nothing happens.
void BXcloseSelf(UIViewController *self, bool animated = true);
// Whether the screen is the top of its stack (or stands alone) with nothing presented over it.
bool BXisOnTop(const UIViewController *self);

// A write of a screen whose answer never came: the request road's sentence (the outcome is unknown,
// and where it will show) over the screen's view until the service says, named "unknownOutcomeHUD";
// it takes no input. Shown again, it says the new text.
namespace BXOutcomeNote {
UIProgressHUD *show(QWidget *view, const QString &text);
void hide(QWidget *view);
}
