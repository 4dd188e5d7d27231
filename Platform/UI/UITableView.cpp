/*
 * Implements a table view built on the scroll view. reloadRows measures each section into a list
 * of row top edges and sets the content size, and layoutRows creates only the rows that intersect
 * the viewport. Rows that scroll away go into pools keyed by reuse identifier, and the data source
 * reuses them through dequeueReusableCellWithIdentifier. While a "picture" scope is held, reloads,
 * layouts and selections run through it via ask, and header or footer swaps wait. State controls
 * inside rows are also veiled, and RowControlGate swallows their input. UIPullingTableView adds a
 * pull-down header and a load-more footer, driven by drag state, wheel overscroll and the owner's
 * finish call.
 */
#include "Platform/UI/UITableView.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/Foundation/Scheduler.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- cell

namespace {
// Object name that marks veils, so setControlsWait can find and delete them without tracking them.
const char *const kVeilName = "_ui_control_waits";

// Over a row's state control while its table holds its picture: shows that the control waits, and
// takes the clicks on it (a view that answers taps sees them before the gate below would).
class ControlVeil : public QWidget
{
public:
    // A child of the control, raised above its siblings, so it paints over the control and
    // receives the clicks first.
    explicit ControlVeil(QWidget *control)
        : QWidget(control)
    {
        setObjectName(QLatin1String(kVeilName));
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        control->installEventFilter(this);
        show();
        raise();
    }

protected:
    // A translucent white wash over the control.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(255, 255, 255, 160)); }
    // Accepted mouse events stop at the veil, so neither the control nor the row beneath it
    // reacts.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    // Follows the control's size so the veil always covers it fully.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// Watches every widget of every row (also ones added later): while the row's table holds its
// picture, input meant for a state control goes nowhere, neither to the control nor to the row.
class RowControlGate : public QObject
{
public:
    // One gate per application, owned by the core application object and recreated if destroyed.
    static RowControlGate *shared()
    {
        static QPointer<RowControlGate> gate;
        if (!gate)
            gate = new RowControlGate(QCoreApplication::instance());
        return gate;
    }
    // Recursively filters the widget and its whole current subtree; the ChildAdded case below
    // extends this to widgets added later.
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QObject *c : w->children())
            if (auto *cw = qobject_cast<QWidget *>(c))
                watch(cw);
    }

protected:
    // Only presses, releases, double clicks, keys and touches are judged; any other event passes.
    // An event is swallowed only when its target is a state control inside a row whose table
    // currently holds its picture.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(w);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (!UITableViewCell::isStateControl(w))
            return false;
        // The nearest enclosing row decides. A control outside any row, or in a row without a
        // table, is never blocked.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *cell = qobject_cast<UITableViewCell *>(p)) {
                UITableView *t = cell->tableView();
                if (!t || !t->isPictureHeld())
                    return false;
                event->accept();
                return true;
            }
        return false;
    }

private:
    using QObject::QObject;
};

// True when the button has a title, image or background image in any of its four states; an empty
// UIButton is treated as a plain area, not a control.
bool drawsOwnContent(const UIButton *b)
{
    for (UIButton::State s : {UIButton::Normal, UIButton::Highlighted, UIButton::Selected, UIButton::Disabled})
        if (!b->title(s).isEmpty() || !b->image(s).isNull() || !b->backgroundImage(s).isNull())
            return true;
    return false;
}
}

UITableViewCell::UITableViewCell(Style, const QString &reuseIdentifier, QWidget *parent)
    : UIView(parent)
    , m_reuseId(reuseIdentifier)
    , m_content(new UIView(this))
{
    m_content->setObjectName(QStringLiteral("contentView"));
    setBackgroundColor(Qt::white);
    // Every row's widgets go under the gate from construction, so blocking works for the cell's
    // lifetime.
    RowControlGate::shared()->watch(this);
}

UILabel *UITableViewCell::textLabel()
{
    // Created on first use, inset 15 pixels on each side and as tall as the row.
    if (!m_textLabel) {
        m_textLabel = new UILabel(m_content);
        m_textLabel->setObjectName(QStringLiteral("textLabel"));
        UI::setFrame(m_textLabel, QRectF(15, 0, std::max(0.0, bounds().width() - 30), bounds().height()));
        m_textLabel->show();
    }
    return m_textLabel;
}

void UITableViewCell::setSelected(bool on, bool)
{
    m_selected = on;
    update();
}

