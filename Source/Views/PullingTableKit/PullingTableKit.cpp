#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/BXUnknownState.h"

#include "BaseLib/Service/requestTools/BXQuietReads.h"
#include "Platform/Network/HttpClient.h"
#include "Source/Views/BXChangeNotice.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------- cell classes

namespace {
QHash<QString, const BXCellClass *> &cellClasses()
{
    static QHash<QString, const BXCellClass *> m;
    return m;
}

// The reads an object's loads sent (a list's pages, the loads a screen starts as it builds), by key.
class SentReads : public QObject
{
public:
    explicit SentReads(QObject *owner)
        : QObject(owner)
    {
        setObjectName(QStringLiteral("_bx_reads"));
    }
    static SentReads *of(QObject *owner, bool make)
    {
        if (!owner)
            return nullptr;
        auto *r = owner->findChild<SentReads *>(QStringLiteral("_bx_reads"), Qt::FindDirectChildrenOnly);
        return r || !make ? r : new SentReads(owner);
    }
    void add(const BXReadKey &key)
    {
        asked = std::max(asked, key.asked);
        if (!firstAsked)
            firstAsked = key.asked;
        for (BXReadKey &k : keys)
            if (k == key) {
                k.asked = std::max(k.asked, key.asked);
                return;
            }
        keys << key;
    }
    // A load from the first page on: what came before it is not shown any more.
    void restart()
    {
        keys.clear();
        firstAsked.reset();
    }
    // The place in the order of writes of the oldest read the rows shown come from: the first read
    // of the load that brought them (its later pages went out after it). Unknown: the newest read's.
    quint64 oldestShown() const { return firstAsked.value_or(asked); }
    QList<BXReadKey> keys;
    quint64 asked = 0; // the newest read's place in the order of writes
    std::optional<quint64> firstAsked;
};

// Where a list stood as it began to load again in place, and how far its pages have come again.
struct Place {
    QList<BXModelAry> sections; // copies: tag, cell class and rows
    int rows = 0;
    int pages = 0;   // later pages the user had loaded
    bool scrolled = false; // the view was away from the list's top
    int fetched = 0; // rows after the last page asked for again
    int firstPage = 0; // rows of the first page that came again
    bool keepOld = false; // later pages could not come again: the old ones stay
    // Loaded again for a sign-in or sign-out: the old rows were another sign-in state's, so none
    // stays, and a refusal shows as the list's own first load shows it.
    bool forAccount = false;
    int pagesAsked = 0;
};

// A small sign for a list whose pages come again: the rows the list shows are the ones it had, still
// in use. It has a place of its own, where no row lies: the strip at the top of the list's screen,
// above the screen's bar (the screen is the list's outermost view that begins at the top of the
// window), so it covers no row and no title. It shows while its list does, and takes no input.
class ReloadSign : public QWidget
{
public:
    explicit ReloadSign(QWidget *table)
        : QWidget(screenOf(table))
        , m_table(table)
    {
        setObjectName(QStringLiteral("_bx_reload_sign"));
        setProperty("_bx_list", QVariant::fromValue<QObject *>(table));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(UIFont::systemFont(11));
        place();
    }
    static QString text() { return QStringLiteral("加载中..."); }
    static constexpr int kStrip = 20; // the strip above a screen's bar
    void place()
    {
        const QWidget *screen = parentWidget();
        const int w = fontMetrics().horizontalAdvance(text()) + 20;
        const int h = kStrip - 4;
        setGeometry(screen ? (screen->width() - w) / 2 : 0, (kStrip - h) / 2, w, h);
        setVisible(m_table && m_table->isVisible());
        raise();
    }

private:
    static QWidget *screenOf(QWidget *table)
    {
        QWidget *window = table->window();
        for (QWidget *w = table->parentWidget(); w && w != window; w = w->parentWidget())
            if (w->mapTo(window, QPoint(0, 0)).y() == 0)
                return w;
        return window;
    }
    QPointer<QWidget> m_table;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The bindings hang on the table as a child object, so they die with it. They also keep the
// table's records true to every change announced while it lives, whichever screen made it: a
// new state is written into the rows at once, deleted records leave, and a change that cannot be
// written in (or a write that changes which rows its read brings) loads the list again, at once
// while it shows, else when it is next shown, keeping the rows the user had scrolled to.
//
// A list that loads again in place keeps showing the rows it had while its pages come: the table
// holds its picture (UITableView::holdPicture), answered from copies of the rows shown, while the
// screen binds the pages it receives into the bindings as always, out of sight. When every page
// is in, the new rows replace the picture in one go, the row at the top of the view kept where it is.
class Bindings : public QObject
{
public:
    explicit Bindings(UITableView *table)
        : QObject(table), m_table(table), m_watched(table)
    {
        BXChanges::observe(this, {}, [this](const BXChange &c) { follow(c); });
        BXUnknownWrites::observeAll(this, [this](const QList<BXUnknownWrites::Told> &told) { followUnknown(told); });
        BXReads::observeFailed(this, [this](QObject *owner, const QString &text) {
            if (owner == m_watched)
                m_failure = text;
        });
        table->installEventFilter(this);
        if (auto *pulling = qobject_cast<UIPullingTableView *>(table)) {
            connect(pulling, &UIPullingTableView::loadingFinished, this, [this](bool wasRefresh, bool wasLaterPage) { loadEnded(wasRefresh, wasLaterPage); });
        }
    }
    // The sign lies on the list's screen, not on the list.
    ~Bindings() override { delete m_sign.data(); }
    // The rows the screen binds, appends and reads: the list's own.
    QList<BXModelAryPtr> sections;
    // Whether the list loads through the kit's pull events (its loads go out as requestInTable).
    bool loadsThroughKit = false;
    // Rows the last page appended, and rows it brought again where they stood (kept from before a reload).
    int appended = 0;
    int broughtAgain = 0;

    // What the kit answers from: while the table asks about the picture it holds, the rows shown.
    QList<BXModelAryPtr> &rows() { return m_answering && m_picture ? *m_picture : sections; }

