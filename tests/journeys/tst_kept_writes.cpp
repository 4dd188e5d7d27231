// Writes kept in the account store across a start, and what it takes to settle them, in the whole
// shell against the development world: a write whose Quiv was killed inside its answer is held after
// the start exactly as within the run (a feedback, a publish with its title left empty, a comment,
// whose bar shows it again), a delete the list shows done leaves the store, and a new record is
// "made" only by a row showing the field that names it and "not made" only by the list read as far
// as it would be listed; a list read first that answers another record's list is no read.
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareViewController.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/LostWriteScreens.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QUrlQuery>
#include <QtTest>
#include <cstdio>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

// A Quiv of its own: this program run again on the home and service its parent gives it, which
// sends one write through its screens, says so on its standard output, and waits to be killed.
const char kChildWrite[] = "QUIV_KEPT_CHILD_WRITE";
const char kChildService[] = "QUIV_KEPT_CHILD_SERVICE";
const char kChildScreen[] = "QUIV_KEPT_CHILD_SCREEN";
const char kChildRecord[] = "QUIV_KEPT_CHILD_RECORD";
const char kChildSent[] = "KEPT-WRITE-SENT";

const QString kFeedback = QStringLiteral("启动以后还在的意见");
const QString kContact = QStringLiteral("13800138000");
const QString kWords = QStringLiteral("启动以后还在的评论");
const QString kLink = QStringLiteral("https://blog.example.com/no-title");
}

// What the tests of this file do on the screens, in this process or in the child's.
class KeptWriteScreens : public LostWriteScreens
{
protected:
    static qint64 firstMagazine(QVReleaseArticleViewController *publish)
    {
        const BXAddPreparePtr prepared = publish->bxAddPrepare();
        return prepared && !prepared->magazine_list().isEmpty() ? prepared->magazine_list().first()->base_id().longLongValue() : 0;
    }
    // On a form that already shows the magazine its held add went into: a column chosen, then ✓
    // (offered or not).
    static void tapDoneAgain(QVReleaseArticleViewController *publish)
    {
        auto *magazine = find<QVReleaseArticleCell>(publish, "magazineRow_0");
        if (!magazine->model().isSelected())
            tap(magazine);
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        tap(publish->doneButton());
    }

    // 意见反馈 opened after the start shows the kept feedback with its note and 提交 off, and sends
    // nothing; another text is another feedback, offered.
    void feedbackHeld()
    {
        const QString write = QStringLiteral("main.feedback");
        BXFeedBackViewController *form = feedbackForm();
        QVERIFY(form);
        QTRY_COMPARE(BXOutcomeNote::said(form->view()), BXUnknownWrites::outcomeText(write));
        QCOMPARE(find<QPlainTextEdit>(form, "contentTextView_")->toPlainText(), kFeedback);
        QCOMPARE(find<QLineEdit>(form, "mobileTextField_")->text(), kContact);
        auto *done = find<UIButton>(form, "doneBtn_");
        QVERIFY(!done->isEnabled());
        tap(done);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 0);
        find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(QStringLiteral("，再补一句"));
        QTRY_VERIFY(done->isEnabled());
        QVERIFY(BXOutcomeNote::said(form->view()).isEmpty());
    }

    static UITextView *commentBox(UIViewController *screen) { return find<UITextView>(screen, "textViewComment_"); }
    static UIButton *sendComment(UIViewController *screen) { return find<UIButton>(screen, "btnSubmitCommemt_"); }
    // What the comment bar says while it is closed (the pill on the article, the strip of the list).
    static QString closedBar(UIViewController *screen)
    {
        auto *title = find<UILabel>(screen, "btnCommentTitle_");
        return title && UI::isVisibleInTree(title) ? title->text().trimmed() : QString();
    }
    // The user's own comment on the article, made for the test.
    qint64 ownComment(const QString &words)
    {
        m_world->exec("INSERT INTO comments (article, user, content, created) VALUES (?,?,?,?)",
                      {kArticle, DevWorld::kMe, words, DevWorld::now()});
        return m_world->value("SELECT id FROM comments WHERE content = ?", {words}).toLongLong();
    }

    // Sends `write` through its screen, as the user does.
    void send(const QString &write, qint64 record)
    {
        if (write == "main.feedback") {
            BXFeedBackViewController *form = feedbackForm();
            find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(kFeedback);
            find<QLineEdit>(form, "mobileTextField_")->insert(kContact);
            tap(find<UIButton>(form, "doneBtn_"));
        } else if (write == "article.add") {
            // The title left empty: the service titles the link itself.
            QVReleaseArticleViewController *publish = publishForm(kLink);
            find<QLineEdit>(publish, "_titleField")->clear();
            publishIntoFirstMagazine(publish);
        } else if (write == "article.comment_add") {
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            openBar(article);
            commentBox(article)->insertPlainText(kWords);
            QTRY_VERIFY(sendComment(article)->isEnabled());
            tap(sendComment(article));
        } else if (write == "article.comment_delete") {
            homeScreen();
            BXWenZhangCommentViewController *comments = openComments(0, kArticle);
            auto *row = rowOf<BXArticleCommentCell>(comments->tableView(), record);
            QVERIFY2(row && row->deleteButton()->isVisible(), "no own comment to delete");
            tap(row->deleteButton());
            QTRY_VERIFY(UIAlertView::topAlert());
            clickAlert(1);
        }
    }

};

