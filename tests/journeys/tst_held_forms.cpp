// Forms whose write may be held back by the request road, in the whole shell against the development
// world: a write whose answer never came is held wherever it is offered (a form opened anew shows
// what was sent, says so, and sends nothing); a write that differs in what the user sends goes out
// from the same form; the note takes its own room in the form, over none of its fields, choices and
// buttons; and an alert that belongs to the application stays when a screen closes by itself.
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/LoginAndRegister/Controller/BXRegisterViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVFindPassWordViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "Platform/Foundation/OutboxStore.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
using ReloadPlace::inFlight;
using ReloadPlace::pathOf;

const QString kNewName = QStringLiteral("没有回音的名字");
const QString kFeedback = QStringLiteral("没有回音的意见");
}

class TestHeldForms : public QObject, public ShellJourney
{
    Q_OBJECT

    // A form on screen and the control that sends its write.
    struct Form {
        UIViewController *screen = nullptr;
        QWidget *send = nullptr;
        int tab = 4;
    };

    // Launched with the account read refused, a sign-in from the login form as `number` whose answer
    // never comes: the form holds it.
    void loseASignIn(Form &form, const QString &number)
    {
        launch(true, false);
        refuse("my.home", true);
        form = open("account.login", false);
        auto *field = find<QLineEdit>(form.screen, "accountTextField_");
        QVERIFY(field);
        field->clear();
        field->insert(number);
        find<QLineEdit>(form.screen, "passwordTextField_")->insert("any-password");
        DevService::closeUnanswered(*m_world, "account.login");
        tap(form.send);
        sentTimes("account.login", 1);
        QTRY_COMPARE(note(form.screen), BXUnknownWrites::outcomeText("account.login"));
        DevService::closeUnanswered(*m_world, "account.login", false);
    }

