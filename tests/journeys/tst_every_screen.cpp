// Every write against every screen that shows what it changes: the whole shell against the
// development world. Each row makes one write while the screens that show its record are open
// in the tabs' stacks, then walks back to each the way a user does (tab, back) and checks what it
// holds, without a refresh by hand.
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/HomeMain/Controller/BXRecommendViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/TakeMain/Controller/BXMyRecommendViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/Controller/BXSpecialListController.h"
#include "Source/Core/Visitor/Controller/BXInterestOrFansViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ShellJourney.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <functional>

class TestEveryScreen : public QObject, public ShellJourney
{
    Q_OBJECT

    struct Observer {
        QString name;
        int tab;
        QPointer<UIViewController> screen;
        QPointer<UIViewController> inStack; // the screen of the tab's stack it shows in
        // Opened from the me tab's own account pages: a sign-out, made from the settings on the me
        // tab's root, cannot leave it open (that cell of the table cannot occur).
        bool accountOnly = false;
    };
    QList<Observer> m_observers;

    template<class T> T *waitLoaded(T *typed)
    {
        UIViewController *screen = typed;
        [&] {
            QVERIFY(screen);
            QTRY_VERIFY(!screen->view()->findChildren<UITableView *>().isEmpty());
            QTRY_VERIFY(!listsLoading(screen));
            QTRY_VERIFY(!idsHeld(screen, Entity::Magazine).isEmpty() || !idsHeld(screen, Entity::User).isEmpty()
                            || !idsHeld(screen, Entity::Special).isEmpty()
                            || !idsHeld(screen, Entity::Article).isEmpty());
        }();
        return typed;
    }

