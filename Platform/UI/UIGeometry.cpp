/*
 * Keeps a logical screen size, plus a fractional frame for each widget beside its whole-pixel
 * geometry. Frame, tag, background colour and alpha are dynamic properties on the widget. setFrame
 * rounds the stored rectangle to pixels. frame() returns the stored rectangle only while it still
 * rounds to the widget's geometry, so a move made directly on the widget wins. Also parses the
 * --screen option, adds and removes subviews, tests visibility up to the window, and runs 0-to-1
 * animations timed by the scheduler.
 */
#include "Platform/UI/UIGeometry.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIView.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QRegularExpression>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace {
QSize &screen()
{
    // Stays 375x667 until setScreenSize is given a positive size.
    static QSize s(375, 667);
    return s;
}
const char *kFrame = "_ui_frame";
const char *kTag = "_ui_tag";
const char *kBg = "_ui_bg";
const char *kAlpha = "_ui_alpha";

// One edge of a frame in whole pixels. A thin but not empty extent (a 0.5-point
// hairline) keeps one pixel, the one its middle falls in, wherever it lies.
void roundSpan(double from, double extent, int *start, int *length)
{
    *start = int(std::lround(from));
    *length = std::max(0, int(std::lround(from + extent)) - *start);
    // Example: from 10.1 with extent 0.3 rounds to 10 and 10 (length 0), so the pixel becomes
    // floor(10.25) = 10 with length 1.
    if (*length == 0 && extent > 0) {
        *start = int(std::floor(from + extent / 2));
        *length = 1;
    }
}

QRect rounded(const QRectF &r)
{
    int x, y, w, h;
    roundSpan(r.x(), r.width(), &x, &w);
    roundSpan(r.y(), r.height(), &y, &h);
    return QRect(x, y, w, h);
}
}

namespace UI {

QSize screenSize() { return screen(); }
void setScreenSize(const QSize &size)
{
    // A zero or negative size is ignored and the old one kept.
    if (size.width() > 0 && size.height() > 0)
        screen() = size;
}
QRectF screenBounds() { return QRectF(QPointF(0, 0), QSizeF(screen())); }
double screenWidth() { return screen().width(); }
// Width over 320: 320 gives 1.0, 375 gives 1.171875, 414 gives 1.29375.
double designScale() { return screen().width() / 320.0; }
double screenHeight() { return screen().height(); }

QList<QSize> supportedScreenSizes()
{
    return {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)};
}

std::optional<QSize> parseScreenOption(const QStringList &args, QString *error)
{
    QString value;
    bool found = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--screen")) {
            found = true;
            // The first occurrence wins. "--screen" given last yields an empty value, which fails
            // below.
            value = i + 1 < args.size() ? args.at(i + 1) : QString();
            break;
        }
        if (a.startsWith(QLatin1String("--screen="))) {
            found = true;
            value = a.mid(9);
            break;
        }
    }
    if (!found)
        return std::nullopt;
    // Exactly three digits on each side of x or X, after trimming. The size must also be one of
    // the supported four, so "400x700" matches the pattern but is refused.
    static const QRegularExpression re(QStringLiteral("^(\\d{3})[xX](\\d{3})$"));
    const auto m = re.match(value.trimmed());
    if (m.hasMatch()) {
        const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
        if (supportedScreenSizes().contains(s))
            return s;
    }
    // The error is written only when the option was present but unusable. nullopt with the error
    // left untouched means the option was absent.
    if (error)
        *error = QStringLiteral("unsupported screen size '%1' (use 320x480, 320x568, 375x667 or 414x736)").arg(value);
    return std::nullopt;
}

QRectF frame(const QWidget *w)
{
    if (!w)
        return {};
    const QVariant v = w->property(kFrame);
    if (v.isValid()) {
        const QRectF r = v.toRectF();
        // A stored frame that no longer rounds to the geometry is stale, and the integer geometry
        // is returned instead.
        if (rounded(r) == w->geometry())
            return r;
    }
    return QRectF(w->geometry());
}

void setFrame(QWidget *w, const QRectF &r)
{
    if (!w)
        return;
    QRectF f = r;
    // Negative widths and heights become 0 before storing, so the stored frame and the geometry
    // agree.
    if (f.width() < 0)
        f.setWidth(0);
    if (f.height() < 0)
        f.setHeight(0);
    w->setProperty(kFrame, f);
    w->setGeometry(rounded(f));
}

QRectF bounds(const QWidget *w) { return QRectF(QPointF(0, 0), frame(w).size()); }

QPointF center(const QWidget *w) { return frame(w).center(); }

