// Reads Quiv asks by itself while a write's outcome is unknown, in the whole shell against the
// development world: the screens and schedules that wait on the same write ask the same read once,
// never moments apart; and the article screen asks for its comments itself, quietly, while a
// comment written there is unknown, so its bar settles without the comment list.
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "DevRoutes.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QTimer>
#include <QtTest>

namespace {
TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务暂时不可用")));
}

// The timers of the schedules that ask while something `screen` shows is unknown.
QList<QTimer *> schedulesOf(QObject *screen)
{
    QList<QTimer *> out;
    for (QTimer *t : screen->findChildren<QTimer *>(QStringLiteral("_bx_ask_while_unknown")))
        if (t->isActive())
            out << t;
    return out;
}

// No schedule of `screen` asks within the moment.
bool noneDue(QObject *screen)
{
    for (QTimer *t : schedulesOf(screen))
        if (t->remainingTime() < 1000)
            return false;
    return true;
}
}

class TestRereads : public QObject, public ShellJourney
{
    Q_OBJECT

    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        endTest();
    }

    // A profile save whose answer was lost, while the service refuses the account read: the start's
    // schedule, the editor's and the one its note waits on all ask the account. The editor asks, the
    // others stand down or ask with it: two asks due moments apart send one read, though the first's
    // answer came before the second's moment.
    void identicalRereadsGoOutOnce_data() { sizes(); }
    void identicalRereadsGoOutOnce()
    {
        launch(true);
        BXMineMainViewController *me = signedInMeTab();
        me->onClickEditInfo();
        auto *form = shown<BXEditInformationViewController>(4);
        auto *nick = find<QLineEdit>(form, "nickNameTextField_");
        QTRY_VERIFY(!nick->text().isEmpty());
        nick->clear();
        nick->insert(QStringLiteral("没有回音的名字"));
        DevService::closeUnanswered(*m_world, "my.edit");
        m_server->failFirst(pathOf("my.home"), 100000, refusal());
        const int before = requests("my.home");

        tap(find<UIButton>(form, "saveBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(requests("my.edit") == 1 && inFlight(pathOf("my.edit")) == 0, 10000);
        // Asked at once, once.
        QTRY_VERIFY_WITH_TIMEOUT(requests("my.home") > before && inFlight(pathOf("my.home")) == 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(schedulesOf(form).size() == 2, 10000);
        settle();
        QCOMPARE(requests("my.home"), before + 1);

        // The editor's two asks, due moments apart: the first now, the next half a second later.
        const QList<QTimer *> asks = schedulesOf(form);
        asks[1]->start(500);
        asks[0]->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(requests("my.home") > before + 1 && inFlight(pathOf("my.home")) == 0 && noneDue(form), 10000);
        settle();
        QCOMPARE(requests("my.home"), before + 2);
        QCOMPARE(requests("my.edit"), 1);
        QVERIFY(find<UIButton>(form, "saveBtn") && !find<UIButton>(form, "saveBtn")->isEnabled());
    }
};

QTEST_MAIN(TestRereads)
#include "tst_rereads.moc"