    // Shows the row of `identity` at the top of the view: at once, or as the rows that come again
    // take the picture's place.
    void showAtTop(const QString &identity)
    {
        if (m_place) {
            m_toTop = identity;
            return;
        }
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; sections.at(s) && r < sections.at(s)->count(); ++r)
                if (BXChanges::identityOf(sections.at(s)->at(r)) == identity) {
                    m_table->scrollToRowAtIndexPath({s, r}, UITableView::ScrollPosition::Top, false);
                    return;
                }
    }

    // A load of the list goes out: what an earlier one met is behind it. One the kit asks by itself
    // (the list loads again after a change, or while it waits for the service's word) is quiet: its
    // reads' refusals and failures are not said, neither by the screen nor here.
    void loadStarted()
    {
        m_failure.reset();
        m_quietLoad = m_ownLoad;
        m_table->setProperty("_bx_refresh_joined", QVariant());
        BXReads::setAsksQuietly(m_table, m_ownLoad);
        // The user asks again: the load-failed view gives way to the list (the kit's own asks keep it
        // until rows come).
        if (!m_ownLoad)
            removeLoadFailed();
    }

    void markStale()
    {
        m_staleSince = std::max<quint64>(m_staleSince, std::max<quint64>(BXReads::writesAccepted(), 1));
        if (m_table && m_table->isVisible())
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as an object: while the table is destroyed it is no longer a table.
        if (watched != m_watched)
            return false;
        // Shown again with a row whose state nobody knows: the service is asked again.
        if (event->type() == QEvent::Show && !m_staleSince && showsUnknown())
            markStale();
        if (event->type() == QEvent::Show && m_staleSince)
            // After the show has finished: a screen's own appearance steps come first.
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
        else if ((event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide) && m_sign)
            m_sign->place();
        if (event->type() == QEvent::Resize && m_failedView)
            m_failedView->setFrame(QRectF(QPointF(0, 0), m_table->size()));
        return false;
    }

private:
    // Whether any of the reads this list shows was asked before write `write`: a later page asked
    // after it does not make an earlier one hold it.
    bool askedBefore(quint64 write) const
    {
        const SentReads *reads = SentReads::of(m_table, false);
        return !reads || reads->oldestShown() < write;
    }

    // A change that makes every read stale (a sign-in or sign-out) names also a list whose reads went
    // out where the kit did not see them, or that holds nothing (its read refused or failed).
    static bool namesEveryRead(const BXChange &c)
    {
        return c.info.value(QStringLiteral("stale_reads")).toStringList().contains(QStringLiteral("*"));
    }

    bool namesARead(const BXChange &c) const
    {
        if (const SentReads *reads = SentReads::of(m_table, false))
            for (const BXReadKey &k : reads->keys)
                if (BXReads::makesStale(c, k))
                    return true;
        return false;
    }

    void follow(const BXChange &c)
    {
        BXChanges::Applied all;
        auto applyTo = [&](const QList<BXModelAryPtr> &list) {
            for (const BXModelAryPtr &ary : list) {
                if (!ary)
                    continue;
                const BXChanges::Applied rows = BXChanges::apply(ary->rows, c);
                const BXChanges::Applied head =
                    ary->p_SectionModel ? BXChanges::apply(BXModelList{ary->p_SectionModel}, c, false) : BXChanges::Applied();
                all.patched |= rows.patched || head.patched;
                all.removed |= rows.removed;
                all.touched |= rows.touched;
                // A section's own record (a date group holding the rows' articles) takes what it can; the
                // rows decide whether the list loads again.
                all.needsReload |= rows.needsReload;
            }
        };
        // The rows on their way take it as the rows shown do, so the swap loses none of it.
        applyTo(sections);
        if (m_picture)
            applyTo(*m_picture);
        if (all.shown())
            m_table->reloadData();
        // Written again on top of an older answer: what it cannot write in, that answer's list has
        // already been asked for again.
        if (c.isReplay())
            return;
        // A write that names the list's read, whose record the list already shows in a row: the
        // row takes the new state, no member comes or goes.
        const bool staleRead = (namesARead(c) || (namesEveryRead(c) && loadsThroughKit))
                               && !(all.touched && !all.needsReload && !c.info.contains(QStringLiteral("unknown")));
        if (!all.needsReload && !staleRead)
            return;
        // A list asked for after the write already has it.
        if (c.write() && !askedBefore(c.write()))
            return;
        auto *source = dynamic_cast<PullingTableKitDataSource *>(m_table->dataSource());
        if (!staleRead && source && source->reloadsItselfAfter(c.kind))
            return;
        m_staleSince = std::max<quint64>(m_staleSince, std::max<quint64>(c.write(), 1));
        m_forAccount |= c.kind == BXChangeKind::Account;
        if (m_table->isVisible())
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
    }

    // A load ended. While the list loads again in place, its answer is bound by now (or refused):
    // the next page is asked for, or the new rows take the picture's place. A load that was asked
    // before a write that made the list stale is asked again.
    void loadEnded(bool wasRefresh, bool wasLaterPage)
    {
        // Reads sent from now on are the user's unless the kit asks again.
        BXReads::setAsksQuietly(m_table, false);
        // A read that could not settle what nobody knows (refused, failed): asked again after a pause.
        if (showsUnknown())
            askWhileUnknown();
        if (!m_place && (wasRefresh || wasLaterPage))
            m_pagesLoaded = wasRefresh ? 0 : m_pagesLoaded + 1;
        const bool onlyKeptRows = wasLaterPage && !appended && broughtAgain;
        m_pagesAfterKept = onlyKeptRows ? m_pagesAfterKept + 1 : 0;
        appended = broughtAgain = 0;
        // After the pages of a walk have moved on (their turn is queued first).
        if (wasRefresh)
            QMetaObject::invokeMethod(this, [this] { sayFailedRefresh(); }, Qt::QueuedConnection);
        if (m_place) {
            QMetaObject::invokeMethod(this, [this] { fetchNextPageOrRestore(); }, Qt::QueuedConnection);
            return;
        }
        // A later page that brought only rows kept from before a reload (the pages after one that
        // could not come): the end has not moved, so the page after it is asked at once.
        if (onlyKeptRows && m_pagesAfterKept < kMostPagesAgain && !m_staleSince)
            QMetaObject::invokeMethod(this, [this] {
                auto *pulling = qobject_cast<UIPullingTableView *>(m_table.data());
                if (pulling && !m_place && m_pagesAfterKept)
                    pulling->launchLoadingMore();
            }, Qt::QueuedConnection);
        askAgainIfStale();
    }

