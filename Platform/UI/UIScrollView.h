#pragma once
#include "Platform/UI/UIView.h"

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

class UIScrollView;

class UIScrollViewDelegate
{
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView *) {}
    virtual void scrollViewWillBeginDragging(UIScrollView *) {}
    virtual void scrollViewDidEndDragging(UIScrollView *, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView *) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView *) {}
};

// A scrolling view: subviews go into contentView() in content coordinates; the
// content lies at -contentOffset. Dragging (mouse, also when it starts on a child
// widget), the wheel and setContentOffset move it. Paging snaps to whole pages.
class UIScrollView : public UIView
{
    Q_OBJECT
public:
    explicit UIScrollView(QWidget *parent = nullptr);
    explicit UIScrollView(const QRectF &frame, QWidget *parent = nullptr);

    QWidget *contentView() const { return m_content; }
    void addSubview(QWidget *w) { UI::addSubview(m_content, w); }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &s);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &p, bool animated = false);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &m);
    QMarginsF scrollIndicatorInsets() const { return m_indicatorInset; }
    void setScrollIndicatorInsets(const QMarginsF &m) { m_indicatorInset = m; }
    // Offsets a drag may settle on.
    QPointF minimumOffset() const;
    QPointF maximumOffset() const;
    // Room past the content's end, beside the inset, that a view standing over this view's
    // bottom edge takes (`standOverListEnds`): how far it reaches up into this view. A list
    // scrolled to its end shows its last row and its footer clear of it. Views that scroll
    // sideways (pagers, strips) keep none: their height is their pages'.
    double bottomClearance() const;
    // Marks a view drawn over the lists whose bottom edge it covers from below (a tab bar's
    // raised middle item); every vertical list it covers keeps `bottomClearance` for it while it
    // is shown. As it (or what holds it) moves, shows or hides, the lists shown in its window
    // hear of it (bottomClearanceChanged), as each list does when it is shown.
    static void standOverListEnds(QWidget *view);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    void setAlwaysBounceVertical(bool on) { m_alwaysV = on; }
    void setShowsScrollIndicators(bool on) { m_indicators = on; update(); }
    bool isDragging() const { return m_dragging; }

    UIScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(UIScrollViewDelegate *d) { m_delegate = d; }

    // A whole drag as a finger would make it: begin, move by delta (content follows
    // the finger: a positive dy pulls the content down), end. Used by tests and tools.
    void simulateDrag(const QPointF &delta);
    void beginDrag();
    void dragBy(const QPointF &fingerDelta);
    void endDrag();

    // A scroll by the wheel, the touchpad or the keys (offset delta: positive y shows
    // later content). The offset stays within the content; a scroll that starts at an
    // edge and goes past it is handed to overscroll(). Returns whether it was used.
    bool scrollByUser(const QPointF &delta, Qt::ScrollPhase phase = Qt::NoScrollPhase, bool fromKeys = false);
    // The keys of a list: arrows, Page Up/Down, Home/End. False for any other key.
    bool scrollForKey(int key);

signals:
    void didScroll();

protected:
    // Hooks for subclasses (tables lay out their rows here).
    virtual void contentOffsetChanged() {}
    virtual void didBeginDragging() {}
    virtual void didEndDragging() {}
    // A user scroll at an edge went dy past it (dy > 0: past the end); dy 0 with the
    // touchpad's begin or end phase. Returns whether the scroll was taken.
    virtual bool overscroll(double dy, Qt::ScrollPhase phase, bool fromKeys)
    {
        Q_UNUSED(dy);
        Q_UNUSED(phase);
        Q_UNUSED(fromKeys);
        return false;
    }
    // What stands over the view's bottom edge may have come, gone or moved (bottomClearance).
    virtual void bottomClearanceChanged() {}
    void showEvent(QShowEvent *e) override;
    void layoutSubviews() override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

public:
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;

private:
    friend class UIScrollDragFilter;
    friend class UIListEndsWatch;
    void applyOffset();
    void settle();
    QWidget *m_content;
    QSizeF m_contentSize;
    QPointF m_offset;
    QMarginsF m_inset;
    QMarginsF m_indicatorInset;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysV = false;
    bool m_indicators = true;
    bool m_dragging = false;
    QPointF m_dragStartOffset;
    QPointF m_fingerTotal;
    QPointF m_lastMouse;
    quint64 m_animGen = 0;
    UIScrollViewDelegate *m_delegate = nullptr;
};

// Dots for the pages of a paging view.
class UIPageControl : public UIView
{
    Q_OBJECT
public:
    explicit UIPageControl(QWidget *parent = nullptr);
    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int n);
    int currentPage() const { return m_current; }
    void setCurrentPage(int p);
    void setHidesForSinglePage(bool on);
    void setPageIndicatorTintColor(const QColor &c) { m_tint = c; update(); }
    void setCurrentPageIndicatorTintColor(const QColor &c) { m_currentTint = c; update(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_pages = 0;
    int m_current = 0;
    bool m_hideSingle = false;
    QColor m_tint = QColor(255, 255, 255, 128);
    QColor m_currentTint = Qt::white;
};
