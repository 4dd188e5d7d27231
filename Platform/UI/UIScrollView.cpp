/*
 * Implements a scroll view that moves one content widget by an offset, plus a row of page dots. A
 * drag from anywhere in the app goes through an application-wide filter to the nearest ancestor
 * scroll view that can move that way, via beginDrag, dragBy and endDrag. The offset is bounded by
 * minimumOffset and maximumOffset, which include the insets and a bottom clearance. That clearance
 * is measured from views registered with standOverListEnds. A second filter watches those views
 * and their ancestors and calls follow on each visible list in the window, so a list resting at
 * its end stays there. Offset animations are cancelled by bumping m_animGen.
 */
#include "Platform/UI/UIScrollView.h"

#include "Platform/UI/AppEventFilter.h"
#include "Platform/UI/UIKeyCommands.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWheelEvent>
#include <cmath>

// Lets a drag that starts on a child (a button in a cell, a label) scroll the
// nearest scroll view that can move that way, as a finger would.
class UIScrollDragFilter : public QObject
{
public:
    // Installs one filter on the application the first time it runs while an application object
    // exists; later calls do nothing, and a call made before qApp exists installs nothing.
    static void ensure()
    {
        // Function-local static: every scroll view shares this one filter, which the application
        // object owns.
        static UIScrollDragFilter *f = nullptr;
        if (!f && qApp) {
            f = new UIScrollDragFilter(qApp);
            qApp->installEventFilter(f);
        }
    }

protected:
    // Sees every event of every object. It returns true only for mouse moves and releases that
    // belong to a drag it has claimed, so clicks that never pass the threshold reach their widgets
    // untouched.
    QUIV_FILTERS_EVERY_OBJECT bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        // A left press on any widget arms a possible drag. The press itself is never consumed, so
        // the child still gets its press and highlights as usual.
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            // m_synthetic skips the fake release sent below; m_active ignores a second button
            // pressed while one press is still being tracked.
            if (m_synthetic || m_active || me->button() != Qt::LeftButton)
                return false;
            auto *w = qobject_cast<QWidget *>(o);
            if (!w)
                return false;
            m_active = true;
            m_target = w;
            m_start = me->globalPosition();
            m_last = m_start;
            m_scroll = nullptr;
            return false;
        }
        // Until a scroll view is chosen, moves pass through. Once one is chosen, every move is
        // consumed and turned into dragBy deltas.
        case QEvent::MouseMove: {
            if (!m_active || m_synthetic)
                return false;
            auto *me = static_cast<QMouseEvent *>(e);
            const QPointF g = me->globalPosition();
            if (!m_scroll) {
                const QPointF d = g - m_start;
                // The finger must travel at least 8 pixels before the axis is judged; below that
                // the press may still become a click.
                if (std::hypot(d.x(), d.y()) < 8)
                    return false;
                // The larger component picks the axis, and a tie counts as vertical. For example,
                // d = (5, 7) is vertical, so only ancestors that can scroll vertically qualify.
                const bool vertical = std::abs(d.y()) >= std::abs(d.x());
                // Walks up from the pressed widget, so the innermost fitting scroll view wins. An
                // outer vertical list can still take a vertical drag that starts inside an inner
                // horizontal strip.
                for (QWidget *p = m_target; p; p = p->parentWidget()) {
                    auto *sv = qobject_cast<UIScrollView *>(p);
                    if (sv && sv->isScrollEnabled()
                        && (vertical ? sv->canScrollVertically() : sv->canScrollHorizontally())) {
                        m_scroll = sv;
                        break;
                    }
                }
                // No ancestor can move along this axis: the gesture stays an ordinary mouse drag
                // for the child.
                if (!m_scroll)
                    return false;
                // The pressed child lets go without a click.
                if (m_target && m_target != m_scroll) {
                    // Guards the re-entrant pass through this same filter that sendEvent causes,
                    // so the fake release is not read as the end of the drag.
                    m_synthetic = true;
                    // The release lands far outside the child, so widgets that act only when
                    // released inside themselves (such as a table row) drop their pressed state
                    // without firing.
                    QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(m_target, &cancel);
                    m_synthetic = false;
                }
                // beginDrag cancels any running animation and records the start offset.
                m_scroll->beginDrag();
                // Rewinding to the press point makes the first dragBy include the threshold
                // distance already moved, so the content stays under the finger from the press
                // onward.
                m_last = m_start;
            }
            if (m_scroll)
                m_scroll->dragBy(g - m_last);
            m_last = g;
            // Consumed so the pressed child does not also see the drag.
            return true;
        }
        // The fake release is let through untouched (m_synthetic). A real release ends the claimed
        // drag and is consumed so the child does not react to it.
        case QEvent::MouseButtonRelease: {
            if (m_synthetic || !m_active)
                return false;
            m_active = false;
            if (m_scroll) {
                m_scroll->endDrag();
                m_scroll = nullptr;
                // Consumed: the gesture was a scroll, so no widget should treat this release as a
                // click.
                return true;
            }
            // No scroll view was claimed, so this was a click or a plain drag, and the release
            // goes to the child.
            return false;
        }
        default:
            return false;
        }
    }