class KeptWriteChild : public QObject, public KeptWriteScreens
{
    Q_OBJECT
private slots:
    void sendAndWait()
    {
        const QStringList size = qEnvironmentVariable(kChildScreen).split('x');
        const QSize screen(size.value(0).toInt(), size.value(1).toInt());
        UI::setScreenSize(screen);
        BXApiHelper::setVersionHost(qEnvironmentVariable(kChildService));
        QStringList stages;
        AppDelegate::setStageObserver([&stages](const QString &s) { stages << s; });
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(stages.contains("root"));
        AppDelegate::shared()->window()->resize(screen);
        settle();
        send(qEnvironmentVariable(kChildWrite), qEnvironmentVariable(kChildRecord).toLongLong());
        QVERIFY(!QTest::currentTestFailed());
        std::printf("%s\n", kChildSent);
        std::fflush(stdout);
        // Killed by the parent.
        QTest::qWait(600000);
    }
};

class TestKeptWrites : public QObject, public KeptWriteScreens
{
    Q_OBJECT

    // Runs `write` in a Quiv of its own on this home and service, and kills it once the write has
    // gone out; the service's answer is held meanwhile (what it writes is in the world at once).
    void killedInsideItsAnswer(const QString &write, qint64 record = 0)
    {
        QFETCH(QSize, screen);
        quitApp();
        DevService::holdAnswers(*m_world, write, DevService::kHoldMaxMs);
        QProcess child;
        QProcessEnvironment env;
        env.insert(kChildWrite, write);
        env.insert(kChildService, m_server->baseUrl());
        env.insert(kChildScreen, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        env.insert(kChildRecord, QString::number(record));
        startChild(child, env, kChildSent);
        if (QTest::currentTestFailed())
            return;
        // On its way: the service has it (or its connection was closed unanswered).
        QTRY_VERIFY(requests(write) == 1);
        child.kill();
        QVERIFY(child.waitForFinished(QuivTest::kWaitMs));
        DevService::holdAnswers(*m_world, write, 0);
    }

    // A write another device of the account sends (a token of its own, bound to the account).
    void fromAnotherDevice(const QString &rel, const QList<QPair<QString, QString>> &fields)
    {
        QNetworkRequest request(QUrl(m_server->url(pathOf(rel))));
        request.setRawHeader("Token", DevService::signedInToken(*m_world).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery body;
        for (const auto &[k, v] : fields)
            body.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
        QNetworkReply *reply = m_net.post(request, body.toString(QUrl::FullyEncoded).toUtf8());
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("api_status").toInt(), 1);
        reply->deleteLater();
    }
    // The service's answer of read `rel` with `query`, as a device signed in to the account reads it.
    QJsonObject answerOf(const QString &rel, const QString &query)
    {
        QNetworkRequest request(QUrl(m_server->url(pathOf(rel) + "?" + query)));
        request.setRawHeader("Token", DevService::signedInToken(*m_world).toUtf8());
        QNetworkReply *reply = m_net.get(request);
        [&] { QTRY_VERIFY(reply->isFinished()); }();
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }
    QNetworkAccessManager m_net;

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        m_watch.reset();
        if (m_server) {
            m_server->holdAnswers({});
            m_server->releaseAllHeld();
        }
        closeAlerts();
        endTest();
    }

