// The comment box left open with nothing typed and nothing waiting, in the whole application on a
// real X display (run by bench/idle/comment_box.sh), in the application's own time with its
// animations, on the article screen (its page shown: the window composes through OpenGL from then
// on) and on the 评论 list over it. For each: the same screen with the box closed, then the box
// open while its cursor blinks (the first seconds after it opens), then the box open at rest:
// CPU of every thread (% of a core) and thread wake-ups a second (voluntary context switches: each
// time a thread sleeps and is woken again), of the main thread and of every thread. A function
// fails when the box open at rest passes its line.
// Run: bench/idle/comment_box.sh, or build/bench/idle/bench_comment_box <function> under a display.
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "tests/journeys/ShellJourney.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

namespace {
// The line of the box open at rest: about what the screen costs with the box closed.
constexpr double kLineCpuPercent = 0.3;
constexpr double kLineMainWakes = 2;
constexpr double kLineAllWakes = 8;

struct Sample {
    qint64 cpuNs = 0;      // every thread's run time
    qint64 mainWakes = 0;  // the main thread's voluntary switches
    qint64 allWakes = 0;   // every thread's
    QHash<QString, qint64> wakesOf, nsOf; // by thread id
    QHash<QString, QString> nameOf;
};

Sample sample()
{
    Sample s;
    const QString main = QString::number(getpid());
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile st(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        if (!st.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const qint64 ns = st.readAll().split(' ').value(0).toLongLong();
        qint64 wakes = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                wakes = line.mid(24).trimmed().toLongLong();
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly))
            s.nameOf.insert(tid, QString::fromUtf8(comm.readAll().trimmed()));
        s.wakesOf.insert(tid, wakes);
        s.nsOf.insert(tid, ns);
        if (tid == main)
            s.mainWakes = wakes;
    }
    return s;
}

// The event loop alone for `ms`: nothing polls meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double cpu = 0, main = 0, all = 0;
};

// `ms` left alone: what every thread cost (threads born inside count from zero, threads that ended
// inside are not counted).
Figures measure(const char *label, int ms)
{
    const Sample a = sample();
    QElapsedTimer t;
    t.start();
    runFor(ms);
    const Sample b = sample();
    const double s = t.elapsed() / 1000.0;
    Figures f;
    double cpuNs = 0, wakes = 0;
    QStringList threads;
    for (auto it = b.wakesOf.constBegin(); it != b.wakesOf.constEnd(); ++it) {
        const qint64 w = it.value() - a.wakesOf.value(it.key());
        const qint64 ns = b.nsOf.value(it.key()) - a.nsOf.value(it.key());
        wakes += w;
        cpuNs += ns;
        if (w > 0)
            threads << QStringLiteral("%1:%2 wakes %3 ms").arg(b.nameOf.value(it.key())).arg(w).arg(ns / 1e6, 0, 'f', 1);
    }
    f.cpu = 100 * cpuNs / 1e9 / s;
    f.main = (b.mainWakes - a.mainWakes) / s;
    f.all = wakes / s;
    std::printf("  %-22s CPU %.3f%% of a core | main thread %.2f wake-ups/s | every thread %.2f wake-ups/s (%.0f s)\n",
                label, f.cpu, f.main, f.all, s);
    std::printf("    per thread: %s\n", qPrintable(threads.join(QStringLiteral(", "))));
    std::fflush(stdout);
    return f;
}
}

class BenchCommentBox : public QObject, public ShellJourney
{
    Q_OBJECT

    // The screen a moment after it settles (pictures, the page, the start's trims), box closed. The
    // window is made again once a page is shown (to compose through OpenGL), and with no window
    // manager it is then made active as a user's click would.
    void settleWindow()
    {
        runFor(5000);
        UIWindow *w = AppDelegate::shared()->window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        runFor(1000);
    }

    // Opens the box with the screen's comment button, then measures it blinking and at rest; fails
    // past the line.
    void openAndMeasure(UIViewController *screen, const char *title)
    {
        std::printf("%s\n", title);
        measure("box closed", 20000);
        tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(find(screen, "commentBarView_") && find(screen, "commentBarView_")->isVisible());
        auto *text = find<UITextView>(screen, "textViewComment_");
        QTRY_VERIFY(text && text->hasFocus());
        QVERIFY(UIKeyboard::shared().cursorBlinks());
        measure("box open, blinking", int(UIKeyboard::kBlinkSeconds * 1000) - 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!UIKeyboard::shared().cursorBlinks(), 10000);
        runFor(1000);
        const Figures rest = measure("box open, at rest", 30000);
        QVERIFY(text->hasFocus() && text->toPlainText().isEmpty());
        std::printf("  line at rest: %.1f%% of a core, %.0f main-thread and %.0f wake-ups/s in all\n", kLineCpuPercent,
                    kLineMainWakes, kLineAllWakes);
        std::fflush(stdout);
        QVERIFY2(rest.cpu <= kLineCpuPercent && rest.main <= kLineMainWakes && rest.all <= kLineAllWakes,
                 "the open comment box at rest is past its line");
    }

    static void oneSize() { QTest::addColumn<QSize>("screen"), QTest::newRow("375x667") << QSize(375, 667); }

    // The article, opened from the home tab by a returning user (the intro and the home's and the
    // article's guides seen before), with the animations on.
    BXWenZhangInfoViewController *openArticle()
    {
        Scheduler::instance().setAnimationsEnabled(true);
        introSeenBefore();
        for (const char *guide : {"home_yindao_image", "wenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true);
        homeScreen();
        return pushArticle(0, 3016);
    }

private slots:
    void init() { startTestInAppTime(); }
    void cleanup() { endTestInAppTime(); }

    void articleScreen_data() { oneSize(); }
    void articleScreen()
    {
        BXWenZhangInfoViewController *article = openArticle();
        settleWindow();
        openAndMeasure(article, "article screen");
    }

    void commentList_data() { oneSize(); }
    void commentList()
    {
        BXWenZhangInfoViewController *article = openArticle();
        runFor(2000);
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        QTRY_VERIFY_WITH_TIMEOUT(comments->commentsModel(), 10000);
        settleWindow();
        openAndMeasure(comments, "评论 list over the article");
    }
};

QTEST_MAIN(BenchCommentBox)
#include "comment_box.moc"
