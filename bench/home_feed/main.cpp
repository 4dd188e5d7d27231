// Home feed figures: 1,000 feed rows whose pictures come from a loopback service on its
// own thread. Prints the first painted frame after binding, per-frame times while
// scrolling through every row at a steady pace (99th percentile and worst), and the
// growth of resident memory. Runs offscreen by default: bench_home_feed [rows]
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// CPU time of the calling thread alone, so the picture service's thread is never counted.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

QByteArray png(int i, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Each index gets the hue (i * 37) % 360, so i = 10 gives hue 10, with its number drawn in the
    // middle before PNG encoding.
    img.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// The picture service, answering on its own thread so that it costs the screen nothing.
class PictureThread : public QThread
{
public:
    QString base;
    void run() override
    {
        // The server is made inside run, so it lives and answers on this thread, and it is
        // destroyed when exec returns after quit.
        TestServer server;
        QHash<QString, QByteArray> pictures;
        server.setHandler(QStringLiteral("/img/*"), [&pictures](const TestRequest &r) {
            // Each path is encoded on its first request and then served from this cache.
            QByteArray &body = pictures[r.path];
            if (body.isEmpty()) {
                // mid(6) drops "/img/a" or "/img/u", so "/img/u7.png" gives 7; "u" paths get 80 by
                // 80 pictures and all others 240 by 188.
                const int i = r.path.mid(6).section('.', 0, 0).toInt();
                body = r.path.startsWith(QLatin1String("/img/u")) ? png(i, 80, 80) : png(i, 240, 188);
            }
            TestReply reply = TestReply::raw(body, "image/png");
            return reply;
        });
        // base is written before the semaphore is released, so main reads it only after acquire
        // has returned.
        base = server.baseUrl();
        ready.release();
        exec();
    }
    QSemaphore ready;
};

struct Host : PullingTableKitDataSource {
    Host() { setP_PullingTableKit_Enable(true); }
};

// The index is q times the count, rounded down and capped at the last element: 0.99 of 200 frames
// picks index 198, 0.5 of 4 picks index 2; empty input gives 0.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}
}

