#include "Platform/UI/UIControls.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"

#include <QHash>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionButton>

// ---------------------------------------------------------------- responder chain

namespace {
QHash<QByteArray, UIResponder::ControllerAction> &controllerActions()
{
    static QHash<QByteArray, UIResponder::ControllerAction> m;
    return m;
}

bool invoke(QObject *o, const char *action, QObject *sender)
{
    const QMetaObject *mo = o->metaObject();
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
    if (auto *w = qobject_cast<QWidget *>(o)) {
        if (UIViewController *c = UIViewController::controllerOfView(w))
            return c;
        return w->parentWidget();
    }
    if (auto *c = qobject_cast<UIViewController *>(o)) {
        if (c->isViewLoaded() && c->view()->parentWidget())
            return c->view()->parentWidget();
        return c->parentViewController();
    }
    return o->parent();
}

bool sendAction(const char *action, QObject *target, QObject *sender)
{
    if (!action || !*action)
        return false;
    if (target)
        return invoke(target, action, sender);
    for (QObject *o = sender; o; o = nextResponder(o))
        if (invoke(o, action, sender))
            return true;
    return false;
}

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
    UI::setFrame(this, QRectF(QPointF(0, 0), QSizeF(image.size())));
}

void UIImageView::setImage(const QPixmap &image)
{
    m_image = image;
    // A copy fitted to the view belongs to the picture it was made from.
    if (m_fittedFrom != image.cacheKey())
        m_fitted = QPixmap();
    update();
}

void UIImageView::setContentMode(UIViewContentMode m)
{
    m_mode = m;
    update();
}

QPixmap UIImageView::displayedImage() const
{
    if (isAnimating() && m_frameIndex >= 0 && m_frameIndex < m_frames.size())
        return m_frames.at(m_frameIndex);
    return m_image;
}

void UIImageView::startAnimating()
{
    if (isAnimating() || m_frames.isEmpty())
        return;
    const double duration = m_duration > 0 ? m_duration : m_frames.size() / 30.0;
    const double per = duration / m_frames.size();
    m_frameIndex = 0;
    m_ticks = 0;
    update();
    m_ticket = Scheduler::instance().every(per, this, [this] { tick(); });
}

void UIImageView::tick()
{
    ++m_ticks;
    const int total = m_frames.size();
    if (m_repeat > 0 && m_ticks >= total * m_repeat) {
        stopAnimating();
        return;
    }
    m_frameIndex = m_ticks % total;
    update();
}

void UIImageView::stopAnimating()
{
    if (m_ticket)
        Scheduler::instance().cancel(m_ticket);
    m_ticket = 0;
    m_frameIndex = -1;
    update();
}

namespace {
quint64 g_scaledCopies = 0;
}

quint64 UIImageView::scaledCopiesMade() { return g_scaledCopies; }

void UIImageView::paintEvent(QPaintEvent *e)
{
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
    if (m_fittedFrom != pm.cacheKey() || m_fittedFor != size() || m_fittedMode != int(m_mode) || m_fitted.isNull()
        || !qFuzzyCompare(m_fitted.devicePixelRatio(), dpr)) {
        ++g_scaledCopies;
        const QPixmap whole = pm.scaled(targetPx.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPoint offset = ((QPointF(visible.topLeft()) - target.topLeft()) * dpr).toPoint();
        m_fitted = whole.copy(QRect(offset, (QSizeF(visible.size()) * dpr).toSize()));
        m_fitted.setDevicePixelRatio(dpr);
        m_fittedFrom = pm.cacheKey();
        m_fittedFor = size();
        m_fittedMode = int(m_mode);
    }
    p.drawPixmap(visible.topLeft(), m_fitted);
}

// ---------------------------------------------------------------- UILabel

UILabel::UILabel(QWidget *parent)
    : QLabel(parent)
{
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
    return palette().color(foregroundRole());
}

void UILabel::setNumberOfLines(int n)
{
    m_lines = n;
    setWordWrap(n != 1);
    update();
}

QFont UILabel::fittedFont() const
{
    QFont f = font();
    if (!m_adjust || m_lines != 1)
        return f;
    const int full = f.pixelSize() > 0 ? f.pixelSize() : 17;
    const int min = std::max(1, int(full * (m_minScale > 0 ? m_minScale : 1.0) + 0.5));
    for (int px = full; px >= min; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(text()) <= width())
            break;
    }
    return f;
}

QString UILabel::visibleText() const
{
    if (m_lines != 1)
        return text();
    return QFontMetrics(fittedFont()).elidedText(text(), Qt::ElideRight, width());
}

void UILabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor bg = UI::backgroundColor(this);
    if (bg.alpha() > 0 && !autoFillBackground())
        p.fillRect(rect(), bg);
    if (!pixmap().isNull()) {
        p.drawPixmap(rect(), pixmap());
        return;
    }
    p.setFont(fittedFont());
    p.setPen(textColor());
    if (m_lines == 1)
        p.drawText(rect(), int(alignment()), visibleText());
    else
        p.drawText(rect(), int(alignment()) | Qt::TextWordWrap, text());
}

// ---------------------------------------------------------------- UIButton

UIButton::UIButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(UIFont::systemFont(15));
    m_colors[Normal] = Qt::white;
    setFocusPolicy(Qt::NoFocus);
}

void UIButton::setTitle(const QString &t, State s)
{
    m_titles[s] = t;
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
    return m_titles[s].isEmpty() ? m_titles[Normal] : m_titles[s];
}

void UIButton::addTarget(QObject *target, const char *action)
{
    const QByteArray name(action ? action : "");
    QPointer<QObject> t(target);
    const bool hadTarget = target != nullptr;
    connect(this, &QAbstractButton::clicked, this, [this, t, hadTarget, name]() {
        if (hadTarget && !t)
            return;
        UIResponder::sendAction(name.constData(), t, this);
    });
}

void UIButton::addAction(std::function<void()> fn)
{
    connect(this, &QAbstractButton::clicked, this, [fn]() {
        if (fn)
            fn();
    });
}

QSize UIButton::sizeHint() const
{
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
    const QPixmap back = m_backgrounds[s].isNull() ? m_backgrounds[Normal] : m_backgrounds[s];
    if (!back.isNull())
        p.drawPixmap(rect(), back);
    const QPixmap img = m_images[s].isNull() ? m_images[Normal] : m_images[s];
    const QString t = currentTitle();
    if (!img.isNull() && t.isEmpty()) {
        QRectF r(QPointF(0, 0), QSizeF(img.size()));
        r.moveCenter(QRectF(rect()).center());
        p.drawPixmap(r.topLeft(), img);
    }
    if (!t.isEmpty()) {
        QFont f = font();
        if (m_adjust) {
            const int full = f.pixelSize() > 0 ? f.pixelSize() : 15;
            const int min = std::max(1, int(full * m_minScale + 0.5));
            for (int px = full; px >= min; --px) {
                f.setPixelSize(px);
                if (QFontMetricsF(f).horizontalAdvance(t) <= width())
                    break;
            }
        }
        p.setFont(f);
        p.setPen(m_colors[s].isValid() ? m_colors[s] : m_colors[Normal]);
        int x = 0;
        if (!img.isNull()) {
            p.drawPixmap(QPointF(0, (height() - img.height()) / 2.0), img);
            x = img.width();
        }
        p.drawText(rect().adjusted(x, 0, 0, 0), Qt::AlignCenter, QFontMetrics(f).elidedText(t, Qt::ElideRight, width() - x));
    }
    if (s == Highlighted && back.isNull() && img.isNull())
        p.fillRect(rect(), QColor(0, 0, 0, 30));
}