    // The screens that show records, each open in a tab's stack the way a user opens it.
    void openObservers()
    {
        m_observers.clear();
        BXHomeMainViewController *home = homeScreen();
        m_observers << Observer{QStringLiteral("home recommend"), 0, waitLoaded(home->recommendController()), home};
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        m_observers << Observer{QStringLiteral("my magazines"), 3, waitLoaded(mine), mine, true};
        // One of the user's magazines, opened over the list: its header and its articles.
        const BXModelAryPtr own = PullingTable(mine->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
        QVERIFY(own && own->count() > 0);
        BXMagazineCoverViewController *detail = pushMagazine(3, idOf(own->at(0)));
        m_observers << Observer{QStringLiteral("magazine detail"), 3, waitLoaded(detail), detail};
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        QVERIFY(discovery);
        QTRY_VERIFY(discovery->model());
        const QList<QPair<int, QString>> more{{8014, QStringLiteral("more specials")},
                                              {8015, QStringLiteral("more users")},
                                              {8016, QStringLiteral("more magazines")}};
        // Each opens from discovery over the one before: discovery > specials > users > magazines.
        for (const auto &[tag, name] : more) {
            qobject_cast<BXDiscoveryViewController *>(nav(1)->viewControllers().value(0))->clickMoreBtn(tag);
            auto *list = waitLoaded(shown<BXSpecialListController>(1));
            m_observers << Observer{name, 1, list, list};
        }
        BXMineMainViewController *me = signedInMeTab();
        me->onClickEditInformation();
        auto *subscriptions = waitLoaded(shown<BXMyRecommendViewController>(4));
        m_observers << Observer{QStringLiteral("my subscriptions"), 4, subscriptions, subscriptions, true};
        me->onClickInterest();
        auto *following = waitLoaded(shown<BXInterestOrFansViewController>(4));
        m_observers << Observer{QStringLiteral("my following"), 4, following, following, true};
        for (const Observer &o : m_observers)
            QVERIFY2(o.screen, qPrintable(o.name));
        selectTab(0);
    }

    // Walks to every observer as a user does (its tab, then back through the stack) and checks
    // each record about the changed object.
    void visitAll(Entity e, qint64 id, const QString &what, const std::function<bool(const Held &)> &true_,
                  bool signedOut = false)
    {
        for (int tab : {1, 4, 3, 0}) {
            selectTab(tab);
            QList<Observer> here;
            for (const Observer &o : m_observers)
                if (o.tab == tab)
                    here.prepend(o);
            for (const Observer &o : here) {
                QTRY_COMPARE(top(tab), o.inStack.data());
                settle();
                if (signedOut && o.accountOnly) {
                    if (&o != &here.last())
                        back(tab);
                    continue;
                }
                // Loads again if it has to, by itself; then every record about the object tells the truth.
                QTRY_VERIFY2(!listsLoading(o.screen), qPrintable(o.name));
                const auto check = [&] {
                    for (const Held &h : heldBy(o.screen, e, id))
                        if (!true_(h))
                            return false;
                    return true;
                };
                QTRY_VERIFY2(check(), qPrintable(QStringLiteral("%1 still shows the old %2").arg(o.name, what)));
                if (&o != &here.last())
                    back(tab);
            }
        }
    }

    // A record that carries the state shows it as `on`; one without it (a card's magazine: its name
    // only) shows no state to be wrong.
    static bool showsState(const Held &h, const char *field, bool on)
    {
        const QJsonValue v = h.record->fieldValue(QString::fromLatin1(field));
        return v.isUndefined() || v.isNull() || (h.record->fieldNumber(QString::fromLatin1(field)).intValue() != 0) == on;
    }

    static int inFlight(const QString &path)
    {
        int n = 0;
        for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
            n += !r->isFinished() && r->url().path() == path;
        return n;
    }

    QStringList holders(Entity e, qint64 id)
    {
        QStringList out;
        for (const Observer &o : m_observers)
            if (!heldBy(o.screen, e, id).isEmpty())
                out << o.name;
        return out;
    }

    // An id of `e` that at least `atLeast` observers hold and that `want` accepts.
    qint64 pick(Entity e, int atLeast, const std::function<bool(qint64)> &want, bool publicOnly = false)
    {
        QMap<qint64, int> seen;
        for (const Observer &o : m_observers)
            for (qint64 id : (publicOnly && o.accountOnly) ? QList<qint64>() : idsHeld(o.screen, e))
                seen[id]++;
        qint64 best = 0;
        int most = 0;
        for (auto it = seen.begin(); it != seen.end(); ++it)
            if (it.value() >= atLeast && it.value() > most && want(it.key()))
                best = it.key(), most = it.value();
        return best;
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        m_observers.clear();
        endTest();
    }

    // The request road's table knows every action the development world's launch document
    // offers: a write nobody entered would change screens without telling them.
    void everyActionHasARow()
    {
        QFile f(DevService::bundledFixtures() + QStringLiteral("/launch.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList rels;
        std::function<void(const QJsonValue &)> collect = [&](const QJsonValue &v) {
            if (v.isObject()) {
                const QJsonObject o = v.toObject();
                if (o.contains("rel") && o.contains("method"))
                    rels << o.value("rel").toString();
                for (const QJsonValue &c : o)
                    collect(c);
            } else if (v.isArray()) {
                for (const QJsonValue &c : v.toArray())
                    collect(c);
            }
        };
        collect(QJsonDocument::fromJson(f.readAll()).object());
        QVERIFY(rels.size() > 40);
        QStringList missing;
        for (const QString &rel : rels)
            if (!BXWrites::isKnown(rel))
                missing << rel;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // Every POST is entered as a write (quiet or announcing), except the one that only asks.
        const QStringList writes{"magazine.subscribe", "user.unfollow", "article.like", "magazine.edit",
                                 "article.edit", "account.logout", "my.edit"};
        for (const QString &rel : writes)
            QCOMPARE(int(BXWrites::effectOf(rel)), int(BXWrites::Effect::Changes));
    }

    // The same article open twice (a link over it): a like on the top copy shows on the one below,
    // whose tap then takes the like back rather than sending it again.
    void anArticleOpenTwiceHasOneLike_data() { sizes(); }
    void anArticleOpenTwiceHasOneLike()
    {
        launch(true);
        const qint64 id = 3016;
        const qint64 me = DevWorld::kMe;
        auto liked = [&] { return m_world->count("SELECT count(*) FROM likes WHERE user = ? AND article = ?", {me, id}) > 0; };
        QVERIFY(!liked());
        homeScreen();
        BXWenZhangInfoViewController *below = pushArticle(0, id);
        BXWenZhangInfoViewController *above = pushArticle(0, id);
        QVERIFY(below && above && below != above);
        tap(find<UIButton>(above, "Nav_like_btn_"));
        QTRY_VERIFY(liked());
        // The answer, not only the world's write, has come.
        QTRY_VERIFY(find<UIButton>(above, "Nav_like_btn_")->isEnabled());
        back(0);
        QCOMPARE(top(0), static_cast<UIViewController *>(below));
        QCOMPARE(below->bxArticleDetailModel()->article()->is_like().intValue(), 1);
        QTRY_VERIFY(find<UIButton>(below, "Nav_like_btn_")->isEnabled());
        tap(find<UIButton>(below, "Nav_like_btn_"));
        QTRY_VERIFY(!liked());
        QCOMPARE(m_server->requestCount(QStringLiteral("/api.php/article/like")), 1);
    }

    // A list loaded as a guest loads again after signing in, when it is next shown: it shows the
    // account's subscriptions, and its tap does not subscribe a second time.
    void signingInReloadsWhatAGuestSaw_data() { sizes(); }
    void signingInReloadsWhatAGuestSaw()
    {
        launch(true, false);
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        QVERIFY(discovery);
        QTRY_VERIFY(discovery->model());
        discovery->clickMoreBtn(8016);
        auto *list = waitLoaded(shown<BXSpecialListController>(1));
        qint64 id = 0;
        for (qint64 m : idsHeld(list, Entity::Magazine))
            if (m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'magazine' AND target = ?",
                               {DevWorld::kMe, m}))
                id = m;
        QVERIFY2(id, "the account subscribes to none of the list's magazines");
        for (const Held &h : heldBy(list, Entity::Magazine, id))
            QCOMPARE(h.record->fieldNumber("is_subscribed").intValue(), 0);
        signIn();
        selectTab(1);
        QCOMPARE(top(1), static_cast<UIViewController *>(list));
        QTRY_VERIFY(!heldBy(list, Entity::Magazine, id).isEmpty()
                        && heldBy(list, Entity::Magazine, id).first().record->fieldNumber("is_subscribed").intValue() == 1);
    }

    // Search results show a magazine's new title once it was edited elsewhere.
    void searchShowsAnEditedMagazine_data() { sizes(); }
    void searchShowsAnEditedMagazine()
    {
        launch(true);
        const qint64 id = 2004;
        const QString before = m_world->value("SELECT title FROM magazines WHERE id = ?", {id}).toString();
        selectTab(1);
        auto *search = new BXSearchViewController();
        search->setSearchText(before);
        qobject_cast<BXCustomViewController *>(top(1))->BXpushViewController(search);
        shown<BXSearchViewController>(1);
        tap(find<UIButton>(search, "huiye_btn_"));
        QTRY_VERIFY(!heldBy(search, Entity::Magazine, id).isEmpty());
        // Edited from its detail, opened over the results.
        BXMagazineCoverViewController *detail = pushMagazine(1, id);
        const QString title = QStringLiteral("新的名字");
        write(QStringLiteral("magazine.edit"), {{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
                                                {QStringLiteral("description"), QStringLiteral("新的简介")}});
        QTRY_COMPARE(detail->bxMagazineCoverListModel()->magazine()->title(), title);
        back(1);
        QCOMPARE(top(1), static_cast<UIViewController *>(search));
        for (const Held &h : heldBy(search, Entity::Magazine, id))
            QCOMPARE(h.record->fieldText("title"), title);
    }

    // Leaving a discovery list while it loads drops its request, as every list's does.
    void leavingAListWhileItLoadsDropsItsRead_data() { sizes(); }
    void leavingAListWhileItLoadsDropsItsRead()
    {
        launch(true);
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        QTRY_VERIFY(discovery && discovery->model());
        const QString path = QStringLiteral("/api.php/discovery/user");
        m_server->failFirst(path, 1, TestReply::hang());
        // The request's own time-outs lie past the wait: only leaving can end it.
        HttpClient::setTimeoutMs(10 * QuivTest::kWaitMs);
        HttpClient::setDeadlineMs(10 * QuivTest::kWaitMs);
        const auto restore = qScopeGuard([] {
            HttpClient::setTimeoutMs(0);
            HttpClient::setDeadlineMs(0);
        });
        discovery->clickMoreBtn(8015);
        shown<BXSpecialListController>(1);
        QTRY_VERIFY(inFlight(path) == 1);
        back(1);
        QTRY_COMPARE(inFlight(path), 0);
    }

    // Rows: the writes. Columns: every open screen that holds the written record. A screen that
    // holds no record of that kind cannot show the change (the cell cannot occur); the row asks
    // that at least two screens hold it, so the crossing is real.
    void writeShowsOnEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *w : {"magazine.subscribe", "magazine.unsubscribe", "special.subscribe", "special.unsubscribe",
                              "user.follow", "user.unfollow", "magazine.edit", "magazine.delete", "article.like",
                              "article.delete", "article.edit", "account.logout"})
            QTest::newRow(w) << QSize(375, 667) << QString::fromLatin1(w);
        QTest::newRow("user.unfollow at 320x480") << QSize(320, 480) << QStringLiteral("user.unfollow");
    }
    void writeShowsOnEveryScreen()
    {
        QFETCH(QString, write);
        launch(true);
        openObservers();
        if (QTest::currentTestFailed())
            return;
        const qint64 me = BXCDataHelper::sharedInstance()->account()->base_id();
        auto ownMagazine = [&](qint64 id) { return m_world->magazine(id).value("user_id").toInteger() == me; };
        auto subscribed = [&](const QString &kind, qint64 id) {
            return m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = ? AND target = ?",
                                  {me, kind, id}) > 0;
        };
        Entity e = Entity::Magazine;
        qint64 id = 0;
        QString what;
        std::function<bool(const Held &)> shows;
        BXParamDic params;
        if (write == "magazine.subscribe" || write == "magazine.unsubscribe") {
            const bool on = write == "magazine.subscribe";
            // Official magazines cannot be left.
            id = pick(e, 1, [&](qint64 m) {
                return !ownMagazine(m) && subscribed("magazine", m) != on
                       && !m_world->count("SELECT official FROM magazines WHERE id = ?", {m});
            });
            QVERIFY(id);
            what = QStringLiteral("subscription");
            shows = [on](const Held &h) { return showsState(h, "is_subscribed", on); };
        } else if (write.startsWith("special.")) {
            e = Entity::Special;
            const bool on = write == "special.subscribe";
            id = pick(e, 1, [&](qint64 s) { return subscribed("special", s) != on; });
            QVERIFY(id);
            what = QStringLiteral("subscription");
            shows = [on](const Held &h) { return showsState(h, "is_subscribed", on); };
        } else if (write.startsWith("user.")) {
            e = Entity::User;
            const bool on = write == "user.follow";
            id = pick(e, on ? 1 : 2, [&](qint64 u) { return u != me && follows(me, u) != on; });
            QVERIFY(id);
            what = QStringLiteral("follow");
            shows = [on](const Held &h) { return showsState(h, "following_status", on); };
        } else if (write == "magazine.edit") {
            id = pick(e, 1, ownMagazine);
            QVERIFY(id);
            const QString title = QStringLiteral("改过的名字%1").arg(id);
            params.insert(QStringLiteral("title"), title);
            params.insert(QStringLiteral("description"), QStringLiteral("新的简介"));
            what = QStringLiteral("title");
            shows = [title](const Held &h) { return h.record->fieldText("title") == title; };
        } else if (write == "magazine.delete") {
            id = pick(e, 1, [&](qint64 m) {
                return ownMagazine(m) && !m_world->count("SELECT is_default FROM magazines WHERE id = ?", {m});
            });
            QVERIFY(id);
            what = QStringLiteral("deleted magazine");
            // Its rows leave, and no article of it stays in a feed.
            shows = [](const Held &h) { return !h.topRow; };
        } else if (write == "article.like") {
            e = Entity::Article;
            id = pick(e, 1, [&](qint64) { return true; });
            QVERIFY(id);
            what = QStringLiteral("like");
            shows = [](const Held &h) { return h.record->fieldNumber("is_like").intValue() == 1; };
        } else if (write == "article.delete") {
            e = Entity::Article;
            id = pick(e, 1, [&](qint64 a) {
                return m_world->count("SELECT count(*) FROM articles a JOIN magazines m ON a.magazine = m.id"
                                      " WHERE a.id = ? AND m.owner = ?", {a, me}) > 0;
            });
            QVERIFY(id);
            what = QStringLiteral("deleted article");
            shows = [](const Held &h) { return !h.topRow; };
        } else if (write == "article.edit") {
            // A new title, in the same magazine and category.
            e = Entity::Article;
            id = pick(e, 1, [&](qint64 a) {
                return m_world->count("SELECT count(*) FROM articles a JOIN magazines m ON a.magazine = m.id"
                                      " WHERE a.id = ? AND m.owner = ?", {a, me}) > 0;
            });
            QVERIFY(id);
            const QString title = QStringLiteral("改过的标题%1").arg(id);
            params.insert(QStringLiteral("title"), title);
            params.insert(QStringLiteral("description"), QStringLiteral("新的推荐语"));
            params.insert(QStringLiteral("magazine"), m_world->value("SELECT magazine FROM articles WHERE id = ?", {id}));
            params.insert(QStringLiteral("category"), m_world->value("SELECT column_id FROM articles WHERE id = ?", {id}));
            what = QStringLiteral("article title");
            shows = [title](const Held &h) { return h.record->fieldText("title") == title; };
        } else if (write == "account.logout") {
            // A guest sees none of the account's subscriptions: everything loaded signed in loads again.
            id = pick(e, 1, [&](qint64 m) { return subscribed("magazine", m); }, true);
            QVERIFY(id);
            what = QStringLiteral("account's subscription");
            shows = [](const Held &h) { return h.record->fieldNumber("is_subscribed").intValue() == 0; };
        }
        // The screens that show the object before the write: the columns of this row.
        const QStringList before = holders(e, id);
        QVERIFY2(!before.isEmpty(), qPrintable(write));
        if (write != "account.logout")
            params.insert(QStringLiteral("id"), id);
        this->write(write, params);
        if (QTest::currentTestFailed())
            return;
        visitAll(e, id, what, shows, write == "account.logout");
    }
};

QTEST_MAIN(TestEveryScreen)
#include "tst_every_screen.moc"
