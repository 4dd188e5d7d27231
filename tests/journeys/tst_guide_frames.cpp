// The first-use guides of the magazine lists, in the whole application against the development
// world, at both phone sizes: each guide's dashed frame goes around the first row of the list it
// explains, its full width and height, as the window shows that row (read from what the guide shows:
// its bright pixels around the row).
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QtMath>
#include <QtTest>

class TestGuideFrames : public QObject, public ShellJourney
{
    Q_OBJECT

    // The guide `name` once it is up, over the whole window.
    static QWidget *guide(const char *name)
    {
        QWidget *window = AppDelegate::shared()->window();
        QWidget *g = nullptr;
        [&] { QTRY_VERIFY((g = window->findChild<QWidget *>(QString::fromLatin1(name))) && g->isVisible()); }();
        if (g)
            [&] { QCOMPARE(QRect(g->mapTo(window, QPoint(0, 0)), g->size()), window->rect()); }();
        settle();
        return g;
    }

    // Compares the frame `g` draws with the first row of `table` where the window shows it: what the
    // guide shows bright around that row (its dashed frame, and what the frame holds) spans the row's
    // full width and height. Then taps the guide away.
    static void framesFirstRow(QWidget *g, UITableView *table, const char *list)
    {
        QVERIFY2(g, list);
        UITableViewCell *first = table->cellForRowAtIndexPath({0, 0});
        QVERIFY2(first && first->isVisible(), list);
        QWidget *window = g->window();
        const QImage shown = g->grab().toImage();
        const double px = double(shown.width()) / g->width();
        const QRect inGuide(first->mapTo(window, QPoint(0, 0)) - g->mapTo(window, QPoint(0, 0)), first->size());
        const QRect row(qRound(inGuide.x() * px), qRound(inGuide.y() * px), qRound(inGuide.width() * px),
                        qRound(inGuide.height() * px));
        // The guide's words lie further than this from the frame.
        const int margin = qRound(8 * px);
        QRect frame;
        for (int y = std::max(0, row.top() - margin); y <= std::min(shown.height() - 1, row.bottom() + margin); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y).lightness() >= 160)
                    frame |= QRect(x, y, 1, 1);
        const QByteArray where = QStringLiteral("%1: frame x %2-%3 y %4-%5, row x %6-%7 y %8-%9")
                                     .arg(QString::fromUtf8(list))
                                     .arg(frame.left()).arg(frame.right()).arg(frame.top()).arg(frame.bottom())
                                     .arg(row.left()).arg(row.right()).arg(row.top()).arg(row.bottom())
                                     .toUtf8();
        const int near = qCeil(2 * px);
        QVERIFY2(!frame.isEmpty(), where.constData());
        QVERIFY2(std::abs(frame.left() - row.left()) <= near && std::abs(frame.right() - row.right()) <= near, where.constData());
        QVERIFY2(std::abs(frame.top() - row.top()) <= near && std::abs(frame.bottom() - row.bottom()) <= near, where.constData());
        // Tapped away.
        QTest::mouseClick(g, Qt::LeftButton);
        QPointer<QWidget> gone(g);
        QTRY_VERIFY(!gone || !gone->isVisible());
        settle();
    }

    // A user who has seen the intro and the guides of the home tab and the article screen.
    static void seenOtherGuides()
    {
        introSeenBefore();
        for (const char *seen : {"home_yindao_image", "pindao_yindao_image", "wenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(seen));
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void eachGuideFramesItsRow_data() { sizes(); }
    void eachGuideFramesItsRow()
    {
        seenOtherGuides();
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        QTRY_VERIFY(mine->tableView()->numberOfSections() > 0);
        framesFirstRow(guide("yindaoImgView"), mine->tableView(), "我的荟页");
        if (QTest::currentTestFailed())
            return;
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        QTRY_VERIFY(mine->tableView_wenzhang()->numberOfSections() > 0);
        framesFirstRow(guide("yindaoImgView"), mine->tableView_wenzhang(), "我的文章");
        if (QTest::currentTestFailed())
            return;
        const qint64 magazine = mine->getSectionTableview().value(0)->base_id().longLongValue();
        BXMagazineCoverViewController *page = pushMagazine(3, magazine);
        QTRY_VERIFY(page->tableView()->numberOfSections() > 0);
        framesFirstRow(guide("HuiYeInfoGuide"), page->tableView(), "荟页");
    }

    // The magazine's answer, and with it its guide, comes while the push still slides the page in:
    // the frame goes around the first row where it comes to rest.
    void theMagazineGuideFramesItsRowAfterThePush_data() { sizes(); }
    void theMagazineGuideFramesItsRowAfterThePush()
    {
        seenOtherGuides();
        for (const char *seen : {"myHuiYe_yindao_image", "myWenzhang_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(seen));
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        QTRY_VERIFY(mine->tableView()->numberOfSections() > 0);
        const qint64 magazine = mine->getSectionTableview().value(0)->base_id().longLongValue();
        // The push in slow motion (five times slower than a user meets it): the answer lands mid-slide.
        Scheduler::instance().setTimeScale(5);
        Scheduler::instance().setAnimationsEnabled(true);
        auto *page = new BXMagazineCoverViewController();
        page->setParams({{QStringLiteral("id"), QString::number(magazine)}});
        mine->navigationController()->pushViewController(page, true);
        QWidget *window = AppDelegate::shared()->window();
        QWidget *g = nullptr;
        int slidAt = 0;
        QTRY_VERIFY((g = window->findChild<QWidget *>(QStringLiteral("HuiYeInfoGuide"))) && g->isVisible());
        slidAt = page->view()->mapTo(window, QPoint(0, 0)).x();
        QVERIFY2(slidAt > 0, "the guide came once the page was in: nothing slid under it");
        QTRY_COMPARE(page->view()->mapTo(window, QPoint(0, 0)).x(), 0);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        settle();
        framesFirstRow(g, page->tableView(), "荟页");
    }

    // The guide comes with the list's first answer, while the list's loading header still folds
    // away: its frame follows the row to where it rests.
    void theFrameFollowsTheRowAsTheListSettles_data() { sizes(); }
    void theFrameFollowsTheRowAsTheListSettles()
    {
        seenOtherGuides();
        launch(true);
        const QString path = ReloadPlace::pathOf("my.magazine");
        m_server->holdAnswers([path](const TestRequest &r) { return r.path == path; });
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QVERIFY(mine);
        QTRY_VERIFY(m_server->heldCount() > 0);
        // The list says it is loading, its header shown above where its rows go.
        QTRY_VERIFY(mine->tableView()->contentOffset().y() < 0);
        // From the answer on in slow motion (five times slower than a user meets it), so that the
        // header still folds when the guide comes.
        Scheduler::instance().setTimeScale(5);
        Scheduler::instance().setAnimationsEnabled(true);
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        QTRY_VERIFY(mine->tableView()->numberOfSections() > 0);
        QWidget *g = guide("yindaoImgView");
        QTRY_COMPARE(mine->tableView()->contentOffset().y(), 0.0);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        settle();
        framesFirstRow(g, mine->tableView(), "我的荟页");
    }
};

QTEST_MAIN(TestGuideFrames)
#include "tst_guide_frames.moc"
