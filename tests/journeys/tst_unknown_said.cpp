// What the screen that sent a write says and keeps when the write's answer never came (the service
// acts, or not, then closes the connection unanswered), in the whole shell against the development
// world: the outcome is unknown, never "failed"; what the user typed stays; the write is not offered
// again; the screen follows the service's word once it comes. And a screen that leaves by itself
// after a delay leaves only itself.
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {
const QString kRefusal = QStringLiteral("服务暂时不可用，请稍后再试");
constexpr qint64 kArticle = 3016;
}

class TestUnknownSaid : public QObject, public ShellJourney
{
    Q_OBJECT

    // Every brief message shown while the test runs.
    QStringList m_said;
    QTimer m_watch;

    void listen()
    {
        m_said.clear();
        m_watch.start(5);
    }
    bool saidFailed() const
    {
        for (const QString &s : m_said)
            if (s.contains(QStringLiteral("网络")) || s.contains(QStringLiteral("失败")))
                return true;
        return false;
    }
    static bool saying(const QString &text)
    {
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (h->labelText() == text)
                return true;
        return false;
    }
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    bool sent(const QString &rel) { return inFlight(pathOf(rel)) == 0; }
    // The lasting note over the screen, while it shows.
    static QString note(UIViewController *screen)
    {
        return screen && screen->view()->isVisible() ? BXOutcomeNote::said(screen->view()) : QString();
    }
    static QString barNote(UIViewController *screen)
    {
        auto *label = find<UILabel>(screen, "commentNote_");
        return label && UI::isVisibleInTree(label) ? label->text() : QString();
    }
    // Reads of `rel` are refused until called again with `on` false.
    void refuse(const QString &rel, bool on)
    {
        m_server->failFirst(pathOf(rel), on ? 100000 : 0, TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal)));
    }
    // The write's answer is lost; the service made it (`made`) or never saw it.
    void loseAnswer(const QString &rel, bool made)
    {
        if (made)
            DevService::closeUnanswered(*m_world, rel);
        else
            m_server->failFirst(pathOf(rel), 1, TestReply::closeUnanswered());
    }

    // Tapped again while the form says its note: nothing more goes out, and the note stays.
    void tapSendsNothing(UIButton *send, const QString &write, UIViewController *form, const QString &sentence)
    {
        QVERIFY(!send->isEnabled());
        tap(send);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QCOMPARE(requests(write), 1);
        QCOMPARE(note(form), sentence);
    }

    BXWenZhangCommentViewController *openComments(UIViewController *article)
    {
        tap(find<UIButton>(article, "Nav_dianzan_btn_"));
        auto *comments = shown<BXWenZhangCommentViewController>(0);
        [&] { QTRY_VERIFY(comments->commentsModel()); }();
        return comments;
    }
    bool listed(BXWenZhangCommentViewController *comments, const QString &words)
    {
        for (const BXModelAryPtr &ary : PullingTable(comments->tableView()).p_dataAry())
            for (const BXModelPtr &r : ary->rows)
                if (r->fieldText("content") == words)
                    return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        connect(&m_watch, &QTimer::timeout, this, [this] {
            for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
                if (!h->labelText().isEmpty() && !m_said.contains(h->labelText()))
                    m_said << h->labelText();
        });
    }
    void init() { startTestInAppTime(); }
    void cleanup()
    {
        m_watch.stop();
        closeAlerts();
        endTestInAppTime();
    }

    // A comment whose answer never came, from the article's bar or the comment list's: the bar
    // keeps the text with the note, 发送 again sends nothing, and once the list has said, the text
    // is gone (listed) or there to send (not made).
    void aLostCommentStaysInTheBar_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("made");
        for (const char *bar : {"article", "list"})
            for (bool made : {true, false}) {
                QTest::addRow("%s, %s, 375x667", bar, made ? "made" : "not made") << QSize(375, 667) << QString(bar) << made;
                QTest::addRow("%s, %s, 320x480", bar, made ? "made" : "not made") << QSize(320, 480) << QString(bar) << made;
            }
    }
    void aLostCommentStaysInTheBar()
    {
        QFETCH(QString, bar);
        QFETCH(bool, made);
        launch(true);
        const QString words = QStringLiteral("没有回音的评论");
        auto inWorld = [&] { return m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}); };
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        UIViewController *screen = article;
        BXWenZhangCommentViewController *comments = nullptr;
        if (bar == "list")
            screen = comments = openComments(article);
        auto *text = find<UITextView>(screen, "textViewComment_");
        auto *send = find<UIButton>(screen, "btnSubmitCommemt_");
        QVERIFY(text && send);
        // What the comments held before the comment goes is known (read first when the run holds none).
        if (bar == "article") {
            ShellJourney::openComments(0, kArticle);
            back(0);
            QVERIFY(waitForAnswers(QString()));
        }
        refuse("article.comments", true);
        loseAnswer("article.comment_add", made);
        listen();

        tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(find(screen, "commentBarView_")->isVisible());
        text->insertPlainText(words);
        tap(send);
        QTRY_VERIFY(requests("article.comment_add") == 1 && sent("article.comment_add"));
        QCOMPARE(inWorld(), made ? 1 : 0);
        // Said in the bar, with the text kept there.
        const QString sentence = QStringLiteral("评论结果未知，请在评论列表查看");
        QTRY_COMPARE(barNote(screen), sentence);
        QTRY_VERIFY(find(screen, "commentBarView_")->isVisible());
        QCOMPARE(text->toPlainText(), words);
        // 发送 is drawn off: a tap sends nothing, and the bar still says so.
        QVERIFY(!send->isEnabled());
        tap(send);
        QTRY_COMPARE(barNote(screen), sentence);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("article.comment_add"), 1);
        QCOMPARE(text->toPlainText(), words);
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));

        // The service's word: the list read from its start.
        refuse("article.comments", false);
        if (bar == "article") {
            article->finishEdit();
            settle();
            comments = openComments(article);
        }
        QTRY_COMPARE(listed(comments, words), made);
        QTRY_COMPARE(barNote(screen), QString());
        if (bar == "article")
            back(0);
        QTRY_COMPARE(text->toPlainText(), made ? QString() : words);
        if (!made) {
            // Not there: the text is the user's to send, and it goes.
            tap(find<UIButton>(screen, "btnComment_"));
            QTRY_VERIFY(find(screen, "commentBarView_")->isVisible());
            QCOMPARE(text->toPlainText(), words);
            tap(send);
            QTRY_COMPARE(requests("article.comment_add"), 2);
        }
        QTRY_COMPARE(inWorld(), 1);
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));
    }

    // A comment that failed (refused by the service, or a failure of the service): the bar says so and
    // keeps the text, also when it opens again; sent again, it goes.
    void aFailedCommentStaysInTheBar_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("failure");
        for (const char *bar : {"article", "list"})
            for (const char *failure : {"refused", "server failure"}) {
                QTest::addRow("%s, %s, 375x667", bar, failure) << QSize(375, 667) << QString(bar) << QString(failure);
                QTest::addRow("%s, %s, 320x480", bar, failure) << QSize(320, 480) << QString(bar) << QString(failure);
            }
    }
    void aFailedCommentStaysInTheBar()
    {
        QFETCH(QString, bar);
        QFETCH(QString, failure);
        launch(true);
        const QString words = QStringLiteral("没能发出的评论");
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        UIViewController *screen = bar == "list" ? openComments(article) : static_cast<UIViewController *>(article);
        auto *text = find<UITextView>(screen, "textViewComment_");
        auto *send = find<UIButton>(screen, "btnSubmitCommemt_");
        QVERIFY(text && send);
        m_server->failFirst(pathOf("article.comment_add"), 1,
                            failure == "refused" ? TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("评论失败")))
                                                 : TestReply::json(envelope(QJsonObject(), 0, 0, QStringLiteral("系统维护"))));
        listen();
        tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(find(screen, "commentBarView_")->isVisible());
        text->insertPlainText(words);
        tap(send);
        QTRY_VERIFY(requests("article.comment_add") == 1 && sent("article.comment_add"));
        QTRY_VERIFY(!m_said.isEmpty());
        QCOMPARE(barNote(screen), QString());
        // Closed and opened again: the text is there.
        if (auto *bg = find<QWidget>(screen, "commentBarView_"); bg->isVisible())
            UIKeyboardWatcher::resignFirstResponder(text);
        QTRY_VERIFY(!find(screen, "commentBarView_")->isVisible());
        tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(find(screen, "commentBarView_")->isVisible());
        QCOMPARE(text->toPlainText(), words);
        QTRY_VERIFY(send->isEnabled());
        tap(send);
        QTRY_COMPARE(requests("article.comment_add"), 2);
        QTRY_COMPARE(m_world->count("SELECT count(*) FROM comments WHERE content = ?", {words}), 1);
    }

    // The note over the box of a comment that got no answer, on the 评论 list's bar and on the
    // article's: the bar grows upwards to hold it; the box keeps the height and the place it has
    // without the note, under the note and not behind it, and shows its line whole (no scroll bar).
    void aNoteOverTheCommentBoxLeavesTheBoxItsHeight_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("bar");
        for (const char *bar : {"list", "article"})
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::addRow("%s, %s", bar, qPrintable(name)) << size << QString(bar);
    }
    void aNoteOverTheCommentBoxLeavesTheBoxItsHeight()
    {
        QFETCH(QString, bar);
        launch(true);
        homeScreen();
        BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
        UIViewController *screen = bar == "list" ? openComments(article) : static_cast<UIViewController *>(article);
        if (bar == "article") {
            // What the comments held before the comment goes is known.
            ShellJourney::openComments(0, kArticle);
            back(0);
            QVERIFY(waitForAnswers(QString()));
        }
        auto *box = find<UITextView>(screen, "textViewComment_");
        auto *commentBar = find<QWidget>(screen, "commentBarView_");
        auto *noteLabel = find<QWidget>(screen, "commentNote_");
        QVERIFY(box && commentBar && noteLabel);
        auto inWindow = [](QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
        // No read of the comments can settle it meanwhile: the note stays.
        refuse("article.comments", true);
        loseAnswer("article.comment_add", false);

        tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(commentBar->isVisible());
        settle();
        const QRect without = inWindow(box), barWithout = inWindow(commentBar);
        QVERIFY(barWithout.contains(without));
        box->insertPlainText(QStringLiteral("等一个回音"));
        tap(find<UIButton>(screen, "btnSubmitCommemt_"));
        QTRY_VERIFY(requests("article.comment_add") == 1 && sent("article.comment_add"));
        QTRY_COMPARE(barNote(screen), QStringLiteral("评论结果未知，请在评论列表查看"));
        QTRY_VERIFY(commentBar->isVisible());
        settle();
        const QRect with = inWindow(box), note = inWindow(noteLabel), barWith = inWindow(commentBar);
        const QByteArray said = QStringLiteral("box %1,%2 %3x%4 without the note, %5,%6 %7x%8 with it under the note %9,%10 %11x%12; "
                                               "bar %13..%14, then %15..%16")
                                    .arg(without.x()).arg(without.y()).arg(without.width()).arg(without.height())
                                    .arg(with.x()).arg(with.y()).arg(with.width()).arg(with.height())
                                    .arg(note.x()).arg(note.y()).arg(note.width()).arg(note.height())
                                    .arg(barWithout.top()).arg(barWithout.bottom()).arg(barWith.top()).arg(barWith.bottom())
                                    .toUtf8();
        QVERIFY2(with == without, said.constData());
        QVERIFY2(!note.intersects(with) && barWith.contains(note) && barWith.contains(with), said.constData());
        QVERIFY2(barWith.bottom() == barWithout.bottom() && barWith.height() > barWithout.height(), said.constData());
        QVERIFY(!box->verticalScrollBar()->isVisible());
    }

    // An account write or a form's save whose answer never came: the screen says the outcome is
    // unknown and does not offer the write again; the service's word closes it as after an answer
    // (made), or offers the form again as the user left it (not made).
    void aLostFormFollowsTheService_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("made");
        for (const char *write : {"account.login", "account.register", "account.logout", "my.edit", "magazine.edit", "article.edit"})
            for (bool made : {true, false})
                QTest::addRow("%s, %s, %s", write, made ? "made" : "not made", made ? "375x667" : "320x480")
                    << (made ? QSize(375, 667) : QSize(320, 480)) << QString(write) << made;
        QTest::addRow("account.login, made, 320x480") << QSize(320, 480) << QString("account.login") << true;
        QTest::addRow("account.logout, made, 320x480") << QSize(320, 480) << QString("account.logout") << true;
        QTest::addRow("account.register, made, 320x480") << QSize(320, 480) << QString("account.register") << true;
    }
    void aLostFormFollowsTheService()
    {
        QFETCH(QString, write);
        QFETCH(bool, made);
        const bool signsIn = write == "account.login" || write == "account.register";
        launch(true, !signsIn);
        const int tab = write == "magazine.edit" || write == "article.edit" ? 3 : 4;
        const QString newName = QStringLiteral("没有回音的名字");
        UIViewController *form = nullptr;
        UIViewController *under = nullptr;
        UIButton *send = nullptr;
        QString sentence;
        qint64 magazine = 0;
        if (write == "account.login") {
            selectTab(4);
            under = top(4);
            QTRY_VERIFY(UI::isVisibleInTree(find(under, "Header_login_btn_")));
            tap(find<UIButton>(under, "Header_login_btn_"));
            form = shown<QVLoginViewController>(4);
            find<QLineEdit>(form, "accountTextField_")->insert("13800138000");
            find<QLineEdit>(form, "passwordTextField_")->insert("any-password");
            send = find<UIButton>(form, "loginBtn_");
            sentence = QStringLiteral("登录结果未知，请在“我的”页查看");
        } else if (write == "account.register") {
            selectTab(4);
            under = top(4);
            QTRY_VERIFY(UI::isVisibleInTree(find(under, "Header_login_btn_")));
            tap(find<UIButton>(under, "Header_login_btn_"));
            tap(find<UIButton>(shown<QVLoginViewController>(4), "registerBtn_"));
            form = shown<BXRegisterViewController>(4);
            find<QLineEdit>(form, "mobileTextField_")->insert("13800138000");
            find<QLineEdit>(form, "signTextField_")->insert("1234");
            find<QLineEdit>(form, "passwordTextField_")->insert("new-password");
            send = find<UIButton>(form, "nextStepBtn_");
            sentence = QStringLiteral("注册结果未知，请在“我的”页查看");
        } else if (write == "account.logout") {
            BXMineMainViewController *me = signedInMeTab();
            tap(find<UIButton>(me, "setting_btn_"));
            form = shown<BXSettingViewController>(4);
            QTRY_VERIFY(find<UIButton>(form, "logOutBtn"));
            send = find<UIButton>(form, "logOutBtn");
            sentence = QStringLiteral("退出结果未知，请在“我的”页查看");
        } else if (write == "my.edit") {
            BXMineMainViewController *me = signedInMeTab();
            under = me;
            me->onClickEditInfo();
            form = shown<BXEditInformationViewController>(4);
            auto *nick = find<QLineEdit>(form, "nickNameTextField_");
            QTRY_VERIFY(!nick->text().isEmpty());
            nick->clear();
            nick->insert(newName);
            send = find<UIButton>(form, "saveBtn");
            sentence = QStringLiteral("保存结果未知，请在“我的”页查看");
        } else if (write == "article.edit") {
            selectTab(3);
            auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
            QTRY_VERIFY(mine && mine->bxMymagazine());
            tap(find<UIButton>(mine, "mywenzhang_btn_"));
            QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
            BXMyWenZhangTableViewCell *row = nullptr;
            QTRY_VERIFY((row = cell<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), 0, 0)) && row->bxArticleModel());
            under = mine;
            mine->editArticle(row->bxArticleModel());
            auto *editor = shown<QVReleaseArticleViewController>(3);
            // The form is built once the article's edit data is in.
            QLineEdit *title = nullptr;
            QTRY_VERIFY((title = find<QLineEdit>(editor, "_titleField")) && !title->text().isEmpty()
                            && editor->doneButton()->isEnabled());
            settle();
            title->clear();
            title->insert(newName);
            form = editor;
            send = editor->doneButton();
            sentence = QStringLiteral("保存结果未知，请转到荟页查看");
        } else {
            selectTab(3);
            auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
            QTRY_VERIFY(mine && mine->bxMymagazine());
            const BXModelAryPtr own = PullingTable(mine->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
            QVERIFY(own && own->count() > 0);
            magazine = own->at(0)->fieldNumber(QStringLiteral("base_id")).longLongValue();
            under = pushMagazine(3, magazine);
            tap(find<UIButton>(under, "actionBtn"));
            auto *editor = shown<BXFoundMainViewController>(3);
            QTRY_VERIFY(editor->bxMagazineCreate());
            settle();
            editor->titleTextField_()->clear();
            editor->titleTextField_()->insert(newName);
            form = editor;
            send = find<UIButton>(form, "saveButton");
            sentence = QStringLiteral("保存结果未知，请转到荟页查看");
        }
        QVERIFY(form && send);
        // The service's word is refused until the test lets it through.
        const QString read = write == "magazine.edit" ? "magazine.edit_config"
                             : write == "article.edit" ? "article.edit_prepare"
                                                       : "my.home";
        refuse(read, true);
        loseAnswer(write, made);
        listen();

        tap(send);
        QTRY_VERIFY(requests(write) == 1 && sent(write));
        QTRY_COMPARE(note(form), sentence);
        tapSendsNothing(send, write, form, sentence);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));

        refuse(read, false);
        QPointer<UIViewController> open(form);
        if (write == "account.logout") {
            // 设置 stays, as the service holds the account.
            QTRY_COMPARE(note(form), QString());
            QCOMPARE(top(4), form);
            QCOMPARE(BXCDataHelper::sharedInstance()->account()->active(), !made);
            QCOMPARE(find<UIButton>(form, "logOutBtn") != nullptr, !made);
            QCOMPARE(UI::isVisibleInTree(find(form, "topGroup")), !made);
            if (!made) {
                QVERIFY(find<UIButton>(form, "logOutBtn")->isEnabled());
                tap(find<UIButton>(form, "logOutBtn"));
                QTRY_COMPARE(requests(write), 2);
                QTRY_VERIFY(!BXCDataHelper::sharedInstance()->account()->active());
            }
        } else if (made) {
            // Taken: closed as after its answer.
            QTRY_COMPARE(top(tab), under);
            QTRY_VERIFY(!open);
            if (signsIn)
                QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        } else {
            // Not taken: open as the user left it, and offered again.
            QTRY_COMPARE(note(form), QString());
            QCOMPARE(top(tab), form);
            QVERIFY(send->isEnabled());
            if (write == "my.edit")
                QCOMPARE(find<QLineEdit>(form, "nickNameTextField_")->text(), newName);
            if (write == "account.register")
                QCOMPARE(find<QLineEdit>(form, "mobileTextField_")->text(), QStringLiteral("13800138000"));
            if (write == "magazine.edit")
                QCOMPARE(qobject_cast<BXFoundMainViewController *>(form)->titleTextField_()->text(), newName);
            if (write == "article.edit")
                QCOMPARE(find<QLineEdit>(form, "_titleField")->text(), newName);
            tap(send);
            QTRY_COMPARE(requests(write), 2);
            QTRY_VERIFY(!open || top(tab) != form);
        }
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));
    }

    // A form whose write no read can tell was done, its answer lost: the note over the form, what
    // was typed kept, and the form offered again only where a second send cannot do it twice (a
    // password is set once: the old one no longer holds); a feedback is not sent twice, a changed
    // one is.
    void aLostQuietFormKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : {"account.change_pwd", "account.forget_password", "main.feedback"}) {
            QTest::addRow("%s, 375x667", write) << QSize(375, 667) << QString(write);
            QTest::addRow("%s, 320x480", write) << QSize(320, 480) << QString(write);
        }
    }
    void aLostQuietFormKeepsWhatWasTyped()
    {
        QFETCH(QString, write);
        launch(true, write != "account.forget_password");
        UIViewController *form = nullptr;
        QString sentence;
        if (write == "account.change_pwd") {
            tap(find<UIButton>(signedInMeTab(), "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            QTRY_VERIFY(find<UIButton>(settings, "changePasswordBtn"));
            tap(find<UIButton>(settings, "changePasswordBtn"));
            form = shown<BXChangePassWordViewController>(4);
            find<QLineEdit>(form, "oldPwdTextField_")->insert("old-password");
            find<QLineEdit>(form, "newPwdTextField_")->insert("new-password");
            find<QLineEdit>(form, "makeSurePwdTextField_")->insert("new-password");
            sentence = QStringLiteral("修改结果未知，请用新密码登录确认");
        } else if (write == "account.forget_password") {
            selectTab(4);
            QTRY_VERIFY(UI::isVisibleInTree(find(top(4), "Header_login_btn_")));
            tap(find<UIButton>(top(4), "Header_login_btn_"));
            tap(find<UIButton>(shown<QVLoginViewController>(4), "forgotBtn_"));
            form = shown<QVFindPassWordViewController>(4);
            find<QLineEdit>(form, "mobileTextField_")->insert("13800138000");
            find<QLineEdit>(form, "signTextField_")->insert("1234");
            find<QLineEdit>(form, "newPassWordTextField_")->insert("new-password");
            find<QLineEdit>(form, "makeSureTextField_")->insert("new-password");
            sentence = QStringLiteral("重置结果未知，请用新密码登录确认");
        } else {
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
            form = shown<BXFeedBackViewController>(4);
            find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(QStringLiteral("没有回音的意见"));
            find<QLineEdit>(form, "mobileTextField_")->insert("13800138000");
            sentence = QStringLiteral("反馈结果未知，我们可能已经收到");
        }
        auto *send = find<UIButton>(form, write == "account.forget_password" ? "nextStepBtn_" : "doneBtn_");
        QVERIFY(form && send);
        auto typed = [form] {
            QStringList out;
            for (QLineEdit *f : form->view()->findChildren<QLineEdit *>())
                out << f->text();
            for (QPlainTextEdit *f : form->view()->findChildren<QPlainTextEdit *>())
                out << f->toPlainText();
            return out;
        };
        const QStringList before = typed();
        loseAnswer(write, false);
        listen();

        tap(send);
        QTRY_VERIFY(requests(write) == 1 && sent(write));
        QTRY_COMPARE(note(form), sentence);
        QCOMPARE(top(4), form);
        QCOMPARE(typed(), before);
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));
        QPointer<UIViewController> open(form);
        if (write != "main.feedback") {
            // Offered again; answered, the form goes as after its answer.
            QVERIFY(send->isEnabled());
            tap(send);
            QTRY_COMPARE(requests(write), 2);
            QTRY_VERIFY(!open || top(4) != form);
        } else {
            tapSendsNothing(send, write, form, sentence);
            if (QTest::currentTestFailed())
                return;
            // Something else written is another feedback: it goes.
            find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(QStringLiteral("，再补充一句"));
            QVERIFY(send->isEnabled());
            tap(send);
            QTRY_COMPARE(requests(write), 2);
            QTRY_VERIFY(!open || top(4) != form);
        }
        QVERIFY2(!saidFailed(), qPrintable(m_said.join('|')));
    }

    // A link opened while the login screen says "登录成功" stays on top when the login screen goes
    // by itself; the login screen is gone from beneath it.
    void aLinkOpenedDuringSignInStays_data() { sizes(); }
    void aLinkOpenedDuringSignInStays()
    {
        introSeenBefore();
        launch(true, false);
        selectTab(4);
        UIViewController *me = top(4);
        QTRY_VERIFY(UI::isVisibleInTree(find(me, "Header_login_btn_")));
        tap(find<UIButton>(me, "Header_login_btn_"));
        QPointer<QVLoginViewController> login = shown<QVLoginViewController>(4);
        find<QLineEdit>(login, "accountTextField_")->insert("13800138000");
        find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
        // The message's time is held while the link opens, then let run.
        Scheduler::instance().setTimeScale(100000);
        tap(find<UIButton>(login, "loginBtn_"));
        QTRY_VERIFY(BXCDataHelper::sharedInstance()->account()->active());
        QTRY_VERIFY(saying(QStringLiteral("登录成功")));
        QVERIFY(AppDelegate::shared()->openURLFromSource(QStringLiteral("quiv://article:3016")));
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(top(4)));
        QPointer<UIViewController> article = top(4);
        QVERIFY(login);
        Scheduler::instance().setTimeScale(0);
        QTRY_VERIFY(!nav(4)->viewControllers().contains(login.data()));
        QCOMPARE(top(4), article.data());
        QCOMPARE(nav(4)->viewControllers(), (QList<UIViewController *>{me, article.data()}));
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(top(4))->bxArticleDetailModel());
        settle();
        QCOMPARE(top(4), article.data());
        QVERIFY(!login);
    }
};

QTEST_MAIN(TestUnknownSaid)
#include "tst_unknown_said.moc"
