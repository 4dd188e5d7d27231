/*
 * Lays out a vertical flow grid of cells, routes taps on them to selection, and turns quick drags
 * on a widget into swipe callbacks. reloadData hands every shown cell back to a pool keyed by
 * reuse identifier and drops header and footer views. It then asks the data source and flow
 * delegate, section by section, for counts, sizes and cells, computes each item's rectangle row by
 * row and keeps those frames in m_items. dequeueReusableCellWithReuseIdentifier draws from the
 * pools, else from a registered factory. The grid filters mouse events on each placed cell, so a
 * release inside a cell reaches selectItem, which tells the flow delegate and then emits
 * itemSelected.
 */
#include "Platform/UI/UICollectionView.h"

#include <QMouseEvent>
#include <cmath>

UICollectionViewCell::UICollectionViewCell(const QString &reuseIdentifier, QWidget *parent)
    : UIView(parent)
    , m_reuseId(reuseIdentifier)
    , m_content(new UIView(this))
{
    m_content->setObjectName(QStringLiteral("contentView"));
    m_content->show();
}

// The content view is kept at the cell's full bounds on every layout pass.
void UICollectionViewCell::layoutSubviews() { UI::setFrame(m_content, bounds()); }

UICollectionView::UICollectionView(const QRectF &frame, QWidget *parent)
    : UIScrollView(frame, parent)
{
    setAlwaysBounceVertical(true);
}

void UICollectionView::setFlowDelegate(UICollectionViewDelegateFlowLayout *d)
{
    // The flow delegate is also installed as the scroll view's delegate, so one object answers
    // layout questions and hears scroll events.
    m_flow = d;
    setDelegate(d);
}

void UICollectionView::registerCell(const QString &identifier, CellFactory factory)
{
    // QHash::insert replaces any factory registered earlier under the same identifier.
    m_factories.insert(identifier, std::move(factory));
}

UICollectionViewCell *UICollectionView::dequeueReusableCellWithReuseIdentifier(const QString &identifier, const IndexPath &)
{
    // Pooled cells are reused first, last returned first out, and prepareForReuse runs before one
    // is handed back; the index path is not used.
    auto it = m_pool.find(identifier);
    if (it != m_pool.end() && !it->isEmpty()) {
        UICollectionViewCell *c = it->takeLast();
        c->prepareForReuse();
        return c;
    }
    // With no factory a plain cell is made; a factory cell left with an empty identifier is given
    // this one, so reloadData returns it to the right pool. A factory returning null yields null.
    auto f = m_factories.value(identifier);
    UICollectionViewCell *c = f ? f(identifier) : new UICollectionViewCell(identifier);
    if (c && c->m_reuseId.isEmpty())
        c->m_reuseId = identifier;
    return c;
}

int UICollectionView::numberOfItemsInSection(int section) const
{
    // A section outside the last layout counts zero items.
    return section >= 0 && section < int(m_items.size()) ? int(m_items[size_t(section)].size()) : 0;
}

