// Feed table figures: first painted frame, per-frame scrolling cost, cell reuse.
// Runs offscreen by default: bench_ui_table [rows]
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Category/NSStringSizeCalculate.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
const double kWidth = 375;
// Second pass: every row binds a picture (the record's href) through the image cache.
bool gPictures = false;

// A feed row: picture, title of one to three lines, a source line.
class FeedCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(FeedCell)
public:
    FeedCell(Style s, const QString &id)
        : BXBindableCell(s, id)
        , m_title(new UILabel(contentView()))
        , m_source(new UILabel(contentView()))
        , m_picture(new UIImageView(contentView()))
    {
        m_title->setNumberOfLines(0);
        m_title->setFont(UIFont::systemFont(16));
        m_source->setFont(UIFont::systemFont(12));
        m_source->setTextColor(QColor(0x99, 0x99, 0x99));
        m_picture->setImage(UIImage::named("image_default"));
        m_picture->setContentMode(UIViewContentMode::ScaleAspectFill);
        for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_source), static_cast<QWidget *>(m_picture)})
            w->show();
    }
    static double titleHeight(const BXModelPtr &m)
    {
        return SizeCalculate::sc_calculateHeightInFontSize(m ? m->fieldText("text") : QString(), 16, kWidth - 130);
    }
    static double heightWithModel(const BXModelPtr &m) { return std::max(90.0, titleHeight(m) + 46); }
    void setModel_source(const BXModelPtr &m) override
    {
        BXBindableCell::setModel_source(m);
        const double th = titleHeight(m);
        m_title->setText(m->fieldText("text"));
        m_source->setText(m->fieldText("page_title"));
        UI::setFrame(m_picture, QRectF(kWidth - 105, 10, 95, 70));
        UI::setFrame(m_title, QRectF(12, 10, kWidth - 130, th));
        UI::setFrame(m_source, QRectF(12, 10 + th + 8, kWidth - 130, 18));
        m_href = m->fieldText("href");
        if (gPictures)
            UIImageCache::shared().setImage(m_picture, m_href, UIImage::named("image_default"));
    }
    UIImageView *picture() const { return m_picture; }
    QString href() const { return m_href; }

private:
    UILabel *m_title;
    UILabel *m_source;
    UIImageView *m_picture;
    QString m_href;
};

// The colour of test picture n (its background).
QColor pictureColour(int n) { return QColor::fromHsv((n * 37) % 360, 160, 220); }

struct Host : PullingTableKitDataSource {
    Host() { setP_PullingTableKit_Enable(true); }
};

