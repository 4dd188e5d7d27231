#include "Source/Views/Banner/LoopScrollView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {
// The turn that comes by itself steps at 20 frames a second (5 frames for its quarter second):
// still seen to slide, and each frame is a repaint, a round trip to the display server and a
// wake-up of the idle program, every few seconds for as long as the home tab is left open. A
// slide the user let go of follows the finger's pace.
constexpr int kTurnFrameMs = 50;
constexpr int kSettleFrameMs = 16;
}

// A slide of the content offset in a fixed number of evenly spaced frames on its own timer (not
// the application's 60 Hz animation clock). Each frame is where time says, or one frame further
// when frames come late, so the slide never takes more frames than planned.
class LoopScrollView::Slide : public QObject
{
public:
    Slide(LoopScrollView *view, double to, int ms, int frameMs, std::function<void()> done)
        : QObject(view)
        , m_view(view)
        , m_from(view->m_offset)
        , m_to(to)
        , m_ms(ms)
        , m_frames(std::max(1, int(std::lround(double(ms) / frameMs))))
        , m_done(std::move(done))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(std::max(1, int(std::lround(double(ms) / m_frames))));
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
    }
    void start()
    {
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        m_paused = false;
    }
    void pause()
    {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        m_spentMs += m_clock.elapsed();
        m_paused = true;
    }
    void resume()
    {
        if (!m_paused)
            return;
        m_paused = false;
        m_clock.start();
        m_timer.start();
    }

private:
    void step()
    {
        ++m_frame;
        const double byTime = double(m_spentMs + m_clock.elapsed()) / m_ms;
        const double t = m_frame >= m_frames ? 1.0 : std::min(1.0, std::max(double(m_frame) / m_frames, byTime));
        m_view->setContentOffsetX(m_from + (m_to - m_from) * t);
        if (t < 1.0)
            return;
        m_timer.stop();
        if (m_view->m_anim == this)
            m_view->m_anim = nullptr;
        deleteLater();
        if (auto done = std::move(m_done))
            done();
    }

    LoopScrollView *m_view;
    double m_from;
    double m_to;
    int m_ms;
    int m_frames;
    int m_frame = 0;
    qint64 m_spentMs = 0;
    bool m_paused = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::function<void()> m_done;
};

// What an automatic turn slides: each page it passes, as a picture, drawn at the offset of each
// frame, and over them pictures of what lies on the pager (its dots, a caption band), so that it
// can be the topmost view where the pager is: a frame then repaints this one opaque widget and
// nothing under or over it, with no widget moved and no view around it painted again. It always
// covers the pager and is never shown or hidden (each show asks the display server for the
// pointer); out of a turn it draws nothing, and beginning a turn repaints nothing (the first frame
// does).
class LoopScrollView::TurnPicture : public QWidget
{
public:
    struct Piece {
        QPoint at; // pages: the place in the content; covers: the place over the pager
        QPixmap picture;
    };

