#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/BXIntroView.h"
#include "Source/Views/BXLaunchView.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QtTest>
#include <memory>

namespace {
QByteArray png(const QSize &size, const QColor &colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QColor shown(const UIImageView &v)
{
    return v.image().isNull() ? QColor() : QColor(v.image().toImage().pixel(0, 0));
}
}

// The picture cache that list rows rely on: bounded memory, work off the main
// thread, and a reused view that never shows the record it showed before.
class TestImageCache : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    UIImageCache &cache = UIImageCache::shared();
    const QPixmap placeholder = UIImage::placeholder(QSize(3, 3));

    QString serve(const QString &name, const QByteArray &bytes)
    {
        server->setReply("/img/" + name, TestReply::raw(bytes, "image/png"));
        return server->url("/img/" + name);
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        server = std::make_unique<TestServer>();
        QVERIFY(server->isListening());
        cache.waitForWorkers();
        cache.clearMemory();
        cache.setMemoryLimit(UIImageCache::kDefaultMemoryLimit);
    }
    void cleanup()
    {
        cache.waitForWorkers();
        QVERIFY(settleSent()); // what the workers handed back
    }

    void memoryIsBounded()
    {
        cache.setMemoryLimit(200 * 1024);
        QStringList urls;
        for (int i = 0; i < 8; ++i) // 100x100 pictures of about 40 KiB each
            urls << serve(QString::number(i), png(QSize(100, 100), QColor(i * 30, 0, 0)));
        const QString huge = serve("huge", png(QSize(400, 400), Qt::green)); // larger than the whole limit
        for (const QString &url : urls + QStringList{huge}) {
            bool done = false;
            QPixmap got;
            QObject owner; // a load still waiting when a check fails ends with it
            cache.load(url, &owner, [&](const QPixmap &pm) { got = pm; done = true; });
            QTRY_VERIFY(done);
            QVERIFY(!got.isNull());
            QVERIFY(cache.memoryUsed() <= cache.memoryLimit());
        }
        QVERIFY(cache.cachedImage(urls.first()).isNull()); // the oldest went first
        QVERIFY(!cache.cachedImage(urls.last()).isNull());
        QVERIFY(cache.cachedImage(huge).isNull()); // delivered, not kept
        QVERIFY(cache.memoryCount() <= 5);
        cache.clearMemory();
        QCOMPARE(cache.memoryUsed(), 0);
    }

    // A picture on disk is read and decoded on a worker: binding a row never
    // waits for it, and it comes without asking the network again.
    void diskCopyArrivesLater()
    {
        const QString url = serve("a", png(QSize(10, 10), Qt::red));
        UIImageView view;
        cache.setImage(&view, url, placeholder);
        QTRY_COMPARE(shown(view), QColor(Qt::red));
        cache.waitForWorkers();
        QCOMPARE(cache.diskCount(), 1);

        cache.clearMemory();
        UIImageView row;
        cache.setImage(&row, url, placeholder);
        QCOMPARE(row.image().size(), QSize(3, 3)); // not decoded inside the call
        QTRY_COMPARE(shown(row), QColor(Qt::red));
        QCOMPARE(server->requestCount("/img/a"), 1);

        // Now in memory: shown at once.
        UIImageView again;
        cache.setImage(&again, url, placeholder);
        QCOMPARE(shown(again), QColor(Qt::red));
    }

