#pragma once
#include "Platform/UI/UIViewController.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <functional>

class QFileDialog;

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
// the keyboard rising (216 points at the bottom of the window, 0.25 s), losing
// it for the keyboard going down. Observers of the notifications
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
    static double height() { return 216; }
    static double animationDuration() { return 0.25; }
    // Ends editing under a view: the focused input inside it gives up the keyboard.
    static void endEditing(QWidget *view);

private:
    UIKeyboard();
    void focusChanged(QWidget *old, QWidget *now);
    bool m_showing = false;
};

// Picks a picture: from a file chooser inside the screen (photo library) or, where
// a camera exists, the camera (never on this desktop). The owner hears of the
// pick or the cancel; it dismisses the picker itself.
class UIImagePickerController : public UIViewController
{
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
    explicit UIImagePickerController(QObject *parent = nullptr);
    static bool isSourceTypeAvailable(SourceType t) { return t != SourceType::Camera; }
    SourceType sourceType() const { return m_source; }
    void setSourceType(SourceType t) { m_source = t; }
    bool allowsEditing() const { return m_editing; }
    void setAllowsEditing(bool on) { m_editing = on; }

    // The picture (original and, with editing, the edited one: here the same picture).
    std::function<void(UIImagePickerController *, const QImage &original, const QImage &edited)> didFinishPicking;
    std::function<void(UIImagePickerController *)> didCancel;

    // What choosing a file or cancelling does; code and tests call these directly.
    bool pickFile(const QString &path);
    void pick(const QImage &image);
    void cancel();

protected:
    void viewDidLoad() override;

private:
    SourceType m_source = SourceType::PhotoLibrary;
    bool m_editing = false;
    QPointer<QFileDialog> m_dialog;
};
