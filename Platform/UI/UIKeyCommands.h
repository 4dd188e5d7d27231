#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class UIScrollView;
class UIPullingTableView;
class UITapGestureRecognizer;

// The desktop's keys for the phone's gestures, for every window of the application:
// - A menu, popup or completion list (a text box's menu, a web page's, a combo box's list) and an
//   input method's composition are layers of their own above everything else: while one is open it
//   takes Escape, Enter and the moving keys for itself (Escape closes it and nothing else).
// - Escape closes the topmost open alert, sheet, picker or input box the way its
//   cancel button, close button or backdrop does; Enter presses an alert's default
//   button. Alerts and sheets of UIButtonPanel take part by themselves; other
//   views opt in with setEscapeAction (or escapeTaps for a backdrop). With none open,
//   Escape leaves the screen, also from a text field (on a tab's root it ends typing).
// - F5 and Ctrl+R refresh the list in view as a pull does, also while typing; a screen with no
//   list to pull refreshes in its own way (setRefreshAction).
// - Up/Down, Page Up/Down, Home/End scroll the list in view (the one holding the
//   focus, else the one under the pointer, else the largest one of the screen).
namespace UIKeyCommands {

struct Actions {
    std::function<void()> escape;
    std::function<void()> enter;  // empty: Enter goes on to the focused widget
    std::function<bool()> isOpen; // empty: open while the view is visible
};

// `view` answers the keys while it is open and no open view lies above it.
// Replaces what was set for the view; the entry goes with the view.
void setEscapeAction(QWidget *view, Actions actions);
void setEscapeAction(QWidget *view, std::function<void()> escape);
void clearEscapeAction(QWidget *view);
// Escape does what a tap on the recognizer's view (a backdrop) does.
void escapeTaps(UITapGestureRecognizer *backdropTap);
// A guide over the window that a tap anywhere closes: Escape and Enter close it too, and
// neither reaches the screen beneath while it is up.
void keysTap(UITapGestureRecognizer *guideTap);

// F5 and Ctrl+R run `refresh` while `view` shows and no list in view takes them (the topmost such
// view of its window). The entry goes with the view.
void setRefreshAction(QWidget *view, std::function<void()> refresh);

// Whether a menu, popup or completion list is open, or the focused text box is composing with an
// input method: Escape, Enter and the way back are theirs then.
bool layerAboveOpen();
// Closes the menus and popups opened from `view` or a widget inside it, so that none stays drawn
// over what comes after the view has gone.
void closePopupsOf(QWidget *view);

// Installs the key handling on the application (done by every window and panel).
void install();

// The list that the keys act on in `window`, and the pull-to-refresh list that F5 refreshes.
UIScrollView *listForKeys(QWidget *window);
UIPullingTableView *listForRefresh(QWidget *window);

} // namespace UIKeyCommands
