#pragma once
#include "Platform/UI/UIViewController.h"

#include <QFont>
#include <QPointer>
#include <functional>


// Titled segments side by side; one is selected. Title colour and font per state.
class UISegmentedControl : public UIView
{
    Q_OBJECT
public:
    explicit UISegmentedControl(const QStringList &items, QWidget *parent = nullptr);
    int numberOfSegments() const { return int(m_items.size()); }
    QString titleForSegmentAtIndex(int i) const { return m_items.value(i); }
    int selectedSegmentIndex() const { return m_selected; }
    // From code: no valueChanged.
    void setSelectedSegmentIndex(int i);
    void setTitleAttributes(const QColor &color, const QFont &font, bool selectedState);
    void setTintColor(const QColor &c) { m_tint = c; update(); }
    // What a tap on a segment does (valueChanged when it changes the selection).
    void tapSegment(int i);

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QStringList m_items;
    int m_selected = -1;
    QColor m_tint = QColor(0x00, 0x7a, 0xff);
    QColor m_color[2] = {QColor(0x8e, 0x8e, 0x93), QColor(0x00, 0x7a, 0xff)};
    QFont m_font[2];
};

// The desktop has no on-screen keyboard: a text input taking the focus stands for
// the keyboard rising, losing it for the keyboard going down. The keyboard takes
// no room (height 0, at the window's bottom edge), so bars that ride on top of
// it sit on the bottom edge and nothing waits for space that never comes. Observers of the notifications
// UIKeyboardWillShowNotification / UIKeyboardWillHideNotification get userInfo
// {"frame": QRectF of the keyboard, "duration": seconds}.
inline const char *const UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const char *const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
class UIKeyboard : public QObject
{
    Q_OBJECT
public:
    static UIKeyboard &shared();
    bool isShowing() const { return m_showing; }
    QRectF frame() const;
    static double height() { return 0; }
    static double animationDuration() { return 0.25; }
    // Ends editing under a view: the focused input inside it gives up the keyboard.
    static void endEditing(QWidget *view);
    // Whether `e` is a touch that ends editing where it lands: a press of the left button. A
    // right-click opens a menu and changes nothing under it.
    static bool endsEditing(const QEvent *e);

    // The input's text cursor blinks while the user is at it and stays lit once nothing has been
    // typed, clicked or focused in it for this long (seconds of app time), as the desktop's
    // toolkits do: in a window that composes through OpenGL (once a web page has been shown)
    // every blink redraws and presents the whole window.
    static constexpr double kBlinkSeconds = 10;
    // Whether the focused input's cursor blinks now.
    bool cursorBlinks() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    UIKeyboard();
    void focusChanged(QWidget *old, QWidget *now);
    void watchInput(QWidget *input, bool on);
    // Input came: the cursor blinks again, and stays lit kBlinkSeconds later.
    void blinkAgain();
    void holdBlink();
    bool m_showing = false;
    QPointer<QWidget> m_input;
    quint64 m_restTicket = 0;
    int m_flashMs = 0; // the blink's period while it is held (0: it is not)
};
