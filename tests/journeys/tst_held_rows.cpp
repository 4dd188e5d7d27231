// The rows of a list that loads again in place, as a user meets them across screens: while the
// list's pages come (held by the service) a row's state button waits visibly, and a click on it
// reaches neither the button nor the row under it; a swipe menu does not open on a held row (one
// open closes); and the small "加载中..." sign covers no row's text. The whole shell against the
// development world, at both screen sizes.
#include "Source/Core/EditMagazine/Controller/BXMyHuiYeViewController.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/TakeMain/Controller/BXDiscoveryViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/UI/QVSpecialListCell.h"
#include "Source/Views/Widgets/BXBorderButton.h"
#include "DevRoutes.h"
#include "tests/journeys/HeldRecords.h"
#include "tests/journeys/ShellJourney.h"

namespace {
// Long enough for the steps taken while a page is held, on a busy machine.
constexpr int kHold = 4000;
constexpr int kLanded = 60000;

int inFlight(const QString &rel)
{
    const QString path = DevRoutes::apiPath(rel);
    int n = 0;
    for (HttpRequest *r : HttpClient::shared()->findChildren<HttpRequest *>())
        n += !r->isFinished() && r->url().path().endsWith(path);
    return n;
}

// A click where a user clicks: the widget under the pointer in the window takes it.
void clickOn(QWidget *target)
{
    QWidget *window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget *w = window->childAt(at);
    QVERIFY(w);
    QVERIFY2(w == target || target->isAncestorOf(w), qPrintable(QStringLiteral("%1 covers it").arg(w->objectName())));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(window, at));
}

bool waits(QWidget *control)
{
    const QWidget *veil = control->findChild<QWidget *>(QStringLiteral("_ui_control_waits"));
    return veil && veil->isVisible();
}

QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The texts the first row in view shows, where they show (clipped to the list), in the window.
QList<QRect> firstRowTexts(UITableView *t)
{
    QList<QRect> out;
    const QRect list = inWindow(t);
    for (UITableViewCell *c : t->visibleCells()) {
        if (!inWindow(c).intersects(list))
            continue;
        for (UILabel *l : c->findChildren<UILabel *>())
            if (UI::isVisibleInTree(l) && !l->text().trimmed().isEmpty())
                if (const QRect r = inWindow(l) & list; !r.isEmpty())
                    out << r;
        if (!out.isEmpty())
            return out;
    }
    return out;
}
}

class TestHeldRows : public QObject, public ShellJourney
{
    Q_OBJECT

