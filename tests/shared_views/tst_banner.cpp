#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Views/Banner/AdView.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include "Platform/UI/UIControls.h"
#include <QtTest>
#include <QPainter>

namespace {

// A feed-like owner of the banner.
class Feed : public QObject, public AdViewDelegate
{
public:
    QStringList addresses;
    bool offersCaptions = true;
    QHash<int, QString> captions;
    QList<int> imageAsks;
    QList<int> captionAsks;
    QList<int> clicks;

    int numberOfImagesInAdView(AdView *) override { return int(addresses.size()); }
    QVariant imageForAdViewe(AdView *, int index) override
    {
        imageAsks << index;
        return addresses.value(index);
    }
    void adViewClickedAtIndex(AdView *, int index) override { clicks << index; }
    std::optional<QString> adViewInfoTextForIndex(AdView *, int index) override
    {
        if (!offersCaptions)
            return std::nullopt;
        captionAsks << index;
        return captions.value(index);
    }
};

QStringList pictures(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("http://127.0.0.1:1/ad%1.png").arg(i);
    return l;
}

// Counts the events of some types a widget receives.
class EventCount : public QObject
{
public:
    QHash<QObject *, int> counts;
    QSet<QEvent::Type> types;
    explicit EventCount(std::initializer_list<QEvent::Type> t) : types(t) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (types.contains(e->type()))
            ++counts[o];
        return false;
    }
    int total() const
    {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
};

// Three pages of one colour each, opaque or not, with captions or without.
struct SolidPages : QObject, AdViewDelegate {
    static inline const QList<QColor> kColours{QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 60, 200)};
    bool opaque = true;
    QStringList captions;
    int numberOfImagesInAdView(AdView *) override { return int(kColours.size()); }
    QVariant imageForAdViewe(AdView *, int index) override
    {
        QImage img(640, 260, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        QColor c = kColours.at(index);
        if (!opaque)
            c.setAlpha(128);
        img.fill(c);
        return img;
    }
    void adViewClickedAtIndex(AdView *, int) override {}
    std::optional<QString> adViewInfoTextForIndex(AdView *, int index) override
    {
        if (captions.isEmpty())
            return std::nullopt;
        return captions.value(index);
    }
};

// A banner of those pages, without veils, on a window of its own that is shown.
struct ShownBanner {
    QWidget behind;
    AdView banner{QRect(0, 0, 320, 130), true, &behind};
    explicit ShownBanner(SolidPages *feed)
    {
        behind.resize(320, 200);
        behind.setAutoFillBackground(true);
        banner.setDelegate(feed);
        banner.reloadData();
        behind.show();
    }
};

// The item index of the picture in a slot of the pager.
int itemInSlot(LoopScrollView *pager, int slot)
{
    QWidget *v = pager->viewInSlot(slot);
    return v ? v->property("itemIndex").toInt() : -1;
}

}

