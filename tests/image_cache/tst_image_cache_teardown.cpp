// The picture cache as the application goes down: a decode held on its worker while the
// application object is destroyed has ended before that teardown is over, and nothing of the
// cache starts from then on. The application object's end cannot happen inside a QtTest
// function, so this program makes and ends one itself; it says each check and fails with
// status 1. (Run under the sanitizer build too: a decode still running as the libraries'
// globals go is what it catches there.)
#include "Platform/Foundation/AppWorkers.h"
#include "Platform/UI/UIImageCache.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> g_begun{0};   // tasks begun on a worker
std::atomic<int> g_running{0}; // begun and not ended
int g_checks = 0;
int g_failures = 0;

void check(bool ok, const char *what)
{
    ++g_checks;
    std::fprintf(ok ? stdout : stderr, "%s: %s\n", ok ? "PASS" : "FAIL", what);
    if (!ok)
        ++g_failures;
}

// Runs after the application object's own teardown routines: routines run last added first, and
// this one is added before the picture cache is first used.
void afterTeardown()
{
    check(g_running == 0, "the decode held on the worker has ended before the application's teardown is over");
    check(AppWorkers::stopping(), "the workers know the application is going down");
    const int begun = g_begun;
    UIImageCache::shared().load(QStringLiteral("file:///nowhere.png"), nullptr, {});
    UIImageCache::shared().waitForWorkers();
    check(g_begun == begun, "nothing of the cache starts once the application is going down");
}
}

int main(int argc, char **argv)
{
    TestHome home;
    {
        QApplication app(argc, argv);
        qAddPostRoutine(&afterTeardown);
        // Each task is held where it begins until the application is going down (the suite's
        // limit at most: where nothing stops it, the check above finds it still running).
        AppWorkers::setTaskObserverForTests([](bool begins) {
            if (!begins) {
                --g_running;
                return;
            }
            ++g_running;
            ++g_begun;
            const QDeadlineTimer bound(QuivTest::kWaitMs);
            while (!AppWorkers::stopping() && !bound.hasExpired())
                QThread::msleep(1);
        });
        const QString file = home.path() + QStringLiteral("/picture.png");
        QImage picture(QSize(64, 48), QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        check(picture.save(file, "PNG"), "the picture is written");
        UIImageCache::shared().load(QUrl::fromLocalFile(file).toString(), &app, {});
        (void)waitUntil([] { return g_begun > 0; });
        check(g_begun == 1 && g_running == 1, "the picture's first task is held on its worker");
        // The application object goes here, with the task held.
    }
    std::fprintf(stdout, "%d passed, %d failed\n", g_checks - g_failures, g_failures);
    return g_failures ? 1 : 0;
}