private:
    using QObject::QObject;
    // True from a left press until its release, whether or not a scroll view was found.
    bool m_active = false;
    // Set only while the fake release is being delivered.
    bool m_synthetic = false;
    // The widget that got the press. QPointer turns null if it is destroyed mid-gesture, and the
    // fake release is then skipped.
    QPointer<QWidget> m_target;
    // The scroll view that owns the current drag; null until the threshold is passed and an
    // axis-capable ancestor is found.
    QPointer<UIScrollView> m_scroll;
    // Global press position and the last global position passed on; dragBy receives their
    // difference.
    QPointF m_start, m_last;
};

// m_content is the single child that holds all subviews; applyOffset moves and sizes it.
UIScrollView::UIScrollView(QWidget *parent)
    : UIView(parent)
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("scrollContent"));
    // Both calls set up shared, application-wide handlers, so every scroll view can make them.
    UIScrollDragFilter::ensure();
    UIKeyCommands::install();
}

UIScrollView::UIScrollView(const QRectF &frame, QWidget *parent)
    : UIScrollView(parent)
{
    setFrame(frame);
}

void UIScrollView::setContentSize(const QSizeF &s)
{
    m_contentSize = s;
    // Re-places the content widget so it covers at least the new bounds. The offset itself is not
    // clamped here.
    applyOffset();
}

void UIScrollView::setContentInset(const QMarginsF &m)
{
    m_inset = m;
    // An inset widens minimumOffset and maximumOffset, so a negative top inset value becomes a
    // reachable offset of -top.
    applyOffset();
}

namespace {
// Registry behind standOverListEnds. QPointer entries turn null when a registered view is
// destroyed and are pruned on the next registration.
QList<QPointer<QWidget>> &viewsOverListEnds()
{
    static QList<QPointer<QWidget>> views;
    return views;
}
}

// Tells the lists shown in a window that a view standing over list ends (or a view holding it)
// moved, was resized, shown or hidden.
class UIListEndsWatch : public QObject
{
public:
    // Created lazily and owned by qApp; the QPointer recreates it if it was destroyed.
    static UIListEndsWatch *shared()
    {
        static QPointer<UIListEndsWatch> w;
        if (!w)
            w = new UIListEndsWatch(qApp);
        return w;
    }
    // Filters the view and each ancestor below its window, because moving a holder moves the view
    // too. m_watched stops duplicate installs, and the destroyed hook forgets widgets that go
    // away.
    void watch(QWidget *view)
    {
        for (QWidget *w = view; w && !w->isWindow(); w = w->parentWidget())
            if (!m_watched.contains(w)) {
                m_watched.insert(w);
                w->installEventFilter(this);
                connect(w, &QObject::destroyed, this, [this, w] { m_watched.remove(w); });
            }
    }

protected:
    // Every geometry or visibility change of a watched widget re-runs follow for each visible
    // scroll view in the same window. The event is never consumed.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (auto *w = qobject_cast<QWidget *>(o); w && w->window())
                for (UIScrollView *list : w->window()->findChildren<UIScrollView *>())
                    if (list->isVisible())
                        follow(list);
            break;
        default:
            break;
        }
        return false;
    }

