/*
 * Tests the loading indicator and the zoomable image page with Qt Test. Each test builds fresh
 * views, and init resets the test home, app paths, user defaults and the scheduler first. The
 * indicator tests check its fixed geometry and its sixteen-frame loop. The page tests drive double
 * taps, single taps, pinch endings and Control-wheel steps. A Browser delegate records which pages
 * report a single tap.
 */
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Views/Widgets/BEXOActivityIndicatorView.h"
#include "Source/Views/Widgets/BXBundleImage.h"
#include "Source/Views/Widgets/MyScrollView.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"

#include <QtTest>

namespace {
// Appends each page passed to the single-tap callback, in call order, so a test can check both how
// many taps were reported and from which page.
struct Browser : ImageScrollViewDelegate {
    QList<MyScrollView *> taps;
    void tapImageViewTappedObject(MyScrollView *page) override { taps << page; }
};
}

class TestWidgets : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestHome> m_home;

private slots:
    void init()
    {
        // Each test gets its own TestHome; cleanup destroys it again, so nothing a test writes to
        // disk reaches the next one.
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        // With scheduler time scaled to zero and animations off, scheduled work and view changes
        // do not wait on wall-clock delays.
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
    }
    void cleanup() { m_home.reset(); }

    void indicatorGeometry()
    {
        BEXOActivityIndicatorView plain;
        QCOMPARE(plain.frame(), QRectF(QPointF(0, 0), BEXOActivityIndicatorView::ownSize()));
        // Only the origin of a given frame counts.
        BEXOActivityIndicatorView placed(QRectF(12, 30, 5, 5));
        QCOMPARE(placed.frame(), QRectF(QPointF(12, 30), BEXOActivityIndicatorView::ownSize()));
        // The expected offset is written term by term and evaluates to 40 - 0 - 25 + 3 = 18.
        QCOMPARE(placed.offy(), 40.0 - 0 - 25 + 3);
        // Subview frames are in the indicator's own coordinates, so the origin (12, 30) given
        // above does not shift the logo.
        QCOMPARE(placed.imageLogo()->frame(), QRectF(148, 0, 25, 25));
        QCOMPARE(placed.imageYinying()->frame(), QRectF(135, 40, 50, 10));
    }

    void indicatorAnimation()
    {
        BEXOActivityIndicatorView v;
        v.startDoAnimation();
        QVERIFY(v.isrunning());
        UIImageView *anim = v.imageAnimationView();
        QVERIFY(anim->isAnimating());
        // Sixteen frames over 0.8 s is 50 ms per frame; a repeat count of 0 is shown below to keep
        // the loop cycling.
        QCOMPARE(anim->animationImages().size(), 16);
        QCOMPARE(anim->animationDuration(), 0.8);
        QCOMPARE(anim->animationRepeatCount(), 0);
        // The frames are the sixteen named images, in order.
        const QStringList names = BEXOActivityIndicatorView::animationImageNames();
        QCOMPARE(names.first(), QString("bexoAcIndicatoranimation_1.png"));
        QCOMPARE(names.last(), QString("bexoAcIndicatoranimation_16.png"));
        for (int i = 0; i < 16; ++i) {
            QVERIFY2(BXBundleImage::exists(names[i]), qPrintable(names[i]));
            // The bundle image is converted to the frame's pixel format before comparing, so only
            // pixel content can make the two differ.
            QCOMPARE(anim->animationImages()[i].toImage(), BXBundleImage::image(names[i]).convertToFormat(
                                                               anim->animationImages()[i].toImage().format()));
        }
        // It keeps cycling past the sixteenth frame.
        QList<int> seen;
        // Each poll appends the current index. The condition holds once index 15 has been seen and
        // the current index is below 15 again, which means the loop wrapped. Frames in between are
        // not required, only the last one and the wrap.
        QTRY_VERIFY((seen << anim->currentFrameIndex(), seen.contains(15) && anim->currentFrameIndex() < 15)); // real time: a loaded machine skips frames
        v.stopDoAnimation();
        QVERIFY(!v.isrunning());
        QVERIFY(!anim->isAnimating());

        // Starting again begins from the reset frames.
        v.imageLogo()->setFrame(QRectF(148, 18, 25, 25));
        // Move the logo and give the shadow some alpha, so the next start has visible state to put
        // back.
        UI::setAlpha(v.imageYinying(), 0.7);
        v.startDoAnimation();
        QCOMPARE(v.imageLogo()->frame(), QRectF(148, 0, 25, 25));
        QCOMPARE(UI::alpha(v.imageYinying()), 0.0);
        QCOMPARE(v.yinyingAlpha(), 0.0);
        // A restart also rewinds the animation to its first frame, not just the view frames.
        QCOMPARE(anim->currentFrameIndex(), 0);
        v.stopDoAnimation();
    }

    void doubleTapZoom_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("after");
        // At scale 1 a double tap doubles the zoom; any scale above 1, even 1.5, goes straight
        // back to 1 rather than stepping.
        QTest::newRow("1 zooms in") << 1.0 << 2.0;
        QTest::newRow("2 zooms out") << 2.0 << 1.0;
        QTest::newRow("1.5 zooms out") << 1.5 << 1.0;
    }
    void doubleTapZoom()
    {
        QFETCH(double, start);
        QFETCH(double, after);
        Browser browser;
        MyScrollView page(QRectF(0, 0, 320, 480));
        page.setScr_delegate(&browser);
        page.show();
        // The start scale is set directly, without any gesture, before the double tap arrives at
        // the page centre.
        page.setZoomScale(start);
        QTest::mouseDClick(&page, Qt::LeftButton, {}, QPoint(160, 240));
        QCOMPARE(page.zoomScale(), after);
        // The image view grows with the scale: at 2.0 the 320x480 page holds a 640x960 image view.
        QCOMPARE(page.imageView()->frame().size(), QSizeF(320 * after, 480 * after));
        // The double-click interval is in milliseconds and fireScheduled takes seconds. Firing
        // that far ahead runs any single-tap action still waiting, so a wrongly queued tap would
        // show up now.
        QVERIFY(fireScheduled(QApplication::doubleClickInterval() / 1000.0)); // past a single tap's wait
        QVERIFY(browser.taps.isEmpty()); // a double tap is no single tap
    }

    void singleTapTellsTheBrowser()
    {
        Browser browser;
        MyScrollView page(QRectF(0, 0, 320, 480));
        page.setScr_delegate(&browser);
        page.show();
        QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(100, 100));
        // QTRY is needed because the single tap is reported only after a wait, not during the
        // click itself.
        QTRY_COMPARE(browser.taps, QList<MyScrollView *>{&page});
        QCOMPARE(page.zoomScale(), 1.0);
        // Without a delegate a tap does nothing.
        page.setScr_delegate(nullptr);
        // Calling fun1 directly with no delegate set must leave the recorded tap count at one.
        page.fun1();
        QCOMPARE(browser.taps.size(), 1);
    }

    void pinchSettles_data()
    {
        QTest::addColumn<double>("pinched");
        QTest::addColumn<double>("settled");
        // A pinch that ends outside [1, 2] snaps to the nearer bound. A value inside, or exactly
        // at 2.0, is kept as it is.
        QTest::newRow("below one") << 0.8 << 1.0;
        QTest::newRow("above two") << 2.6 << 2.0;
        QTest::newRow("inside") << 1.3 << 1.3;
        QTest::newRow("edge") << 2.0 << 2.0;
    }
    void pinchSettles()
    {
        QFETCH(double, pinched);
        QFETCH(double, settled);
        MyScrollView page(QRectF(0, 0, 320, 480));
        page.setZoomScale(pinched);
        // The end-of-zoom handler gets the same scale the view already has and applies the clamp
        // itself.
        page.scrollViewDidEndZooming(pinched);
        QCOMPARE(page.zoomScale(), settled);
        // The image view is the one that zooms, so its frame is what scales in the double-tap
        // test.
        QCOMPARE(page.viewForZoomingInScrollView(), page.imageView());
    }

    void ctrlWheelZoomsLikeAPinch()
    {
        MyScrollView page(QRectF(0, 0, 320, 480));
        page.show();
        for (int i = 0; i < 12; ++i) {
            // Each event is one upward wheel notch (120 units) with Control held. After twelve
            // notches the scale must rest at 2.0, the same upper bound a pinch settles to.
            QWheelEvent e(QPointF(160, 240), page.mapToGlobal(QPointF(160, 240)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&page, &e);
        }
        // QTRY allows the wheel zoom to settle after the events have been delivered.
        QTRY_COMPARE(page.zoomScale(), 2.0);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
