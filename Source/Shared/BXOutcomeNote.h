#pragma once
class QString;
class QWidget;
class UIProgressHUD;

// A write of a screen whose answer never came: the request road's sentence (the outcome is unknown,
// and where it will show) over the screen's view until the service says, named "unknownOutcomeHUD";
// it takes no input. Shown again, it says the new text.
namespace BXOutcomeNote {
UIProgressHUD *show(QWidget *view, const QString &text);
void hide(QWidget *view);
}
