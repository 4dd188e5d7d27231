/*
 * Draws a dark rounded box over a parent view, holding either a turning spinner with optional
 * texts or a brief text message, and frees itself once hidden. A shared registry keeps HUDs in the
 * order they were last shown, so visibleHUDs and replaceOtherMessages can find them; show appends
 * a HUD and done removes it. A spinner shown in one turn of the event loop adopts the GET requests
 * started during that turn and cancels them when its enclosing screen is destroyed. hide sets
 * m_hiding, optionally fades, then done stops the timer, detaches from the parent, queues deletion
 * and runs the completion last.
 */
#include "Platform/UI/UIProgressHUD.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
// HUDs in the order show last put them there; entries turn null once a HUD is destroyed, so every
// reader skips null ones.
QList<QPointer<UIProgressHUD>> &registry()
{
    static QList<QPointer<UIProgressHUD>> l;
    return l;
}
// The spinner that came up in this turn of the event loop: the requests started with it are its wait.
QPointer<UIProgressHUD> &adopting()
{
    // Set by adoptRequests and cleared by its zero-delay timer, or by setMode when the spinner
    // becomes a text message.
    static QPointer<UIProgressHUD> h;
    return h;
}
// Inner margin on each side of the box; relayout also keeps two margins outside it, so bounds 400
// wide give a text width of at most 400 - 80 = 320.
const double kMargin = 20;
const double kPadding = 4;
}

UIProgressHUD::UIProgressHUD(QWidget *view)
    : UIView(view)
{
    setObjectName(QStringLiteral("progressHUD"));
    if (view) {
        UI::setFrame(this, UI::bounds(view));
        // The filter lets eventFilter resize the HUD whenever the parent is resized.
        view->installEventFilter(this);
    } else {
        UI::setFrame(this, UI::screenBounds());
    }
    m_spinTimer = new QTimer(this);
    // Twelve steps of 80 ms make one full turn every 960 ms.
    m_spinTimer->setInterval(80);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spin = (m_spin + 1) % 12;
        // Only the spokes change: the rest of the message, and whatever lies under it (a loading
        // cover over a whole screen), is not painted again for each step.
        update(spinnerRect());
    });
    // A new HUD stays hidden until show is called.
    QWidget::hide();
}

UIProgressHUD *UIProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *h = new UIProgressHUD(view);
    h->show(animated);
    return h;
}

UIProgressHUD *UIProgressHUD::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
    const QObjectList kids = view->children();
    // Walks from the last child back, so the most recently stacked HUD that is not fading out
    // wins.
    for (int i = int(kids.size()) - 1; i >= 0; --i)
        if (auto *h = qobject_cast<UIProgressHUD *>(kids.at(i)))
            if (!h->m_hiding)
                return h;
    return nullptr;
}

bool UIProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    UIProgressHUD *h = HUDForView(view);
    if (!h)
        return false;
    h->hide(animated);
    return true;
}

QList<UIProgressHUD *> UIProgressHUD::visibleHUDs()
{
    QList<UIProgressHUD *> out;
    for (const auto &p : registry())
        if (p && !p->m_hiding && !p->m_finished)
            out.append(p);
    return out;
}

void UIProgressHUD::setMode(Mode m)
{
    m_mode = m;
    // A brief message only tells: clicks and typing go on to the screen under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, m == Mode::Text);
    // A text message adopts no requests.
    if (m == Mode::Text && adopting() == this)
        adopting() = nullptr;
    relayout();
    // Only a HUD already shown replaces other messages here; one not yet shown does so in show.
    if (m == Mode::Text && registry().contains(this))
        replaceOtherMessages();
}

void UIProgressHUD::replaceOtherMessages()
{
    // Iterates over a copy because hide(false) runs done, which removes entries from the registry.
    const QList<QPointer<UIProgressHUD>> shown = registry();
    for (const QPointer<UIProgressHUD> &h : shown)
        if (h && h != this && h->m_mode == Mode::Text && h->window() == window())
            h->hide(false);
}