    // A refresh whose read brought nothing usable says so, whatever the screen does with it: a list
    // left with no rows shows the load-failed view with "重新载入" (unless its screen shows a view of
    // its own there); one that keeps rows (its own or the picture's) shows the failure's text unless
    // a message already shows, when the user asked for the refresh: one the kit asked by itself says
    // nothing.
    void sayFailedRefresh()
    {
        const std::optional<QString> failure = std::exchange(m_failure, std::nullopt);
        if (!m_table)
            return;
        int rows = rowCount();
        for (const BXModelAryPtr &ary : m_picture ? *m_picture : QList<BXModelAryPtr>())
            rows += ary ? ary->count() : 0;
        if (rows || !failure)
            removeLoadFailed();
        if (!failure || !m_table->isVisible())
            return;
        if (!rows) {
            if (loadsThroughKit)
                showLoadFailed(*failure);
            return;
        }
        // A pull or F5 while the kit's own load was on its way made it the user's.
        const bool userAsked = !m_quietLoad || m_table->property("_bx_refresh_joined").toBool();
        if (!userAsked || !UIProgressHUD::visibleHUDs().isEmpty())
            return;
        UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(m_table->window(), true);
        hud->setMode(UIProgressHUD::Mode::Text);
        hud->setLabelText(failure->isEmpty() ? QStringLiteral("网络异常") : *failure);
        hud->hide(true, 2.0);
    }

    // Whether the list's screen shows a view of its own over the list (its empty view, its
    // load-failed view).
    bool coveredByScreen() const
    {
        const QRect list(m_table->mapToGlobal(QPoint(0, 0)), m_table->size());
        for (BXLaunchView *v : m_table->window()->findChildren<BXLaunchView *>()) {
            if (v == m_failedView || !v->isVisible())
                continue;
            const bool says = std::any_of(v->children().begin(), v->children().end(), [](QObject *o) {
                auto *w = qobject_cast<QWidget *>(o);
                return w && w->isVisible()
                       && (w->objectName() == QLatin1String("httpErrorLayer") || w->objectName() == QLatin1String("nullListLayer"));
            });
            if (says && QRect(v->mapToGlobal(QPoint(0, 0)), v->size()).intersects(list))
                return true;
        }
        return false;
    }

    // The list's first page could not come: it says so over the list, and "重新载入" asks again.
    void showLoadFailed(const QString &text)
    {
        auto *pulling = qobject_cast<UIPullingTableView *>(m_table.data());
        if (!pulling || coveredByScreen())
            return;
        removeLoadFailed();
        auto *view = new BXLaunchView(QRectF(QPointF(0, 0), m_table->size()), m_table);
        view->setObjectName(QStringLiteral("listLoadFailedView"));
        QPointer<UIPullingTableView> list(pulling);
        view->addHttpErrorImage(text == HttpClient::tooLargeText() ? text : BXBaseView::waitingText(), [list] {
            if (list)
                list->launchRefreshing();
        });
        view->show();
        view->raise();
        m_failedView = view;
    }

    void removeLoadFailed()
    {
        // Hidden at once; freed later (its own button may be what asked).
        if (BXLaunchView *view = m_failedView.data()) {
            m_failedView = nullptr;
            view->hide();
            view->deleteLater();
        }
    }

    // A load asked for before the write that made the list stale is asked for again.
    void askAgainIfStale()
    {
        if (m_staleSince && askedBefore(m_staleSince) && m_table->isVisible())
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
        else if (m_staleSince && !askedBefore(m_staleSince)) {
            m_staleSince = 0;
            m_forAccount = false;
        }
    }

    bool showsUnknown() const
    {
        if (!BXUnknownWrites::any())
            return false;
        if (readAwaited())
            return true;
        for (const QList<BXModelAryPtr> *list : {&sections, m_picture ? &*m_picture : nullptr})
            if (list)
                for (const BXModelAryPtr &ary : *list)
                    if (ary && BXChanges::stateUnknown(ary->rows))
                        return true;
        return false;
    }

    // Rows' states became unknown (their write got no answer) or known again: their buttons are
    // drawn again, and while the list shows such a row it asks again after a pause that grows to half
    // a minute (a read that could not settle it was refused, held past its deadline or dropped). Once
    // for all the records told together.
    void followUnknown(const QList<BXUnknownWrites::Told> &told)
    {
        if (!m_table)
            return;
        // The rows are walked once, whatever number of outcomes came together.
        BXChanges::Held held;
        for (const QList<BXModelAryPtr> *list : {&sections, m_picture ? &*m_picture : nullptr})
            if (list)
                for (const BXModelAryPtr &ary : *list)
                    if (ary)
                        held.add(ary->rows);
        const bool touched = std::any_of(told.begin(), told.end(), [&held](const BXUnknownWrites::Told &t) { return held.mayTouch(t.record); });
        if (!touched && !readAwaited())
            return;
        m_table->reloadData();
        askWhileUnknown();
    }

    void askWhileUnknown()
    {
        if (!m_askAgain)
            m_askAgain = new BXAskWhileUnknown(this, [this] { return m_table && showsUnknown(); }, [this] {
                // Hidden: it asks as it is next shown.
                if (m_table->isVisible())
                    markStale();
            });
        m_askAgain->update();
    }

