/*
 * Builders that create, style and show the widgets the account forms are made of, each parented to
 * the widget passed in. roundCorners and onTap work by attaching a small QObject helper that
 * watches the view's events. roundCorners re-clips the view on every resize, and onTap runs a
 * callback on mouse release. finishForm combines both with the done button's action and the scroll
 * height. loadImages registers the account resource bundle at most once per process.
 */
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"

#include "Source/Views/PublicController/BXCustomViewController.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Shared/QVInputBound.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

// Outside any namespace, as resource initialisation requires.
static void initAccountImages()
{
    Q_INIT_RESOURCE(accounts);
}

namespace BXAccountViews {

void loadImages()
{
    // A function-local static is initialised only on the first call, so the resource is registered
    // once and later calls do nothing.
    static const bool done = (initAccountImages(), true);
    Q_UNUSED(done);
}

QLineEdit *textField(QWidget *parent, const QString &name, const QString &placeholder, const QRectF &frame,
                     bool secure)
{
    auto *f = new UITextField(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    // QLineEdit::setFrame(false) only drops the drawn border; the geometry is set later by
    // UI::setFrame.
    f->setFrame(false);
    f->setFont(UIFont::systemFont(14));
    if (secure)
        f->setEchoMode(QLineEdit::Password);
    // As long as a form's write can be kept with before it goes, like every one-line field.
    QVInputBound::bound(f);
    UI::setFrame(f, frame);
    f->show();
    return f;
}

UIButton *button(QWidget *parent, const QString &name, const QString &title, const QRectF &frame,
                 const QColor &background, const QColor &titleColor)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setTitle(title);
    b->setTitleColor(titleColor);
    b->setTitleFont(UIFont::systemFont(15));
    // The default QColor() is invalid, so leaving the argument out keeps the button's own
    // background.
    if (background.isValid())
        UI::setBackgroundColor(b, background);
    b->setFrame(frame);
    b->show();
    return b;
}

UILabel *label(QWidget *parent, const QString &text, const QRectF &frame, double fontSize, const QColor &color)
{
    auto *l = new UILabel(frame, parent);
    l->setText(text);
    l->setFont(UIFont::systemFont(fontSize));
    l->setTextColor(color);
    l->show();
    return l;
}

UIButton *backButton(std::function<void()> action)
{
    auto *b = new UIButton();
    b->setObjectName(QStringLiteral("backButton"));
    b->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
    // The frame is fixed at (0, 20), 44 x 44, whatever bar it ends up in.
    b->setFrame(QRectF(0, 20, 44, 44));
    b->addAction(std::move(action));
    return b;
}

void setUpNaviBar(BXCustomViewController *screen, const QString &title)
{
    screen->setNaviBarTitle(title);
    screen->setNarLineLabelColor(QColor(156, 156, 156));
    // The guard makes a click that arrives after the screen is destroyed do nothing.
    QPointer<BXCustomViewController> self(screen);
    screen->setNaviBarLeftBtn(nullptr, backButton([self]() {
        if (self)
            self->BXleftNavButtonClicked();
    }));
}

namespace {
// Clips a view to its rounded rectangle whenever its size changes, and draws a border frame over it.
class RoundedClip : public QObject
{
public:
    // Parented to w, so the helper is deleted with the view; the border frame is a child of w too.
    RoundedClip(QWidget *w, double radius, double border, const QColor &color)
        : QObject(w), m_radius(radius)
    {
        if (border > 0) {
            m_frame = new QWidget(w);
            m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A positive border thinner than one pixel is drawn as one, e.g. 0.5 gives 1px.
            m_frame->setStyleSheet(QStringLiteral("border: %1px solid %2; border-radius: %3px;")
                                       .arg(qMax(1.0, border)).arg(color.name()).arg(radius));
        }
        apply(w);
        // The first apply runs before the filter is installed, so the current size is clipped at
        // once.
        w->installEventFilter(this);
    }
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            apply(static_cast<QWidget *>(o));
        // Returning false lets the resize still reach the view.
        return false;
    }
private:
    void apply(QWidget *w)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(w->rect()), m_radius, m_radius);
        // The mask is built from an integer polygon of the path, so the clipped edge is not
        // antialiased.
        w->setMask(QRegion(path.toFillPolygon().toPolygon()));
        if (m_frame) {
            m_frame->setGeometry(w->rect());
            // Raised on each apply, so the border sits above children that exist at that moment.
            m_frame->raise();
            m_frame->show();
        }
    }
    double m_radius;
    QPointer<QWidget> m_frame;
};
}

void roundCorners(QWidget *w, double radius, double borderWidth, const QColor &borderColor)
{
    // With no view or a non-positive radius nothing is attached, so no border is drawn either,
    // even if borderWidth is given.
    if (!w || radius <= 0)
        return;
    new RoundedClip(w, radius, borderWidth, borderColor);
}

namespace {
class TapFilter : public QObject
{
public:
    TapFilter(QObject *owner, std::function<void()> fn) : QObject(owner), m_fn(std::move(fn)) {}
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Any mouse button's release counts.
        if (e->type() == QEvent::MouseButtonRelease && m_fn)
            m_fn();
        return false;
    }
private:
    std::function<void()> m_fn;
};
}

void onTap(QWidget *view, QObject *owner, std::function<void()> fn)
{
    if (view)
        view->installEventFilter(new TapFilter(owner, std::move(fn)));
}

void finishForm(UIScrollView *scroll, UIView *form, UIButton *done, QObject *owner, std::function<void()> send,
                std::function<void()> closeKeyboard)
{
    roundCorners(done, 5);
    done->addAction(std::move(send));
    // Only the height matters here: a form whose frame ends at y 400 gives a content height of
    // 400.
    scroll->setContentSize(QSizeF(0, form->frame().bottom()));
    onTap(form, owner, std::move(closeKeyboard));
}

double designScale()
{
    // For example, a 375-point-wide screen gives 375 / 320 = 1.171875.
    return UI::screenWidth() / 320.0;
}

}