void UIProgressHUD::adoptRequests()
{
    // The first spinner makes the single connection for the whole process.
    static bool watching = false;
    if (!watching) {
        watching = true;
        HttpClient *client = HttpClient::shared();
        QObject::connect(client, &HttpClient::requestStarted, client, [](HttpRequest *request) {
            UIProgressHUD *h = adopting();
            if (!h || !request || h->m_mode != Mode::Indeterminate || h->m_hiding || h->m_finished)
                return;
            // A write the user made goes through even when its screen is left: its answer is still
            // handed back or announced (a new magazine, a saved choice of columns).
            if (request->method() != QByteArrayLiteral("GET"))
                return;
            // Leaving the screen drops what it waits for (its callbacks would find it gone).
            if (UIViewController *screen = UIViewController::enclosingController(h))
                QObject::connect(screen, &QObject::destroyed, request, [request] { request->cancel(); });
        });
    }
    adopting() = this;
    // The zero-delay timer fires after the current event is handled, ending the adoption; a newer
    // spinner that took over is left in place.
    QTimer::singleShot(0, this, [this] {
        if (adopting() == this)
            adopting() = nullptr;
    });
}
void UIProgressHUD::setLabelText(const QString &t)
{
    m_label = t;
    relayout();
}
void UIProgressHUD::setDetailsLabelText(const QString &t)
{
    m_details = t;
    relayout();
}
void UIProgressHUD::setSquare(bool on)
{
    m_square = on;
    relayout();
}
void UIProgressHUD::setColor(const QColor &c)
{
    m_boxColor = c;
    update();
}
void UIProgressHUD::setMinSize(const QSizeF &s)
{
    m_minSize = s;
    relayout();
}

void UIProgressHUD::show(bool animated)
{
    // A finished HUD is already queued for deletion, so it cannot be shown again.
    if (m_finished)
        return;
    // Removing before appending moves a HUD shown again to the newest end.
    registry().removeAll(this);
    registry().append(this);
    relayout();
    raise();
    QWidget::show();
    if (m_mode == Mode::Indeterminate) {
        m_spinTimer->start();
        adoptRequests();
    } else {
        replaceOtherMessages();
    }
    if (animated) {
        UI::setAlpha(this, 0);
        UI::animate(this, 0.3, [this](double t) { UI::setAlpha(this, t); });
    } else {
        UI::setAlpha(this, 1);
    }
}

void UIProgressHUD::hide(bool animated)
{
    if (m_hiding || m_finished)
        return;
    // Drops a pending delayed hide, since this hide takes over.
    if (m_hideTicket) {
        Scheduler::instance().cancel(m_hideTicket);
        m_hideTicket = 0;
    }
    m_hiding = true;
    if (animated) {
        const double start = UI::alpha(this);
        // Fades from the current alpha, so a hide during the fade-in does not jump back to fully
        // opaque.
        UI::animate(this, 0.3, [this, start](double t) { UI::setAlpha(this, start * (1.0 - t)); }, [this] { done(); });
    } else {
        done();
    }
}

void UIProgressHUD::hide(bool animated, double afterSeconds)
{
    if (m_hideTicket)
        Scheduler::instance().cancel(m_hideTicket);
    // Each call replaces the earlier delay; the callback clears the ticket first so hide does not
    // cancel a ticket that already fired.
    m_hideTicket = Scheduler::instance().after(afterSeconds, this, [this, animated] {
        m_hideTicket = 0;
        hide(animated);
    });
}

void UIProgressHUD::done()
{
    if (m_finished)
        return;
    // Set first so that any later call returns at once.
    m_finished = true;
    m_spinTimer->stop();
    registry().removeAll(this);
    QWidget::hide();
    // The completion is moved out before detaching and run last, so a completion that shows a new
    // HUD on the same view never finds this one.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Unparenting takes the HUD out of HUDForView's search of the old parent's children.
    setParent(nullptr);
    deleteLater();
    if (completion)
        completion();
}

