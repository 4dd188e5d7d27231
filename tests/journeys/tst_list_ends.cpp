// The end of a list above the tab bar, in the whole application against the development world, at
// both phone sizes: as the tab first shows it and scrolled to its end, a list shows its footer
// ("上拉加载更多", "没有更多了") whole, inside the list and clear of the raised middle item (发文) that
// stands over the bar's top edge, or keeps it out of sight until it is pulled up.
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/journeys/ShellJourney.h"

#include <QtTest>

class TestListEnds : public QObject, public ShellJourney
{
    Q_OBJECT

    static QRect inWindow(QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
    static int rowCount(UITableView *t)
    {
        int n = 0;
        for (int s = 0; s < t->numberOfSections(); ++s)
            n += t->numberOfRowsInSection(s);
        return n;
    }

    // The part of `w` the window shows: its rectangle cut by every view that holds it.
    static QRect shownOf(QWidget *w)
    {
        QRect r = inWindow(w);
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            r &= inWindow(p);
        return r;
    }

    // Where a list is looked at: at its top as the tab first shows it, scrolled to the end a user
    // can reach, or where it was left (at its top, or at its end).
    enum class Place { AtItsTop, ScrolledToItsEnd, AsLeft };

    // `table` at `place`: its footer is out of sight or shows whole, inside the list, clear of the
    // raised item (at its end it shows, with its text).
    static void footerClearOfTheRaisedItem(UIPullingTableView *table, const char *list, Place place)
    {
        QTRY_VERIFY(rowCount(table) > 0 && !table->isRefreshing() && !table->isLoadingMore());
        settle();
        if (place == Place::ScrolledToItsEnd) {
            table->setContentOffset(QPointF(0, table->maximumOffset().y()));
            settle();
        } else if (place == Place::AtItsTop) {
            QCOMPARE(table->contentOffset().y(), 0.0);
        }
        const double offset = table->contentOffset().y(), end = table->maximumOffset().y();
        const bool atTheEnd = place == Place::ScrolledToItsEnd || (place == Place::AsLeft && offset > 0.5);

        auto *footer = table->findChild<UILabel *>(QStringLiteral("pullingFooter"));
        QVERIFY2(footer, list);
        const QList<BXTabBarItem *> items = tabs()->tabBar()->items();
        QCOMPARE(items.size(), 5);
        BXTabBarItem *raised = items.at(2);
        QCOMPARE(raised->objectName(), QStringLiteral("tabItem_发文"));
        QVERIFY(raised->isVisibleTo(raised->window()));

        const QRect footerRect = inWindow(footer), shown = footer->isVisibleTo(footer->window()) ? shownOf(footer) : QRect();
        const QRect raisedRect = inWindow(raised), listRect = inWindow(table);
        const QByteArray said = QStringLiteral("%1: footer %2,%3 %4x%5 \"%6\" (shown %7,%8 %9x%10), list %11,%12 %13x%14 at %19 of %20, 发文 %15,%16 %17x%18")
                                    .arg(QString::fromUtf8(list))
                                    .arg(footerRect.x()).arg(footerRect.y()).arg(footerRect.width()).arg(footerRect.height())
                                    .arg(footer->text())
                                    .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                    .arg(listRect.x()).arg(listRect.y()).arg(listRect.width()).arg(listRect.height())
                                    .arg(raisedRect.x()).arg(raisedRect.y()).arg(raisedRect.width()).arg(raisedRect.height())
                                    .arg(offset).arg(end)
                                    .toUtf8();
        QVERIFY2(raisedRect.top() < listRect.bottom(), said.constData()); // the item does stand over the list's end
        // Left scrolled: at the end it can reach now.
        if (place == Place::AsLeft && atTheEnd)
            QVERIFY2(std::abs(offset - end) < 0.5, said.constData());
        if (atTheEnd)
            QVERIFY2(!shown.isEmpty() && !footer->text().isEmpty() && listRect.contains(footerRect), said.constData());
        QVERIFY2(shown.isEmpty() || shown == footerRect, said.constData());
        QVERIFY2(!shown.intersects(raisedRect), said.constData());
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // 我的荟页 (a first page of magazines about the list's height at 320x480) and 我的文章, as the tab
    // first shows them and scrolled to their end.
    void myMagazinesEndsClearOfThePublishItem_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("toTheEnd");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
            for (bool end : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(end ? "scrolled to its end" : "first shown", name))) << size << end;
    }
    void myMagazinesEndsClearOfThePublishItem()
    {
        QFETCH(bool, toTheEnd);
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        QVERIFY(mine);
        const Place place = toTheEnd ? Place::ScrolledToItsEnd : Place::AtItsTop;
        footerClearOfTheRaisedItem(mine->tableView(), "我的荟页", place);
        if (QTest::currentTestFailed())
            return;
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        footerClearOfTheRaisedItem(mine->tableView_wenzhang(), "我的文章", place);
    }