bool UITableViewCell::isStateControl(const QWidget *w)
{
    // Widgets that pass mouse events through, and the veils themselves, never count, so veils are
    // not veiled again.
    if (!w || w->testAttribute(Qt::WA_TransparentForMouseEvents) || dynamic_cast<const ControlVeil *>(w))
        return false;
    if (auto *b = qobject_cast<const UIButton *>(w))
        return drawsOwnContent(b);
    if (qobject_cast<const QAbstractButton *>(w))
        return true;
    // Any other widget counts only if it has a tap recognizer as a direct child.
    return w->findChild<UITapGestureRecognizer *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void UITableViewCell::setControlsWait(bool on)
{
    // Switching off when already off does nothing. Switching on always rebuilds, so repeated calls
    // never stack veils.
    if (!on && !m_controlsWait)
        return;
    m_controlsWait = on;
    for (QWidget *v : findChildren<QWidget *>(QLatin1String(kVeilName)))
        delete v;
    if (!on)
        return;
    // The child list is taken before any veil is created, and veils fail isStateControl, so each
    // control gets exactly one.
    for (QWidget *w : findChildren<QWidget *>())
        if (isStateControl(w))
            new ControlVeil(w);
}

UITableView *UITableViewCell::tableView() const
{
    // Returns the nearest ancestor table, or null when the row is not inside one (for example
    // while parked in a reuse pool).
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *t = qobject_cast<UITableView *>(p))
            return t;
    return nullptr;
}

void UITableViewCell::layoutSubviews()
{
    // The content view always fills the row, and the text label keeps its 15-pixel side insets.
    UI::setFrame(m_content, bounds());
    if (m_textLabel)
        UI::setFrame(m_textLabel, QRectF(15, 0, std::max(0.0, bounds().width() - 30), bounds().height()));
}

void UITableViewCell::paintEvent(QPaintEvent *e)
{
    UIView::paintEvent(e);
    QPainter p(this);
    // A grey wash while pressed, unless the row opts out of selection highlighting.
    if (m_pressed && !m_noSelection)
        p.fillRect(rect(), QColor(0xd9, 0xd9, 0xd9));
    if (m_separator) {
        UITableView *t = tableView();
        // A 1-pixel rule on the row's last pixel line, starting 15 pixels in, coloured by the
        // table or a fallback grey.
        p.fillRect(QRectF(15, height() - 1, width() - 15, 1), t ? t->separatorColor() : QColor(0xc8, 0xc7, 0xcc));
    }
}

void UITableViewCell::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    update();
    e->accept();
}

void UITableViewCell::mouseReleaseEvent(QMouseEvent *e)
{
    const bool was = m_pressed;
    m_pressed = false;
    update();
    // A tap needs a press that began on this row and a release inside it. The drag filter's
    // far-away fake release therefore cancels the press without selecting.
    if (was && rect().contains(e->position().toPoint()))
        if (UITableView *t = tableView())
            t->cellTapped(this);
}

// ---------------------------------------------------------------- table

UITableView::UITableView(const QRectF &frame, QWidget *parent)
    : UIScrollView(frame, parent)
{
    setBackgroundColor(Qt::white);
    // Tables always allow a vertical pull, even when their rows fit, so the header can be pulled
    // down.
    setAlwaysBounceVertical(true);
}

UITableView::~UITableView() = default;

void UITableView::setTableDelegate(UITableViewDelegate *d)
{
    m_tableDelegate = d;
    // The same object serves as scroll delegate, so it also receives scroll and drag callbacks.
    setDelegate(d);
}

void UITableView::setSeparatorStyle(SeparatorStyle s)
{
    m_separator = s;
    // Only rows on screen are updated here; pooled rows get the flag when layoutRows places them
    // again.
    for (UITableViewCell *c : std::as_const(m_visible)) {
        c->m_separator = s == SeparatorStyle::SingleLine;
        c->update();
    }
}

namespace {
// A header or footer set while the picture is held waits, out of sight, in its place in the tree.
void setWaiting(QWidget *contentView, QPointer<QWidget> &waiting, bool &waits, QWidget *shown, QWidget *v)
{
    // Removes an earlier waiting view that is neither the new one nor the one still shown.
    if (waiting && waiting != v && waiting != shown)
        UI::removeFromSuperview(waiting);
    waiting = v;
    waits = true;
    if (v && v != shown) {
        if (v->parentWidget() != contentView)
            v->setParent(contentView);
        // Parked hidden under the content view, so it already has its final parent when
        // releasePicture places it.
        v->hide();
    }
}
}

void UITableView::setTableHeaderView(QWidget *v)
{
    // While held, the current header stays shown and the new one waits until release.
    if (isPictureHeld()) {
        setWaiting(contentView(), m_waitingHeader, m_headerWaits, m_tableHeader, v);
        return;
    }
    placeHeader(v);
    reloadData();
}

void UITableView::setTableFooterView(QWidget *v)
{
    if (isPictureHeld()) {
        setWaiting(contentView(), m_waitingFooter, m_footerWaits, m_tableFooter, v);
        return;
    }
    placeFooter(v);
    reloadData();
}