public:
    // What stands over the list's bottom edge came, went or moved: the list hears of it, and a list
    // scrolled to its end stays at its end as the room it keeps there grows. Its end may have been
    // measured with less room while the view standing over it was away (the tab bar slid off for a
    // pushed screen: a reload or a settle as the list is shown again, before the bar is back, brings
    // a list left at its end back by the item's height).
    static void follow(UIScrollView *list)
    {
        // An unset property reads as 0, so the first call treats the list as having had no
        // clearance before.
        const double was = list->property(kClearance).toDouble(), now = list->bottomClearance();
        // At its end as it was laid out then, and scrolled (a list resting at its top stays there).
        const double y = list->m_offset.y();
        // The end test uses the old clearance. Example: content 1000, bounds 600, was 0 gives an
        // end at 400. With now 40, maximumOffset becomes 440 and a list at 400 is moved to 440. A
        // list being dragged or sitting at minimumOffset is left alone.
        const bool atEnd = !list->m_dragging && y > list->minimumOffset().y() + 0.5
                           && y >= list->m_contentSize.height() + list->m_inset.bottom() + was - list->bounds().height() - 0.5;
        // Recorded before the hook runs, so a follow triggered from inside it compares against the
        // new value.
        list->setProperty(kClearance, now);
        list->bottomClearanceChanged();
        if (atEnd && now > was + 0.01)
            list->setContentOffset(QPointF(list->m_offset.x(), std::max(list->m_offset.y(), list->maximumOffset().y())));
    }

private:
    using QObject::QObject;
    // The bottomClearance a list last heard of.
    static constexpr const char *kClearance = "_ui_bottom_clearance";
    QSet<QObject *> m_watched;
};

void UIScrollView::standOverListEnds(QWidget *view)
{
    // Drops destroyed views, then adds this one once; a null view only prunes.
    QList<QPointer<QWidget>> &views = viewsOverListEnds();
    views.removeAll(nullptr);
    if (view && !views.contains(view))
        views.append(view);
    if (view && qApp)
        UIListEndsWatch::shared()->watch(view);
}

void UIScrollView::showEvent(QShowEvent *e)
{
    UIView::showEvent(e);
    // A list shown again measures clearance against what now stands over it, as described on
    // follow.
    UIListEndsWatch::follow(this);
}

double UIScrollView::bottomClearance() const
{
    // Paging views and views wider than their bounds keep no clearance, with a half-pixel
    // tolerance for rounding.
    if (m_paging || m_contentSize.width() > bounds().width() + 0.5)
        return 0;
    QWidget *win = window();
    // Both rectangles are in window coordinates, so views in different parent chains can be
    // compared.
    const QRectF mine(mapTo(win, QPointF(0, 0)), QSizeF(size()));
    double room = 0;
    for (const QPointer<QWidget> &view : viewsOverListEnds()) {
        // Only views in this window that would be visible within it count.
        if (!view || view->window() != win || !view->isVisibleTo(win))
            continue;
        const QRectF over(view->mapTo(win, QPointF(0, 0)), QSizeF(view->size()));
        // It stands over this view's bottom edge when it reaches up into the view from that edge
        // or from below it; a view that ends higher lies over the list's rows, not its end.
        if (over.left() < mine.right() && over.right() > mine.left() && over.top() < mine.bottom()
            && over.bottom() >= mine.bottom())
            room = std::max(room, mine.bottom() - over.top());
    }
    // Capped at the view's own height. Example: a list spanning window y 0–600 and a bar spanning
    // 560–620 give 600 − 560 = 40.
    return std::min(room, double(height()));
}

// Negative insets: a top inset of 60 allows scrolling to y = −60, revealing space above the
// content.
QPointF UIScrollView::minimumOffset() const { return QPointF(-m_inset.left(), -m_inset.top()); }

QPointF UIScrollView::maximumOffset() const
{
    const QSizeF b = bounds().size();
    // The lower bound wins when content is shorter than the bounds. Example: content 1000, bottom
    // inset 0, clearance 40, bounds 600 gives a vertical maximum of 440; content 300 gives the
    // minimum instead.
    return QPointF(std::max(-m_inset.left(), m_contentSize.width() + m_inset.right() - b.width()),
                   std::max(-m_inset.top(), m_contentSize.height() + m_inset.bottom() + bottomClearance() - b.height()));
}