    // Signed out in the settings, back on the me tab, then the login form anew, which holds no note.
    void signOutAndOpenLogin(BXMineMainViewController *me, Form &form)
    {
        tap(find<UIButton>(me, "setting_btn_"));
        auto *settings = shown<BXSettingViewController>(4);
        QTRY_VERIFY(find<UIButton>(settings, "logOutBtn") && find<UIButton>(settings, "logOutBtn")->isEnabled());
        tap(find<UIButton>(settings, "logOutBtn"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QVERIFY(!BXCDataHelper::sharedInstance()->account()->active());
        form = open("account.login", false);
        QVERIFY(form.screen);
        QCOMPARE(note(form.screen), QString());
    }

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }
    void sentTimes(const QString &rel, int n)
    {
        QTRY_VERIFY(requests(rel) == n && inFlight(pathOf(rel)) == 0);
    }
    // Reads of `rel` are refused until called again with `on` false.
    void refuse(const QString &rel, bool on)
    {
        m_server->failFirst(pathOf(rel), on ? 100000 : 0,
                            TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用，请稍后再试"))));
    }
    static bool isAccountWrite(const QString &write)
    {
        return QStringList{"account.login", "account.register", "account.logout", "my.edit"}.contains(write);
    }
    static QString note(UIViewController *screen) { return screen ? BXOutcomeNote::said(screen->view()) : QString(); }
    static void insertIfEmpty(QLineEdit *field, const QString &text)
    {
        QVERIFY(field);
        if (field->text().isEmpty())
            field->insert(text);
    }

    // Opens the form of `write` over the top of its tab and, with `fill`, fills it as a user does
    // (a form opened anew only gets what it does not show already: a password is never kept).
    Form open(const QString &write, bool fill)
    {
        Form f;
        if (write == "account.login" || write == "account.register" || write == "account.forget_password") {
            selectTab(4);
            [&] { QTRY_VERIFY(UI::isVisibleInTree(find(top(4), "Header_login_btn_"))); }();
            tap(find<UIButton>(top(4), "Header_login_btn_"));
            auto *login = shown<QVLoginViewController>(4);
            if (write == "account.login") {
                f.screen = login;
                f.send = find<UIButton>(login, "loginBtn_");
                insertIfEmpty(find<QLineEdit>(login, "accountTextField_"), "13800138000");
                find<QLineEdit>(login, "passwordTextField_")->insert("any-password");
            } else if (write == "account.register") {
                tap(find<UIButton>(login, "registerBtn_"));
                f.screen = shown<BXRegisterViewController>(4);
                f.send = find<UIButton>(f.screen, "nextStepBtn_");
                insertIfEmpty(find<QLineEdit>(f.screen, "mobileTextField_"), "13800138000");
                find<QLineEdit>(f.screen, "signTextField_")->insert("1234");
                find<QLineEdit>(f.screen, "passwordTextField_")->insert("new-password");
            } else {
                tap(find<UIButton>(login, "forgotBtn_"));
                f.screen = shown<QVFindPassWordViewController>(4);
                f.send = find<UIButton>(f.screen, "nextStepBtn_");
                find<QLineEdit>(f.screen, "mobileTextField_")->insert("13800138000");
                find<QLineEdit>(f.screen, "signTextField_")->insert("1234");
                find<QLineEdit>(f.screen, "newPassWordTextField_")->insert("new-password");
                find<QLineEdit>(f.screen, "makeSureTextField_")->insert("new-password");
            }
        } else if (write == "account.logout" || write == "account.change_pwd") {
            tap(find<UIButton>(signedInMeTab(), "setting_btn_"));
            auto *settings = shown<BXSettingViewController>(4);
            [&] { QTRY_VERIFY(find<UIButton>(settings, "logOutBtn")); }();
            f.screen = settings;
            f.send = find<UIButton>(settings, "logOutBtn");
            if (write == "account.change_pwd") {
                tap(find<UIButton>(settings, "changePasswordBtn"));
                f.screen = shown<BXChangePassWordViewController>(4);
                f.send = find<UIButton>(f.screen, "doneBtn_");
                find<QLineEdit>(f.screen, "oldPwdTextField_")->insert("old-password");
                find<QLineEdit>(f.screen, "newPwdTextField_")->insert("new-password");
                find<QLineEdit>(f.screen, "makeSurePwdTextField_")->insert("new-password");
            }
        } else if (write == "my.edit") {
            signedInMeTab()->onClickEditInfo();
            f.screen = shown<BXEditInformationViewController>(4);
            f.send = find<UIButton>(f.screen, "saveBtn");
            auto *nick = find<QLineEdit>(f.screen, "nickNameTextField_");
            [&] { QTRY_VERIFY(!nick->text().isEmpty()); }();
            if (fill) {
                nick->clear();
                nick->insert(kNewName);
            }
        } else if (write == "main.feedback") {
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
            f.screen = shown<BXFeedBackViewController>(4);
            f.send = find<UIButton>(f.screen, "doneBtn_");
            if (fill) {
                find<QPlainTextEdit>(f.screen, "contentTextView_")->insertPlainText(kFeedback);
                find<QLineEdit>(f.screen, "mobileTextField_")->insert("13800138000");
            }
        } else if (write == "magazine.add") {
            f.tab = 3;
            tap(find<UIButton>(myMagazines(), "createHuiYeBtn"));
            auto *create = shown<BXCreateHuiYeViewController>(3);
            f.screen = create;
            f.send = create->createButton();
            if (fill)
                create->Textfield_title_()->insert(kNewName);
        } else if (write == "magazine.edit") {
            f.tab = 3;
            BXMyHuiYeViewController *mine = myMagazines();
            const BXModelAryPtr own = PullingTable(mine->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
            [&] { QVERIFY(own && own->count() > 0); }();
            tap(find<UIButton>(pushMagazine(3, own->at(0)->fieldNumber(QStringLiteral("base_id")).longLongValue()), "actionBtn"));
            auto *editor = shown<BXFoundMainViewController>(3);
            [&] { QTRY_VERIFY(editor->bxMagazineCreate()); }();
            settle();
            editor->titleTextField_()->clear();
            editor->titleTextField_()->insert(kNewName);
            f.screen = editor;
            f.send = find<UIButton>(editor, "saveButton");
        } else if (write == "article.edit") {
            f.tab = 3;
            BXMyHuiYeViewController *mine = myMagazines();
            tap(find<UIButton>(mine, "mywenzhang_btn_"));
            BXMyWenZhangTableViewCell *row = nullptr;
            [&] {
                QTRY_VERIFY((row = cell<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), 0, 0)) && row->bxArticleModel());
            }();
            mine->editArticle(row->bxArticleModel());
            auto *editor = shown<QVReleaseArticleViewController>(3);
            QLineEdit *title = nullptr;
            [&] {
                QTRY_VERIFY((title = find<QLineEdit>(editor, "_titleField")) && !title->text().isEmpty()
                                && editor->doneButton()->isEnabled());
            }();
            settle();
            title->clear();
            title->insert(kNewName);
            f.screen = editor;
            f.send = editor->doneButton();
        } else if (write == "article.add") {
            f.tab = 2;
            const QString link = QStringLiteral("https://blog.example.com/held-form");
            QGuiApplication::clipboard()->setText(link);
            AppDelegate::shared()->setPasteboardStr(link);
            selectTab(2);
            auto *publish = qobject_cast<QVReleaseArticleViewController *>(top(2));
            [&] {
                QVERIFY(publish);
                QTRY_VERIFY(publish->bxAddPrepare() && publish->preparedLink() == link);
            }();
            settle();
            tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
            tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
            f.screen = publish;
            f.send = publish->doneButton();
        }
        settle();
        return f;
    }

    // The note lies in the window under the bar, whole, and over none of the form's fields, choices
    // and buttons: where each is seen (clipped by what holds it), the note is not.
    static void noteClearOfTheForm(UIViewController *screen)
    {
        auto *band = screen->view()->findChild<QWidget *>(QStringLiteral("outcomeNote"), Qt::FindDirectChildrenOnly);
        QVERIFY(band && band->isVisible());
        QWidget *window = band->window();
        const QRect at(band->mapTo(window, QPoint(0, 0)), band->size());
        QVERIFY(window->rect().contains(at));
        const QRect textNeeds = band->fontMetrics().boundingRect(QRect(0, 0, at.width() - 30, 10000), Qt::TextWordWrap,
                                                                   band->property("note").toString());
        QVERIFY(at.height() >= textNeeds.height());
        int seen = 0;
        for (QWidget *w : screen->view()->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<UIButton *>(w)
                                 || qobject_cast<UITableViewCell *>(w) || qobject_cast<QVReleaseArticleViewItem *>(w);
            // The note's own choice (send again) is part of it.
            if (!control || !w->isVisibleTo(window) || band->isAncestorOf(w))
                continue;
            QRect visible(w->mapTo(window, QPoint(0, 0)), w->size());
            for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
                visible &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
            if (visible.isEmpty())
                continue;
            ++seen;
            QVERIFY2(!visible.intersects(at), qPrintable(QStringLiteral("the note covers %1 %2").arg(w->metaObject()->className(), w->objectName())));
        }
        QVERIFY(seen > 0);
    }

    // A row per write, at each size.
    static void writesAtBothSizes(const QStringList &writes)
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const QString &write : writes)
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(write, name))) << size << write;
    }