    void reloadIfStale()
    {
        // A list whose pages are coming again asks again once they are in.
        if (!m_staleSince || !m_table || !m_table->isVisible() || m_place)
            return;
        auto *source = dynamic_cast<PullingTableKitDataSource *>(m_table->dataSource());
        if (!source)
            return;
        // Set first: a screen may end the load before it returns.
        m_toTop.clear();
        m_place = notePlace();
        if (m_place) {
            m_place->forAccount = m_forAccount;
            holdPicture();
        }
        bool started = false;
        // The reads it sends are this list's from now on (a screen may load it its own way), and the
        // kit's own: quiet.
        m_ownLoad = true;
        BXReads::setAsksQuietly(m_table, true);
        PullingTableKitDataSource::bindReads(m_table, [&] { started = source->reloadTableAfterChanges(m_table); });
        m_ownLoad = false;
        if (!m_table)
            return;
        if (!started) {
            BXReads::setAsksQuietly(m_table, false);
            // A load is on its way: the list asks again when it ends.
            if (m_place)
                sections = m_kept;
            walkEnded();
            releasePicture();
            m_table->reloadData();
            return;
        }
        m_staleSince = 0;
        m_forAccount = false;
        m_kept.clear();
        if (m_place)
            waitForLoad();
    }

    std::optional<Place> notePlace() const
    {
        Place p;
        for (const BXModelAryPtr &ary : sections)
            if (ary) {
                p.sections.append(*ary);
                p.rows += ary->count();
            }
        if (!p.rows)
            return std::nullopt;
        p.pages = m_pagesLoaded;
        p.scrolled = m_table->contentOffset().y() > m_table->minimumOffset().y() + 0.5;
        return p;
    }

    // The table keeps drawing the rows it shows; the list's own rows are free for the pages to come.
    void holdPicture()
    {
        QList<BXModelAryPtr> picture;
        for (const BXModelAryPtr &ary : std::as_const(sections))
            picture << (ary ? std::make_shared<BXModelAry>(*ary) : ary);
        m_picture = picture;
        m_kept = sections;
        // A new sign-in state's list is its first answer alone: a refusal finds no rows to keep.
        if (m_place->forAccount)
            sections.clear();
        m_table->holdPicture([this](const std::function<void()> &ask) {
            ++m_answering;
            ask();
            --m_answering;
        });
        if (!m_sign)
            m_sign = new ReloadSign(m_table);
    }

    void releasePicture()
    {
        m_picture.reset();
        m_kept.clear();
        if (m_table)
            m_table->releasePicture();
        delete m_sign.data();
    }

    // A load that never ends does not hold the list for ever: past the request's own deadline, the
    // rows that came stay with the ones the user had. The bound is the walk's own, started again for
    // each load it waits for and stopped as the walk ends: a bound of an earlier walk never cuts a
    // later one short.
    void waitForLoad()
    {
        if (!m_bound) {
            m_bound = new QTimer(this);
            m_bound->setObjectName(QStringLiteral("_bx_walk_bound"));
            m_bound->setSingleShot(true);
            connect(m_bound, &QTimer::timeout, this, [this] {
                if (!m_place)
                    return;
                m_place->keepOld = true;
                auto *t = qobject_cast<UIPullingTableView *>(m_table.data());
                if (t && (t->isLoadingMore() || t->isRefreshing()))
                    t->tableViewDidFinishedLoading();
                restorePlace();
            });
        }
        m_bound->start(HttpClient::deadlineMs() + kPastDeadlineMs);
    }

    void walkEnded()
    {
        m_place.reset();
        if (m_bound)
            m_bound->stop();
    }

    // The rows in view in the picture, from the top, with their tops' distances from the top of the view.
    QList<QPair<QString, double>> rowsInView() const
    {
        QList<QPair<QString, double>> out;
        const QList<BXModelAryPtr> &shown = m_picture ? *m_picture : sections;
        const double offset = m_table->contentOffset().y();
        for (const IndexPath &ip : m_table->indexPathsForVisibleRows()) {
            const QRectF r = m_table->rectForRowAtIndexPath(ip);
            if (r.bottom() <= offset)
                continue;
            const BXModelAryPtr ary = shown.value(ip.section);
            const QString id = ary ? BXChanges::identityOf(ary->at(ip.row)) : QString();
            if (!id.isEmpty())
                out.append({id, r.top() - offset});
        }
        return out;
    }

    bool holds(const QString &identity) const
    {
        for (const BXModelAryPtr &ary : sections)
            for (const BXModelPtr &r : ary ? ary->rows : BXModelList())
                if (BXChanges::identityOf(r) == identity)
                    return true;
        return false;
    }

    int rowCount() const
    {
        int n = 0;
        for (const BXModelAryPtr &ary : sections)
            n += ary ? ary->count() : 0;
        return n;
    }

    // The rows after the one that shows `identity` in a list of sections (-1 when it holds none).
    static int rowsAfter(const QList<BXModelAryPtr> &list, const QString &identity)
    {
        int after = -1;
        for (const BXModelAryPtr &ary : list)
            for (const BXModelPtr &r : ary ? ary->rows : BXModelList()) {
                if (after >= 0)
                    ++after;
                else if (BXChanges::identityOf(r) == identity)
                    after = 0;
            }
        return after;
    }

    // Whether the last row that came is one the picture shows above the row `top`: the pages have
    // not reached it yet.
    bool endsAbove(const QString &top) const
    {
        QString last;
        for (const BXModelAryPtr &ary : sections)
            for (const BXModelPtr &r : ary ? ary->rows : BXModelList())
                if (const QString id = BXChanges::identityOf(r); !id.isEmpty())
                    last = id;
        if (last.isEmpty() || !m_picture)
            return false;
        for (const BXModelAryPtr &ary : *m_picture)
            for (const BXModelPtr &r : ary ? ary->rows : BXModelList()) {
                const QString id = BXChanges::identityOf(r);
                if (id == top)
                    return false;
                if (id == last)
                    return true;
            }
        return false;
    }