bool UIScrollView::canScrollVertically() const
{
    // m_alwaysV forces vertical scrolling even for short content, which allows the rubber-band
    // pull that refresh relies on. The 0.5 tolerance ignores sub-pixel overflow.
    return m_alwaysV
        || m_contentSize.height() + m_inset.top() + m_inset.bottom() + bottomClearance() > bounds().height() + 0.5;
}

bool UIScrollView::canScrollHorizontally() const
{
    return m_contentSize.width() + m_inset.left() + m_inset.right() > bounds().width() + 0.5;
}

void UIScrollView::setContentOffset(const QPointF &p, bool animated)
{
    // Any call, even one that changes nothing, invalidates a running offset animation, because
    // each tick compares its captured generation to this one.
    ++m_animGen;
    if (!animated) {
        if (p == m_offset)
            return;
        m_offset = p;
        applyOffset();
        contentOffsetChanged();
        if (m_delegate)
            m_delegate->scrollViewDidScroll(this);
        emit didScroll();
        return;
    }
    const QPointF from = m_offset;
    const quint64 gen = m_animGen;
    QPointer<UIScrollView> self(this);
    // Linear over 0.3 s. Each tick applies the interpolated point and fires the same hooks,
    // delegate call and signal as an immediate move. Example: from y=0 to y=100 at t=0.5 gives 50.
    UI::animate(
        this, 0.3,
        [self, from, p, gen](double t) {
            if (!self || self->m_animGen != gen)
                return;
            const QPointF now = from + (p - from) * t;
            if (now != self->m_offset) {
                self->m_offset = now;
                self->applyOffset();
                self->contentOffsetChanged();
                if (self->m_delegate)
                    self->m_delegate->scrollViewDidScroll(self);
                emit self->didScroll();
            }
        },
        [self, gen]() {
            // Only an animation that finished without being superseded reports its end to the
            // delegate.
            if (self && self->m_animGen == gen && self->m_delegate)
                self->m_delegate->scrollViewDidEndScrollingAnimation(self);
        });
}

void UIScrollView::applyOffset()
{
    const QSizeF b = bounds().size();
    // The content widget is at least as large as the view, so a short content area still fills the
    // background and receives input.
    const QSizeF size(std::max(m_contentSize.width(), b.width()), std::max(m_contentSize.height(), b.height()));
    // Offsets are rounded to whole pixels for placement; an offset of 12.6 puts the content at y =
    // −13. Sizes are rounded up.
    const QRect g(int(std::lround(-m_offset.x())), int(std::lround(-m_offset.y())), int(std::ceil(size.width())),
                  int(std::ceil(size.height())));
    if (m_content->geometry() != g)
        m_content->setGeometry(g);
    if (m_indicators)
        update();
}

void UIScrollView::layoutSubviews() { applyOffset(); }

void UIScrollView::beginDrag()
{
    // Stops any animation or settle in progress, so the finger takes over from where the content
    // currently is.
    ++m_animGen;
    m_dragging = true;
    m_dragStartOffset = m_offset;
    // Finger movement is summed from the drag start rather than applied step by step. The target
    // is recomputed from m_dragStartOffset each time, so rubber-banding never compounds.
    m_fingerTotal = QPointF();
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(this);
    didBeginDragging();
}

void UIScrollView::dragBy(const QPointF &fingerDelta)
{
    if (!m_dragging)
        return;
    m_fingerTotal += fingerDelta;
    QPointF target = m_dragStartOffset - m_fingerTotal;
    // An axis that cannot scroll keeps its current value.
    if (!canScrollHorizontally())
        target.setX(m_offset.x());
    if (!canScrollVertically())
        target.setY(m_offset.y());
    const QPointF lo = minimumOffset(), hi = maximumOffset();
    // Past an edge, only half the overshoot is applied when bouncing, and none when not. Example:
    // minimum 0 and a raw target of −40 give −20.
    auto rubber = [this](double v, double l, double h) {
        if (v < l)
            return m_bounces ? l - (l - v) / 2 : l;
        if (v > h)
            return m_bounces ? h + (v - h) / 2 : h;
        return v;
    };
    target = QPointF(rubber(target.x(), lo.x(), hi.x()), rubber(target.y(), lo.y(), hi.y()));
    setContentOffset(target, false);
}