    // 我的荟页 coming back into view after a magazine's page over it: by its back item, then also
    // after a tab switch, or with the window resized meanwhile; at its top, or scrolled to its end
    // before the magazine was opened (its end was then measured while the bar and its item were
    // away). Its footer stays clear of the item, and a list left at its end is at its end.
    void myMagazinesEndsClearWhenShownAgain_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("scrolled");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
            for (const char *way : {"back", "tab switch", "resize"})
                for (bool scrolled : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2%3").arg(QString::fromLatin1(way), scrolled ? "scrolled to its end, " : "", name)))
                        << size << QString::fromLatin1(way) << scrolled;
    }
    void myMagazinesEndsClearWhenShownAgain()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, way);
        QFETCH(bool, scrolled);
        // A returning user: the first-use guides were seen.
        introSeenBefore();
        for (const char *guide : {"home_yindao_image", "pindao_yindao_image", "HuiYeInfo_yindao_image", "myHuiYe_yindao_image"})
            UserDefaults::standard().setBool(true, QString::fromLatin1(guide));
        launch(true);
        // Scrolled: with every page read, so its footer says "没有更多了".
        BXMyHuiYeViewController *mine = scrolled ? myMagazinesToTheEnd() : myMagazines();
        QTRY_VERIFY(rowCount(mine->tableView()) > 0 && !mine->tableView()->isRefreshing());
        settle();
        if (scrolled) {
            QVERIFY(mine->tableView()->maximumOffset().y() > 0);
            footerClearOfTheRaisedItem(mine->tableView(), "我的荟页", Place::ScrolledToItsEnd);
            if (QTest::currentTestFailed())
                return;
        }

        // The user opens the first magazine and comes back as the screens and the bar slide.
        Scheduler::instance().setAnimationsEnabled(true);
        mine->openMagazine(mine->getSectionTableview().value(0));
        BXMagazineCoverViewController *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<BXMagazineCoverViewController *>(top(3))) && page->bxMagazineCoverListModel()
                        && !tabs()->tabBar()->isVisible());
        settle();
        if (way == "resize") {
            AppDelegate::shared()->window()->resize(screen + QSize(0, 40));
            settle();
        }
        tap(page->backItem());
        QTRY_COMPARE(top(3), static_cast<UIViewController *>(mine));
        // The bar has slid back to its place at the window's bottom.
        QWidget *window = AppDelegate::shared()->window();
        QTRY_VERIFY(tabs()->tabBar()->isVisible()
                        && tabs()->tabBar()->mapTo(window, QPoint(0, tabs()->tabBar()->height())).y() == window->height());
        Scheduler::instance().setAnimationsEnabled(false);
        settle();
        if (way == "tab switch") {
            selectTab(0);
            selectTab(3);
        } else if (way == "resize") {
            AppDelegate::shared()->window()->resize(screen);
            settle();
        }
        footerClearOfTheRaisedItem(mine->tableView(), "我的荟页", scrolled ? Place::AsLeft : Place::AtItsTop);
        if (QTest::currentTestFailed())
            return;
        footerClearOfTheRaisedItem(mine->tableView(), "我的荟页", Place::ScrolledToItsEnd);
    }
};

QTEST_MAIN(TestListEnds)
#include "tst_list_ends.moc"