    // The pages the user had loaded come again, one after another, before anything changes on screen.
    void fetchNextPageOrRestore()
    {
        if (!m_place || !m_table)
            return;
        auto *pulling = qobject_cast<UIPullingTableView *>(m_table);
        // A load still on its way (the one asked, or one that ended another's turn): its end comes back here.
        if (pulling && (pulling->isLoadingMore() || pulling->isRefreshing()))
            return;
        const int rows = rowCount();
        if (!m_place->pagesAsked)
            m_place->firstPage = rows;
        const QList<QPair<QString, double>> inView = rowsInView();
        const QString top = inView.isEmpty() ? QString() : inView.first().first;
        const int after = top.isEmpty() ? -1 : rowsAfter(sections, top);
        bool want = false;
        if (m_place->pages > 0 && rows < m_place->rows) {
            // The pages the user had loaded.
            want = true;
        } else if (!top.isEmpty() && after < 0) {
            // The row now at the top of the view went further down (a list that changed for a
            // sign-in): the pages go on while they end with rows shown above it, else one more page
            // than the user had, at most. A list read no further than its first page looks for it
            // too, once the user has scrolled from its top.
            want = (m_place->pages > 0 || m_place->scrolled)
                   && (endsAbove(top)
                       || (m_place->pagesAsked < m_place->pages + 1 && rows < m_place->rows + std::max(m_place->firstPage, 1)));
        } else if (after >= 0 && m_picture) {
            // Too few rows below it to keep it where it is in the view.
            want = after < rowsAfter(*m_picture, top);
        }
        const bool canMore = pulling && pulling->footerEnabled() && !pulling->reachedTheEnd() && rows > m_place->fetched
                             && m_place->pagesAsked < kMostPagesAgain;
        if (want && canMore) {
            m_place->fetched = rows;
            ++m_place->pagesAsked;
            m_ownLoad = true;
            pulling->launchLoadingMore();
            m_ownLoad = false;
            if (pulling->isLoadingMore()) {
                // Its end comes back here.
                waitForLoad();
                return;
            }
        }
        // A page that could not come (refused, failed, or nothing new): the rows the user had stay.
        if (want)
            m_place->keepOld = rows < m_place->rows;
        restorePlace();
    }

    // Every page is in (or could not come): the new rows take the picture's place at once, with the
    // row at the top of the view at this moment where it is.
    void restorePlace()
    {
        const std::optional<Place> place = m_place;
        walkEnded();
        if (!m_table || !place)
            return;
        QList<QPair<QString, double>> inView = rowsInView();
        // A row the screen asked to show goes to the top, before the one the user had there.
        if (!m_toTop.isEmpty())
            inView.prepend({std::exchange(m_toTop, QString()), 0.0});
        const double offsetNow = m_table->contentOffset().y();
        settleDeletions(*place);
        releasePicture();
        // The pages that came again are the list's pages now.
        m_pagesLoaded = std::max(place->pages, place->pagesAsked);
        if (!place->forAccount)
            keepUnfetchedRows(*place);
        m_table->reloadData();
        double y = offsetNow;
        bool found = false;
        for (const auto &[id, fromTop] : inView) {
            for (int s = 0; !found && s < sections.size(); ++s)
                for (int r = 0; !found && sections.at(s) && r < sections.at(s)->count(); ++r)
                    if (BXChanges::identityOf(sections.at(s)->at(r)) == id) {
                        y = m_table->rectForRowAtIndexPath({s, r}).top() - fromTop;
                        found = true;
                    }
            if (found)
                break;
        }
        const double top = m_table->minimumOffset().y();
        const double bottom = std::max(top, m_table->maximumOffset().y());
        m_table->setContentOffset(QPointF(m_table->contentOffset().x(), std::clamp(y, top, bottom)), false);
        askAgainIfStale();
    }

    // A read of this list is what settles a new record whose answer never came (it would be listed here).
    bool readAwaited() const
    {
        if (const SentReads *reads = SentReads::of(m_table, false))
            return std::any_of(reads->keys.begin(), reads->keys.end(), [](const BXReadKey &k) { return BXUnknownWrites::awaitsRead(k); });
        return false;
    }

    // Rows came again: a row shown before whose deletion got no answer is still listed, or, when
    // every page came, gone at the service.
    void settleDeletions(const Place &place) const
    {
        const SentReads *reads = SentReads::of(m_table, false);
        if (!BXUnknownWrites::any() || place.forAccount || !reads)
            return;
        BXModelList before;
        for (const BXModelAry &ary : place.sections)
            before << ary.rows;
        BXModelList now;
        for (const BXModelAryPtr &ary : sections)
            if (ary)
                now << ary->rows;
        // A page that came brings records read anew; a refused one leaves the rows as they were.
        const QSet<const BXModel *> old = [&before] {
            QSet<const BXModel *> out;
            for (const BXModelPtr &r : before)
                out.insert(r.get());
            return out;
        }();
        const bool came = (now.isEmpty() && !before.isEmpty())
                          || std::any_of(now.begin(), now.end(), [&old](const BXModelPtr &r) { return !old.contains(r.get()); });
        if (came)
            BXChanges::settleDeletions(before, now, !place.keepOld, reads->asked);
    }

