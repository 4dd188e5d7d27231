// The article as a user meets it, on a real X display: a real click (XTest) on a row, the
// program's own animations, and the window's pixels polled until they stop changing. Quiv
// (its home feed, the animated push) and a bare QWebEngineView program (rows and a back button)
// load the same pages, alternately: in each round each program is started, its first article
// is clicked (the web engine starts with it), then later articles, with Escape between them.
// Quiv runs a second time with its animations off, so that what its screens cost apart from
// the slide and the fade they play is seen beside the figures a user meets.
// For each click:
//   readable - the first frame in which at least 90% of the settled frame's dark pixels (the
//              text, in its final place) are dark and 90% of its light ones light: the page
//              is in place and no cover (nor a black window) hides it;
//   settled  - the last change before the window stays unchanged for the quiet period.
// Run it on its own Xvfb with a black root (run.sh); paths come as arguments.
#include "../Series.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <optional>

namespace {
// Unchanged this long: settled. Longer than the web engine's own start holds a window still
// (its one UI-thread step, on a busy machine).
constexpr double kQuietMs = 2500;
constexpr double kGiveUpMs = 20000;
// Quiv's push slides the article in over this long (UINavigationController::transition, 0.3 s);
// the bare program shows its page without one. Printed beside the later article, of which it is a part.
constexpr double kSlideMs = 300;

// XTest through the X library, loaded at run time (no development package needed).
struct XInput {
    void *display = nullptr;
    int (*button)(void *, unsigned, int, unsigned long) = nullptr;
    int (*motion)(void *, int, int, int, unsigned long) = nullptr;
    int (*key)(void *, unsigned, int, unsigned long) = nullptr;
    unsigned char (*keycode)(void *, unsigned long) = nullptr;
    int (*flush)(void *) = nullptr;
    bool load()
    {
        void *x11 = dlopen("libX11.so.6", RTLD_NOW);
        void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return false;
        auto open = reinterpret_cast<void *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
        keycode = reinterpret_cast<decltype(keycode)>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
        button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        key = reinterpret_cast<decltype(key)>(dlsym(xtst, "XTestFakeKeyEvent"));
        display = open ? open(nullptr) : nullptr;
        return display && keycode && flush && button && motion && key;
    }
    void moveTo(QPoint p)
    {
        motion(display, -1, p.x(), p.y(), 0);
        flush(display);
    }
    void click()
    {
        button(display, 1, 1, 0);
        button(display, 1, 0, 0);
        flush(display);
    }
    void escape()
    {
        const unsigned code = keycode(display, 0xff1b); // XK_Escape
        key(display, code, 1, 0);
        key(display, code, 0, 0);
        flush(display);
    }
};

QImage grab(const QRect &r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

int grey(QRgb c) { return (qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) / 32; }

struct Click {
    double readable = -1;
    double settled = -1;
};

// Polls the window from the click until it has been unchanged for the quiet period.
std::optional<Click> measureClick(XInput &x, const QRect &window, QPoint at)
{
    x.moveTo(window.topLeft() + at);
    QThread::msleep(50);
    QCoreApplication::processEvents();
    QList<std::pair<double, QImage>> frames{{0.0, grab(window)}};
    QElapsedTimer clock;
    x.click();
    clock.start();
    double lastChange = -1;
    while (clock.elapsed() < kGiveUpMs) {
        QImage img = grab(window);
        const double now = clock.nsecsElapsed() / 1e6;
        if (img != frames.last().second) {
            frames.append({now, std::move(img)});
            lastChange = now;
        } else if (lastChange >= 0 && now - lastChange >= kQuietMs) {
            break;
        }
        QThread::usleep(500);
    }
    if (lastChange < 0 || clock.elapsed() >= kGiveUpMs)
        return std::nullopt;
    // BENCH_FRAMES=<folder>: each changed frame saved, named by its time from the click.
    static int clickNo = 0;
    ++clickNo;
    if (qEnvironmentVariableIsSet("BENCH_FRAMES"))
        for (const auto &[t, img] : frames)
            img.save(QStringLiteral("%1/%2-%3.png").arg(qEnvironmentVariable("BENCH_FRAMES")).arg(clickNo, 2, 10, QChar('0')).arg(t, 7, 'f', 1, QChar('0')));
    Click c;
    c.settled = lastChange;
    const QImage &last = frames.last().second;
    QList<QPoint> dark, light;
    for (int y = 0; y < last.height(); ++y)
        for (int xx = 0; xx < last.width(); ++xx) {
            const int g = grey(last.pixel(xx, y));
            if (g < 110)
                dark << QPoint(xx, y);
            else if (g > 200 && (xx + y) % 7 == 0) // a sample of the background is enough
                light << QPoint(xx, y);
        }
    for (const auto &[t, img] : frames) {
        if (t <= 0 || dark.isEmpty())
            continue;
        qsizetype hit = 0, clear = 0;
        for (const QPoint &p : dark)
            hit += grey(img.pixel(p)) < 160;
        // A black frame (the window made again for the engine's drawing) darkens every pixel.
        for (const QPoint &p : light)
            clear += grey(img.pixel(p)) > 160;
        if (hit >= 0.9 * dark.size() && clear >= 0.9 * light.size()) {
            c.readable = t;
            break;
        }
    }
    return c;
}

// Waits for the window to have painted and then stayed unchanged for `quietMs` (at most `maxMs`).
QRect waitForWindow(QProcess &p, const QSize &size, double quietMs, double maxMs)
{
    QElapsedTimer clock;
    clock.start();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect area;
    QImage last;
    double lastChange = 0;
    while (clock.elapsed() < maxMs && p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        if (!area.isValid()) {
            // The window: the first block of the screen that is not the black root.
            const QImage img = grab(screen);
            for (int y = 0; y < img.height() && !area.isValid(); ++y)
                for (int xx = 0; xx < img.width(); ++xx)
                    if ((img.pixel(xx, y) & 0xffffff) != 0) {
                        area = QRect(QPoint(xx, y), size).intersected(screen);
                        break;
                    }
            lastChange = clock.elapsed();
        } else {
            QImage img = grab(area);
            if (img != last) {
                last = std::move(img);
                lastChange = clock.elapsed();
            } else if (clock.elapsed() - lastChange >= quietMs) {
                return area;
            }
        }
        QThread::msleep(5);
    }
    return area; // not quiet in time: measured anyway
}

void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

struct Program {
    QString name;
    QString binary;
    QStringList args;
    QProcessEnvironment env;
    QList<QPoint> rows; // the rows clicked in turn, in the window
    Series firstReadable, firstSettled, laterReadable, laterSettled;
    int failed = 0;
};

// One round: start, first article, later articles, quit.
void round(XInput &x, Program &prog, const QSize &size, int later)
{
    QProcess p;
    p.setProcessEnvironment(prog.env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(prog.binary, prog.args);
    const QRect window = waitForWindow(p, size, 1500, 15000);
    if (!window.isValid()) {
        ++prog.failed;
        stop(p);
        return;
    }
    for (int i = 0; i <= later; ++i) {
        const auto c = measureClick(x, window, prog.rows[i % prog.rows.size()]);
        if (!c) {
            ++prog.failed;
            break;
        }
        std::fprintf(stderr, "  %s %s article: readable %.1f ms, settled %.1f ms\n", qPrintable(prog.name),
                     i == 0 ? "first" : "later", c->readable, c->settled);
        (i == 0 ? prog.firstReadable : prog.laterReadable).add(c->readable);
        (i == 0 ? prog.firstSettled : prog.laterSettled).add(c->settled);
        x.escape();
        waitForWindow(p, size, 800, 5000);
    }
    stop(p);
}

// Quiv's first starts show its guides (intro, home, article) once; a home that has seen them.
void prepareHome(XInput &x, Program &quiv, const QSize &size, QStringList *pages)
{
    for (int start = 0; start < 2; ++start) {
        QProcess p;
        p.setProcessEnvironment(quiv.env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(quiv.binary, quiv.args);
        const QRect window = waitForWindow(p, size, 1500, 15000);
        if (start == 0) {
            // The intro turns a page a click and closes past its last; keys reach the window only
            // once a click has given it the focus (no window manager on the bench's display).
            for (int i = 0; i < 4; ++i) {
                x.moveTo(window.center());
                x.click();
                waitForWindow(p, size, 700, 3000);
            }
        }
        for (int i = 0; i < 3; ++i) {
            x.escape();
            waitForWindow(p, size, 500, 3000);
        }
        if (start == 1) {
            // Each row's page once, the article's guide seen.
            for (const QPoint &row : quiv.rows) {
                x.moveTo(window.topLeft() + row);
                x.click();
                waitForWindow(p, size, 1500, 15000);
                x.escape();
                waitForWindow(p, size, 500, 3000);
                x.escape();
                waitForWindow(p, size, 800, 5000);
            }
        }
        stop(p);
        const QString out = QString::fromUtf8(p.readAll());
        static const QRegularExpression page(QStringLiteral("article page (\\S+)"));
        for (auto it = page.globalMatch(out); it.hasNext();) {
            const QString url = it.next().captured(1);
            if (!pages->contains(url))
                pages->append(url);
        }
    }
}
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quivOpt("quiv", "The Quiv executable.", "PATH");
    const QCommandLineOption bareOpt("bare", "The bare program (bench_article_screen_bare).", "PATH");
    const QCommandLineOption hostOpt("version-host", "The development service.", "URL");
    const QCommandLineOption runsOpt("runs", "Rounds (default 6).", "N", "6");
    const QCommandLineOption laterOpt("later", "Later articles a round (default 2).", "N", "2");
    const QCommandLineOption screenOpt("screen", "Window size (default 375x667).", "WxH", "375x667");
    const QCommandLineOption rowOpt("quiv-rows", "Quiv's feed rows clicked in turn, in the window (X,Y;X,Y...).", "POINTS",
                                    "187,494");
    parser.addOptions({quivOpt, bareOpt, hostOpt, runsOpt, laterOpt, screenOpt, rowOpt});
    parser.process(app);
    if (!parser.isSet(quivOpt) || !parser.isSet(bareOpt) || !parser.isSet(hostOpt))
        parser.showHelp(2);
    XInput x;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x.load()) {
        std::fprintf(stderr, "bench_article_screen needs an X display with XTest (run it through run.sh)\n");
        return 2;
    }
    const QStringList wh = parser.value(screenOpt).split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const int later = std::max(0, parser.value(laterOpt).toInt());
    QList<QPoint> rows;
    for (const QString &point : parser.value(rowOpt).split(';'))
        rows << QPoint(point.section(',', 0, 0).toInt(), point.section(',', 1, 1).toInt());

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove("QT_QPA_PLATFORM");
    base.remove("QUIV_TIME_SCALE");
    QTemporaryDir home;
    Program quiv{QStringLiteral("Quiv"), parser.value(quivOpt),
                 {"--version-host", parser.value(hostOpt), "--screen", parser.value(screenOpt)}, base,
                 rows, {}, {}, {}, {}, 0};
    quiv.env.insert("QUIV_HOME", home.path());
    QStringList pages;
    prepareHome(x, quiv, size, &pages);
    if (pages.size() < rows.size()) {
        std::fprintf(stderr, "Quiv opened %lld article pages while preparing its home; %lld needed\n", pages.size(), rows.size());
        return 1;
    }
    std::fprintf(stderr, "pages: %s\n", qPrintable(pages.join(' ')));
    QProcessEnvironment bareEnv = base;
    // What Quiv does for itself as root: no engine sandbox.
    if (::geteuid() == 0)
        bareEnv.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir bareHome;
    bareEnv.insert("HOME", bareHome.path());
    // The bare program's rows, in the same order: the same page for each click.
    QList<QPoint> bareRows;
    for (int i = 0; i < rows.size(); ++i)
        bareRows << QPoint(size.width() / 2, 64 + 50 + 100 * i);
    Program bare{QStringLiteral("bare"), parser.value(bareOpt), QStringList{"--size", parser.value(screenOpt)} + pages.mid(0, rows.size()),
                 bareEnv, bareRows, {}, {}, {}, {}, 0};

    // Quiv once more with its animations off (the push's slide, the loading cover's fade): what
    // its screens cost beside the animations they are asked to play.
    Program still = quiv;
    still.name = QStringLiteral("Quiv, no animations,");
    still.env.insert("QUIV_NO_ANIMATIONS", "1");

    for (int i = 0; i < runs; ++i) {
        round(x, quiv, size, later);
        round(x, still, size, later);
        round(x, bare, size, later);
        std::fprintf(stderr, "round %d of %d\n", i + 1, runs);
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    auto table = [&](const Program &q, const char *title, double slide) {
        std::printf("%s; medians of %d first and %d later articles each\n", title, runs, runs * later);
        const struct {
            const char *what;
            const Series &q, &b;
            double goal;
        } figures[] = {{"later article, text readable", q.laterReadable, bare.laterReadable, 0},
                       {"later article, screen settled", q.laterSettled, bare.laterSettled, 1.3},
                       {"first article, text readable", q.firstReadable, bare.firstReadable, 0},
                       {"first article, screen settled", q.firstSettled, bare.firstSettled, 1.5}};
        for (const auto &r : figures) {
            std::printf("  %-31s %7.1f / %7.1f ms  ratio %.2f", r.what, r.q.median(), r.b.median(),
                        ratio(r.q.median(), r.b.median()));
            if (r.goal > 0)
                std::printf(" (goal <= %.1f)", r.goal);
            // A later article is the slide and the page's own load: both beside the bare load.
            if (slide > 0 && (&r.q == &q.laterReadable || &r.q == &q.laterSettled))
                std::printf("  [push slide %.0f ms, the rest %.1f ms, ratio %.2f]", slide, r.q.median() - slide,
                            ratio(r.q.median() - slide, r.b.median()));
            std::printf("\n");
        }
    };
    table(quiv, "article on screen, from a real click (Quiv / bare QWebEngineView program)", kSlideMs);
    table(still, "the same with Quiv's animations off (Quiv / bare program)", 0);
    if (quiv.failed || still.failed || bare.failed)
        std::printf("  failed clicks or starts: Quiv %d, Quiv without animations %d, bare %d\n", quiv.failed,
                    still.failed, bare.failed);
    return 0;
}
