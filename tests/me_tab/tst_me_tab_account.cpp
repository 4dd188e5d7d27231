// The me tab and the profile editor follow what the service holds of the account: a profile save
// whose answer never comes, counts while the account's read fails, and one read of the account after
// a save. The whole shell against the development world.
#include "DevRoutes.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "tests/journeys/ShellJourney.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "tests/support/ClientAnswers.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {
const QString kNewName = QStringLiteral("改过的昵称");
}

class TestMeTabAccount : public QObject, public ShellJourney
{
    Q_OBJECT

    static QString path(const char *rel) { return DevRoutes::apiPath(QString::fromLatin1(rel)); }
    QString nameInWorld() const { return m_world->value("SELECT nickname FROM users WHERE id = ?", {DevWorld::kMe}).toString(); }
    QString storedName() const { return BXCDataHelper::sharedInstance()->account()->nickname(); }

    BXEditInformationViewController *openEditor(BXMineMainViewController *me)
    {
        me->onClickEditInfo();
        return shown<BXEditInformationViewController>(4);
    }
    // Saves the form with a deadline the service's held answer never meets (the service keeps what
    // was sent), as a connection that hangs does; the editor stays.
    void saveWithNoAnswer(BXEditInformationViewController *editor)
    {
        const int saves = m_server->requestCount(path("my.edit"));
        DevService::holdAnswers(*m_world, "my.edit", 120000);
        HttpClient::setDeadlineMs(3000);
        tap(find<UIButton>(editor, "saveBtn"));
        // The save is kept before it goes: the deadline holds until its request is out.
        QTRY_COMPARE(m_server->requestCount(path("my.edit")), saves + 1);
        HttpClient::setDeadlineMs(0);
        QVERIFY(waitForAnswers(path("my.edit")));
        DevService::holdAnswers(*m_world, "my.edit", 0);
    }
    // Every read of the account that went out has its answer.
    void homeReadsDone()
    {
        QVERIFY(waitForAnswers(path("my.home")));
        settle();
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        HttpClient::setDeadlineMs(0);
        endTest();
    }