    // A write on its way when Quiv is killed (the service made it, its answer held): after the start
    // it is held exactly as within the run. A feedback's form shows what was sent with its note and
    // 提交 off; a publish whose title was left empty is held on the publish tab until the user's
    // articles say it was made; the comment bar of the article shows the comment under its note (closed,
    // on the article and on its comment list, it says the note), and the article asks its comments
    // until they say. Nothing goes out a second time.
    // A guest's feedback is held after the start too: nobody signed in, what it sent is still read.
    void aGuestsFeedbackKilledInsideItsAnswerIsHeldAfterTheStart_data() { sizes(); }
    void aGuestsFeedbackKilledInsideItsAnswerIsHeldAfterTheStart()
    {
        launch(true, false);
        killedInsideItsAnswer(QStringLiteral("main.feedback"));
        if (QTest::currentTestFailed())
            return;
        launch(false, false);
        QVERIFY(!BXCDataHelper::sharedInstance()->account() || !BXCDataHelper::sharedInstance()->account()->active());
        feedbackHeld();
    }

    void aWriteKilledInsideItsAnswerIsHeldAfterTheStart_data()
    {
        writesAtBothSizes({"main.feedback", "article.add", "article.comment_add"});
    }
    void aWriteKilledInsideItsAnswerIsHeldAfterTheStart()
    {
        QFETCH(QString, write);
        launch(true);
        killedInsideItsAnswer(write);
        if (QTest::currentTestFailed())
            return;

        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles(write);
        if (write == "main.feedback") {
            feedbackHeld();
        } else if (write == "article.add") {
            // The share sheet, which reads the store too, holds that link into that magazine back.
            {
                Sheet sheet(kLink);
                sheet.choose(0);
                QVERIFY(sheet.vc->isHeldBack());
                QVERIFY(!sheet.vc->doneButton()->isEnabled());
            }
            QVReleaseArticleViewController *publish = publishForm(kLink);
            QTRY_VERIFY(publishWaits(publish));
            tapDoneAgain(publish);
            QVERIFY(publishWaits(publish));
            QVERIFY(waitForAnswers(QString()));
            QCOMPARE(requests(write), 0);
            // The service titled the link itself; its row names the link.
            lookAtMyArticles();
            QTRY_COMPARE(settled->made, 1);
            selectTab(2);
            QTRY_VERIFY(!publish->addUnknown());
            QVERIFY(!publish->doneButton()->isEnabled());
            QCOMPARE(requests(write), 0);
            QCOMPARE(articlesWithLink(kLink), 1);
        } else {
            // The article's comments are held: the bar is looked at while the article waits for them.
            const QString comments = pathOf("article.comments");
            m_server->holdAnswers([comments](const TestRequest &r) { return r.path == comments; });
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            // Asked by the article itself, the comment list never opened.
            QTRY_VERIFY(requests("article.comments") >= 1);
            // Closed, the bar says the comment waits: on the article, and on its comment list.
            QTRY_COMPARE(closedBar(article), BXUnknownWrites::outcomeText(write));
            tap(find<UIButton>(article, "Nav_dianzan_btn_"));
            auto *list = shown<BXWenZhangCommentViewController>(0);
            QCOMPARE(closedBar(list), BXUnknownWrites::outcomeText(write));
            back(0);
            QCOMPARE(top(0), static_cast<UIViewController *>(article));
            openBar(article);
            QCOMPARE(commentBox(article)->toPlainText(), kWords);
            QCOMPARE(barNote(article), BXUnknownWrites::outcomeText(write));
            QVERIFY(!sendComment(article)->isEnabled());
            tap(sendComment(article));
            QCOMPARE(requests(write), 0);
            QCOMPARE(settled->made, -1);
            m_server->holdAnswers({});
            m_server->releaseAllHeld();
            // Listed: the box is emptied as after an answered comment.
            QTRY_COMPARE(settled->made, 1);
            QTRY_COMPARE(barNote(article), QString());
            QCOMPARE(commentBox(article)->toPlainText(), QString());
            QCOMPARE(closedBar(article), QStringLiteral("写评论..."));
            QCOMPARE(requests(write), 0);
            QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ?", {kWords}), 1);
        }
        if (write != "main.feedback")
            QTRY_VERIFY(BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());
    }

