#pragma once
#include "Platform/UI/UIScrollView.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

class UITableView;
class UILabel;

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &o) const { return section == o.section && row == o.row; }
    bool operator!=(const IndexPath &o) const { return !(*this == o); }
    bool operator<(const IndexPath &o) const { return section < o.section || (section == o.section && row < o.row); }
};
inline size_t qHash(const IndexPath &p, size_t seed = 0) { return ::qHash((quint64(quint32(p.section)) << 32) | quint32(p.row), seed); }

// A row. Cells of one reuse identifier form one pool; a cell leaving the screen
// goes back to its pool and is handed out again by dequeueReusableCell.
class UITableViewCell : public UIView
{
    Q_OBJECT
public:
    enum class Style { Default };
    explicit UITableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);
    QString reuseIdentifier() const { return m_reuseId; }
    // Subviews of a row go here (it spans the cell).
    UIView *contentView() const { return m_content; }
    UILabel *textLabel();
    void setSelectionStyleNone(bool none) { m_noSelection = none; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool on, bool animated = false);
    // Called before a reused cell is handed out again.
    virtual void prepareForReuse() {}
    UITableView *tableView() const;
    // Whether `w`, a widget of a row, is one of the row's state controls: a control that acts on the
    // state of what the row shows (subscribe, follow, like, delete, the row's "更多"). By what it is: a
    // button that takes input and shows a title or a picture of its own, or a view that answers taps
    // (UITapGestureRecognizer). A clear button is a tap area over what the row shows and opens it.
    // While its table keeps its picture for rows on their way, a state control waits (veiled, taking
    // no input), since its state may be what the new rows change; opening what the row shows still
    // works.
    static bool isStateControl(const QWidget *w);

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    friend class UITableView;
    // Veils the row's state controls (or lifts the veils) as its table holds its picture or not.
    void setControlsWait(bool on);
    QString m_reuseId;
    UIView *m_content;
    UILabel *m_textLabel = nullptr;
    bool m_noSelection = false;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_separator = true;
    bool m_controlsWait = false;
};

class UITableViewDataSource
{
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView *) { return 1; }
    virtual int tableViewNumberOfRowsInSection(UITableView *table, int section) = 0;
    virtual UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) = 0;
};

class UITableViewDelegate : public UIScrollViewDelegate
{
public:
    // A negative answer means "the table's default" (rowHeight, sectionHeaderHeight...).
    virtual double tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &) { return -1; }
    virtual double tableViewHeightForHeaderInSection(UITableView *, int) { return -1; }
    virtual double tableViewHeightForFooterInSection(UITableView *, int) { return -1; }
    // A returned view belongs to the table from then on.
    virtual QWidget *tableViewViewForHeaderInSection(UITableView *, int) { return nullptr; }
    virtual QWidget *tableViewViewForFooterInSection(UITableView *, int) { return nullptr; }
    virtual void tableViewWillDisplayCell(UITableView *, UITableViewCell *, const IndexPath &) {}
    virtual void tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &) {}
};

// A virtualised table: only rows in view have cell widgets.
class UITableView : public UIScrollView
{
    Q_OBJECT
public:
    enum class SeparatorStyle { None, SingleLine };
    // Plain: section headers stay at the top while their rows scroll; Grouped: they scroll.
    enum class Style { Plain, Grouped };
    Style style() const { return m_style; }
    void setStyle(Style s) { m_style = s; layoutVisibleRows(); }
    explicit UITableView(const QRectF &frame = QRectF(), QWidget *parent = nullptr);
    ~UITableView() override;

    UITableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(UITableViewDataSource *d) { m_dataSource = d; }
    UITableViewDelegate *tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(UITableViewDelegate *d);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; }
    double sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(double h) { m_headerHeight = h; }
    double sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(double h) { m_footerHeight = h; }
    SeparatorStyle separatorStyle() const { return m_separator; }
    void setSeparatorStyle(SeparatorStyle s);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &c) { m_separatorColor = c; }

    // Views above the first and below the last section (owned by the table).
    QWidget *tableHeaderView() const { return m_headerWaits ? m_waitingHeader : m_tableHeader; }
    void setTableHeaderView(QWidget *v);
    QWidget *tableFooterView() const { return m_footerWaits ? m_waitingFooter : m_tableFooter; }
    void setTableFooterView(QWidget *v);

    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    UITableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    UITableViewCell *cellForRowAtIndexPath(const IndexPath &p) const;
    IndexPath indexPathForCell(const UITableViewCell *cell) const;
    QList<UITableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QRectF rectForRowAtIndexPath(const IndexPath &p) const;
    QRectF rectForHeaderInSection(int section) const;
    bool indexPathForRowAtPoint(const QPointF &contentPoint, IndexPath *out) const;
    enum class ScrollPosition { Top, Middle, Bottom };
    void scrollToRowAtIndexPath(const IndexPath &p, ScrollPosition pos, bool animated);
    void selectRow(const IndexPath &p);

    // While a list's new rows are gathered out of sight, the table keeps showing the rows it has:
    // whatever it asks its data source and delegate (sections, rows, heights, cells, headers, a
    // row's selection) runs inside `scope`, which has them answer for the rows shown. A table
    // header or footer set meanwhile waits for the release; rows' state controls wait
    // (UITableViewCell::isStateControl).
    using AnswerScope = std::function<void(const std::function<void()> &)>;
    void holdPicture(AnswerScope scope);
    // Ends the hold: a header or footer set meanwhile takes its place. The caller reloads.
    void releasePicture();
    bool isPictureHeld() const { return bool(m_pictureScope); }

    // How many cells were made over the table's life (reuse keeps this small).
    int cellsCreated() const { return m_created; }
    int reusePoolSize(const QString &identifier) const;
    void noteCellCreated() { ++m_created; }

signals:
    void rowSelected(int section, int row);
    // The table began or ended holding its picture.
    void pictureHeldChanged(bool held);

protected:
    void contentOffsetChanged() override;
    void layoutSubviews() override;
    // Extra content below the last section (the pull-up footer of subclasses).
    virtual double extraContentHeight() const { return 0; }
    virtual void didLayoutContent() {}
    void layoutVisibleRows();
    // Where the sections and the table footer end, in content coordinates.
    double contentHeightOfSections() const;

private:
    friend class UITableViewCell;
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops; // content y of each row, plus the end
        QPointer<QWidget> header;
        QPointer<QWidget> footer;
    };
    void cellTapped(UITableViewCell *cell);
    void enqueue(UITableViewCell *cell);
    void ask(const std::function<void()> &question);
    void reloadRows();
    void layoutRows();
    void placeHeader(QWidget *v);
    void placeFooter(QWidget *v);
    AnswerScope m_pictureScope;
    // Set while the picture is held: what the owner set, shown at the release.
    bool m_headerWaits = false;
    bool m_footerWaits = false;
    QPointer<QWidget> m_waitingHeader;
    QPointer<QWidget> m_waitingFooter;
    UITableViewDataSource *m_dataSource = nullptr;
    UITableViewDelegate *m_tableDelegate = nullptr;
    double m_rowHeight = 44;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    SeparatorStyle m_separator = SeparatorStyle::SingleLine;
    Style m_style = Style::Plain;
    QColor m_separatorColor = QColor(0xc8, 0xc7, 0xcc);
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    std::vector<Section> m_sections;
    QHash<IndexPath, UITableViewCell *> m_visible;
    QHash<QString, QList<UITableViewCell *>> m_pool;
    int m_created = 0;
    bool m_inLayout = false;
};

class UIPullingTableView;

// What a pull-to-refresh table asks of its owner; it also serves as the table's
// data source and delegate.
class PullingRefreshTableViewDelegate : public UITableViewDataSource, public UITableViewDelegate
{
public:
    virtual void pullingTableViewDidStartRefreshing(UIPullingTableView *) {}
    virtual void pullingTableViewDidStartLoading(UIPullingTableView *) {}
};

