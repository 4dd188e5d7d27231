// Controls whose write got no answer, on screens that draw them outside the list kit: "通讯录朋友"'s
// follow buttons, a special topic's "订阅", and the magazine editor whose data never came. The
// service carries the write out and closes the connection unanswered; the control waits, Quiv asks
// the service again while it shows, a tap asks instead of writing, and the control settles on what
// the service holds, also when another screen's read settled it first. The whole shell against the
// development world.
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/BuildTree.h"

namespace {
QString pathOf(const QString &rel)
{
    return DevRoutes::apiPath(rel);
}

BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}

int inFlight(const QString &path)
{
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished() && r->url().path().endsWith(path);
    return n;
}

TestReply refusal()
{
    return TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("服务繁忙")));
}

bool waits(QWidget *control)
{
    return control && control->property("stateUnknown").toBool();
}
}

class TestUnknownRows : public QObject, public ShellJourney
{
    Q_OBJECT

    static qint64 me() { return DevWorld::kMe; }
    // The unfollows sent before the follow with no answer.
    int m_unfollows = 0;
    int requests(const QString &rel) const { return m_server->requestCount(pathOf(rel)); }

    template<class T> static T *pushed(int tab, T *screen)
    {
        qobject_cast<UIViewController *>(top(tab))->navigationController()->pushViewController(screen, false);
        return shown<T>(tab);
    }

    // "通讯录朋友" over the home tab, reading the development service's sample file, once its rows are in.
    BXAddFriendViewController *openAddressBook()
    {
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(BuildTree::source("tools/devserver/fixtures/contacts.vcf"), "AddressBookFile");
        auto *friends = pushed(0, new BXAddFriendViewController());
        [&] {
            QTRY_VERIFY(!friends->sectionDic().isEmpty());
            QTRY_VERIFY(!friends->loadingCover() && !listsLoading(friends)
                            && inFlight(pathOf("contacts.check_data")) == 0);
        }();
        settle();
        return friends;
    }

    // A friend of the sample address book with an account, not the viewer, not followed.
    qint64 friendNotFollowed(BXAddFriendViewController *friends)
    {
        qint64 id = 0;
        for (const auto &section : friends->sectionDic())
            for (const auto &r : section)
                if (!id && r->user() && !r->user()->base_id().isNull() && r->user()->base_id().longLongValue() != me())
                    id = r->user()->base_id().longLongValue();
        if (id && follows(me(), id)) {
            write("user.unfollow", {{"id", id}});
            settle();
        }
        return id;
    }

    // Signed in, "通讯录朋友" open with a friend who has an account and is not followed.
    void openWithAFriend(BXAddFriendViewController *&friends, qint64 &id)
    {
        launch(true);
        homeScreen();
        friends = openAddressBook();
        id = friendNotFollowed(friends);
        QVERIFY2(id, "no registered friend in the sample address book");
    }

    // A tap on the friend's waiting row asks for the list again, which is refused; nothing is written.
    void tapAsksAndWritesNothing(BXAddFriendViewController *friends, qint64 id)
    {
        const QString lists = pathOf("contacts.check_data");
        const int beforeTap = requests("contacts.check_data");
        tap(followButton(friends, id));
        QTRY_VERIFY(requests("contacts.check_data") > beforeTap);
        QTRY_COMPARE(inFlight(lists), 0);
        QCOMPARE(requests("user.follow"), 1);
        QCOMPARE(requests("user.unfollow"), m_unfollows);
        QVERIFY(waits(followButton(friends, id)));
    }

    // The follow button of the friend's row.
    static UIButton *followButton(BXAddFriendViewController *friends, qint64 id)
    {
        UITableView *t = friends->tableView();
        for (int s = 0; s < t->numberOfSections(); ++s)
            for (int r = 0; r < t->numberOfRowsInSection(s); ++r)
                if (auto *row = cell<BXAddressBookTableCell>(t, s, r))
                    if (row->model() && row->model()->user() && row->model()->user()->base_id().longLongValue() == id)
                        return row->actionButton();
        return nullptr;
    }