void UIProgressHUD::moveToView(QWidget *view)
{
    if (!view || view == parentWidget())
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Read before setParent, because reparenting a widget hides it; a shown HUD is raised and
    // shown again below.
    const bool shown = !isHidden();
    setParent(view);
    view->installEventFilter(this);
    UI::setFrame(this, UI::bounds(view));
    if (shown) {
        raise();
        QWidget::show();
    }
}

bool UIProgressHUD::eventFilter(QObject *o, QEvent *e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize)
        UI::setFrame(this, UI::bounds(parentWidget()));
    return false;
}

// The back item of the screen under the spinner (or of a screen holding it) at a point.
QWidget *UIProgressHUD::backItemAt(const QPointF &globalPos) const
{
    if (m_mode != Mode::Indeterminate)
        return nullptr;
    // Walks outward from the innermost enclosing screen, taking the first back item under the
    // point.
    for (UIViewController *vc = UIViewController::enclosingController(this); vc; vc = vc->parentViewController()) {
        QWidget *item = vc->backItem();
        if (item && item->isEnabled() && item->isVisible()
            && item->rect().contains(item->mapFromGlobal(globalPos).toPoint()))
            return item;
    }
    return nullptr;
}

// Hands a press, move or release on to the back item; the item may take the screen (and
// this spinner) away.
void UIProgressHUD::passOn(QMouseEvent *e)
{
    const QPointer<QWidget> item = m_passing;
    // The item is captured before a release clears m_passing, so the release still reaches the
    // item.
    if (e->type() == QEvent::MouseButtonRelease)
        m_passing = nullptr;
    if (!item)
        return;
    // Only the local position is remapped, into the item's coordinates.
    QMouseEvent copy(e->type(), item->mapFromGlobal(e->globalPosition()), e->scenePosition(), e->globalPosition(),
                     e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
    QApplication::sendEvent(item, &copy);
}

void UIProgressHUD::mousePressEvent(QMouseEvent *e)
{
    // Chosen on the press only; moves and releases follow the item chosen here.
    m_passing = backItemAt(e->globalPosition());
    if (!m_passing) {
        UIView::mousePressEvent(e);
        return;
    }
    // Accepted so the press does not travel on to the parent view.
    e->accept();
    passOn(e);
}

// A double click is treated as a fresh press, so it too reaches the back item.
void UIProgressHUD::mouseDoubleClickEvent(QMouseEvent *e) { mousePressEvent(e); }

void UIProgressHUD::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_passing) {
        UIView::mouseMoveEvent(e);
        return;
    }
    e->accept();
    passOn(e);
}

void UIProgressHUD::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_passing) {
        UIView::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    passOn(e);
}

void UIProgressHUD::layoutSubviews() { relayout(); }