    void reusedViewShowsOnlyItsRecord()
    {
        // The pictures of the records left behind come when the test lets them.
        server->holdAnswers([](const TestRequest &r) { return r.path != "/img/fast"; });
        const QString slow = serve("slow", png(QSize(10, 10), Qt::red));
        const QString fast = serve("fast", png(QSize(10, 10), Qt::blue));
        const QString released = serve("released", png(QSize(10, 10), Qt::green));
        UIImageView view;
        cache.setImage(&view, slow, placeholder);
        QCOMPARE(UIImageCache::boundURL(&view), slow);
        // The row is reused for another record before the first picture came.
        cache.setImage(&view, fast, placeholder);
        QCOMPARE(view.image().size(), QSize(3, 3));
        QTRY_COMPARE(shown(view), QColor(Qt::blue));
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseAllHeld();
        QTRY_VERIFY(!cache.cachedImage(slow).isNull()); // the slow one arrived after...
        QVERIFY(settleSent());
        QCOMPARE(shown(view), QColor(Qt::blue)); // ...and did not replace it

        // A record without a picture: the placeholder, and nothing pending.
        cache.setImage(&view, slow, placeholder);
        QCOMPARE(shown(view), QColor(Qt::red));
        cache.setImage(&view, QString(), placeholder);
        QCOMPARE(view.image().size(), QSize(3, 3));
        QCOMPARE(UIImageCache::boundURL(&view), QString());

        // Released for reuse while its picture is on the way.
        cache.setImage(&view, released, placeholder);
        cache.cancel(&view);
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseAllHeld();
        QTRY_VERIFY(!cache.cachedImage(released).isNull());
        QVERIFY(settleSent());
        QCOMPARE(view.image().size(), QSize(3, 3));

        // A view that is gone is left alone.
        const QString late = serve("late", png(QSize(10, 10), Qt::yellow));
        auto *gone = new UIImageView;
        cache.setImage(gone, late, placeholder);
        delete gone;
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseAllHeld();
        QTRY_VERIFY(!cache.cachedImage(late).isNull());
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("not a picture") << QByteArray("<html>nope</html>") << QSize();
        QTest::newRow("truncated") << png(QSize(50, 50), Qt::red).left(40) << QSize();
        QTest::newRow("very wide") << png(QSize(6000, 30), Qt::red) << QSize(2048, 10);
    }
    void hostileAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QSize, expected);
        const QString url = serve("h", body);
        bool done = false;
        QPixmap got;
        QObject owner;
        cache.load(url, &owner, [&](const QPixmap &pm) { got = pm; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(got.size(), expected.isValid() ? expected : QSize(0, 0));
        cache.waitForWorkers();
        QCOMPARE(cache.diskCount(), expected.isValid() ? 1 : 0);
    }

    // Named pictures: icons are kept, full-window pictures are drawn each time and not kept.
    void namedPicturesBounded()
    {
        AppDelegate::loadResources();
        const qint64 before = UIImage::keptBytes();
        for (int i = 0; i < 22; ++i) {
            const QPixmap frame = UIImage::named(QString::asprintf("Launch_image_%02d.png", i));
            QVERIFY(!frame.isNull() && !UIImage::isPlaceholder(frame));
        }
        QVERIFY(UIImage::keptBytes() - before < 64 * 1024);
        const QPixmap icon = UIImage::named("icon_fanhui");
        QCOMPARE(UIImage::named("icon_fanhui").cacheKey(), icon.cacheKey());
    }

    // Launch frames and intro pages are drawn when they show; only the one on screen is held.
    void framesDrawnWhenShown()
    {
        AppDelegate::loadResources();
        BXLaunchView launch(QRectF(0, 0, 375, 667));
        BXLaunchAnimationView *anim = launch.InstallDefaultAnimation(BXLaunchView::launchFrameNames(), 0.01);
        QCOMPARE(anim->frameCount(), 22);
        QCOMPARE(anim->framesDrawn(), 0); // nothing before it shows
        launch.show();
        QTRY_COMPARE(anim->framesDrawn(), 1);
        anim->startAnimating();
        QTRY_COMPARE(anim->currentFrame(), 21);
        QTRY_VERIFY(!anim->isAnimating());
        QVERIFY(anim->framesDrawn() <= 22);
        QCOMPARE(anim->grab().toImage().pixelColor(anim->width() / 2, 1), QColor(Qt::white));

        // It deletes itself once it has faded out.
        QPointer<BXIntroView> intro = new BXIntroView({"引导1", "引导2", "引导3", "引导4"});
        intro->resize(320, 480);
        intro->show();
        QTRY_COMPARE(intro->pagesHoldingPictures(), 1);
        intro->nextPage();
        QCOMPARE(intro->currentPage(), 1);
        QCOMPARE(intro->pagesHoldingPictures(), 1);
        // The page on screen shows its own picture (the second page's colour, edge to edge).
        const QImage shown = intro->grab().toImage();
        QCOMPARE(shown.pixelColor(2, 2), QColor("#E8702A"));
        QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor("#E8702A"));
        // Closed: no picture is held, even before the view itself is deleted.
        int heldWhenClosed = -1;
        QObject watch; // a view still fading when a check fails outlives this function
        connect(intro.data(), &BXIntroView::closed, &watch, [&] { heldWhenClosed = intro->pagesHoldingPictures(); });
        intro->fadeOut(0.01);
        QTRY_COMPARE(heldWhenClosed, 0);
        QTRY_VERIFY(!intro);
    }

    // A bound view that is laid out gets its picture decoded at the pixels it shows, in the
    // shape its content mode draws; a view that zooms, or has no size yet, gets the whole picture.
    void boundViewsDecodedAtTheirSize_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QSize>("expected");
        const QSize banner(640, 260);
        QTest::newRow("banner, scale to fill") << int(UIViewContentMode::ScaleToFill) << QSize(320, 130) << false << QSize(320, 130);
        QTest::newRow("tile, aspect fill") << int(UIViewContentMode::ScaleAspectFill) << QSize(100, 100) << false << QSize(246, 100);
        QTest::newRow("aspect fit") << int(UIViewContentMode::ScaleAspectFit) << QSize(100, 100) << false << QSize(100, 40);
        QTest::newRow("view larger than the picture") << int(UIViewContentMode::ScaleToFill) << QSize(800, 400) << false << banner;
        QTest::newRow("centred at its own size") << int(UIViewContentMode::Center) << QSize(100, 100) << false << banner;
        QTest::newRow("not laid out") << int(UIViewContentMode::ScaleToFill) << QSize() << false << banner;
        QTest::newRow("zooming view") << int(UIViewContentMode::ScaleAspectFit) << QSize(100, 100) << true << banner;
    }
    void boundViewsDecodedAtTheirSize()
    {
        QFETCH(int, mode);
        QFETCH(QSize, view);
        QFETCH(bool, whole);
        QFETCH(QSize, expected);
        const QString url = serve("wide", png(QSize(640, 260), Qt::red));
        UIImageView v;
        v.setContentMode(UIViewContentMode(mode));
        if (view.isValid())
            v.resize(view);
        const qreal dpr = v.devicePixelRatioF();
        cache.setImage(&v, url, placeholder, whole ? UIImageCache::Decode::Whole : UIImageCache::Decode::ForView);
        QTRY_COMPARE(shown(v), QColor(Qt::red));
        QCOMPARE(v.image().size(), dpr == 1 ? expected : v.image().size());
        // A second view of the same size is served from memory, without another decode.
        UIImageView again;
        again.setContentMode(UIViewContentMode(mode));
        if (view.isValid())
            again.resize(view);
        cache.setImage(&again, url, placeholder, whole ? UIImageCache::Decode::Whole : UIImageCache::Decode::ForView);
        QCOMPARE(again.image().cacheKey(), v.image().cacheKey());
    }

    // Painting draws a copy scaled once for the view's size: repaints (a banner that moves,
    // a window exposed again) scale nothing; a new size or a new picture scales once more.
    void pictureScaledOncePerViewSize_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("scalings");     // at the first size
        QTest::addColumn<int>("afterResize");  // in all, after a new size
        QTest::newRow("fill, larger picture") << int(UIViewContentMode::ScaleToFill) << QSize(640, 260) << 1 << 2;
        QTest::newRow("aspect fill") << int(UIViewContentMode::ScaleAspectFill) << QSize(640, 260) << 1 << 2;
        QTest::newRow("aspect fit") << int(UIViewContentMode::ScaleAspectFit) << QSize(640, 260) << 1 << 2;
        QTest::newRow("already at the view's size") << int(UIViewContentMode::ScaleToFill) << QSize(320, 130) << 0 << 1;
        QTest::newRow("centred") << int(UIViewContentMode::Center) << QSize(640, 260) << 0 << 0;
    }
    void pictureScaledOncePerViewSize()
    {
        QFETCH(int, mode);
        QFETCH(QSize, picture);
        QFETCH(int, scalings);
        QFETCH(int, afterResize);
        QImage img(picture, QImage::Format_RGB32);
        img.fill(Qt::blue);
        UIImageView v;
        v.setContentMode(UIViewContentMode(mode));
        v.resize(320, 130);
        v.setImage(QPixmap::fromImage(img));
        if (!qFuzzyCompare(v.devicePixelRatioF(), 1.0))
            QSKIP("sizes in this table are for one pixel per point");
        const quint64 before = UIImageView::scaledCopiesMade();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        for (int i = 0; i < 5; ++i)
            v.repaint();
        QCOMPARE(int(UIImageView::scaledCopiesMade() - before), scalings);
        QCOMPARE(v.grab().toImage().pixelColor(160, 65), QColor(Qt::blue));
        v.resize(300, 120);
        v.repaint();
        v.repaint();
        QCOMPARE(int(UIImageView::scaledCopiesMade() - before), afterResize);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