    static bool showsFollowed(UIButton *b)
    {
        return b && (b->title() == QStringLiteral("已关注") || b->title() == QStringLiteral("相互关注"));
    }

    // Taps the friend's "关注" with the service closing the connection once it has followed.
    void followWithNoAnswer(BXAddFriendViewController *friends, qint64 id)
    {
        DevService::closeUnanswered(*m_world, "user.follow");
        m_unfollows = requests("user.unfollow");
        UIButton *button = followButton(friends, id);
        QVERIFY(button && button->title() == QStringLiteral("关注") && !waits(button));
        tap(button);
        QTRY_VERIFY(follows(me(), id) && inFlight(pathOf("user.follow")) == 0);
        DevService::closeUnanswered(*m_world, "user.follow", false);
        QCOMPARE(requests("user.follow"), 1);
    }

    // The friend's row as the service answers again: it shows the follow, and its next tap undoes it.
    void settlesOnTheServicesWord(BXAddFriendViewController *friends, qint64 id)
    {
        QTRY_VERIFY(showsFollowed(followButton(friends, id)) && !waits(followButton(friends, id)));
        QTRY_VERIFY(followButton(friends, id)->isEnabled());
        tap(followButton(friends, id));
        QTRY_VERIFY(!follows(me(), id));
        QTRY_VERIFY(followButton(friends, id)->title() == QStringLiteral("关注"));
        QCOMPARE(requests("user.follow"), 1);
        QCOMPARE(requests("user.unfollow"), m_unfollows + 1);
    }

private slots:
    void init() { startTest(); }
    void cleanup()
    {
        HttpClient::setDeadlineMs(0);
        endTest();
    }

