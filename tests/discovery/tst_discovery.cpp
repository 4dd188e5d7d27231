/*
 * Opens the discovery view controller against a test service that answers /api.php/discovery/home,
 * then checks what its grid shows and what taps on it push. Section 0 holds specials, section 1
 * users and section 2 magazines, and sections 0 and 1 show fewer items than the answer gives. Each
 * test pushes the controller through the fixture's navigation, taps, calls settle, inspects the
 * top controller and pops it before the next tap. Analytics events are read back from the client's
 * log, which is reset and started again in every init. The last tests cover reloading after a
 * failed first answer and lists that come back empty.
 */
#include "tests/search/SearchFixture.h"

#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UICollectionView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXDiscoverHomeHeaderView.h"
#include "Source/Core/TakeMain/UI/BXDiscoverHomeItemCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"

#include <QUrlQuery>

// The discovery tab: its three capped sections, more lists, item taps, the way
// into search, and loading again after a failed first answer.
class TestDiscovery : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    const QString path = QStringLiteral("/api.php/discovery/home");

    // Builds an answer with specials 400+i, users 300+i and magazines 100+i. special.detail is
    // always among the actions, and the two "more" actions are added only when withMoreActions is
    // set. discovery.magazine is never offered.
    QJsonObject page(int specials, int users, int mags, bool withMoreActions = true)
    {
        QJsonArray s, u, m;
        for (int i = 0; i < specials; ++i)
            s.append(specialRow(400 + i));
        for (int i = 0; i < users; ++i)
            u.append(QJsonObject{{"id", 300 + i}, {"nickname", QStringLiteral("用户%1").arg(i)}, {"title", i == 0 ? 1 : 0}});
        for (int i = 0; i < mags; ++i)
            m.append(magazineRow(100 + i));
        QJsonArray actions{searchAction(*f.server, "special.detail", "GET")};
        if (withMoreActions)
            for (const char *rel : {"discovery.special", "discovery.user"})
                actions.append(searchAction(*f.server, rel, "GET"));
        return QJsonObject{{"special_list", s}, {"user_list", u}, {"magazine_list", m}, {"actions", actions}};
    }
    // Returns as soon as the controller is pushed; callers wait for the request or the grid
    // themselves.
    BXDiscoveryViewController *open()
    {
        auto *d = f.push(new BXDiscoveryViewController());
        return d;
    }
    // Parses each log line as JSON and keeps the id of lines whose type is "event", in file order.
    // Lines that don't parse give an empty object and are skipped.
    static QStringList events()
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        setSearchLaunch(*f.server);
        // By default there are 8 specials, 5 users and 2 magazines, which is more than sections 0
        // and 1 show.
        f.server->setJson(path, envelope(page(8, 5, 2)));
    }
    void cleanup() { f.tearDown(); }

    void sectionsAreCapped()
    {
        auto *d = open();
        QVERIFY(waitFor(*f.server, path, 1));
        QTRY_VERIFY(d->collectionView());
        UICollectionView *grid = d->collectionView();
        // 8 specials are shown as 6 and 5 users as 4. Section 2 shows both of its 2 magazines.
        QCOMPARE(grid->numberOfItemsInSection(0), 6);
        QCOMPARE(grid->numberOfItemsInSection(1), 4);
        QCOMPARE(grid->numberOfItemsInSection(2), 2);
        const double W = UI::screenWidth();
        // Specials are square thirds of the width less 20. For example, W = 375 gives 118.33 by
        // 118.33.
        QCOMPARE(grid->frameForItemAtIndexPath({0, 0}).size(), QSizeF((W - 20) / 3, (W - 20) / 3));
        // Users are quarters of the width less 100 and 25 taller. For example, W = 375 gives 68.75
        // by 93.75.
        QCOMPARE(grid->frameForItemAtIndexPath({1, 0}).size(), QSizeF((W - 100) / 4, (W - 100) / 4 + 25));
        auto *header = qobject_cast<BXDiscoverHomeHeaderView *>(grid->supplementaryView("header", 1));
        QVERIFY(header);
        QCOMPARE(header->tag(), 8015);
        QCOMPARE(header->leftText()->text(), QString("活跃用户"));
        // The badge shows for a verified user only.
        auto *verified = static_cast<BXDiscoverHomeItemCell *>(grid->cellForItemAtIndexPath({1, 0}));
        auto *plain = static_cast<BXDiscoverHomeItemCell *>(grid->cellForItemAtIndexPath({1, 1}));
        verified->layoutIfNeeded();
        plain->layoutIfNeeded();
        QVERIFY(!verified->v_icon()->isHidden());
        QVERIFY(plain->v_icon()->isHidden());
        QCOMPARE(plain->titleView()->text(), QString("用户1"));
        // Opening the tab logs "find".
        QVERIFY(events().contains("find"));
    }

    void moreButtonsOpenLists()
    {
        auto *d = open();
        QTRY_VERIFY(d->collectionView());
        // For each header, the list's viewType equals its section, and each tap must log its own
        // event.
        const struct { int section; int type; const char *rel; const char *event; } cases[] = {
            {0, 0, "discovery.special", "find_special_more"},
            {1, 1, "discovery.user", "find_user_more"},
            {2, 2, nullptr, "find_quiv_more"}};
        for (const auto &c : cases) {
            auto *header = qobject_cast<BXDiscoverHomeHeaderView *>(d->collectionView()->supplementaryView("header", c.section));
            f.tap(header->more());
            f.settle();
            auto *list = qobject_cast<BXSpecialListController *>(f.top());
            QVERIFY(list);
            QCOMPARE(list->viewType(), c.type);
            // The answer offered no discovery.magazine: the list opens without an action.
            if (c.rel)
                QCOMPARE(list->action() ? list->action()->rel() : QString(), QString(c.rel));
            else
                QVERIFY(!list->action());
            QVERIFY(events().contains(c.event));
            // Popping and settling brings d's grid back on top before the next header is looked
            // up.
            f.nav->popViewController(false);
            f.settle();
        }
    }

    void itemsOpenTheirScreens()
    {
        auto *d = open();
        QTRY_VERIFY(d->collectionView());
        UICollectionView *grid = d->collectionView();
        QTest::mouseClick(grid->cellForItemAtIndexPath({0, 2}), Qt::LeftButton);
        f.settle();
        auto *special = qobject_cast<QVSpecialDetailsController *>(f.top());
        QVERIFY(special);
        // Item 2 of section 0 is special 400+2, and its action's href carries that id.
        QCOMPARE(QUrlQuery(QUrl(special->action()->href())).queryItemValue("id"), QString("402"));
        f.nav->popViewController(false);
        f.settle();

        QTest::mouseClick(grid->cellForItemAtIndexPath({1, 1}), Qt::LeftButton);
        f.settle();
        auto *home = qobject_cast<BXFangKeMineViewController *>(f.top());
        QVERIFY(home);
        // Item 1 of section 1 is user 300+1.
        QCOMPARE(home->bxUser()->base_id().intValue(), 301);
        QCOMPARE(home->m_action()->rel(), QString("user.home")); // from the launch actions
        f.nav->popViewController(false);
        f.settle();

        QTest::mouseClick(grid->cellForItemAtIndexPath({2, 1}), Qt::LeftButton);
        f.settle();
        auto *mag = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(mag);
        // Item 1 of section 2 is magazine 100+1.
        QCOMPARE(mag->params().value("id").toString(), QString("101"));
        f.nav->popViewController(false);
        f.settle();

        // Between items nothing opens.
        const QRectF a = grid->frameForItemAtIndexPath({1, 0});
        // The point lies 5 to the right of the first user cell, off that cell.
        d->tapView(QPointF(a.right() + 5, a.center().y()));
        f.settle();
        // The top is still d, so the tap pushed nothing.
        QCOMPARE(f.top(), static_cast<UIViewController *>(d));
        QStringList seen = events();
        for (const char *e : {"find_special_click", "find_user_click", "find_quiv_click"})
            QVERIFY2(seen.contains(e), e);
    }

    void searchViewOpensSearch()
    {
        auto *d = open();
        // setSearchLaunch in init has set up the search launch before this click inside the named
        // searchView pushes the search controller.
        QTest::mouseClick(d->view()->findChild<QWidget *>("searchView"), Qt::LeftButton, {}, QPoint(200, 20));
        f.settle();
        QVERIFY(qobject_cast<BXSearchViewController *>(f.top()));
        QVERIFY(events().contains("find_search"));
    }

    // A failed or refused first load is asked again on the next appearance or a tap on the overlay.
    void recoversAfterAFailedFirstLoad()
    {
        // The first answer is a plain-text 500.
        f.server->setReply(path, TestReply::raw("oops", "text/plain", 500));
        auto *d = open();
        QVERIFY(waitFor(*f.server, path, 1));
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = d->view()->findChild<QWidget *>("httpErrorView")));
        // A failed load leaves no grid, and no HUD text shows now or shows and goes, apart from
        // the loading message.
        QVERIFY(!d->collectionView());
        QVERIFY(AccountsFixture::hudTexts().isEmpty());
        // Nor one that came and went (the loading message aside).
        QStringList said = f.huds->seen;
        said.removeAll(QStringLiteral("加载中"));
        QVERIFY2(said.isEmpty(), qPrintable(said.join('|')));

        // Refused: its info shows, still nothing to show.
        f.server->setJson(path, envelope(QJsonObject(), 1, 0, QStringLiteral("发现页维护中")));
        auto *reload = overlay->findChild<UIButton *>("reloadButton");
        QVERIFY(reload);
        f.tap(reload);
        // The reload tap sends a second request. A refused answer shows its message and still
        // leaves no model.
        QVERIFY(waitFor(*f.server, path, 2));
        QTRY_VERIFY(f.said("发现页维护中"));
        QVERIFY(!d->model());

        // Next appearance: a good answer builds the grid and removes the overlay.
        f.server->setJson(path, envelope(page(2, 1, 1)));
        // Pushing a controller over d and popping it makes d appear again, and that appearance
        // sends the third request.
        auto *other = f.push(new BXCustomViewController());
        Q_UNUSED(other);
        f.nav->popViewController(false);
        f.settle();
        QVERIFY(waitFor(*f.server, path, 3));
        QTRY_VERIFY(d->collectionView());
        QCOMPARE(d->collectionView()->numberOfItemsInSection(0), 2);
        QTRY_VERIFY(!d->view()->findChild<QWidget *>("httpErrorView") ||
                    !UI::isVisibleInTree(d->view()->findChild<QWidget *>("httpErrorView")));
        // Once good, appearances ask no more.
        f.push(new BXCustomViewController());
        f.nav->popViewController(false);
        f.settle();
        QVERIFY(settleSent());
        // After a good load, another appearance sends nothing, so the count stays at 3.
        QCOMPARE(f.server->requestCount(path), 3);
    }

    void emptyListsShowHeadersOnly()
    {
        // With empty lists and no "more" actions, all three sections still get a header with zero
        // items.
        f.server->setJson(path, envelope(page(0, 0, 0, false)));
        auto *d = open();
        QTRY_VERIFY(d->collectionView());
        for (int s = 0; s < 3; ++s) {
            QCOMPARE(d->collectionView()->numberOfItemsInSection(s), 0);
            QVERIFY(d->collectionView()->supplementaryView("header", s));
        }
    }
};

QTEST_MAIN(TestDiscovery)
#include "tst_discovery.moc"