void UIProgressHUD::relayout()
{
    const QFont lf = UIFont::boldSystemFont(16);
    const QFont df = UIFont::boldSystemFont(12);
    const QRectF b = bounds();
    const double maxW = std::max(0.0, b.width() - 4 * kMargin);
    double w = 0, h = 0;
    // The spinner takes a 37 square above the texts; in text mode it takes no room.
    double indicator = m_mode == Mode::Indeterminate ? 37 : 0;
    w = indicator;
    h = indicator;
    QSizeF ls, ds;
    if (!m_label.isEmpty()) {
        // The label is not word-wrapped, but its width is clamped to maxW.
        ls = QFontMetricsF(lf).boundingRect(QRectF(0, 0, maxW, 1000), Qt::AlignCenter, m_label).size();
        ls.setWidth(std::min(ls.width(), maxW));
        w = std::max(w, ls.width());
        // Padding goes only between parts, never above the first one.
        h += (h > 0 ? kPadding : 0) + ls.height();
    }
    if (!m_details.isEmpty()) {
        ds = QFontMetricsF(df).boundingRect(QRectF(0, 0, maxW, 1000), Qt::AlignCenter | Qt::TextWordWrap, m_details).size();
        ds.setWidth(std::min(ds.width(), maxW));
        w = std::max(w, ds.width());
        h += (h > 0 ? kPadding : 0) + ds.height();
    }
    w += 2 * kMargin;
    h += 2 * kMargin;
    // A square box takes the larger side, e.g. 117 by 101 becomes 117 by 117.
    if (m_square) {
        const double s = std::max(w, h);
        w = s;
        h = s;
    }
    w = std::max(w, m_minSize.width());
    h = std::max(h, m_minSize.height());
    m_box = QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h);
    // For a spinner with a 20-high label: contentH = 37 + 4 + 20 = 61, the box is 101 high, and y
    // = box middle - 30.5 + 41 = box middle + 10.5.
    double contentH = indicator + (!m_label.isEmpty() ? (indicator > 0 ? kPadding : 0) + ls.height() : 0)
                      + (!m_details.isEmpty() ? kPadding + ds.height() : 0);
    double y = m_box.center().y() - contentH / 2 + indicator + (indicator > 0 ? kPadding : 0);
    m_labelRect = QRectF(m_box.x() + kMargin / 2, y, w - kMargin, ls.height());
    if (!m_label.isEmpty())
        y += ls.height() + kPadding;
    m_detailsRect = QRectF(m_box.x() + kMargin / 2, y, w - kMargin, ds.height());
    update();
}

QPointF UIProgressHUD::spinnerCenter() const
{
    // Works back from the label rectangle: label top minus padding minus 37 is the spinner's top,
    // and adding 18.5 gives its middle; with no texts it sits in the box's middle.
    const double contentTop = m_labelRect.y() - (m_label.isEmpty() && m_details.isEmpty() ? 0 : kPadding) - 37;
    return {m_box.center().x(), m_label.isEmpty() && m_details.isEmpty() ? m_box.center().y() : contentTop + 18.5};
}

QRect UIProgressHUD::spinnerRect() const
{
    // Spokes reach 16 from the middle, and are drawn antialiased: a margin of a few pixels.
    const QPointF c = spinnerCenter();
    // A 38 square around the middle holds the 16-long spokes with a pixel or so to spare for
    // antialiasing.
    return QRectF(c.x() - 19, c.y() - 19, 38, 38).toAlignedRect();
}

void UIProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_boxColor);
    p.drawRoundedRect(m_box, 10, 10);
    if (m_mode == Mode::Indeterminate) {
        const QPointF c = spinnerCenter();
        for (int i = 0; i < 12; ++i) {
            QColor col = Qt::white;
            // With m_spin = 3, spoke 2 gets (2 - 3 + 12) % 12 = 11 and full opacity, while spoke 3
            // gets 0 and alpha 0.25, so the bright head sits just behind m_spin.
            col.setAlphaF(0.25 + 0.75 * (((i - m_spin + 12) % 12) / 11.0));
            p.save();
            p.translate(c);
            // Twelve spokes, 30 degrees apart.
            p.rotate(i * 30.0);
            p.setBrush(col);
            // Each spoke runs from 16 to 7 away from the middle.
            p.drawRoundedRect(QRectF(-1.5, -16, 3, 9), 1.5, 1.5);
            p.restore();
        }
    }
    p.setPen(Qt::white);
    if (!m_label.isEmpty()) {
        p.setFont(UIFont::boldSystemFont(16));
        p.drawText(m_labelRect, Qt::AlignCenter, m_label);
    }
    if (!m_details.isEmpty()) {
        p.setFont(UIFont::boldSystemFont(12));
        p.drawText(m_detailsRect, Qt::AlignCenter | Qt::TextWordWrap, m_details);
    }
}
