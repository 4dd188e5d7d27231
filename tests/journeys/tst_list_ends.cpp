// The end of a list above the tab bar, in the whole application against the development world, at
// both phone sizes: scrolled to its end, a list shows its footer ("上拉加载更多", "没有更多了") whole,
// inside the list and clear of the raised middle item (发文) that stands over the bar's top edge.
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITableView.h"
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
    static BXTabBarItem *raisedItem()
    {
        const QList<BXTabBarItem *> items = tabs()->tabBar()->items();
        return items.size() == 5 ? items.at(2) : nullptr;
    }

    // `table` as first shown, at its top: its footer is out of sight or shows whole, clear of the
    // raised item.
    static void firstShownClearOfTheRaisedItem(UIPullingTableView *table, const char *list)
    {
        QTRY_VERIFY_WITH_TIMEOUT(rowCount(table) > 0 && !table->isRefreshing() && !table->isLoadingMore(), 10000);
        settle();
        QCOMPARE(table->contentOffset().y(), 0.0);
        auto *footer = table->findChild<UILabel *>(QStringLiteral("pullingFooter"));
        BXTabBarItem *raised = raisedItem();
        QVERIFY(footer && raised && raised->isVisibleTo(raised->window()));
        const QRect shown = shownOf(footer), raisedRect = inWindow(raised), listRect = inWindow(table);
        const QByteArray said = QStringLiteral("%1: footer shows %2,%3 %4x%5 of %6,%7 %8x%9, list %10,%11 %12x%13, 发文 %14,%15 %16x%17")
                                    .arg(QString::fromUtf8(list))
                                    .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                    .arg(inWindow(footer).x()).arg(inWindow(footer).y()).arg(footer->width()).arg(footer->height())
                                    .arg(listRect.x()).arg(listRect.y()).arg(listRect.width()).arg(listRect.height())
                                    .arg(raisedRect.x()).arg(raisedRect.y()).arg(raisedRect.width()).arg(raisedRect.height())
                                    .toUtf8();
        QVERIFY2(raisedRect.top() < listRect.bottom(), said.constData());
        QVERIFY2(!footer->isVisible() || shown.isEmpty() || shown == inWindow(footer), said.constData());
        QVERIFY2(!shown.intersects(raisedRect), said.constData());
    }

    // Scrolls `table` to the end a user can reach and compares its footer with the raised item.
    static void footerClearOfTheRaisedItem(UIPullingTableView *table, const char *list)
    {
        QTRY_VERIFY_WITH_TIMEOUT(rowCount(table) > 0 && !table->isRefreshing() && !table->isLoadingMore(), 10000);
        settle();
        table->setContentOffset(QPointF(0, table->maximumOffset().y()));
        settle();

        auto *footer = table->findChild<UILabel *>(QStringLiteral("pullingFooter"));
        QVERIFY2(footer && footer->isVisibleTo(footer->window()) && !footer->text().isEmpty(), list);
        const QList<BXTabBarItem *> items = tabs()->tabBar()->items();
        QCOMPARE(items.size(), 5);
        BXTabBarItem *raised = items.at(2);
        QCOMPARE(raised->objectName(), QStringLiteral("tabItem_发文"));
        QVERIFY(raised->isVisibleTo(raised->window()));

        const QRect footerRect = inWindow(footer), raisedRect = inWindow(raised), listRect = inWindow(table);
        const QByteArray said = QStringLiteral("%1: footer %2,%3 %4x%5 \"%6\", list %7,%8 %9x%10, 发文 %11,%12 %13x%14")
                                    .arg(QString::fromUtf8(list))
                                    .arg(footerRect.x()).arg(footerRect.y()).arg(footerRect.width()).arg(footerRect.height())
                                    .arg(footer->text())
                                    .arg(listRect.x()).arg(listRect.y()).arg(listRect.width()).arg(listRect.height())
                                    .arg(raisedRect.x()).arg(raisedRect.y()).arg(raisedRect.width()).arg(raisedRect.height())
                                    .toUtf8();
        QVERIFY2(raisedRect.top() < listRect.bottom(), said.constData()); // the item does stand over the list's end
        QVERIFY2(listRect.contains(footerRect), said.constData());
        QVERIFY2(!footerRect.intersects(raisedRect), said.constData());
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // As the tab first shows them, 我的荟页 (a page of magazines about the list's height at 320x480)
    // and 我的文章 keep their footer out of the raised item's way.
    void myMagazinesFirstShownClearOfThePublishItem_data() { sizes(); }
    void myMagazinesFirstShownClearOfThePublishItem()
    {
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        QVERIFY(mine);
        firstShownClearOfTheRaisedItem(mine->tableView(), "我的荟页");
        if (QTest::currentTestFailed())
            return;
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        firstShownClearOfTheRaisedItem(mine->tableView_wenzhang(), "我的文章");
    }

    void myMagazinesEndsClearOfThePublishItem_data() { sizes(); }
    void myMagazinesEndsClearOfThePublishItem()
    {
        launch(true);
        BXMyHuiYeViewController *mine = myMagazines();
        QVERIFY(mine);
        footerClearOfTheRaisedItem(mine->tableView(), "我的荟页");
        if (QTest::currentTestFailed())
            return;
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        footerClearOfTheRaisedItem(mine->tableView_wenzhang(), "我的文章");
    }
};

QTEST_MAIN(TestListEnds)
#include "tst_list_ends.moc"
