/*
 * Drives BXSpecialListController against a TestServer whose discovery list handler answers each
 * page with three rows for each list kind, plus the toggle actions and, while pages remain, a
 * next_page link. init resets the `pages`, `apiStatus` and `onlyKey` fields and reinstalls the
 * handlers. The handler reads those fields at request time, so a test can change them midway to
 * alter only later answers. `open` builds a controller for a view type, pushes it and waits for
 * its first read. `cellAt` lays out the table before taking a row's cell. The tests check each
 * kind's rows and paging, empty and refused lists, the reload view, toggles, user rows and row
 * navigation.
 */
#include "tests/special/SpecialFixture.h"

#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/Widgets/BXBorderButton.h"

// The list of special topics, users or magazines: its three kinds, paging, toggles and rows.
class TestSpecialLists : public QObject
{
    Q_OBJECT
    SpecialFixture f;
    // Serves both as the handler's route and as the key for counting requests in the tests.
    const QString listPath = QStringLiteral("/api.php/discovery/list");
    // Pages below this count get a next_page link. With 2, page 1 links to page 2 and page 2 has
    // none, so a list ends after six rows.
    int pages = 2;
    // Any value but 1 makes every list answer a refusal with that status and the message "列表维护中",
    // carrying no data.
    int apiStatus = 1;
    QString onlyKey; // answer only this list (empty: all three)

    // Types 0 and 1 map to the special and user lists; every other value maps to magazine_list.
    static QString keyOf(int viewType)
    {
        return viewType == 0 ? "special_list" : viewType == 1 ? "user_list" : "magazine_list";
    }
    void serveLists()
    {
        TestServer *s = f.server.get();
        // The lambda captures `this`, so `pages`, `apiStatus` and `onlyKey` are read when each
        // request arrives, not when the handler is installed.
        f.server->setHandler(listPath, [this, s](const TestRequest &r) {
            if (apiStatus != 1)
                return TestReply::json(envelope(QJsonObject(), 1, apiStatus, "列表维护中"));
            // A missing or non-numeric page gives 0 from toInt, which is clamped to 1. The first
            // read, whose query is empty, is therefore page 1.
            const int page = std::max(1, r.queryValue("page").toInt());
            QJsonObject data;
            for (int type = 0; type < 3; ++type) {
                if (!onlyKey.isEmpty() && onlyKey != keyOf(type))
                    continue;
                QJsonArray rows;
                for (int i = 0; i < 3; ++i) {
                    // Ids follow the page: page 1 gives 10, 11, 12 and page 2 gives 20, 21, 22.
                    // The tests rely on row 0 being id 10.
                    const int id = page * 10 + i;
                    QJsonObject o{{"id", id}};
                    // Row 1 of every kind is the subscribed or followed one. Among users, row 2
                    // alone has follower_status 1.
                    if (type == 0)
                        o = QJsonObject{{"id", id}, {"name", QString("专题%1").arg(id)}, {"describe", "描述"}, {"is_subscribed", i == 1 ? 1 : 0}};
                    else if (type == 1)
                        o = QJsonObject{{"id", id}, {"nickname", QString("用户%1").arg(id)}, {"following_status", i == 1 ? 1 : 0},
                                        {"follower_status", i == 2 ? 1 : 0}};
                    else
                        o = QJsonObject{{"id", id}, {"title", QString("荟页%1").arg(id)}, {"description", "简介"}, {"user_id", 5},
                                        {"is_subscribed", i == 1 ? 1 : 0}};
                    rows.append(o);
                }
                data.insert(keyOf(type), rows);
            }
            // The controller finds these actions by rel. The third argument names the form field
            // that carries the row's id, such as "sid" for specials.
            QJsonArray actions{f.act("special.detail", "GET"), f.act("special.subscribe", "POST", "sid"),
                               f.act("special.unsubscribe", "POST", "sid"), f.act("user.follow"), f.act("user.unfollow"),
                               f.act("magazine.subscribe", "POST", "mid"), f.act("magazine.unsubscribe", "POST", "mid")};
            data.insert("actions", actions);
            if (page < pages)
                data.insert("next_page", QJsonObject{{"rel", "next_page"}, {"method", "GET"},
                                                     {"href", s->url(QString("/api.php/discovery/list?page=%1").arg(page + 1))}});
            return TestReply::json(envelope(data));
        });
        // Every toggle endpoint answers success with "操作成功" until a test replaces one with
        // setJson.
        for (const char *p : {"/api.php/special/subscribe", "/api.php/special/unsubscribe", "/api.php/user/follow",
                              "/api.php/user/unfollow", "/api.php/magazine/subscribe", "/api.php/magazine/unsubscribe"})
            f.server->setJson(p, envelope(QJsonObject(), 1, 1, "操作成功"));
    }
    // With `withAction` false, the controller is pushed with no action, so it has nothing to read.
    BXSpecialListController *open(int viewType, bool withAction = true)
    {
        auto *l = new BXSpecialListController();
        l->setViewType(viewType);
        if (withAction)
            l->setAction(BXAction::fromJson(QJsonObject{{"rel", "discovery.special"}, {"method", "GET"}, {"href", f.server->url(listPath)}}));
        // The count is taken before the push, so only this controller's read counts as answered.
        const int before = f.server->requestCount(listPath);
        f.push(l);
        if (withAction) // none comes for a refused list: then its read is over
            (void)waitUntil([&] { return l->data() != nullptr || readAnswered(*f.server, listPath, before); });
        f.settle();
        return l;
    }
    QVSpecialListCell *cellAt(BXSpecialListController *l, int row)
    {
        // Layout first, so that rows not yet laid out still have a cell; the cast yields null if
        // no list cell is there.
        l->mainView()->layoutIfNeeded();
        return qobject_cast<QVSpecialListCell *>(l->mainView()->cellForRowAtIndexPath({0, row}));
    }

private Q_SLOTS:
    void init()
    {
        // The fixture is set up before serveLists, which installs its handlers on `f.server`.
        f.setUpSpecial();
        pages = 2;
        apiStatus = 1;
        onlyKey.clear();
        serveLists();
    }
    void cleanup() { f.tearDown(); }

