/*
 * Tests the two subscription list controllers through their BXSubscribeListController base:
 * BXMyRecommendViewController for the user's own list and BXMySubscribeViewController for another
 * user's. init signs in as user 42, starts analytics logging, and serves both list paths from one
 * ListWorld. It has actions for the four toggles and special.detail. Tests change the world before
 * open() to shape pages and actions, or afterwards to affect later requests. Then they read rows
 * in section "1" and count requests per path.
 */
#include "tests/subscriptions/SubscriptionsFixture.h"

#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/TakeMain/Controller/BXMySubscribeViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/BXMySubscribeTableCell.h"
#include "tests/journeys/WaitingNotes.h"

#include <QJsonDocument>

// My subscriptions and another user's subscriptions: pages to the end, the four toggles with
// their refusals and failures, the own-magazine rule and what a row tap opens.
class TestSubscribeLists : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Shared with the handlers serveList registers, so edits reach the next request.
    std::shared_ptr<ListWorld> world;
    const QString myPath = QStringLiteral("/api.php/my/subscribe");
    const QString userPath = QStringLiteral("/api.php/user/subscribe");

    BXSubscribeListController *open(bool mine = true)
    {
        // mine picks BXMyRecommendViewController with my.subscribe; otherwise
        // BXMySubscribeViewController with user.subscribe.
        BXSubscribeListController *s = mine ? static_cast<BXSubscribeListController *>(new BXMyRecommendViewController())
                                            : new BXMySubscribeViewController();
        s->setM_action(BXAction::fromJson(subAction(*f.server, mine ? "my.subscribe" : "user.subscribe", "GET")));
        f.push(s);
        return s;
    }
    BXMySubscribeTableCell *row(BXSubscribeListController *s, int i) { return cellAt<BXMySubscribeTableCell>(s->tableView(), 0, i); }
    // Waits for the n-th request on path and for loading-more to end, so the new page is bound
    // before rows are counted.
    void loadMore(BXSubscribeListController *s, const QString &path, int n)
    {
        s->tableView()->launchLoadingMore();
        QVERIFY(waitFor(*f.server, path, n));
        QTRY_VERIFY(!s->tableView()->isLoadingMore());
    }
    // The analytics log holds one JSON object per line; this returns each event's id, or nothing
    // when the log cannot be opened.
    QStringList events() const
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Started here so that events() has a log to read.
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        f.signIn(42);
        world = std::make_shared<ListWorld>();
        for (const char *rel : {"magazine.subscribe", "magazine.unsubscribe", "special.subscribe", "special.unsubscribe"})
            world->actions.append(subAction(*f.server, rel));
        world->actions.append(subAction(*f.server, "special.detail", "GET"));
        // Three pages. Page 1 has 2 specials and 2 magazines (4 rows), page 2 adds 1+2 (7), and
        // page 3 adds 0+1 (8).
        world->specials = {QJsonArray{specialJson(1), specialJson(2)}, QJsonArray{specialJson(3)}, QJsonArray{}};
        world->magazines = {QJsonArray{magazineJson(11), magazineJson(12)}, QJsonArray{magazineJson(13), magazineJson(14)},
                            QJsonArray{magazineJson(15)}};
        // Both lists read the same world; the second call registers the toggle paths again with
        // it.
        serveList(*f.server, myPath, world);
        serveList(*f.server, userPath, world);
    }
    void cleanup()
    {
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    // Every page adds its special topics, then its magazines; the list ends with the last page.
    void myListPagesToItsEnd()
    {
        auto *s = open();
        QVERIFY(waitFor(*f.server, myPath, 1));
        // Page 1: specials 1 and 2, then magazines 11 and 12.
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 4);
        QVERIFY(hasLabel(s, "我的订阅"));
        QCOMPARE(row(s, 0)->titleLab_()->text(), QString("专题1"));
        QCOMPARE(row(s, 0)->kindLabel()->text(), QString("专题"));
        QCOMPARE(row(s, 2)->titleLab_()->text(), QString("荟页11"));
        QCOMPARE(row(s, 2)->kindLabel()->text(), QString("荟页"));
        // The second line of a magazine row shows its description.
        QCOMPARE(row(s, 2)->numberLab_()->text(), QString("简介11"));
        loadMore(s, myPath, 2);
        QCOMPARE(rowCount(s->tableView(), "1"), 7);
        QCOMPARE(row(s, 4)->titleLab_()->text(), QString("专题3"));
        QCOMPARE(row(s, 5)->titleLab_()->text(), QString("荟页13"));
        loadMore(s, myPath, 3);
        QCOMPARE(rowCount(s->tableView(), "1"), 8);
        // Page 3 has no next_page, so the table reports the end.
        QVERIFY(s->tableView()->reachedTheEnd());
        QVERIFY(!overlayShown(s, "listNullView"));
    }

    // A tap unsubscribes (the button turns to "订阅", disabled while the answer is out), the next subscribes again.
    void togglesBothWays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::newRow("special") << 0 << "special";
        QTest::newRow("magazine") << 2 << "magazine";
    }
    void togglesBothWays()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        auto *s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 4);
        BXMySubscribeTableCell *r = row(s, index);
        // Not selected means subscribed, titled "已订阅"; selected means "订阅".
        QVERIFY(!r->subscribeBtn_()->isSelected());
        QCOMPARE(r->subscribeBtn_()->currentTitle(), QString("已订阅"));
        const QString off = "/api.php/" + kind + "/unsubscribe";
        // The answer waits until the button was tried while off.
        f.server->holdAnswers([off](const TestRequest &r) { return r.path == off; });
        f.tap(r->subscribeBtn_());
        // The unsubscribe request is held on the server, so the row is waiting for its answer.
        QTRY_COMPARE(f.server->heldCount(), 1);
        QVERIFY(!row(s, index)->subscribeBtn_()->isEnabled());
        f.tap(row(s, index)->subscribeBtn_()); // disabled: no second request
        // New requests are no longer held, then the held one is answered.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QTRY_VERIFY(row(s, index)->subscribeBtn_()->isEnabled());
        QCOMPARE(f.server->requestCount(off), 1);
        // Row 0 is special 1 and row 2 is magazine 11.
        QCOMPARE(f.server->requests(off).first().formValue("id"), QString(kind == "special" ? "1" : "11"));
        QVERIFY(row(s, index)->subscribeBtn_()->isSelected());
        QCOMPARE(row(s, index)->subscribeBtn_()->currentTitle(), QString("订阅"));
        QVERIFY(f.huds->seen.contains("操作成功"));
        f.tap(row(s, index)->subscribeBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/" + kind + "/subscribe", 1));
        QTRY_VERIFY(!row(s, index)->subscribeBtn_()->isSelected());
        QCOMPARE(rowCount(s->tableView(), "1"), 4); // changed in place, not reloaded
        QCOMPARE(f.server->requestCount(myPath), 1);
    }

    // Refusals and failures show their text and change nothing; a toggle the list does not offer sends nothing.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 0 << "不能取消";
        QTest::newRow("server failure") << 1 << "系统维护";
        QTest::newRow("no good answer") << 2 << "";
        QTest::newRow("not offered") << 3 << "网络异常";
    }
    void refusalsAndFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        const QString off = QStringLiteral("/api.php/magazine/unsubscribe");
        // Mode 0: the world's toggle table answers api_status 0 with the refusal text.
        if (mode == 0)
            world->toggleAnswer[off] = qMakePair(0, QStringLiteral("不能取消"));
        // Mode 1 replaces the handler for this path, so the world's toggle table no longer answers
        // it.
        if (mode == 1)
            f.server->setJson(off, envelope(QJsonObject(), 0, 1, QStringLiteral("系统维护")));
        // Mode 2: an HTTP 500 with a plain-text body.
        if (mode == 2)
            f.server->setReply(off, TestReply::raw("oops", "text/plain", 500));
        // Mode 3 drops the unsubscribe action, so the list has no href for that toggle.
        if (mode == 3) {
            QJsonArray kept;
            for (const QJsonValue &a : world->actions)
                if (a.toObject().value("rel") != "magazine.unsubscribe")
                    kept.append(a);
            world->actions = kept;
        }
        auto *s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 4);
        // Only messages shown after the tap count from here.
        f.forgetHuds();
        // A write with no good answer may have been made: the reads that settle it wait here.
        if (mode == 2)
            f.server->holdAnswers([off](const TestRequest &r) { return r.path != off; });
        f.tap(row(s, 2)->subscribeBtn_());
        if (mode == 3) {
            QVERIFY(settleSent());
            QCOMPARE(f.server->requestCount(off), 0);
        } else if (mode == 2) {
            QVERIFY(waitUntil([&] { return readAnswered(*f.server, off); })); // the reads stay held
        } else {
            QVERIFY(waitFor(*f.server, off, 1));
        }
        if (mode == 2) {
            // Said on the row until the service says, not as a brief message.
            QTRY_COMPARE(WaitingNotes::ofRow(row(s, 2)), BXUnknownWrites::outcomeText("magazine.unsubscribe"));
            QVERIFY2(f.huds->seen.isEmpty(), qPrintable(f.huds->seen.join(',')));
            f.server->holdAnswers(nullptr);
            f.server->releaseAllHeld();
            QTRY_VERIFY(WaitingNotes::ofRow(row(s, 2)).isEmpty());
        } else {
            QTRY_VERIFY(!f.huds->seen.isEmpty());
        }
        // Mode 2 expects no text; every other mode needs its text among the messages.
        if (!shown.isEmpty())
            QVERIFY2(f.huds->seen.contains(shown), qPrintable(f.huds->seen.join(',')));
        QTRY_VERIFY(row(s, 2)->subscribeBtn_()->isEnabled());
        QVERIFY(!row(s, 2)->subscribeBtn_()->isSelected());
        // The row's model keeps is_subscribed 1 in every mode.
        QCOMPARE(PullingTable(s->tableView()).getDataAryInSectionTag("1")->at(2)->fieldNumber("is_subscribed").intValue(), 1);
    }

    // Signed out: the login gate, nothing sent. A state other than 0 or 1: nothing at all.
    void gateAndOddState()
    {
        // Magazine 11 gets is_subscribed 2, neither on nor off.
        world->magazines[0] = QJsonArray{magazineJson(11, 2), magazineJson(12)};
        auto *s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 4);
        f.tap(row(s, 2)->subscribeBtn_());
        QVERIFY(fireScheduled(0));
        QVERIFY(settleSent());
        // The odd state gives no alert and, as checked below, no request.
        QVERIFY(!UIAlertView::topAlert());
        // Signs out; row 3 is magazine 12.
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        f.tap(row(s, 3)->subscribeBtn_());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("您还没有登录，请先登录"));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/unsubscribe") + f.server->requestCount("/api.php/magazine/subscribe"), 0);
    }

    // An empty first page shows "暂无订阅"; special topics alone do not; a failed first load shows the error
    // overlay with the server's text, and a failed refresh after rows keeps them without an overlay.
    void emptyAndFailedLoads()
    {
        // One empty page, so the first load has nothing.
        world->specials = {QJsonArray{}};
        world->magazines = {QJsonArray{}};
        auto *s = open();
        QVERIFY(waitFor(*f.server, myPath, 1));
        QTRY_VERIFY(overlayShown(s, "listNullView"));
        QVERIFY(overlayText(s, "listNullView").contains("暂无订阅"));
        f.nav->popViewController(false);

        // One special and no magazines: its row shows, and "暂无订阅" does not.
        world->specials = {QJsonArray{specialJson(5)}};
        s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 1);
        QVERIFY(!overlayShown(s, "listNullView"));
        // setJson replaces the list handler, so later loads of myPath are refused with "服务繁忙".
        f.server->setJson(myPath, envelope(QJsonObject(), 0, 1, QStringLiteral("服务繁忙")));
        s->tableView()->launchRefreshing();
        // Third request: the first two were the two opens.
        QVERIFY(waitFor(*f.server, myPath, 3));
        QTRY_VERIFY(!s->tableView()->isRefreshing());
        QCOMPARE(rowCount(s->tableView(), "1"), 1);
        // The row already shown stays, and no error overlay appears.
        QVERIFY(!overlayShown(s, "httpErrorView"));
        f.nav->popViewController(false);

        s = open();
        // Fourth request; with no rows yet, the failure shows the error overlay.
        QVERIFY(waitFor(*f.server, myPath, 4));
        QTRY_VERIFY(overlayShown(s, "httpErrorView"));
        QVERIFY(overlayText(s, "httpErrorView").contains("服务繁忙"));
        f.nav->popViewController(false);

        // An answer refused as too large names that in the load-failed view; its reload loads again.
        world->specials = {QJsonArray{specialJson(6)}};
        world->magazines = {QJsonArray{magazineJson(16)}};
        // Registers the paged handler again in place of the one setJson set.
        serveList(*f.server, myPath, world);
        HttpClient::setMaxBodyBytes(64);
        s = open();
        QTRY_VERIFY(overlayShown(s, "httpErrorView"));
        QCOMPARE(overlayText(s, "httpErrorView"), HttpClient::tooLargeText());
        HttpClient::setMaxBodyBytes(0);
        QTest::mouseClick(s->view()->findChild<QWidget *>("reloadButton"), Qt::LeftButton);
        // One special plus one magazine give 2 rows.
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 2);
        QVERIFY(!overlayShown(s, "httpErrorView"));
    }

    // A magazine row opens the magazine, a special-topic row the topic with its id.
    void rowTapsOpen()
    {
        auto *s = open();
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 4);
        // Row 2 is magazine 11.
        f.tap(row(s, 2)->listclickBtn_());
        f.settle();
        auto *mag = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(mag);
        QCOMPARE(mag->params().value("id").toString(), QString("11"));
        f.nav->popToViewController(s, false);
        f.settle();
        // Row 1 is special 2; the topic gets the special.detail href with ?id=2.
        f.tap(row(s, 1)->listclickBtn_());
        f.settle();
        auto *topic = qobject_cast<QVSpecialDetailsController *>(f.top());
        QVERIFY(topic);
        QVERIFY(topic->action());
        QVERIFY(topic->action()->href().endsWith("/api.php/special/detail?id=2"));
    }

    // Another user's list: magazines only, no button on my own, one toggle marks every copy, an
    // empty later page only ends the list.
    void otherUsersList()
    {
        // Specials are served, but this list shows magazines only: 3 rows from 3 magazines.
        world->specials = {QJsonArray{specialJson(1)}, QJsonArray{}};
        // Magazine 12 belongs to user 42, the signed-in user, so its row has no button. Magazine
        // 11 appears twice.
        world->magazines = {QJsonArray{magazineJson(11, 0), magazineJson(12, 1, 42), magazineJson(11, 0)}, QJsonArray{}};
        auto *s = open(false);
        QTRY_COMPARE(rowCount(s->tableView(), "1"), 3);
        QVERIFY(hasLabel(s, "TA的订阅"));
        QVERIFY(row(s, 0)->subscribeBtn_()->isVisibleTo(row(s, 0)));
        QVERIFY(!row(s, 1)->subscribeBtn_()->isVisibleTo(row(s, 1)));
        QCOMPARE(row(s, 0)->kindLabel()->text(), QString("荟页"));
        f.tap(row(s, 0)->subscribeBtn_());
        QVERIFY(waitFor(*f.server, "/api.php/magazine/subscribe", 1));
        // Subscribing at row 0 also marks the copy at row 2.
        QTRY_VERIFY(!row(s, 2)->subscribeBtn_()->isSelected());
        QVERIFY(!row(s, 0)->subscribeBtn_()->isSelected());
        // A subscribe from another user's list logs an other_subscribe event.
        QVERIFY(events().contains("other_subscribe"));
        // Page 2 is empty: still 3 rows, and the list ends.
        loadMore(s, userPath, 2);
        QCOMPARE(rowCount(s->tableView(), "1"), 3);
        QVERIFY(s->tableView()->reachedTheEnd());
        QVERIFY(!overlayShown(s, "listNullView"));
    }
};

QTEST_MAIN(TestSubscribeLists)
#include "tst_subscribe_lists.moc"