void setCenter(QWidget *w, const QPointF &c)
{
    QRectF f = frame(w);
    f.moveCenter(c);
    setFrame(w, f);
}

int tag(const QWidget *w) { return w ? w->property(kTag).toInt() : 0; }
void setTag(QWidget *w, int t)
{
    if (w)
        w->setProperty(kTag, t);
}

QWidget *viewWithTag(QWidget *root, int t)
{
    if (!root)
        return nullptr;
    // Depth-first, root first, children in order. Widgets without a tag read as 0, so looking up
    // tag 0 finds the first untagged widget, usually root.
    if (tag(root) == t)
        return root;
    for (QObject *o : root->children()) {
        if (auto *cw = qobject_cast<QWidget *>(o)) {
            if (QWidget *found = viewWithTag(cw, t))
                return found;
        }
    }
    return nullptr;
}

void setBackgroundColor(QWidget *w, const QColor &c)
{
    if (!w)
        return;
    // A UIView keeps its own background.
    if (auto *v = qobject_cast<UIView *>(w)) {
        v->setBackgroundColor(c);
        return;
    }
    w->setProperty(kBg, c);
    // The colour is stored even when invalid or fully transparent, but only auto-fill is turned
    // off; the palette keeps its old colour.
    if (!c.isValid() || c.alpha() == 0) {
        w->setAutoFillBackground(false);
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor backgroundColor(const QWidget *w)
{
    if (!w)
        return {};
    const QVariant v = w->property(kBg);
    // A widget never given a colour through here reads as transparent, whatever its palette holds.
    return v.isValid() ? v.value<QColor>() : QColor(Qt::transparent);
}

void setAlpha(QWidget *w, double a)
{
    if (!w)
        return;
    a = std::clamp(a, 0.0, 1.0);
    w->setProperty(kAlpha, a);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    // At full opacity the opacity effect is removed, and Qt deletes it. Another kind of effect is
    // left in place here, but it is replaced when alpha drops below 1.
    if (a >= 1.0) {
        if (effect)
            w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(a);
}

double alpha(const QWidget *w)
{
    // Null gives 0; a widget never given an alpha gives 1.
    if (!w)
        return 0;
    const QVariant v = w->property(kAlpha);
    return v.isValid() ? v.toDouble() : 1.0;
}

void setUserInteractionEnabled(QWidget *w, bool on)
{
    if (w)
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

bool isUserInteractionEnabled(const QWidget *w)
{
    return w && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void addSubview(QWidget *parent, QWidget *child)
{
    if (!parent || !child || parent == child)
        return;
    // A child hidden by an explicit hide() stays hidden. A new child never shown or hidden is
    // shown.
    const bool hiddenOnPurpose = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (child->parentWidget() != parent)
        child->setParent(parent);
    // Raising even when the parent is unchanged means adding a subview again brings it to the
    // front.
    child->raise();
    if (!hiddenOnPurpose)
        child->show();
}

void removeFromSuperview(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    // Deleted on a later turn of the event loop, so the pointer must not be used again after this
    // call.
    w->deleteLater();
}

bool isVisibleInTree(const QWidget *w)
{
    // Checks stop at the first window, so a hidden owner of that window does not count. Null gives
    // false.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->isHidden())
            return false;
        if (p->isWindow())
            break;
    }
    return w != nullptr;
}

void animate(QObject *owner, double seconds, std::function<void(double)> step, std::function<void()> done, Curve curve)
{
    const int ms = Scheduler::instance().animationMs(seconds);
    // With no duration or no owner, the final step and done run at once, before returning.
    if (ms <= 0 || !owner) {
        if (step)
            step(1.0);
        if (done)
            done();
        return;
    }
    // The animation belongs to `owner`; if the owner is deleted first, the animation goes with it
    // and done never runs.
    auto *anim = new QVariantAnimation(owner);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    switch (curve) {
    case Curve::Linear: anim->setEasingCurve(QEasingCurve::Linear); break;
    case Curve::EaseOut: anim->setEasingCurve(QEasingCurve::OutCubic); break;
    case Curve::EaseInOut: anim->setEasingCurve(QEasingCurve::InOutQuad); break;
    }
    if (step)
        QObject::connect(anim, &QVariantAnimation::valueChanged, anim, [step](const QVariant &v) { step(v.toDouble()); });
    // The last step is sent 1.0 again before done, so the end state is exact whatever the last
    // eased value was.
    QObject::connect(anim, &QVariantAnimation::finished, anim, [step, done]() {
        if (step)
            step(1.0);
        if (done)
            done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

}
