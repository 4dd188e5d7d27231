// The home tab's banner turning, in the whole application on a real X display (run by
// bench/idle/banner_turn.sh), with its animations, once its pictures are in: what one turn of the
// pager costs the main thread. Each turn is started as its timer starts it and measured from then
// until its last frame is on the display: the main thread's own CPU time, the window's repaints
// (frames) and the banner's widgets painted. BENCH_TURNS sets the number of turns (20), and
// BENCH_FRAMES=<folder> saves each frame of one more turn as the display shows it.
// Run: bench/idle/banner_turn.sh, or build/bench/idle/bench_banner_turn under a display.
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "tests/journeys/ShellJourney.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <ctime>

namespace {
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The event loop alone for `ms`: nothing polls meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the window's repaints and the paints of the banner's widgets.
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget *window, QWidget *banner)
        : m_window(window), m_banner(banner)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int frames = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest && o == m_window)
            ++frames;
        else if (e->type() == QEvent::Paint && o->isWidgetType()
                 && (o == m_banner || m_banner->isAncestorOf(static_cast<QWidget *>(o))))
            ++paints;
        return false;
    }

private:
    QWidget *m_window;
    QWidget *m_banner;
};
}

class BenchBannerTurn : public QObject, public ShellJourney
{
    Q_OBJECT

private slots:
    void init() { startTestInAppTime(); }
    void cleanup() { endTestInAppTime(); }

    void turns_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("320x480") << QSize(320, 480);
    }
    void turns()
    {
        QFETCH(QSize, screen);
        // A returning user, the home's guide seen before; the animations on.
        Scheduler::instance().setAnimationsEnabled(true);
        introSeenBefore();
        UserDefaults::standard().setBool(true, QStringLiteral("home_yindao_image"));
        launch(true);
        if (QTest::currentTestFailed())
            return;
        BXHomeMainViewController *home = homeScreen();
        AdView *ad = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ad = home->recommendController()->adView()) && ad->isVisible(), 20000);
        LoopScrollView *pager = ad->scrollView();
        QVERIFY(pager->itemCount() >= 2);
        UIWindow *w = AppDelegate::shared()->window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Pictures, the feed and the start's trims settle.
        runFor(6000);
        pager->stopAutoPlay();

        const int warmUp = 2;
        const int counted = qEnvironmentVariableIntValue("BENCH_TURNS") > 0 ? qEnvironmentVariableIntValue("BENCH_TURNS") : 20;
        PaintCounter counter(w, ad);
        QList<double> cpuMs;
        int frames = 0, paints = 0;
        for (int turn = 0; turn < warmUp + counted; ++turn) {
            const bool measured = turn >= warmUp;
            counter.frames = counter.paints = 0;
            const int next = pager->pageIndexAfterIndex(pager->currentIndex()) % pager->itemCount();
            // Looked at only once the slide's quarter second is nearly over: polling costs the thread too.
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (pager->currentIndex() == next && pager->contentOffsetX() == pager->width())
                    loop.quit();
                poll.start(2);
            });
            const qint64 t0 = threadCpuNs();
            // As the turn's timer does: the slide, and the next turn due (not wanted here).
            pager->showNextPage();
            pager->stopAutoPlay();
            poll.start(240);
            loop.exec();
            // The last frame painted and on the display.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const qint64 t1 = threadCpuNs();
            if (measured) {
                cpuMs << (t1 - t0) / 1e6;
                frames += counter.frames;
                paints += counter.paints;
            }
            runFor(300);
        }
        // BENCH_FRAMES=<folder>: one more turn, each frame as the display shows it, saved there.
        if (const QString dir = qEnvironmentVariable("BENCH_FRAMES"); !dir.isEmpty()) {
            const QRect place(ad->mapTo(w, QPoint(0, 0)), ad->size());
            QScreen *display = w->screen();
            int saved = 0;
            double last = pager->contentOffsetX();
            pager->showNextPage();
            pager->stopAutoPlay();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 600) {
                QCoreApplication::processEvents();
                if (pager->contentOffsetX() == last)
                    continue;
                last = pager->contentOffsetX();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                const QPoint at = w->mapToGlobal(place.topLeft());
                display->grabWindow(0, at.x(), at.y(), place.width(), place.height())
                    .save(QStringLiteral("%1/frame-%2x%3-%4-at-%5.png")
                              .arg(dir)
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(++saved)
                              .arg(int(last)));
            }
        }
        std::sort(cpuMs.begin(), cpuMs.end());
        double sum = 0;
        for (double v : cpuMs)
            sum += v;
        std::printf("%dx%d: %d turns | main thread %.2f ms a turn (median %.2f, %.2f–%.2f) | %.1f frames and %.1f "
                    "banner widget paints a turn\n",
                    screen.width(), screen.height(), counted, sum / counted, cpuMs.at(counted / 2), cpuMs.first(),
                    cpuMs.last(), double(frames) / counted, double(paints) / counted);
        std::fflush(stdout);
    }
};

QTEST_MAIN(BenchBannerTurn)
#include "banner_turn.moc"
