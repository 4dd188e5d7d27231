#pragma once
class QObject;
class UILabel;
class UIButton;
class UIScrollView;

class BXUtilityFunc
{
public:
    // Lets the label's font shrink down to minSize points to fit its width
    // (the number of lines stays as it is). Nothing for a null label.
    static void label(UILabel *label, double minSize, int numberOfLines);
    // The same for a button's title.
    static void label(UIButton *button, double minSize, int numberOfLines);
    // Ends what is pending for an object: its notification registrations. (Delays
    // and timers through the Scheduler end with their owner by themselves.)
    static void cancelPerformRequestAndNotification(QObject *object);
    static void resetScrlView(UIScrollView *scrollView, bool naviBar, bool tabBar);
    static void resetScrlView(UIScrollView *scrollView, bool naviBar, bool tabBar, int contentInsetStatusBarFactor,
                              int indicatorInsetStatusBarFactor);
    // The height of the status bar area at the top of the window.
    static double statusBarHeight() { return 20; }
};
