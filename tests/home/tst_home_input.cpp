// The home feed with the desktop's inputs against the loopback service: the wheel and
// the touchpad page it past its end and refresh it past its top as drags do, F5
// refreshes it, and a refresh pulled while a later page loads ends with the fresh
// first page alone.
#include "tests/home/HomeFixture.h"
#include "tests/support/ClientAnswers.h"

namespace {
enum class Device { Wheel, Touchpad };

// One scroll step on the list (dy > 0: towards the end). A synthetic wheel event is
// not handed on to parents, so it goes to the list itself.
void scroll(UIScrollView *list, double dy, Device device)
{
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    const QPoint pixels(0, device == Device::Touchpad ? int(-dy) : 0);
    const QPoint angle(0, int(-dy * 3));
    QWheelEvent e(at, list->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                  device == Device::Touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &e);
}
}

class TestHomeInput : public QObject
{
    Q_OBJECT
    HomeFixture f;

    int homeRequests() const { return f.server->requestCount("/api.php/home/home"); }

private Q_SLOTS:
    void init()
    {
        f.setUpHome();
        f.serveColumns();
    }
    void cleanup() { f.tearDown(); }

    void wheelPagesAndRefreshesTheFeed_data()
    {
        QTest::addColumn<int>("device");
        QTest::newRow("mouse wheel") << int(Device::Wheel);
        QTest::newRow("touchpad") << int(Device::Touchpad);
    }
    void wheelPagesAndRefreshesTheFeed()
    {
        QFETCH(int, device);
        const Device d = Device(device);
        f.serveRecommend(3);
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        UIPullingTableView *t = r->tableView();
        QTRY_COMPARE(homeRequests(), 2);
        QTRY_VERIFY(!t->isRefreshing());
        QCOMPARE(r->rows().size(), 10);

        // Down to the last row and on: page 2, once, however long the scroll goes on.
        for (int i = 0; i < 500 && t->contentOffset().y() < t->maximumOffset().y(); ++i)
            scroll(t, 40, d);
        for (int i = 0; i < 30; ++i)
            scroll(t, 40, d);
        QTRY_COMPARE(r->rows().size(), 20);
        QTRY_VERIFY(!t->isLoadingMore());
        QCOMPARE(homeRequests(), 3);
        QCOMPARE(f.server->requests("/api.php/home/home").last().queryValue("page"), QString("2"));

        // Up to the top and past it: a refresh, as a pull sends it.
        for (int i = 0; i < 1000 && t->contentOffset().y() > t->minimumOffset().y(); ++i)
            scroll(t, -40, d);
        QCOMPARE(homeRequests(), 3);
        scroll(t, -40, d);
        scroll(t, -40, d);
        QTRY_COMPARE(homeRequests(), 4);
        QCOMPARE(f.server->requests("/api.php/home/home").last().queryValue("page"), QString());
        QTRY_VERIFY(!t->isRefreshing());
        QTRY_COMPARE(r->rows().size(), 10);

        // F5 and Ctrl+R refresh the feed in view.
        f.window->activateWindow();
        QTest::keyClick(f.window.get(), Qt::Key_F5);
        QTRY_COMPARE(homeRequests(), 5);
        QTRY_VERIFY(!t->isRefreshing());
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(homeRequests(), 6);
        QTRY_VERIFY(!t->isRefreshing());
        QCOMPARE(r->rows().size(), 10);
    }

    void refreshPulledWhileAPageLoadsEndsWithTheFreshPage()
    {
        // Page 2 answers late, after the fresh first page; the first page at once.
        f.server->setHandler("/api.php/home/home", [this](const TestRequest &req) {
            const int page = qMax(1, req.queryValue("page").toInt());
            return TestReply::json(envelope(f.recommendPage(page, 3)));
        });
        f.server->holdAnswers([](const TestRequest &r) { return r.queryValue("page") == QLatin1String("2"); });
        f.openHome();
        BXRecommendViewController *r = f.recommend();
        UIPullingTableView *t = r->tableView();
        QTRY_COMPARE(homeRequests(), 2);
        QTRY_VERIFY(!t->isRefreshing());
        t->launchLoadingMore();
        QTRY_COMPARE(homeRequests(), 3); // page 2 is on its way
        QTRY_COMPARE(f.server->heldCount(), 1);
        t->setContentOffset(QPointF(0, 0));
        t->simulateDrag(QPointF(0, 200)); // a pull while it loads
        QVERIFY(t->isRefreshing());
        QTRY_COMPARE(homeRequests(), 4);
        QTRY_VERIFY(!t->isRefreshing());
        f.server->holdAnswers({});
        f.server->releaseAllHeld();
        QVERIFY(waitForAnswers("/api.php/home/home"));
        QTRY_VERIFY(!t->isRefreshing() && !t->isLoadingMore());
        QCOMPARE(r->rows().size(), 10);
        QCOMPARE(f.server->requests("/api.php/home/home").last().queryValue("page"), QString());
        // The next page after the fresh first one is page 2 again.
        t->launchLoadingMore();
        QTRY_COMPARE(r->rows().size(), 20);
        QCOMPARE(f.server->requests("/api.php/home/home").last().queryValue("page"), QString("2"));
    }
};

QTEST_MAIN(TestHomeInput)
#include "tst_home_input.moc"