void UICollectionView::reloadData()
{
    // Each shown cell is hidden and loses the tap filter before pooling, so a pooled cell cannot
    // be selected; it stays a child of the content view.
    for (UICollectionViewCell *c : std::as_const(m_cells)) {
        c->hide();
        c->removeEventFilter(this);
        m_pool[c->reuseIdentifier()].append(c);
    }
    m_cells.clear();
    // QPointer entries whose view is already gone are skipped.
    for (const auto &v : std::as_const(m_supplementary))
        if (v)
            UI::removeFromSuperview(v);
    m_supplementary.clear();
    m_items.clear();
    // Rows, headers and footers all span the grid's current width, so a reload is needed after the
    // width changes.
    const double W = bounds().width();
    double y = 0;
    // No data source means zero sections, and a negative count clamps to zero; the loop therefore
    // only dereferences m_dataSource when one is set.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInCollectionView(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        // Every delegate answer below uses a negative value to fall back to the grid's public
        // default. A header view is only requested for a positive height, but that height advances
        // y even when no view comes back.
        QSizeF header = m_flow ? m_flow->collectionViewReferenceSizeForHeaderInSection(this, s) : QSizeF(-1, -1);
        if (header.height() < 0)
            header = headerReferenceSize;
        if (header.height() > 0) {
            if (QWidget *hv = m_dataSource->collectionViewViewForSupplementaryElement(this, QStringLiteral("header"), {s, 0})) {
                UI::addSubview(contentView(), hv);
                UI::setFrame(hv, QRectF(0, y, W, header.height()));
                m_supplementary.insert(QStringLiteral("header:%1").arg(s), hv);
            }
        }
        y += std::max(0.0, header.height());
        // Only the left inset is tested, so a negative left value replaces the whole inset with
        // sectionInset.
        QMarginsF inset = m_flow ? m_flow->collectionViewInsetForSectionAtIndex(this, s) : QMarginsF(-1, -1, -1, -1);
        if (inset.left() < 0)
            inset = sectionInset;
        double line = m_flow ? m_flow->collectionViewMinimumLineSpacingForSectionAtIndex(this, s) : -1;
        if (line < 0)
            line = minimumLineSpacing;
        double inter = m_flow ? m_flow->collectionViewMinimumInteritemSpacingForSectionAtIndex(this, s) : -1;
        if (inter < 0)
            inter = minimumInteritemSpacing;
        y += inset.top();
        const int n = std::max(0, m_dataSource->collectionViewNumberOfItemsInSection(this, s));
        std::vector<QRectF> rects;
        double x = inset.left();
        double rowHeight = 0;
        const double right = W - inset.right();
        for (int i = 0; i < n; ++i) {
            QSizeF sz = m_flow ? m_flow->collectionViewSizeForItemAtIndexPath(this, {s, i}) : QSizeF(-1, -1);
            if (sz.width() < 0)
                sz = itemSize;
            // A new row starts when the item is not first in its row and would pass the right edge
            // by more than 0.01. Example: width 320, no insets, 100-wide items, spacing 10: x = 0,
            // 110, 220 (220+100 = 320 fits); the fourth at 330 wraps. A too-wide first item is
            // still placed.
            if (x > inset.left() && x + sz.width() > right + 0.01) {
                // The row advances by its tallest item plus the line spacing.
                y += rowHeight + line;
                x = inset.left();
                rowHeight = 0;
            }
            rects.push_back(QRectF(QPointF(x, y), sz));
            x += sz.width() + inter;
            rowHeight = std::max(rowHeight, sz.height());
        }
        // An empty section adds only its insets, header and footer.
        if (n > 0)
            y += rowHeight;
        y += inset.bottom();
        QSizeF footer = m_flow ? m_flow->collectionViewReferenceSizeForFooterInSection(this, s) : QSizeF(-1, -1);
        if (footer.height() < 0)
            footer = footerReferenceSize;
        if (footer.height() > 0) {
            if (QWidget *fv = m_dataSource->collectionViewViewForSupplementaryElement(this, QStringLiteral("footer"), {s, 0})) {
                UI::addSubview(contentView(), fv);
                UI::setFrame(fv, QRectF(0, y, W, footer.height()));
                m_supplementary.insert(QStringLiteral("footer:%1").arg(s), fv);
            }
        }
        y += std::max(0.0, footer.height());
        // Frames are stored before cells are requested, so cellForItem callbacks can read
        // frameForItemAtIndexPath for the current section.
        m_items.push_back(rects);
        for (int i = 0; i < n; ++i) {
            UICollectionViewCell *c = m_dataSource->collectionViewCellForItemAtIndexPath(this, {s, i});
            // A null cell leaves no entry; cellForItemAtIndexPath returns null there.
            if (!c)
                continue;
            if (c->parentWidget() != contentView())
                c->setParent(contentView());
            UI::setFrame(c, rects[size_t(i)]);
            c->layoutIfNeeded();
            c->installEventFilter(this);
            c->show();
            m_cells.insert({s, i}, c);
        }
    }
    // Content height is the final y; width stays the grid's width.
    setContentSize(QSizeF(W, y));
}

QList<UICollectionViewCell *> UICollectionView::visibleCells() const
{
    QList<IndexPath> keys = m_cells.keys();
    // QHash order is arbitrary, so keys are sorted to return cells in index path order.
    std::sort(keys.begin(), keys.end());
    QList<UICollectionViewCell *> out;
    for (const IndexPath &p : keys)
        out << m_cells.value(p);
    return out;
}