    explicit TurnPicture(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("turnPicture"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool isShowing() const { return !m_pages.isEmpty(); }
    void begin(QList<Piece> pages, QList<Piece> covers, double offset)
    {
        m_pages = std::move(pages);
        m_covers = std::move(covers);
        m_offset = offset;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    void setOffset(double offset)
    {
        if (offset == m_offset)
            return;
        m_offset = offset;
        update();
    }
    void end()
    {
        m_pages.clear();
        m_covers.clear();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_pages.isEmpty())
            return;
        QPainter p(this);
        // Rounded as the content's place is (setContentOffsetX).
        const QPoint shift(int(std::lround(-m_offset)), 0);
        for (const Piece &page : std::as_const(m_pages))
            p.drawPixmap(page.at + shift, page.picture);
        for (const Piece &cover : std::as_const(m_covers))
            p.drawPixmap(cover.at, cover.picture);
    }

private:
    QList<Piece> m_pages;
    QList<Piece> m_covers;
    double m_offset = 0;
};

namespace {
// What a picture of a page depends on, where the page can say so: a picture view without views
// of its own (the banner's pages). Other pages are pictured again at each turn.
QString pictureKey(QWidget *page)
{
    auto *image = qobject_cast<UIImageView *>(page);
    if (!image || !page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        return QString();
    return QStringLiteral("%1 %2x%3 %4 %5 %6 %7")
        .arg(image->displayedImage().cacheKey())
        .arg(page->width())
        .arg(page->height())
        .arg(int(image->contentMode()))
        .arg(image->cornerRadius())
        .arg(page->palette().cacheKey())
        .arg(page->devicePixelRatioF());
}
}

LoopScrollView::LoopScrollView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_scrollView = new QWidget(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setGeometry(rect());
    m_scrollView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_content = new QWidget(m_scrollView);
    m_content->setObjectName(QStringLiteral("scrollContent"));
    m_content->setGeometry(rect());
    m_turnPicture = new TurnPicture(this);
    m_turnPicture->setGeometry(rect());
    m_shelf = new QWidget(this);
    m_shelf->hide();

    m_pageControl = new BXPageDots(this);
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setGeometry(0, height() - 37, width(), 30);
    m_pageControl->setAttribute(Qt::WA_TransparentForMouseEvents);

    setShowPageControl(true);
    m_pageControlPostion = 1;
    m_autoPlay = false;
    m_autoInterval = 5;
}

LoopScrollView::~LoopScrollView()
{
    stopAutoPlay();
    // It may lie on the parent.
    delete m_turnPicture.data();
}

void LoopScrollView::setDelegate(LoopScrollViewDelegate *d)
{
    m_delegate = d;
    m_delegateGuard = dynamic_cast<QObject *>(d);
    m_delegateIsObject = m_delegateGuard != nullptr;
}

LoopScrollViewDelegate *LoopScrollView::delegate() const
{
    // A delegate that is a QObject is held weakly.
    if (m_delegateIsObject && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

int LoopScrollView::currentIndex() const
{
    return m_itemCount > 0 ? m_currentIndex % m_itemCount : m_currentIndex;
}

void LoopScrollView::setShowPageControl(bool on)
{
    m_showPageControl = on;
    m_pageControl->setHidden(!on);
}

void LoopScrollView::setPageControlHideWhenSingle(bool on)
{
    m_pageControl->setHidesForSinglePage(on);
}

void LoopScrollView::setPageControlCurrentColor(const QColor &c)
{
    m_pageControl->setCurrentPageIndicatorTintColor(c);
}

void LoopScrollView::setPageControlNormalColor(const QColor &c)
{
    m_pageControl->setPageIndicatorTintColor(c);
}

void LoopScrollView::resizeEvent(QResizeEvent *)
{
    endTurnPicture();
    m_pictures.clear();
    m_scrollView->setGeometry(rect());
    placeTurnPicture();
}

// The turn's picture lies where the pager is, over everything its parent lays on it (or, without
// a parent, over the pager's own views), as the last of its siblings.
void LoopScrollView::placeTurnPicture()
{
    if (!m_turnPicture)
        return;
    QWidget *host = parentWidget() ? parentWidget() : this;
    if (m_turnPicture->parentWidget() != host) {
        m_turnPicture->setParent(host);
        m_turnPicture->show();
    }
    const QRect place = host == this ? rect() : geometry();
    if (m_turnPicture->geometry() != place)
        m_turnPicture->setGeometry(place);
    if (host->children().constLast() != m_turnPicture)
        m_turnPicture->raise();
}

double LoopScrollView::contentWidth() const
{
    return m_content->width();
}

void LoopScrollView::setContentOffsetX(double x)
{
    m_offset = x;
    if (m_turnPicture && m_turnPicture->isShowing())
        m_turnPicture->setOffset(x);
    else
        m_content->move(int(std::lround(-x)), 0);
}

bool LoopScrollView::showTurnPicture(double from, double to)
{
    endTurnPicture();
    if (!m_turnPicture || !isVisible())
        return false;
    placeTurnPicture();
    const double w = width();
    const double left = std::min(from, to);
    const double right = std::max(from, to) + w;
    QList<TurnPicture::Piece> pages;
    for (int p = 0; p < m_slots.size(); ++p) {
        QWidget *slot = m_slots[p];
        if (slot->x() + slot->width() <= left || slot->x() >= right)
            continue;
        // A page stands for its slot when it covers it and is opaque: its picture has no alpha.
        QWidget *page = viewInSlot(p);
        if (!page || page->isHidden() || page->geometry() != slot->rect())
            return false;
        // Kept from an earlier turn while the page shows the same.
        const QString key = pictureKey(page);
        Picture &kept = m_pictures[page];
        if (key.isEmpty() || kept.key != key || kept.picture.isNull())
            kept = {key, page->grab()};
        if (kept.picture.isNull() || kept.picture.hasAlphaChannel())
            return false;
        pages.append({QPoint(slot->x(), 0), kept.picture});
    }
    if (pages.isEmpty())
        return false;
    // What lies on the pager does not change while it slides: the dots move on as it ends.
    QList<TurnPicture::Piece> covers;
    QWidget *host = m_turnPicture->parentWidget();
    const QList<QObject *> onHost = host->children();
    const QWidget *below = host == this ? m_scrollView : this;
    for (qsizetype i = onHost.indexOf(const_cast<QWidget *>(below)) + 1; i < onHost.size(); ++i) {
        auto *cover = qobject_cast<QWidget *>(onHost.at(i));
        if (!cover || cover == m_turnPicture || cover->isHidden() || !cover->geometry().intersects(m_turnPicture->geometry()))
            continue;
        // A view that keeps its drawing hands it over; anything else is pictured now.
        auto *kept = dynamic_cast<BannerCover *>(cover);
        const QPixmap picture = kept ? kept->picture() : cover->grab();
        if (!picture.isNull())
            covers.append({cover->pos() - m_turnPicture->pos(), picture});
    }
    m_turnPicture->begin(std::move(pages), std::move(covers), from);
    return true;
}

void LoopScrollView::endTurnPicture()
{
    if (!m_turnPicture || !m_turnPicture->isShowing())
        return;
    m_content->move(int(std::lround(-m_offset)), 0);
    m_turnPicture->end();
}

int LoopScrollView::pageIndexAfterIndex(int i) const
{
    if (m_itemCount == 2)
        return (i + 1) % 4;
    return m_itemCount > 0 ? (i + 1) % m_itemCount : 0;
}

int LoopScrollView::pageIndexBeforeIndex(int i) const
{
    if (i >= 1)
        return i - 1;
    return m_itemCount == 2 ? 3 : m_itemCount - 1;
}

int LoopScrollView::scrollViewCurrentPostion() const
{
    const double w = width();
    if (m_offset >= 0 && m_offset < w)
        return 0;
    if (m_offset >= w && m_offset < 2 * w)
        return 1;
    return 2;
}

void LoopScrollView::setScrollViewPostion(int position)
{
    setContentOffsetX(position * double(width()));
}

QWidget *LoopScrollView::viewInSlot(int slot) const
{
    if (slot < 0 || slot >= m_slots.size())
        return nullptr;
    const auto children = m_slots[slot]->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.first();
}

QWidget *LoopScrollView::viewAtIndex(int index)
{
    const QString key = QString::asprintf("%d", index);
    if (QWidget *v = m_viewStore.value(key))
        return v;
    LoopScrollViewDelegate *d = delegate();
    if (!d || m_itemCount <= 0)
        return nullptr;
    QWidget *v = d->viewForLoopScrollView(this, index % m_itemCount);
    if (v) {
        v->setParent(m_shelf);
        m_viewStore.insert(key, v);
    }
    return v;
}

void LoopScrollView::replaceViewAtPostin(int position, int index)
{
    if (position < 0 || position >= m_slots.size())
        return;
    QWidget *slot = m_slots[position];
    QWidget *v = viewAtIndex(index);
    for (QWidget *old : slot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (old != v)
            old->setParent(m_shelf);
    if (v && v->parentWidget() != slot) {
        v->setParent(slot);
        v->show();
    }
}

// Puts the pages of `indices` (one per position, left to right) in the slots. A page that already
// sits in a slot keeps it and the slot moves to its position: a turn moves widgets instead of
// taking pages out and showing them again (each show asks the display server for the pointer).
void LoopScrollView::arrangeSlots(const QList<int> &indices)
{
    const int n = std::min(indices.size(), m_slots.size());
    QList<QWidget *> order(m_slots.size(), nullptr);
    QList<QWidget *> unclaimed = m_slots;
    QList<QWidget *> pages(n, nullptr);
    for (int p = 0; p < n; ++p) {
        pages[p] = viewAtIndex(indices[p]);
        QWidget *holder = pages[p] ? pages[p]->parentWidget() : nullptr;
        if (holder && unclaimed.removeOne(holder))
            order[p] = holder;
    }
    for (int p = 0; p < order.size(); ++p)
        if (!order[p])
            order[p] = unclaimed.takeFirst();
    m_slots = order;
    for (int p = 0; p < m_slots.size(); ++p) {
        if (m_slots[p]->x() != p * width())
            m_slots[p]->move(p * width(), 0);
        if (p < n)
            replaceViewAtPostin(p, indices[p]);
    }
}

void LoopScrollView::clear()
{
    endTurnPicture();
    m_pictures.clear();
    for (QWidget *slot : std::as_const(m_slots))
        delete slot;
    m_slots.clear();
    for (const QPointer<QWidget> &v : std::as_const(m_viewStore))
        delete v.data();
    m_viewStore.clear();
    m_content->resize(size());
    setContentOffsetX(0);
    m_pageControl->setNumberOfPages(0);
    m_itemCount = 0;
}

void LoopScrollView::clearCache()
{
    clear();
}

void LoopScrollView::dealWithPageControl()
{
    const int n = m_itemCount;
    m_pageControl->setNumberOfPages(n);
    m_pageControl->setCurrentPage(n > 0 ? m_currentIndex % n : 0);
    const int w = BXPageDots::sizeForNumberOfPages(n).width();
    int x = 0;
    switch (m_pageControlPostion) {
    case 0:
        x = 8;
        break;
    case 1:
        x = (width() - w) / 2;
        break;
    case 2:
        x = width() - w - 8;
        break;
    default:
        x = 0;
    }
    m_pageControl->setGeometry(x, height() - 37, w, 30);
}

void LoopScrollView::setScrollViewContentWithIndex(int index)
{
    if (index > m_itemCount)
        return;
    if (m_itemCount == 1) {
        arrangeSlots({0});
    } else if (m_itemCount >= 2) {
        setScrollViewPostion(1);
        arrangeSlots({pageIndexBeforeIndex(index), index, pageIndexAfterIndex(index)});
    }
}

void LoopScrollView::reloadData()
{
    stopAutoPlay();
    clear();
    LoopScrollViewDelegate *d = delegate();
    if (!d)
        return;
    m_itemCount = std::max(0, d->numberOfPageInLoopScrollView(this));
    if (m_itemCount == 0)
        return;
    const int slotCount = m_itemCount == 1 ? 1 : 3;
    for (int i = 0; i < slotCount; ++i) {
        auto *slot = new QWidget(m_content);
        slot->setObjectName(QStringLiteral("slot%1").arg(i));
        slot->setGeometry(i * width(), 0, width(), height());
        slot->show();
        m_slots.append(slot);
    }
    m_content->resize(slotCount * width(), height());
    dealWithPageControl();
    setScrollViewContentWithIndex(m_currentIndex);
}

void LoopScrollView::setautoPlay(bool on)
{
    m_autoPlay = on;
    if (on)
        startAutoPlay();
}

void LoopScrollView::startAutoPlay()
{
    if (!m_autoPlay)
        return;
    scheduleTurn(m_autoInterval);
}

void LoopScrollView::stopAutoPlay()
{
    for (quint64 t : std::as_const(m_tickets))
        Scheduler::instance().cancel(t);
    m_tickets.clear();
    m_pausedTurns.clear();
}

bool LoopScrollView::isOnScreen() const
{
    if (!isVisible())
        return false;
    const QWidget *w = window();
    return !w->isMinimized() && w->isActiveWindow();
}

void LoopScrollView::scheduleTurn(double seconds)
{
    if (isOnScreen())
        m_tickets.append(Scheduler::instance().after(seconds, this, [this] { showNextPage(); }));
    else
        m_pausedTurns.append(seconds);
}

void LoopScrollView::pauseTurning()
{
    Scheduler &s = Scheduler::instance();
    for (quint64 t : std::as_const(m_tickets)) {
        const double left = s.remaining(t);
        if (left >= 0)
            m_pausedTurns.append(left);
        s.cancel(t);
    }
    m_tickets.clear();
    if (m_anim)
        m_anim->pause();
}

void LoopScrollView::resumeTurning()
{
    if (!isOnScreen())
        return;
    const QList<double> paused = std::exchange(m_pausedTurns, {});
    for (double left : paused)
        m_tickets.append(Scheduler::instance().after(left, this, [this] { showNextPage(); }));
    if (m_anim)
        m_anim->resume();
}

bool LoopScrollView::event(QEvent *e)
{
    const bool done = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Hide: // hidden, covered by another screen, or the window minimised
        // The turn's picture may lie on the parent, which stays.
        endTurnPicture();
        pauseTurning();
        break;
    case QEvent::WindowDeactivate:
        pauseTurning();
        break;
    case QEvent::ParentChange:
    case QEvent::Move:
        endTurnPicture();
        placeTurnPicture();
        break;
    case QEvent::Show:
    case QEvent::WindowActivate:
        resumeTurning();
        break;
    default:
        break;
    }
    return done;
}

bool LoopScrollView::turnIsRunning() const
{
    for (quint64 t : m_tickets)
        if (Scheduler::instance().isPending(t))
            return true;
    return false;
}

double LoopScrollView::nextTurnIn() const
{
    double next = -1;
    for (quint64 t : m_tickets) {
        const double left = Scheduler::instance().remaining(t);
        if (left >= 0 && (next < 0 || left < next))
            next = left;
    }
    for (double left : m_pausedTurns)
        if (next < 0 || left < next)
            next = left;
    return next;
}

void LoopScrollView::reStartAutoPlay()
{
    stopAutoPlay();
    startAutoPlay();
}

bool LoopScrollView::hasPendingTurn() const
{
    return turnIsRunning() || !m_pausedTurns.isEmpty();
}

void LoopScrollView::stopSliding()
{
    if (m_anim) {
        m_anim->stop();
        m_anim->deleteLater();
        m_anim = nullptr;
    }
    endTurnPicture();
}

void LoopScrollView::animateOffset(double to, double seconds, int frameMs, std::function<void()> done, bool pictured)
{
    stopSliding();
    const int ms = Scheduler::instance().animationMs(seconds);
    if (ms <= 0) {
        setContentOffsetX(to);
        if (done)
            done();
        return;
    }
    if (pictured && showTurnPicture(m_offset, to))
        done = [this, done = std::move(done)] {
            endTurnPicture();
            if (done)
                done();
        };
    m_anim = new Slide(this, to, ms, frameMs, std::move(done));
    m_anim->start();
}

void LoopScrollView::showNextPage()
{
    // Forget tickets that have fired.
    m_tickets.erase(std::remove_if(m_tickets.begin(), m_tickets.end(),
                                   [](quint64 t) { return !Scheduler::instance().isPending(t); }),
                    m_tickets.end());
    if (m_itemCount < 2)
        return;
    const int j = pageIndexAfterIndex(m_currentIndex);
    animateOffset(2.0 * width(), 0.25, kTurnFrameMs, [this, j] { scrollToViewAtIndex(j); }, true);
    scheduleTurn(m_autoInterval);
}

void LoopScrollView::scrollToViewAtIndex(int j)
{
    m_currentIndex = j;
    if (m_itemCount > 0)
        m_pageControl->setCurrentPage(j % m_itemCount);
    if (m_itemCount > 1) {
        const bool recentre = scrollViewCurrentPostion() != 1;
        arrangeSlots({pageIndexBeforeIndex(j), j, pageIndexAfterIndex(j)});
        if (recentre)
            setScrollViewPostion(1);
    }
    if (LoopScrollViewDelegate *d = delegate(); d && m_itemCount > 0)
        d->loopScrollViewDidScrollToIndex(this, j % m_itemCount);
}

void LoopScrollView::scrollViewDidEndDecelerating()
{
    const int p = scrollViewCurrentPostion();
    if (m_itemCount == 1) {
        m_currentIndex = p;
        m_pageControl->setCurrentPage(p);
        return;
    }
    int j = m_currentIndex;
    if (p == 2)
        j = pageIndexAfterIndex(m_currentIndex);
    else if (p == 0)
        j = pageIndexBeforeIndex(m_currentIndex);
    scrollToViewAtIndex(j);
    stopAutoPlay();
    startAutoPlay();
}

void LoopScrollView::tap()
{
    LoopScrollViewDelegate *d = delegate();
    if (m_itemCount > 0 && d)
        d->loopScrollViewClickedAtIndex(this, currentIndex());
}

void LoopScrollView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = e->position();
    m_pressOffset = m_offset;
    stopSliding();
    e->accept();
}

void LoopScrollView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    const double dx = e->position().x() - m_pressPos.x();
    if (!m_dragging && std::abs(dx) < 6)
        return;
    m_dragging = true;
    const double maxOffset = std::max(0.0, contentWidth() - width());
    setContentOffsetX(std::clamp(m_pressOffset - dx, 0.0, maxOffset));
}

void LoopScrollView::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_pressed || e->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (!m_dragging) {
        tap();
        return;
    }
    m_dragging = false;
    // Paging: a drag past a fifth of the width turns one page that way.
    const double w = width();
    const double moved = m_offset - m_pressOffset;
    double target = std::round(m_pressOffset / w) * w;
    if (moved > w / 5)
        target += w;
    else if (moved < -w / 5)
        target -= w;
    target = std::clamp(target, 0.0, std::max(0.0, contentWidth() - w));
    animateOffset(target, 0.25, kSettleFrameMs, [this] { scrollViewDidEndDecelerating(); });
}
