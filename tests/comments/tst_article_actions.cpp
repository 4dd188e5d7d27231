/*
 * Drives the article detail screen against the fixture's loopback server. For each action it
 * checks which API path is hit with which form values, which brief messages and alerts appear, and
 * which analytics events land in the client's log. Each test builds a detail record with `detail`,
 * serves it through `open`, then scripts each action's reply with `reply`, which maps a rel to a
 * path by turning dots into slashes. `count` and `last` read the server's record through the same
 * mapping. `init` resets the fixture, the scheduler's time scale and analytics before each test,
 * and `cleanup` dismisses every alert left up before tearing the fixture down.
 */
#include "tests/article/ArticleFixture.h"

#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXCommitSpecialCell.h"
#include "Source/Core/TakeMain/Controller/BXLabelViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>

// The article screen's actions against the loopback service: what each sends, what the
// user sees after it, the login gate for signed-out users, and the contribution sheet.
class ArticleActionsTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;

    // Builds the detail payload the screen parses. It holds one action per rel: GET for rels
    // starting with "article.comments", POST otherwise. Both the article's user and the top-level
    // user take `ownerId`, and the magazine's subscription flag takes `subscribed`. Tests remove
    // keys or pass fewer rels to reach the screen's missing-data paths.
    QJsonObject detail(const QStringList &rels, int ownerId = 30, int subscribed = 0) const
    {
        QJsonArray actions;
        for (const QString &rel : rels)
            actions.append(f.action(rel, rel.startsWith("article.comments") ? "GET" : "POST"));
        // Article id 7 is what each request's `id` form value is checked against later, and
        // magazine id 20 is what a subscribe must send.
        return QJsonObject{{"article", QJsonObject{{"id", 7}, {"is_like", 0}, {"is_recommend", 0},
                                                   {"user", QJsonObject{{"id", ownerId}, {"nickname", "林小满"}}}}},
                           {"magazine", QJsonObject{{"id", 20}, {"title", "生活家"}, {"is_subscribed", subscribed}}},
                           {"user", QJsonObject{{"id", ownerId}, {"nickname", "林小满"}}},
                           {"label", QJsonArray{QJsonObject{{"id", 40}, {"name", "生活"}}}},
                           {"share", QJsonObject{{"title", "慢生活"}, {"desc", "菜市场"}, {"url", "http://example.com/a/7"}}},
                           {"actions", actions}};
    }
    // Every rel the screen's buttons use, so a refusal seen with this list cannot come from a
    // missing action. `collectEdges` passes only "article.comments" to reach that missing-action
    // path.
    static QStringList allRels()
    {
        return {"article.comments", "article.comment_add", "article.like", "article.unlike", "article.share",
                "article.report", "article.recommend", "magazine.user_magazine_list", "article.add_to_magazine",
                "magazine.subscribe", "special.allow_commit_list", "special.commit", "article.label_article"};
    }
    // Serves `d` wrapped by `envelope` as the detail reply, pushes a fresh screen asking for id
    // "7" and waits for the parsed model. A timeout only warns, so the caller's later checks are
    // what fail. `settle` then runs the screen's follow-up work before the test taps anything.
    BXWenZhangInfoViewController *open(const QJsonObject &d)
    {
        f.server->setJson("/api.php/article/detail", envelope(d));
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        f.push(s);
        if (!waitUntil([s] { return s->bxArticleDetailModel() != nullptr; }))
            qWarning() << "no detail";
        f.settle();
        return s;
    }
    // Stores an account with id 1001 as the signed-in user; `collectAndSubscribe` passes the same
    // id as owner to stand for the user's own article. A failing QVERIFY here returns from this
    // helper only, though the test is still marked failed.
    static void signIn(int id = 1001)
    {
        QVERIFY(BXCDataHelper::sharedInstance()->saveCopyAccountInfo(QJsonObject{{"id", id}, {"username", "u"}, {"nickname", "我"}}));
    }
    // Sets the reply for one action: "article.like" becomes "/api.php/article/like". `envelope`
    // gets a fixed 1, then `apiStatus` and `info`, so status 0 with a text is a refusal whose text
    // the screen shows. `delayMs` holds the reply back, which lets tests see a button disabled
    // while its request is out.
    void reply(const QString &rel, int apiStatus, const QString &info, const QJsonObject &data = {}, int delayMs = 0)
    {
        // The copy of `rel` is needed because `replace` changes a QString in place and `rel` is
        // const.
        f.server->setReply("/api.php/" + QString(rel).replace('.', '/'),
                           TestReply::json(envelope(data, 1, apiStatus, info)).delayed(delayMs));
    }
    int count(const QString &rel) const { return f.server->requestCount("/api.php/" + QString(rel).replace('.', '/')); }
    // Assumes at least one request was recorded for the rel, since `last` on an empty QList is
    // undefined.
    TestRequest last(const QString &rel) const { return f.server->requests("/api.php/" + QString(rel).replace('.', '/')).last(); }
    static UIAlertView *alert(const QString &name)
    {
        // Returns the top alert only when its object name matches, so a check for one alert fails
        // while another alert covers it.
        UIAlertView *a = UIAlertView::topAlert();
        return a && a->objectName() == name ? a : nullptr;
    }
    static QStringList events()
    {
        // Reads the analytics log line by line and keeps the `id` of each JSON line whose `type`
        // is "event". A log that cannot be opened gives an empty list, and the empty piece after
        // the last newline is skipped.
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }
    // Finds a named child of the screen through the fixture, typed as `W`, which defaults to plain
    // QWidget.
    template<class W = QWidget> W *w(BXWenZhangInfoViewController *s, const QString &name) { return f.find<W>(s, name); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        Scheduler::instance().setTimeScale(1); // brief messages stay long enough to be read
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        // The Escape and Return tests need an active window for their key clicks, so setup fails
        // here rather than in a later key check.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    }
    void cleanup()
    {
        // Dismisses with button 0 until no alert is left, so an alert a test left open cannot sit
        // over the next test's screen.
        while (UIAlertView::topAlert())
            UIAlertView::topAlert()->dismissWithClickedButtonIndex(0);
        f.tearDown();
    }

    // Signed out: the forward button, collect and the comment box ask for a login and send nothing.
    void signedOutMeetsTheLoginGate_data()
    {
        QTest::addColumn<QString>("button");
        // Each row names the object name of one button that is tapped while signed out.
        QTest::newRow("forward") << "Nav_zhuanfa_btn_";
        QTest::newRow("collect") << "Nav_shouru_btn_";
        QTest::newRow("comment") << "btnComment_";
    }
    void signedOutMeetsTheLoginGate()
    {
        QFETCH(QString, button);
        // No `signIn` here, so the screen is signed out, and the full action list means only the
        // login gate can stop the request.
        auto *s = open(detail(allRels()));
        // Total requests before the tap; equality afterwards shows the gate sent nothing on any
        // path.
        const int before = f.server->requestCount();
        f.tap(w<UIButton>(s, button));
        QTRY_VERIFY(alert("loginGate"));
        QCOMPARE(alert("loginGate")->buttonTitles(), (QStringList{"取消", "确定"}));
        QVERIFY(!w(s, "commentBarView_")->isVisible());
        // The forward popup may never have been created, hence the null check before its
        // visibility.
        QVERIFY(!s->recommendView() || !s->recommendView()->isVisible());
        QCOMPARE(f.server->requestCount(), before);
    }

    // Like works signed out too; the button shows the state and offers the opposite.
    void likeAndUnlike()
    {
        auto *s = open(detail(allRels()));
        // The like reply is held back 300 ms so the second tap lands while the first request is
        // still out.
        reply("article.like", 1, "已喜欢", {}, 300);
        auto *like = w<UIButton>(s, "Nav_like_btn_");
        f.tap(like);
        QVERIFY(!like->isEnabled()); // no second request while the first is out
        // This tap must be ignored; the request count of 1 below proves it.
        f.tap(like);
        QTRY_COMPARE(s->bxArticleDetailModel()->article()->is_like().intValue(), 1);
        QVERIFY(like->isEnabled());
        QCOMPARE(count("article.like"), 1);
        QCOMPARE(last("article.like").formValue("id"), QString("7"));
        QTRY_VERIFY(f.said("已喜欢"));
        // Refused: the info shows and the state stays.
        reply("article.unlike", 0, "操作太频繁");
        // With the like state at 1, the same button now sends unlike.
        f.tap(like);
        QTRY_COMPARE(count("article.unlike"), 1);
        QTRY_VERIFY(f.said("操作太频繁"));
        // The refused unlike leaves the model's like state at 1.
        QCOMPARE(s->bxArticleDetailModel()->article()->is_like().intValue(), 1);
        // A success with an empty info flips the state back to 0 on the next tap.
        reply("article.unlike", 1, "");
        f.tap(like);
        QTRY_COMPARE(s->bxArticleDetailModel()->article()->is_like().intValue(), 0);
    }

    // The comment box rides on the keyboard; an empty text is refused without a request.
    void commentBoxWithTheKeyboard()
    {
        // Signed in, so the comment button opens the box instead of the login gate.
        signIn();
        auto *s = open(detail(allRels()));
        reply("article.comment_add", 1, "评论成功");
        f.tap(w<UIButton>(s, "btnComment_"));
        auto *text = w<UITextView>(s, "textViewComment_");
        QTRY_VERIFY(text->hasFocus());
        QWidget *bar = w(s, "commentBarView_");
        QTRY_VERIFY(bar->isVisible());
        // The bar's bottom edge sits exactly on the keyboard's top.
        QCOMPARE(UI::frame(bar).bottom(), UI::screenHeight() - UIKeyboard::height());
        QVERIFY(w(s, "bgview")->isVisible());
        // Submitting while the text is empty shows the prompt, keeps focus and sends nothing.
        f.tap(w<UIButton>(s, "btnSubmitCommemt_"));
        QTRY_VERIFY(f.said("请输入评论内容"));
        QVERIFY(text->hasFocus());
        QCOMPARE(count("article.comment_add"), 0);
        text->insertPlainText("写得真好");
        f.tap(w<UIButton>(s, "btnSubmitCommemt_"));
        // The typed text goes out as `content`, with the article as `id`.
        QTRY_COMPARE(count("article.comment_add"), 1);
        QCOMPARE(last("article.comment_add").formValue("id"), QString("7"));
        QCOMPARE(last("article.comment_add").formValue("content"), QString("写得真好"));
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!w(s, "bgview")->isVisible());
        QTRY_VERIFY(f.said("评论成功"));
        QTRY_VERIFY(events().contains("article_comment"));
        QCOMPARE(text->text(), QString("写得真好")); // kept until the box opens again
    }

    // The desktop's keys: the comment box sits on the window's bottom edge and Escape
    // closes it as a tap on the dimmed page does; Escape closes the share sheet, and
    // answers the report question with "取消".
    void escapeClosesTheCommentBoxAndTheSheets()
    {
        signIn();
        auto *s = open(detail(allRels()));
        // Activation lets the key clicks below reach the window.
        f.window->activateWindow();
        f.tap(w<UIButton>(s, "btnComment_"));
        auto *text = w<UITextView>(s, "textViewComment_");
        QTRY_VERIFY(text->hasFocus());
        QWidget *bar = w(s, "commentBarView_");
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(UI::frame(bar).bottom(), UI::screenHeight());
        QTest::keyClick(text, Qt::Key_Escape);
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!w(s, "bgview")->isVisible());
        QVERIFY(!text->hasFocus());

        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        QWidget *sheet = s->shareSheet();
        // The sheet's frame is taken inside the main view, so adding the main view's y gives its
        // bottom on screen; equality means the sheet has slid fully in.
        QTRY_COMPARE(UI::frame(sheet).bottom() + UI::frame(w(s, "MainView_")).y(), UI::screenHeight());
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        // A y at or past the screen height means the sheet has slid out.
        QTRY_VERIFY(UI::frame(sheet).y() >= UI::screenHeight());
        QTRY_VERIFY(!w(s, "bgview")->isVisible());

        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        f.tap(sheet->findChild<UIButton *>("shareReportBtn"));
        QTRY_VERIFY(alert("reportAlert"));
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        // Checked without waiting: the alert must be gone right after the Escape.
        QVERIFY(!alert("reportAlert"));
        f.settle();
        // After settling, no report went out, so Escape answered the question as cancel.
        QCOMPARE(count("article.report"), 0);
    }

    // Collect: the magazine sheet, the add, and the subscribe offer for another user's magazine.
    void collectAndSubscribe_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("subscribed");
        QTest::addColumn<bool>("offer");
        // Owner 30 differs from the signed-in id 1001 and the magazine is unsubscribed; only this
        // row expects the offer.
        QTest::newRow("another user's magazine") << 30 << 0 << true;
        QTest::newRow("own article") << 1001 << 0 << false;
        QTest::newRow("already subscribed") << 30 << 1 << false;
    }
    void collectAndSubscribe()
    {
        QFETCH(int, owner);
        QFETCH(int, subscribed);
        QFETCH(bool, offer);
        signIn();
        auto *s = open(detail(allRels(), owner, subscribed));
        // Two magazines, ids 61 and 62; row button 1 picks the second.
        reply("magazine.user_magazine_list", 1, "",
              {{"magazine_list", QJsonArray{QJsonObject{{"id", 61}, {"title", "我的早餐"}}, QJsonObject{{"id", 62}, {"title", "旅行"}}}}});
        // The add reply is held back 200 ms so the disabled confirm button can be seen while it is
        // out.
        reply("article.add_to_magazine", 1, "收入成功", {}, 200);
        reply("magazine.subscribe", 1, "订阅成功");
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(s->collectRoutine() && s->collectRoutine()->isOpen());
        // While the sheet is open, the "readtype_btn" button is either absent or hidden.
        QVERIFY(!s->view()->findChild<UIButton *>("readtype_btn") || !s->view()->findChild<UIButton *>("readtype_btn")->isVisible());
        f.tap(s->magazineSheet()->findChild<UIButton *>("magazineRowBtn1"));
        auto *confirm = s->magazineSheet()->findChild<UIButton *>("collectConfirmBtn");
        f.tap(confirm);
        // The confirm button stays disabled while the add is out, so a second tap cannot send
        // again.
        QVERIFY(!confirm->isEnabled());
        QTRY_COMPARE(count("article.add_to_magazine"), 1);
        QCOMPARE(last("article.add_to_magazine").formValue("id"), QString("7"));
        // Magazine 62 proves that row button 1 chose the second entry.
        QCOMPARE(last("article.add_to_magazine").formValue("magazine"), QString("62"));
        QTRY_VERIFY(f.said("收入成功"));
        QTRY_VERIFY(!s->collectRoutine()->isOpen());
        QVERIFY(events().contains("article_quiv"));
        // No HUD still shows "收入中..." once the add has finished.
        QCOMPARE(f.hudTexts().contains("收入中..."), false);
        // Rows without the offer stop here, having checked that no offer alert came up.
        if (!offer) {
            QVERIFY(!alert("subscribeOffer"));
            return;
        }
        QTRY_VERIFY(alert("subscribeOffer"));
        // The message is built from the owner's nickname and the magazine title in the detail
        // record.
        QCOMPARE(alert("subscribeOffer")->message(), QString("是否订阅林小满的荟页《生活家》"));
        // Here index 1 leads to the subscribe request. Index meanings differ between alerts: in
        // `collectEdges` and `shareAndReport`, index 1 cancels.
        alert("subscribeOffer")->dismissWithClickedButtonIndex(1);
        QTRY_COMPARE(count("magazine.subscribe"), 1);
        QCOMPARE(last("magazine.subscribe").formValue("id"), QString("20"));
        QTRY_VERIFY(f.said("订阅成功"));
    }

    // No magazines: the create prompt; a refused add keeps the sheet open; a missing action says "网络异常".
    void collectEdges()
    {
        signIn();
        auto *s = open(detail(allRels()));
        // An empty magazine list brings the create prompt instead of the sheet.
        reply("magazine.user_magazine_list", 1, "", {{"magazine_list", QJsonArray{}}});
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(alert("noMagazineAlert"));
        QCOMPARE(alert("noMagazineAlert")->message(), QString("你还未创建荟页，前去创建荟页"));
        alert("noMagazineAlert")->dismissWithClickedButtonIndex(1); // 取消
        // Cancelling the prompt keeps the article screen on top.
        QCOMPARE(f.nav->topViewController(), s);

        reply("magazine.user_magazine_list", 1, "", {{"magazine_list", QJsonArray{QJsonObject{{"id", 61}, {"title", "我的早餐"}}}}});
        // The add is refused, to check the sheet's behaviour on refusal.
        reply("article.add_to_magazine", 0, "该文章已在荟页中");
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(s->collectRoutine()->isOpen());
        f.tap(s->magazineSheet()->findChild<UIButton *>("collectConfirmBtn")); // untouched: the first magazine
        QTRY_VERIFY(f.said("该文章已在荟页中"));
        QCOMPARE(last("article.add_to_magazine").formValue("magazine"), QString("61"));
        // A refused add keeps the sheet open and offers no subscription.
        QVERIFY(s->collectRoutine()->isOpen());
        QVERIFY(!alert("subscribeOffer"));

        // A second screen whose detail carries only "article.comments", so collect has no action
        // to send.
        auto *bare = open(detail({"article.comments"}));
        const int before = f.server->requestCount();
        f.tap(w<UIButton>(bare, "Nav_shouru_btn_"));
        QTRY_VERIFY(f.said("网络异常"));
        // The missing action ends in a message only; the request total is unchanged.
        QCOMPARE(f.server->requestCount(), before);
    }

    // The desktop's keys on the magazine sheet: Enter confirms the row chosen, Escape cancels.
    void keysOnTheMagazineSheet()
    {
        signIn();
        // Flag 1 marks the magazine as subscribed, so no offer alert follows the add.
        auto *s = open(detail(allRels(), 30, 1));
        reply("magazine.user_magazine_list", 1, "",
              {{"magazine_list", QJsonArray{QJsonObject{{"id", 61}, {"title", "我的早餐"}}, QJsonObject{{"id", 62}, {"title", "旅行"}}}}});
        reply("article.add_to_magazine", 1, "收入成功");
        f.window->activateWindow();
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(s->collectRoutine() && s->collectRoutine()->isOpen());
        // Escape closes the sheet without sending an add.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!s->collectRoutine()->isOpen());
        QCOMPARE(count("article.add_to_magazine"), 0);
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(s->collectRoutine()->isOpen());
        f.tap(s->magazineSheet()->findChild<UIButton *>("magazineRowBtn1"));
        // Return confirms the row chosen by the tap just before, magazine 62.
        QTest::keyClick(f.window.get(), Qt::Key_Return);
        QTRY_COMPARE(count("article.add_to_magazine"), 1);
        QCOMPARE(last("article.add_to_magazine").formValue("magazine"), QString("62"));
        QTRY_VERIFY(!s->collectRoutine()->isOpen());
    }

    // Forward: the popup toggles (Escape closes it), the page takes no touches while it is up,
    // followers get the article.
    void forwardToFollowers()
    {
        signIn();
        auto *s = open(detail(allRels()));
        reply("article.recommend", 1, "已推荐给你的粉丝");
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        QVERIFY(s->recommendView()->isVisible());
        // The popup's right edge sits 10 in from the screen's right edge.
        QCOMPARE(UI::frame(s->recommendView()).right(), UI::screenWidth() - 10);
        // While the popup is up, the main view takes no input. A second tap on the same button
        // closes the popup and gives input back.
        QVERIFY(!UI::isUserInteractionEnabled(w(s, "MainView_")));
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        QVERIFY(!s->recommendView()->isVisible());
        QVERIFY(UI::isUserInteractionEnabled(w(s, "MainView_")));
        // Escape closes the popup and keeps the article.
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        QVERIFY(s->recommendView()->isVisible());
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        // Escape's effects are checked only after settling.
        f.settle();
        QVERIFY(!s->recommendView()->isVisible());
        QVERIFY(UI::isUserInteractionEnabled(w(s, "MainView_")));
        // Escape must close only the popup, not pop the article off the stack.
        QCOMPARE(f.nav->topViewController(), static_cast<UIViewController *>(s));
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        f.tap(s->recommendView()->findChild<UIButton *>("recommendFansBtn"));
        // Choosing the fans button closes the popup before the request is answered.
        QVERIFY(!s->recommendView()->isVisible());
        QTRY_COMPARE(count("article.recommend"), 1);
        QCOMPARE(last("article.recommend").formValue("id"), QString("7"));
        // A successful recommend sets the model's `is_recommend` to 1.
        QTRY_COMPARE(s->bxArticleDetailModel()->article()->is_recommend().intValue(), 1);
        QTRY_VERIFY(f.said("已推荐给你的粉丝"));
        QVERIFY(events().contains("article_recommend_follow"));
    }

    // Share: a copied link counts as a share and is reported; the report asks first.
    void shareAndReport()
    {
        auto *s = open(detail(allRels()));
        // Report replies succeed, so only the alert's answer decides whether a report is sent.
        reply("article.report", 1, "");
        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        QWidget *sheet = s->shareSheet();
        QTRY_COMPARE(UI::frame(sheet).bottom() + UI::frame(w(s, "MainView_")).y(), UI::screenHeight());
        QVERIFY(w(s, "bgview")->isVisible());
        // The copy button lives inside the sheet's view with tag 605; the lookup is guarded so
        // `findChild` is never called on null.
        auto *copy = UI::viewWithTag(sheet, 605) ? UI::viewWithTag(sheet, 605)->findChild<QAbstractButton *>() : nullptr;
        QVERIFY(copy);
        f.tap(copy);
        QTRY_VERIFY(f.said("复制成功"));
        // Copying puts the share record's url on the clipboard and also sends a share for article
        // 7.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://example.com/a/7"));
        QTRY_COMPARE(count("article.share"), 1);
        QCOMPARE(last("article.share").formValue("id"), QString("7"));
        // After the copy, the sheet slides out.
        QTRY_VERIFY(UI::frame(sheet).y() >= UI::screenHeight());

        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        f.tap(sheet->findChild<UIButton *>("shareReportBtn"));
        QTRY_VERIFY(alert("reportAlert"));
        QCOMPARE(alert("reportAlert")->title(), QString("确认举报"));
        alert("reportAlert")->dismissWithClickedButtonIndex(1); // 取消
        // Cancelling sends no report.
        QCOMPARE(count("article.report"), 0);
        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        f.tap(sheet->findChild<UIButton *>("shareReportBtn"));
        QTRY_VERIFY(alert("reportAlert"));
        alert("reportAlert")->dismissWithClickedButtonIndex(0); // 确定
        QTRY_COMPARE(count("article.report"), 1);
        QTRY_VERIFY(f.said("举报成功"));
    }

    // An article whose first load fails says why once: in the load-failed view over the page, not
    // also as a brief message.
    void aFailedFirstLoadSaysWhyOnce_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("why");
        QTest::newRow("refused") << false << "文章已删除";
        // A dropped connection must produce the network-failure text instead of a refusal's info.
        QTest::newRow("connection dropped") << true << "网络连接失败，请检查网络";
    }
    void aFailedFirstLoadSaysWhyOnce()
    {
        QFETCH(bool, drop);
        QFETCH(QString, why);
        // Either a dropped connection or a refusal carrying `why`; in both cases `why` must appear
        // in the failed view.
        f.server->setReply("/api.php/article/detail", drop ? TestReply::drop() : TestReply::json(envelope({}, 1, 0, why)));
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        f.push(s);
        QWidget *failed = nullptr;
        // The assignment inside the retry condition keeps the found view for the checks below.
        QTRY_VERIFY((failed = s->view()->findChild<QWidget *>("httpErrorView")) && UI::isVisibleInTree(failed));
        QCOMPARE(failed->findChild<UILabel *>("httpErrorLabel")->text(), why);
        f.settle();
        // After settling, `why` must never have been shown as a HUD; the joined list of seen HUD
        // texts becomes the failure message.
        QVERIFY2(!f.huds->seen.contains(why), qPrintable(f.huds->seen.join('|')));
    }

    // A refused or failed article leaves nothing to share, collect or contribute: each
    // sheet says why instead of offering buttons that do nothing, and nothing is sent.
    void refusedArticleSheetsSayWhy_data()
    {
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("why");
        QTest::newRow("refused with a reason") << 0 << "文章已删除" << false << "文章已删除";
        // A refusal with an empty info falls back to "文章未能载入".
        QTest::newRow("refused without one") << 0 << "" << false << "文章未能载入";
        QTest::newRow("connection dropped") << 0 << "" << true << "网络连接失败，请检查网络";
    }
    void refusedArticleSheetsSayWhy()
    {
        QFETCH(int, apiStatus);
        QFETCH(QString, info);
        QFETCH(bool, drop);
        QFETCH(QString, why);
        signIn();
        f.server->setReply("/api.php/article/detail", drop ? TestReply::drop() : TestReply::json(envelope({}, 1, apiStatus, info)));
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        f.push(s);
        // The main view shows even though the detail failed, so the toolbar buttons can still be
        // tapped.
        QTRY_VERIFY(w(s, "MainView_")->isVisible());
        f.settle();
        const int before = f.server->requestCount();

        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        QWidget *sheet = s->shareSheet();
        QTRY_COMPARE(UI::frame(sheet).bottom() + UI::frame(w(s, "MainView_")).y(), UI::screenHeight());
        auto *nothing = sheet->findChild<UILabel *>("shareNothing");
        QVERIFY(nothing && nothing->isVisible());
        // The share sheet's label is the reason followed by a fixed second line.
        QCOMPARE(nothing->text(), why + "\n暂无可分享的内容");
        QVERIFY(!sheet->findChild<QWidget *>("shareTargets")->isVisible());
        QVERIFY(!sheet->findChild<UIButton *>("shareReportBtn")->isVisible());
        // No blank row: the cancel row is the sheet's last.
        auto *cancel = sheet->findChild<UIButton *>("shareCancelBtn");
        // The cancel button's bottom equals the sheet's height, so it is the last row.
        QCOMPARE(UI::frame(cancel).bottom(), UI::frame(sheet).height());
        f.tap(cancel);
        QTRY_VERIFY(UI::frame(sheet).y() >= UI::screenHeight());
        QTRY_VERIFY(!w(s, "bgview")->isVisible());

        // Waiting for no HUD text first keeps an earlier message from being mistaken for the
        // collect tap's message.
        QTRY_VERIFY(f.hudTexts().isEmpty());
        f.tap(w<UIButton>(s, "Nav_shouru_btn_"));
        QTRY_VERIFY(f.said(why));
        QVERIFY(!s->collectRoutine() || !s->collectRoutine()->isOpen());

        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        f.tap(s->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
        QTRY_VERIFY(s->specialSheet() && s->specialSheet()->isVisible());
        auto *noTopics = s->specialSheet()->findChild<UILabel *>("specialNothing");
        QVERIFY(noTopics && noTopics->isVisible());
        // The topic sheet shows the reason alone, without the share sheet's second line.
        QCOMPARE(noTopics->text(), why);
        // None of the three sheets sent anything, compared with the total taken after settling.
        QCOMPARE(f.server->requestCount(), before);
    }

    // A loaded article without a share record or a report action: no targets, no report row.
    void sheetOffersOnlyWhatCanBeSent()
    {
        QJsonObject d = detail({"article.comments", "article.share"});
        // Removing the share record while keeping the share action leaves nothing to share, and
        // without a report rel there is no report row.
        d.remove("share");
        auto *s = open(d);
        f.tap(w<UIButton>(s, "Nav_share_btn_"));
        QWidget *sheet = s->shareSheet();
        QTRY_COMPARE(UI::frame(sheet).bottom() + UI::frame(w(s, "MainView_")).y(), UI::screenHeight());
        auto *nothing = sheet->findChild<UILabel *>("shareNothing");
        QVERIFY(nothing && nothing->isVisible());
        // With the article loaded, the label has no reason line in front.
        QCOMPARE(nothing->text(), QString("暂无可分享的内容"));
        QVERIFY(!sheet->findChild<QWidget *>("shareTargets")->isVisible());
        QVERIFY(!sheet->findChild<UIButton *>("shareReportBtn")->isVisible());
        QCOMPARE(UI::frame(sheet->findChild<UIButton *>("shareCancelBtn")).bottom(), UI::frame(sheet).height());
    }

    void labelAndCommentsOpenTheirScreens()
    {
        // The first label button opens the label screen searching "生活", the name from the detail
        // record. The comments button opens the comments screen for article 7 with the
        // "article.comments" action.
        auto *s = open(detail(allRels()));
        QTRY_VERIFY(s->view()->findChild<UIButton *>("labelButton0"));
        f.tap(s->view()->findChild<UIButton *>("labelButton0"));
        f.settle();
        auto *label = qobject_cast<BXLabelViewController *>(f.nav->topViewController());
        QVERIFY(label);
        QCOMPARE(label->searchText(), QString("生活"));
        // Popped without animation so the article is back on top before the next tap.
        f.nav->popViewController(false);
        f.settle();
        f.tap(w<UIButton>(s, "Nav_dianzan_btn_"));
        f.settle();
        auto *comments = qobject_cast<BXWenZhangCommentViewController *>(f.nav->topViewController());
        QVERIFY(comments);
        QCOMPARE(comments->params().value("id").toInt(), 7);
        QCOMPARE(comments->m_action()->rel(), QString("article.comments"));
    }

    // Contribution to a special topic with zero, one and several topics.
    void contribution_data()
    {
        QTest::addColumn<int>("topics");
        // Each row is the number of topics in the allowed-commit list.
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("several") << 3;
    }
    void contribution()
    {
        QFETCH(int, topics);
        signIn();
        auto *s = open(detail(allRels()));
        // Topic ids start at 501 and names count from 1, so with three topics the last is 503,
        // named "专题3".
        QJsonArray list;
        for (int i = 0; i < topics; ++i)
            list.append(QJsonObject{{"id", 501 + i}, {"name", QString("专题%1").arg(i + 1)}});
        reply("special.allow_commit_list", 1, "", {{"special_list", list}});
        // The first commit is refused, to check that the sheet keeps its mark.
        reply("special.commit", 0, "该专题暂停投稿");
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        f.tap(s->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
        QTRY_COMPARE(count("special.allow_commit_list"), 1);
        QWidget *sheet = s->specialSheet();
        QVERIFY(sheet && sheet->isVisible());
        QTRY_COMPARE(s->specialList() ? s->specialList()->special_list().size() : -1, topics);
        auto *table = sheet->findChild<UITableView *>("specialTable_");
        QCOMPARE(table->numberOfRowsInSection(0), topics);
        QVERIFY(events().contains("article_recommend_special"));
        auto *done = sheet->findChild<UIButton *>("specialDoneBtn");
        // Done with nothing chosen shows the prompt and sends nothing; with zero topics the test
        // ends after this check.
        f.tap(done);
        QTRY_VERIFY(f.said("请选择专题"));
        QCOMPARE(count("special.commit"), 0);
        if (topics == 0)
            return;
        const int pick = topics - 1;
        // Tapping two rows in turn leaves only the second marked.
        for (int row : {0, pick}) {
            auto *c = table->cellForRowAtIndexPath({0, row});
            QVERIFY(c);
            // Each click lands at (40, 10) inside the cell.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(40, 10));
        }
        int marked = 0;
        // Counting `isSelected` over the model rather than the cells shows that only one topic is
        // chosen.
        for (const auto &sp : s->specialList()->special_list())
            marked += sp->isSelected().intValue();
        QCOMPARE(marked, 1);
        auto *cell = qobject_cast<BXCommitSpecialCell *>(table->cellForRowAtIndexPath({0, pick}));
        QVERIFY(cell);
        // The last cell's name carries the topic count, for example "专题3" for three topics.
        QCOMPARE(cell->specialName()->text(), QString("专题%1").arg(topics));
        // Refused: the sheet stays with its mark.
        f.tap(done);
        QTRY_VERIFY(f.said("该专题暂停投稿"));
        QCOMPARE(last("special.commit").formValue("article_id"), QString("7"));
        // The commit sends the article as `article_id` and the topic as `id`, which is 501 plus
        // the chosen row.
        QCOMPARE(last("special.commit").formValue("id"), QString::number(501 + pick));
        QVERIFY(sheet->isVisible());
        reply("special.commit", 1, "投稿成功");
        f.tap(done);
        QTRY_VERIFY(f.said("投稿成功"));
        QTRY_VERIFY(!sheet->isVisible());
        // The event id is checked exactly as the client logs it.
        QVERIFY(events().contains("article_recommentd_special_ok"));
        // Opened again: asked again, no mark.
        f.tap(w<UIButton>(s, "Nav_zhuanfa_btn_"));
        f.tap(s->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
        QTRY_COMPARE(count("special.allow_commit_list"), 2);
        // Reopening fetches the list again, and the earlier pick comes back unmarked.
        QTRY_VERIFY(s->specialList()->special_list().at(pick)->isSelected().intValue() == 0);
    }
};

int main(int argc, char **argv)
{
    // The QApplication is created first, before the test object, and then qExec runs the private
    // slots as test functions.
    QApplication app(argc, argv);
    ArticleActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_article_actions.moc"
