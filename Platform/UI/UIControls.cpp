/*
 * Sends named actions along a responder chain and draws image views, labels and buttons.
 * sendAction calls a matching method on a given target, or walks from the sender up through
 * widgets and their controllers until an object has a matching slot or a registered controller
 * action; UIButton::addTarget feeds clicks into it. UIImageView keeps one smoothly scaled copy of
 * its picture, rebuilt only when picture, size, mode or pixel ratio change, and marks itself
 * opaque only when the picture covers its box. Each label's layout lives in a table keyed by the
 * label, rebuilt only when text, font, size or options change and removed when the label is
 * destroyed.
 */
#include "Platform/UI/UIControls.h"

#include <QRegularExpression>

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UILabelLayout.h"
#include "Platform/UI/UIViewController.h"

#include <QHash>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextOption>

// ---------------------------------------------------------------- responder chain

namespace {
QHash<QByteArray, UIResponder::ControllerAction> &controllerActions()
{
    // Created on first use; maps an action name to a function run on controllers that have no such
    // method.
    static QHash<QByteArray, UIResponder::ControllerAction> m;
    return m;
}

bool invoke(QObject *o, const char *action, QObject *sender)
{
    const QMetaObject *mo = o->metaObject();
    // Tried in order: a method taking the sender as QObject*, then one with no arguments, then a
    // registered controller action. Example: "save" tries save(QObject*), then save().
    const QByteArray withArg = QMetaObject::normalizedSignature(QByteArray(action) + "(QObject*)");
    int idx = mo->indexOfMethod(withArg.constData());
    if (idx >= 0) {
        mo->method(idx).invoke(o, Qt::DirectConnection, Q_ARG(QObject *, sender));
        return true;
    }
    const QByteArray noArg = QByteArray(action) + "()";
    idx = mo->indexOfMethod(noArg.constData());
    if (idx >= 0) {
        mo->method(idx).invoke(o, Qt::DirectConnection);
        return true;
    }
    // Registered actions apply only to UIViewController objects.
    if (qobject_cast<UIViewController *>(o)) {
        auto it = controllerActions().constFind(QByteArray(action));
        if (it != controllerActions().constEnd()) {
            (*it)(o, sender);
            return true;
        }
    }
    return false;
}
}

namespace UIResponder {

QObject *nextResponder(QObject *o)
{
    if (!o)
        return nullptr;
    // A widget that controllerOfView maps to a controller hands on to that controller before its
    // parent widget.
    if (auto *w = qobject_cast<QWidget *>(o)) {
        if (UIViewController *c = UIViewController::controllerOfView(w))
            return c;
        return w->parentWidget();
    }
    if (auto *c = qobject_cast<UIViewController *>(o)) {
        // A controller hands on to the widget holding its view when loaded and placed, else to its
        // parent controller; any other object to its QObject parent.
        if (c->isViewLoaded() && c->view()->parentWidget())
            return c->view()->parentWidget();
        return c->parentViewController();
    }
    return o->parent();
}

bool sendAction(const char *action, QObject *target, QObject *sender)
{
    // A null or empty action sends nothing.
    if (!action || !*action)
        return false;
    // With an explicit target only that target is tried; nothing walks the chain.
    if (target)
        return invoke(target, action, sender);
    // The walk starts at the sender itself and stops at the first object that handles the action.
    for (QObject *o = sender; o; o = nextResponder(o))
        if (invoke(o, action, sender))
            return true;
    return false;
}

// Inserting replaces an earlier action of the same name.
void registerControllerAction(const QByteArray &name, ControllerAction fn) { controllerActions().insert(name, std::move(fn)); }

}

// ---------------------------------------------------------------- UIImageView

UIImageView::UIImageView(QWidget *parent)
    : UIView(parent)
{
}

UIImageView::UIImageView(const QPixmap &image, QWidget *parent)
    : UIView(parent)
    , m_image(image)
{
    // The frame takes the picture's size in pixels.
    UI::setFrame(this, QRectF(QPointF(0, 0), QSizeF(image.size())));
}

