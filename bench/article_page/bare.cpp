// The yardstick: a bare QWebEngineView program opening the same pages, set up the way
// Qt documents it (shared GL contexts before the application object).
// Usage: bench_article_bare URL1 URL2      prints page times and resident memory
//        bench_article_bare --window [--share-gl]   a bare window: first expose and memory
#include "common.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <functional>

class Probe : public QWidget
{
public:
    bool shown = false;
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!shown) {
            shown = true;
            std::printf("first paint %.1f ms\n", sinceMain().nsecsElapsed() / 1e6);
            QTimer::singleShot(1000, qApp, [] {
                std::printf("resident %.1f MB\n", residentMegabytes());
                qApp->quit();
            });
        }
    }
};

int main(int argc, char **argv)
{
    sinceMain().start();
    const QStringList args = [&] { QStringList a; for (int i = 1; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]); return a; }();
    if (args.value(0) == QLatin1String("--window")) {
        if (args.contains(QStringLiteral("--share-gl")))
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        Probe w;
        w.resize(375, 667);
        w.show();
        return app.exec();
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TracingApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    window.show();
    // The view (and with it the engine) is made at the "tap", as Quiv makes it with the first page.
    QWebEngineView *view = nullptr;
    int page = 0;
    QElapsedTimer t;
    std::function<void()> finished;
    auto open = [&](const QString &url) {
        t.start();
        app.arm();
        if (!view) {
            view = new QWebEngineView(&window);
            view->setGeometry(0, 64, 375, 667 - 108);
            view->show();
            QObject::connect(view, &QWebEngineView::loadFinished, &app, [&](bool) { finished(); });
        }
        view->load(QUrl(url));
    };
    finished = [&] {
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  finished %.1f ms, UI thread busy %.1f ms in events\n", t.nsecsElapsed() / 1e6, app.busy);
        // The page's first painted frame once it is in.
        auto *frame = new FirstPaintAfter(view, [&] {
            app.pageShown();
            // The first page counts from the launch, later ones from the tap.
            const double ms = page == 0 ? msSinceLaunch() : t.nsecsElapsed() / 1e6;
            std::printf("page %d %.1f ms\n", page + 1, ms);
            std::printf("longest-block %d %.1f ms\n", page + 1, app.longest);
            std::printf("longest-turn %d %.1f ms\n", page + 1, app.longestTurn());
            std::printf("ui-cpu %d %.1f ms\n", page + 1, app.cpuSinceArm());
            if (page == 0)
                std::printf("resident %.1f MB\n", residentMegabytes());
            if (++page < args.size())
                QTimer::singleShot(50, &app, [&] { open(args[page]); });
            else
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
        frame->arm();
    };
    // The "tap" comes once the window has painted its first frame, as in Quiv's program.
    new FirstPaintAfter(&window, [&] { QTimer::singleShot(0, &app, [&] { open(args.value(0)); }); }, true);
    return app.exec();
}