void UIScrollView::endDrag()
{
    if (!m_dragging)
        return;
    // Cleared before the hooks run, so subclasses see the drag as over when they react to it.
    m_dragging = false;
    didEndDragging();
    // Always reported as true, because settle below always runs unless a new drag has begun.
    const bool willSettle = true;
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(this, willSettle);
    // The delegate callback may have started another drag; settling now would fight it.
    if (!m_dragging)
        settle();
}

void UIScrollView::settle()
{
    const QPointF lo = minimumOffset(), hi = maximumOffset();
    // Without paging, settling only pulls a rubber-banded offset back within bounds.
    QPointF target(std::clamp(m_offset.x(), lo.x(), hi.x()), std::clamp(m_offset.y(), lo.y(), hi.y()));
    if (m_paging) {
        const QSizeF page = bounds().size();
        if (page.width() > 0 && canScrollHorizontally()) {
            const double moved = m_offset.x() - m_dragStartOffset.x();
            // Pages are counted from where the drag began. A move of more than a fifth of a page
            // goes one page on or back. Example: page 375, start 375 gives index 1; a move of +100
            // (more than 75) gives index 2, so the target is 750, clamped to the maximum.
            double idx = std::round(m_dragStartOffset.x() / page.width());
            if (moved > page.width() * 0.2)
                idx += 1;
            else if (moved < -page.width() * 0.2)
                idx -= 1;
            target.setX(std::clamp(idx * page.width(), lo.x(), hi.x()));
        }
        // Vertical paging applies only when the view cannot also scroll sideways.
        if (page.height() > 0 && canScrollVertically() && !canScrollHorizontally()) {
            const double moved = m_offset.y() - m_dragStartOffset.y();
            double idx = std::round(m_dragStartOffset.y() / page.height());
            if (moved > page.height() * 0.2)
                idx += 1;
            else if (moved < -page.height() * 0.2)
                idx -= 1;
            target.setY(std::clamp(idx * page.height(), lo.y(), hi.y()));
        }
    }
    QPointer<UIScrollView> self(this);
    auto finish = [self]() {
        if (self && self->m_delegate)
            self->m_delegate->scrollViewDidEndDecelerating(self);
    };
    // Nothing to animate: the deceleration-ended callback fires at once, so the delegate always
    // hears it.
    if (target == m_offset) {
        finish();
        return;
    }
    const QPointF from = m_offset;
    // A fresh generation, so a new drag or setContentOffset during the 0.25 s ease-out stops this
    // animation and suppresses its finish.
    const quint64 gen = ++m_animGen;
    UI::animate(
        this, 0.25,
        [self, from, target, gen](double t) {
            if (!self || self->m_animGen != gen)
                return;
            self->m_offset = from + (target - from) * t;
            self->applyOffset();
            self->contentOffsetChanged();
            if (self->m_delegate)
                self->m_delegate->scrollViewDidScroll(self);
            emit self->didScroll();
        },
        [self, gen, finish]() {
            if (self && self->m_animGen == gen)
                finish();
        },
        UI::Curve::EaseOut);
}

void UIScrollView::simulateDrag(const QPointF &delta)
{
    beginDrag();
    // Eight equal steps put the drag through the same rubber-band and hook path as real mouse
    // moves.
    const int steps = 8;
    for (int i = 0; i < steps; ++i)
        dragBy(delta / steps);
    endDrag();
}

void UIScrollView::wheelEvent(QWheelEvent *e)
{
    const QPoint px = e->pixelDelta();
    // Touchpads give pixel deltas. Wheels give angle units of 120 per notch, and each notch
    // becomes 40 pixels. Example: one notch up gives 120 → d.y = 40, so the offset moves by −40.
    const QPointF d = !px.isNull() ? QPointF(px) : QPointF(e->angleDelta()) / 120.0 * 40.0;
    // Content follows the fingers: a positive delta shows earlier content.
    if (!scrollByUser(-d, e->phase(), false)) {
        // Ignored wheel events go on to the parent, so an outer scroll view or window can use a
        // scroll this view could not.
        e->ignore();
        return;
    }
    e->accept();
}