    // Each kind: its title, its list of the answer, its buttons, and its pages.
    void kinds_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::newRow("special topics") << 0 << "专题" << "专题10" << "订阅";
        QTest::newRow("users") << 1 << "用户" << "用户10" << "关注";
        QTest::newRow("magazines") << 2 << "荟页" << "荟页10" << "订阅";
    }
    void kinds()
    {
        QFETCH(int, viewType);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, button);
        auto *l = open(viewType);
        // Exactly one read, with an empty query: the action's href was used as given for page 1.
        QCOMPARE(f.server->requestCount(listPath), 1);
        QVERIFY(f.server->requests(listPath).first().query.isEmpty());
        QVERIFY(SpecialFixture::showsText(l, title));
        QCOMPARE(SpecialFixture::rowCount(l->mainView()), 3);
        QCOMPARE(cellAt(l, 0)->specialLab_()->text(), name);
        QCOMPARE(cellAt(l, 0)->subscribeBtn_()->currentTitle(), button);
        QVERIFY(cellAt(l, 1)->subscribeBtn_()->isSelected());
        // Page 2 adds three rows to the three of page 1. Because `pages` is 2, its answer has no
        // next_page link and the table reaches its end.
        l->mainView()->launchLoadingMore();
        QVERIFY(f.waitFor(listPath, 2));
        QTRY_COMPARE(SpecialFixture::rowCount(l->mainView()), 6);
        QTRY_VERIFY(l->mainView()->reachedTheEnd());
        // Loading more at the end must send nothing, so the count stays at 2.
        l->mainView()->launchLoadingMore();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(listPath), 2);
        // The refresh comes after any page the end could have asked for: the third request is it.
        l->mainView()->launchRefreshing();
        QVERIFY(f.waitFor(listPath, 3));
        // The refresh asks for page 1 again, and its three rows replace all six.
        QTRY_COMPARE(SpecialFixture::rowCount(l->mainView()), 3);
        QVERIFY(f.server->requests(listPath).at(2).query.isEmpty());
        QCOMPARE(f.server->requestCount(listPath), 3);
    }

    // Only the list of the view type is shown; no action or a refused first page leaves it empty.
    void emptyAndRefused()
    {
        // The server answers only special_list, but view type 2 reads magazine_list, so the list
        // finds no rows.
        onlyKey = "special_list";
        auto *l = open(2);
        QTRY_VERIFY(SpecialFixture::showsText(l, "暂无数据"));
        QCOMPARE(SpecialFixture::rowCount(l->mainView()), 0);
        f.nav->popViewController(false);
        f.settle();

        // No action means no request: the count stays at the single read of the magazine list.
        auto *none = open(0, false);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(listPath), 1);
        QVERIFY(none->mainView()->reachedTheEnd());
        f.nav->popViewController(false);
        f.settle();

        onlyKey.clear();
        auto *ok = open(0);
        // Refusing only after page 1 has loaded affects just page 2. Rows stay at 3 and next_page
        // is kept for a retry.
        apiStatus = 0;
        ok->mainView()->launchLoadingMore();
        // Three reads: one from the magazine list, then this list's page 1 and its refused page 2.
        QVERIFY(f.waitFor(listPath, 3));
        QTRY_VERIFY(f.said("列表维护中"));
        QCOMPARE(SpecialFixture::rowCount(ok->mainView()), 3);
        QVERIFY(ok->data()->next_page());
    }

    // A first page that is refused or does not come shows the load-failed view under the
    // title, and its "重新载入" loads the list.
    void failedFirstPageOffersAReload_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        for (const char *how : {"refused", "server error"}) {
            // Each kind is crossed with both failures, giving six rows.
            QTest::newRow(qPrintable(QString("special topics, ") + how)) << 0 << QString(how) << "专题";
            QTest::newRow(qPrintable(QString("users, ") + how)) << 1 << QString(how) << "用户";
            QTest::newRow(qPrintable(QString("magazines, ") + how)) << 2 << QString(how) << "荟页";
        }
    }
    void failedFirstPageOffersAReload()
    {
        QFETCH(int, viewType);
        QFETCH(QString, how);
        QFETCH(QString, title);
        if (how == "refused")
            apiStatus = 0;
        else
            f.server->failFirst(listPath, 1, TestReply::raw("oops", "text/plain", 500));
        auto *l = new BXSpecialListController();
        l->setViewType(viewType);
        l->setAction(BXAction::fromJson(QJsonObject{{"rel", "discovery.special"}, {"method", "GET"}, {"href", f.server->url(listPath)}}));
        f.push(l);
        QVERIFY(f.waitFor(listPath, 1));
        // The load-failed view is found by its tag on the controller's view.
        QTRY_VERIFY(UI::viewWithTag(l->view(), 2234));
        QWidget *overlay = UI::viewWithTag(l->view(), 2234);
        QTRY_VERIFY(overlay->isVisibleTo(l->view()));
        auto *reload = overlay->findChild<UIButton *>("reloadButton");
        QVERIFY(reload && reload->isVisibleTo(l->view()));
        QCOMPARE(reload->currentTitle(), QString("重新载入"));
        QVERIFY(SpecialFixture::showsText(l, title));
        // The status is restored before the tap, so the reload gets the three rows.
        apiStatus = 1;
        f.tap(reload);
        QVERIFY(f.waitFor(listPath, 2));
        QTRY_COMPARE(SpecialFixture::rowCount(l->mainView()), 3);
        // Passes whether the overlay was removed or only hidden.
        QTRY_VERIFY(!UI::viewWithTag(l->view(), 2234) || !UI::viewWithTag(l->view(), 2234)->isVisibleTo(l->view()));
    }

    // Toggles ask for sign-in first, send the action's parameter, flip the row and its record,
    // and are disabled while waiting.
    void toggles_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("special") << 0 << "/api.php/special/subscribe" << "/api.php/special/unsubscribe" << "sid" << "is_subscribed";
        QTest::newRow("user") << 1 << "/api.php/user/follow" << "/api.php/user/unfollow" << "id" << "following_status";
        QTest::newRow("magazine") << 2 << "/api.php/magazine/subscribe" << "/api.php/magazine/unsubscribe" << "mid" << "is_subscribed";
    }
    void toggles()
    {
        QFETCH(int, viewType);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QFETCH(QString, key);
        QFETCH(QString, field);
        auto *l = open(viewType);
        f.tap(cellAt(l, 0)->subscribeBtn_());
        // While signed out, a tap raises an alert instead of a request. Dismissing it with button
        // 0 must send nothing.
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(on), 0);

        f.signIn(5);
        // The answer waits until the test lets it go.
        f.server->holdAnswers([on](const TestRequest &r) { return r.path == on; });
        f.tap(cellAt(l, 0)->subscribeBtn_());
        QVERIFY(!cellAt(l, 0)->subscribeBtn_()->isEnabled());
        // This second tap lands on a disabled button. The count of 1 checked after the release
        // shows it sent nothing.
        f.tap(cellAt(l, 0)->subscribeBtn_());
        QVERIFY(f.waitFor(on, 1));
        // Row 0's id, 10, is sent under the kind's form key.
        QCOMPARE(f.server->requests(on).first().formValue(key), QString("10"));
        QTRY_COMPARE(f.server->heldCount(), 1);
        QVERIFY(!cellAt(l, 0)->subscribeBtn_()->isEnabled());
        // The hold filter is cleared before the release, so later answers arrive at once.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QTRY_VERIFY(cellAt(l, 0)->subscribeBtn_()->isSelected());
        QCOMPARE(f.server->requestCount(on), 1);
        QVERIFY(cellAt(l, 0)->subscribeBtn_()->isEnabled());
        QCOMPARE(cellAt(l, 0)->model()->fieldNumber(field).intValue(), 1);
        QTRY_VERIFY(f.said("操作成功"));

        // Row 1 starts subscribed, so a tap sends the "off" path.
        f.tap(cellAt(l, 1)->subscribeBtn_());
        QVERIFY(f.waitFor(off, 1));
        QTRY_VERIFY(!cellAt(l, 1)->subscribeBtn_()->isSelected());
        QCOMPARE(cellAt(l, 1)->model()->fieldNumber(field).intValue(), 0);

        // A refusal keeps the button.
        f.server->setJson(on, envelope(QJsonObject(), 1, 0, "操作太频繁"));
        f.tap(cellAt(l, 1)->subscribeBtn_());
        QTRY_VERIFY(f.said("操作太频繁"));
        QVERIFY(!cellAt(l, 1)->subscribeBtn_()->isSelected());
        QVERIFY(f.events().isEmpty() || !f.events().contains("special_subscribe"));
    }

    // The signed-in user's own row has no button; a follower shows "相互关注" once followed.
    void userRows()
    {
        // Id 11 matches row 1 on page 1, which is the signed-in user's own row. Row 2 has
        // follower_status 1, so following it gives the mutual title.
        f.signIn(11);
        auto *l = open(1);
        QVERIFY(cellAt(l, 1)->subscribeBtn_()->isHidden());
        QCOMPARE(cellAt(l, 2)->subscribeBtn_()->currentTitle(), QString("关注"));
        f.tap(cellAt(l, 2)->subscribeBtn_());
        QTRY_VERIFY(cellAt(l, 2)->subscribeBtn_()->isSelected());
        QCOMPARE(cellAt(l, 2)->subscribeBtn_()->currentTitle(), QString("相互关注"));
    }

    // Rows open the special with its id, the user's home page or the magazine.
    void rowsOpenTheirScreens()
    {
        for (int type = 0; type < 3; ++type) {
            auto *l = open(type);
            // The click lands at a point inside row 0's cell.
            QTest::mouseClick(cellAt(l, 0), Qt::LeftButton, {}, QPoint(30, 30));
            f.settle();
            if (type == 0) {
                auto *s = qobject_cast<QVSpecialDetailsController *>(f.top());
                QVERIFY(s);
                QCOMPARE(s->action()->rel(), QString("special.detail"));
                QCOMPARE(s->base_id().toInt(), 10);
            } else if (type == 1) {
                auto *u = qobject_cast<BXFangKeMineViewController *>(f.top());
                QVERIFY(u);
                QCOMPARE(u->bxUser()->base_id().intValue(), 10);
            } else {
                auto *m = qobject_cast<BXMagazineCoverViewController *>(f.top());
                QVERIFY(m);
                QCOMPARE(m->params().value("id").toString(), QString("10"));
            }
            // Two pops: the first removes the opened screen, the second removes the list pushed by
            // `open`.
            f.nav->popViewController(false);
            f.settle();
            f.nav->popViewController(false);
            f.settle();
        }
    }
};

QTEST_MAIN(TestSpecialLists)
#include "tst_special_lists.moc"