    // A follow on "通讯录朋友" whose answer is lost, its list asked again answered at once or refused
    // until the service answers: the row waits, the list is asked again on the pauses while it
    // shows, a tap asks and writes nothing, and the row settles on the service's word.
    void aFollowWithNoAnswerWaitsForTheList_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("reread");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (const char *r : {"answered", "refused"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3").arg(r).arg(s.width()).arg(s.height()))) << s << r;
    }
    void aFollowWithNoAnswerWaitsForTheList()
    {
        QFETCH(QString, reread);
        BXAddFriendViewController *friends = nullptr;
        qint64 id = 0;
        openWithAFriend(friends, id);
        if (QTest::currentTestFailed())
            return;
        const QString lists = pathOf("contacts.check_data");
        if (reread == "refused")
            m_server->failFirst(lists, 1000, refusal());
        const int asked = requests("contacts.check_data");
        followWithNoAnswer(friends, id);
        // The list is asked for again.
        QTRY_VERIFY(requests("contacts.check_data") > asked);
        if (reread == "answered") {
            settlesOnTheServicesWord(friends, id);
            return;
        }
        QTRY_COMPARE(inFlight(lists), 0);
        QVERIFY(waits(followButton(friends, id)));
        // Asked again by itself while the row waits.
        const int byItself = requests("contacts.check_data");
        QTRY_VERIFY(requests("contacts.check_data") > byItself);
        QTRY_COMPARE(inFlight(lists), 0);
        // A tap asks; it writes nothing.
        tapAsksAndWritesNothing(friends, id);
        QCOMPARE(followButton(friends, id)->title(), QStringLiteral("关注")); // what it was told before, faded
        // The service answers again.
        m_server->failFirst(lists, 0);
        settlesOnTheServicesWord(friends, id);
    }

    // The follow settled by a user's page (its read answered after the lost write): "通讯录朋友" does
    // not show what its list was told before as known. Under that page, or opened again from its kept
    // answer, its row waits until its own list, asked again, says (answered at once, or refused first).
    void aFollowSettledElsewhereReachesTheAddressBook_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reread");
        QTest::newRow("under, answered") << QSize(375, 667) << "under" << "answered";
        QTest::newRow("under, refused") << QSize(375, 667) << "under" << "refused";
        QTest::newRow("under, refused, 320x480") << QSize(320, 480) << "under" << "refused";
        QTest::newRow("opened again, answered") << QSize(375, 667) << "opened again" << "answered";
        QTest::newRow("opened again, refused, 320x480") << QSize(320, 480) << "opened again" << "refused";
    }
    void aFollowSettledElsewhereReachesTheAddressBook()
    {
        QFETCH(QString, where);
        QFETCH(QString, reread);
        BXAddFriendViewController *friends = nullptr;
        qint64 id = 0;
        openWithAFriend(friends, id);
        if (QTest::currentTestFailed())
            return;
        const QString lists = pathOf("contacts.check_data");
        // The list's own read cannot say while the user's page settles it.
        m_server->failFirst(lists, 1000, refusal());
        followWithNoAnswer(friends, id);
        QTRY_COMPARE(inFlight(lists), 0);
        QVERIFY(waits(followButton(friends, id)));
        if (where == "opened again")
            back(0);

        auto *page = new BXFangKeMineViewController();
        page->setBxUser(BXUser::fromJson(QJsonObject{{"id", id}}));
        page->setM_action(launchAction("user.home"));
        page = pushed(0, page);
        QTRY_VERIFY(page->bxMyHomeModel() && !page->loadingCover());
        QTRY_VERIFY(page->followButton()->title() != QStringLiteral("关注") && !waits(page->followButton()));
        QTRY_COMPARE(inFlight(lists), 0);
        if (reread == "answered")
            m_server->failFirst(lists, 0);
        const int asked = requests("contacts.check_data");
        back(0);
        if (where == "opened again") {
            friends = pushed(0, new BXAddFriendViewController());
            QTRY_VERIFY(!friends->sectionDic().isEmpty());
            settle();
        }
        QCOMPARE(top(0), static_cast<UIViewController *>(friends));
        // Shown again, the list is asked what the service holds.
        QTRY_VERIFY(requests("contacts.check_data") > asked);
        if (reread == "refused") {
            QTRY_COMPARE(inFlight(lists), 0);
            settle();
            QVERIFY(waits(followButton(friends, id)));
            tapAsksAndWritesNothing(friends, id);
            m_server->failFirst(lists, 0);
        }
        settlesOnTheServicesWord(friends, id);
    }