bool UIScrollView::scrollByUser(const QPointF &delta, Qt::ScrollPhase phase, bool fromKeys)
{
    // A user scroll is refused while a drag is in progress, so the two inputs never fight.
    if (!m_scrollEnabled || m_dragging)
        return false;
    if (delta.isNull()) {
        // Touchpad gesture boundaries arrive with a zero delta; they are passed on so overscroll
        // can reset its state.
        if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd)
            overscroll(0, phase, fromKeys);
        return false;
    }
    const bool vertical = canScrollVertically();
    const QPointF lo = minimumOffset(), hi = maximumOffset();
    const QPointF want = m_offset + QPointF(canScrollHorizontally() ? delta.x() : 0, vertical ? delta.y() : 0);
    // Clamped into range, with no rubber band for wheel or keys.
    const QPointF target(std::clamp(want.x(), lo.x(), std::max(lo.x(), hi.x())),
                         std::clamp(want.y(), lo.y(), std::max(lo.y(), hi.y())));
    if (target != m_offset) {
        setContentOffset(target, false);
        return true;
    }
    // Already at the edge: the scroll goes past it, as a drag that pulls beyond it.
    if ((vertical || m_alwaysV) && std::abs(delta.y()) > std::abs(delta.x()))
        return overscroll(delta.y(), phase, fromKeys);
    return false;
}

bool UIScrollView::scrollForKey(int key)
{
    const double line = 40;
    // A page is the view height minus one line, so one line of context stays on screen, and never
    // less than a line. Example: height 600 gives 560.
    const double page = std::max(line, bounds().height() - line);
    switch (key) {
    case Qt::Key_Up:
        return scrollByUser(QPointF(0, -line), Qt::NoScrollPhase, true);
    case Qt::Key_Down:
        return scrollByUser(QPointF(0, line), Qt::NoScrollPhase, true);
    case Qt::Key_PageUp:
        return scrollByUser(QPointF(0, -page), Qt::NoScrollPhase, true);
    case Qt::Key_PageDown:
        return scrollByUser(QPointF(0, page), Qt::NoScrollPhase, true);
    case Qt::Key_Home:
        // Home and End jump directly and never reach overscroll, so they cannot trigger refresh or
        // load-more.
        if (!m_scrollEnabled || m_dragging)
            return false;
        setContentOffset(QPointF(m_offset.x(), minimumOffset().y()), false);
        return true;
    case Qt::Key_End:
        if (!m_scrollEnabled || m_dragging)
            return false;
        setContentOffset(QPointF(m_offset.x(), maximumOffset().y()), false);
        return true;
    default:
        return false;
    }
}

// Accepting keeps presses on the view's own background from propagating to parents; drags arrive
// through the application filter.
void UIScrollView::mousePressEvent(QMouseEvent *e) { e->accept(); }
void UIScrollView::mouseMoveEvent(QMouseEvent *e) { e->accept(); }
void UIScrollView::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }

void UIScrollView::paintEvent(QPaintEvent *e) { UIView::paintEvent(e); }

// ---------------------------------------------------------------- page control

UIPageControl::UIPageControl(QWidget *parent)
    : UIView(parent)
{
    // The dots never take input, so taps fall through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UIPageControl::setNumberOfPages(int n)
{
    m_pages = std::max(0, n);
    // Keeps the current page valid when the count shrinks; with zero pages it is 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    setHidden(m_hideSingle && m_pages <= 1);
    update();
}

void UIPageControl::setCurrentPage(int p)
{
    // Out-of-range pages clamp to the first or last.
    m_current = std::clamp(p, 0, std::max(0, m_pages - 1));
    update();
}

void UIPageControl::setHidesForSinglePage(bool on)
{
    m_hideSingle = on;
    setHidden(m_hideSingle && m_pages <= 1);
}

void UIPageControl::paintEvent(QPaintEvent *e)
{
    UIView::paintEvent(e);
    if (m_pages <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double d = 7, gap = 9;
    // Dots are 7 pixels with 9-pixel gaps, centred in the control. Example: 3 pages span 3×7 + 2×9
    // = 39 pixels.
    const double total = m_pages * d + (m_pages - 1) * gap;
    double x = (width() - total) / 2;
    const double y = (height() - d) / 2;
    for (int i = 0; i < m_pages; ++i) {
        // Only the current index gets the other tint.
        p.setBrush(i == m_current ? m_currentTint : m_tint);
        p.drawEllipse(QRectF(x, y, d, d));
        x += d + gap;
    }
}