void UITableView::placeHeader(QWidget *v)
{
    // The previous header leaves the view unless it is the same widget.
    if (m_tableHeader && m_tableHeader != v)
        UI::removeFromSuperview(m_tableHeader);
    m_tableHeader = v;
    if (v)
        UI::addSubview(contentView(), v);
}

void UITableView::placeFooter(QWidget *v)
{
    if (m_tableFooter && m_tableFooter != v)
        UI::removeFromSuperview(m_tableFooter);
    m_tableFooter = v;
    if (v)
        UI::addSubview(contentView(), v);
}

void UITableView::holdPicture(AnswerScope scope)
{
    const bool was = isPictureHeld();
    m_pictureScope = std::move(scope);
    // Acts only on the change from not held to held, so replacing the scope of an already held
    // table does not veil again or re-emit.
    if (was || !isPictureHeld())
        return;
    for (UITableViewCell *c : std::as_const(m_visible))
        c->setControlsWait(true);
    emit pictureHeldChanged(true);
}

void UITableView::releasePicture()
{
    // Nothing to do when no scope is held.
    if (!m_pictureScope)
        return;
    m_pictureScope = nullptr;
    // std::exchange reads and clears the waiting flag and view in one step, so each waiting view
    // is placed once.
    if (std::exchange(m_headerWaits, false)) {
        QWidget *v = std::exchange(m_waitingHeader, nullptr);
        placeHeader(v);
        if (v)
            v->show();
    }
    if (std::exchange(m_footerWaits, false)) {
        QWidget *v = std::exchange(m_waitingFooter, nullptr);
        placeFooter(v);
        if (v)
            v->show();
    }
    // Removes veils only from rows on screen; rows in pools drop theirs when layoutRows gives them
    // the current held state.
    for (UITableViewCell *c : std::as_const(m_visible))
        c->setControlsWait(false);
    emit pictureHeldChanged(false);
}

void UITableView::ask(const std::function<void()> &question)
{
    // While held, the scope decides when, or whether, the work runs; otherwise it runs at once.
    if (m_pictureScope)
        m_pictureScope(question);
    else
        question();
}

int UITableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    // rowTops holds one more entry than there are rows (the end of the last row), so the row count
    // is its size minus one; invalid sections give 0.
    return int(m_sections[size_t(section)].rowTops.size()) - 1;
}

void UITableView::enqueue(UITableViewCell *cell)
{
    // Pooled rows are hidden and lose their pressed highlight, so they reappear clean.
    cell->hide();
    cell->m_pressed = false;
    // Rows without a reuse identifier are not pooled but taken out of the view.
    if (cell->reuseIdentifier().isEmpty()) {
        UI::removeFromSuperview(cell);
        return;
    }
    m_pool[cell->reuseIdentifier()].append(cell);
}

UITableViewCell *UITableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    // The last pooled cell is reused first; prepareForReuse runs before the data source gets it.
    UITableViewCell *c = it->takeLast();
    c->prepareForReuse();
    return c;
}

int UITableView::reusePoolSize(const QString &identifier) const { return int(m_pool.value(identifier).size()); }

void UITableView::reloadData()
{
    // Goes through ask, so a held picture can defer the rebuild.
    ask([this] { reloadRows(); });
}

