// Every held write has a way out, in the whole shell against the development world: a new record
// whose answer never came is not taken for a row that cannot be it (one older than the write on a page
// never read before it, the user's own comment answered before it, the share sheet's post), so the
// list read as far as it goes says "not made" and the next tap sends it once; an answer that is not
// the service's envelope leaves a write unknown until the list says; and where nothing can say (a
// feedback, another device's look-alike) the form offers to send it again at the user's word.
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialContributeController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/TakeMain/UI/QVSpecialDetailsHeaderView.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "tests/journeys/LostWriteScreens.h"
#include "tests/support/ClientAnswers.h"

#include <QApplication>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
using ReloadPlace::pathOf;

const QString kFeedbackText = QStringLiteral("连接断在半路的意见");
}

class TestHeldWayOut : public QObject, public LostWriteScreens
{
    Q_OBJECT

    // The choice, then the alert that says the outcome cannot be known and its button `index`
    // (0: 取消, 1: 仍要发送).
    static void chooseToSendAgain(UIViewController *screen, int index)
    {
        UIButton *choice = sendAgainChoice(screen);
        QVERIFY(choice);
        QCOMPARE(choice->title(), BXHeldSend::sendAgainText());
        tap(choice);
        QTRY_VERIFY(UIAlertView::topAlert());
        QVERIFY(UIAlertView::topAlert()->message().contains(QStringLiteral("无法确认")));
        clickAlert(index);
        settle();
    }
    BXCreateHuiYeViewController *createForm()
    {
        tap(find<UIButton>(myMagazines(), "createHuiYeBtn"));
        return shown<BXCreateHuiYeViewController>(3);
    }
    int magazinesTitled(const QString &title) { return m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {title}); }
    // More magazines of the user's than 我的荟页's first page holds, all older than any write of the test.
    void olderMagazines()
    {
        for (int i = 1; i <= 6; ++i)
            m_world->insert("INSERT INTO magazines (owner, title, created) VALUES (?,?,?)",
                            {me(), QStringLiteral("旧荟页%1").arg(i), QStringLiteral("2020-01-0%1 08:00:00").arg(i)});
    }

    // The special topic that takes contributions, with more articles than its first page shows.
    static constexpr qint64 kTopic = 300;
    // The user's own articles that are not in that topic yet, oldest first.
    QList<qint64> ownArticlesOutsideTheTopic()
    {
        QList<qint64> out;
        for (const QJsonObject &row : m_world->rows("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                                    " WHERE m.owner = ? AND a.deleted = 0 AND a.id NOT IN"
                                                    " (SELECT article FROM special_articles WHERE special = ?) ORDER BY a.id LIMIT 2",
                                                    {me(), kTopic}))
            out << row.value("id").toInteger();
        return out;
    }
    int contributions(qint64 article) { return m_world->count("SELECT count(*) FROM special_articles WHERE special = ? AND article = ?", {kTopic, article}); }
    // The topic's page, pushed on the home tab.
    QVSpecialDetailsController *topicPage()
    {
        homeScreen();
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        auto *special = new QVSpecialDetailsController();
        special->setAction(BXApiHelper::actionWithRel("special.detail", lunch->actions()));
        special->setBase_id(kTopic);
        qobject_cast<UIViewController *>(top(0))->navigationController()->pushViewController(special, false);
        [&] {
            QTRY_VERIFY(top(0) == special && special->headerView()
                            && UI::isVisibleInTree(special->headerView()->contributeBtn()));
        }();
        settle();
        return special;
    }
    // The topic page's 投稿 screen with `article` found by its title and chosen.
    QVSpecialContributeController *contributeScreen(QVSpecialDetailsController *special, qint64 article)
    {
        tap(special->headerView()->contributeBtn());
        auto *screen = shown<QVSpecialContributeController>(0);
        screen->searchBar()->setText(m_world->value("SELECT title FROM articles WHERE id = ?", {article}).toString());
        int row = -1;
        [&] {
            QTRY_VERIFY([&] {
                const BXModelAryPtr rows = PullingTable(screen->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
                for (int i = 0; rows && i < rows->count(); ++i)
                    if (rows->at(i)->fieldValue("base_id").toInteger() == article)
                        row = i;
                return row >= 0;
            }());
        }();
        settle();
        tap(screen->tableView()->cellForRowAtIndexPath(IndexPath{0, row}));
        [&] { QTRY_VERIFY(UI::isVisibleInTree(screen->doneButton())); }();
        return screen;
    }
    int commentsSaying(const QString &text) { return m_world->count("SELECT count(*) FROM comments WHERE content = ? AND user = ?", {text, me()}); }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        closeAlerts();
        endTest();
    }

    // A magazine dropped before the service took it, by a user with more magazines than the first page
    // of 我的荟页 (the only page read before the write): after a start, the list read to its end says it
    // was not made (the later pages' magazines are older than the write), and 创建 sends it once.
    void aCreateUnderTwoPagesOfMagazinesGoesOnce_data() { sizes(); }
    void aCreateUnderTwoPagesOfMagazinesGoesOnce()
    {
        launch(true);
        for (int i = 1; i <= 6; ++i)
            m_world->insert("INSERT INTO magazines (owner, title, created) VALUES (?,?,?)",
                            {me(), QStringLiteral("旧荟页%1").arg(i), QStringLiteral("2020-01-0%1 08:00:00").arg(i)});
        const QString title = QStringLiteral("第二页以后");
        BXCreateHuiYeViewController *create = createForm();
        create->Textfield_title_()->insert(title);
        m_server->failFirst(pathOf("magazine.add"), 1, TestReply::closeUnanswered());
        tap(create->createButton());
        sentTimes("magazine.add", 1);
        QTRY_COMPARE(BXOutcomeNote::said(create->view()), BXUnknownWrites::outcomeText("magazine.add"));
        QCOMPARE(magazinesTitled(title), 0);

        quitApp();
        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles("magazine.add");
        myMagazinesToTheEnd();
        QTRY_COMPARE(settled->made, 0);
        QCOMPARE(settled->key.value("title").toString(), title);

        create = createForm();
        create->Textfield_title_()->clear();
        create->Textfield_title_()->insert(title);
        QTRY_VERIFY(create->createButton()->isEnabled());
        QVERIFY(BXOutcomeNote::said(create->view()).isEmpty());
        tap(create->createButton());
        sentTimes("magazine.add", 1);
        QTRY_COMPARE(magazinesTitled(title), 1);
    }

    // A publish and a magazine dropped before the service took them, by a user with more magazines
    // than 我的荟页's first page: nobody opens a list, and the form's own asks read the list it names as
    // far as it goes (every page of 我的荟页), so it says "not made", and its control sends it once.
    void aDroppedCreateSettlesOnItsForm_data() { writesAtBothSizes({"article.add", "magazine.add"}); }
    void aDroppedCreateSettlesOnItsForm()
    {
        QFETCH(QString, write);
        launch(true);
        olderMagazines();
        const std::shared_ptr<Settled> settled = watchSettles(write);
        UIViewController *form = nullptr;
        std::function<UIButton *()> control;
        std::function<int()> inWorld;
        if (write == "article.add") {
            const QString link = QStringLiteral("https://blog.example.com/dropped-and-left");
            QVReleaseArticleViewController *publish = publishForm(link);
            dropPublish(publish);
            form = publish;
            control = [publish] { return publish->doneButton(); };
            inWorld = [this, link] { return articlesWithLink(link); };
        } else {
            const QString title = QStringLiteral("没人去看的荟页");
            BXCreateHuiYeViewController *create = createForm();
            create->Textfield_title_()->insert(title);
            m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
            tap(create->createButton());
            sentTimes(write, 1);
            QTRY_COMPARE(BXOutcomeNote::said(create->view()), BXUnknownWrites::outcomeText(write));
            form = create;
            control = [create] { return create->createButton(); };
            inWorld = [this, title] { return magazinesTitled(title); };
        }
        QCOMPARE(inWorld(), 0);
        QVERIFY(!control()->isEnabled());
        QTRY_VERIFY((askNow(), settled->made == 0));
        QTRY_VERIFY(BXOutcomeNote::said(form->view()).isEmpty());
        QTRY_VERIFY(control()->isEnabled());
        tap(control());
        sentTimes(write, 2);
        QTRY_COMPARE(inWorld(), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 2);
        QCOMPARE(inWorld(), 1);
    }

    // A post of the share sheet dropped before the service, while Quiv runs and nobody opens 我的文章:
    // Quiv takes it in and its own asks settle it ("not made"), so its row leaves the store and a
    // second sheet posts the link once. A post answered is read and leaves the store too.
    void aSheetPostSettlesWhileQuivRuns_data() { sizes(); }
    void aSheetPostSettlesWhileQuivRuns()
    {
        launch(true);
        const QString answered = QStringLiteral("https://blog.example.com/shared-and-answered"),
                      dropped = QStringLiteral("https://blog.example.com/shared-and-dropped");
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        for (const QString &link : {answered, dropped}) {
            Sheet sheet(link);
            sheet.choose(0);
            if (link == dropped)
                m_server->failFirst(pathOf("article.add"), 1, TestReply::closeUnanswered());
            tap(sheet.vc->doneButton());
            QTRY_COMPARE(sheet.vc->postOutcome(), link == dropped ? QVShareViewController::PostOutcome::Unknown
                                                                   : QVShareViewController::PostOutcome::Posted);
            sheet.close();
        }
        QCOMPARE(articlesWithLink(dropped), 0);
        QCOMPARE(rowsKept(), 2);

        watchKeptNow();
        QTRY_VERIFY((askNow(), settled->made == 0));
        QCOMPARE(settled->key.value("url").toString(), dropped);
        QTRY_COMPARE(rowsKept(), 0);
        Sheet second(dropped);
        second.choose(0);
        QVERIFY(!second.vc->isHeldBack());
        QVERIFY(second.vc->doneButton()->isEnabled());
        tap(second.vc->doneButton());
        QTRY_COMPARE(second.vc->postOutcome(), QVShareViewController::PostOutcome::Posted);
        QCOMPARE(requests("article.add"), 3);
        QCOMPARE(articlesWithLink(dropped), 1);
        QCOMPARE(articlesWithLink(answered), 1);
    }

    // A contribution cut before the service, from the topic page's 投稿 screen or the article's
    // 推荐到专题 sheet. Without another contribution of the user's meanwhile, the topic read to its end
    // says "not made" and ✓ (确定) sends it once; with one made from another device meanwhile, nothing
    // the topic shows can say, so the screen offers to send it again, and chosen it goes once.
    void aContributionCutBeforeTheServiceGoesOnce_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("lookAlike");
        for (const QSize size : {QSize(375, 667), QSize(320, 480)})
            for (const char *from : {"投稿", "推荐到专题"})
                for (const bool lookAlike : {false, true})
                    QTest::addRow("%s, %s, %dx%d", from, lookAlike ? "another device's" : "alone", size.width(), size.height())
                        << size << QString::fromUtf8(from) << lookAlike;
    }
    void aContributionCutBeforeTheServiceGoesOnce()
    {
        QFETCH(QString, from);
        QFETCH(bool, lookAlike);
        launch(true);
        const QList<qint64> own = ownArticlesOutsideTheTopic();
        QCOMPARE(own.size(), 2);
        const qint64 article = own.at(0);
        const QString write = QStringLiteral("special.commit");
        const std::shared_ptr<Settled> settled = watchSettles(write);
        m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
        if (lookAlike)
            m_server->setAnswerFilter([this, other = own.at(1)](const TestRequest &req, TestReply &) {
                if (req.path == pathOf("special.commit"))
                    m_world->insert("INSERT INTO special_articles VALUES (?,?,?,?)", {kTopic, other, me(), DevWorld::now()});
            });

        // The screen that offers it: its ✓, its choice, and the sheet or screen that holds the note.
        std::function<UIButton *()> done;
        std::function<QWidget *()> noteHolder;
        if (from == "投稿") {
            QVSpecialDetailsController *special = topicPage();
            tap(contributeScreen(special, article)->doneButton());
            sentTimes(write, 1);
            m_server->setAnswerFilter({});
            QTRY_COMPARE(top(0), static_cast<UIViewController *>(special));
            // Chosen again: held, ✓ drawn off.
            QPointer<QVSpecialContributeController> screen = contributeScreen(special, article);
            QTRY_VERIFY(screen->contributeHeld());
            done = [screen] { return screen ? screen->doneButton() : nullptr; };
            noteHolder = [screen] { return screen ? screen->view() : nullptr; };
        } else {
            homeScreen();
            QPointer<BXWenZhangInfoViewController> page = pushArticle(0, article);
            tap(find<UIButton>(page, "Nav_zhuanfa_btn_"));
            tap(page->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
            QTRY_VERIFY(page->specialList() && !page->specialList()->special_list().isEmpty());
            settle();
            const QList<BXSpecialModelPtr> topics = page->specialList()->special_list();
            int row = -1;
            for (int i = 0; i < topics.size(); ++i)
                if (topics.at(i)->base_id().longLongValue() == kTopic)
                    row = i;
            QVERIFY(row >= 0);
            page->selectSpecial(row);
            QPointer<UIButton> sheetDone = page->specialSheet()->findChild<UIButton *>("specialDoneBtn");
            tap(sheetDone);
            sentTimes(write, 1);
            m_server->setAnswerFilter({});
            done = [sheetDone] { return sheetDone.data(); };
            noteHolder = [page] { return page ? page->specialSheet() : nullptr; };
        }
        QCOMPARE(contributions(article), 0);
        QTRY_COMPARE(BXOutcomeNote::said(noteHolder()), BXUnknownWrites::outcomeText(write));
        QVERIFY(!done()->isEnabled());
        auto choice = [noteHolder] {
            auto *c = noteHolder() ? noteHolder()->findChild<UIButton *>(QStringLiteral("outcomeChoice")) : nullptr;
            return c && UI::isVisibleInTree(c) ? c : nullptr;
        };

        if (lookAlike) {
            QTRY_VERIFY((askNow(), choice() != nullptr));
            QCOMPARE(settled->made, -1);
            QVERIFY(!done()->isEnabled());
            QCOMPARE(choice()->title(), BXHeldSend::sendAgainText());
            tap(choice());
            QTRY_VERIFY(UIAlertView::topAlert());
            QVERIFY(UIAlertView::topAlert()->message().contains(QStringLiteral("无法确认")));
            clickAlert(1);
        } else {
            QTRY_VERIFY((askNow(), settled->made == 0));
            QTRY_VERIFY(BXOutcomeNote::said(noteHolder()).isEmpty());
            QVERIFY(!choice());
            QTRY_VERIFY(done()->isEnabled());
            tap(done());
        }
        sentTimes(write, 2);
        QTRY_COMPARE(contributions(article), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 2);
        QCOMPARE(contributions(article), 1);
    }

    // A second comment dropped before the service took it, after the user's first comment on the
    // article was answered (its answer names no comment): the first is the user's own answered write,
    // not the lost one, so the comments say "not made" and the second goes once.
    void aCommentAfterAnAnsweredOneGoesOnce_data() { sizes(); }
    void aCommentAfterAnAnsweredOneGoesOnce()
    {
        launch(true);
        const QString first = QStringLiteral("第一条评论"), second = QStringLiteral("第二条评论");
        const std::shared_ptr<Settled> settled = watchSettles("article.comment_add");
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        openBar(article);
        find<UITextView>(article, "textViewComment_")->insertPlainText(first);
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        sentTimes("article.comment_add", 1);
        QCOMPARE(commentsSaying(first), 1);

        openBar(article);
        auto *box = find<UITextView>(article, "textViewComment_");
        box->clear();
        box->insertPlainText(second);
        m_server->failFirst(pathOf("article.comment_add"), 1, TestReply::closeUnanswered());
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        sentTimes("article.comment_add", 2);
        QCOMPARE(commentsSaying(second), 0);
        // The article asks its comments by itself.
        QTRY_COMPARE(settled->made, 0);
        QCOMPARE(settled->key.value("content").toString(), second);
        QTRY_COMPARE(barNote(article), QString());
        openBar(article);
        QCOMPARE(find<UITextView>(article, "textViewComment_")->toPlainText(), second);
        QTRY_VERIFY(find<UIButton>(article, "btnSubmitCommemt_")->isEnabled());
        tap(find<UIButton>(article, "btnSubmitCommemt_"));
        sentTimes("article.comment_add", 3);
        QCOMPARE(commentsSaying(second), 1);
        QCOMPARE(commentsSaying(first), 1);
    }

    // A publish dropped before the service took it, then another link shared into the same magazine
    // with the share sheet (answered): the sheet's post is its own, so the user's articles say the
    // publish was not made, and ✓ sends it once.
    void aPublishDroppedThenASheetPostGoesOnce_data() { sizes(); }
    void aPublishDroppedThenASheetPostGoesOnce()
    {
        launch(true);
        const QString dropped = QStringLiteral("https://blog.example.com/dropped-first"),
                      shared = QStringLiteral("https://blog.example.com/shared-after");
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        QVReleaseArticleViewController *publish = publishForm(dropped);
        dropPublish(publish);
        QCOMPARE(articlesWithLink(dropped), 0);
        {
            Sheet sheet(shared);
            sheet.choose(0);
            tap(sheet.vc->doneButton());
            QTRY_COMPARE(sheet.vc->postOutcome(), QVShareViewController::PostOutcome::Posted);
            sheet.close();
        }
        QCOMPARE(articlesWithLink(shared), 1);

        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 0);
        QCOMPARE(settled->key.value("url").toString(), dropped);
        selectTab(2);
        QTRY_VERIFY(!publish->addUnknown());
        QTRY_VERIFY(publish->doneButton()->isEnabled());
        tap(publish->doneButton());
        QTRY_COMPARE(articlesWithLink(dropped), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(articlesWithLink(dropped), 1);
        QCOMPARE(articlesWithLink(shared), 1);
    }

    // A publish the service stored, answered with something that is not its envelope: the outcome
    // is unknown (never "failed", ✓ off), and the user's articles say it was made: one copy.
    void aStoredPublishAnsweredWithoutTheEnvelopeIsHeld_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("answer");
        for (const char *answer : {"{}", "a status of another type", "a page with status 200"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(answer), name))) << size << QString::fromLatin1(answer);
    }
    void aStoredPublishAnsweredWithoutTheEnvelopeIsHeld()
    {
        QFETCH(QString, answer);
        launch(true);
        const QString link = QStringLiteral("https://blog.example.com/answered-with-nothing");
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        QVReleaseArticleViewController *publish = publishForm(link);
        const QString path = pathOf("article.add");
        m_server->setAnswerFilter([path, answer](const TestRequest &req, TestReply &reply) {
            if (req.path != path)
                return;
            if (answer == "{}")
                reply = TestReply::json(QJsonObject());
            else if (answer == "a status of another type")
                reply = TestReply::json(QJsonObject{{"sys_status", true}, {"api_status", 1}, {"data", QJsonObject()}});
            else
                reply = TestReply::raw("<html><body>ok</body></html>", "text/html; charset=utf-8", 200);
        });
        publishIntoFirstMagazine(publish);
        sentTimes("article.add", 1);
        m_server->setAnswerFilter({});
        QCOMPARE(articlesWithLink(link), 1);
        QTRY_VERIFY(publishWaits(publish));
        tap(publish->doneButton());
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.add"), 1);

        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 1);
        selectTab(2);
        QTRY_VERIFY(!publish->addUnknown());
        // Made: not offered again.
        QVERIFY(!publish->doneButton()->isEnabled());
        QCOMPARE(requests("article.add"), 1);
        QCOMPARE(articlesWithLink(link), 1);
    }

    // A feedback whose connection was cut before the service: no list can say whether it arrived, so
    // every opening of 意见反馈 shows it held and offers to send it again; 取消 sends nothing, 仍要发送
    // sends it once.
    void aFeedbackCutBeforeTheServiceMaBeSentAgain_data() { sizes(); }
    void aFeedbackCutBeforeTheServiceMaBeSentAgain()
    {
        launch(true);
        const QString write = QStringLiteral("main.feedback");
        auto open = [this] {
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
            return shown<BXFeedBackViewController>(4);
        };
        BXFeedBackViewController *form = open();
        find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(kFeedbackText);
        find<QLineEdit>(form, "mobileTextField_")->insert(QStringLiteral("13800138000"));
        m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
        tap(find<UIButton>(form, "doneBtn_"));
        sentTimes(write, 1);
        QTRY_COMPARE(BXOutcomeNote::said(form->view()), BXUnknownWrites::outcomeText(write));
        QTRY_VERIFY(sendAgainChoice(form));
        QVERIFY(!find<UIButton>(form, "doneBtn_")->isEnabled());

        // Opened anew: still held, still offered.
        back(4);
        form = open();
        QTRY_COMPARE(BXOutcomeNote::said(form->view()), BXUnknownWrites::outcomeText(write));
        QCOMPARE(find<QPlainTextEdit>(form, "contentTextView_")->toPlainText(), kFeedbackText);
        QTRY_VERIFY(sendAgainChoice(form));
        // The choice takes its own room: it lies over none of the form.
        QWidget *band = sendAgainChoice(form)->parentWidget();
        QWidget *fields = form->formViews().value(0);
        QVERIFY(fields);
        QVERIFY(!QRect(band->mapTo(form->view(), QPoint()), band->size())
                     .intersects(QRect(fields->mapTo(form->view(), QPoint()), fields->size())));

        chooseToSendAgain(form, 0);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 1);
        QVERIFY(sendAgainChoice(form));

        chooseToSendAgain(form, 1);
        sentTimes(write, 2);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 2);
    }

    // A comment dropped before the service took it while another device of the account commented on
    // that article: nothing the comments show can tell whether that comment is the dropped one, so the
    // bar says so and 发送 becomes "仍要发送", also on the closed bar; 取消 sends nothing, and sent at
    // the user's word it goes once. From the article's bar and from the 评论 list's.
    void aCommentLookAlikeLeavesTheChoiceToTheUser_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("fromTheList");
        for (const QSize size : {QSize(375, 667), QSize(320, 480)})
            for (const bool list : {false, true})
                QTest::addRow("%s %dx%d", list ? "评论" : "article", size.width(), size.height()) << size << list;
    }
    void aCommentLookAlikeLeavesTheChoiceToTheUser()
    {
        QFETCH(bool, fromTheList);
        launch(true);
        const QString dropped = QStringLiteral("断在半路的评论"), other = QStringLiteral("另一台设备上的评论");
        const QString undecided = QStringLiteral("评论结果未知，无法确认是否已送达");
        const std::shared_ptr<Settled> settled = watchSettles("article.comment_add");
        homeScreen();
        UIViewController *article = fromTheList ? static_cast<UIViewController *>(openComments(0, kArticle))
                                                : pushArticle(0, kArticle);
        auto *send = find<UIButton>(article, "btnSubmitCommemt_");
        // The note over the box, whether or not the bar is open.
        auto *noteLabel = find<UILabel>(article, "commentNote_");
        auto note = [noteLabel] { return noteLabel->isHidden() ? QString() : noteLabel->text(); };
        openBar(article);
        find<UITextView>(article, "textViewComment_")->insertPlainText(dropped);
        // The other device's comment comes while the dropped one is on its way.
        m_server->failFirst(pathOf("article.comment_add"), 1, TestReply::closeUnanswered());
        m_server->setAnswerFilter([this, other](const TestRequest &req, TestReply &) {
            if (req.path == pathOf("article.comment_add"))
                m_world->insert("INSERT INTO comments (article, user, content, created) VALUES (?,?,?,?)",
                                {kArticle, me(), other, DevWorld::now()});
        });
        tap(send);
        sentTimes("article.comment_add", 1);
        m_server->setAnswerFilter({});

        // The article asks its comments by itself; they cannot say.
        auto *closedBar = find<UILabel>(article, "btnCommentTitle_");
        QTRY_VERIFY(closedBar->text().contains(undecided));
        QCOMPARE(settled->made, -1);
        QCOMPARE(requests("article.comment_add"), 1);
        QCOMPARE(note(), undecided);
        openBar(article);
        QCOMPARE(find<UITextView>(article, "textViewComment_")->toPlainText(), dropped);
        QTRY_VERIFY(send->isEnabled());
        QCOMPARE(send->title(), BXHeldSend::sendAgainText());

        tap(send);
        QTRY_VERIFY(UIAlertView::topAlert());
        QVERIFY(UIAlertView::topAlert()->message().contains(QStringLiteral("无法确认")));
        clickAlert(0);
        settle();
        QCOMPARE(requests("article.comment_add"), 1);
        QCOMPARE(send->title(), BXHeldSend::sendAgainText());

        openBar(article);
        tap(send);
        QTRY_VERIFY(UIAlertView::topAlert());
        clickAlert(1);
        sentTimes("article.comment_add", 2);
        QTRY_COMPARE(commentsSaying(dropped), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.comment_add"), 2);
        QCOMPARE(commentsSaying(dropped), 1);
        QCOMPARE(note(), QString());
        QCOMPARE(send->title(), QStringLiteral("发送"));
    }

    // A publish dropped before the service took it while another device of the account added a link of
    // the same host into that magazine: nothing the user's articles show can tell whether that row is
    // the publish, so the tab says it is held and offers to send it again; sent, it goes once.
    void aLookAlikeLeavesTheChoiceToTheUser_data() { sizes(); }
    void aLookAlikeLeavesTheChoiceToTheUser()
    {
        launch(true);
        const QString dropped = QStringLiteral("https://blog.example.com/dropped-look-alike"),
                      other = QStringLiteral("https://blog.example.com/from-another-device");
        QVReleaseArticleViewController *publish = publishForm(dropped);
        const qint64 magazine = publish->bxAddPrepare()->magazine_list().first()->base_id().longLongValue();
        dropPublish(publish);
        QVERIFY(!sendAgainChoice(publish));
        m_world->insert("INSERT INTO articles (magazine, title, link, column_id, created, readable) VALUES (?,?,?,?,?,1)",
                        {magazine, QStringLiteral("来自 blog.example.com 的文章"), other, 8, DevWorld::now()});

        lookAtMyArticles();
        selectTab(2);
        QTRY_VERIFY(sendAgainChoice(publish));
        QTRY_VERIFY(publishWaits(publish));
        QCOMPARE(requests("article.add"), 1);
        chooseToSendAgain(publish, 1);
        QTRY_COMPARE(articlesWithLink(dropped), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.add"), 2);
        QCOMPARE(articlesWithLink(dropped), 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHeldWayOut test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_held_way_out.moc"
