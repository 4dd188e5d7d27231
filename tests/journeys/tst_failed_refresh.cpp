// A list's refresh that fails (HTTP 503) or is refused keeps the rows and says so, on every list
// that refreshes, whatever its screen does with the failure: the feeds of the home, "我的订阅",
// "我的关注", "我的粉丝" and the message centre. A rename shows in the magazine screen's bar at once,
// also while the screen asks for its detail again. The whole shell against the development world.
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Core/HomeMain/Controller/BXChannelViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/MineMain/Message/BXMessageViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

namespace {
// Drives the whole shell against the development world to check two things: a list whose refresh
// fails keeps its rows and shows a message, and a magazine rename reaches the magazine screen's
// navigation bar at once. openList opens each named list the way a user reaches it and reports the
// rel of its first page. listOf and rowIds find the shown table and its row identities, and
// hudText reads what the visible progress HUD says. The failure test rewrites the server's answers
// for that rel's path, triggers a refresh, then compares the message and the rows. The rename test
// holds detail answers while the write lands.
const QString kRefusal = QStringLiteral("服务暂时不可用，请稍后再试");

// Joins the details text and then the label text of the first visible HUD only; an empty string
// means no HUD is shown, which the failure test reads as nothing said yet.
QString hudText()
{
    const QList<UIProgressHUD *> huds = UIProgressHUD::visibleHUDs();
    return huds.isEmpty() ? QString() : huds.first()->detailsLabelText() + huds.first()->labelText();
}

// Flattens every section of the table's data into record identities, in section then row order, so
// comparing two calls catches a dropped, added or reordered row.
QStringList rowIds(UITableView *t)
{
    QStringList out;
    for (const BXModelAryPtr &a : PullingTable(t).p_dataAry())
        for (const BXModelPtr &r : a->rows)
            out << BXChanges::identityOf(r);
    return out;
}
}

class TestFailedRefresh : public QObject, public ShellJourney
{
    Q_OBJECT

    // The list of `name`, shown, with the rel of its first page.
    UIViewController *openList(const QString &name, QString *rel)
    {
        if (name == QStringLiteral("推荐") || name == QStringLiteral("栏目")) {
            BXHomeMainViewController *home = homeScreen();
            *rel = name == QStringLiteral("推荐") ? QStringLiteral("home.home") : QStringLiteral("home.category_article");
            // For 栏目 the LanMuORviewfrist default is set true before switching the home screen to
            // segment 1, and the channel controller is returned instead of the recommend one.
            if (name == QStringLiteral("栏目")) {
                UserDefaults::standard().setBool(true, QStringLiteral("LanMuORviewfrist"));
                f_segment(home, 1);
                return home->channelController();
            }
            return home->recommendController();
        }
        // Every other list is built fresh and pushed over the signed-in me tab, taking its action
        // by rel from the me tab's model. Any name not matched below opens the message centre.
        BXMineMainViewController *me = signedInMeTab();
        const QList<BXActionPtr> actions = me->bxMyHomeModel()->actions();
        UIViewController *screen = nullptr;
        if (name == QStringLiteral("我的订阅")) {
            *rel = QStringLiteral("my.subscribe");
            auto *list = new BXMyRecommendViewController();
            list->setM_action(BXApiHelper::actionWithRel(*rel, actions));
            screen = list;
        } else if (name == QStringLiteral("我的关注") || name == QStringLiteral("我的粉丝")) {
            *rel = name == QStringLiteral("我的关注") ? QStringLiteral("my.following") : QStringLiteral("my.follower");
            auto *list = new BXInterestOrFansViewController();
            list->setTitleString(name);
            list->setM_action(BXApiHelper::actionWithRel(*rel, actions));
            screen = list;
        } else {
            *rel = QStringLiteral("my.message_sys");
            auto *messages = new BXMessageViewController();
            messages->setPageType(QStringLiteral("2"));
            messages->setActionArr(actions);
            screen = messages;
        }
        me->BXpushViewController(screen);
        settle();
        return screen;
    }

    static UIPullingTableView *listOf(UIViewController *screen)
    {
        UIPullingTableView *found = nullptr;
        // The first visible table that holds rows wins (`found ? found : t` keeps the earliest
        // match). The result is null while none has rows, which the caller retries.
        for (UIPullingTableView *t : screen->view()->findChildren<UIPullingTableView *>())
            if (t->isVisible() && rowIds(t).size() > 0)
                found = found ? found : t;
        return found;
    }

private Q_SLOTS:
    // In the application's own time: a message stays for its time.
    void init() { startTestInAppTime(); }
    void cleanup() { endTestInAppTime(); }