void UITableView::reloadRows()
{
    // Every on-screen row goes to its pool first, so the layoutRows at the end can reuse them.
    for (UITableViewCell *c : std::as_const(m_visible))
        enqueue(c);
    m_visible.clear();
    for (Section &s : m_sections) {
        if (s.header)
            UI::removeFromSuperview(s.header);
        if (s.footer)
            UI::removeFromSuperview(s.footer);
    }
    m_sections.clear();
    // y runs down the content: table header, then for each section its header, rows and footer,
    // then the table footer. Example: a 100-pixel table header, a 28-pixel section header and
    // three 44-pixel rows give rowTops [128, 172, 216, 260].
    double y = 0;
    if (m_tableHeader) {
        UI::setFrame(m_tableHeader, QRectF(0, 0, bounds().width(), UI::frame(m_tableHeader).height()));
        y = UI::frame(m_tableHeader).height();
    }
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    m_sections.resize(size_t(sections));
    for (int s = 0; s < sections; ++s) {
        Section &sec = m_sections[size_t(s)];
        sec.top = y;
        // A negative height from the delegate, or no delegate, means the table's default height.
        double hh = m_tableDelegate ? m_tableDelegate->tableViewHeightForHeaderInSection(this, s) : -1;
        sec.headerHeight = hh < 0 ? m_headerHeight : hh;
        if (m_tableDelegate) {
            if (QWidget *hv = m_tableDelegate->tableViewViewForHeaderInSection(this, s)) {
                UI::addSubview(contentView(), hv);
                UI::setFrame(hv, QRectF(0, y, bounds().width(), sec.headerHeight));
                sec.header = hv;
            }
        }
        y += sec.headerHeight;
        // Rows are read from m_dataSource without a null check; sections are nonzero only when it
        // is set.
        const int rows = std::max(0, m_dataSource->tableViewNumberOfRowsInSection(this, s));
        sec.rowTops.reserve(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            sec.rowTops.push_back(y);
            double h = m_tableDelegate ? m_tableDelegate->tableViewHeightForRowAtIndexPath(this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            y += h;
        }
        // Closes the list with the end of the last row, even for a section with no rows.
        sec.rowTops.push_back(y);
        double fh = m_tableDelegate ? m_tableDelegate->tableViewHeightForFooterInSection(this, s) : -1;
        sec.footerHeight = fh < 0 ? m_footerHeight : fh;
        if (m_tableDelegate) {
            if (QWidget *fv = m_tableDelegate->tableViewViewForFooterInSection(this, s)) {
                UI::addSubview(contentView(), fv);
                UI::setFrame(fv, QRectF(0, y, bounds().width(), sec.footerHeight));
                sec.footer = fv;
            }
        }
        y += sec.footerHeight;
    }
    if (m_tableFooter) {
        UI::setFrame(m_tableFooter, QRectF(0, y, bounds().width(), UI::frame(m_tableFooter).height()));
        y += UI::frame(m_tableFooter).height();
    }
    // The content is as wide as the view; extraContentHeight leaves room for what subclasses draw
    // after the last row.
    setContentSize(QSizeF(bounds().width(), y + extraContentHeight()));
    // Fewer rows than before: do not leave the view scrolled past the end.
    if (!isDragging() && contentOffset().y() > maximumOffset().y())
        setContentOffset(QPointF(contentOffset().x(), maximumOffset().y()));
    // Runs inside the same asked call, so the rebuild and the first layout happen together.
    layoutVisibleRows();
}

double UITableView::contentHeightOfSections() const
{
    // The last section's end already includes the table header above it; the header height is used
    // alone only when there are no sections.
    double y = m_tableHeader ? UI::frame(m_tableHeader).height() : 0;
    if (!m_sections.empty()) {
        const Section &last = m_sections.back();
        y = last.rowTops.back() + last.footerHeight;
    }
    if (m_tableFooter)
        y += UI::frame(m_tableFooter).height();
    return y;
}

void UITableView::layoutVisibleRows()
{
    // Placing a row can move the offset or frames, which calls back here; the flag stops that
    // nested layout.
    if (m_inLayout)
        return;
    ask([this] { layoutRows(); });
}

void UITableView::layoutRows()
{
    // Set for the whole pass, so frame changes and delegate callbacks below cannot start another
    // layout.
    m_inLayout = true;
    const double top = contentOffset().y();
    const double bottom = top + bounds().height();
    const double w = bounds().width();
    QList<IndexPath> wanted;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[size_t(s)];
        if (sec.rowTops.size() < 2)
            continue;
        // Skips sections with no rows and sections entirely above or below the viewport.
        if (sec.rowTops.back() <= top || sec.rowTops.front() >= bottom)
            continue;
        // First row whose bottom lies below the top edge.
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, top);
        // upper_bound finds the first row top beyond the viewport top, so the row before it
        // contains that edge. Example: rowTops [0, 44, 88, 132] and top 50 give index 2, so r = 1.
        int r = int(first - sec.rowTops.begin()) - 1;
        r = std::max(0, r);
        const int rows = int(sec.rowTops.size()) - 1;
        // Takes rows while they start above the viewport bottom and end below its top.
        for (; r < rows && sec.rowTops[size_t(r)] < bottom; ++r)
            if (sec.rowTops[size_t(r) + 1] > top)
                wanted.append({s, r});
    }
    // Rows that left the screen go back to their pools first, so they can be reused.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Rows that stay keep their cells; wanted is checked linearly for each on-screen row.
        if (!wanted.contains(it.key())) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath &p : wanted) {
        UITableViewCell *cell = m_visible.value(p);
        const Section &sec = m_sections[size_t(p.section)];
        // Rows lie on whole pixels: a row's own rule at its exact bottom (a hairline at height − 0.5)
        // then lands on its last pixel line, never just past it where the next row begins.
        const double top = std::round(sec.rowTops[size_t(p.row)]);
        // Example: tops 43.6 and 87.4 become a row at 44 with height 43.
        const QRectF f(0, top, w, std::round(sec.rowTops[size_t(p.row) + 1]) - top);
        if (!cell) {
            cell = m_dataSource ? m_dataSource->tableViewCellForRowAtIndexPath(this, p) : nullptr;
            // A data source that returns no cell leaves that row empty for this pass.
            if (!cell)
                continue;
            if (cell->parentWidget() != contentView()) {
                cell->setParent(contentView());
                // m_created counts each distinct cell once, however many times it is adopted.
                if (cell->property("_ui_counted").isNull()) {
                    cell->setProperty("_ui_counted", true);
                    ++m_created;
                }
            }
            cell->m_separator = m_separator == SeparatorStyle::SingleLine;
            m_visible.insert(p, cell);
            UI::setFrame(cell, f);
            // The cell is sized and laid out before the delegate sees it and before veils are
            // added over its controls.
            cell->layoutIfNeeded();
            if (m_tableDelegate)
                m_tableDelegate->tableViewWillDisplayCell(this, cell, p);
            // New or reused rows take the table's current held state, adding or removing veils as
            // needed.
            cell->setControlsWait(isPictureHeld());
            cell->show();
        } else if (UI::frame(cell) != f) {
            UI::setFrame(cell, f);
        }
    }
    // Plain tables keep a section's header at the top while its rows pass under it.
    const double visibleTop = contentOffset().y() + contentInset().top();
    for (Section &sec : m_sections) {
        if (!sec.header)
            continue;
        double y = sec.top;
        if (m_style == Style::Plain) {
            const double sectionEnd = sec.rowTops.back() + sec.footerHeight;
            // Sticks to the visible top within its own section, then is pushed up by the section's
            // end. Example: top 100, header 28, section end 400: visibleTop 250 gives 250,
            // visibleTop 390 gives 372.
            y = std::max(sec.top, std::min(visibleTop, sectionEnd - sec.headerHeight));
        }
        const QRectF hf(0, y, w, sec.headerHeight);
        if (UI::frame(sec.header) != hf)
            UI::setFrame(sec.header, hf);
        // Raised so rows passing under a sticky header never draw over it.
        sec.header->raise();
    }
    m_inLayout = false;
    // Subclass hook that runs after each completed pass, with the guard already cleared.
    didLayoutContent();
}

