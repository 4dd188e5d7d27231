/*
 * Drives BXCreateHuiYeViewController pushed onto the fourth tab and checks several things: the
 * title field's feedback, the magazine.add request the service received, and each outcome of that
 * request. A created magazine reaches the publish form either through AppDelegate's
 * addmagazineModel or straight into the form. init registers a success answer carrying a record,
 * and cases that need another answer replace it before opening the screen. The fixture is rebuilt
 * around every case by init and cleanup.
 */
#include "tests/publish/PublishFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"

// The create-magazine screen: the title check, the request as the service received it, the
// answers, and the hand-back to the publish form.
class TestCreateMagazine : public QObject
{
    Q_OBJECT
    PublishFixture f;

    // fromPublish sets the flag that marks the publish form as the asker. The cases check that
    // this flag clears only after a success. Tab 3 is selected before the push, so f.top(3) is the
    // create screen on return.
    BXCreateHuiYeViewController *open(bool fromPublish = false)
    {
        PublishFixture::signIn();
        f.openTabs();
        f.tabs->setSelectedIndex(3);
        auto *create = new BXCreateHuiYeViewController();
        create->setAdd_magazine_Sucess(fromPublish);
        f.tab(3)->pushViewController(create, false);
        f.settle();
        return create;
    }
    // Focus and one insert stand in for typing, and text changes are handled as for keys. insert
    // adds at the cursor, so it assumes an empty field.
    static void type(BXCreateHuiYeViewController *c, const QString &text)
    {
        c->Textfield_title_()->setFocus();
        c->Textfield_title_()->insert(text);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The default answer carries magazine 3200 titled as handBack types it.
        f.server->setJson("/api.php/magazine/add", envelope(QJsonObject{{"id", 3200}, {"title", "新荟页"}}));
    }
    void cleanup() { f.tearDown(); }

    void screenAndInputFeedback()
    {
        auto *c = open();
        // The hint shows while the title is empty. The create label is grey (74,74,74) with no
        // text and red (255,70,70) with some, and clearing the field brings both back.
        QCOMPARE(c->m_viewNaviBar()->m_labelTitle()->text(), QString("创建荟页"));
        auto *hint = f.find<QWidget>(c, "title_info_label_");
        QVERIFY(hint->isVisible());
        QCOMPARE(c->createlabel()->text(), QString("创建"));
        QCOMPARE(c->createlabel()->textColor(), QColor(74, 74, 74));
        type(c, "读书");
        QVERIFY(!hint->isVisible());
        QCOMPARE(c->createlabel()->textColor(), QColor(255, 70, 70));
        c->Textfield_title_()->selectAll();
        QTest::keyClick(c->Textfield_title_(), Qt::Key_Backspace);
        QVERIFY(hint->isVisible());
        QCOMPARE(c->createlabel()->textColor(), QColor(74, 74, 74));
        // Frames below the bar, across the screen.
        QCOMPARE(UI::frame(f.find<QWidget>(c, "mainview_")), QRectF(0, 64, 375, 667 - 64));
    }