    // The first page came again; the later pages the user had loaded could not come with it. They
    // stay below it: the rows after the last one the new answer also brings (those before it that it
    // no longer brings are gone from the service), and whole sections after the last it brings.
    void keepUnfetchedRows(const Place &place)
    {
        QSet<QString> now;
        int rowsNow = 0;
        for (const BXModelAryPtr &ary : sections)
            if (ary) {
                rowsNow += ary->count();
                for (const BXModelPtr &r : ary->rows)
                    now.insert(BXChanges::identityOf(r));
            }
        if (!place.keepOld || rowsNow >= place.rows || now.isEmpty())
            return;
        bool overlap = false;
        for (const BXModelAry &old : place.sections)
            for (const BXModelPtr &r : old.rows)
                overlap |= now.contains(BXChanges::identityOf(r));
        // Nothing in common (another account's list, say): the old rows tell nothing of the new list.
        if (!overlap)
            return;
        auto *pulling = qobject_cast<UIPullingTableView *>(m_table);
        bool kept = false;
        bool pastOverlap = false;
        // Walk the old rows from the end: keep them until one the new answer holds is met.
        for (qsizetype s = place.sections.size() - 1; s >= 0 && !pastOverlap; --s) {
            const QString &tag = place.sections.at(s).p_SectionTag;
            const BXModelList &rows = place.sections.at(s).rows;
            BXModelAryPtr target;
            for (const BXModelAryPtr &ary : sections)
                if (ary && ary->p_SectionTag == tag)
                    target = ary;
            BXModelList keep;
            for (qsizetype r = rows.size() - 1; r >= 0; --r) {
                const QString id = BXChanges::identityOf(rows.at(r));
                if (id.isEmpty())
                    continue;
                if (now.contains(id)) {
                    pastOverlap = true;
                    break;
                }
                keep.prepend(rows.at(r));
            }
            if (keep.isEmpty())
                continue;
            kept = true;
            if (target) {
                target->rows.append(keep);
            } else {
                // A section the first page does not bring (a later date group): it comes back after
                // the sections that are there, in its old order.
                auto ary = std::make_shared<BXModelAry>(place.sections.at(s));
                ary->rows = keep;
                qsizetype at = sections.size();
                for (qsizetype later = s + 1; later < place.sections.size(); ++later)
                    for (qsizetype i = 0; i < sections.size(); ++i)
                        if (sections.at(i) && sections.at(i)->p_SectionTag == place.sections.at(later).p_SectionTag)
                            at = std::min(at, i);
                sections.insert(at, ary);
            }
        }
        if (kept && pulling)
            pulling->setReachedTheEnd(false);
    }

    static constexpr int kMostPagesAgain = 20;
    static constexpr int kPastDeadlineMs = 5000;
    int m_pagesLoaded = 0;
    int m_pagesAfterKept = 0; // later pages in a row that brought only rows kept from before a reload
    QPointer<UITableView> m_table;
    const QObject *m_watched;
    // The write since which the list is stale (0: it is not), and whether a sign-in or sign-out is among its changes.
    quint64 m_staleSince = 0;
    QPointer<BXAskWhileUnknown> m_askAgain;
    bool m_forAccount = false;
    std::optional<Place> m_place;
    QString m_toTop; // the row to show at the top once the rows that come again are placed
    // While the list loads again in place: the rows shown, and (until the load has started) the list's own.
    std::optional<QList<BXModelAryPtr>> m_picture;
    QList<BXModelAryPtr> m_kept;
    int m_answering = 0;
    QPointer<ReloadSign> m_sign;
    QPointer<QTimer> m_bound; // the bound of the load the walk waits for
    // The text of the failure the list's last load met (none: it has not failed).
    std::optional<QString> m_failure;
    bool m_ownLoad = false;   // the kit asks for the load starting now
    bool m_quietLoad = false; // the load on its way is the kit's own
    QPointer<BXLaunchView> m_failedView;
};

QString className(const BXModelPtr &m) { return m ? m->meta().className : QString(); }

// A section's record, replaced; the table shows it at once.
void setSectionModel(UITableView *table, const BXModelAryPtr &ary, const BXModelPtr &sectionModel)
{
    if (!ary)
        return;
    if (!sectionModel) {
        BXLog(QStringLiteral("sectionModel cant't be nil"));
        return;
    }
    ary->p_SectionModel = sectionModel;
    if (table)
        table->reloadData();
}
}

const BXCellClass *BXCellClass::named(const QString &name) { return cellClasses().value(name); }
void BXCellClass::registerClass(const BXCellClass *cls)
{
    if (cls)
        cellClasses().insert(cls->name, cls);
}

// ---------------------------------------------------------------- bindings

QList<BXModelAryPtr> &PullingTable::p_dataAry() const
{
    static QList<BXModelAryPtr> none;
    if (!m_table) {
        none.clear();
        return none;
    }
    auto *b = m_table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly);
    if (!b) {
        b = new Bindings(m_table);
        b->setObjectName(QStringLiteral("_bx_bindings"));
    }
    return b->rows();
}

void PullingTable::bindCell(const BXCellClass *cellClass, const BXModelAryPtr &modelAry, const BXModelPtr &sectionModel,
                            const QString &sectionTag)
{
    if (!cellClass) {
        BXLog(QStringLiteral("bind must have cellClass"));
        return;
    }
    if (!modelAry) {
        BXLog(QStringLiteral("bind must have modleAry"));
        return;
    }
    if (sectionTag.isEmpty()) {
        BXLog(QStringLiteral("bind must have sectionTag"));
        return;
    }
    modelAry->p_CellClassStr = cellClass->name;
    modelAry->p_SectionModel = sectionModel;
    modelAry->p_SectionTag = sectionTag;
    QList<BXModelAryPtr> &sections = p_dataAry();
    int at = -1;
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i)->p_SectionTag == sectionTag) {
            at = i;
            break;
        }
    if (at >= 0)
        sections[at] = modelAry;
    else
        sections.append(modelAry);
    if (auto *pulling = qobject_cast<UIPullingTableView *>(m_table))
        pulling->setReachedTheEnd(false);
    if (m_table)
        m_table->reloadData();
}

void PullingTable::appendRows(const BXModelAryPtr &target, const BXModelAryPtr &rows)
{
    if (!rows || rows->isEmpty()) {
        BXLog(QStringLiteral("add modelAry.count must > 0"));
        return;
    }
    if (!target->isEmpty() && className(rows->at(0)) != className(target->at(0))) {
        BXLog(QStringLiteral("add subCellClass can‘t match old"));
        return;
    }
    // Rows kept from before the list loaded again in place: a later page brings them fresh, where they stand.
    QHash<QString, qsizetype> shown;
    for (qsizetype i = 0; i < target->rows.size(); ++i) {
        const QString id = BXChanges::identityOf(target->rows.at(i));
        if (!id.isEmpty())
            shown.insert(id, i);
    }
    Bindings *b = m_table ? m_table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly) : nullptr;
    for (const BXModelPtr &r : rows->rows) {
        const QString id = BXChanges::identityOf(r);
        const bool again = !id.isEmpty() && shown.contains(id);
        if (again)
            target->rows[shown.value(id)] = r;
        else
            target->rows.append(r);
        if (b)
            ++(again ? b->broughtAgain : b->appended);
    }
    if (m_table)
        m_table->reloadData();
}