    // The sign shows while `t` is held, over none of the first row's texts.
    static void expectSignClearOfRows(UITableView *t)
    {
        QWidget *sign = reloadSign(t);
        QVERIFY(sign && UI::isVisibleInTree(sign));
        const QList<QRect> texts = firstRowTexts(t);
        QVERIFY(!texts.isEmpty());
        for (const QRect &r : texts)
            QVERIFY2(!inWindow(sign).intersects(r),
                     qPrintable(QStringLiteral("the sign at (%1,%2 %3x%4) covers a text at (%5,%6 %7x%8)")
                                    .arg(inWindow(sign).x()).arg(inWindow(sign).y()).arg(sign->width()).arg(sign->height())
                                    .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    // The search from the discovery tab, its "专题" results for `keyword` in.
    BXSearchViewController *specialsFound(const QString &keyword)
    {
        selectTab(1);
        auto *discovery = qobject_cast<BXDiscoveryViewController *>(top(1));
        [&] { QVERIFY(discovery); }();
        discovery->tapSearchView();
        auto *search = shown<BXSearchViewController>(1);
        auto *field = find<QLineEdit>(search, "serchtextfield_");
        [&] { QVERIFY(field); }();
        field->insert(keyword);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        tap(find<UIButton>(search, "special_btn_"));
        [&] { QTRY_VERIFY(search->tableView(3)->numberOfSections() > 0 && search->tableView(3)->numberOfRowsInSection(0) > 0); }();
        return search;
    }

    // The row of the special topic named `name`, scrolled to the top of its list.
    static QVSpecialListCell *specialRow(UITableView *t, const QString &name)
    {
        for (int r = 0; r < t->numberOfRowsInSection(0); ++r) {
            auto *row = cell<QVSpecialListCell>(t, 0, r);
            auto *label = row ? row->findChild<UILabel *>(QStringLiteral("specialLab_")) : nullptr;
            if (label && label->text() == name)
                return row;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() { startTestInAppTime(); }
    void cleanup() { endTestInAppTime(); }

    // A guest finds the special topics for "城市" and signs in; back on the search, the results load
    // again for the account. While they come, "城市骑行"'s "订阅" waits under a veil, the sign shows
    // clear of the first row's texts, and a click on the button sends nothing and opens nothing.
    // Once the rows are in, the click subscribes.
    void aWaitingButtonTakesNoTap_data() { sizes(); }
    void aWaitingButtonTakesNoTap()
    {
        introSeenBefore();
        launch(true, false);
        BXSearchViewController *search = specialsFound(QStringLiteral("城市"));
        UIPullingTableView *table = search->tableView(3);
        QVERIFY(specialRow(table, QStringLiteral("城市骑行")));
        const qint64 special = 310;
        QCOMPARE(m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?",
                                {DevWorld::kMe, special}),
                 0);

        DevService::holdAnswers(*m_world, QStringLiteral("search.search"), kHold);
        signIn();
        selectTab(1);
        QCOMPARE(top(1), static_cast<UIViewController *>(search));
        QTRY_VERIFY(table->isPictureHeld() && inFlight(QStringLiteral("search.search")) > 0);
        QVSpecialListCell *row = specialRow(table, QStringLiteral("城市骑行"));
        QVERIFY(row);
        UIButton *subscribe = row->subscribeBtn_();
        QVERIFY(UI::isVisibleInTree(subscribe) && subscribe->currentTitle() == QStringLiteral("订阅"));
        QVERIFY2(waits(subscribe), "the held row's button does not show that it waits");
        expectSignClearOfRows(table);
        clickOn(subscribe);
        settle();
        QCOMPARE(top(1), static_cast<UIViewController *>(search));
        QCOMPARE(m_server->requestCount(DevRoutes::apiPath(QStringLiteral("special.subscribe"))), 0);

        QTRY_VERIFY(!table->isPictureHeld() && inFlight(QStringLiteral("search.search")) == 0);
        DevService::holdAnswers(*m_world, QStringLiteral("search.search"), 0);
        row = specialRow(table, QStringLiteral("城市骑行"));
        QVERIFY(row);
        subscribe = row->subscribeBtn_();
        QVERIFY(!waits(subscribe));
        clickOn(subscribe);
        QTRY_VERIFY(m_server->requestCount(DevRoutes::apiPath(QStringLiteral("special.subscribe"))) == 1
                        && inFlight(QStringLiteral("special.subscribe")) == 0);
        settle();
        QCOMPARE(top(1), static_cast<UIViewController *>(search));
        QCOMPARE(m_world->count("SELECT count(*) FROM subscriptions WHERE user = ? AND kind = 'special' AND target = ?",
                                {DevWorld::kMe, special}),
                 1);
        row = specialRow(table, QStringLiteral("城市骑行"));
        QVERIFY(row);
        QTRY_COMPARE(row->subscribeBtn_()->currentTitle(), QStringLiteral("已订阅"));
    }

    // "我的文章" on the my-magazines tab loads again after one of its articles is edited. A menu open
    // as the hold begins closes; while the page comes a swipe opens no menu on a held row (its
    // actions could not act), and the sign shows clear of the first row's texts. Once the rows are
    // in, the swipe opens the menu.
    void aHeldRowOpensNoMenu_data() { sizes(); }
    void aHeldRowOpensNoMenu()
    {
        introSeenBefore();
        launch(true);
        selectTab(3);
        auto *mine = qobject_cast<BXMyHuiYeViewController *>(top(3));
        QTRY_VERIFY(mine && mine->bxMymagazine());
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
        UIPullingTableView *table = mine->tableView_wenzhang();
        QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty() && !table->visibleCells().isEmpty());
        BXMyWenZhangTableViewCell *row = nullptr;
        for (UITableViewCell *c : table->visibleCells())
            if ((row = qobject_cast<BXMyWenZhangTableViewCell *>(c)) && row->bxArticleModel())
                break;
        QVERIFY(row && row->bxArticleModel());
        const qint64 article = row->bxArticleModel()->base_id().longLongValue();
        BXSwipeMenuHost *host = mine->wzMenuHost();
        QVERIFY(host);
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        QVERIFY(host->hasOpenMenu());

        DevService::holdAnswers(*m_world, QStringLiteral("my.article"), kHold);
        write("article.edit", {{"id", article}, {"title", QStringLiteral("改过标题的文章")}});
        QTRY_VERIFY(table->isPictureHeld() && inFlight(QStringLiteral("my.article")) > 0);
        QTRY_VERIFY(!host->hasOpenMenu());
        expectSignClearOfRows(table);
        for (UITableViewCell *c : table->visibleCells())
            if (auto *r = qobject_cast<BXMyWenZhangTableViewCell *>(c); r && r->bxArticleModel() && UI::isVisibleInTree(r)) {
                r->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
                settle();
                QVERIFY2(!host->hasOpenMenu(), "a menu opened on a held row");
            }

        QTRY_VERIFY(!table->isPictureHeld() && inFlight(QStringLiteral("my.article")) == 0);
        DevService::holdAnswers(*m_world, QStringLiteral("my.article"), 0);
        settle();
        QTRY_VERIFY(!host->hasOpenMenu());
        for (UITableViewCell *c : table->visibleCells())
            if ((row = qobject_cast<BXMyWenZhangTableViewCell *>(c)) && row->bxArticleModel())
                break;
        QVERIFY(row && row->bxArticleModel());
        row->mainSwipe()->simulateSwipe(BXSwipeRecognizer::Left);
        settle();
        QVERIFY(host->hasOpenMenu());
    }
};

QTEST_MAIN(TestHeldRows)
#include "tst_held_rows.moc"