// Each offset change, from drags, animations, wheel or keys, lays out rows again.
void UITableView::contentOffsetChanged() { layoutVisibleRows(); }

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    layoutVisibleRows();
}

UITableViewCell *UITableView::cellForRowAtIndexPath(const IndexPath &p) const { return m_visible.value(p); }

IndexPath UITableView::indexPathForCell(const UITableViewCell *cell) const
{
    for (auto it = m_visible.constBegin(); it != m_visible.constEnd(); ++it)
        if (it.value() == cell)
            return it.key();
    // Linear search over on-screen rows only; a pooled or foreign cell gives {-1, -1}.
    return {-1, -1};
}

QList<UITableViewCell *> UITableView::visibleCells() const
{
    QList<IndexPath> keys = m_visible.keys();
    // Sorted by index path, so callers get rows in order.
    std::sort(keys.begin(), keys.end());
    QList<UITableViewCell *> out;
    for (const IndexPath &p : keys)
        out.append(m_visible.value(p));
    return out;
}

QList<IndexPath> UITableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> keys = m_visible.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QRectF UITableView::rectForRowAtIndexPath(const IndexPath &p) const
{
    // Out-of-range paths give an empty rect, which scrollToRowAtIndexPath uses to do nothing.
    if (p.section < 0 || p.section >= int(m_sections.size()) || p.row < 0 || p.row >= numberOfRowsInSection(p.section))
        return {};
    const Section &sec = m_sections[size_t(p.section)];
    return QRectF(0, sec.rowTops[size_t(p.row)], bounds().width(), sec.rowTops[size_t(p.row) + 1] - sec.rowTops[size_t(p.row)]);
}

QRectF UITableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section &sec = m_sections[size_t(section)];
    return QRectF(0, sec.top, bounds().width(), sec.headerHeight);
}

bool UITableView::indexPathForRowAtPoint(const QPointF &pt, IndexPath *out) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[size_t(s)];
        // Points on section headers or footers fall outside the row span and belong to no row.
        if (sec.rowTops.size() < 2 || pt.y() < sec.rowTops.front() || pt.y() >= sec.rowTops.back())
            continue;
        // Example: rowTops [128, 172, 216, 260] and y = 180 give index 2 (216), so row 1.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), pt.y());
        if (out)
            *out = {s, int(it - sec.rowTops.begin()) - 1};
        return true;
    }
    return false;
}