class TestBanner : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0.002); // 5 s of app time = 10 ms
        Scheduler::instance().setAnimationsEnabled(false);
    }
    void cleanup() { m_home.reset(); }

    void neighbours_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("after");  // after(i) for i = 0…
        QTest::addColumn<QList<int>>("before"); // before(i) for i = 0…
        QTest::newRow("one") << 1 << QList<int>{0} << QList<int>{0};
        QTest::newRow("two pictures, four logical pages") << 2 << QList<int>{1, 2, 3, 0} << QList<int>{3, 0, 1, 2};
        QTest::newRow("three") << 3 << QList<int>{1, 2, 0} << QList<int>{2, 0, 1};
        QTest::newRow("five") << 5 << QList<int>{1, 2, 3, 4, 0} << QList<int>{4, 0, 1, 2, 3};
    }
    void neighbours()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, after);
        QFETCH(QList<int>, before);
        Feed feed;
        feed.addresses = pictures(n);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.reloadData();
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(banner.scrollView()->pageIndexAfterIndex(i), after[i]);
            QCOMPARE(banner.scrollView()->pageIndexBeforeIndex(i), before[i]);
        }
    }

    void slotPositionFromOffset_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("inside first") << 319.5 << 0;
        QTest::newRow("middle") << 320.0 << 1;
        QTest::newRow("last") << 640.0 << 2;
        QTest::newRow("beyond") << 900.0 << 2;
        QTest::newRow("negative") << -10.0 << 2;
    }
    void slotPositionFromOffset()
    {
        QFETCH(double, offset);
        QFETCH(int, position);
        LoopScrollView pager(QRect(0, 0, 320, 130));
        pager.setContentOffsetX(offset);
        QCOMPARE(pager.scrollViewCurrentPostion(), position);
    }

    void noPictures()
    {
        Feed feed;
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.reloadData();
        banner.setautoPlay(false);
        QCOMPARE(banner.scrollView()->scrollViewPlaceHolders().size(), 0);
        QVERIFY(!banner.scrollView()->hasPendingTurn());
        QVERIFY(!banner.scrollView()->pageControl()->showsDots());

        // A later empty answer leaves the earlier pages and the running timer as they were.
        feed.addresses = pictures(3);
        banner.reloadData();
        banner.setautoPlay(true);
        feed.addresses.clear();
        banner.reloadData();
        QCOMPARE(banner.scrollView()->scrollViewPlaceHolders().size(), 3);
        QVERIFY(banner.scrollView()->hasPendingTurn());
        QCOMPARE(banner.scrollView()->itemCount(), 3);
    }

    void onePicture()
    {
        Feed feed;
        feed.addresses = pictures(1);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.show();
        banner.reloadData();
        banner.setautoPlay(true);
        LoopScrollView *pager = banner.scrollView();
        QCOMPARE(pager->scrollViewPlaceHolders().size(), 1);
        QCOMPARE(pager->contentWidth(), 320.0);
        QCOMPARE(itemInSlot(pager, 0), 0);
        QCOMPARE(pager->pageControl()->numberOfPages(), 1);
        QVERIFY(pager->pageControl()->showsDots());
        pager->setPageControlHideWhenSingle(true);
        QVERIFY(!pager->pageControl()->showsDots());

        // The timer fires but turns nothing and does not come back.
        QTRY_VERIFY(!pager->hasPendingTurn());
        QCOMPARE(pager->currentIndex(), 0);
        // A drag cannot move it.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(300, 60));
        QTest::mouseMove(pager, QPoint(50, 60));
        QCOMPARE(pager->contentOffsetX(), 0.0);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(50, 60));
        QCOMPARE(pager->currentIndex(), 0);
        QTest::mouseClick(pager, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(feed.clicks, QList<int>{0});
    }

    void twoPictures()
    {
        Feed feed;
        feed.addresses = pictures(2);
        feed.captions = {{0, "zero"}, {1, "one"}};
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.reloadData();
        LoopScrollView *pager = banner.scrollView();
        QCOMPARE(pager->scrollViewPlaceHolders().size(), 3);
        QCOMPARE(pager->contentWidth(), 960.0);
        QCOMPARE(pager->contentOffsetX(), 320.0);
        QList<int> shown;
        QList<int> dots;
        QStringList captionsShown{banner.infoView()->text()};
        for (int turn = 0; turn < 5; ++turn) {
            pager->showNextPage();
            shown << pager->currentIndex();
            dots << pager->pageControl()->currentPage();
            captionsShown << banner.infoView()->text();
            // Three different page views, middle slot in view.
            QCOMPARE(pager->contentOffsetX(), 320.0);
            QVERIFY(pager->viewInSlot(0) != pager->viewInSlot(1) && pager->viewInSlot(1) != pager->viewInSlot(2)
                    && pager->viewInSlot(0) != pager->viewInSlot(2));
        }
        pager->stopAutoPlay();
        QCOMPARE(shown, (QList<int>{1, 0, 1, 0, 1}));
        QCOMPARE(dots, shown);
        QCOMPARE(captionsShown, (QStringList{"zero", "one", "zero", "one", "zero", "one"}));
        // Four page views, one per logical index, made once: items 0, 1, 0, 1.
        QList<int> asks = feed.imageAsks;
        std::sort(asks.begin(), asks.end());
        QCOMPARE(asks, (QList<int>{0, 0, 1, 1}));
        // Each caption asked once per reload.
        QCOMPARE(feed.captionAsks, (QList<int>{0, 1}));
        feed.captionAsks.clear();
        banner.reloadData();
        QCOMPARE(feed.captionAsks, QList<int>{0});
        QCOMPARE(pager->currentIndex(), 0);
    }

    void manyPicturesTurnAndSwipe()
    {
        Feed feed;
        feed.addresses = pictures(4);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.show();
        banner.reloadData();
        LoopScrollView *pager = banner.scrollView();
        QCOMPARE(itemInSlot(pager, 0), 3);
        QCOMPARE(itemInSlot(pager, 1), 0);
        QCOMPARE(itemInSlot(pager, 2), 1);

        // A swipe to the right from the first shows the last; the dots follow.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(40, 60));
        QTest::mouseMove(pager, QPoint(200, 60));
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(200, 60));
        QCOMPARE(pager->currentIndex(), 3);
        QCOMPARE(pager->pageControl()->currentPage(), 3);
        QCOMPARE(itemInSlot(pager, 1), 3);
        QCOMPARE(itemInSlot(pager, 2), 0);
        QVERIFY(feed.clicks.isEmpty());

        // The turn after the last shows the first.
        pager->showNextPage();
        pager->stopAutoPlay();
        QCOMPARE(pager->currentIndex(), 0);
        QCOMPARE(pager->pageControl()->currentPage(), 0);

        // A swipe to the left goes forward.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(280, 60));
        QTest::mouseMove(pager, QPoint(100, 60));
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(pager->currentIndex(), 1);
        QTest::mouseClick(pager, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(feed.clicks, QList<int>{1});
    }

    void autoTurnEveryInterval()
    {
        // A plain page source that records every turn the pager reports.
        struct Pages : LoopScrollViewDelegate {
            QList<int> turns;
            int numberOfPageInLoopScrollView(LoopScrollView *) override { return 3; }
            QWidget *viewForLoopScrollView(LoopScrollView *, int index) override
            {
                auto *w = new QWidget;
                w->setProperty("itemIndex", index);
                return w;
            }
            void loopScrollViewDidScrollToIndex(LoopScrollView *, int index) override { turns << index; }
        } pages;
        LoopScrollView pager(QRect(0, 0, 320, 130));
        pager.setDelegate(&pages);
        pager.show(); // it turns only where it can be seen
        QVERIFY(QTest::qWaitForWindowActive(&pager));
        pager.reloadData();
        QVERIFY(!pager.hasPendingTurn());
        pager.setautoPlay(true);
        QVERIFY(pager.hasPendingTurn());
        QTRY_VERIFY(pages.turns.size() >= 4);
        QCOMPARE(pages.turns.mid(0, 4), (QList<int>{1, 2, 0, 1}));
        // Turning off the flag does not stop a running timer; a reload does.
        pager.setautoPlay(false);
        const qsizetype seen = pages.turns.size();
        QTRY_VERIFY(pages.turns.size() > seen);
        pager.reloadData();
        QVERIFY(!pager.hasPendingTurn());
        pages.turns.clear();
        QVERIFY(fireScheduled(2 * 5.0)); // past the turn the running timer had due
        QVERIFY(pages.turns.isEmpty());
        QVERIFY(!pager.hasPendingTurn());

        // The banner sets the flag but leaves starting to its owner.
        Feed feed;
        feed.addresses = pictures(3);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.reloadData();
        QVERIFY(banner.scrollView()->autoPlay());
        QVERIFY(!banner.scrollView()->hasPendingTurn());
    }

    void swipeBackToMiddleRestartsPeriod()
    {
        Scheduler::instance().setTimeScale(0.1); // 5 s = 500 ms
        Feed feed;
        feed.addresses = pictures(3);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.show();
        banner.reloadData();
        banner.setautoPlay(true);
        LoopScrollView *pager = banner.scrollView();
        // The steps run as tasks at moments of app time: due tasks keep their order however
        // late a busy machine gets to them.
        int indexAtSwipe = -1;
        double offsetAfterSwipe = -1;
        int indexPastFirstTurn = -1;
        QObject steps; // after what its tasks fill: it goes first, and its tasks with it
        MainQueue::after(3.0, &steps, [&] {
            indexAtSwipe = pager->currentIndex();
            // A short drag that springs back to the middle slot.
            QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(200, 60));
            QTest::mouseMove(pager, QPoint(180, 60));
            QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(180, 60));
            offsetAfterSwipe = pager->contentOffsetX();
            // Past the turn that was due at 5 s, before the one a full period after the swipe.
            MainQueue::after(3.0, &steps, [&] { indexPastFirstTurn = pager->currentIndex(); });
        });
        QTRY_VERIFY(indexPastFirstTurn != -1);
        QCOMPARE(indexAtSwipe, 0);
        QCOMPARE(offsetAfterSwipe, 320.0);
        QCOMPARE(indexPastFirstTurn, 0);
        QTRY_COMPARE(pager->currentIndex(), 1);
    }

    void captionBand()
    {
        Feed feed;
        feed.addresses = pictures(3);
        feed.offersCaptions = false;
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDelegate(&feed);
        banner.show();
        QVERIFY(banner.infoView()->isVisible());
        banner.reloadData();
        QVERIFY(!banner.infoView()->isVisible());
        // Captions offered later do not bring the band back.
        feed.offersCaptions = true;
        feed.captions = {{0, "zero"}};
        banner.reloadData();
        QVERIFY(!banner.infoView()->isVisible());
    }

    void freedBannerLogs()
    {
        LogWatch log;
        auto *banner = new AdView(QRect(0, 0, 320, 130), true);
        delete banner;
        log.stop();
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines[0].startsWith("<< AdView(") && log.lines[0].endsWith(" >>"));
    }

    void pictureViews()
    {
        Feed feed;
        feed.addresses = {QStringLiteral("http://127.0.0.1:1/a.png"), QStringLiteral("local-name")};
        QImage placeholder(8, 8, QImage::Format_ARGB32);
        placeholder.fill(Qt::red);
        AdView veiled(QRect(0, 0, 320, 130), false);
        veiled.setDefaultImage(placeholder);
        veiled.setDelegate(&feed);
        veiled.reloadData();
        auto *page = qobject_cast<UIImageView *>(veiled.scrollView()->viewInSlot(1));
        QVERIFY(page);
        QCOMPARE(page->size(), QSize(320, 130));
        QVERIFY(!page->image().isNull()); // the placeholder while loading
        QWidget *veil = page->findChild<QWidget *>(QStringLiteral("transparentView"));
        QVERIFY(veil);
        QCOMPARE(UI::tag(veil), 1201);
        auto *other = qobject_cast<UIImageView *>(veiled.scrollView()->viewInSlot(2));
        QVERIFY(!other->image().isNull()); // a non-address text shows the placeholder

        AdView plain(QRect(0, 0, 320, 130), true);
        plain.setDelegate(&feed);
        plain.reloadData();
        QVERIFY(!plain.scrollView()->viewInSlot(1)->findChild<QWidget *>(QStringLiteral("transparentView")));
        // The dots sit 10 points lower than the pager puts them, inside the banner.
        QCOMPARE(plain.scrollView()->pageControl()->parentWidget(), &plain);
        QCOMPARE(plain.scrollView()->pageControl()->y(), 130 - 37 + 10);
    }

    // A turn on screen: a slide of a handful of frames drawn from pictures of its pages, made once,
    // by one view over the pager: a frame repaints that view alone, not the pages, not what lies
    // behind the banner, and the pages are neither moved nor shown again. Each frame shows what the
    // pages would at that place, with the dots over them.
    // Pages that let what is behind them show (a picture with transparency) cannot be pictured
    // alone: they slide themselves, as before.
    void turnSlidesPicturesOfThePages_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::newRow("opaque pictures") << true;
        QTest::newRow("pictures with transparency") << false;
    }
    void turnSlidesPicturesOfThePages()
    {
        QFETCH(bool, opaque);
        const QList<QColor> colours = SolidPages::kColours;
        SolidPages feed;
        feed.opaque = opaque;
        ShownBanner shown(&feed);
        QWidget &behind = shown.behind;
        AdView &banner = shown.banner;
        QVERIFY(QTest::qWaitForWindowExposed(&behind));
        LoopScrollView *pager = banner.scrollView();
        const QList<QWidget *> pages{pager->viewInSlot(0), pager->viewInSlot(1), pager->viewInSlot(2)};
        QTRY_VERIFY(pages[1]->isVisible());
        const QRect dots = pager->pageControl()->geometry();

        // A slide of a second: its frames are looked at one by one, however busy the machine.
        Scheduler::instance().setTimeScale(4);
        Scheduler::instance().setAnimationsEnabled(true);
        for (int turn = 1; turn <= 2; ++turn) {
            EventCount paints{QEvent::Paint};
            EventCount shows{QEvent::Show, QEvent::Hide, QEvent::ParentChange, QEvent::Move};
            behind.installEventFilter(&paints);
            banner.installEventFilter(&paints);
            for (QWidget *page : pages) {
                page->installEventFilter(&paints);
                page->installEventFilter(&shows);
            }
            const int from = pager->currentIndex();
            QWidget *shownFirst = pager->viewInSlot(1);
            const int to = (from + 1) % 3;
            QWidget *picture = nullptr;
            int frames = 0;
            double last = pager->contentOffsetX();
            pager->showNextPage();
            pager->stopAutoPlay();
            QVERIFY((picture = banner.findChild<QWidget *>(QStringLiteral("turnPicture"))));
            picture->installEventFilter(&paints);
            // Each frame as it is drawn: the two pages meet where the offset puts them.
            QTRY_VERIFY(([&] {
                if (opaque && pager->contentOffsetX() != last && pager->currentIndex() == from) {
                    last = pager->contentOffsetX();
                    ++frames;
                    const QImage shown = banner.grab().toImage();
                    const int edge = 640 - int(std::lround(last));
                    for (int x : {0, edge - 1, edge, 319})
                        if (x >= 0 && x < 320 && (x < dots.left() || x > dots.right()))
                            [&] { QCOMPARE(shown.pixelColor(x, 20), colours.at(x < edge ? from : to)); }();
                    // The dots lie over the pictures as over the pages.
                    bool dotDrawn = false;
                    for (int x = dots.left(); x <= dots.right(); ++x)
                        dotDrawn = dotDrawn || shown.pixelColor(x, dots.center().y()) == Qt::white;
                    [&] { QVERIFY(dotDrawn); }();
                }
                return pager->currentIndex() == to;
            }()));
            QCOMPARE(pager->contentOffsetX(), 320.0);
            QCOMPARE(itemInSlot(pager, 1), to);
            QCoreApplication::processEvents(); // the last frame's paint

            if (!opaque) {
                // The pages themselves slid, over what is behind them; the picture drew nothing.
                QVERIFY(paints.counts.value(&behind) > 0);
                QVERIFY(paints.counts.value(shownFirst) >= 2);
                QCOMPARE(shows.total(), 0);
                continue;
            }
            QVERIFY2(frames >= 3, qPrintable(QString::number(frames)));
            QCOMPARE(paints.counts.value(&behind), 0);
            QCOMPARE(paints.counts.value(&banner), 0);
            const int painted = paints.counts.value(picture);
            QVERIFY2(painted >= frames, qPrintable(QStringLiteral("%1 of %2").arg(painted).arg(frames)));
            // A page is painted for its picture (the first turn) and once it shows again.
            for (QWidget *page : pages)
                QVERIFY2(paints.counts.value(page) <= 2, qPrintable(QString::number(paints.counts.value(page))));
            QCOMPARE(shows.total(), 0);
        }
    }

    // The caption band lies over a turn's pictures as over the pages, and is pictured once for each
    // caption it shows: once the banner has gone round, a turn paints the band once only, to show
    // the next page's caption as the turn ends.
    void theCaptionRidesTheTurnPicturedOncePerCaption()
    {
        SolidPages feed;
        feed.captions = {QStringLiteral("第一页"), QStringLiteral("第二页"), QStringLiteral("第三页")};
        ShownBanner shown(&feed);
        QWidget &behind = shown.behind;
        AdView &banner = shown.banner;
        QVERIFY(QTest::qWaitForWindowExposed(&behind));
        LoopScrollView *pager = banner.scrollView();
        AdInfoView *band = banner.findChild<AdInfoView *>(QStringLiteral("infoView"));
        QVERIFY(band && band->isVisible());
        QLabel *caption = band->infoLabel();
        // Where the caption's first letter is drawn (white on the page's colour).
        const QRect letters = QRect(band->geometry().topLeft() + caption->pos(), QSize(14, caption->height()));
        const auto whiteIn = [](const QImage &shown, const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shown.pixelColor(x, y).lightness() > 200)
                        return true;
            return false;
        };
        QTRY_VERIFY(whiteIn(banner.grab().toImage(), letters));

        Scheduler::instance().setTimeScale(4);
        Scheduler::instance().setAnimationsEnabled(true);
        for (int turn = 1; turn <= 5; ++turn) {
            const int from = pager->currentIndex();
            const int to = (from + 1) % 3;
            QCOMPARE(caption->text(), feed.captions.at(from));
            EventCount paints{QEvent::Paint};
            caption->installEventFilter(&paints);
            pager->showNextPage();
            pager->stopAutoPlay();
            auto *picture = banner.findChild<QWidget *>(QStringLiteral("turnPicture"));
            QVERIFY(picture);
            // A frame as it is drawn, looked at by the display's means (a picture of the window
            // would paint the caption itself): the band is over it.
            bool looked = false;
            double last = pager->contentOffsetX();
            QTRY_VERIFY(([&] {
                if (!looked && pager->contentOffsetX() != last && pager->currentIndex() == from) {
                    last = pager->contentOffsetX();
                    QImage shown(picture->size(), QImage::Format_ARGB32_Premultiplied);
                    shown.fill(Qt::black);
                    QPainter p(&shown);
                    picture->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
                    p.end();
                    looked = true;
                    [&] { QVERIFY(whiteIn(shown, letters)); }();
                }
                return pager->currentIndex() == to;
            }()));
            QVERIFY(looked);
            QCoreApplication::processEvents(); // the last frame's and the turn end's paints
            QTRY_COMPARE(caption->text(), feed.captions.at(to));
            caption->removeEventFilter(&paints);
            const int painted = paints.counts.value(caption);
            if (turn > 3)
                QVERIFY2(painted <= 1, qPrintable(QStringLiteral("turn %1: the caption painted %2 times").arg(turn).arg(painted)));
        }
    }

private:
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
