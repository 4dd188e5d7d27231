/*
 * Tests the message centre against the fixture's loopback server: choosing which of the two lists
 * loads first, paging recommendations to the end, the empty and too-large overlays, a very long
 * system list, opening what a message or recommendation points to, deleting system messages, and
 * the system row's layout. Helpers build action JSON whose href points back at the loopback
 * server, install handlers for the recommendation, system and delete paths, and open a
 * BXMessageViewController given the two home actions it loads from. init serves two pages of
 * recommendations and two system messages; single tests replace the system answer before opening
 * the screen. Row counts are read from the data arrays of section tags "2" (system) and "1"
 * (recommendations).
 */
#include "tests/accounts/AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include <QFontMetricsF>

#include "Source/Core/MineMain/Message/BXMessageCells.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UITableView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

// The message centre against the loopback service: the two lists with paging,
// opening what a message points to, and deleting system messages.
class TestMessages : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // Builds a GET action for rel whose href is the fixture server's path for it, with "?query"
    // appended only when query is not empty.
    QJsonObject act(const QString &rel, const QString &query = {}) const
    {
        return QJsonObject{{"rel", rel}, {"method", "GET"},
                           {"href", f.server->url(AccountsFixture::pathOf(rel) + (query.isEmpty() ? "" : "?" + query))}};
    }
    QList<BXActionPtr> homeActions() const
    {
        // Gives the screen the two actions it loads its lists from; these are the only home
        // actions it receives.
        return {BXAction::fromJson(act("my.user_recommend")), BXAction::fromJson(act("my.message_sys"))};
    }
    // Recommendations: `pages` pages of 3, the last without next_page.
    void serveRecommendations(int pages)
    {
        // A missing or zero page parameter reads as page 1. With pages = 2: page 1 gives ids 100
        // to 102 and a next_page for page 2, page 2 gives ids 200 to 202 and no next_page, and
        // page 3 or later gives an empty list.
        f.server->setHandler("/api.php/my/user_recommend", [this, pages](const TestRequest &r) {
            const int page = std::max(1, r.queryValue("page").toInt());
            QJsonArray list;
            for (int i = 0; i < 3; ++i)
                list.append(QJsonObject{{"create_time", "12-01 10:00"},
                                        {"user", AccountsFixture::user(10 + i)},
                                        {"article", QJsonObject{{"id", page * 100 + i}, {"title", "文章"},
                                                                {"url", "http://a/" + QString::number(i)},
                                                                {"magazine", QJsonObject{{"title", "城市观察"}}}}}});
            QJsonObject data{{"list", page > pages ? QJsonArray() : list}};
            if (page < pages)
                data.insert("next_page", act("my.user_recommend", "page=" + QString::number(page + 1)));
            return TestReply::json(envelope(data));
        });
    }
    // The action is added only when it is not empty, so message(id) produces a row that points
    // nowhere.
    QJsonObject message(int id, const QJsonObject &action = {}, const QString &content = "系统通知") const
    {
        QJsonObject m{{"id", id}, {"content", content}, {"create_time", "2026-12-01 09:30:00"}};
        if (!action.isEmpty())
            m.insert("action", action);
        return m;
    }
    // Every system answer carries the delete action the screen posts to; nextPage adds a link to
    // page 2.
    void serveSystem(const QJsonArray &messages, bool nextPage = false)
    {
        QJsonObject data{{"message_list", messages},
                         {"actions", QJsonObject{{"rel", "my.message_delete"}, {"method", "POST"},
                                                 {"href", f.server->url("/api.php/my/message_delete")}}}};
        if (nextPage)
            data.insert("next_page", act("my.message_sys", "page=2"));
        f.server->setJson("/api.php/my/message_sys", envelope(data));
    }
    BXMessageViewController *open(const QString &pageType)
    {
        // The page type and actions are set before the screen is pushed, so its first load already
        // sees them.
        auto *screen = new BXMessageViewController();
        screen->setPageType(pageType);
        screen->setActionArr(homeActions());
        f.push(screen);
        return screen;
    }
    // Returns -1 when the table has no data array under tag yet, which keeps "never loaded" apart
    // from an empty list.
    static int rows(UITableView *t, const QString &tag)
    {
        BXModelAryPtr a = PullingTable(t).getDataAryInSectionTag(tag);
        return a ? a->count() : -1;
    }
    // The overlay is looked up by tag, and it may be null when no overlay has been added.
    static QWidget *overlay(BXCustomViewController *s) { return UI::viewWithTag(s->view(), 1000); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        serveRecommendations(2);
        serveSystem({message(1), message(2)});
    }
    void cleanup() { f.tearDown(); }

    // Page type "1" opens on the system list; the other list loads when first chosen.
    void pageTypeChoosesTheFirstList_data()
    {
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<QString>("title");
        QTest::newRow("system first") << "1" << "消息中心";
        QTest::newRow("recommendations first") << "2" << "推荐";
    }
    void pageTypeChoosesTheFirstList()
    {
        QFETCH(QString, pageType);
        QFETCH(QString, title);
        auto *s = open(pageType);
        // Page type "1" loads the system list first; any other value, here "2", loads
        // recommendations first.
        const bool system = pageType == "1";
        const QString first = system ? "/api.php/my/message_sys" : "/api.php/my/user_recommend";
        const QString other = system ? "/api.php/my/user_recommend" : "/api.php/my/message_sys";
        QTRY_COMPARE(f.server->requestCount(first), 1);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(other), 0);
        QCOMPARE(s->systemSelected(), system);
        // The first list holds what its answer served: two system messages or three
        // recommendations.
        QTRY_COMPARE(rows(system ? s->systemTable() : s->recommendTable(), system ? "2" : "1"), system ? 2 : 3);
        // Choosing the other tab sends that list's first request only now.
        f.tap(f.find<UIButton>(s, system ? "myzhuanfa_btn_" : "mysystem_btn_"));
        QTRY_COMPARE(f.server->requestCount(other), 1);
        // Back to the first tab: its rows stay and nothing is sent.
        f.tap(f.find<UIButton>(s, system ? "mysystem_btn_" : "myzhuanfa_btn_"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(first), 1);
        QCOMPARE(s->systemSelected(), system);
        Q_UNUSED(title);
    }

    // Recommendations page on next_page; without one, a load-more sends nothing.
    void pagingToTheEnd()
    {
        auto *s = open("2");
        QTRY_COMPARE(rows(s->recommendTable(), "1"), 3);
        // A load-more follows the first page's next_page, so the request asks for page 2 and rows
        // grow from 3 to 6.
        s->recommendTable()->launchLoadingMore();
        QTRY_COMPARE(rows(s->recommendTable(), "1"), 6);
        QCOMPARE(f.server->requests("/api.php/my/user_recommend").last().queryValue("page"), QString("2"));
        QVERIFY(s->recommendTable()->reachedTheEnd());
        // The end flag is cleared by hand to show that a load-more with no next_page still sends
        // nothing and sets the flag again.
        s->recommendTable()->setReachedTheEnd(false);
        s->recommendTable()->launchLoadingMore();
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/my/user_recommend"), 2);
        QVERIFY(s->recommendTable()->reachedTheEnd());
        QVERIFY(!s->recommendTable()->isLoadingMore());
        // The refresh comes after any page the end could have asked for: the third request is it.
        s->recommendTable()->launchRefreshing();
        // The refresh is the third request and carries no page parameter, so the handler serves
        // page 1.
        QTRY_COMPARE(f.server->requestCount("/api.php/my/user_recommend"), 3);
        QVERIFY(settleSent());
        QCOMPARE(f.server->requests("/api.php/my/user_recommend").at(2).queryValue("page"), QString());
        QCOMPARE(f.server->requestCount("/api.php/my/user_recommend"), 3);
    }

    // An empty first page shows the overlay under the header; switching removes it.
    void emptyFirstPage()
    {
        serveSystem({});
        auto *s = open("1");
        QTRY_VERIFY(overlay(s));
        // The overlay's top must not lie above the header's bottom edge.
        QVERIFY(UI::frame(overlay(s)).y() >= UI::frame(f.find<QWidget>(s, "Headerview_")).bottom());
        f.tap(f.find<UIButton>(s, "myzhuanfa_btn_"));
        QTRY_VERIFY(!overlay(s) || !UI::isVisibleInTree(overlay(s)));
    }

    // A system list of 100,000 messages: rows only for what a page shows, and the back item
    // takes the screen away.
    void hugeSystemListStaysBounded()
    {
        QJsonArray messages;
        // 100,000 messages in one answer; the screen must create rows only for one page's worth,
        // checked as between 20 and 200.
        for (int i = 0; i < 100000; ++i)
            messages.append(message(i + 1, {}, QStringLiteral("通知%1").arg(i)));
        serveSystem(messages);
        auto *s = open("1");
        QTRY_VERIFY(rows(s->systemTable(), "2") > 0);
        const int shown = rows(s->systemTable(), "2");
        QVERIFY2(shown >= 20 && shown <= 200, qPrintable(QString::number(shown)));
        // The back item pops the screen, which leaves only the fixture's root on the stack.
        f.tap(f.find<UIButton>(s, "leftNavButton"));
        QTRY_COMPARE(f.nav->viewControllers().size(), 1);
    }

    // A first page refused as too large: the shown list's empty view says why.
    void tooLargeAnswerSaysSoInTheEmptyView()
    {
        // Caps the response body at 64 bytes, so the first system answer is refused and the empty
        // view must show HttpClient's too-large text.
        HttpClient::setMaxBodyBytes(64);
        auto *s = open("1");
        QTRY_VERIFY(overlay(s) && UI::isVisibleInTree(overlay(s)));
        const QList<QLabel *> labels = overlay(s)->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first()->text(), HttpClient::tooLargeText());
        HttpClient::setMaxBodyBytes(0);
    }

    // A tap opens what the message points to.
    void openingAMessage_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("opens");
        QTest::newRow("user home") << "user.home" << "BXFangKeMineViewController";
        QTest::newRow("article") << "article.detail" << "BXWenZhangInfoViewController";
        QTest::newRow("activity page") << "redirect.url" << "COActivityCenterController";
        QTest::newRow("magazine") << "magazine.detail" << "BXMagazineCoverViewController";
        QTest::newRow("other rel") << "my.home" << "BXMessageViewController";
        QTest::newRow("no action") << "" << "BXMessageViewController";
    }
    void openingAMessage()
    {
        QFETCH(QString, rel);
        QFETCH(QString, opens);
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        // Adds a launch user.home action pointing to /launch/user/home; the user.home case expects
        // the opened screen to use this href and the sender's id, 77.
        lunch->setActions(lunch->actions() << BXAction::fromJson(QJsonObject{
                              {"rel", "user.home"}, {"method", "GET"}, {"href", f.server->url("/launch/user/home")}}));
        // An empty rel leaves the message without an action; it and an unhandled rel such as
        // my.home keep the message screen on top.
        QJsonObject m = message(5, rel.isEmpty() ? QJsonObject() : act(rel, "id=9"));
        m.insert("send_user", AccountsFixture::user(77));
        serveSystem({m});
        auto *s = open("1");
        QTRY_COMPARE(rows(s->systemTable(), "2"), 1);
        s->systemTable()->selectRow(IndexPath{0, 0});
        f.settle();
        QCOMPARE(QString(f.top()->metaObject()->className()), opens);
        auto *screen = qobject_cast<BXCustomViewController *>(f.top());
        if (rel == "user.home") {
            QCOMPARE(screen->m_action()->href(), f.server->url("/launch/user/home"));
            QCOMPARE(qobject_cast<BXFangKeMineViewController *>(screen)->bxUser()->base_id().intValue(), 77);
        } else if (opens != "BXMessageViewController") {
            QCOMPARE(screen->m_action()->rel(), rel);
        }
    }

    // A recommendation opens its article with id, magazine title and address.
    void openingARecommendation()
    {
        auto *s = open("2");
        QTRY_COMPARE(rows(s->recommendTable(), "1"), 3);
        // Selects the second recommendation of page 1, so i = 1 gives id 1*100+1 = 101 and an
        // address ending "/1".
        s->recommendTable()->selectRow(IndexPath{0, 1});
        f.settle();
        auto *detail = qobject_cast<BXWenZhangInfoViewController *>(f.top());
        QVERIFY(detail);
        QCOMPARE(detail->params().value("id").toString(), QString("101"));
        QCOMPARE(detail->magazineTitle(), QString("城市观察"));
        QCOMPARE(detail->url(), QString("http://a/1"));
    }

    // Deleting removes the message by its id when the answer comes; the last one leaves the
    // overlay; a refusal keeps the row and shows its text.
    void deleting_data()
    {
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<int>("left");
        // apiStatus 1 accepts the delete and leaves one of the two rows; 0 refuses it and keeps
        // both, showing the refusal text.
        QTest::newRow("accepted") << 1 << 1;
        QTest::newRow("refused") << 0 << 2;
    }
    void deleting()
    {
        QFETCH(int, apiStatus);
        QFETCH(int, left);
        f.server->setJson("/api.php/my/message_delete", envelope({}, 1, apiStatus, apiStatus == 1 ? "已删除" : "不能删除"));
        auto *s = open("1");
        QTRY_COMPARE(rows(s->systemTable(), "2"), 2);
        auto *cell = s->systemTable()->findChild<BXMessageSysTableCell *>();
        QVERIFY(cell);
        // The delete request must carry this cell's message id.
        const int id = std::dynamic_pointer_cast<BXMessageContent>(cell->model_source())->base_id().intValue();
        cell->openMenu();
        f.tap(cell->deleteButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/my/message_delete"), 1);
        QCOMPARE(f.server->requests("/api.php/my/message_delete").first().formValue("id"), QString::number(id));
        QTRY_VERIFY(f.said(apiStatus == 1 ? "已删除" : "不能删除"));
        QCOMPARE(rows(s->systemTable(), "2"), left);
        if (apiStatus == 1) {
            cell = s->systemTable()->findChild<BXMessageSysTableCell *>();
            // The remaining row is deleted by calling deleteMessage with id 2 on the screen; once
            // the list is empty the overlay comes back.
            s->deleteMessage(2, BXAction::fromJson(QJsonObject{{"rel", "my.message_delete"}, {"method", "POST"},
                                                                {"href", f.server->url("/api.php/my/message_delete")}}));
            QTRY_COMPARE(rows(s->systemTable(), "2"), 0);
            QTRY_VERIFY(overlay(s));
        }
    }

    // Row heights by the text's lines, times cut to "MM-DD HH:MM", no head without a sender.
    void systemRow_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("shown");
        // One line gives exactly 70; thirty wide characters wrap, so only a lower bound of 81 is
        // checked; a full timestamp shortens to month-day and hour-minute, while a short or
        // unreadable time gives an empty string.
        QTest::newRow("one line") << "你好" << "2026-12-01 09:30:00" << 70.0 << "12-01 09:30";
        QTest::newRow("two lines") << QString(30, QChar(u'长')) << "2026-12-01 09:30:00" << 81.0 << "12-01 09:30";
        QTest::newRow("short time") << "你好" << "2026-12" << 70.0 << "";
        QTest::newRow("unreadable") << "你好" << "昨天下午三点钟左右吧" << 70.0 << "";
    }
    void systemRow()
    {
        QFETCH(QString, content);
        QFETCH(QString, time);
        QFETCH(double, height);
        QFETCH(QString, shown);
        auto m = BXMessageContent::fromJson(QJsonObject{{"content", content}, {"create_time", time}});
        if (height > 70) // more lines: at least this tall, as tall as the text needs (see below)
            QVERIFY(BXMessageSysTableCell::heightWithModel(m) >= height);
        else
            QCOMPARE(BXMessageSysTableCell::heightWithModel(m), height);
        QCOMPARE(BXMessageSysTableCell::shortTime(time), shown);
        BXMessageSysTableCell cell(UITableViewCell::Style::Default, "c");
        cell.setModel_source(m);
        // Without a sender the head image is hidden and the text starts at x = 10.
        QVERIFY(cell.findChild<QWidget *>("headImg_")->isHidden());
        QCOMPARE(UI::frame(cell.findChild<QWidget *>("contentLab_")).x(), 10.0);
    }

    // A row is as tall as its text at the label's own width, on a narrow and a wide screen,
    // with and without the sender's picture; the time sits under the text.
    void systemRowFitsItsText_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("sender");
        for (const QSize size : {QSize(320, 480), QSize(375, 667)})
            for (const bool sender : {false, true})
                QTest::newRow(qPrintable(QString("%1 wide%2").arg(size.width()).arg(sender ? ", sender" : "")))
                    << size << sender;
    }
    void systemRowFitsItsText()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, sender);
        const QSize before = UI::screenSize();
        // The screen size is global, so it is restored at the end of the test.
        UI::setScreenSize(screen);
        for (int chars : {4, 40, 60, 200}) {
            QJsonObject o{{"content", QString(chars, QChar(u'长'))}, {"create_time", "2026-12-01 09:30:00"}};
            if (sender)
                o.insert("send_user", AccountsFixture::user(3));
            auto m = BXMessageContent::fromJson(o);
            BXMessageSysTableCell cell(UITableViewCell::Style::Default, "c");
            cell.setModel_source(m);
            auto *label = cell.findChild<UILabel *>("contentLab_");
            const QRectF lf = UI::frame(label);
            const QFontMetricsF fm(label->font());
            // The height the text needs when wrapped at the label's own width; the label may fall
            // short of it by at most 0.5.
            const double needed = fm.boundingRect(QRectF(0, 0, lf.width(), 10000), Qt::TextWordWrap, label->text()).height();
            QVERIFY2(lf.height() >= needed - 0.5, qPrintable(QString("%1 chars: %2 < %3").arg(chars).arg(lf.height()).arg(needed)));
            QVERIFY(UI::frame(cell.findChild<QWidget *>("timeLab_")).top() >= lf.bottom());
            // The card must fit inside the height heightWithModel reports for the row.
            QVERIFY(UI::frame(cell.findChild<QWidget *>("MainView_")).bottom()
                    <= BXMessageSysTableCell::heightWithModel(m) + 0.5);
        }
        UI::setScreenSize(before);
    }

    // A swiped message moves aside by the button's width: its text stays in view beside "删除".
    void swipedMessageKeepsItsText()
    {
        auto *s = open("1");
        QTRY_COMPARE(rows(s->systemTable(), "2"), 2);
        auto *cell = s->systemTable()->findChild<BXMessageSysTableCell *>();
        QVERIFY(cell);
        cell->openMenu();
        const double W = UI::screenWidth();
        // The opened delete button ends at the screen's right edge and starts inside the screen.
        QTRY_COMPARE(UI::frame(cell->deleteButton()).right(), W);
        QTRY_VERIFY(UI::frame(cell->deleteButton()).left() < W);
        const QRectF card = UI::frame(cell->findChild<QWidget *>("MainView_"));
        const QRectF text = UI::frame(cell->findChild<QWidget *>("contentLab_")).translated(card.topLeft());
        // The card ends where the button begins, and its text still reaches past half the screen's
        // width.
        QVERIFY(card.right() <= UI::frame(cell->deleteButton()).left() + 0.5);
        QVERIFY2(text.right() > W / 2, qPrintable(QString::number(text.right())));
        QVERIFY(cell->findChild<QWidget *>("contentLab_")->isVisible());
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
