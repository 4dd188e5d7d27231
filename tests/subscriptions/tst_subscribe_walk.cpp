/*
 * Drives the app's subscription screens against the development service at 375x667 and 320x480. It
 * loads my subscriptions across two pages, with one unsubscribe refused and one done, then another
 * user's list, where the signed-in user's own magazine shows no button, then the subscription home
 * feed. Each step waits on the rows shown or on requests seen by the fixture's server. The screen
 * size is set before the fixture starts, and the test sets up and tears down the fixture itself
 * rather than in init and cleanup.
 */
#include "tests/subscriptions/SubscriptionsFixture.h"

#include "DevService.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/TakeMain/Controller/BXMySubscribeViewController.h"
#include "Source/Core/TakeMain/Controller/BXTakeMainViewController.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "Source/Core/TakeMain/UI/BXTakeMainTableCell.h"

// A user's walk over the development service's subscription world at both phone sizes: my
// subscriptions paged to the end with a refused and a done unsubscribe, another user's list,
// and the subscription feed. QUIV_SHOT_DIR keeps a picture of each screen.
class TestSubscribeWalk : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // Does nothing unless QUIV_SHOT_DIR is set; otherwise it scrolls every table of the top
    // controller to its top, lets the window settle and saves it as name-WIDTHxHEIGHT.png, for
    // example my-subscriptions-320x480.png.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("QUIV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300); // pictures from the service
        if (auto *top = qobject_cast<BXCustomViewController *>(f.top()))
            for (UITableView *t : top->view()->findChildren<UITableView *>())
                t->setContentOffset(QPointF(0, 0), false);
        f.settle();
        const QSize s = UI::screenSize();
        f.window->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(s.width()).arg(s.height()));
    }
    // Rows without a BXMySubscribeTableCell at that index are skipped, so the list can be shorter
    // than count.
    QList<QString> rowTitles(UITableView *t, int count)
    {
        QList<QString> out;
        for (int i = 0; i < count; ++i)
            if (auto *c = cellAt<BXMySubscribeTableCell>(t, 0, i))
                out << c->titleLab_()->text();
        return out;
    }

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("320x480") << QSize(320, 480);
    }
    void walk()
    {
        QFETCH(QSize, screen);
        // Set before f.setUp so the fixture's window is built at that size.
        UI::setScreenSize(screen);
        f.setUp();
        QTemporaryDir data;
        QString error;
        // The service keeps its data in a temporary folder removed at the end of the test; on
        // failure it returns nothing, and the check below shows the error text.
        const auto world = DevService::start(*f.server, {data.path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        // The launch record offers only the subscribe.recommend action from this server.
        BXApiHelper::defaultBXApiHelper()->setBxLunch(
            BXLunch::fromJson(QJsonObject{{"actions", QJsonArray{subAction(*f.server, "subscribe.recommend", "GET")}}}));
        f.signIn(1001);
        // The client takes the token the service made for its signed-in user, so requests carry
        // that identity.
        QVERIFY(SysInfoManager::defaultSysManager()->setZbToken(DevService::signedInToken(*world)));

        auto *mine = new BXMyRecommendViewController();
        mine->setM_action(BXAction::fromJson(subAction(*f.server, "my.subscribe", "GET")));
        f.push(mine);
        UIPullingTableView *t = mine->tableView();
        // Five special topics and eight magazines, then the other eight magazines.
        QTRY_COMPARE(rowCount(t, "1"), 13);
        // Asks for the second page and waits for the second request to that path before checking
        // the count: 13 + 8 = 21, with no further page.
        t->launchLoadingMore();
        QVERIFY(waitFor(*f.server, "/api.php/my/subscribe", 2));
        QTRY_VERIFY(!t->isLoadingMore());
        QCOMPARE(rowCount(t, "1"), 21);
        QVERIFY(t->reachedTheEnd());
        // "城市观察" refuses; "咖啡与书" unsubscribes.
        QCOMPARE(cellAt<BXMySubscribeTableCell>(t, 0, 5)->titleLab_()->text(), QString("城市观察"));
        QCOMPARE(cellAt<BXMySubscribeTableCell>(t, 0, 6)->titleLab_()->text(), QString("咖啡与书"));
        AccountsFixture::clearHuds();
        f.tap(cellAt<BXMySubscribeTableCell>(t, 0, 5)->subscribeBtn_());
        // The refusal leaves row 5's button unselected.
        QTRY_VERIFY(f.said("官方推荐荟页暂时不能取消订阅"));
        QVERIFY(!cellAt<BXMySubscribeTableCell>(t, 0, 5)->subscribeBtn_()->isSelected());
        f.tap(cellAt<BXMySubscribeTableCell>(t, 0, 6)->subscribeBtn_());
        QTRY_VERIFY(cellAt<BXMySubscribeTableCell>(t, 0, 6)->subscribeBtn_()->isSelected());
        QCOMPARE(cellAt<BXMySubscribeTableCell>(t, 0, 6)->subscribeBtn_()->currentTitle(), QString("订阅"));
        t->scrollToRowAtIndexPath({0, 0}, UITableView::ScrollPosition::Top, false);
        shot("my-subscriptions");

        auto *other = new BXMySubscribeViewController();
        other->setM_action(BXAction::fromJson(QJsonObject{{"rel", "user.subscribe"}, {"method", "GET"},
                                                          {"href", f.server->url("/api.php/user/subscribe?id=701")}}));
        f.push(other);
        QTRY_COMPARE(rowCount(other->tableView(), "1"), 6);
        const QStringList titles = rowTitles(other->tableView(), 6);
        // The row's position in the other user's list is not fixed, so it is looked up by title;
        // on failure the titles found are printed.
        const int own = int(titles.indexOf("开发者的读书笔记"));
        QVERIFY2(own >= 0, qPrintable(titles.join(',')));
        QVERIFY(cellAt<BXMySubscribeTableCell>(other->tableView(), 0, own)->subscribeBtn_()->isHidden()); // my own
        shot("user-subscriptions");

        auto *home = new BXTakeMainViewController();
        home->setLoginTakeAction(BXAction::fromJson(subAction(*f.server, "subscribe.home", "GET")));
        f.push(home);
        // The feed is checked only for at least eight rows and for an article box in the first
        // one.
        QTRY_VERIFY(rowCount(home->tableView(), "2") >= 8);
        auto *first = cellAt<BXTakeMainTableCell>(home->tableView(), 0, 0);
        QVERIFY(first->articleBox());
        home->tableView()->scrollToRowAtIndexPath({0, 0}, UITableView::ScrollPosition::Top, false);
        shot("subscription-home");
        // Ends the fixture here because this test, not init, started it.
        f.tearDown();
    }
};

QTEST_MAIN(TestSubscribeWalk)
#include "tst_subscribe_walk.moc"
