#pragma once
#include <functional>

class QWidget;
class UIAlertView;
class UIActionSheet;
class UIButtonPanel;

// Alerts and action sheets with a completion: the callback receives the pressed
// button's index (0 for an alert's cancel button). The panel becomes its own
// delegate while the callback is stored and gets its earlier delegate back after
// each press.
using BXButtonIndexHandler = std::function<void(int)>;

// The alert belongs to the screen it is asked on: it goes with that screen, answered as by Escape,
// when another screen comes over it or the screen closes.
void showWithCompletionHandler(UIAlertView *alert, BXButtonIndexHandler handler);
// An alert that belongs to the application (a push message, a hand-over from another start): it
// stays whatever screen closes meanwhile, until it is answered.
void showApplicationAlert(UIAlertView *alert, BXButtonIndexHandler handler);
void config(UIButtonPanel *panel, BXButtonIndexHandler handler);
void showInView(UIActionSheet *sheet, QWidget *view, BXButtonIndexHandler handler);
// The other ways a phone shows a sheet all end up over the same window here.
void showFromToolbar(UIActionSheet *sheet, QWidget *toolbar, BXButtonIndexHandler handler);
void showFromTabBar(UIActionSheet *sheet, QWidget *tabBar, BXButtonIndexHandler handler);
void showFromRect(UIActionSheet *sheet, QWidget *view, BXButtonIndexHandler handler);