QRectF UICollectionView::frameForItemAtIndexPath(const IndexPath &p) const
{
    // An index path outside the last layout gives an empty rectangle.
    if (p.section < 0 || p.section >= int(m_items.size()) || p.row < 0 || p.row >= numberOfItemsInSection(p.section))
        return {};
    return m_items[size_t(p.section)][size_t(p.row)];
}

bool UICollectionView::indexPathForItemAtPoint(const QPointF &pt, IndexPath *out) const
{
    // Linear scan in section and item order; the first frame containing the point wins. The point
    // is in content coordinates.
    for (int s = 0; s < int(m_items.size()); ++s)
        for (int i = 0; i < int(m_items[size_t(s)].size()); ++i)
            if (m_items[size_t(s)][size_t(i)].contains(pt)) {
                if (out)
                    *out = {s, i};
                return true;
            }
    return false;
}

QWidget *UICollectionView::supplementaryView(const QString &kind, int section) const
{
    // The key is built the same way reloadData stores it ("header:2", "footer:0").
    return m_supplementary.value(QStringLiteral("%1:%2").arg(kind).arg(section));
}

void UICollectionView::selectItem(const IndexPath &p)
{
    // The delegate hears first, then the signal fires; the cell's own selected flag is not changed
    // here.
    if (m_flow)
        m_flow->collectionViewDidSelectItemAtIndexPath(this, p);
    emit itemSelected(p.section, p.row);
}

bool UICollectionView::eventFilter(QObject *o, QEvent *e)
{
    // Only releases count, and only while allowsSelection is true; every path returns false so the
    // cell still receives the event.
    if (e->type() != QEvent::MouseButtonRelease || !allowsSelection)
        return false;
    auto *cell = qobject_cast<UICollectionViewCell *>(o);
    if (!cell)
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    // A release outside the cell's rectangle (dragged off) is not a tap; the position is in the
    // cell's coordinates.
    if (!cell->rect().contains(me->position().toPoint()))
        return false;
    // Linear lookup of the cell's index path.
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
        if (it.value() == cell) {
            selectItem(it.key());
            break;
        }
    return false;
}

// ---------------------------------------------------------------- swipe

UISwipeGestureRecognizer::UISwipeGestureRecognizer(QWidget *view, int directions,
                                                   std::function<void(UISwipeGestureRecognizer *, Direction)> handler)
    : QObject(view)
    , m_view(view)
    , m_directions(directions)
    , m_handler(std::move(handler))
{
    // The recognizer is a child of the view, so it is destroyed with it.
    if (view)
        view->installEventFilter(this);
}

void UISwipeGestureRecognizer::simulateSwipe(Direction d)
{
    // The handler runs only for a direction whose bit is in the mask and while the view still
    // exists; tests call this directly.
    if ((m_directions & d) && m_handler && m_view)
        m_handler(this, d);
}

bool UISwipeGestureRecognizer::eventFilter(QObject *o, QEvent *e)
{
    if (o != m_view)
        return false;
    if (e->type() == QEvent::MouseButtonPress) {
        // Global positions make the measured distance independent of where the view itself sits.
        m_start = static_cast<QMouseEvent *>(e)->globalPosition();
        m_down = true;
    } else if (e->type() == QEvent::MouseButtonRelease && m_down) {
        m_down = false;
        const QPointF d = static_cast<QMouseEvent *>(e)->globalPosition() - m_start;
        // A swipe needs at least 30 px along one axis and more than twice the movement on the
        // other; horizontal is tested first. Example: a drag of (-40, 15) gives Left; (40, 25)
        // gives nothing, since 40 is not above 50 and 25 is under 30.
        if (std::abs(d.x()) >= 30 && std::abs(d.x()) > 2 * std::abs(d.y()))
            simulateSwipe(d.x() < 0 ? Left : Right);
        else if (std::abs(d.y()) >= 30 && std::abs(d.y()) > 2 * std::abs(d.x()))
            simulateSwipe(d.y() < 0 ? Up : Down);
    }
    // Events are never consumed, so the view still handles the press and release.
    return false;
}