    // An empty title shows the prompt and sends nothing. requestCount() without a path counts
    // every request the server saw.
    void emptyTitleSendsNothing()
    {
        auto *c = open();
        PublishFixture::tap(c->createButton());
        QTRY_VERIFY(f.said("请输入荟页标题"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    // Spaces alone are not treated as empty: the form field carries them as typed. Reserved form
    // characters must arrive unchanged as well.
    void titleSentAsTyped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("spaces only") << "   ";
        QTest::newRow("hostile") << "书 & 影 = + # % 100%";
    }
    void titleSentAsTyped()
    {
        QFETCH(QString, title);
        auto *c = open();
        type(c, title);
        PublishFixture::tap(c->createButton());
        QTRY_COMPARE(f.server->requestCount("/api.php/magazine/add"), 1);
        QCOMPARE(f.server->lastRequest().method, QByteArray("POST"));
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"title", title}}));
    }

    // Only the publish form gets the magazine back, and only when the answer carries one.
    void handBack_data()
    {
        QTest::addColumn<bool>("fromPublish");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<QString>("info");
        QTest::newRow("from publish") << true << true << "";
        QTest::newRow("from publish, no record") << true << false << "已创建";
        QTest::newRow("from elsewhere") << false << true << "荟页创建成功";
    }
    // The third envelope argument is the message shown. An empty one expects the screen's own
    // success text. The flag clears in all three rows, and the model is set only when both
    // fromPublish and withRecord hold.
    void handBack()
    {
        QFETCH(bool, fromPublish);
        QFETCH(bool, withRecord);
        QFETCH(QString, info);
        f.server->setJson("/api.php/magazine/add",
                          envelope(withRecord ? QJsonValue(QJsonObject{{"id", 3200}, {"title", "新荟页"}}) : QJsonValue(),
                                   1, 1, info));
        auto *c = open(fromPublish);
        QPointer<BXCreateHuiYeViewController> weak(c);
        type(c, "新荟页");
        PublishFixture::tap(c->createButton());
        QTRY_VERIFY(f.said(info.isEmpty() ? QString("创建成功") : info));
        QVERIFY(!c->add_magazine_Sucess());
        auto m = AppDelegate::shared()->addmagazineModel();
        QCOMPARE(bool(m), fromPublish && withRecord);
        if (m)
            QCOMPARE(m->title(), QString("新荟页"));
        // Back after the message.
        QTRY_COMPARE(f.top(3), f.tab(3)->viewControllers().first());
        QCOMPARE(f.server->requestCount("/api.php/magazine/add"), 1);
    }

    // "status" answers with the api status 0 under an outer 1, "sys" sets both to 0, and "http"
    // drops the connection once the request is sent.
    void failureKeepsScreen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << "status" << "荟页标题不能超过20个字";
        QTest::newRow("server failure") << "sys" << "系统繁忙";
        QTest::newRow("dropped once sent") << "http" << QString();
    }
    void failureKeepsScreen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        if (kind == "status")
            f.server->setJson("/api.php/magazine/add", envelope(QJsonObject(), 1, 0, text));
        else if (kind == "sys")
            f.server->setJson("/api.php/magazine/add", envelope(QJsonObject(), 0, 0, text));
        else
            f.server->setReply("/api.php/magazine/add", TestReply::drop());
        auto *c = open(true);
        type(c, "一个很长的荟页标题");
        PublishFixture::tap(c->createButton());
        // Dropped once sent, the magazine may have been made: the form says so and does not offer ✓
        // again, where it would make a second one.
        const bool unknown = kind == "http";
        if (unknown)
            QTRY_VERIFY(!BXOutcomeNote::said(c->view()).isEmpty());
        else
            QTRY_VERIFY(f.said(text));
        // In every row no spinner stays, and fireScheduled(10) lets any timed message or pop run
        // out before the form is checked.
        QVERIFY(!f.spinnerShown());
        // The message's time runs out: the form stays.
        QVERIFY(fireScheduled(10));
        QCOMPARE(f.top(3), static_cast<UIViewController *>(c));
        QCOMPARE(c->Textfield_title_()->text(), QString("一个很长的荟页标题"));
        QVERIFY(c->add_magazine_Sucess());
        QVERIFY(!AppDelegate::shared()->addmagazineModel());
        // Only the unknown outcome disables the button and sets createUnknown. A further tap then
        // sends nothing, so the count stays 1.
        QCOMPARE(c->createButton()->isEnabled(), !unknown);
        QCOMPARE(c->createUnknown(), unknown);
        if (unknown) {
            PublishFixture::tap(c->createButton());
            QVERIFY(settleSent());
            QCOMPARE(f.server->requestCount("/api.php/magazine/add"), 1);
        }
    }

    // With magazine.add removed from the launch record, the tap neither sends nor spins, and the
    // button stays enabled.
    void withoutActionNoRequestNoSpinner()
    {
        f.setLaunch(false);
        auto *c = open(true);
        type(c, "新荟页");
        PublishFixture::tap(c->createButton());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
        QVERIFY(!f.spinnerShown());
        QVERIFY(c->createButton()->isEnabled());
    }

    void doubleTapCreatesOnce()
    {
        // The 150 delay keeps the first request in flight while the second tap and a direct
        // onClickDone arrive. The count proves only the first went out.
        f.server->setReply("/api.php/magazine/add",
                           TestReply::json(envelope(QJsonObject{{"id", 3200}, {"title", "新荟页"}})).delayed(150));
        auto *c = open();
        type(c, "新荟页");
        PublishFixture::tap(c->createButton());
        PublishFixture::tap(c->createButton());
        c->onClickDone();
        QTRY_VERIFY(f.said("创建成功"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/magazine/add"), 1);
    }

    // A click where the user clicks: whatever lies on top at that point of the window gets it.
    static void clickOnScreen(QWidget *w)
    {
        QWidget *top = w->window();
        const QPoint p = w->mapTo(top, QRect(QPoint(0, 0), w->size()).center());
        QWidget *hit = top->childAt(p);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(top, p));
    }

    // The back button works while "荟页创建中..." spins, and a magazine created after the user
    // went back still reaches the publish form that asked for it.
    void backWhileCreatingStillHandsTheMagazineBack()
    {
        // Prepare offers one magazine, 3001, plus the article.add action, so the form starts with
        // a single row.
        f.server->setJson("/api.php/article/add_prepare",
                          envelope(QJsonObject{{"url_content", QJsonObject{{"title", "一篇文章"}, {"url", "https://example.com/a"}}},
                                               {"magazine_list", QJsonArray{QJsonObject{{"id", 3001}, {"title", "旧荟页"}}}},
                                               {"category_list", QJsonArray{QJsonObject{{"id", 101}, {"name", "科技"}}}},
                                               {"actions", QJsonArray{f.action("article.add")}}}));
        f.server->setJson("/api.php/magazine/add", envelope(QJsonObject{{"id", 3200}, {"title", "新荟页"}}));
        // The answer comes once the screen has gone.
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/magazine/add"); });
        PublishFixture::signIn();
        AppDelegate::shared()->setPasteboardStr("https://example.com/a");
        f.openTabs();
        f.selectPublishTab();
        // The prepare record must exist before the new-magazine button is tapped; the create
        // screen opens on tab 2 over the form.
        QTRY_VERIFY(f.publish->bxAddPrepare());
        f.settle();
        PublishFixture::tap(f.find<QWidget>(f.publish, "_newQuivBtn"));
        f.settle();
        auto *c = qobject_cast<BXCreateHuiYeViewController *>(f.top(2));
        QVERIFY(c);
        type(c, "新荟页");
        PublishFixture::tap(c->createButton());
        QTRY_VERIFY(f.spinnerShown());
        clickOnScreen(f.find<QWidget>(c, "backItem"));
        QTRY_COMPARE(f.top(2), static_cast<UIViewController *>(f.publish));
        // One request sent and held, with the user already back on the form.
        QTRY_COMPARE(f.server->heldCount(), 1);
        QCOMPARE(f.server->requestCount("/api.php/magazine/add"), 1);
        f.settle();
        // Clearing the predicate first keeps later requests from being held, then the held answer
        // is let go.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        // The answer comes after the screen has gone: the form takes the new magazine in.
        QTRY_COMPARE(f.publish->bxAddPrepare()->magazine_list().size(), 2);
        QCOMPARE(f.publish->bxAddPrepare()->magazine_list().first()->title(), QString("新荟页"));
        QVERIFY(!AppDelegate::shared()->addmagazineModel());
        f.settle();
        // The new row is built with a label, not only added to the model.
        auto *row0 = f.publish->view()->findChild<QWidget *>("magazineRow_0");
        QVERIFY(row0);
        QVERIFY(row0->findChild<QLabel *>() != nullptr);
    }
};

QTEST_MAIN(TestCreateMagazine)
#include "tst_create_magazine.moc"