private slots:
    void init() { startTestInAppTime(); }
    void cleanup()
    {
        closeAlerts();
        endTestInAppTime();
    }

    // An account write or a feedback whose answer never came (the service made it), the account read
    // refused: the form says so; left and opened anew, the form shows what was sent with the note,
    // its control off and over nothing, and a tap sends nothing.
    void aLostWriteIsHeldOnANewForm_data()
    {
        writesAtBothSizes({"account.login", "account.register", "account.logout", "my.edit", "main.feedback"});
    }
    void aLostWriteIsHeldOnANewForm()
    {
        QFETCH(QString, write);
        const bool signsIn = write == "account.login" || write == "account.register";
        launch(true, !signsIn);
        Form form = open(write, true);
        QVERIFY(form.screen && form.send);
        refuse("my.home", true);
        const QString sentence = BXUnknownWrites::outcomeText(write);
        DevService::closeUnanswered(*m_world, write);

        tap(form.send);
        sentTimes(write, 1);
        QTRY_COMPARE(note(form.screen), sentence);

        // Left, and opened anew.
        back(form.tab);
        if (write == "account.register")
            back(form.tab);
        form = open(write, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(note(form.screen), sentence);
        QVERIFY(!form.send->isEnabled());
        noteClearOfTheForm(form.screen);
        if (QTest::currentTestFailed())
            return;
        // What was sent shows.
        if (write == "account.login")
            QCOMPARE(find<QLineEdit>(form.screen, "accountTextField_")->text(), QStringLiteral("13800138000"));
        if (write == "my.edit")
            QCOMPARE(find<QLineEdit>(form.screen, "nickNameTextField_")->text(), kNewName);
        if (write == "main.feedback")
            QCOMPARE(find<QPlainTextEdit>(form.screen, "contentTextView_")->toPlainText(), kFeedback);
        tap(form.send);
        if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(waitForAnswers(QString()));
        settle();
        QCOMPARE(requests(write), 1);
        QCOMPARE(note(form.screen), sentence);
        if (isAccountWrite(write)) {
            // The form asks the service while it shows: answered, the held write settles.
            QTRY_VERIFY(requests("my.home") >= 2);
            refuse("my.home", false);
            QTRY_VERIFY(!BXCDataHelper::accountUnsettled());
            QCOMPARE(requests(write), 1);
        }
    }

    // A write whose answer never came (the service made it), then another from the same form: the
    // create form with another title, the publish tab with the same link into another magazine, the
    // profile editor with a newer nickname. The lost one is held (a tap sends nothing); the other goes
    // out once; a settle of the lost one meanwhile does not take the newer one away.
    void anotherWriteGoesOutFromTheSameForm_data()
    {
        writesAtBothSizes({"magazine.add", "article.add", "my.edit"});
    }
    void anotherWriteGoesOutFromTheSameForm()
    {
        QFETCH(QString, write);
        launch(true);
        // What would settle the lost write is refused until the second has gone.
        const QString read = write == "magazine.add" ? "my.magazine" : write == "article.add" ? "my.article" : "my.home";
        if (write == "article.add") {
            // 我的文章 seen this run: what it held before the publish is known, so the publish goes
            // without reading it first (a refused first read would send nothing).
            tap(find<UIButton>(myMagazines(), "mywenzhang_btn_"));
            QTRY_VERIFY(requests("my.article") > 0 && inFlight(pathOf("my.article")) == 0);
            settle();
        }
        Form form = open(write, true);
        QVERIFY(form.screen && form.send);
        refuse(read, true);
        DevService::closeUnanswered(*m_world, write);
        tap(form.send);
        sentTimes(write, 1);
        QTRY_COMPARE(note(form.screen), BXUnknownWrites::outcomeText(write));
        QVERIFY(!form.send->isEnabled());
        tap(form.send);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 1);
        DevService::closeUnanswered(*m_world, write, false);

        // Another write from the same form.
        const QString other = QStringLiteral("另一个名字");
        if (write == "magazine.add") {
            auto *create = qobject_cast<BXCreateHuiYeViewController *>(form.screen);
            // While it is held and the form shows, the form asks the user's magazines.
            const int asked = requests("my.magazine");
            QTRY_VERIFY(requests("my.magazine") > asked);
            create->Textfield_title_()->clear();
            create->Textfield_title_()->insert(other);
        } else if (write == "article.add") {
            tap(find<QVReleaseArticleCell>(form.screen, "magazineRow_1"));
        } else {
            auto *nick = find<QLineEdit>(form.screen, "nickNameTextField_");
            nick->clear();
            nick->insert(other);
            // The service says the lost save was made: the editor stays with the newer name.
            QPointer<UIViewController> editor(form.screen);
            refuse("my.home", false);
            QTRY_VERIFY(!BXCDataHelper::accountUnsettled());
            settle();
            QVERIFY2(editor && top(form.tab) == editor.data(), "the editor closed");
            QCOMPARE(nick->text(), other);
        }
        settle();
        QCOMPARE(note(form.screen), QString());
        QVERIFY(form.send->isEnabled());
        QPointer<UIViewController> screen(form.screen);
        tap(form.send);
        sentTimes(write, 2);
        if (write == "magazine.add")
            QCOMPARE(m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {other}), 1);
        else if (write == "article.add")
            QCOMPARE(m_world->count("SELECT count(*) FROM articles WHERE link = ? AND deleted = 0",
                                    {QStringLiteral("https://blog.example.com/held-form")}),
                     2);
        else
            QCOMPARE(m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString(), other);
        settle();
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), 2);
    }

    // A profile save whose answer never came (the service made it), the account read refused, then
    // another save from the same editor that the service answers: the answered one has the last word,
    // also over a save another run left in the store (its rel only). Opened anew, the editor shows it
    // without a note, and a save of another field keeps it.
    void anAnsweredSaveSupersedesALostOne_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("otherRun");
        for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}}) {
            QTest::newRow(qPrintable(name)) << size << false;
            QTest::newRow(qPrintable(name + ", and one of another run")) << size << true;
        }
    }
    void anAnsweredSaveSupersedesALostOne()
    {
        QFETCH(bool, otherRun);
        launch(true);
        const QString lost = QStringLiteral("丢了回音的简介");
        const QString answered = QStringLiteral("有回音的简介");
        auto description = [this] { return m_world->value("SELECT description FROM users WHERE id = ?", {DevWorld::kMe}).toString(); };
        Form form = open("my.edit", false);
        QVERIFY(form.screen && form.send);
        auto *text = find<QPlainTextEdit>(form.screen, "descriptionTextView_");
        QVERIFY(text);
        text->selectAll();
        text->insertPlainText(lost);
        refuse("my.home", true);
        DevService::closeUnanswered(*m_world, "my.edit");
        tap(form.send);
        sentTimes("my.edit", 1);
        QTRY_COMPARE(note(form.screen), BXUnknownWrites::outcomeText("my.edit"));
        QCOMPARE(description(), lost);
        DevService::closeUnanswered(*m_world, "my.edit", false);
        if (otherRun) {
            // As a Quiv that ended inside its save's answer leaves it: which write, never its fields.
            OutboxWrite kept{0, QStringLiteral("Quiv"), 1, OutboxWrite::State::Sent, QStringLiteral("my.edit")};
            QVERIFY(BXCDataHelper::sharedInstance()->outbox()->keep(kept));
        }

        // Another text from the same editor goes out, is answered, and the editor closes.
        text->selectAll();
        text->insertPlainText(answered);
        settle();
        QCOMPARE(note(form.screen), QString());
        QVERIFY(form.send->isEnabled());
        QPointer<UIViewController> editor(form.screen);
        tap(form.send);
        sentTimes("my.edit", 2);
        QTRY_VERIFY(!editor || !nav(4)->viewControllers().contains(editor.data()));
        QCOMPARE(description(), answered);

        // Opened anew: what the service answered, no note, ✓ on.
        form = open("my.edit", false);
        QVERIFY(form.screen && form.send);
        text = find<QPlainTextEdit>(form.screen, "descriptionTextView_");
        QCOMPARE(text->toPlainText(), answered);
        QCOMPARE(note(form.screen), QString());
        QVERIFY(form.send->isEnabled());
        // Only the nickname changes: the service keeps the answered text.
        auto *nick = find<QLineEdit>(form.screen, "nickNameTextField_");
        nick->clear();
        nick->insert(kNewName);
        tap(form.send);
        sentTimes("my.edit", 3);
        QTRY_COMPARE(m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString(), kNewName);
        QCOMPARE(description(), answered);
        QCOMPARE(m_server->requests(pathOf("my.edit")).last().formValue("description"), answered);
        QVERIFY(!BXCDataHelper::accountWritesBegun().contains("my.edit"));
    }

    // A sign-in whose answer never came, the account read refused, then a sign-in from the same form
    // that the service answers: signed out again, the login form opened anew holds nothing of the lost one.
    // A profile save the service made, answered with something that is not its envelope: its outcome
    // is unknown (never "服务器数据异常"), and the account read the editor asks says the service holds
    // it, so the editor closes as after a save, with the one save sent.
    void aSaveAnsweredWithoutTheEnvelopeClosesTheEditor_data() { sizes(); }
    void aSaveAnsweredWithoutTheEnvelopeClosesTheEditor()
    {
        launch(true);
        Form form = open("my.edit", true);
        QVERIFY(form.screen && form.send);
        UIViewController *me = form.screen->navigationController()->viewControllers().value(0);
        // Watched from before the tap: on a busy machine the editor may close before the test looks.
        QPointer<UIViewController> editor = form.screen;
        const QString path = pathOf("my.edit");
        m_server->setAnswerFilter([path](const TestRequest &req, TestReply &reply) {
            if (req.path == path)
                reply = TestReply::json(QJsonObject());
        });
        tap(form.send);
        sentTimes("my.edit", 1);
        m_server->setAnswerFilter({});
        QCOMPARE(m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString(), kNewName);
        QTRY_VERIFY((askNow(), !editor || top(4) == me));
        QCOMPARE(BXCDataHelper::sharedInstance()->account()->nickname(), kNewName);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("my.edit"), 1);
    }

    void anAnsweredSignInSupersedesALostOne_data() { sizes(); }
    void anAnsweredSignInSupersedesALostOne()
    {
        const QString lostNumber = QStringLiteral("13900139000");
        Form form;
        loseASignIn(form, lostNumber);
        if (QTest::currentTestFailed())
            return;
        auto *number = find<QLineEdit>(form.screen, "accountTextField_");

        number->clear();
        number->insert(QStringLiteral("13800138000"));
        settle();
        QCOMPARE(note(form.screen), QString());
        tap(form.send);
        sentTimes("account.login", 2);
        auto *me = qobject_cast<BXMineMainViewController *>(nav(4)->viewControllers().value(0));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());

        // Signed out in the settings, then the login form anew.
        signOutAndOpenLogin(me, form);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(find<QLineEdit>(form.screen, "accountTextField_")->text(), QStringLiteral("13800138000"));
        QVERIFY(form.send->isEnabled());
    }

    // A sign-in whose answer never came, the account read refused, then a registration the service
    // answers (signed in as another number) and a sign-out it answers: each says who is signed in, so
    // the lost sign-in is held no more, and the login form opened anew neither shows nor holds it.
    void anAnsweredRegistrationAndSignOutSupersedeALostSignIn_data() { sizes(); }
    void anAnsweredRegistrationAndSignOutSupersedeALostSignIn()
    {
        const QString lostNumber = QStringLiteral("13900139000");
        Form form;
        loseASignIn(form, lostNumber);
        if (QTest::currentTestFailed())
            return;

        // Registered from the same login form, as 13800138000: the service signs that one in.
        tap(find<UIButton>(form.screen, "registerBtn_"));
        auto *registration = shown<BXRegisterViewController>(4);
        find<QLineEdit>(registration, "mobileTextField_")->insert("13800138000");
        find<QLineEdit>(registration, "signTextField_")->insert("1234");
        find<QLineEdit>(registration, "passwordTextField_")->insert("new-password");
        tap(find<UIButton>(registration, "nextStepBtn_"));
        sentTimes("account.register", 1);
        auto *me = qobject_cast<BXMineMainViewController *>(nav(4)->viewControllers().value(0));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QVERIFY(BXCDataHelper::sharedInstance()->account()->active());
        QVERIFY(BXHeldWrites::unknownSent("account.login").isEmpty());
        QVERIFY(!BXCDataHelper::accountWritesBegun().contains("account.login"));

        // Signed out, then the login form anew: nothing of the lost sign-in, and it is offered.
        signOutAndOpenLogin(me, form);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(find<QLineEdit>(form.screen, "accountTextField_")->text() != lostNumber);
        QVERIFY(form.send->isEnabled());
        tap(form.send);
        sentTimes("account.login", 2);
    }

    // The magazine editor's save whose answer never came, the editor data refused: 保存 is drawn off
    // under the note, also once the text changes, and a tap sends nothing; when the editor data says,
    // the note goes, 保存 is drawn live and a tap sends once.
    void theMagazineEditorHoldsItsSaveUntilTheReadSays_data() { sizes(); }
    void theMagazineEditorHoldsItsSaveUntilTheReadSays()
    {
        launch(true);
        Form form = open("magazine.edit", true);
        QVERIFY(form.screen && form.send);
        auto *editor = qobject_cast<BXFoundMainViewController *>(form.screen);
        QVERIFY(editor);
        const QColor live(255, 70, 70);
        const QColor off(74, 74, 74);
        QCOMPARE(editor->editlabel()->textColor(), live);
        refuse("magazine.edit_config", true);
        DevService::closeUnanswered(*m_world, "magazine.edit");
        tap(form.send);
        sentTimes("magazine.edit", 1);
        QTRY_COMPARE(note(form.screen), BXUnknownWrites::outcomeText("magazine.edit"));
        DevService::closeUnanswered(*m_world, "magazine.edit", false);
        QVERIFY(!form.send->isEnabled());
        QCOMPARE(editor->editlabel()->textColor(), off);
        noteClearOfTheForm(form.screen);
        if (QTest::currentTestFailed())
            return;

        // A changed text while the save is unknown: still off and still said.
        const QString changed = kNewName + QStringLiteral("二");
        editor->titleTextField_()->insert(QStringLiteral("二"));
        settle();
        QCOMPARE(editor->titleTextField_()->text(), changed);
        QCOMPARE(editor->editlabel()->textColor(), off);
        QVERIFY(!form.send->isEnabled());
        QCOMPARE(note(form.screen), BXUnknownWrites::outcomeText("magazine.edit"));
        tap(form.send);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("magazine.edit"), 1);

        // The editor data says (the first save was made): the form holds another title, so 保存 is live.
        refuse("magazine.edit_config", false);
        QTRY_COMPARE(note(form.screen), QString());
        settle();
        QCOMPARE(top(form.tab), form.screen);
        QVERIFY(form.send->isEnabled());
        QCOMPARE(editor->editlabel()->textColor(), live);
        tap(form.send);
        sentTimes("magazine.edit", 2);
        QCOMPARE(m_world->count("SELECT count(*) FROM magazines WHERE title = ?", {changed}), 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests("magazine.edit"), 2);
    }

    // A form whose write got no answer says so in its own room: the note over none of its fields,
    // choices and buttons, at both sizes.
    void aNoteTakesItsOwnRoom_data()
    {
        writesAtBothSizes(
            {"account.change_pwd", "account.forget_password", "magazine.edit", "magazine.add", "article.add", "article.edit"});
    }
    void aNoteTakesItsOwnRoom()
    {
        QFETCH(QString, write);
        launch(true, write != "account.forget_password");
        Form form = open(write, true);
        QVERIFY(form.screen && form.send);
        // The editors' data, which would settle their save, is refused: the note stays to be looked at.
        if (write == "magazine.edit" || write == "article.edit")
            refuse(write == "magazine.edit" ? "magazine.edit_config" : "article.edit_prepare", true);
        m_server->failFirst(pathOf(write), 1, TestReply::closeUnanswered());
        tap(form.send);
        sentTimes(write, 1);
        QTRY_COMPARE(note(form.screen), BXUnknownWrites::outcomeText(write));
        noteClearOfTheForm(form.screen);
    }

    // A push message arriving while a screen waits to close by itself after its message: its alert
    // is the application's, stays when the screen goes, and 查看 opens the article.
    void aPushOutlivesADelayedClose_data()
    {
        writesAtBothSizes({"account.login", "magazine.add", "magazine.edit", "article.edit", "main.feedback"});
    }
    void aPushOutlivesADelayedClose()
    {
        QFETCH(QString, write);
        introSeenBefore();
        launch(true, write != "account.login");
        Form form = open(write, true);
        QVERIFY(form.screen && form.send);
        QPointer<UIViewController> closing(form.screen);
        // The message's time is held while the push comes, then let run.
        Scheduler::instance().setTimeScale(100000);
        tap(form.send);
        sentTimes(write, 1);
        settle();
        QVERIFY(closing);
        AppDelegate::shared()->didReceiveRemoteNotification(
            QVariantMap{{"rel", "article.detail"}, {"id", 3016}, {"aps", QVariantMap{{"alert", "好文推荐"}}}},
            AppDelegate::ApplicationState::Active);
        UIAlertView *alert = nullptr;
        QTRY_VERIFY((alert = UIAlertView::topAlert()) && alert->objectName() == QStringLiteral("pushAlert"));
        QPointer<UIAlertView> pushAlert(alert);
        Scheduler::instance().setTimeScale(0);
        QTRY_VERIFY(!closing || !nav(form.tab)->viewControllers().contains(closing.data()));
        settle();
        QVERIFY(pushAlert && pushAlert->isVisible());
        clickAlert(1);
        settle();
        auto seen = [] { return UIViewController::visibleLeaf(AppDelegate::shared()->window()->rootViewController()); };
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(seen()));
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(seen());
        QTRY_VERIFY(article->bxArticleDetailModel());
        QCOMPARE(article->bxArticleDetailModel()->article()->base_id().longLongValue(), 3016);
    }
};

QTEST_MAIN(TestHeldForms)
#include "tst_held_forms.moc"
