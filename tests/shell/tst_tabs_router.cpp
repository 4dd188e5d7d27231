/*
 * Tests the tab shell and the JumpHelper router by driving a real ShellWindow and reading what it
 * shows. init gives each test a fresh TestHome and resets the shell world, and cleanup clears any
 * alerts left behind. The helpers in the anonymous namespace serve the tests: touch presses a tab
 * item, lastHudText reads the newest HUD, json turns single-quoted literals into JSON objects, and
 * describe reduces whatever screen opened to an Opened record. Data-driven tests cover login
 * gating, the copied-link gate on publishing, popping to root, bar geometry and item layout across
 * screen sizes, badges, and routing from four entry points.
 */
#include "AppDelegate/AppDelegate.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Core/TakeMain/Controller/QVSpecialDetailsController.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/HudRecorder.h"

#include <QJsonDocument>
#include "Platform/UI/UIExtras.h"
#include <QLabel>
#include <QClipboard>
#include <QtTest>

namespace {
// Sends only a left-button press to the item at index, then processes events. The tab controller's
// reaction to the press (a selection, an alert or a HUD) has landed before the caller checks it.
void touch(ShellWindow &s, int index)
{
    QTest::mousePress(s.tabs->tabBar()->items().at(index), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Takes the label of the last listed visible HUD. With no HUD on screen it returns an empty
// QString, so an expected text simply compares unequal instead of failing on an empty list.
QString lastHudText()
{
    const QList<UIProgressHUD *> huds = UIProgressHUD::visibleHUDs();
    return huds.isEmpty() ? QString() : huds.last()->labelText();
}

// Turns every single quote into a double quote so that data rows can write JSON without escaping:
// "{'id':12}" parses as {"id":12}. An apostrophe inside a value is converted too. Text that fails
// to parse gives a null document, whose object() is empty.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// What a router entry opened: the screen's class, its params' id and its action's rel.
struct Opened {
    QString cls;
    QString id = QStringLiteral("<none>");
    QString rel = QStringLiteral("<none>");
    // "push", "home" or "present", according to where router() found the screen. It stays empty
    // when nothing opened, like cls.
    QString how;
};

Opened describe(UIViewController *vc, const QString &how)
{
    Opened o;
    if (!vc)
        return o;
    // The meta-object's class name is compared literally against the cls column, so the names in
    // router_data must match the class names exactly.
    o.cls = QString::fromLatin1(vc->metaObject()->className());
    o.how = how;
    QVariantMap params;
    BXActionPtr action;
    // Each screen class exposes its params and action through different accessors, so the chain
    // checks the known classes one by one. Any other class yields only cls and how.
    if (auto *a = qobject_cast<BXWenZhangInfoViewController *>(vc)) {
        params = a->params();
        action = a->m_action();
    } else if (auto *m = qobject_cast<BXMagazineCoverViewController *>(vc)) {
        params = m->params();
        action = m->m_action();
    } else if (auto *w = qobject_cast<COActivityCenterController *>(vc)) {
        action = w->m_action();
    } else if (auto *sp = qobject_cast<QVSpecialDetailsController *>(vc)) {
        action = sp->action();
    } else if (auto *u = qobject_cast<BXFangKeMineViewController *>(vc)) {
        action = u->m_action();
        params.insert("id", u->bxUser() ? u->bxUser()->base_id().stringValue() : QString());
    }
    if (params.contains("id"))
        o.id = params.value("id").toString();
    if (action)
        o.rel = action->rel();
    return o;
}
}

// Qt Test suite. Each private slot runs between init and cleanup, and home holds the TestHome for
// the current test.
class TestTabsRouter : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    void init()
    {
        // Assigning a new TestHome destroys the previous one before resetShellWorld runs.
        home = std::make_unique<TestHome>();
        resetShellWorld();
    }
    void cleanup()
    {
        // Clicks button 0, the cancel index in the gate tests, without animation, so that no alert
        // carries over into the next test.
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        // Lets the dismissal handlers run before the deferred deletes they post are flushed.
        QCoreApplication::processEvents();
        // Dismissed alerts delete themselves later; outside an event loop that needs asking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Checks the item titles and their order, and that index 0 is selected, with its item marked
    // as selected, on a new shell.
    void barShowsFiveTitledItems()
    {
        ShellWindow s;
        QStringList titles;
        for (BXTabBarItem *item : s.tabs->tabBar()->items())
            titles << item->title();
        QCOMPARE(titles, (QStringList{"首页", "发现", "发文", "荟页", "我的"}));
        QCOMPARE(s.tabs->selectedIndex(), 0);
        QVERIFY(s.tabs->tabBar()->items().at(0)->isSelected());
        // Each root shows its title in its own navigation bar (the publish form names itself in full;
        // the home bar shows its two feed segments instead of a title).
        const QStringList barTitles{"推荐", "发现", "发布文章", "荟页", "我的"};
        // Selects each tab in turn and gathers the text of visible labels and segment titles in
        // that tab's top view. The test passes if the expected bar title is among them, whichever
        // widget shows it.
        for (int i = 0; i < 5; ++i) {
            s.tabs->setSelectedIndex(i);
            QCoreApplication::processEvents();
            QStringList shown;
            // isVisibleInTree drops hidden labels, so text belonging to other states of the screen
            // does not count.
            for (QLabel *l : s.tab(i)->topViewController()->view()->findChildren<QLabel *>())
                if (UI::isVisibleInTree(l))
                    shown << l->text();
            for (UISegmentedControl *seg : s.tab(i)->topViewController()->view()->findChildren<UISegmentedControl *>())
                if (UI::isVisibleInTree(seg))
                    for (int k = 0; k < seg->numberOfSegments(); ++k)
                        shown << seg->titleForSegmentAtIndex(k);
            QVERIFY2(shown.contains(barTitles[i]), qPrintable(shown.join('|')));
        }
    }

    // Signed out, the publish and my-magazines tabs ask for a login; the others open freely.
    void signedOutGates_data()
    {
        // index is the tab being touched; gated says whether a login alert must appear instead of
        // switching tabs.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("gated");
        QTest::newRow("home") << 0 << false;
        QTest::newRow("discovery") << 1 << false;
        QTest::newRow("publish") << 2 << true;
        QTest::newRow("my magazines") << 3 << true;
        QTest::newRow("me") << 4 << false;
    }
    void signedOutGates()
    {
        QFETCH(int, index);
        QFETCH(bool, gated);
        ShellWindow s;
        // A copied link is set so that the publish tab is held back only by the missing login, not
        // by a missing link.
        AppDelegate::shared()->setPasteboardStr("http://a.com/x"); // a link does not open the gate
        // Touching home while home is already selected would show no change, so discovery is
        // selected first to make the switch observable.
        if (index == 0) {
            s.tabs->setSelectedIndex(1);
        }
        const int before = s.tabs->selectedIndex();
        touch(s, index);
        UIAlertView *alert = UIAlertView::topAlert();
        QCOMPARE(alert != nullptr, gated);
        if (!gated) {
            QCOMPARE(s.tabs->selectedIndex(), index);
            return;
        }
        // A gated touch leaves the selection where it was before the touch.
        QCOMPARE(s.tabs->selectedIndex(), before);
        QCOMPARE(alert->title(), QString());
        QCOMPARE(alert->message(), QStringLiteral("您还没有登录，请先登录"));
        QCOMPARE(alert->buttonTitles(), (QStringList{"取消", "确定"}));
        QCOMPARE(alert->cancelButtonIndex(), 0);
    }

    void loginGateButtons()
    {
        ShellWindow s;
        touch(s, 3);
        QVERIFY(UIAlertView::topAlert());
        // Button 0 cancels: no login screen joins the root stack, and the selection stays on home.
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(0, false);
        QCoreApplication::processEvents();
        QCOMPARE(s.root->viewControllers().size(), 1);
        QCOMPARE(s.tabs->selectedIndex(), 0);

        touch(s, 2);
        QVERIFY(UIAlertView::topAlert());
        // Button 1 pushes the login screen onto the root navigation controller, above the tab
        // container. The push may finish later, hence QTRY.
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1, false);
        QTRY_COMPARE(s.root->viewControllers().size(), 2);
        // Above the whole tab container, with back type 0.
        auto *login = qobject_cast<QVLoginViewController *>(s.root->topViewController());
        QVERIFY(login);
        QCOMPARE(login->bxLoginBackType(), 0);
        // The flag that a successful publish touch sets stays false on this path.
        QVERIFY(!AppDelegate::shared()->viewwillAppearbool());
    }

    void publishNeedsACopiedLink()
    {
        // Signs in so that the login gate is passed and only the copied-link check remains.
        signIn(5);
        ShellWindow s;
        Scheduler::instance().setTimeScale(1); // keep the brief message up long enough to read it
        // With no link copied, no alert appears. Instead a HUD shows the hint and the selection
        // stays on home.
        touch(s, 2);
        QVERIFY(!UIAlertView::topAlert());
        QCOMPARE(lastHudText(), QStringLiteral("请先复制想要的文章链接~"));
        Scheduler::instance().setTimeScale(0);
        QCOMPARE(s.tabs->selectedIndex(), 0);

        // Once a link is copied and the flag cleared, touching publish selects tab 2 and sets the
        // flag.
        AppDelegate::shared()->setPasteboardStr("http://a.com/x");
        AppDelegate::shared()->setViewwillAppearbool(false);
        touch(s, 2);
        QCOMPARE(s.tabs->selectedIndex(), 2);
        QVERIFY(AppDelegate::shared()->viewwillAppearbool());
        // When signed in, my-magazines opens without a gate.
        touch(s, 3);
        QCOMPARE(s.tabs->selectedIndex(), 3);
    }

    // A link copied while the app is in use opens the publish tab at once: no coming back to
    // the window is needed.
    void aLinkCopiedInUseOpensPublish()
    {
        // The stored pasteboard string is emptied and the link exists only in the system
        // clipboard, surrounded by other text.
        signIn(5);
        ShellWindow s;
        AppDelegate::shared()->setPasteboardStr(QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("看 http://b.com/y"));
        touch(s, 2);
        QCOMPARE(s.tabs->selectedIndex(), 2);
        QCOMPARE(AppDelegate::shared()->pasteboardStr(), QStringLiteral("http://b.com/y"));
    }

    // Choosing a tab by code does not set the flag that a touch on publish sets.
    void tabChosenByCodeKeepsTheFlag()
    {
        ShellWindow s;
        AppDelegate::shared()->setViewwillAppearbool(false);
        s.tabs->setSelectedIndex(4);
        QCOMPARE(s.tabs->selectedIndex(), 4);
        QVERIFY(!AppDelegate::shared()->viewwillAppearbool());
        QVERIFY(s.tabs->tabBar()->items().at(4)->isSelected());
        // An index past the five items is ignored, and the selection stays at 4.
        s.tabs->setSelectedIndex(9);
        QCOMPARE(s.tabs->selectedIndex(), 4);
    }

    void retouchPopsToRoot()
    {
        ShellWindow s;
        UINavigationController *nav = s.tab(0);
        QVERIFY(!s.tabs->isTabBarHidden());
        // Two pushes make the stack 3 deep. The pushes and the hiding of the bar can finish later,
        // hence the QTRY checks.
        nav->pushViewController(new BXWenZhangInfoViewController(), false);
        nav->pushViewController(new BXMagazineCoverViewController(), false);
        QTRY_COMPARE(nav->viewControllers().size(), 3);
        // Deeper than the root, the bar slides away.
        QTRY_VERIFY(s.tabs->isTabBarHidden());
        QTRY_VERIFY(!s.tabs->tabBar()->isVisible());
        // Touching the already selected tab pops its stack back to the root, with no alert, and
        // brings the bar back.
        touch(s, 0);
        QVERIFY(!UIAlertView::topAlert());
        QTRY_COMPARE(nav->viewControllers().size(), 1);
        QTRY_VERIFY(!s.tabs->isTabBarHidden());
        QVERIFY(s.tabs->tabBar()->isVisible());
        QCOMPARE(s.tabs->selectedIndex(), 0);
        // A second touch at the root changes neither the stack nor the selection.
        touch(s, 0); // at its root: nothing
        QCOMPARE(nav->viewControllers().size(), 1);
        QCOMPARE(s.tabs->selectedIndex(), 0);
    }

    void barGeometry()
    {
        ShellWindow s;
        QCoreApplication::processEvents();
        BXTabBar *bar = s.tabs->tabBar();
        const double S = UI::screenHeight();
        // The bar's height is 39 points scaled by the screen height over 568. On a 667-point
        // screen that is 667/568*39 ≈ 45.8.
        QCOMPARE(bar->frame().height(), S / 568.0 * 39.0);
        // Each item gets a fifth of the screen width, rounded: 320/5 gives 64, and 375/5 gives 75.
        QCOMPARE(bar->itemWidth(), std::round(UI::screenWidth() / 5));
        BXTabBarItem *middle = bar->items().at(2);
        const QRectF mf = UI::frame(middle);
        QCOMPARE(mf.width(), mf.height());
        // The middle item rises above the bar's top edge by 18.5 on 568-point screens and those of
        // 480 or less, and by 17.5 on others. Both values are scaled by S/568, so a 667-point
        // screen gives 17.5*667/568 ≈ 20.55, checked within one point.
        const double lift = (S == 568 || S <= 480) ? 18.5 : 17.5;
        QVERIFY(qAbs(mf.y() - (bar->frame().y() - lift * S / 568.0)) < 1.0);
    }

    // The lift column is already scaled. For 320x480 it is 18.5*480/568 ≈ 15.63; for 375x667 it is
    // 17.5*667/568 ≈ 20.55.
    void barOnOtherScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("itemWidth");
        QTest::addColumn<double>("lift");
        QTest::newRow("320x568") << QSize(320, 568) << 64.0 << 18.5;
        QTest::newRow("375x667") << QSize(375, 667) << 75.0 << 17.5 * 667 / 568;
        QTest::newRow("320x480") << QSize(320, 480) << 64.0 << 18.5 * 480 / 568;
    }
    void barOnOtherScreens()
    {
        QFETCH(QSize, screen);
        QFETCH(double, itemWidth);
        QFETCH(double, lift);
        // The screen size is restored only after the inner scope has destroyed the window, so the
        // window is both built and torn down under the test size.
        const QSize before = UI::screenSize();
        UI::setScreenSize(screen);
        {
            ShellWindow s;
            QCoreApplication::processEvents();
            BXTabBar *bar = s.tabs->tabBar();
            QCOMPARE(bar->frame().height(), screen.height() / 568.0 * 39.0);
            QCOMPARE(bar->itemWidth(), itemWidth);
            const QRectF mf = UI::frame(bar->items().at(2));
            // The middle item is square and as wide as any other item.
            QCOMPARE(mf.width(), itemWidth);
            QVERIFY(qAbs((bar->frame().y() - mf.y()) - lift) < 0.01);
        }
        UI::setScreenSize(before);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("image");
        // "0" hides the badge, a single digit draws a coloured circle, and "120" switches to an
        // image badge of 20x12.
        QTest::newRow("zero") << "0" << false << false;
        QTest::newRow("five") << "5" << true << false;
        QTest::newRow("hundred twenty") << "120" << true << true;
    }
    void badges()
    {
        QFETCH(QString, value);
        QFETCH(bool, visible);
        QFETCH(bool, image);
        BXTabBarItem item;
        item.setFinishedSelectedImage(UIImage::named("tab_homepage_h"), UIImage::named("tab_homepage_n"));
        item.setBadgeValue(value);
        // Computes where the item's parts would be drawn without painting, for an item 64 wide and
        // 45 tall on a 667-point screen.
        const BXTabBarItem::Drawn d = item.layoutFor(64, 45, 667);
        QCOMPARE(d.badgeVisible, visible);
        QCOMPARE(d.badgeImage, image);
        if (!image && visible) {
            QCOMPARE(item.badgeBackgroundColor(), QColor(0xe8, 0x58, 0x49));
            QCOMPARE(item.badgeTextColor(), QColor(Qt::white));
            // A single digit gives a badge as wide as it is tall.
            QCOMPARE(d.badge.width(), d.badge.height()); // one digit: a circle
        }
        if (image)
            QCOMPARE(d.badge.size(), QSizeF(20, 12));
    }