void UIImageView::setImage(const QPixmap &image)
{
    // The fitted copy is dropped only for a different picture (cacheKey); paintEvent checks the
    // key again before reusing it.
    m_image = image;
    // A copy fitted to the view belongs to the picture it was made from.
    if (m_fittedFrom != image.cacheKey())
        m_fitted = QPixmap();
    updateOpaque();
    update();
}

void UIImageView::setContentMode(UIViewContentMode m)
{
    m_mode = m;
    updateOpaque();
    update();
}

void UIImageView::setOpaqueWhenFilled(bool on)
{
    m_opaqueWhenFilled = on;
    updateOpaque();
}

void UIImageView::setCornerRadius(double radius)
{
    // A negative radius clamps to zero.
    m_radius = std::max(0.0, radius);
    updateOpaque();
    update();
}

bool UIImageView::fillsBox() const
{
    const QPixmap pm = displayedImage();
    // The box counts as filled only for a non-null picture without alpha, no rounding, in a mode
    // that scales over the whole box.
    return !pm.isNull() && !pm.hasAlphaChannel() && m_radius <= 0
           && (m_mode == UIViewContentMode::ScaleToFill || m_mode == UIViewContentMode::ScaleAspectFill);
}

void UIImageView::updateOpaque()
{
    // The attribute is touched only when its value changes.
    const bool opaque = m_opaqueWhenFilled && fillsBox();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

QPixmap UIImageView::displayedImage() const
{
    // A frame is shown only while animating with an index in range; otherwise the still image.
    if (isAnimating() && m_frameIndex >= 0 && m_frameIndex < m_frames.size())
        return m_frames.at(m_frameIndex);
    return m_image;
}

void UIImageView::startAnimating()
{
    // Starting again, or with no frames, does nothing. Without a duration frames run at 30 per
    // second: 12 frames last 0.4 s; a duration of 2 s gives 1/6 s per frame.
    if (isAnimating() || m_frames.isEmpty())
        return;
    const double duration = m_duration > 0 ? m_duration : m_frames.size() / 30.0;
    const double per = duration / m_frames.size();
    m_frameIndex = 0;
    m_ticks = 0;
    // The ticket is kept so stopAnimating can cancel the timer.
    m_ticket = Scheduler::instance().every(per, this, [this] { tick(); });
    updateOpaque();
    update();
}

void UIImageView::tick()
{
    ++m_ticks;
    const int total = m_frames.size();
    // A positive repeat stops after total × repeat ticks: 10 frames, repeat 2, stops on the 20th
    // tick. Zero or less loops until stopped.
    if (m_repeat > 0 && m_ticks >= total * m_repeat) {
        stopAnimating();
        return;
    }
    // Ticks wrap around the frame list, so the index always stays in range.
    m_frameIndex = m_ticks % total;
    updateOpaque();
    update();
}

void UIImageView::stopAnimating()
{
    if (m_ticket)
        Scheduler::instance().cancel(m_ticket);
    m_ticket = 0;
    // An index of -1 makes displayedImage return the still image again.
    m_frameIndex = -1;
    updateOpaque();
    update();
}

namespace {
// Counts smooth scaled copies made, read through scaledCopiesMade.
quint64 g_scaledCopies = 0;
}

quint64 UIImageView::scaledCopiesMade() { return g_scaledCopies; }

// Fills the rounded box with the picture drawn at dest: a path keeps the edge smooth, where a
// clip path would cut it on whole pixels.
void UIImageView::drawRounded(QPainter &p, const QRectF &dest, const QPixmap &pix) const
{
    QPainterPath shape;
    // The rounding follows the whole view, not the picture; the background is filled inside it
    // only when not transparent.
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    if (backgroundColor().alpha() > 0)
        p.fillPath(shape, backgroundColor());
    if (pix.isNull() || dest.isEmpty())
        return;
    QPixmap texture = pix;
    // With a ratio of 1 the brush transform maps texture pixels directly: a 200-pixel texture
    // drawn into a 100-wide dest scales by 0.5.
    texture.setDevicePixelRatio(1);
    QBrush brush(texture);
    brush.setTransform(QTransform::fromTranslate(dest.x(), dest.y())
                           .scale(dest.width() / texture.width(), dest.height() / texture.height()));
    QPainterPath box;
    box.addRect(dest);
    // Filling the shape cut to dest leaves background around an aspect-fit picture and trims an
    // aspect-fill picture to the rounded box.
    p.fillPath(shape.intersected(box), brush);
}

void UIImageView::paintEvent(QPaintEvent *e)
{
    // The rounded path draws its own background and skips UIView::paintEvent.
    if (m_radius > 0) {
        QPainter p(this);
        const QPixmap pm = displayedImage();
        QRectF target = rect();
        // Center keeps the natural size; fit and fill scale into or over the box; ScaleToFill
        // keeps the whole rectangle.
        if (!pm.isNull() && m_mode != UIViewContentMode::ScaleToFill) {
            const QSizeF s = pm.deviceIndependentSize();
            target.setSize(m_mode == UIViewContentMode::Center
                               ? s
                               : s.scaled(target.size(), m_mode == UIViewContentMode::ScaleAspectFit
                                                              ? Qt::KeepAspectRatio
                                                              : Qt::KeepAspectRatioByExpanding));
            target.moveCenter(QRectF(rect()).center());
        }
        drawRounded(p, target, pm);
        return;
    }
    // The unrounded path paints the view's background first.
    UIView::paintEvent(e);
    const QPixmap pm = displayedImage();
    if (pm.isNull())
        return;
    const QRectF r = rect();
    const qreal dpr = devicePixelRatioF();
    const QSizeF s = pm.deviceIndependentSize();
    QRectF target(QPointF(0, 0), s);
    switch (m_mode) {
    case UIViewContentMode::ScaleToFill:
        target = r;
        break;
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill:
        target.setSize(s.scaled(r.size(), m_mode == UIViewContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                       : Qt::KeepAspectRatioByExpanding));
        target.moveCenter(r.center());
        break;
    case UIViewContentMode::Center:
        target.moveCenter(r.center());
        break;
    }
    QPainter p(this);
    // Target size in device pixels: at ratio 2 a 50×50 target is 100×100, so a 100×100 pixmap is
    // drawn unscaled.
    const QSize targetPx = (target.size() * dpr).toSize();
    if (targetPx == pm.size()) {
        // Already the size it is shown at: no scaling.
        p.setClipRect(r);
        p.drawPixmap(target.topLeft(), pm);
        return;
    }
    // Scaled (smoothly, which is costly) once for this view's size and kept: a banner that
    // moves or a window that repaints draws the kept copy.
    const QRect visible = target.toAlignedRect() & r.toRect();
    if (visible.isEmpty())
        return;
    // Rebuilt when picture, view size, mode or pixel ratio change, or when no copy exists.
    if (m_fittedFrom != pm.cacheKey() || m_fittedFor != size() || m_fittedMode != int(m_mode) || m_fitted.isNull()
        || !qFuzzyCompare(m_fitted.devicePixelRatio(), dpr)) {
        ++g_scaledCopies;
        // The whole picture is scaled to the target, at least 1×1, then the visible part is copied
        // out. Example: an aspect-fill target at x = -25 gives a source offset of 25 × ratio.
        const QPixmap whole = pm.scaled(targetPx.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPoint offset = ((QPointF(visible.topLeft()) - target.topLeft()) * dpr).toPoint();
        m_fitted = whole.copy(QRect(offset, (QSizeF(visible.size()) * dpr).toSize()));
        m_fitted.setDevicePixelRatio(dpr);
        m_fittedFrom = pm.cacheKey();
        m_fittedFor = size();
        m_fittedMode = int(m_mode);
    }
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        // Nothing is painted under an opaque view: every pixel of the box, even at a fractional scale.
        p.drawPixmap(QRectF(visible), m_fitted, QRectF(m_fitted.rect()));
    else
        p.drawPixmap(visible.topLeft(), m_fitted);
}

// ---------------------------------------------------------------- UILabel

namespace {
void forgetLayoutOnDestruction(UILabel *label);
}

UILabel::UILabel(QWidget *parent)
    : QLabel(parent)
{
    // Removes this label's cached layout when it is destroyed.
    forgetLayoutOnDestruction(this);
    setTextColor(Qt::black);
    setFont(UIFont::systemFont(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

UILabel::UILabel(const QRectF &frame, QWidget *parent)
    : UILabel(parent)
{
    UI::setFrame(this, frame);
}

// The colour lives in the palette, so a colour given through the palette or a style
// sheet ("color: ...") is drawn as well as one given here.
void UILabel::setTextColor(const QColor &c)
{
    QPalette pal = palette();
    // Inside a button a label's foreground role is ButtonText, so every text role gets the colour.
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    setPalette(pal);
    update();
}

QColor UILabel::textColor() const
{
    // Reads the foreground role, so inside a button this is the ButtonText colour.
    return palette().color(foregroundRole());
}

void UILabel::setNumberOfLines(int n)
{
    m_lines = n;
    // Any count but 1, including 0, wraps.
    setWordWrap(n != 1);
    update();
}

namespace {
// No label shows more characters than this in its box; longer texts are cut first, so a huge
// text costs no more to fit and elide than a screenful (never inside a surrogate pair).
qsizetype shownCharacterBound(const QSize &box, int lines)
{
    // One line allows width × 16 / 16 characters, others width × height / 16, never under 512.
    // Example: a 300-wide single line gives 300, raised to 512; 300×400 gives 7500.
    const qint64 area = qint64(std::max(1, box.width())) * (lines == 1 ? 16 : std::max(1, box.height()));
    return qsizetype(std::max<qint64>(512, area / 16));
}

QString cutForShowing(const QString &text, qsizetype bound)
{
    if (text.size() <= bound)
        return text;
    qsizetype n = bound;
    // If the cut would split a surrogate pair, one character fewer is kept; an ellipsis marks the
    // cut.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + QChar(0x2026);
}

// A label's drawn text, laid out once for the text, font, size and options it was made for.
struct LabelLayout {
    QString source;
    QFont font;
    QSize size;
    int lines = 1;
    bool adjust = false;
    double minScale = 0;
    Qt::Alignment alignment;
    QFont fitted;
    QString visible;
    QStaticText staticText;
    bool plain = true; // drawn from staticText; else through drawText
    int count = 0;     // layouts made so far
};

// Labels live on the UI thread; each keeps its layout here until it is destroyed.
QHash<const QObject *, LabelLayout> &labelLayouts()
{
    // Keyed by label address; entries leave only through the destroyed connection.
    static QHash<const QObject *, LabelLayout> table;
    return table;
}

void forgetLayoutOnDestruction(UILabel *label)
{
    QObject::connect(label, &QObject::destroyed, [](QObject *o) { labelLayouts().remove(o); });
}

const LabelLayout &layoutOf(const UILabel *label, int lines, bool adjust, double minScale)
{
    auto it = labelLayouts().find(label);
    if (it == labelLayouts().end())
        it = labelLayouts().insert(label, LabelLayout{});
    LabelLayout &l = *it;
    const QString t = label->text();
    const QSize size = label->size();
    // A layout is reused only after one has been made and every input matches.
    if (l.count > 0 && l.size == size && l.lines == lines && l.adjust == adjust && l.minScale == minScale
        && l.alignment == label->alignment() && l.font == label->font() && l.source == t)
        return l;
    // Counts rebuilds, read through UILabelLayout::layoutCount.
    ++l.count;
    l.source = t;
    l.font = label->font();
    l.size = size;
    l.lines = lines;
    l.adjust = adjust;
    l.minScale = minScale;
    l.alignment = label->alignment();
    QString shown = cutForShowing(t, shownCharacterBound(size, lines));
    if (lines == 1) {
        // One line: the text's first line, marked as cut when more follows.
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
        // Any line break ends the line; the ellipsis appears only when non-blank text follows:
        // "Hi\n" stays "Hi", "Hi\nthere" becomes "Hi…".
        const qsizetype cut = shown.indexOf(breaks);
        if (cut >= 0)
            shown = shown.left(cut) + (shown.mid(cut).trimmed().isEmpty() ? QString() : QStringLiteral("…"));
    }

    QFont f = label->font();
    if (adjust && lines == 1) {
        // Shrinking applies to one-line labels only: from the pixel size (17 if the font has none)
        // down one pixel at a time to full × minScale rounded, stopping at the first that fits.
        // Example: 17 with scale 0.5 stops at 9 at most; text still too wide is then elided.
        const int full = f.pixelSize() > 0 ? f.pixelSize() : 17;
        const int min = std::max(1, int(full * (minScale > 0 ? minScale : 1.0) + 0.5));
        for (int px = full; px >= min; --px) {
            f.setPixelSize(px);
            if (QFontMetricsF(f).horizontalAdvance(shown) <= size.width())
                break;
        }
    }
    l.fitted = f;
    // Single lines are elided at the box width in the fitted font; wrapped text is not elided.
    l.visible = lines == 1 ? QFontMetrics(f).elidedText(shown, Qt::ElideRight, size.width()) : shown;
    // Line breaks and tabs are laid out by drawText; everything else is shaped once and kept.
    l.plain = !l.visible.contains(QLatin1Char('\n')) && !l.visible.contains(QLatin1Char('\t'))
              && !l.visible.contains(QChar::LineSeparator);
    l.staticText = QStaticText();
    if (l.plain) {
        l.staticText.setTextFormat(Qt::PlainText);
        l.staticText.setText(l.visible);
        QTextOption option(label->alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(lines == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
        l.staticText.setTextOption(option);
        // Width -1 keeps a single line unwrapped; wrapped text breaks at the label's width.
        l.staticText.setTextWidth(lines == 1 ? -1 : size.width());
        l.staticText.prepare(QTransform(), f);
    }
    return l;
}
}

int UILabelLayout::layoutCount(const UILabel *label)
{
    const auto it = labelLayouts().constFind(label);
    // Zero for a label never laid out.
    return it == labelLayouts().constEnd() ? 0 : it->count;
}

QFont UILabel::fittedFont() const
{
    return layoutOf(this, m_lines, m_adjust, m_minScale).fitted;
}

QString UILabel::visibleText() const
{
    return layoutOf(this, m_lines, m_adjust, m_minScale).visible;
}

void UILabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor bg = UI::backgroundColor(this);
    // Qt already fills an auto-filled background, so it is painted here only otherwise.
    if (bg.alpha() > 0 && !autoFillBackground())
        p.fillRect(rect(), bg);
    // A set pixmap is stretched over the box and the text is not drawn.
    if (!pixmap().isNull()) {
        p.drawPixmap(rect(), pixmap());
        return;
    }
    const LabelLayout &l = layoutOf(this, m_lines, m_adjust, m_minScale);
    p.setFont(l.fitted);
    p.setPen(textColor());
    if (!l.plain) {
        p.drawText(rect(), int(alignment()) | (m_lines == 1 ? 0 : int(Qt::TextWordWrap)), l.visible);
        return;
    }
    // Placed as drawText would place it: aligned in the box, centred on the line height.
    const QSizeF sz = l.staticText.size();
    // visualAlignment swaps left and right in right-to-left layouts.
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    double x = 0;
    // Horizontal placement is done here only for one line; wrapped text is aligned by its text
    // option within the label's width.
    if (m_lines == 1) {
        if (a & Qt::AlignRight)
            x = width() - sz.width();
        else if (a & Qt::AlignHCenter)
            x = (width() - sz.width()) / 2;
    }
    double y = 0;
    if (a & Qt::AlignBottom)
        y = height() - sz.height();
    else if (a & Qt::AlignVCenter)
        y = (height() - sz.height()) / 2;
    // The clip keeps text that overflows the box inside the label.
    p.setClipRect(rect());
    p.drawStaticText(QPointF(x, y), l.staticText);
}

// ---------------------------------------------------------------- UIButton

UIButton::UIButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(UIFont::systemFont(15));
    // Only Normal gets a default title colour; other states fall back to it.
    m_colors[Normal] = Qt::white;
    setFocusPolicy(Qt::NoFocus);
}

void UIButton::setTitle(const QString &t, State s)
{
    m_titles[s] = t;
    // The Normal title is mirrored into QAbstractButton's text.
    if (s == Normal)
        setText(t);
    update();
}

QString UIButton::title(State s) const { return m_titles[s]; }

void UIButton::setTitleColor(const QColor &c, State s)
{
    m_colors[s] = c;
    update();
}

void UIButton::setImage(const QPixmap &p, State s)
{
    m_images[s] = p;
    update();
}

QPixmap UIButton::image(State s) const { return m_images[s]; }

void UIButton::setBackgroundImage(const QPixmap &p, State s)
{
    m_backgrounds[s] = p;
    update();
}

QPixmap UIButton::backgroundImage(State s) const { return m_backgrounds[s]; }

void UIButton::setSelected(bool on)
{
    m_selected = on;
    update();
}

void UIButton::setTitleFont(const QFont &f)
{
    setFont(f);
    update();
}

UIButton::State UIButton::currentState() const
{
    // Precedence: disabled, then pressed, then selected, then normal.
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Highlighted;
    if (m_selected)
        return Selected;
    return Normal;
}

QString UIButton::currentTitle() const
{
    const State s = currentState();
    // A state with no title of its own shows the Normal title.
    return m_titles[s].isEmpty() ? m_titles[Normal] : m_titles[s];
}

void UIButton::addTarget(QObject *target, const char *action)
{
    const QByteArray name(action ? action : "");
    QPointer<QObject> t(target);
    // A target given and later destroyed silences the button rather than falling back to the
    // responder chain; with no target, each click walks the chain from the button.
    const bool hadTarget = target != nullptr;
    connect(this, &QAbstractButton::clicked, this, [this, t, hadTarget, name]() {
        if (hadTarget && !t)
            return;
        UIResponder::sendAction(name.constData(), t, this);
    });
}

void UIButton::addAction(std::function<void()> fn)
{
    // An empty function is ignored on click.
    connect(this, &QAbstractButton::clicked, this, [fn]() {
        if (fn)
            fn();
    });
}

QSize UIButton::sizeHint() const
{
    // Background image first, then image, then the title's size plus 16×8 padding.
    if (!m_backgrounds[Normal].isNull())
        return m_backgrounds[Normal].size();
    if (!m_images[Normal].isNull())
        return m_images[Normal].size();
    return QFontMetrics(font()).size(0, m_titles[Normal]) + QSize(16, 8);
}

void UIButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const State s = currentState();
    const QColor bg = UI::backgroundColor(this);
    if (bg.alpha() > 0)
        p.fillRect(rect(), bg);
    // A state without its own background or image uses the Normal one.
    const QPixmap back = m_backgrounds[s].isNull() ? m_backgrounds[Normal] : m_backgrounds[s];
    if (!back.isNull())
        p.drawPixmap(rect(), back);
    const QPixmap img = m_images[s].isNull() ? m_images[Normal] : m_images[s];
    const QString t = currentTitle();
    // An image alone is centred; with a title it sits at the left and the title is centred in the
    // remaining width.
    if (!img.isNull() && t.isEmpty()) {
        QRectF r(QPointF(0, 0), QSizeF(img.size()));
        r.moveCenter(QRectF(rect()).center());
        p.drawPixmap(r.topLeft(), img);
    }
    if (!t.isEmpty()) {
        QFont f = font();
        if (m_adjust) {
            const int full = f.pixelSize() > 0 ? f.pixelSize() : 15;
            // Same shrinking as a label, from 15 px when no pixel size is set, down to m_minScale
            // of it and never below 1 px.
            const int min = std::max(1, int(full * m_minScale + 0.5));
            for (int px = full; px >= min; --px) {
                f.setPixelSize(px);
                if (QFontMetricsF(f).horizontalAdvance(t) <= width())
                    break;
            }
        }
        p.setFont(f);
        // An invalid state colour falls back to Normal's.
        p.setPen(m_colors[s].isValid() ? m_colors[s] : m_colors[Normal]);
        int x = 0;
        if (!img.isNull()) {
            p.drawPixmap(QPointF(0, (height() - img.height()) / 2.0), img);
            x = img.width();
        }
        // The title is elided to the width left beside the image.
        p.drawText(rect().adjusted(x, 0, 0, 0), Qt::AlignCenter, QFontMetrics(f).elidedText(t, Qt::ElideRight, width() - x));
    }
    // A pressed button drawn from title only is darkened by a faint overlay.
    if (s == Highlighted && back.isNull() && img.isNull())
        p.fillRect(rect(), QColor(0, 0, 0, 30));
}
