#pragma once
#include "Source/Views/Banner/BXPageDots.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class LoopScrollView;

// Data source and tap receiver of the pager. A delegate that keeps the default
// count (0) gets an empty pager; the two reports are optional.
class LoopScrollViewDelegate
{
public:
    virtual ~LoopScrollViewDelegate() = default;
    virtual int numberOfPageInLoopScrollView(LoopScrollView *view) { Q_UNUSED(view); return 0; }
    // A page view for an item index 0…n−1; nullptr leaves the slot empty.
    virtual QWidget *viewForLoopScrollView(LoopScrollView *view, int index) = 0;
    virtual void loopScrollViewClickedAtIndex(LoopScrollView *view, int index) { Q_UNUSED(view); Q_UNUSED(index); }
    virtual void loopScrollViewDidScrollToIndex(LoopScrollView *view, int index) { Q_UNUSED(view); Q_UNUSED(index); }
};

// A horizontal pager that loops both ways with at most three page slots,
// turns by itself every autoInterval seconds and shows page dots.
class LoopScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit LoopScrollView(const QRect &frame, QWidget *parent = nullptr);
    ~LoopScrollView() override;

    void setDelegate(LoopScrollViewDelegate *d);
    LoopScrollViewDelegate *delegate() const;

    void reloadData();
    void clearCache();

    // The logical index of the middle slot, modulo the page count (unchanged with no pages).
    int currentIndex() const;
    void setCurrentIndex(int i) { m_currentIndex = i; }
    int itemCount() const { return m_itemCount; }

    BXPageDots *pageControl() const { return m_pageControl; }
    bool showPageControl() const { return m_showPageControl; }
    void setShowPageControl(bool on);
    void setPageControlHideWhenSingle(bool on);
    void setPageControlCurrentColor(const QColor &c);
    void setPageControlNormalColor(const QColor &c);
    int pageControlPostion() const { return m_pageControlPostion; }
    void setPageControlPostion(int p) { m_pageControlPostion = p; }

    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool on) { m_autoPlay = on; }  // only the flag
    void setautoPlay(bool on);                       // the flag, and starts the timer when on
    double autoInterval() const { return m_autoInterval; }
    void setAutoInterval(double seconds) { m_autoInterval = seconds; }

    void startAutoPlay();
    void stopAutoPlay();
    void reStartAutoPlay();
    void showNextPage();
    void scrollToViewAtIndex(int j);
    // A turn is due (counting down, or paused while the pager is out of sight).
    bool hasPendingTurn() const;
    // The turn counts down only while the pager can be seen: shown, in a window that is
    // neither minimised nor inactive. Out of sight it pauses, with the page and the rest
    // of the period kept.
    bool turnIsRunning() const;
    // App-time seconds until the next turn, running or paused; negative when none is due.
    double nextTurnIn() const;

    // The inner paging scroll view.
    QWidget *scrollView() const { return m_scrollView; }
    double contentOffsetX() const { return m_offset; }
    void setContentOffsetX(double x);
    double contentWidth() const;
    QList<QWidget *> scrollViewPlaceHolders() const { return m_slots; }
    // The page view in a slot, or nullptr.
    QWidget *viewInSlot(int slot) const;

    int pageIndexAfterIndex(int i) const;
    int pageIndexBeforeIndex(int i) const;
    int scrollViewCurrentPostion() const;
    void setScrollViewPostion(int position);

    // The end of a user's swipe: the scroll view came to rest.
    void scrollViewDidEndDecelerating();
    // A tap on the pager.
    void tap();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void dealWithPageControl();
    void setScrollViewContentWithIndex(int index);
    void replaceViewAtPostin(int position, int index);
    void arrangeSlots(const QList<int> &indices);
    QWidget *viewAtIndex(int index);
    void clear();
    // Slides the content to `to`, one frame every frameMs of real time; `pictured`: on pictures of
    // the pages it passes, made as it starts, where they can stand for them.
    void animateOffset(double to, double seconds, int frameMs, std::function<void()> done, bool pictured = false);
    void stopSliding();
    // Pictures of the pages between offsets `from` and `to` put over the slots (false: a page
    // cannot be pictured so, and the slots themselves slide); the slots take their place again.
    bool showTurnPicture(double from, double to);
    void endTurnPicture();
    void placeTurnPicture();
    bool isOnScreen() const;
    void scheduleTurn(double seconds);
    void pauseTurning();
    void resumeTurning();

    QWidget *m_scrollView;
    QWidget *m_content;
    QWidget *m_shelf; // keeps cached page views that sit in no slot
    BXPageDots *m_pageControl;
    int m_itemCount = 0;
    QHash<QString, QPointer<QWidget>> m_viewStore;
    QList<QWidget *> m_slots;
    int m_currentIndex = 0;
    LoopScrollViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsObject = false;
    bool m_showPageControl = true;
    int m_pageControlPostion = 1;
    bool m_autoPlay = false;
    double m_autoInterval = 5;
    QList<quint64> m_tickets;
    QList<double> m_pausedTurns; // app-time seconds left of turns paused out of sight
    double m_offset = 0;
    class Slide;
    QPointer<Slide> m_anim;
    class TurnPicture;
    QPointer<TurnPicture> m_turnPicture;
    // Pictures of pages made for earlier turns, with what each depends on.
    struct Picture {
        QString key;
        QPixmap picture;
    };
    QHash<QWidget *, Picture> m_pictures;
    // Drag state.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    double m_pressOffset = 0;
};