int main(int argc, char **argv)
{
    // A platform set by the caller is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Scheduler::instance().setTimeScale(0);
    UI::setScreenSize(QSize(375, 667));
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    PictureThread service;
    service.start();
    // Blocks until the service thread has set the base URL that the picture links below need.
    service.ready.acquire();

    QList<BXArticleModelPtr> articles;
    for (int i = 0; i < rows; ++i) {
        // Row i links its own article picture but one of only 40 user pictures (i % 40), so user
        // pictures repeat every 40 rows.
        articles << BXArticleModel::fromJson(QJsonObject{
            {"id", i},
            {"title", QStringLiteral("第%1篇：城市的夜晚与清晨，一篇关于旅行和摄影的文章").arg(i)},
            {"description", i % 3 == 0 ? QStringLiteral("推荐给每一个爱读书的人") : QString()},
            {"tag", i % 4 == 0 ? QStringLiteral("原创") : QString()},
            {"img_url", QStringLiteral("%1/img/a%2.png").arg(service.base).arg(i)},
            {"create_time", "2026-01-02 03:04:05"},
            {"view_count", i * 3},
            {"like_count", i},
            {"user", QJsonObject{{"nickname", "作者"}, {"title", i % 2},
                                 {"img_info", QJsonObject{{"src", QStringLiteral("%1/img/u%2.png").arg(service.base).arg(i % 40)}}}}},
            {"magazine", QJsonObject{{"id", i}, {"title", "午后阅读"}}}});
    }

    UIWindow window;
    auto *screen = new UIViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    QCoreApplication::processEvents();
    Host host;
    // The table starts at y 64 and its height is 667 - 64 - 667 / 568 * 39, about 557.2 points.
    auto *table = new UIPullingTableView(QRectF(0, 64, 375, 667 - 64 - 667 / 568.0 * 39), &host, screen->view());
    table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    table->show();
    QCoreApplication::processEvents();
    // Taken after the window and the empty table are shown, so the growth covers binding,
    // scrolling and arriving pictures.
    const double rssBefore = residentMegabytes();

    // Binding: wrap the answer's articles (all measuring happens here), bind, paint.
    QElapsedTimer t;
    t.start();
    PullingTable(table).bindCell(&BXHomeRunQuivTableViewCell::cellClass(),
                                 BXModelAryMake(BXHomeRunQuivTableViewCellFrameModel::wrap(articles)), nullptr,
                                 QStringLiteral("1"));
    (void)window.grab();
    // The figure includes the grab, which forces layout and painting of the first screen after
    // binding.
    const double firstFrameMs = t.nsecsElapsed() / 1e6;

    // Scroll through every row at 60 frames a second and 3,000 points a second; pictures
    // arriving meanwhile are handled between frames, as the event loop would.
    std::vector<double> frames;
    std::vector<double> drawing; // the part spent laying out and painting
    // Scrolling stops at the largest offset; each step moves 3000 / 60 = 50 points, so there are
    // end / 50 rounded down plus one frames.
    const double end = table->maximumOffset().y();
    const double step = 3000.0 / 60.0;
    QElapsedTimer wall;
    wall.start();
    double scrollCpuMs = 0; // the frames' own work; the pacing wait below spins and is left out
    for (double y = 0; y <= end; y += step) {
        QElapsedTimer f;
        f.start();
        const double cpuFrame = threadCpuMs();
        // Pending events, arriving pictures included, are handled first and timed apart, so
        // drawing holds only setting the offset and grabbing.
        QCoreApplication::processEvents();
        const double eventsMs = f.nsecsElapsed() / 1e6;
        table->setContentOffset(QPointF(0, y));
        (void)window.grab();
        const double ms = f.nsecsElapsed() / 1e6;
        // Only the frame's own work is added; the pacing wait below falls outside this span.
        scrollCpuMs += threadCpuMs() - cpuFrame;
        frames.push_back(ms);
        drawing.push_back(ms - eventsMs);
        // Keep the pace: the rest of the 16.7 ms frame is idle time for arriving answers.
        QElapsedTimer idle;
        idle.start();
        // Spins handling events in slices of at most 1 ms until 16.67 ms have passed since the
        // frame began; a frame already longer than that gets no wait.
        while (idle.nsecsElapsed() / 1e6 + ms < 1000.0 / 60.0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double rssAfter = residentMegabytes();

    std::printf("rows: %d, content height: %.0f pt, scrolled for %.1f s\n", rows, table->contentSize().height(),
                wall.elapsed() / 1000.0);
    std::printf("first painted frame after binding: %.2f ms (target <= 50)\n", firstFrameMs);
    std::printf("scroll frames: %zu, median %.3f ms, 99th percentile %.3f ms, worst %.3f ms (target worst <= 16)\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
                *std::max_element(frames.begin(), frames.end()));
    std::printf("of which layout and painting: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                percentile(drawing, 0.5), percentile(drawing, 0.99), *std::max_element(drawing.begin(), drawing.end()));
    std::printf("UI-thread CPU of the frames: %.1f ms per second of scrolling\n",
                scrollCpuMs / (wall.elapsed() / 1000.0));
    // Counts frames above 16 ms by their total time, event handling included.
    std::printf("frames over 16 ms: %ld\n", long(std::count_if(frames.begin(), frames.end(), [](double v) { return v > 16; })));
    std::printf("resident memory: %.1f MB before binding, %.1f MB after scrolling, growth %.1f MB (target <= 40)\n",
                rssBefore, rssAfter, rssAfter - rssBefore);
    std::printf("decoded pictures held: %d KB (bound %d KB)\n", BXHomeImages::memoryCostKB(), BXHomeImages::memoryLimitKB());
    // Stops the service's event loop and waits for its thread, so its server is destroyed before
    // main returns.
    service.quit();
    service.wait();
    return 0;
}