    // A comment that never reached the service, its Quiv killed before an answer: after the start the
    // article's bar keeps the user's text under the note; its comments say it is not there, the note
    // goes and the text is there to send, once.
    void aDroppedCommentIsTheUsersAfterTheStart_data() { sizes(); }
    void aDroppedCommentIsTheUsersAfterTheStart()
    {
        launch(true);
        // Taken in by no service: the connection stays open without an answer until Quiv is killed.
        m_server->failFirst(pathOf("article.comment_add"), 1, TestReply::hang());
        killedInsideItsAnswer("article.comment_add");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ?", {kWords}), 0);

        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles("article.comment_add");
        const QString comments = pathOf("article.comments");
        m_server->holdAnswers([comments](const TestRequest &r) { return r.path == comments; });
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        openBar(article);
        QCOMPARE(commentBox(article)->toPlainText(), kWords);
        QCOMPARE(barNote(article), BXUnknownWrites::outcomeText("article.comment_add"));
        QVERIFY(!sendComment(article)->isEnabled());
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        QTRY_COMPARE(settled->made, 0);
        QTRY_COMPARE(barNote(article), QString());
        QCOMPARE(commentBox(article)->toPlainText(), kWords);
        QTRY_VERIFY(sendComment(article)->isEnabled());
        tap(sendComment(article));
        sentTimes("article.comment_add", 1);
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ?", {kWords}), 1);
    }

    // A comment delete on its way when Quiv is killed (the service deleted it): after the start the
    // comments no longer list it, and that settles it: its row leaves the account store.
    void aDeleteTheListShowsDoneLeavesTheStore_data() { sizes(); }
    void aDeleteTheListShowsDoneLeavesTheStore()
    {
        launch(true);
        const qint64 comment = ownComment(QStringLiteral("要删掉的评论"));
        killedInsideItsAnswer("article.comment_delete", comment);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_world->count("SELECT count(*) FROM comments WHERE id = ?", {comment}), 0);