// CPU time of every thread of the process so far.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The scroll itself, a function of its own so a profiler can count only it
// (valgrind --tool=callgrind --toggle-collect='*scrollDown*').
Q_NEVER_INLINE void scrollDown(UIPullingTableView *table, UIWindow &window, double to, double step, std::vector<double> &frames)
{
    for (double y = 0; y < to; y += step) {
        QElapsedTimer f;
        f.start();
        QCoreApplication::processEvents();
        table->setContentOffset(QPointF(0, y));
        (void)window.grab();
        frames.push_back(f.nsecsElapsed() / 1e6);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Scheduler::instance().setTimeScale(0);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    QList<BXModelPtr> records;
    const QString words = QStringLiteral("读书笔记 如何在一周内学会做饭 城市的夜晚与清晨 一篇很长很长的关于旅行和摄影的文章标题需要换行显示 ");
    for (int i = 0; i < rows; ++i) {
        auto a = std::make_shared<BXAction>();
        a->setText(words.mid((i * 7) % 20, 8 + (i * 13) % 40));
        a->setPage_title(QStringLiteral("来源 %1").arg(i));
        records << a;
    }

    UIWindow window;
    auto *screen = new UIViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    Host host;

    // Pictures of feed rows on disk (800x600 JPEG, 40 of them), decoded as rows show.
    QTemporaryDir pictures;
    for (int i = 0; i < 40; ++i) {
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(pictureColour(i));
        QPainter p(&img);
        p.drawEllipse(QRect(100 + i * 5, 100, 400, 300));
        p.end();
        img.save(pictures.filePath(QStringLiteral("p%1.jpg").arg(i)), "JPEG", 85);
    }

    bool reused = true;
    for (int pass = 0; pass < 2; ++pass) {
        gPictures = pass == 1;
        if (gPictures) {
            for (int i = 0; i < rows; ++i)
                std::static_pointer_cast<BXAction>(records[i])
                    ->setHref(QUrl::fromLocalFile(pictures.filePath(QStringLiteral("p%1.jpg").arg(i % 40))).toString());
            std::printf("\nwith a picture in every row (image cache, pictures decoded off the main thread):\n");
        }
        QElapsedTimer t;
        t.start();
        auto *table = new UIPullingTableView(QRectF(0, 64, kWidth, 667 - 64), &host, screen->view());
        table->setSeparatorStyle(UITableView::SeparatorStyle::None);
        table->show();
        PullingTable(table).bindCell(&FeedCell::cellClass(), BXModelAryMake(records), nullptr, QStringLiteral("1"));
        (void)window.grab();
        const double firstFrameMs = t.nsecsElapsed() / 1e6;

        const int widgetsBefore = int(table->findChildren<QWidget *>().size());
        const int cellsBefore = table->cellsCreated();
        std::vector<double> frames;
        const double screenHeight = UI::frame(table).height();
        // Scroll one screen at 60 frames a second and 1,000 points a second, then further down;
        // each frame also runs what the event loop has (pictures arriving).
        const double step = 1000.0 / 60.0;
        const double cpuBefore = processCpuMs();
        scrollDown(table, window, screenHeight * 8, step, frames);
        const double cpuMs = processCpuMs() - cpuBefore;
        table->setContentOffset(table->maximumOffset());
        (void)window.grab();
        const int widgetsAfter = int(table->findChildren<QWidget *>().size());

        std::printf("rows: %d, content height: %.0f pt\n", rows, table->contentSize().height());
        std::printf("first painted frame: %.2f ms (target <= 50)\n", firstFrameMs);
        std::printf("scroll frames: %zu, median %.3f ms, worst %.3f ms (target median < 8)\n", frames.size(), median(frames),
                    *std::max_element(frames.begin(), frames.end()));
        // Every thread of the process (decoders too), per second of scrolling at 60 frames a second.
        std::printf("CPU time per second of scrolling: %.1f ms\n", cpuMs / (frames.size() / 60.0));
        std::printf("cells made: %d at first, %d after scrolling to the end; visible now: %d\n", cellsBefore,
                    table->cellsCreated(), int(table->visibleCells().size()));
        std::printf("widgets under the table: %d before, %d after (rows: %d)\n", widgetsBefore, widgetsAfter, rows);
        reused = reused && widgetsAfter <= widgetsBefore + 12 && table->cellsCreated() < rows / 10 + 20;
        std::printf("cells reused: %s\n", reused ? "yes" : "NO");
        if (gPictures) {
            UIImageCache &cache = UIImageCache::shared();
            cache.waitForWorkers();
            QCoreApplication::processEvents();
            // A row's picture is decoded for its view's size, so it is told by its colour (each test
            // picture has its own) rather than by the cache's copy of the whole picture.
            int own = 0, wrong = 0;
            for (UITableViewCell *c : table->visibleCells()) {
                auto *cell = qobject_cast<FeedCell *>(c);
                if (!cell)
                    continue;
                const QPixmap shown = cell->picture()->image();
                if (shown.isNull() || shown.cacheKey() == UIImage::named("image_default").cacheKey())
                    continue; // still coming
                const QString name = QUrl(cell->href()).fileName(); // pN.jpg
                const QColor want = pictureColour(name.mid(1, name.indexOf(QLatin1Char('.')) - 1).toInt());
                const QColor got = shown.toImage().pixelColor(2, 2);
                const bool same = std::abs(got.red() - want.red()) <= 8 && std::abs(got.green() - want.green()) <= 8
                                  && std::abs(got.blue() - want.blue()) <= 8;
                ++(same ? own : wrong);
            }
            std::printf("visible rows showing their own picture: %d, another record's: %d\n", own, wrong);
            std::printf("image cache in memory: %.1f MB of %.1f MB allowed, %d pictures\n", cache.memoryUsed() / 1048576.0,
                        cache.memoryLimit() / 1048576.0, cache.memoryCount());
            reused = reused && wrong == 0;
        }
        delete table;
    }
    return reused ? 0 : 1;
}

#include "main.moc"