void PullingTable::addCellModelAry(const BXModelAryPtr &modelAry, const QString &sectionTag)
{
    if (BXModelAryPtr target = getDataAryInSectionTag(sectionTag))
        appendRows(target, modelAry);
}

void PullingTable::addCellModelAry(const BXModelAryPtr &modelAry, int section)
{
    if (BXModelAryPtr target = getDataAryInSection(section))
        appendRows(target, modelAry);
}

void PullingTable::replaceSectionData(const BXModelPtr &sectionModel, const QString &sectionTag)
{
    setSectionModel(m_table, getDataAryInSectionTag(sectionTag), sectionModel);
}

void PullingTable::replaceSectionData(const BXModelPtr &sectionModel, int section)
{
    setSectionModel(m_table, getDataAryInSection(section), sectionModel);
}


bool PullingTable::isAnySection() const { return !p_dataAry().isEmpty(); }

bool PullingTable::isIncludeSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag)
            return true;
    return false;
}

bool PullingTable::isIncludeSection(int section) const { return section >= 0 && section < p_dataAry().size(); }

BXModelAryPtr PullingTable::getDataAryInSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag)
            return a;
    BXLog(QStringLiteral("-------have not find aryData in sectionTag:%1").arg(sectionTag));
    return nullptr;
}

BXModelAryPtr PullingTable::getDataAryInSection(int section) const
{
    if (section >= 0 && section < p_dataAry().size())
        return p_dataAry().at(section);
    BXLog(QStringLiteral("------have not find aryData in section:%1 ,  beyond").arg(section));
    return nullptr;
}

BXModelPtr PullingTable::getSectionDataInSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag && a->p_SectionModel)
            return a->p_SectionModel;
    BXLog(QStringLiteral("-------have not find SectionData in sectionTag:%1").arg(sectionTag));
    return nullptr;
}

BXModelPtr PullingTable::getSectionDataInSection(int section) const
{
    if (section >= 0 && section < p_dataAry().size())
        return p_dataAry().at(section)->p_SectionModel;
    BXLog(QStringLiteral("------have not find SectionData in section:%1 ,  beyond").arg(section));
    return nullptr;
}

QString PullingTable::getSectionTagInSection(int section) const
{
    BXModelAryPtr a = getDataAryInSection(section);
    return a ? a->p_SectionTag : QString();
}

QString PullingTable::getCellClassStrInSection(int section) const
{
    BXModelAryPtr a = getDataAryInSection(section);
    return a ? a->p_CellClassStr : QString();
}

QString PullingTable::getCellClassStrSectionTag(const QString &sectionTag) const
{
    BXModelAryPtr a = getDataAryInSectionTag(sectionTag);
    return a ? a->p_CellClassStr : QString();
}

const BXCellClass *PullingTable::getBindCellClassInSection(int section) const
{
    if (section < 0 || section >= p_dataAry().size())
        return nullptr;
    return BXCellClass::named(p_dataAry().at(section)->p_CellClassStr);
}

void PullingTable::reInitAllData() { p_dataAry().clear(); }

void PullingTable::reloadInPlace()
{
    if (!m_table)
        return;
    p_dataAry();
    if (auto *b = m_table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly))
        b->markStale();
}

void PullingTable::showAtTop(const BXModelPtr &record)
{
    const QString identity = BXChanges::identityOf(record);
    if (!m_table || identity.isEmpty())
        return;
    if (auto *b = m_table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly))
        b->showAtTop(identity);
}

void PullingTable::reInitDataInSection(int section, bool isRemoveSection)
{
    BXModelAryPtr a = getDataAryInSection(section);
    if (!a)
        return;
    a->rows.clear();
    // Taken out by place: another empty section is not the same section.
    if (isRemoveSection)
        p_dataAry().removeAt(section);
}

void PullingTable::reInitDataInSectionTag(const QString &sectionTag, bool isRemoveSection)
{
    BXModelAryPtr a = getDataAryInSectionTag(sectionTag);
    if (!a || a->isEmpty())
        return;
    a->rows.clear();
    if (isRemoveSection) {
        QList<BXModelAryPtr> &sections = p_dataAry();
        for (int i = 0; i < sections.size(); ++i)
            if (sections.at(i) == a) {
                sections.removeAt(i);
                break;
            }
    }
}

void PullingTable::move(const BXModelAryPtr &ary, int toSection)
{
    QList<BXModelAryPtr> &sections = p_dataAry();
    if (toSection < 0 || toSection >= sections.size()) {
        BXLog(QStringLiteral("toSectionIndex is beyond"));
        return;
    }
    const int from = int(sections.indexOf(ary));
    if (from < 0)
        return;
    sections.move(from, toSection);
}

void PullingTable::bringSection(int section, int toSection)
{
    if (BXModelAryPtr a = getDataAryInSection(section))
        move(a, toSection);
}

void PullingTable::bringSectionByTag(const QString &sectionTag, int toSection)
{
    if (BXModelAryPtr a = getDataAryInSectionTag(sectionTag))
        move(a, toSection);
}

// ---------------------------------------------------------------- data source

int PullingTableKitDataSource::numberOfSectionsInTableView(UITableView *table)
{
    if (!m_kitOn)
        return 0;
    return int(PullingTable(table).p_dataAry().size());
}

int PullingTableKitDataSource::tableViewNumberOfRowsInSection(UITableView *table, int section)
{
    if (!m_kitOn)
        return 0;
    BXModelAryPtr a = PullingTable(table).getDataAryInSection(section);
    return a ? a->count() : 0;
}