void UITableView::scrollToRowAtIndexPath(const IndexPath &p, ScrollPosition pos, bool animated)
{
    const QRectF r = rectForRowAtIndexPath(p);
    if (r.isNull())
        return;
    double y = r.y();
    // Top aligns the row's top with the viewport top. Middle centres it, and Bottom aligns its
    // bottom; the result is then clamped to the reachable offsets.
    if (pos == ScrollPosition::Middle)
        y = r.center().y() - bounds().height() / 2;
    else if (pos == ScrollPosition::Bottom)
        y = r.bottom() - bounds().height();
    y = std::clamp(y, minimumOffset().y(), maximumOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

void UITableView::selectRow(const IndexPath &p)
{
    // A row of the picture held opens the record it shows.
    ask([this, p] {
        if (m_tableDelegate)
            m_tableDelegate->tableViewDidSelectRowAtIndexPath(this, p);
        emit rowSelected(p.section, p.row);
    });
}

void UITableView::cellTapped(UITableViewCell *cell)
{
    const IndexPath p = indexPathForCell(cell);
    // Ignores taps from cells that are not on-screen rows of this table.
    if (p.section < 0)
        return;
    selectRow(p);
}

// ---------------------------------------------------------------- pull to refresh

namespace {
// Height of the load-more footer row.
const double kFooterHeight = 44;
}

UIPullingTableView::UIPullingTableView(const QRectF &frame, PullingRefreshTableViewDelegate *pullingDelegate, QWidget *parent)
    : UITableView(frame, parent)
    , m_pulling(pullingDelegate)
    , m_header(new UILabel(this))
    , m_footer(new UILabel(contentView()))
{
    setDataSource(pullingDelegate);
    // One object serves as data source, table delegate and scroll delegate.
    setTableDelegate(pullingDelegate);
    m_header->setObjectName(QStringLiteral("pullingHeader"));
    m_footer->setObjectName(QStringLiteral("pullingFooter"));
    for (UILabel *l : {m_header, m_footer}) {
        l->setFont(UIFont::systemFont(13));
        l->setTextColor(QColor(0x99, 0x99, 0x99));
        l->setTextAlignment(Qt::AlignHCenter);
    }
    // Kept beneath the content widget, so it is only visible where the content has been pulled
    // away from the top.
    m_header->lower();
    updateHeaderFooter();
}

QString UIPullingTableView::headerText() const
{
    // Text for the pulling, loading and resting header states.
    switch (m_headerState) {
    case State::Pulling: return QStringLiteral("松开即可刷新");
    case State::Loading: return QStringLiteral("加载中...");
    default: return QStringLiteral("下拉刷新");
    }
}

QString UIPullingTableView::footerText() const
{
    // Once the end is reached, that text replaces every other footer text.
    if (m_reachedEnd)
        return QStringLiteral("没有更多了");
    switch (m_footerState) {
    case State::Pulling: return QStringLiteral("松开即可加载更多");
    case State::Loading: return QStringLiteral("加载中...");
    default: return QStringLiteral("上拉加载更多");
    }
}

double UIPullingTableView::extraContentHeight() const
{
    // Footer room is kept only when the footer is on and at least one section has a row; an empty
    // list shows no footer.
    if (!m_footerOn)
        return 0;
    for (int s = 0; s < numberOfSections(); ++s)
        if (numberOfRowsInSection(s) > 0)
            return footerDrop() + kFooterHeight;
    return 0;
}

double UIPullingTableView::footerDrop() const
{
    const double clearance = bottomClearance();
    const double end = contentHeightOfSections(), bottom = bounds().height();
    // No drop when nothing stands over the bottom edge, when the content plus footer clears the
    // covered strip, or when the content already fills the view. Example: bounds 600, clearance
    // 40, end 530 gives 574 > 560 and 530 < 600, so the drop is 70 and the footer starts at 600.
    if (clearance <= 0 || end + kFooterHeight <= bottom - clearance || end >= bottom)
        return 0;
    // The footer is pushed to just below the view's bottom edge, out from under the covering view.
    return bottom - end;
}

void UIPullingTableView::didLayoutContent() { updateHeaderFooter(); }

void UIPullingTableView::updateHeaderFooter()
{
    const double w = bounds().width();
    m_header->setVisible(m_headerOn);
    m_header->setText(headerText());
    // Placed just above the content's top edge in view coordinates, so it moves with the offset
    // and appears as the list is pulled down.
    UI::setFrame(m_header, QRectF(0, -contentOffset().y() - kThreshold, w, kThreshold));
    // What stands over the list's end may have come, gone or moved since the rows were laid out.
    const double extra = extraContentHeight();
    // Clearance can change after rows were measured, so the content height is refreshed here; the
    // 0.01 tolerance avoids resetting it for rounding.
    if (const double height = contentHeightOfSections() + extra; std::abs(contentSize().height() - height) > 0.01)
        setContentSize(QSizeF(contentSize().width(), height));
    // The footer takes the last kFooterHeight of the content; any drop lies above it.
    const double footerTop = contentSize().height() - std::min(extra, kFooterHeight);
    m_footer->setVisible(m_footerOn && extra > 0);
    // The pages that come while the picture is held belong to rows not shown yet.
    if (!isPictureHeld())
        m_footer->setText(footerText());
    UI::setFrame(m_footer, QRectF(0, footerTop, w, kFooterHeight));
}

void UIPullingTableView::contentOffsetChanged()
{
    // Rows are laid out first, then the edge and pull state follow.
    UITableView::contentOffsetChanged();
    // Leaving an edge lets the wheel use it again.
    if (contentOffset().y() > minimumOffset().y() + 0.5)
        rearmWheel();
    else if (m_wheelSpent)
        waitForQuietWheel(); // a notch that only brought the list back to its top is still the turn
    if (contentOffset().y() < maximumOffset().y() - 0.5)
        m_endUsed = false;
    // While held, only positions are updated; drag states do not change, so nothing launches.
    if (isPictureHeld()) {
        updateHeaderFooter();
        return;
    }
    if (isDragging() && m_headerOn && m_headerState != State::Loading) {
        // Pulling the top past the threshold during a drag arms a refresh, and pulling back
        // disarms it; didEndDragging acts on this state.
        m_headerState = contentOffset().y() < -kThreshold ? State::Pulling : State::Normal;
    }
    if (isDragging() && m_footerOn && m_footerState != State::Loading && !m_reachedEnd) {
        const double beyond = contentOffset().y() - maximumOffset().y();
        // The footer is armed only when pulled past the maximum while footer room exists.
        m_footerState = beyond > 0 && extraContentHeight() > 0 ? State::Pulling : State::Normal;
    }
    updateHeaderFooter();
}

void UIPullingTableView::didEndDragging()
{
    if (isPictureHeld())
        return;
    // The header takes priority; an armed footer is left as it is when a refresh starts.
    if (m_headerState == State::Pulling) {
        launchRefreshing();
        return;
    }
    if (m_footerState == State::Pulling) {
        m_footerState = State::Normal;
        launchLoadingMore();
    }
}

bool UIPullingTableView::overscroll(double dy, Qt::ScrollPhase phase, bool fromKeys)
{
    // The start or end of a touchpad gesture resets the accumulated pull, so separate gestures
    // never add together.
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd) {
        m_topPull = 0;
        return false;
    }
    // The glide after the fingers leave only scrolls, as after a drag; so does every scroll while
    // the list's pages come again.
    if (phase == Qt::ScrollMomentum || isPictureHeld())
        return false;
    if (dy > 0) {
        if (!m_footerOn || m_reachedEnd || extraContentHeight() <= 0)
            return false;
        const double end = maximumOffset().y();
        // m_endUsedAt stores the maximum offset at the last load. Once new rows move the end, a
        // push past it loads again; until then the scroll is consumed without another request.
        if (isLoadingMore() || isRefreshing() || (m_endUsed && m_endUsedAt == end))
            return true;
        m_endUsed = true;
        m_endUsedAt = end;
        launchLoadingMore();
        return true;
    }
    if (dy < 0) {
        // Keys only scroll; F5 refreshes.
        if (fromKeys || !m_headerOn)
            return false;
        // After a wheel refresh, further notches in the same turn are consumed and only extend the
        // quiet wait, so one long spin cannot refresh twice.
        if (m_wheelSpent) {
            // The turn that refreshed goes on: the top waits until the wheel is quiet.
            waitForQuietWheel();
            return true;
        }
        if (isRefreshing())
            return false;
        // Wheel pulls add up: the refresh starts once the total reaches kThreshold.
        m_topPull += -dy;
        if (m_topPull >= kThreshold) {
            m_topPull = 0;
            m_wheelSpent = true;
            waitForQuietWheel();
            launchRefreshing();
        }
        return true;
    }
    return false;
}

void UIPullingTableView::waitForQuietWheel()
{
    // Restarts the timer, so the wheel is rearmed only after kWheelQuiet with no further pushes at
    // the top.
    if (m_wheelQuiet)
        Scheduler::instance().cancel(m_wheelQuiet);
    m_wheelQuiet = Scheduler::instance().after(kWheelQuiet, this, [this] {
        m_wheelQuiet = 0;
        rearmWheel();
    });
}

// Clears the pull total and the spent flag, and cancels any pending quiet timer.
void UIPullingTableView::rearmWheel()
{
    m_topPull = 0;
    m_wheelSpent = false;
    if (m_wheelQuiet)
        Scheduler::instance().cancel(m_wheelQuiet);
    m_wheelQuiet = 0;
}

void UIPullingTableView::launchRefreshing()
{
    // The list is being brought up to date already (or just was, in place: a refresh its owner asks
    // for as it handles that answer is that one).
    if (!m_headerOn || m_headerState == State::Loading || isPictureHeld() || m_inPlaceEnding) {
        // The refresh on its way is the one asked for now (its owner may want to know the user asked).
        if (m_headerOn && (m_headerState == State::Loading || isPictureHeld()))
            setProperty("_bx_refresh_joined", true);
        return;
    }
    m_headerState = State::Loading;
    // The top inset keeps the header in view while it loads; minimumOffset becomes −kThreshold.
    setContentInset(QMarginsF(0, kThreshold, 0, 0));
    // During a drag, the settle at its end brings the list to the new minimum instead.
    if (!isDragging())
        setContentOffset(QPointF(0, -kThreshold), false);
    updateHeaderFooter();
    // A later page is still loading: the refresh waits, and tableViewDidFinishedLoading starts it
    // after that page answers.
    if (m_footerState == State::Loading) {
        m_refreshWaiting = true;
        return;
    }
    startRefreshRequest();
}

bool UIPullingTableView::refreshInPlace()
{
    // Refused while either request is in flight.
    if (m_headerState == State::Loading || m_footerState == State::Loading)
        return false;
    m_headerState = State::Loading;
    // Refreshes without a header or inset change; the flag makes the finish handling block
    // refreshes for one more event-loop turn.
    m_inPlace = true;
    startRefreshRequest();
    return true;
}

void UIPullingTableView::startRefreshRequest()
{
    if (m_pulling)
        m_pulling->pullingTableViewDidStartRefreshing(this);
}

void UIPullingTableView::launchLoadingMore()
{
    // Never runs while a refresh is loading, or when the footer is off or at its end.
    if (!m_footerOn || m_reachedEnd || m_footerState == State::Loading || m_headerState == State::Loading)
        return;
    m_footerState = State::Loading;
    updateHeaderFooter();
    if (m_pulling)
        m_pulling->pullingTableViewDidStartLoading(this);
}

void UIPullingTableView::tableViewDidFinishedLoading()
{
    // Reached when a refresh was waiting: this answer is the later page's, and the header stays
    // loading.
    if (m_refreshWaiting) {
        // The later page has answered; the refresh that waited for it goes out now,
        // after the owner has finished handling that answer.
        m_refreshWaiting = false;
        const bool wasLaterPage = m_footerState == State::Loading;
        if (m_footerState == State::Loading)
            m_footerState = State::Normal;
        updateHeaderFooter();
        QPointer<UIPullingTableView> self(this);
        // Sent on a later turn, and only if the header is still loading, so the owner finishes
        // handling this answer first.
        MainQueue::async(this, [self] {
            if (self && self->m_headerState == State::Loading)
                self->startRefreshRequest();
        });
        emit loadingFinished(false, wasLaterPage);
        return;
    }
    const bool wasRefreshing = m_headerState == State::Loading;
    const bool wasLaterPage = m_footerState == State::Loading;
    if (wasRefreshing && std::exchange(m_inPlace, false)) {
        // Until the queued call runs, launchRefreshing ignores requests, so a refresh the owner
        // asks for while handling this answer joins this one.
        m_inPlaceEnding = true;
        QPointer<UIPullingTableView> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->m_inPlaceEnding = false;
        }, Qt::QueuedConnection);
    }
    m_headerState = State::Normal;
    if (m_footerState == State::Loading)
        m_footerState = State::Normal;
    if (wasRefreshing) {
        // Drops the header's inset and animates a pulled-down list back to the top, unless the
        // user is holding it.
        setContentInset(QMarginsF());
        if (contentOffset().y() < 0 && !isDragging())
            setContentOffset(QPointF(0, 0), true);
    }
    updateHeaderFooter();
    emit loadingFinished(wasRefreshing, wasLaterPage);
}

void UIPullingTableView::setReachedTheEnd(bool on)
{
    m_reachedEnd = on;
    // The end state is not applied over a load in flight; m_reachedEnd still changes the footer
    // text at once.
    if (on && m_footerState != State::Loading)
        m_footerState = State::ReachedEnd;
    else if (!on && m_footerState == State::ReachedEnd)
        m_footerState = State::Normal;
    updateHeaderFooter();
}

void UIPullingTableView::setHeaderOnly(bool on)
{
    // Header-only turns the footer off and keeps the header on; false turns both on. setFooterOnly
    // mirrors this.
    m_headerOn = true;
    m_footerOn = !on;
    reloadData();
}

void UIPullingTableView::setFooterOnly(bool on)
{
    m_footerOn = true;
    m_headerOn = !on;
    reloadData();
}