    // The service stores the new nickname but its answer never comes. The account's read, asked as
    // the answer is known lost, says what the service holds: the me tab, the stored account and the
    // editor show it, and a save of the description alone keeps it. (Reads refused meanwhile:
    // tests/journeys/tst_account_follows.)
    void aProfileSaveWithNoAnswerFollowsTheService_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("320x480") << QSize(320, 480);
    }
    void aProfileSaveWithNoAnswerFollowsTheService()
    {
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        const QString oldName = nameInWorld();
        QVERIFY(oldName != kNewName);
        auto *editor = openEditor(me);
        auto *nick = find<QLineEdit>(editor, "nickNameTextField_");
        QCOMPARE(nick->text(), oldName);
        nick->clear();
        nick->insert(kNewName);

        // The service keeps the name; its answer never comes.
        saveWithNoAnswer(editor);
        QCOMPARE(nameInWorld(), kNewName);
        QCOMPARE(storedName(), oldName);
        QCOMPARE(top(4), static_cast<UIViewController *>(editor));

        // The service's word comes while the editor shows: it took the save, so the editor closes as
        // after its answer, and the me tab shows the name too.
        QTRY_COMPARE(storedName(), kNewName);
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        homeReadsDone();
        auto *shownName = find<UILabel>(me, "Header_UserName_label_");
        QTRY_COMPARE(shownName->text(), kNewName);

        // The editor opened again offers the service's name; saving a new description keeps it.
        editor = openEditor(me);
        nick = find<QLineEdit>(editor, "nickNameTextField_");
        QTRY_COMPARE(nick->text(), kNewName);
        find<QPlainTextEdit>(editor, "descriptionTextView_")->setPlainText(QStringLiteral("只改了简介"));
        tap(find<UIButton>(editor, "saveBtn"));
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        QCOMPARE(m_server->requestCount(path("my.edit")), 2);
        QCOMPARE(m_server->requests(path("my.edit")).last().formValue("nickname"), kNewName);
        QCOMPARE(nameInWorld(), kNewName);
        QTRY_COMPARE(shownName->text(), kNewName);
        QCOMPARE(find<UILabel>(me, "Header_des_label_")->text(), QStringLiteral("简介 只改了简介"));
    }

    // The counts are the service's: while the account's read fails they show no number, and the
    // answer's numbers once it comes.
    void countsTheServiceHasNotGiven_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void countsTheServiceHasNotGiven()
    {
        launch(true, false);
        // The reads as the tab comes back from the login screen and as it is shown again fail.
        m_server->failFirst(path("my.home"), 2, TestReply::json(QJsonObject(), 500));
        signIn();
        // The first read has failed before the tab shows again, so that showing asks again rather
        // than joining it.
        QTRY_VERIFY(m_server->requestCount(path("my.home")) >= 1);
        homeReadsDone();
        selectTab(4);
        auto *me = qobject_cast<BXMineMainViewController *>(top(4));
        QVERIFY(me);
        QTRY_VERIFY(m_server->requestCount(path("my.home")) >= 2);
        homeReadsDone();
        auto *following = find<UILabel>(me, "header_interest_");
        auto *fans = find<UILabel>(me, "header_fans_");
        QVERIFY(UI::isVisibleInTree(following) && UI::isVisibleInTree(fans));
        QCOMPARE(find<UILabel>(me, "Header_UserName_label_")->text(), nameInWorld());
        const QRegularExpression digit(QStringLiteral("\\d"));
        QVERIFY2(!following->text().contains(digit) && !fans->text().contains(digit),
                 qPrintable(following->text() + " | " + fans->text()));

        // Shown again, the read answers.
        selectTab(0);
        selectTab(4);
        QTRY_COMPARE(fans->text(), QStringLiteral("粉丝 5"));
        QCOMPARE(following->text(), QStringLiteral("关注 4"));
    }

    // A profile saved from the me tab's editor: the tab asks for the account once as it shows again,
    // also after a save whose answer never came (settled while the editor showed).
    void oneAccountReadAfterAProfileSave_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("answered");
        QTest::newRow("375x667") << QSize(375, 667) << true;
        QTest::newRow("320x480") << QSize(320, 480) << true;
        QTest::newRow("no answer") << QSize(375, 667) << false;
    }
    void oneAccountReadAfterAProfileSave()
    {
        QFETCH(bool, answered);
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        homeReadsDone();
        auto *editor = openEditor(me);
        auto *nick = find<QLineEdit>(editor, "nickNameTextField_");
        nick->clear();
        nick->insert(kNewName);
        int reads = m_server->requestCount(path("my.home"));
        if (answered) {
            tap(find<UIButton>(editor, "saveBtn"));
        } else {
            // The account's read asked as the answer is known lost settles it while the editor shows;
            // the service took the save, so the editor then closes as after its answer.
            NotificationCenter::defaultCenter().addObserver(this, BXAccountSession::kAccountSettledNotice,
                                                            [this, &reads](const QVariant &, const QVariantMap &) {
                                                                reads = m_server->requestCount(path("my.home"));
                                                            });
            saveWithNoAnswer(editor);
            QTRY_COMPARE(storedName(), kNewName);
        }
        QTRY_COMPARE(top(4), static_cast<UIViewController *>(me));
        NotificationCenter::defaultCenter().removeObserver(this);
        QTRY_VERIFY(m_server->requestCount(path("my.home")) > reads);
        homeReadsDone();
        QTRY_COMPARE(find<UILabel>(me, "Header_UserName_label_")->text(), kNewName);
        homeReadsDone();
        QCOMPARE(m_server->requestCount(path("my.home")), reads + 1);
    }
};

QTEST_MAIN(TestMeTabAccount)
#include "tst_me_tab_account.moc"
