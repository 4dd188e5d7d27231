#pragma once
#include "Platform/UI/UIView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <functional>

// Sends an action up the responder chain: to the target when one is given,
// otherwise to the first object from the sender upwards (views, then the screen
// that owns a view, then that screen's containers) that answers it. An object
// answers a Q_INVOKABLE/slot named `action` taking (QObject*) or nothing, or an
// action registered for every view controller (see UIViewController).
namespace UIResponder {
bool sendAction(const char *action, QObject *target, QObject *sender);
// The next responder of an object (parent view, owning screen, container...).
QObject *nextResponder(QObject *o);
// An action that every view controller answers (category-style).
using ControllerAction = std::function<void(QObject *controller, QObject *sender)>;
void registerControllerAction(const QByteArray &name, ControllerAction fn);
}

enum class UIViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class UIImageView : public UIView
{
    Q_OBJECT
public:
    explicit UIImageView(QWidget *parent = nullptr);
    explicit UIImageView(const QPixmap &image, QWidget *parent = nullptr); // frame = image size at (0,0)

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    UIViewContentMode contentMode() const { return m_mode; }
    void setContentMode(UIViewContentMode m);

    // Frame animation: frames shown in turn over animationDuration; repeatCount 0 repeats forever.
    void setAnimationImages(const QList<QPixmap> &frames) { m_frames = frames; }
    QList<QPixmap> animationImages() const { return m_frames; }
    void setAnimationDuration(double seconds) { m_duration = seconds; }
    double animationDuration() const { return m_duration; }
    void setAnimationRepeatCount(int n) { m_repeat = n; }
    int animationRepeatCount() const { return m_repeat; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_ticket != 0; }
    int currentFrameIndex() const { return m_frameIndex; }
    // The pixmap on screen right now (a frame while animating, else the image).
    QPixmap displayedImage() const;
    // How many scaled copies image views have made since start (each picture is scaled
    // once for its view's size and kept, not on every paint).
    static quint64 scaledCopiesMade();
    // The view tells the widgets under it that they need no painting while its picture is
    // opaque and fills the whole box (scale to fill or aspect fill): a moving banner then
    // repaints only its pictures. Off by default; only for views that are never faded,
    // masked or clipped to a shape.
    void setOpaqueWhenFilled(bool on);
    // Round corners: the picture and the background are clipped to them (half the side: a circle).
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void tick();
    void updateOpaque();
    void drawRounded(QPainter &p, const QRectF &dest, const QPixmap &pix) const;
    // Whether the displayed picture covers every pixel of the box.
    bool fillsBox() const;
    bool m_opaqueWhenFilled = false;
    double m_radius = 0;
    QPixmap m_image;
    // The displayed picture fitted to the view (its visible part), made when first needed.
    QPixmap m_fitted;
    qint64 m_fittedFrom = 0;
    QSize m_fittedFor;
    int m_fittedMode = -1;
    UIViewContentMode m_mode = UIViewContentMode::ScaleToFill;
    QList<QPixmap> m_frames;
    double m_duration = 0;
    int m_repeat = 0;
    quint64 m_ticket = 0;
    int m_frameIndex = -1;
    int m_ticks = 0;
};

// A label with the phone's options: one line elides at the tail, shrinking to fit.
class UILabel : public QLabel
{
    Q_OBJECT
public:
    explicit UILabel(QWidget *parent = nullptr);
    explicit UILabel(const QRectF &frame, QWidget *parent = nullptr);
    void setTextColor(const QColor &c);
    // The colour drawn: set here, through the palette or by a style sheet.
    QColor textColor() const;
    void setTextAlignment(Qt::Alignment a) { setAlignment(a | Qt::AlignVCenter); }
    void setNumberOfLines(int n);
    int numberOfLines() const { return m_lines; }
    void setAdjustsFontSizeToFitWidth(bool on) { m_adjust = on; update(); }
    bool adjustsFontSizeToFitWidth() const { return m_adjust; }
    void setMinimumScaleFactor(double f) { m_minScale = f; update(); }
    double minimumScaleFactor() const { return m_minScale; }
    // The text as drawn in one line (elided when it does not fit).
    QString visibleText() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QFont fittedFont() const;
    int m_lines = 1;
    bool m_adjust = false;
    double m_minScale = 0;
};

// A custom-type button: title, title colour, image and background image per state;
// touch up inside = clicked(); target/action through the responder chain.
class UIButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Selected = 2, Disabled = 3 };
    explicit UIButton(QWidget *parent = nullptr);

    void setFrame(const QRectF &r) { UI::setFrame(this, r); }
    QRectF frame() const { return UI::frame(this); }
    void setTitle(const QString &t, State s = Normal);
    QString title(State s = Normal) const;
    QString currentTitle() const;
    void setTitleColor(const QColor &c, State s = Normal);
    void setImage(const QPixmap &p, State s = Normal);
    QPixmap image(State s = Normal) const;
    void setBackgroundImage(const QPixmap &p, State s = Normal);
    QPixmap backgroundImage(State s = Normal) const;
    void setSelected(bool on);
    bool isSelected() const { return m_selected; }
    void setExclusiveTouch(bool on) { m_exclusive = on; }
    bool isExclusiveTouch() const { return m_exclusive; }
    void setTitleFont(const QFont &f);
    // Shrinking of the title to fit on one line down to minScale of the font.
    void setAdjustsTitleToFit(bool on, double minScale) { m_adjust = on; m_minScale = minScale; update(); }
    bool adjustsTitleToFit() const { return m_adjust; }
    double minimumTitleScale() const { return m_minScale; }

    // Touch up inside sends `action` to target (or up the responder chain when target is null).
    void addTarget(QObject *target, const char *action);
    void addAction(std::function<void()> fn);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    State currentState() const;
    QString m_titles[4];
    QColor m_colors[4];
    QPixmap m_images[4];
    QPixmap m_backgrounds[4];
    bool m_selected = false;
    bool m_exclusive = false;
    bool m_adjust = false;
    double m_minScale = 0;
};