    // A special topic's "订阅" whose answer is lost, its re-read refused: drawn waiting, asked again,
    // a tap writes nothing; once the service answers it shows "已订阅".
    void aSpecialTopicsSubscriptionWaits_data() { sizes(); }
    void aSpecialTopicsSubscriptionWaits()
    {
        launch(true);
        const qint64 special = m_world->value("SELECT id FROM specials WHERE offline = 0 AND paused = 0 AND id NOT IN (SELECT target"
                                              " FROM subscriptions WHERE user = ? AND kind = 'special') ORDER BY id LIMIT 1",
                                              {me()}).toLongLong();
        QVERIFY(special);
        auto subscribed = [&] {
            return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?",
                                  {me(), special}) > 0;
        };
        selectTab(1);
        auto *detail = new QVSpecialDetailsController();
        detail->setAction(launchAction("special.detail"));
        detail->setBase_id(special);
        detail = pushed(1, detail);
        QTRY_VERIFY(detail->detailsModel() && detail->headerView() && !listsLoading(detail));
        auto button = [detail]() -> UIButton * { return detail->headerView() ? detail->headerView()->subscribeBtn() : nullptr; };
        QVERIFY(!button()->isSelected() && !waits(button()));
        const QString reads = pathOf("special.detail");
        m_server->failFirst(reads, 1000, refusal());
        DevService::closeUnanswered(*m_world, "special.subscribe");
        const int asked = requests("special.detail");
        tap(button());
        QTRY_VERIFY(subscribed() && inFlight(pathOf("special.subscribe")) == 0);
        DevService::closeUnanswered(*m_world, "special.subscribe", false);
        QTRY_VERIFY(requests("special.detail") > asked);
        QTRY_COMPARE(inFlight(reads), 0);
        QTRY_VERIFY(waits(button()));
        // Asked again by itself, and at a tap, which writes nothing.
        const int byItself = requests("special.detail");
        QTRY_VERIFY(requests("special.detail") > byItself);
        QTRY_COMPARE(inFlight(reads), 0);
        QTRY_VERIFY(button()->isEnabled());
        tap(button());
        QTRY_COMPARE(inFlight(reads), 0);
        QCOMPARE(requests("special.subscribe"), 1);
        QCOMPARE(requests("special.unsubscribe"), 0);
        QVERIFY(waits(button()));
        m_server->failFirst(reads, 0);
        QTRY_VERIFY(button() && button()->isSelected() && !waits(button()));
        QCOMPARE(requests("special.subscribe"), 1);
    }

    // The magazine editor whose data the service refuses: the load-failed view says so under the
    // bar (no blank form), back leaves without asking about edits nobody could make, and its reload
    // brings the form.
    void anEditorWhoseDataIsRefused_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("then");
        QTest::newRow("back") << QSize(375, 667) << "back";
        QTest::newRow("back, 320x480") << QSize(320, 480) << "back";
        QTest::newRow("load again") << QSize(375, 667) << "load again";
        QTest::newRow("load again, 320x480") << QSize(320, 480) << "load again";
    }
    void anEditorWhoseDataIsRefused()
    {
        QFETCH(QString, then);
        launch(true);
        const qint64 magazine = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id LIMIT 1", {me()}).toLongLong();
        QVERIFY(magazine);
        homeScreen();
        BXMagazineCoverViewController *detail = pushMagazine(0, magazine);
        m_server->failFirst(pathOf("magazine.edit_config"), 1,
                            TestReply::json(envelope(QJsonObject(), 1, 0, QStringLiteral("该荟页暂时不能编辑"))));
        tap(find<UIButton>(detail, "actionBtn"));
        auto *editor = shown<BXFoundMainViewController>(0);
        QTRY_VERIFY(requests("magazine.edit_config") == 1 && inFlight(pathOf("magazine.edit_config")) == 0
                        && !editor->loadingCover());
        settle();
        auto *failed = editor->view()->findChild<QWidget *>(QStringLiteral("httpErrorView"));
        QVERIFY(failed && UI::isVisibleInTree(failed));
        QStringList texts;
        for (UILabel *l : failed->findChildren<UILabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("该荟页暂时不能编辑")), qPrintable(texts.join('|')));
        QVERIFY(!UI::isVisibleInTree(editor->headerView_()));
        if (then == "back") {
            QWidget *item = editor->backItem();
            QVERIFY(item);
            QTest::mouseClick(item, Qt::LeftButton, {}, QRect(QPoint(), item->size()).center());
            settle();
            QVERIFY(!UIAlertView::topAlert());
            QTRY_COMPARE(top(0), static_cast<UIViewController *>(detail));
            return;
        }
        tap(failed->findChild<UIButton *>(QStringLiteral("reloadButton")));
        QTRY_VERIFY(editor->bxMagazineCreate() && UI::isVisibleInTree(editor->headerView_()));
        QCOMPARE(editor->titleTextField_()->text(), m_world->magazine(magazine).value("title").toString());
        QVERIFY(!editor->view()->findChild<QWidget *>(QStringLiteral("httpErrorView")));
        QCOMPARE(requests("magazine.edit_config"), 2);
    }
};

QTEST_MAIN(TestUnknownRows)
#include "tst_unknown_rows.moc"
