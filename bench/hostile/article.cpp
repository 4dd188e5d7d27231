// The article screen against a detail that names a huge number of labels: how long the UI
// thread is held at a stretch while the screen opens (push to the label strip painted) and
// closes (back to the screen below painted), beside the same screen with a few labels.
// Run: build/bench/hostile/bench_hostile_article [label counts...]   (default: 2 200 200000)
//      BENCH_DETAIL=1 lists every block over 16 ms.
#include "BlockTrace.h"

#include "bench/ArticleBenchWorld.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Calls `done` once, at the first paint of a widget that `match` accepts.
class PaintWatch : public QObject
{
public:
    // The watch is made with new and owns itself: after its one match it removes its filter and
    // deletes itself later. Until a matching widget paints, it stays installed and keeps seeing
    // every event.
    PaintWatch(std::function<bool(QWidget *)> match, std::function<void()> done)
        : m_match(std::move(match)), m_done(std::move(done))
    {
        // A filter on the application object sees the events of every object, so any widget's
        // paint reaches eventFilter.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Clearing m_done makes a later paint, even one that comes before deleteLater takes
        // effect, fail this test, so `done` runs once.
        if (e->type() == QEvent::Paint && o->isWidgetType() && m_done && m_match(static_cast<QWidget *>(o))) {
            auto done = std::move(m_done);
            m_done = nullptr;
            qApp->removeEventFilter(this);
            deleteLater();
            // The zero-time timer runs `done` as its own event delivery after this paint returns.
            // The report and the next push or pop are then not part of the paint's block.
            QTimer::singleShot(0, qApp, done);
        }
        // Returning false lets the paint go on, so the watch never changes what is drawn.
        return false;
    }

private:
    std::function<bool(QWidget *)> m_match;
    std::function<void()> m_done;
};

// Builds the detail answer with `labels` entries, ids from 1. For example, 2 gives ids 1 and 2,
// with names ending in 0 and 1. The single action points at `base`, so the screen's follow-up
// request also goes to the loopback service.
QJsonObject detail(int labels, const QString &base)
{
    QJsonArray list;
    for (int i = 0; i < labels; ++i)
        list.append(QJsonObject{{"id", i + 1}, {"name", QStringLiteral("标签%1").arg(i)}});
    return QJsonObject{{"article", QJsonObject{{"id", 7}}},
                       {"magazine", QJsonObject{{"id", 20}, {"title", QStringLiteral("生活家")}}},
                       {"user", QJsonObject{{"id", 30}, {"nickname", QStringLiteral("林小满")}}},
                       {"label", list},
                       {"actions", QJsonArray{QJsonObject{{"rel", "article.label_article"}, {"method", "GET"},
                                                          {"href", base + "/api.php/article/label_article"}}}}};
}
}

int main(int argc, char **argv)
{
    // The variable is set before the application exists. The folder is removed when `home` goes
    // out of scope at the end of main.
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    BlockTraceApp app(argc, argv);
    UIApplication::setUp(app.arguments());
    DebugLog::setConsoleEnabled(false);
    QList<int> counts;
    // Each argument after the program's name is a count; a non-numeric one becomes 0 through
    // toInt.
    for (const QString &a : app.arguments().mid(1))
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {2, 200, 200000};

    // The constructor returns only once the routes are set and the base URL is known. There is one
    // detail route per count, keyed by the id the screen is given. `counts` is copied because the
    // routes run on the service thread.
    ServiceThread service([counts](TestServer &s) {
        for (int n : counts)
            s.setJson(QStringLiteral("/api.php/article/detail?id=%1").arg(n), envelope(detail(n, s.baseUrl())));
    });
    const QString base = service.baseUrl();
    UserDefaults::suite(AppConfig::groupIdentifier()).setObject(QStringLiteral("tok-9"), QStringLiteral("User_Token_String"));
    BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
    BXCDataHelper::sharedInstance()->saveSettingStaticInfo();
    UIWindow window;
    auto *root = setUpArticleBench(window, base);
    auto *nav = root->navigationController();

    int index = 0;
    double t0 = 0;
    // `next` runs one count: push, the first label button painted, one more second, report, pop,
    // the screen below painted, one more second, report, then `next` again. Everything is captured
    // by reference and lives in main until exec returns.
    std::function<void()> next = [&] {
        if (index >= counts.size()) {
            app.quit();
            return;
        }
        const int n = counts.at(index++);
        auto *screen = new BXWenZhangInfoViewController();
        screen->setParams({{"id", QString::number(n)}});
        // The watch exists before the push, so the first paint cannot be missed.
        new PaintWatch([](QWidget *w) { return w->objectName() == QLatin1String("labelButton0"); }, [&, n] {
            const double opened = app.nowMs() - t0;
            // Whatever the screen still does once it shows counts too.
            QTimer::singleShot(1000, &app, [&, n, opened] {
                app.report(qPrintable(QStringLiteral("%1 labels: open").arg(n)), opened);
                // Matches the root view or anything inside it, so the close ends when the screen
                // below paints again.
                new PaintWatch([&](QWidget *w) { return w == root->view() || root->view()->isAncestorOf(w); }, [&, n] {
                    const double closed = app.nowMs() - t0;
                    QTimer::singleShot(1000, &app, [&, n, closed] {
                        app.report(qPrintable(QStringLiteral("%1 labels: close").arg(n)), closed);
                        next();
                    });
                });
                // Clearing the blocks after the open report makes the close report cover only the
                // pop onward.
                app.phase();
                t0 = app.nowMs();
                nav->popViewController(false);
            });
        });
        // Each count starts with an empty block list and a fresh t0, taken just before the push.
        app.phase();
        t0 = app.nowMs();
        nav->pushViewController(screen, false);
    };
    // The first run starts 200 ms after the event loop does.
    QTimer::singleShot(200, &app, next);
    return app.exec();
}
