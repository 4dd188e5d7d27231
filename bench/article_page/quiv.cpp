// Quiv's side: the article screen pushed as a feed row does it, once the window has painted
// its first frame; the first page timed from the launch to the page's first painted frame,
// later ones from the push; the resident memory with one article open.
// Usage: bench_article_quiv BASE URL1 URL2   (BASE: the service, e.g. http://127.0.0.1:8642)
#include "common.h"

#include "bench/ArticleBenchWorld.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

// With BENCH_DETAIL: when a widget is first shown, from the tap.
class ShowTrace : public QObject
{
public:
    ShowTrace(QWidget *w, const char *what, const QElapsedTimer &t)
        : QObject(w), m_what(what), m_t(t)
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            std::printf("  %s %.1f ms\n", m_what, m_t.nsecsElapsed() / 1e6);
            o->removeEventFilter(this);
        }
        return false;
    }

private:
    const char *m_what;
    const QElapsedTimer &m_t;
};

int main(int argc, char **argv)
{
    sinceMain().start();
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    UIWebView::prepareApplication(); // as the application does
    TracingApplication app(argc, argv);
    UIApplication::setUp(app.arguments());
    const QStringList args = app.arguments().mid(1);
    const QString base = args.value(0);
    UIWindow window;
    auto *root = setUpArticleBench(window, base);
    auto *nav = root->navigationController();

    int page = 0;
    QElapsedTimer t;
    std::function<void()> open = [&] {
        const QString url = args.value(1 + page);
        auto *screen = new BXWenZhangInfoViewController();
        screen->setParams({{"id", url.section('/', -1).section('.', 0, 0)}});
        screen->setUrl(url);
        t.start();
        app.arm();
        nav->pushViewController(screen, false);
        UIWebView *web = screen->bxwebView()->realWebView();
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  push %.1f ms, engine %s\n", t.nsecsElapsed() / 1e6, web->engineView() ? "ready" : "none");
        if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
            // The page area shows once the article's detail has come and the page's loading cover goes.
            if (QWidget *area = screen->view()->findChild<QWidget *>(QStringLiteral("MainView_")))
                new ShowTrace(area, "page area shown", t);
        }
        QObject::connect(web, &UIWebView::didStartLoad, &app, [&] {
            if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
                std::printf("  start %.1f ms\n", t.nsecsElapsed() / 1e6);
        }, Qt::SingleShotConnection);
        QObject::connect(web, &UIWebView::didFinishLoad, &app, [&, web] {
            if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
                std::printf("  finished %.1f ms, UI thread busy %.1f ms in events\n", t.nsecsElapsed() / 1e6, app.busy);
            // The page's first painted frame once it is in.
            auto *frame = new FirstPaintAfter(web->engineView(), [&] {
                app.pageShown();
                // The first page counts from the launch, later ones from the tap.
                const double ms = page == 0 ? msSinceLaunch() : t.nsecsElapsed() / 1e6;
                std::printf("page %d %.1f ms\n", page + 1, ms);
                std::printf("longest-block %d %.1f ms\n", page + 1, app.longest);
                std::printf("longest-turn %d %.1f ms\n", page + 1, app.longestTurn());
                std::printf("ui-cpu %d %.1f ms\n", page + 1, app.cpuSinceArm());
                if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
                    std::printf("  longest: %s\n", qPrintable(app.longestWhat));
                if (page == 0)
                    std::printf("resident %.1f MB\n", residentMegabytes());
                ++page;
                QTimer::singleShot(0, &app, [&] {
                    nav->popViewController(false);
                    if (1 + page < args.size())
                        QTimer::singleShot(50, &app, open);
                    else
                        app.quit();
                });
            });
            frame->arm();
        }, Qt::SingleShotConnection);
    };
    // The tap comes once the window has painted its first frame, as in the bare program.
    new FirstPaintAfter(&window, [&] { QTimer::singleShot(0, &app, open); }, true);
    return app.exec();
}
