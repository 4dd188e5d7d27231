/*
 * QtTest cases that drive the special-topic screen (QVSpecialDetailsController) and the contribute
 * screen (QVSpecialContributeController) against SpecialFixture's loopback service. init calls
 * setUpSpecial, so each case begins with default world state. Cases change f.world, hold or
 * replace answers, then act through taps, table triggers or typing and check the widgets, the
 * requests the service recorded and the analytics events. cleanup puts back the share kit instance
 * and the body-size cap that some cases change, then tears down the fixture.
 */
#include "tests/special/SpecialFixture.h"

#include "Platform/Services/ShareKit.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Platform/Network/HttpClient.h"
#include "Source/Core/TakeMain/Controller/QVSpecialContributeController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialContributeCell.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/Widgets/BXBorderButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrlQuery>

namespace {
// Stands in as the share kit. It records the first platform of each post and passes a Success
// response for it to finish straight away.
class AnsweringKit : public ShareKit
{
public:
    QStringList posted;
    void postShare(const QStringList &platforms, const QString &, const QImage &, QObject *presenter,
                   Completion completion) override
    {
        posted << platforms.value(0);
        finish(presenter, std::move(completion), ShareKitResponse{ShareKit::Success, platforms.value(0), {}});
    }
};
}

// The special-topic screen: its pages, subscribe toggle, contributing an article and sharing.
class TestSpecialDetails : public QObject
{
    Q_OBJECT
    SpecialFixture f;
    const QString detailPath = QStringLiteral("/api.php/special/detail");

    // Sets the action and the optional id before pushing. The request count is read before the
    // push so that readAnswered looks only at this screen's first read.
    QVSpecialDetailsController *open(const BXActionPtr &action, const QJsonValue &id = QJsonValue())
    {
        auto *s = new QVSpecialDetailsController();
        s->setAction(action);
        // A null QJsonValue, the default, leaves base_id unset.
        if (!id.isNull())
            s->setBase_id(id);
        const int before = f.server->requestCount(detailPath);
        f.push(s);
        // A refused or failed first load never brings the detail: then its read is over.
        (void)waitUntil([&] { return s->detailsModel() != nullptr || readAnswered(*f.server, detailPath, before); });
        f.settle();
        return s;
    }
    void tapSubscribe(QVSpecialDetailsController *s) { f.tap(s->headerView()->subscribeBtn()); }

private Q_SLOTS:
    void init() { f.setUpSpecial(); }
    void cleanup()
    {
        // sharing installs a kit that lives on its stack, and the too-large case sets a 64-byte
        // cap. Both are undone here, with 0 as the cap that lets answers through again.
        ShareKit::setInstance(nullptr);
        HttpClient::setMaxBodyBytes(0);
        f.tearDown();
    }

    // First page with the header, next pages without an id, a refresh replacing rows and next page.
    void headerAndPaging()
    {
        // Id 7 goes in as base_id, and the first request has to carry it as "id".
        auto *s = open(f.detailAction(), 7);
        QCOMPARE(f.server->requests(detailPath).first().queryValue("id"), QString("7"));
        QVERIFY(SpecialFixture::showsText(s, "城市漫步"));
        // The header takes its counts from world: 5 articles and 12 subscribers.
        QCOMPARE(s->headerView()->articleLabel()->text(), QString("文章 5"));
        QCOMPARE(s->headerView()->subscribeLabel()->text(), QString("订阅 12"));
        QCOMPARE(s->headerView()->titleLabel()->text(), QString("关于城市的好文章"));
        // Expected height depends on screen width: on a 375-point screen, (375-60)*25/52+139 is
        // about 290.44.
        QCOMPARE(UI::frame(s->headerView()).height(), (UI::screenWidth() - 60) * 25.0 / 52.0 + 139);
        QCOMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        QCOMPARE(s->list().size(), 2);

        // Page 2 follows the next_page href, which has no id, so that request's id is empty.
        s->tableView()->launchLoadingMore();
        QVERIFY(f.waitFor(detailPath, 2));
        QTRY_COMPARE(SpecialFixture::rowCount(s->tableView()), 4);
        QCOMPARE(f.server->requests(detailPath).last().queryValue("page"), QString("2"));
        QCOMPARE(f.server->requests(detailPath).last().queryValue("id"), QString());
        // Page 3 brings the last row (5 in all) and has no next_page, so the table reaches its
        // end.
        s->tableView()->launchLoadingMore();
        QVERIFY(f.waitFor(detailPath, 3));
        QTRY_COMPARE(SpecialFixture::rowCount(s->tableView()), 5);
        QTRY_VERIFY(s->tableView()->reachedTheEnd());
        // At the end, loading more sends nothing and the count stays at 3.
        s->tableView()->launchLoadingMore();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(detailPath), 3);