// Pull down past the threshold and let go: refresh. Pull up at the end of the
// list: load more. The owner ends either with tableViewDidFinishedLoading and marks
// the end of the list with setReachedTheEnd (which stops load-more).
// The wheel, touchpad and keys do the same: scrolling on past the end loads more
// (once per end reached), scrolling on past the top by the threshold refreshes,
// once per turn: the top is used again only after the wheel has been quiet for
// kWheelQuiet seconds (app time) or the list has left it.
// One load at a time: a refresh started while a later page loads waits for that
// page's answer, so an older page never lands under a fresh first page. While the
// picture is held (the list's pages come again out of sight) the user's pulls, wheel
// and keys only scroll, a refresh asked for is the one already on its way, and the
// footer keeps its text.
class UIPullingTableView : public UITableView
{
    Q_OBJECT
public:
    enum class State { Normal, Pulling, Loading, ReachedEnd };
    UIPullingTableView(const QRectF &frame, PullingRefreshTableViewDelegate *pullingDelegate, QWidget *parent = nullptr);

    PullingRefreshTableViewDelegate *pullingDelegate() const { return m_pulling; }
    static constexpr double kThreshold = 60;
    static constexpr double kWheelQuiet = 0.4;

    // Starts a refresh as if pulled (the owner hears of it at once).
    void launchRefreshing();
    // Loads the first page again where the list stands, showing no header and scrolling nowhere;
    // it counts as a refresh (one load at a time) until the owner ends it. False while a load is out.
    bool refreshInPlace();
    // Starts a load-more as if pulled up (nothing at the end of the list or while loading).
    void launchLoadingMore();
    void tableViewDidFinishedLoading();
    bool isRefreshing() const { return m_headerState == State::Loading; }
    bool isLoadingMore() const { return m_footerState == State::Loading; }
    bool reachedTheEnd() const { return m_reachedEnd; }
    void setReachedTheEnd(bool on);
    void setHeaderOnly(bool on);
    void setFooterOnly(bool on);
    bool headerEnabled() const { return m_headerOn; }
    bool footerEnabled() const { return m_footerOn; }
    State headerState() const { return m_headerState; }
    State footerState() const { return m_footerState; }
    QString headerText() const;
    QString footerText() const;
    // Whether scrolling on past the top would refresh (false while the turn that refreshed goes on).
    bool wheelRefreshArmed() const { return !m_wheelSpent; }

signals:
    // The owner ended a load (tableViewDidFinishedLoading), its answer bound or refused: a refresh,
    // a later page, or neither (an owner that ends loads it started its own way).
    void loadingFinished(bool wasRefresh, bool wasLaterPage);

protected:
    void contentOffsetChanged() override;
    void didEndDragging() override;
    double extraContentHeight() const override;
    void didLayoutContent() override;
    // The footer's place follows what stands over the list's end (footerDrop).
    void bottomClearanceChanged() override { didLayoutContent(); }
    bool overscroll(double dy, Qt::ScrollPhase phase, bool fromKeys) override;

private:
    // How far the footer goes below the rows' end: where, with the list at its top, it would lie
    // under a view standing over the list's bottom edge (bottomClearance: the raised 发文), it goes
    // just below that edge instead, out of sight until the list is pulled up, and then clear of it.
    double footerDrop() const;
    void updateHeaderFooter();
    void startRefreshRequest();
    void rearmWheel();
    void waitForQuietWheel();
    PullingRefreshTableViewDelegate *m_pulling;
    UILabel *m_header;
    UILabel *m_footer;
    State m_headerState = State::Normal;
    State m_footerState = State::Normal;
    bool m_reachedEnd = false;
    bool m_headerOn = true;
    bool m_footerOn = true;
    bool m_refreshWaiting = false;
    bool m_inPlace = false;       // the refresh on its way loads the list again in place
    bool m_inPlaceEnding = false; // its owner handles its end now
    double m_topPull = 0;
    bool m_wheelSpent = false;
    quint64 m_wheelQuiet = 0;
    bool m_endUsed = false;
    double m_endUsedAt = 0;
};