        launch(false);
        QCOMPARE(BXCDataHelper::sharedInstance()->unknownWritesKept().size(), 1);
        const std::shared_ptr<Settled> settled = watchSettles("article.comment_delete");
        homeScreen();
        BXWenZhangCommentViewController *list = openComments(0, kArticle);
        QVERIFY(!idsIn(list->tableView()).contains(comment));
        QTRY_COMPARE(settled->made, 1);
        QVERIFY(BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());
        QCOMPARE(requests("article.comment_delete"), 0);
    }

    // A post of the share sheet whose title was left empty, with no answer (the service made it):
    // Quiv's publish tab holds that link into that magazine back, in this run and after a start,
    // until the user's articles say it was made: one copy.
    void aSheetPostWithItsTitleEmptiedIsHeldByQuiv_data() { sizes(); }
    void aSheetPostWithItsTitleEmptiedIsHeldByQuiv()
    {
        launch(true);
        const QString link = QStringLiteral("https://blog.example.com/shared-no-title");
        DevService::closeUnanswered(*m_world, "article.add");
        {
            Sheet sheet(link);
            sheet.vc->view()->findChild<QLineEdit *>(QStringLiteral("_titleField"))->clear();
            sheet.choose(0);
            tap(sheet.vc->doneButton());
            QTRY_COMPARE(sheet.vc->postOutcome(), QVShareViewController::PostOutcome::Unknown);
        }
        DevService::closeUnanswered(*m_world, "article.add", false);
        QCOMPARE(articlesWithLink(link), 1);
        QCOMPARE(m_world->value("SELECT title FROM articles WHERE link = ?", {link}).toString(),
                 QStringLiteral("来自 blog.example.com 的文章"));

        QVReleaseArticleViewController *publish = publishForm(link);
        QTRY_VERIFY(publishWaits(publish));
        quitApp();
        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        publish = publishForm(link);
        QTRY_VERIFY(publishWaits(publish));
        tapDoneAgain(publish);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.add"), 0);
        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 1);
        QCOMPARE(articlesWithLink(link), 1);
    }

    // Made needs the row of the link: a publish dropped before the service, after another device of
    // the account added another link of the same host (titled alike by the service) into the same
    // magazine since Quiv last read its articles, is never taken as made after the start. That row
    // may as well be the publish with its link rewritten: the outcome stays unknown, the link held.
    void anotherLinkOfTheHostIsNoProof_data() { sizes(); }
    void anotherLinkOfTheHostIsNoProof()
    {
        launch(true);
        lookAtMyArticles();
        QTRY_VERIFY(requests("my.article") > 0 && inFlight(pathOf("my.article")) == 0);
        const QString mine = QStringLiteral("https://blog.example.com/mine"), other = QStringLiteral("https://blog.example.com/other-device");
        QVReleaseArticleViewController *publish = publishForm(mine);
        const qint64 magazine = firstMagazine(publish);
        QVERIFY(magazine);
        fromAnotherDevice("article.add", {{"url", other}, {"title", ""}, {"magazine", QString::number(magazine)}, {"category", "8"}});
        QCOMPARE(articlesWithLink(other), 1);
        // The other device's publish, then this one.
        dropPublish(publish, 2);
        QCOMPARE(articlesWithLink(mine), 0);

        quitApp();
        launch(false);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        lookAtMyArticles();
        QTRY_VERIFY(requests("my.article") > 0 && inFlight(pathOf("my.article")) == 0);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QVERIFY(settled->made != 1);
        publish = publishForm(mine);
        QTRY_VERIFY(publishWaits(publish));
        tapDoneAgain(publish);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.add"), 0);
        QCOMPARE(articlesWithLink(mine), 0);
        QCOMPARE(articlesWithLink(other), 1);
    }

    // Not made needs the list read as far as the record would be listed: a publish the service made
    // (its answer lost) while the user's articles are listed oldest first is not on their first page,
    // which says nothing of it; the tab keeps it held and sends nothing. The tab's own walk, read on
    // to the list's end, finds it made.
    void aFirstPageWithoutTheWriteIsNoProof_data() { sizes(); }
    void aFirstPageWithoutTheWriteIsNoProof()
    {
        launch(true);
        QVERIFY(m_world->count("SELECT count(*) FROM articles a JOIN magazines m ON a.magazine = m.id"
                               " WHERE m.owner = ? AND a.deleted = 0", {DevWorld::kMe}) > 6);
        const std::shared_ptr<Settled> settled = watchSettles("article.add");
        lookAtMyArticles();
        QTRY_VERIFY(requests("my.article") > 0 && inFlight(pathOf("my.article")) == 0);
        DevService::articlesOldestFirst(*m_world);
        const QString link = QStringLiteral("https://blog.example.com/made-out-of-sight");
        QVReleaseArticleViewController *publish = publishForm(link);
        DevService::closeUnanswered(*m_world, "article.add");
        publishIntoFirstMagazine(publish);
        sentTimes("article.add", 1);
        DevService::closeUnanswered(*m_world, "article.add", false);
        QCOMPARE(articlesWithLink(link), 1);
        QTRY_VERIFY(publishWaits(publish));
        // The form's own asks walk the list on past its first page and would find it there: the
        // later pages wait, so that only reads of the first page speak until they are let go.
        const QString mine = pathOf("my.article");
        const auto laterPage = [mine](const QString &path, const QString &page) { return path.endsWith(mine) && page.toInt() > 1; };
        m_server->holdAnswers([laterPage](const TestRequest &r) {
            return laterPage(r.path, r.queryValue("page").isEmpty() ? r.formValue("page") : r.queryValue("page"));
        });
        const auto firstPagesInFlight = [mine, laterPage] {
            int n = 0;
            for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
                n += !r->isFinished() && r->url().path().endsWith(mine) && !laterPage(r->url().path(), QUrlQuery(r->url()).queryItemValue("page"));
            return n;
        };

        // The articles' first page, oldest first, is read again, and again while it is awaited.
        const int asked = requests("my.article");
        lookAtMyArticles();
        QTRY_VERIFY(requests("my.article") >= asked + 1 && firstPagesInFlight() == 0);
        settle();
        QCOMPARE(settled->made, -1);
        QTRY_VERIFY(requests("my.article") >= asked + 2 && firstPagesInFlight() == 0);
        settle();
        QCOMPARE(settled->made, -1);
        selectTab(2);
        QTRY_VERIFY(publishWaits(publish));
        tap(publish->doneButton());
        QVERIFY(waitForAnswers(pathOf("article.add")));
        QCOMPARE(requests("article.add"), 1);
        QCOMPARE(settled->made, -1);
        m_server->holdAnswers(nullptr);
        m_server->releaseAllHeld();

        // The form's walk reads on to the list's end, where the record is.
        QTRY_COMPARE(settled->made, 1);
        QCOMPARE(requests("article.add"), 1);
        QCOMPARE(articlesWithLink(link), 1);
    }

    // The list a new record goes into is read before the write when this run holds none of it; an
    // answer of another record's list (another article's comments, another special topic) is no
    // read of it: nothing is sent, and the next try, answered rightly, goes once.
    void aListReadFirstOfAnotherRecordIsNoRead_data() { writesAtBothSizes({"article.comment_add", "special.commit"}); }
    void aListReadFirstOfAnotherRecordIsNoRead()
    {
        QFETCH(QString, write);
        launch(true);
        homeScreen();
        std::function<void()> act;
        std::function<int()> inWorld;
        QString read;
        if (write == "article.comment_add") {
            // 3015's comments run to a second page, whose address names 3015.
            read = "article.comments";
            m_server->failFirst(pathOf(read), 1, TestReply::json(answerOf(read, "id=3015")));
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            act = [article] {
                if (!find(article, "commentBarView_")->isVisible())
                    openBar(article);
                if (commentBox(article)->toPlainText().isEmpty())
                    commentBox(article)->insertPlainText(kWords);
                tap(sendComment(article));
            };
            inWorld = [this] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {kWords}); };
        } else {
            const qint64 own = m_world->value("SELECT a.id FROM articles a JOIN magazines m ON a.magazine = m.id"
                                              " WHERE m.owner = ? AND a.deleted = 0 ORDER BY a.id LIMIT 1", {DevWorld::kMe}).toLongLong();
            BXWenZhangInfoViewController *article = pushArticle(0, own);
            tap(find<UIButton>(article, "Nav_zhuanfa_btn_"));
            tap(article->recommendView()->findChild<UIButton *>("recommendSpecialBtn"));
            QTRY_VERIFY(article->specialList() && article->specialList()->special_list().size() >= 2);
            settle();
            const QList<BXSpecialModelPtr> topics = article->specialList()->special_list();
            const qint64 into = topics.at(0)->base_id().longLongValue(), other = topics.at(1)->base_id().longLongValue();
            read = "special.detail";
            m_server->failFirst(pathOf(read), 1, TestReply::json(answerOf(read, QStringLiteral("id=%1").arg(other))));
            auto *done = article->specialSheet()->findChild<UIButton *>("specialDoneBtn");
            act = [article, done] {
                article->selectSpecial(0);
                tap(done);
            };
            inWorld = [this, own, into] {
                return m_world->count("SELECT count(*) FROM special_articles WHERE special = ? AND article = ?", {into, own});
            };
        }
        const int reads = requests(read);
        act();
        QTRY_VERIFY(requests(read) == reads + 1 && inFlight(pathOf(read)) == 0);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QCOMPARE(requests(write), 0);
        QCOMPARE(inWorld(), 0);
        act();
        sentTimes(write, 1);
        QCOMPARE(inWorld(), 1);
    }

    // A publish whose answer was lost (the service made it), then a sign-out: in the run, or one whose
    // answer was lost too and that the next start settles with the service. Either way a guest waits
    // for nothing of the account's, the store keeps the publish for it, and signed in again as that
    // account, the publish tab holds the same link back; 我的文章 says it was made, and there is one copy.
    void aSignOutKeepsTheAccountsWrites_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("settledAtStart");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}}) {
            QTest::addRow("signed out in the run, %s", qPrintable(name)) << size << false;
            QTest::addRow("sign-out settled at the next start, %s", qPrintable(name)) << size << true;
        }
    }
    void aSignOutKeepsTheAccountsWrites()
    {
        QFETCH(bool, settledAtStart);
        const QString write = QStringLiteral("article.add");
        const QString link = QStringLiteral("https://blog.example.com/kept-for-its-account");
        launch(true);
        QVReleaseArticleViewController *publish = publishForm(link);
        DevService::closeUnanswered(*m_world, write);
        publishIntoFirstMagazine(publish);
        sentTimes(write, 1);
        DevService::closeUnanswered(*m_world, write, false);
        QCOMPARE(articlesWithLink(link), 1);
        QTRY_VERIFY(publishWaits(publish));

        if (!settledAtStart) {
            signOut();
        } else {
            // The sign-out's answer is lost and the account read refused: Quiv ends signed in, and the
            // next start settles the sign-out with the service.
            BXMineMainViewController *me = signedInMeTab();
            m_server->failFirst(pathOf("my.home"), 100000,
                                TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用，请稍后再试"))));
            tap(find<UIButton>(me, "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            QTRY_VERIFY(find<UIButton>(settings, "logOutBtn"));
            DevService::closeUnanswered(*m_world, "account.logout");
            tap(find<UIButton>(settings, "logOutBtn"));
            sentTimes("account.logout", 1);
            QTRY_VERIFY(BXCDataHelper::accountUnsettled());
            DevService::closeUnanswered(*m_world, "account.logout", false);
            QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
            quitApp();
            launch(false);
            QTRY_VERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        }
        // A guest waits for none of the account's writes; the store keeps them for it.
        QVERIFY(BXUnknownWrites::unknownCreates(write).isEmpty());
        QVERIFY(!BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());

        signIn();
        const std::shared_ptr<Settled> settled = watchSettles(write);
        publish = publishForm(link);
        // Held, or already settled by the reads the sign-in and the form make: either way a tap sends
        // nothing again.
        QTRY_VERIFY(publishWaits(publish) || settled->made == 1);
        if (settled->made == 0) {
            tapDoneAgain(publish);
            QVERIFY(waitForAnswers(QString()));
            QVERIFY(publishWaits(publish) || settled->made == 1);
        }
        QCOMPARE(articlesWithLink(link), 1);
        lookAtMyArticles();
        QTRY_COMPARE(settled->made, 1);
        QCOMPARE(articlesWithLink(link), 1);
        QTRY_VERIFY(BXCDataHelper::sharedInstance()->unknownWritesKept().isEmpty());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!qEnvironmentVariableIsEmpty(kChildWrite)) {
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        KeptWriteChild child;
        return QTest::qExec(&child, QStringList{QCoreApplication::applicationFilePath()});
    }
    TestKeptWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kept_writes.moc"