    // 2 sizes × 6 lists × 2 failure kinds gives 24 rows.
    void aFailedRefreshSaysSo_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("refused");
        for (const QSize &s : {QSize(375, 667), QSize(320, 480)})
            for (const char *list : {"推荐", "栏目", "我的订阅", "我的关注", "我的粉丝", "消息中心"})
                for (bool refused : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3x%4")
                                                 .arg(QString::fromUtf8(list), refused ? "refused" : "HTTP 503")
                                                 .arg(s.width())
                                                 .arg(s.height())))
                        << s << QString::fromUtf8(list) << refused;
    }
    void aFailedRefreshSaysSo()
    {
        QFETCH(QString, list);
        QFETCH(bool, refused);
        launch(true);
        QString rel;
        UIViewController *screen = openList(list, &rel);
        QVERIFY(screen);
        UIPullingTableView *table = nullptr;
        // Waits for a filled table, no loading and no HUD, so any HUD seen later comes from the
        // failed refresh.
        QTRY_VERIFY((table = listOf(screen)) && !listsLoading(screen));
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        const QStringList rows = rowIds(table);
        // The message centre shows one of its two lists.
        if (rel == QLatin1String("my.message_sys") && table != static_cast<BXMessageViewController *>(screen)->systemTable())
            rel = QStringLiteral("my.user_recommend");

        const QString path = pathOf(rel);
        // Rewrites only answers for this list's path: a refusal is a JSON envelope carrying
        // kRefusal, anything else a plain-text 503.
        m_server->setAnswerFilter([path, refused](const TestRequest &req, TestReply &reply) {
            if (req.path != path)
                return;
            reply = refused ? TestReply::json(envelope(QJsonObject(), 1, 0, kRefusal))
                            : TestReply::raw("Service Unavailable", "text/plain", 503);
        });
        const int asked = m_server->requestCount(path);
        // F5.
        QTest::keyClick(table, Qt::Key_F5);
        // If the key click has sent no request by the time it returns, the refresh is started on
        // the table directly, so both ways reach the same failing path.
        if (m_server->requestCount(path) == asked)
            table->launchRefreshing();
        QTRY_VERIFY2(m_server->requestCount(path) > asked && !listsLoading(screen),
                     qPrintable(QStringLiteral("%1 asked %2 → %3, refreshing %4, held %5")
                                    .arg(path).arg(asked).arg(m_server->requestCount(path))
                                    .arg(table->isRefreshing()).arg(table->isPictureHeld())));
        QTRY_VERIFY2(!hudText().isEmpty(), "the failed refresh is not said");
        // A 503 only has to show some message; a refusal must show the server's own text exactly.
        if (refused)
            QCOMPARE(hudText(), kRefusal);
        QCOMPARE(rowIds(table), rows);
        m_server->setAnswerFilter({});
    }

    // A magazine renamed while its screen is open: the bar shows the new name at once, while the
    // screen's detail is asked for again and held, and after it.
    void aRenameShowsInTheBarAtOnce_data() { sizes(); }
    void aRenameShowsInTheBarAtOnce()
    {
        launch(true);
        // Takes the lowest-numbered magazine the account owns; an empty result reads as 0 and
        // fails the check below.
        const qint64 id = m_world->value("SELECT id FROM magazines WHERE owner = ? ORDER BY id LIMIT 1", {DevWorld::kMe}).toLongLong();
        QVERIFY(id);
        selectTab(4);
        BXMagazineCoverViewController *detail = pushMagazine(4, id);
        UILabel *bar = detail->m_viewNaviBar() ? detail->m_viewNaviBar()->m_labelTitle() : nullptr;
        QVERIFY(bar);
        const QString renamed = QStringLiteral("改了名的荟页");
        QVERIFY(bar->text() != renamed);
        const QString path = pathOf("magazine.detail");
        // Answers to detail requests are held, so the bar is checked while the screen's refetch is
        // still unanswered; the next wait expects exactly one new request.
        m_server->holdAnswers([path](const TestRequest &r) { return r.path == path; });
        const int asked = m_server->requestCount(path);
        write("magazine.edit", {{"id", id}, {"title", renamed}, {"description", QStringLiteral("简介")}});
        QTRY_COMPARE(m_server->requestCount(path), asked + 1);
        settle();
        QCOMPARE(bar->text(), renamed);
        // Holding stops before the held answers are released, and the bar is checked again once
        // the detail answer has arrived.
        m_server->holdAnswers({});
        m_server->releaseAllHeld();
        QTRY_VERIFY(inFlight(path) == 0);
        settle();
        QCOMPARE(bar->text(), renamed);
    }
};

QTEST_MAIN(TestFailedRefresh)
#include "tst_failed_refresh.moc"