    void middleItemTitle_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("font");
        // The middle item's title is shown only for the four known screen heights, at 10 points up
        // to 568 and at 12 points above. On 812 it is hidden.
        QTest::newRow("480") << 480.0 << true << 10.0;
        QTest::newRow("568") << 568.0 << true << 10.0;
        QTest::newRow("667") << 667.0 << true << 12.0;
        QTest::newRow("736") << 736.0 << true << 12.0;
        QTest::newRow("other height") << 812.0 << false << 12.0;
    }
    void middleItemTitle()
    {
        QFETCH(double, screen);
        QFETCH(bool, shown);
        QFETCH(double, font);
        BXTabBarItem item;
        item.setTitle(QStringLiteral("发文"));
        // A 75x75 square gives the middle item's layout. The calls that follow, at 45 tall, give
        // an ordinary item whose title shows on every height.
        const BXTabBarItem::Drawn d = item.layoutFor(75, 75, screen);
        QCOMPARE(d.titleShown, shown);
        QCOMPARE(d.fontSize, font);
        item.setTitle(QStringLiteral("发现"));
        QVERIFY(item.layoutFor(75, 45, screen).titleShown);
        // The title is grey while unselected and turns red once setSelected(true) is called.
        QCOMPARE(item.layoutFor(75, 45, screen).titleColor, QColor(0x6f, 0x6f, 0x6f));
        item.setSelected(true);
        QCOMPARE(item.layoutFor(75, 45, screen).titleColor, QColor(0xdb, 0x00, 0x00));
    }

    // Every title is drawn whole inside its item (the font's full line height), and
    // "发文" keeps clear of its circle, on each screen the layouts know.
    void titlesFullyVisible_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("480") << QSize(320, 480);
        QTest::newRow("568") << QSize(320, 568);
        QTest::newRow("667") << QSize(375, 667);
        QTest::newRow("736") << QSize(414, 736);
    }
    void titlesFullyVisible()
    {
        QFETCH(QSize, screen);
        const QSize saved = UI::screenSize();
        UI::setScreenSize(screen);
        {
            ShellWindow s;
            // Applies the shell's tab bar customisation, so each item carries its final title and
            // images before it is measured.
            AppDelegate::shared()->customizeTabBarForController(s.tabs);
            for (BXTabBarItem *item : s.tabs->tabBar()->items()) {
                const double w = UI::frame(item).width();
                // Only the part above the window's bottom edge shows.
                const QRect inWindow(item->mapTo(s.window.get(), QPoint(0, 0)), item->size());
                // The shown height is the item's height clipped by the window's bottom edge. An
                // item 45 tall whose top lies at 440 in a 480-tall window shows 40.
                const double h = std::min<double>(item->height(), s.window->height() - inWindow.top());
                // Passing the visible height makes the layout place the title within the part that
                // actually shows.
                const BXTabBarItem::Drawn d = item->layoutFor(w, item->height(), screen.height(), item->visibleHeight());
                QCOMPARE(item->visibleHeight(), h);
                QVERIFY2(d.titleShown, qPrintable(item->title()));
                const QFontMetricsF fm(UIFont::systemFont(d.fontSize));
                const QString what = QStringLiteral("%1: title %2,%3 %4x%5 in %6x%7 (line %8)")
                                         .arg(item->title()).arg(d.title.x()).arg(d.title.y()).arg(d.title.width())
                                         .arg(d.title.height()).arg(w).arg(h).arg(fm.height());
                // The title's rectangle must hold the font's full line height and the title's
                // advance width, and must lie inside the shown w by h area. The 0.01 tolerance
                // absorbs rounding.
                QVERIFY2(d.title.height() >= fm.height() - 0.01, qPrintable(what));
                QVERIFY2(d.title.width() >= fm.horizontalAdvance(item->title()) - 0.01, qPrintable(what));
                QVERIFY2(d.title.top() >= 0 && d.title.bottom() <= h && d.title.left() >= 0 && d.title.right() <= w,
                         qPrintable(what));
                if (item->title() == QStringLiteral("发文")) {
                    // The round item's title must start at least one point below its image, not
                    // merely touching it.
                    QVERIFY2(d.title.top() >= d.image.bottom() + 1, qPrintable(what + QStringLiteral(" circle bottom %1").arg(d.image.bottom())));
                    // The round item's mask: the title's corners lie inside the circle.
                    const double r = w / 2;
                    for (const QPointF c : {d.title.bottomLeft(), d.title.bottomRight()}) {
                        // The corners are normalised by half the width and half the height, so a
                        // value of 1 lies on the item's ellipse. The corner at the centre gives 0.
                        const double dx = (c.x() - r) / r, dy = (c.y() - item->height() / 2.0) / (item->height() / 2.0);
                        QVERIFY2(dx * dx + dy * dy <= 1.0001, qPrintable(what));
                    }
                } else
                    QVERIFY2(d.title.top() >= d.image.bottom(), qPrintable(what));
                // Drawn at 2x the title's ink lies in its rectangle, which lies in the shown part.
                QImage twice(item->size() * 2, QImage::Format_ARGB32_Premultiplied);
                // Rendering at device pixel ratio 2 doubles every coordinate, which is why the
                // title rectangle is scaled by 2 below.
                twice.setDevicePixelRatio(2);
                twice.fill(Qt::white);
                item->render(&twice);
                int ink = 0;
                const QRect t2((d.title.topLeft() * 2).toPoint(), (d.title.size() * 2).toSize());
                // The loops stay within the image even if the scaled rectangle reaches past it.
                // Any pixel with lightness below 200 on the white fill counts as ink.
                for (int y = t2.top(); y <= t2.bottom() && y < twice.height(); ++y)
                    for (int x = t2.left(); x <= t2.right() && x < twice.width(); ++x)
                        if (twice.pixelColor(x, y).lightness() < 200)
                            ++ink;
                // More than 20 dark pixels inside the title's rectangle show that the text is
                // drawn there and not elsewhere.
                QVERIFY2(ink > 20, qPrintable(what));
                QVERIFY2(d.title.bottom() <= h, qPrintable(what));
            }
        }
        UI::setScreenSize(saved);
    }

    void router_data()
    {
        // entry selects the router call and order is the single-quoted JSON. cls, id, rel and how
        // are the expected Opened record, and an empty cls means nothing opens.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("how");
        // Matches the defaults in Opened, so rows where a field is never filled compare equal.
        const QString none = "<none>";
        // general entry, from a screen inside a tab
        QTest::newRow("general article with id") << "general" << QByteArray("{'action':{'rel':'article.detail'},'id':12}") << "BXWenZhangInfoViewController" << "12" << none << "push";
        QTest::newRow("general article without id") << "general" << QByteArray("{'action':{'rel':'article.detail'}}") << "" << none << none << "";
        // A page's order names the object under "base_id", which wins over "id".
        QTest::newRow("general article id under base_id") << "general" << QByteArray("{'action':{'rel':'article.detail'},'base_id':12,'id':5}") << "BXWenZhangInfoViewController" << "12" << none << "push";
        QTest::newRow("general article with an empty id") << "general" << QByteArray("{'action':{'rel':'article.detail'},'base_id':''}") << "" << none << none << "";
        QTest::newRow("general magazine") << "general" << QByteArray("{'action':{'rel':'magazine.detail','href':'h'},'base_id':4}") << "BXMagazineCoverViewController" << "4" << "magazine.detail" << "push";
        QTest::newRow("general magazine by its href") << "general" << QByteArray("{'action':{'rel':'magazine.detail','href':'h?id=4'}}") << "BXMagazineCoverViewController" << none << "magazine.detail" << "push";
        QTest::newRow("general redirect") << "general" << QByteArray("{'action':{'rel':'redirect.url'}}") << "COActivityCenterController" << none << "redirect.url" << "push";
        QTest::newRow("general user.home") << "general" << QByteArray("{'action':{'rel':'user.home'},'id':3}") << "" << none << none << "";
        QTest::newRow("general special") << "general" << QByteArray("{'action':{'rel':'special.detail'},'id':3}") << "" << none << none << "";
        QTest::newRow("general html5.error") << "general" << QByteArray("{'action':{'rel':'html5.error','href':'x'}}") << "" << none << none << "";
        QTest::newRow("general no action") << "general" << QByteArray("{'id':3}") << "" << none << none << "";
        // The same order sent from the root view controller is presented rather than pushed.
        QTest::newRow("general from the root presents") << "general-root" << QByteArray("{'action':{'rel':'article.detail'},'id':'9'}") << "BXWenZhangInfoViewController" << "9" << none << "present";
        // push entry: the action at the top level, called with the window's root
        QTest::newRow("push article") << "push" << QByteArray("{'rel':'article.detail','id':12,'aps':{'alert':'t'}}") << "BXWenZhangInfoViewController" << "12" << none << "present";
        QTest::newRow("push article without id") << "push" << QByteArray("{'rel':'article.detail'}") << "" << none << none << "";
        // Without an id a push message names nothing to show.
        QTest::newRow("push magazine without id") << "push" << QByteArray("{'rel':'magazine.detail'}") << "" << none << none << "";
        QTest::newRow("push user.home without id") << "push" << QByteArray("{'rel':'user.home'}") << "" << none << none << "";
        // An id of 0 counts as no id at all.
        QTest::newRow("push user.home with id 0") << "push" << QByteArray("{'rel':'user.home','id':0}") << "" << none << none << "";
        QTest::newRow("push magazine with id") << "push" << QByteArray("{'rel':'magazine.detail','id':4}") << "BXMagazineCoverViewController" << "4" << none << "present";
        // The push entry reads only the top-level rel, so an action nested under "action" opens
        // nothing.
        QTest::newRow("push nested action ignored") << "push" << QByteArray("{'action':{'rel':'article.detail'},'id':3}") << "" << none << none << "";
        QTest::newRow("push user.home") << "push" << QByteArray("{'rel':'user.home','id':7}") << "BXFangKeMineViewController" << "7" << "user.home" << "present";
        QTest::newRow("push redirect") << "push" << QByteArray("{'rel':'redirect.url','href':'http://127.0.0.1:1/p'}") << "COActivityCenterController" << none << "redirect.url" << "present";
        // A page that is no web address would be an empty page: nothing opens.
        QTest::newRow("push redirect without address") << "push" << QByteArray("{'rel':'redirect.url'}") << "" << none << none << "";
        // Only web addresses open a page. Another scheme opens nothing, like a missing address.
        QTest::newRow("push redirect to another scheme") << "push" << QByteArray("{'rel':'redirect.url','href':'file:///etc/passwd'}") << "" << none << none << "";
        QTest::newRow("push special") << "push" << QByteArray("{'rel':'special.detail','id':2}") << "" << none << none << "";
        // banner entry, from the discovery tab: always onto the home tab
        QTest::newRow("banner special") << "banner" << QByteArray("{'rel':'special.detail'}") << "QVSpecialDetailsController" << none << "special.detail" << "home";
        QTest::newRow("banner magazine") << "banner" << QByteArray("{'rel':'magazine.detail'}") << "BXMagazineCoverViewController" << none << "magazine.detail" << "home";
        QTest::newRow("banner article") << "banner" << QByteArray("{'rel':'article.detail'}") << "BXWenZhangInfoViewController" << none << "article.detail" << "home";
        QTest::newRow("banner redirect") << "banner" << QByteArray("{'rel':'redirect.url','href':'https://127.0.0.1:1/p'}") << "COActivityCenterController" << none << "redirect.url" << "home";
        // As for a push message: a page that is no web address opens nothing (it says "内容不存在").
        QTest::newRow("banner redirect without address") << "banner" << QByteArray("{'rel':'redirect.url'}") << "" << none << none << "";
        QTest::newRow("banner redirect to another scheme") << "banner" << QByteArray("{'rel':'redirect.url','href':'quiv://article:3'}") << "" << none << none << "";
        QTest::newRow("banner redirect to a relative address") << "banner" << QByteArray("{'rel':'redirect.url','href':'/activity'}") << "" << none << none << "";
        QTest::newRow("banner user.home") << "banner" << QByteArray("{'rel':'user.home'}") << "" << none << none << "";
    }

    void router()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, order);
        QFETCH(QString, cls);
        QFETCH(QString, id);
        QFETCH(QString, rel);
        QFETCH(QString, how);
        // The lunch object holds a single user.home action with an API address. It is installed
        // before the window is built.
        auto lunch = std::make_shared<BXLunch>();
        auto userHome = std::make_shared<BXAction>();
        userHome->setRel(QStringLiteral("user.home"));
        userHome->setHref(QStringLiteral("http://127.0.0.1:1/api.php/user/home"));
        lunch->setActions({userHome});
        BXApiHelper::defaultBXApiHelper()->setBxLunch(lunch);

        ShellWindow s;
        // Discovery is the source screen for the general and banner entries.
        s.tabs->setSelectedIndex(1);
        UIViewController *discovery = s.tab(1)->topViewController();
        const QJsonObject o = json(order.constData());
        // The HUD recorder watches every event in the application during the jump and collects the
        // HUD texts shown into seen.
        HudRecorder huds;
        qApp->installEventFilter(&huds);
        if (entry == "general")
            JumpHelper::defaultManager()->jumpFromViewController(discovery, o);
        else if (entry == "general-root")
            JumpHelper::defaultManager()->jumpFromViewController(s.root, o);
        else if (entry == "push")
            JumpHelper::defaultManager()->pushJumpFromViewController(s.root, o);
        else
            JumpHelper::jumpWithAction(discovery, BXAction::fromJson(o));
        QCoreApplication::processEvents();

        Opened got;
        // The checks run in order: a deeper discovery stack means "push", a deeper home stack
        // means "home", and a navigation controller presented by the root means "present" with its
        // first screen. If none of these holds, got keeps its defaults.
        if (s.tab(1)->viewControllers().size() > 1)
            got = describe(s.tab(1)->topViewController(), "push");
        else if (s.tab(0)->viewControllers().size() > 1)
            got = describe(s.tab(0)->topViewController(), "home");
        else if (auto *nav = qobject_cast<UINavigationController *>(s.root->presentedViewController()))
            got = describe(nav->viewControllers().value(0), "present");
        QCOMPARE(got.cls, cls);
        QCOMPARE(got.how, how);
        QCOMPARE(got.id, id);
        QCOMPARE(got.rel, rel);
        // A page that is no web address says so, from a push message and a banner alike.
        qApp->removeEventFilter(&huds);
        // A redirect that opened nothing from a push message or a banner must have shown the
        // not-found HUD. The general entry is not held to this.
        if (cls.isEmpty() && order.contains("redirect.url") && entry != "general")
            QVERIFY2(huds.seen.contains(QStringLiteral("内容不存在")), qPrintable(huds.seen.join('|')));
    }

    // A page built but never placed on screen creates no web view and starts no load.
    void activityPageWaitsForScreen()
    {
        auto *page = new COActivityCenterController();
        auto a = std::make_shared<BXAction>();
        a->setRel(QStringLiteral("redirect.url"));
        a->setHref(QStringLiteral("http://127.0.0.1:1/page"));
        a->setPage_title(QStringLiteral("活动"));
        page->setM_action(a);
        page->view();
        QVERIFY(!page->webView());
        QCOMPARE(page->loadCount(), 0);
        // Deleted directly, since it was never added to a window or a stack.
        delete page;
    }
};

// Creates the application object Qt Test needs and runs every private slot of the suite.
QTEST_MAIN(TestTabsRouter)
#include "tst_tabs_router.moc"
