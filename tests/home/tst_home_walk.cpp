// A user's walk through the home tab on the development service's own home content:
// recommend feed, column page (the chooser opens once), a column choice that reloads
// the feed, closing the strip, opening an article and coming back. With
// QUIV_HOME_SHOTS=<folder> it keeps a picture of each step.
#include "tests/home/HomeFixture.h"

#include "DevService.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"

class TestHomeWalk : public QObject
{
    Q_OBJECT
    HomeFixture f;

    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("QUIV_HOME_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(400); // pictures arrive
        f.window->grab().save(dir + "/" + QString::fromLatin1(name) + ".png");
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
        UI::setScreenSize(screen);
        f.setUpHome();
        QTemporaryDir data;
        QString error;
        const auto world = DevService::start(*f.server, {data.path(), true, {}, {}}, &error);
        QVERIFY2(world, qPrintable(error));
        QJsonArray actions{f.act("home.category_article"), f.act("home.category_list")};
        BXApiHelper::defaultBXApiHelper()->setBxLunch(
            BXLunch::fromJson(QJsonObject{{"menu", QJsonArray{f.act("home.home")}}, {"actions", actions}}));
        f.window->resize(screen);
        BXHomeMainViewController *home = f.openHome();
        QTRY_COMPARE(f.recommend()->rows().size(), 10);
        QTRY_VERIFY(!f.recommend()->tableView()->isRefreshing());
        QCOMPARE(f.recommend()->topicTiles().size(), 3);
        shot(qPrintable("home-recommend-" + QString(QTest::currentDataTag())));

        // The chooser takes its action from the column page: the walk goes on once that is in.
        QTRY_VERIFY(f.channel()->bxCategoryArticleModel());
        f.find<UISegmentedControl>(home, "segmented")->tapSegment(1);
        auto *chooser = qobject_cast<OrderViewController *>(home->presentedViewController());
        QVERIFY(chooser);
        chooser->layoutPass();
        QTRY_COMPARE(chooser->selectObjectArr().size(), 3); // the columns marked default
        shot(qPrintable("home-chooser-" + QString(QTest::currentDataTag())));
        chooser->touchTile({1, 4}); // "摄影" joins
        QTest::mouseClick(f.find<UIButton>(chooser, "closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!home->presentedViewController());
        QCOMPARE(UserDefaults::standard().objectForKey("category").toString(), QString("1,2,3,8"));
        BXChannelViewController *c = f.channel();
        QTRY_VERIFY(c->MainTableview() && c->rows().size() == 9);
        QTRY_VERIFY(c->guideImageView());
        shot(qPrintable("home-columns-guide-" + QString(QTest::currentDataTag())));
        QTest::mouseClick(c->guideImageView(), Qt::LeftButton);
        QTRY_VERIFY(!c->guideImageView());
        QTRY_VERIFY(!c->MainTableview()->isRefreshing());
        shot(qPrintable("home-columns-" + QString(QTest::currentDataTag())));

        BXHomeRunQuivTableViewCell *strip = f.row(c->MainTableview(), 3);
        QVERIFY(strip && strip->guessView());
        QTest::mouseClick(strip->guessView()->closeBtn(), Qt::LeftButton);
        QTRY_COMPARE(c->rows().size(), 8);

        // The article's page starts the web engine in this process; that is done once, in the last row,
        // so a slow engine start cannot hold up the other row's requests.
        if (screen == QSize(320, 480)) {
            BXHomeRunQuivTableViewCell *row = f.row(c->MainTableview(), 0);
            QTest::mouseClick(row->findChild<UIButton *>("Article_click_btn_"), Qt::LeftButton);
            f.settle();
            QVERIFY(qobject_cast<BXWenZhangInfoViewController *>(f.top()));
            f.nav->popViewController(false);
            f.settle();
            QCOMPARE(f.top(), static_cast<UIViewController *>(home));
        }
        f.tearDown();
    }
};

QTEST_MAIN(TestHomeWalk)
#include "tst_home_walk.moc"
