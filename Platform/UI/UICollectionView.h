/*
 * Declares a vertical flow grid, its cell type, the data source that supplies counts, cells and
 * header or footer views, the flow delegate that supplies per-section sizes, and a swipe
 * recognizer. The grid asks both on each reloadData and keeps frames per section, cells per index
 * path and hidden cells per reuse identifier until the next reload. The swipe recognizer watches
 * one widget's mouse press and release and calls a handler.
 */
#pragma once
#include "Platform/UI/UITableView.h"

#include <QHash>
#include <functional>

class UICollectionView;

// A grid cell (one reuse pool per identifier).
class UICollectionViewCell : public UIView
{
    Q_OBJECT
public:
    // The identifier may be empty; dequeueing fills it in with the one asked for.
    explicit UICollectionViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);
    QString reuseIdentifier() const { return m_reuseId; }
    UIView *contentView() const { return m_content; }
    bool isSelected() const { return m_selected; }
    // Only stores the flag and repaints; selectItem does not call it.
    virtual void setSelected(bool on) { m_selected = on; update(); }
    // Called by dequeueReusableCellWithReuseIdentifier before a pooled cell is returned.
    virtual void prepareForReuse() {}

protected:
    void layoutSubviews() override;

private:
    // Friendship lets the grid set m_reuseId on factory cells.
    friend class UICollectionView;
    QString m_reuseId;
    UIView *m_content;
    bool m_selected = false;
};

class UICollectionViewDataSource
{
public:
    virtual ~UICollectionViewDataSource() = default;
    // One section unless overridden; a negative answer counts as zero.
    virtual int numberOfSectionsInCollectionView(UICollectionView *) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(UICollectionView *, int section) = 0;
    virtual UICollectionViewCell *collectionViewCellForItemAtIndexPath(UICollectionView *, const IndexPath &p) = 0;
    // Supplementary views ("header" or "footer"); owned by the grid once returned.
    virtual QWidget *collectionViewViewForSupplementaryElement(UICollectionView *, const QString &kind, const IndexPath &)
    {
        return nullptr;
    }
};

// Flow layout answers; negative values mean "the grid's defaults".
class UICollectionViewDelegateFlowLayout : public UIScrollViewDelegate
{
public:
    // Each default returns negatives, which reloadData replaces with the grid's own properties;
    // for sizes only the width (items) or height (headers, footers) is tested, for insets only the
    // left.
    virtual QSizeF collectionViewSizeForItemAtIndexPath(UICollectionView *, const IndexPath &) { return QSizeF(-1, -1); }
    virtual QMarginsF collectionViewInsetForSectionAtIndex(UICollectionView *, int) { return QMarginsF(-1, -1, -1, -1); }
    virtual double collectionViewMinimumLineSpacingForSectionAtIndex(UICollectionView *, int) { return -1; }
    virtual double collectionViewMinimumInteritemSpacingForSectionAtIndex(UICollectionView *, int) { return -1; }
    virtual QSizeF collectionViewReferenceSizeForHeaderInSection(UICollectionView *, int) { return QSizeF(-1, -1); }
    virtual QSizeF collectionViewReferenceSizeForFooterInSection(UICollectionView *, int) { return QSizeF(-1, -1); }
    // Called by selectItem before itemSelected is emitted.
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView *, const IndexPath &) {}
};

// A vertical flow grid: items fill rows left to right, rows top to bottom, per section
// with its insets, spacings, header and footer. Every item has a cell while shown
// (grids are small); reloadData hands cells back to their pools first.
class UICollectionView : public UIScrollView
{
    Q_OBJECT
public:
    explicit UICollectionView(const QRectF &frame = QRectF(), QWidget *parent = nullptr);

    UICollectionViewDataSource *dataSource() const { return m_dataSource; }
    // Stored as a raw pointer; the grid neither owns nor clears it.
    void setDataSource(UICollectionViewDataSource *d) { m_dataSource = d; }
    UICollectionViewDelegateFlowLayout *flowDelegate() const { return m_flow; }
    void setFlowDelegate(UICollectionViewDelegateFlowLayout *d);

    // Layout defaults.
    QSizeF itemSize = QSizeF(50, 50);
    // Zero margins by default; the default header and footer sizes are invalid (negative), so no
    // header or footer space is made unless set.
    QMarginsF sectionInset;
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    QSizeF headerReferenceSize;
    QSizeF footerReferenceSize;
    // Gates taps only; selectItem called directly still notifies.
    bool allowsSelection = true;

    using CellFactory = std::function<UICollectionViewCell *(const QString &identifier)>;
    void registerCell(const QString &identifier, CellFactory factory);
    // The index path is not used.
    UICollectionViewCell *dequeueReusableCellWithReuseIdentifier(const QString &identifier, const IndexPath &p);

    void reloadData();
    // Counts sections from the last reloadData, not from the data source.
    int numberOfSections() const { return int(m_items.size()); }
    int numberOfItemsInSection(int section) const;
    // Null for an item whose cell the data source did not supply.
    UICollectionViewCell *cellForItemAtIndexPath(const IndexPath &p) const { return m_cells.value(p); }
    QList<UICollectionViewCell *> visibleCells() const;
    QRectF frameForItemAtIndexPath(const IndexPath &p) const;
    bool indexPathForItemAtPoint(const QPointF &contentPoint, IndexPath *out) const;
    QWidget *supplementaryView(const QString &kind, int section) const;
    void selectItem(const IndexPath &p);

signals:
    void itemSelected(int section, int item);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    UICollectionViewDataSource *m_dataSource = nullptr;
    UICollectionViewDelegateFlowLayout *m_flow = nullptr;
    QHash<QString, CellFactory> m_factories;
    // Pooled cells are hidden but remain children of the content view.
    QHash<QString, QList<UICollectionViewCell *>> m_pool;
    QHash<IndexPath, UICollectionViewCell *> m_cells;
    // Item frames by section then item, in content coordinates.
    std::vector<std::vector<QRectF>> m_items;
    // QPointer, so a header or footer deleted elsewhere reads as null.
    QHash<QString, QPointer<QWidget>> m_supplementary; // "kind:section"
};

// A left or right swipe on a widget (a quick horizontal drag).
class UISwipeGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    // Bit values, combined with | into the directions mask.
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    UISwipeGestureRecognizer(QWidget *view, int directions, std::function<void(UISwipeGestureRecognizer *, Direction)> handler);
    void simulateSwipe(Direction d);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Guarded so a destroyed view stops handler calls.
    QPointer<QWidget> m_view;
    int m_directions;
    std::function<void(UISwipeGestureRecognizer *, Direction)> m_handler;
    QPointF m_start;
    // A release counts only after a press seen on the same view.
    bool m_down = false;
};