double PullingTableKitDataSource::tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (!m_kitOn)
        return -1;
    PullingTable kit(table);
    BXModelAryPtr a = kit.getDataAryInSection(indexPath.section);
    if (!a)
        return -1;
    BXModelPtr record = a->at(indexPath.row);
    const BXCellClass *cls = BXCellClass::named(a->p_CellClassStr);
    BXModelPtr shown = willConfigureCellModel(record, indexPath, table);
    if (!shown) {
        // Screens and plain views log under their own function names.
        const bool isScreen = dynamic_cast<const UIViewController *>(this) != nullptr;
        DebugLog::write(__FILE__, isScreen ? "p_VC_heightForRowAtIndexPath" : "p_V_heightForRowAtIndexPath", __LINE__,
                        QStringLiteral("-------willConfigureCellModel can't return nil"));
    } else if (shown != record) {
        const int at = int(a->rows.indexOf(record));
        if (at >= 0)
            a->rows[at] = shown;
    }
    const double height = cls && cls->heightWithModel ? cls->heightWithModel(shown) : -1;
    return height > 0 ? height + noteRoom(table, cls, shown, height) : height;
}

namespace {
// Rows drawn out of sight, one of each class a list binds, to measure what a row's texts leave for
// its note; they go with the list.
class MeasuringRows : public QObject
{
public:
    static constexpr const char *kName = "_bx_measuring_rows";
    static MeasuringRows *of(UITableView *table)
    {
        auto *rows = dynamic_cast<MeasuringRows *>(table->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        return rows ? rows : new MeasuringRows(table);
    }
    ~MeasuringRows() override { qDeleteAll(m_rows); }
    BXBindableCell *of(const BXCellClass *cls)
    {
        QPointer<BXBindableCell> &row = m_rows[cls->name];
        if (!row && cls->create && (row = cls->create(cls->name)))
            row->setAttribute(Qt::WA_DontShowOnScreen);
        return row;
    }

private:
    explicit MeasuringRows(QObject *table)
        : QObject(table)
    {
        setObjectName(QLatin1String(kName));
    }
    QHash<QString, QPointer<BXBindableCell>> m_rows;
};
}

double PullingTableKitDataSource::noteRoom(UITableView *table, const BXCellClass *cls, const BXModelPtr &record, double height)
{
    const bool waiting = BXChanges::rowWaits(record);
    const QString note = BXChanges::rowNote(record);
    if (!cls || (!waiting && note.isEmpty()))
        return 0;
    BXBindableCell *row = MeasuringRows::of(table)->of(cls);
    if (!row)
        return 0;
    UI::setFrame(row, QRectF(0, 0, table->bounds().width(), height));
    row->setModel_source(record);
    row->layoutIfNeeded();
    return BXChanges::noteRoom(row, waiting, note);
}

UITableViewCell *PullingTableKitDataSource::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    PullingTable kit(table);
    BXModelAryPtr a = m_kitOn ? kit.getDataAryInSection(indexPath.section) : nullptr;
    const BXCellClass *cls = a ? BXCellClass::named(a->p_CellClassStr) : nullptr;
    const QString id = a ? a->p_CellClassStr : QString();
    BXBindableCell *cell = qobject_cast<BXBindableCell *>(table->dequeueReusableCellWithIdentifier(id));
    if (!cell && cls && cls->create)
        cell = cls->create(id);
    if (!cell)
        return new UITableViewCell(UITableViewCell::Style::Default, QString());
    cell->setIndex_Path(indexPath);
    cell->setModel_source(a->at(indexPath.row));
    configureCell(cell, indexPath, table);
    // A row whose record's write got no answer waits for the service and says so, whatever its class,
    // on a line of its own where its texts leave no place for it.
    const bool waiting = BXChanges::rowWaits(cell->model_source());
    const QString note = BXChanges::rowNote(cell->model_source());
    double room = 0;
    if ((waiting || !note.isEmpty()) && cls && cls->heightWithModel)
        if (const double height = cls->heightWithModel(cell->model_source()); height > 0)
            room = noteRoom(table, cls, cell->model_source(), height);
    cell->setProperty("noteRoom", room);
    BXChanges::showRowWaiting(cell, waiting, note);
    return cell;
}

bool PullingTableKitDataSource::reloadTableAfterChanges(UITableView *table)
{
    auto *pulling = qobject_cast<UIPullingTableView *>(table);
    // One load at a time: a list on its way in is asked again once it is next shown.
    return pulling && pulling->refreshInPlace();
}

void PullingTableKitDataSource::loadInTable(UIPullingTableView *table, bool isReStartLoading)
{
    if (!table)
        return;
    // The bindings follow changes from the first load on, also for a list that comes back empty.
    PullingTable(table).p_dataAry();
    if (auto *b = table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly)) {
        b->loadsThroughKit = true;
        b->loadStarted();
    }
    if (isReStartLoading)
        if (SentReads *reads = SentReads::of(table, false))
            reads->restart();
    bindReads(table, [this, table, isReStartLoading] { requestInTable(table, isReStartLoading); });
}

void PullingTableKitDataSource::bindReads(QObject *owner, const std::function<void()> &load)
{
    if (!owner) {
        load();
        return;
    }
    QPointer<QObject> guard(owner);
    // Writes go through when their list goes; their answers are still announced.
    const QMetaObject::Connection started =
        QObject::connect(HttpClient::shared(), &HttpClient::requestStarted, owner, [guard](HttpRequest *request) {
            if (guard && request && request->method() == QByteArrayLiteral("GET"))
                QObject::connect(guard, &QObject::destroyed, request, [request] { request->cancel(); });
        });
    // And the reads it sends are the ones the owner shows: a write that changes them makes it stale.
    auto *listener = new QObject(owner);
    BXReads::observeSent(listener, [guard](const BXReadKey &key) {
        if (SentReads *reads = SentReads::of(guard, true))
            reads->add(key);
    });
    {
        // A read identical to one on its way is that one: its answer is handed here only while the owner lives.
        const BXReads::OwnerScope scope(owner);
        load();
    }
    QObject::disconnect(started);
    delete listener;
}

QList<BXReadKey> PullingTableKitDataSource::readsShownBy(QObject *owner)
{
    const SentReads *reads = SentReads::of(owner, false);
    return reads ? reads->keys : QList<BXReadKey>();
}

quint64 PullingTableKitDataSource::newestReadOf(QObject *owner)
{
    const SentReads *reads = SentReads::of(owner, false);
    return reads ? reads->asked : 0;
}