        // The refresh comes after any page the end could have asked for: the fourth request is it.
        f.world->rows = 3;
        // A refresh asks for page 1 with id 7 again. With 3 rows it shows 2 rows and "文章 3", and
        // since 2<3 next_page comes back and the end is cleared.
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 4));
        QTRY_COMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        QCOMPARE(f.server->requests(detailPath).at(3).queryValue("id"), QString("7"));
        QCOMPARE(f.server->requestCount(detailPath), 4);
        QCOMPARE(s->headerView()->articleLabel()->text(), QString("文章 3"));
        QVERIFY(!s->tableView()->reachedTheEnd());
    }

    // Frames of the article row, measured once: picture and title widths on a 320-point screen,
    // no recommendation, picture or contributor, and the grey band closing every row.
    void rowFrames()
    {
        // Every expected number below is for a 320-point width; the size goes back to 375 at the
        // end.
        UI::setScreenSize(QSize(320, 568));
        // Row 1 is odd, so it has no contributor and no picture; its description is also cleared
        // here.
        QJsonObject bare = SpecialFixture::row(1);
        QJsonObject a = bare.value("article").toObject();
        a.insert("description", "");
        bare.insert("article", a);
        auto plain = QVSpecialDetailsItemFrameModel::make(QVSpecialDetailsItemModel::fromJson(bare));
        QVERIFY(plain->recommendLabel_Frame().isNull());
        QVERIFY(plain->picView_Frame().isNull());
        // Title at x 10 with width 300 leaves 10 points at each side of 320.
        QCOMPARE(plain->titleLabel_Frame().topLeft(), QPointF(10, 5));
        QCOMPARE(plain->titleLabel_Frame().width(), 300.0);
        QCOMPARE(plain->toQuivPageView_Frame().y(), plain->titleLabel_Frame().bottom() + 5.5);
        QVERIFY(plain->userNameBtn_Frame().isNull());
        QCOMPARE(plain->cellHeight(), plain->maginView_Frame().bottom());
        QCOMPARE(plain->maginView_Frame().height(), 10.0);

        // Row 2 is even, so it has a recommendation; a picture and a long contributor name are
        // added.
        QJsonObject pic = SpecialFixture::row(2);
        QJsonObject b = pic.value("article").toObject();
        b.insert("img_url", "http://pages.test/p.png");
        pic.insert("article", b);
        pic.insert("commit_user", QJsonObject{{"id", 1}, {"nickname", "一个很长很长的投稿人昵称"}});
        auto withPic = QVSpecialDetailsItemFrameModel::make(QVSpecialDetailsItemModel::fromJson(pic));
        // 203.333+106.667 = 310 puts the picture 10 points from the right edge, and the title's
        // 10+183.333 = 193.333 leaves 10 points before it.
        QVERIFY(qAbs(withPic->picView_Frame().x() - 203.333) < 0.01);
        QVERIFY(qAbs(withPic->picView_Frame().width() - 106.667) < 0.01);
        QVERIFY(qAbs(withPic->picView_Frame().height() - 83.333) < 0.01);
        QVERIFY(qAbs(withPic->titleLabel_Frame().width() - 183.333) < 0.01);
        QCOMPARE(withPic->titleLabel_Frame().y(), withPic->recommendLabel_Frame().bottom() + 5);
        // The label ends 10 points from the right edge and is 25.3 wide, and the name button ends
        // where the label starts.
        QVERIFY(qAbs(withPic->tuijianStrLabel_Frame().x() - (320 - 25.3 - 10)) < 0.01);
        QVERIFY(qAbs(withPic->userNameBtn_Frame().right() - withPic->tuijianStrLabel_Frame().x()) < 0.01);
        QVERIFY(withPic->userNameBtn_Frame().width() > 100);
        UI::setScreenSize(QSize(375, 667));
    }

    // Every opener's form reaches the service as one "id"; the opener's action stays as given.
    void openerForms_data()
    {
        // Ways of naming the special: base_id, JSON params, an id in the href query, or none at
        // all.
        QTest::addColumn<QString>("form");
        QTest::newRow("base_id") << "base_id";
        QTest::newRow("home params") << "params";
        QTest::newRow("search href") << "href";
        QTest::newRow("banner: no id") << "none";
    }
    void openerForms()
    {
        QFETCH(QString, form);
        // Only the "href" form puts id=42 in the action's URL.
        BXActionPtr a = f.detailAction(form == "href" ? "id=42" : QString());
        if (form == "params")
            a->setParams(R"({"id":"42"})");
        auto *s = open(a, form == "base_id" ? QJsonValue(42) : QJsonValue());
        // The screen keeps the same action pointer it was given.
        QCOMPARE(s->action(), a);
        const TestRequest r = f.server->requests(detailPath).first();
        QCOMPARE(r.queryValue("id"), form == "none" ? QString() : QString("42"));
        // Counts the "id" pairs, so an id given two ways that reached the service twice would
        // fail.
        int ids = 0;
        for (const auto &p : r.query)
            ids += p.first == "id";
        QCOMPARE(ids, form == "none" ? 0 : 1);
        QCOMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        // A refresh has to name the same id as the first load.
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 2));
        QCOMPARE(f.server->requests(detailPath).last().queryValue("id"), form == "none" ? QString() : QString("42"));
    }

    // No action: nothing is sent. No articles: the header and "暂无数据".
    void emptyStates()
    {
        // Pushed without open(): with no action there is no load to wait for.
        auto *none = new QVSpecialDetailsController();
        f.push(none);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(detailPath), 0);
        // With no action the table is already at its end.
        QVERIFY(none->tableView()->reachedTheEnd());
        f.nav->popViewController(false);
        f.settle();

        // No rows gives an empty list and no next_page, because 0<0 is false.
        f.world->rows = 0;
        auto *s = open(f.detailAction(), 7);
        QVERIFY(s->headerView());
        QTRY_VERIFY(SpecialFixture::showsText(s, "暂无数据"));
        QVERIFY(s->tableView()->reachedTheEnd());
        s->tableView()->launchLoadingMore();
        QVERIFY(settleSent());
        // Loading more at the end sends nothing, so only the first request was made.
        QCOMPARE(f.server->requestCount(detailPath), 1);
        // Articles arrive later: a refresh shows them (the second request, after any page the end asked for).
        f.world->rows = 2;
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 2));
        QCOMPARE(f.server->requests(detailPath).at(1).queryValue("id"), QString("7"));
        QTRY_COMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        QVERIFY(!SpecialFixture::showsText(s, "暂无数据"));
    }

    // A refused or lost first load shows the load-failed view with "重新载入", which loads the special.
    void failedFirstLoadOffersAReload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("server error") << "server error";
    }
    void failedFirstLoadOffersAReload()
    {
        QFETCH(QString, how);
        // "refused" answers with status 0 and an info text; "server error" answers the first
        // detail request with a 500 plain-text reply.
        if (how == "refused") {
            f.world->apiStatus = 0;
            f.world->info = "专题维护中";
        } else {
            f.server->failFirst(detailPath, 1, TestReply::raw("oops", "text/plain", 500));
        }
        // Pushed without open() so the failed state is waited for directly.
        auto *s = new QVSpecialDetailsController();
        s->setAction(f.detailAction());
        s->setBase_id(7);
        f.push(s);
        QVERIFY(f.waitFor(detailPath, 1));
        // The view with tag 2234 holds the reload button.
        QTRY_VERIFY(UI::viewWithTag(s->view(), 2234) && UI::viewWithTag(s->view(), 2234)->isVisibleTo(s->view()));
        auto *reload = UI::viewWithTag(s->view(), 2234)->findChild<UIButton *>("reloadButton");
        QVERIFY(reload && reload->isVisibleTo(s->view()));
        QCOMPARE(reload->currentTitle(), QString("重新载入"));
        // The refusal is lifted before the tap, and failFirst covered only one request, so the
        // reload succeeds in both cases.
        f.world->apiStatus = 1;
        f.tap(reload);
        QVERIFY(f.waitFor(detailPath, 2));
        QTRY_COMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        QVERIFY(SpecialFixture::showsText(s, "城市漫步"));
        QTRY_VERIFY(!UI::viewWithTag(s->view(), 2234) || !UI::viewWithTag(s->view(), 2234)->isVisibleTo(s->view()));
    }

    // A refused refresh or page keeps what is on screen and shows the info; failures their text.
    void refusalsKeepTheRows()
    {
        auto *s = open(f.detailAction(), 7);
        // The refusal is set after the first page is on screen.
        f.world->apiStatus = 0;
        f.world->info = "专题维护中";
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 2));
        QTRY_VERIFY(f.said("专题维护中"));
        QCOMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        // next_page from the first page is still kept, so loading more sends a third request,
        // which is refused as well.
        QVERIFY(s->detailsModel()->next_page());
        s->tableView()->launchLoadingMore();
        QVERIFY(f.waitFor(detailPath, 3));
        QVERIFY(settleSent());
        QCOMPARE(SpecialFixture::rowCount(s->tableView()), 2);
        // Neither refresh nor loading more is left running after a refusal.
        QVERIFY(!s->tableView()->isRefreshing());
        QVERIFY(!s->tableView()->isLoadingMore());
        // A 200 answer whose body is not JSON.
        f.server->setReply(detailPath, TestReply::raw("oops", "text/plain", 200));
        // Removes the HUDs left by the refusals before the next message.
        SpecialFixture::clearHuds();
        s->tableView()->launchRefreshing();
        QTRY_VERIFY(f.said("服务器数据异常"));
        QCOMPARE(SpecialFixture::rowCount(s->tableView()), 2);
    }

    // Signed out: the login gate. Signed in: subscribe, unsubscribe with the named parameter,
    // the count and the event, the button disabled while waiting, and a refresh drawing the same state.
    void subscribeAndUnsubscribe()
    {
        auto *s = open(f.detailAction(), 7);
        // Signed out, the tap shows a two-button alert. Index 0 dismisses it and nothing is sent.
        tapSubscribe(s);
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->buttonTitles(), (QStringList{"取消", "确定"}));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/special/subscribe"), 0);

        // Signs in before the second tap, so this time the tap sends the request.
        f.signIn(5);
        // The answer waits until the test lets it go.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/special/subscribe"); });
        tapSubscribe(s);
        // The button is disabled as soon as it is tapped, so the second tap sends nothing and the
        // count stays at 1.
        QVERIFY(!s->headerView()->subscribeBtn()->isEnabled());
        tapSubscribe(s);
        QVERIFY(f.waitFor("/api.php/special/subscribe", 1));
        const TestRequest r = f.server->requests("/api.php/special/subscribe").first();
        // The form holds only sid, taken from the action's "sid" params and the special's id 7.
        QCOMPARE(r.formValue("sid"), QString("7"));
        QCOMPARE(r.form.size(), 1);
        QTRY_COMPARE(f.server->heldCount(), 1);
        QVERIFY(!s->headerView()->subscribeBtn()->isEnabled());
        // The hold is cleared before the release so later answers are not held.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QTRY_VERIFY(s->headerView()->subscribeBtn()->isSelected());
        QCOMPARE(f.server->requestCount("/api.php/special/subscribe"), 1);
        QVERIFY(s->headerView()->subscribeBtn()->isEnabled());
        QCOMPARE(s->headerView()->subscribeBtn()->currentTitle(), QString("已订阅"));
        // 13 matches the subscribe handler's increment, and one special_subscribe event is logged.
        QCOMPARE(s->headerView()->subscribeLabel()->text(), QString("订阅 13"));
        QCOMPARE(f.events().count("special_subscribe"), 1);
        QTRY_VERIFY(f.said("订阅成功"));

        // The service now reports is_subscribed and 13, so the refresh draws the same state.
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 2));
        QVERIFY(settleSent());
        QVERIFY(s->headerView()->subscribeBtn()->isSelected());
        QCOMPARE(s->headerView()->subscribeLabel()->text(), QString("订阅 13"));

        // Tapping the selected button sends unsubscribe. No special_subscribe event is added, so
        // the count stays at 1.
        tapSubscribe(s);
        QVERIFY(f.waitFor("/api.php/special/unsubscribe", 1));
        QCOMPARE(f.server->requests("/api.php/special/unsubscribe").first().formValue("sid"), QString("7"));
        QTRY_VERIFY(!s->headerView()->subscribeBtn()->isSelected());
        QCOMPARE(s->headerView()->subscribeLabel()->text(), QString("订阅 12"));
        QCOMPARE(f.events().count("special_subscribe"), 1);
        QCOMPARE(s->headerView()->subscribeBtn()->borderColor(), QColor(0xFF, 0x46, 0x46));

        // A refusal leaves the button as it was.
        f.server->setJson("/api.php/special/subscribe", envelope(QJsonObject(), 1, 0, "订阅失败"));
        tapSubscribe(s);
        QTRY_VERIFY(f.said("订阅失败"));
        QVERIFY(!s->headerView()->subscribeBtn()->isSelected());
    }

    // Rows open the article, its magazine and the contributor.
    void rowsOpenTheirScreens()
    {
        auto *s = open(f.detailAction(), 7);
        // Row 0 is even, so it has contributor 700 named "投稿人0", article 900 and magazine "荟页0"
        // with id 2000.
        auto *cell = qobject_cast<QVSpecialDetailsItemCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QVERIFY(cell->userNameBtn()->isVisible());
        QCOMPARE(cell->userNameBtn()->currentTitle(), QString("投稿人0"));
        // Clicking the title opens the article and logs special_article.
        QTest::mouseClick(cell, Qt::LeftButton, {}, UI::frame(cell->titleLabel()).center().toPoint());
        f.settle();
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(article);
        QCOMPARE(article->params().value("id").toString(), QString("900"));
        QCOMPARE(article->magazineTitle(), QString("荟页0"));
        QVERIFY(f.events().contains("special_article"));
        f.nav->popViewController(false);
        f.settle();

        cell = qobject_cast<QVSpecialDetailsItemCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        f.tap(cell->toQuivPageView());
        f.settle();
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(f.top());
        QVERIFY(magazine);
        QCOMPARE(magazine->params().value("id").toString(), QString("2000"));
        f.nav->popViewController(false);
        f.settle();

        cell = qobject_cast<QVSpecialDetailsItemCell *>(s->tableView()->cellForRowAtIndexPath({0, 0}));
        f.tap(cell->userNameBtn());
        f.settle();
        auto *user = qobject_cast<BXFangKeMineViewController *>(f.top());
        QVERIFY(user);
        QCOMPARE(user->bxUser()->base_id().intValue(), 700);
        // The user's screen carries the user.home action that setUpSpecial put into the launch.
        QCOMPARE(user->m_action()->rel(), QString("user.home"));
        f.nav->popViewController(false);
        f.settle();
        // Row 1 has no contributor: no name.
        auto *second = qobject_cast<QVSpecialDetailsItemCell *>(s->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(second->userNameBtn()->isHidden());
        QVERIFY(second->tuijianStrLabel()->isHidden());
    }

    // Typing quickly with answers arriving out of order, choosing, unchoosing, confirming.
    void contributeAnArticle()
    {
        f.signIn(5);
        // Answers three articles with ids length*10+i, titled "keyword-i": "abc" gives 31, 32 and
        // 33, and "abcd" gives 41, 42 and 43.
        f.server->setHandler("/api.php/article/quick_search", [](const TestRequest &r) {
            const QString k = r.queryValue("keyword");
            QJsonArray list;
            for (int i = 1; i <= 3; ++i)
                list.append(QJsonObject{{"id", k.size() * 10 + i}, {"title", QString("%1-%2").arg(k).arg(i)}});
            return TestReply::json(envelope(QJsonObject{{"article_list", list}}));
        });
        auto *s = open(f.detailAction(), 7);
        // Contributing opens the screen with the page's article.quick_search action and logs
        // special_submit.
        f.tap(s->headerView()->contributeBtn());
        f.settle();
        auto *c = qobject_cast<QVSpecialContributeController *>(f.top());
        QVERIFY(c);
        QCOMPARE(c->m_action()->rel(), QString("article.quick_search"));
        QVERIFY(f.events().contains("special_submit"));
        QVERIFY(c->doneButton()->isHidden());

        // The shorter keyword answers last.
        f.server->holdAnswers([](const TestRequest &r) { return r.queryValue("keyword") == QLatin1String("ab"); });
        // The keyword grows one insert at a time and each change sends a request, so three
        // requests are expected.
        c->searchBar()->insert("a ");  // the space is dropped
        c->searchBar()->insert("b");
        c->searchBar()->insert("c");
        QVERIFY(f.waitFor("/api.php/article/quick_search", 3));
        const QList<TestRequest> sent = f.server->requests("/api.php/article/quick_search");
        // Three connections: the service may receive them in any order.
        QStringList keywords;
        for (const TestRequest &r : sent)
            keywords << r.queryValue("keyword");
        QVERIFY2(keywords.contains("ab") && keywords.contains("abc"), qPrintable(keywords.join('|')));
        QTRY_COMPARE(f.server->heldCount(), 1);
        // The list shows the "abc" answer while the "ab" answer is held.
        QTRY_VERIFY(c->model() && c->model()->article_list().first()->title() == QLatin1String("abc-1"));
        // Every answer in, the late one for the shorter keyword too.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QVERIFY(waitForAnswers("/api.php/article/quick_search"));
        QCOMPARE(SpecialFixture::rowCount(c->tableView()), 3);
        // The late "ab" answer does not replace the newer list.
        QCOMPARE(c->model()->article_list().first()->title(), QString("abc-1"));

        auto cellAt = [c](int row) {
            c->tableView()->layoutIfNeeded();
            return qobject_cast<QVSpecialContributeCell *>(c->tableView()->cellForRowAtIndexPath({0, row}));
        };
        // Only one row is chosen at a time. Choosing row 2 unmarks row 1, tapping the chosen row
        // unmarks it and hides the done button.
        QTest::mouseClick(cellAt(1), Qt::LeftButton);
        QVERIFY(cellAt(1)->isMarked());
        QVERIFY(!c->doneButton()->isHidden());
        QTest::mouseClick(cellAt(2), Qt::LeftButton);
        QVERIFY(!cellAt(1)->isMarked());
        QVERIFY(cellAt(2)->isMarked());
        QTest::mouseClick(cellAt(2), Qt::LeftButton);
        QVERIFY(!cellAt(2)->isMarked());
        QVERIFY(c->doneButton()->isHidden());
        QTest::mouseClick(cellAt(0), Qt::LeftButton);
        // Row 0 of the "abc" list is id 3*10+1 = 31.
        QCOMPARE(c->base_id().toInt(), 31);

        // A new list starts the choice over.
        c->searchBar()->insert("d");
        QVERIFY(f.waitFor("/api.php/article/quick_search", 4));
        QTRY_COMPARE(c->model()->article_list().first()->title(), QString("abcd-1"));
        QVERIFY(c->doneButton()->isHidden());
        QVERIFY(!cellAt(0)->isMarked());
        // Row 2 of "abcd" is id 43. Done goes back to the special and commits id 7 with article_id
        // 43.
        QTest::mouseClick(cellAt(2), Qt::LeftButton);
        f.tap(c->doneButton());
        f.settle();
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        QVERIFY(f.waitFor("/api.php/special/commit", 1));
        const TestRequest r = f.server->requests("/api.php/special/commit").first();
        QCOMPARE(r.formValue("id"), QString("7"));
        QCOMPARE(r.formValue("article_id"), QString("43"));
        QTRY_VERIFY(f.said("投稿成功"));
    }

    // Clearing the field empties the list; an empty answer shows the overlay; no action sends nothing.
    void contributeEdges()
    {
        // Every search is answered with an empty list.
        f.server->setJson("/api.php/article/quick_search", envelope(QJsonObject{{"article_list", QJsonArray()}}));
        auto *c = new QVSpecialContributeController();
        // The action is set directly, with no special screen behind.
        c->setM_action(BXAction::fromJson(f.act("article.quick_search", "GET")));
        f.push(c);
        // A keyword of spaces sends nothing, and the header label stays visible.
        c->searchBar()->insert("   ");
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/quick_search"), 0);
        QVERIFY(c->headerLabel()->isVisibleTo(c->view()));
        c->searchBar()->insert("x");
        QVERIFY(f.waitFor("/api.php/article/quick_search", 1));
        QTRY_VERIFY(SpecialFixture::showsText(c, "暂无数据"));
        // Clearing the field hides the header label and leaves zero rows.
        c->searchBar()->clear();
        QVERIFY(!c->headerLabel()->isVisibleTo(c->view()));
        QCOMPARE(SpecialFixture::rowCount(c->tableView()), 0);
        f.tap(f.find<UIButton>(c, "backBtn"));
        f.settle();
        QVERIFY(f.top() != c);

        // Without an action the screen says contributing is closed, and typing adds nothing to the
        // one request made earlier.
        auto *none = new QVSpecialContributeController();
        f.push(none);
        QVERIFY(SpecialFixture::showsText(none, "该专题暂不接受投稿"));
        none->searchBar()->insert("abc");
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/article/quick_search"), 1);
    }

    // A search answer refused as too large: the empty view says why below the field, which stays in
    // reach; the next keyword's rows take it away.
    void contributeTooLargeSaysSoInTheEmptyView()
    {
        // One row, titled with the keyword.
        f.server->setHandler("/api.php/article/quick_search", [](const TestRequest &r) {
            const QJsonArray list{QJsonObject{{"id", 1}, {"title", r.queryValue("keyword")}}};
            return TestReply::json(envelope(QJsonObject{{"article_list", list}}));
        });
        auto *c = new QVSpecialContributeController();
        c->setM_action(BXAction::fromJson(f.act("article.quick_search", "GET")));
        f.push(c);
        // A 64-byte cap, set after the push, turns the answer for "x" down as too large.
        HttpClient::setMaxBodyBytes(64);
        c->searchBar()->insert("x");
        QWidget *overlay = nullptr;
        QTRY_VERIFY((overlay = c->view()->findChild<QWidget *>("listNullView")));
        QCOMPARE(overlay->findChildren<QLabel *>().first()->text(), HttpClient::tooLargeText());
        QCOMPARE(SpecialFixture::rowCount(c->tableView()), 0);
        // The field's rect is mapped into the overlay parent's coordinates, and the overlay must
        // not cover it.
        const QRect field(c->searchBar()->mapTo(overlay->parentWidget(), QPoint()), c->searchBar()->size());
        QVERIFY(!overlay->geometry().intersects(field));
        // With the cap lifted, "y" brings one row and the overlay goes away.
        HttpClient::setMaxBodyBytes(0);
        c->searchBar()->insert("y");
        QTRY_COMPARE(SpecialFixture::rowCount(c->tableView()), 1);
        QTRY_VERIFY(!c->view()->findChild<QWidget *>("listNullView"));
    }

    // The return key asks nothing again and keeps the choice; a keyword of spaces drops
    // the answer still on its way.
    void contributeKeepsTheChoiceAndDropsStaleAnswers()
    {
        // Two rows per keyword, ids 1 and 2, titled "keyword-1" and "keyword-2".
        f.server->setHandler("/api.php/article/quick_search", [](const TestRequest &r) {
            const QString k = r.queryValue("keyword");
            const QJsonArray list{QJsonObject{{"id", 1}, {"title", k + "-1"}}, QJsonObject{{"id", 2}, {"title", k + "-2"}}};
            return TestReply::json(envelope(QJsonObject{{"article_list", list}}));
        });
        // The answer for "slow" comes after the next keyword.
        f.server->holdAnswers([](const TestRequest &r) { return r.queryValue("keyword") == QLatin1String("slow"); });
        auto *c = new QVSpecialContributeController();
        c->setM_action(BXAction::fromJson(f.act("article.quick_search", "GET")));
        f.push(c);
        c->searchBar()->setFocus();
        // Typing "ab" sends "a" and then "ab".
        QTest::keyClicks(c->searchBar(), "ab");
        QVERIFY(f.waitFor("/api.php/article/quick_search", 2));
        QTRY_VERIFY(c->model() && c->model()->article_list().first()->title() == "ab-1");
        c->tableView()->layoutIfNeeded();
        // Choosing row 1 gives id 2.
        QTest::mouseClick(c->tableView()->cellForRowAtIndexPath({0, 1}), Qt::LeftButton);
        QCOMPARE(c->base_id().toInt(), 2);
        // Return, a space and Return again: no new request, and the choice and done button are
        // kept.
        QTest::keyClick(c->searchBar(), Qt::Key_Return);
        QTest::keyClick(c->searchBar(), Qt::Key_Space);
        QTest::keyClick(c->searchBar(), Qt::Key_Return);
        // A request would start at once: none is on its way.
        QVERIFY(HttpClient::shared()->findChildren<HttpRequest *>().isEmpty());
        QCOMPARE(f.server->requestCount("/api.php/article/quick_search"), 2);
        QCOMPARE(c->base_id().toInt(), 2);
        QVERIFY(!c->doneButton()->isHidden());

        // "slow" replaces the text and its answer is held. Then spaces replace it, and only after
        // that is the answer released.
        c->searchBar()->selectAll();
        QTest::keyClicks(c->searchBar(), "slow");
        QTRY_COMPARE(f.server->heldCount(), 1);
        c->searchBar()->selectAll();
        QTest::keyClicks(c->searchBar(), "  ");
        f.server->holdAnswers({});
        f.server->releaseAllHeld();
        // The slow answer's handler has run once its request is gone from the client.
        QTRY_VERIFY(
            [] {
                for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
                    if (r->url().toString().contains("slow"))
                        return false;
                return true;
            }());
        // Lets queued work run before checking that the "slow" list was not shown.
        QCoreApplication::processEvents();
        QVERIFY(!c->model() || !c->model()->article_list().first()->title().startsWith("slow"));
    }

    // The share sheet slides up and down; targets share the special's record; the report
    // button asks first, and "确定" sends the report the answer offers (nothing without one).
    void sharing()
    {
        // Installed for this test only; cleanup sets the instance back to null.
        AnsweringKit kit;
        ShareKit::setInstance(&kit);
        auto *s = open(f.detailAction(), 7);
        QVERIFY(!s->isShareOpen());
        s->ShareButtonClicked();
        QVERIFY(s->isShareOpen());
        // The open sheet's bottom sits at the screen's bottom edge.
        QCOMPARE(UI::frame(s->shareView()).bottom(), UI::screenHeight());
        QVERIFY(f.find<QWidget>(s, "shareTargetScroll")->isVisibleTo(s->view()));
        QVERIFY(!f.find<QWidget>(s, "nothingToShare")->isVisibleTo(s->view()));
        QVERIFY(f.find<QWidget>(s, "jubaoBtn")->isVisibleTo(s->view()));
        // Tapping report closes the sheet and asks first. Index 0 is clicked here and again later,
        // and only a special.report action decides whether anything is sent.
        f.tap(f.find<UIButton>(s, "jubaoBtn"));
        QVERIFY(!s->isShareOpen());
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->title(), QString("确认举报"));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/special/report"), 0);

        s->ShareButtonClicked();
        QVERIFY(s->isShareOpen());
        // Tapping the background closes the sheet, which slides to below the screen.
        f.tap(s->bgView());
        QVERIFY(!s->isShareOpen());
        QCOMPARE(UI::frame(s->shareView()).top(), UI::screenHeight());

        s->ShareButtonClicked();
        // shareButton5 copies the share record's URL, and shareButton4 posts through the kit as
        // Email.
        f.tap(f.find<QPushButton>(s, "shareButton5"));
        QVERIFY(!s->isShareOpen());
        QTRY_VERIFY(f.said("复制成功"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://pages.test/s/7"));
        s->ShareButtonClicked();
        f.tap(f.find<QPushButton>(s, "shareButton4"));
        QTRY_VERIFY(f.said("分享成功"));
        QCOMPARE(kit.posted, QStringList{ShareKit::Email});

        // With a report action "确定" sends it.
        f.world->actions.append(f.act("special.report"));
        f.server->setJson("/api.php/special/report", envelope(QJsonObject(), 1, 1, "举报成功"));
        s->tableView()->launchRefreshing();
        QVERIFY(f.waitFor(detailPath, 2));
        QVERIFY(settleSent());
        s->ShareButtonClicked();
        QVERIFY(f.find<QWidget>(s, "jubaoBtn")->isVisibleTo(s->view()));
        f.tap(f.find<UIButton>(s, "jubaoBtn"));
        QTRY_VERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->title(), QString("确认举报"));
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(f.waitFor("/api.php/special/report", 1));
        QCOMPARE(f.server->requests("/api.php/special/report").first().formValue("id"), QString("7"));
        QTRY_VERIFY(f.said("举报成功"));

        // One whose answer is lost may have reached the team: never said to have failed.
        f.server->setReply("/api.php/special/report", TestReply::drop());
        s->ShareButtonClicked();
        f.tap(f.find<UIButton>(s, "jubaoBtn"));
        QTRY_VERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        QVERIFY(f.waitFor("/api.php/special/report", 2));
        QTRY_VERIFY(f.said("举报结果未知，我们可能已经收到"));
    }

    // A special without a share record says so where the targets would be; its report stays.
    void nothingToShare()
    {
        // The page comes without a share record.
        f.world->share = false;
        auto *s = open(f.detailAction(), 7);
        s->ShareButtonClicked();
        QVERIFY(s->isShareOpen());
        auto *nothing = f.find<QLabel>(s, "nothingToShare");
        QVERIFY(nothing && nothing->isVisibleTo(s->view()));
        QCOMPARE(nothing->text(), QString("暂无可分享的内容"));
        QVERIFY(!f.find<QWidget>(s, "shareTargetScroll")->isVisibleTo(s->view()));
        QVERIFY(f.find<QWidget>(s, "jubaoBtn")->isVisibleTo(s->view()));
    }
};

// Creates the application and runs every test slot of TestSpecialDetails.
QTEST_MAIN(TestSpecialDetails)
#include "tst_special_details.moc"
