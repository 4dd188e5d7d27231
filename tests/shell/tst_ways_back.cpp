#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "tests/shell/ShellFixture.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QtTest>

namespace {
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// The button on the left of a screen's own bar, when it shows one.
UIButton *backButtonOf(UIViewController *vc)
{
    auto *screen = qobject_cast<BXCustomViewController *>(vc);
    BXCustomNaviBarView *bar = screen ? screen->m_viewNaviBar() : nullptr;
    if (!bar || !UI::isVisibleInTree(bar))
        return nullptr;
    UIButton *b = bar->m_btnLeft();
    if (!b && bar->m_LeftView())
        b = bar->m_LeftView()->findChild<UIButton *>();
    return b && UI::isVisibleInTree(b) && b->isEnabled() ? b : nullptr;
}

// The screen the user looks at, and how many screens lie under it.
struct Where {
    UIViewController *top = nullptr;
    int depth = 0;
};
Where where(ShellWindow &s)
{
    Where w;
    if (auto *nav = qobject_cast<UINavigationController *>(s.root->presentedViewController())) {
        w.top = nav->topViewController();
        w.depth = 100 + nav->viewControllers().size();
        return w;
    }
    UINavigationController *tab = qobject_cast<UINavigationController *>(s.tabs->selectedViewController());
    w.top = tab->topViewController();
    w.depth = tab->viewControllers().size();
    return w;
}
}

// Every screen that the router, opened URLs and push messages open can be left: by
// its bar's back button, the mouse's back button and Alt+Left.
class TestWaysBack : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    void open(ShellWindow &s, const QString &entry, const QJsonObject &o)
    {
        UIViewController *discovery = s.tab(1)->topViewController();
        if (entry == "general")
            JumpHelper::defaultManager()->jumpFromViewController(discovery, o);
        else if (entry == "push")
            JumpHelper::defaultManager()->pushJumpFromViewController(s.root, o);
        else
            JumpHelper::jumpWithAction(discovery, BXAction::fromJson(o));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void cleanup()
    {
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        // Dismissed alerts delete themselves later; outside an event loop that needs asking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void init()
    {
        home = std::make_unique<TestHome>();
        resetShellWorld();
        auto lunch = std::make_shared<BXLunch>();
        auto userHome = std::make_shared<BXAction>();
        userHome->setRel(QStringLiteral("user.home"));
        userHome->setHref(QStringLiteral("http://127.0.0.1:1/api.php/user/home"));
        lunch->setActions({userHome});
        BXApiHelper::defaultBXApiHelper()->setBxLunch(lunch);
    }

    void everyOpenedScreenCanBeLeft_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("way");
        const QList<QPair<QString, QByteArray>> openings{
            {"general", "{'action':{'rel':'article.detail'},'id':12}"},
            {"general", "{'action':{'rel':'magazine.detail','href':'h'},'id':4}"},
            {"push", "{'rel':'article.detail','id':12}"},
            {"push", "{'rel':'magazine.detail','id':4}"},
            {"push", "{'rel':'user.home','id':7}"},
            {"push", "{'rel':'redirect.url','href':'http://127.0.0.1:1/page'}"},
            {"banner", "{'rel':'special.detail'}"},
            {"banner", "{'rel':'magazine.detail'}"},
            {"banner", "{'rel':'article.detail'}"},
            {"banner", "{'rel':'redirect.url','href':'http://127.0.0.1:1/page'}"},
        };
        for (const auto &o : openings)
            for (const char *way : {"button", "mouse", "alt-left", "escape"})
                QTest::newRow(qPrintable(o.first + " " + json(o.second.constData()).value("rel").toString()
                                         + json(o.second.constData()).value("action").toObject().value("rel").toString()
                                         + " by " + way))
                    << o.first << o.second << QString::fromLatin1(way);
    }
    void everyOpenedScreenCanBeLeft()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, order);
        QFETCH(QString, way);
        ShellWindow s;
        s.tabs->setSelectedIndex(1);
        const Where before = where(s);
        open(s, entry, json(order.constData()));
        if (entry == "banner")
            s.tabs->setSelectedIndex(0); // the banner entry pushes onto the home tab
        QTRY_VERIFY(where(s).top != before.top);
        UIViewController *opened = where(s).top;
        QPointer<UIViewController> gone(opened);
        UIButton *back = backButtonOf(opened);
        QVERIFY2(back, opened->metaObject()->className());
        if (way == "button")
            back->click();
        else if (way == "mouse")
            QTest::mouseClick(opened->view(), Qt::BackButton, {}, QPoint(100, 200));
        else if (way == "escape")
            QTest::keyClick(opened->view(), Qt::Key_Escape);
        else
            QTest::keyClick(opened->view(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!gone);
        s.tabs->setSelectedIndex(1);
        QCOMPARE(where(s).top, before.top);
        QCOMPARE(where(s).depth, before.depth);
    }

    // A screen's own back button runs for the mouse and Alt+Left too; the roots of the
    // tabs and an alert on screen keep the mouse and the keys from going back.
    void backGesturesFollowTheScreen()
    {
        ShellWindow s;
        auto *first = new BXCustomViewController();
        auto *second = new BXCustomViewController();
        int asked = 0;
        s.tab(0)->pushViewController(first, false);
        s.tab(0)->pushViewController(second, false);
        QCoreApplication::processEvents();
        auto *own = new UIButton();
        own->setFrame(QRectF(0, 20, 44, 44));
        QPointer<BXCustomViewController> secondP(second);
        own->addAction([&asked, secondP] {
            ++asked;
            if (secondP)
                secondP->BXleftNavButtonClicked();
        });
        second->setNaviBarLeftBtn(nullptr, own);
        QVERIFY(backButtonOf(second) == own);

        auto *alert = new UIAlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("取消"));
        alert->show();
        QTest::keyClick(s.window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(s.tab(0)->viewControllers().size(), 3);
        alert->dismissWithClickedButtonIndex(0, false);
        QCoreApplication::processEvents();

        QTest::keyClick(s.window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(asked, 1);
        QTRY_COMPARE(s.tab(0)->viewControllers().size(), 2);
        QVERIFY(backButtonOf(first)); // the standard one
        QCOMPARE(backButtonOf(first)->objectName(), QStringLiteral("standardBackButton"));
        QTest::mouseClick(s.window.get(), Qt::BackButton, {}, QPoint(100, 200));
        QTRY_COMPARE(s.tab(0)->viewControllers().size(), 1);
        QTest::mouseClick(s.window.get(), Qt::BackButton, {}, QPoint(100, 200));
        QTest::keyClick(s.window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(s.tab(0)->viewControllers().size(), 1);
        QVERIFY(!backButtonOf(s.tab(0)->topViewController()) || s.tab(0)->topViewController()->canGoBack() == false);
        QVERIFY(!s.tabs->isTabBarHidden());
    }

    // Escape with nothing open leaves the screen at once, typing or not; an alert takes it for
    // itself, and on a tab's root, where there is nowhere to go, it only ends typing.
    void escapeLeavesAlsoWhileTyping()
    {
        ShellWindow s;
        s.window->activateWindow();
        auto *pushed = new BXCustomViewController();
        s.tab(0)->pushViewController(pushed, false);
        QCoreApplication::processEvents();
        QPointer<BXCustomViewController> gone(pushed);
        auto *field = new QLineEdit(pushed->view());
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Each press is the same event object: the platform builds every key in the same place
        // and synthetic keys carry no time, so a press must not pass for the one before it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        const auto escape = [&](QWidget *to) {
            press.setAccepted(true);
            QApplication::sendEvent(to, &press);
            QApplication::sendEvent(to, &release);
        };

        auto *alert = new UIAlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("取消"));
        alert->show();
        QTRY_VERIFY(UIAlertView::visibleAlerts().contains(alert));
        escape(field);
        QTRY_VERIFY(UIAlertView::visibleAlerts().isEmpty());
        QCOMPARE(s.tab(0)->viewControllers().size(), 2);

        escape(field);
        QTRY_COMPARE(s.tab(0)->viewControllers().size(), 1);
        QTRY_VERIFY(!gone);

        auto *rootField = new QLineEdit(s.tab(0)->topViewController()->view());
        rootField->show();
        rootField->setFocus();
        QTRY_VERIFY(rootField->hasFocus());
        escape(rootField);
        QVERIFY(!rootField->hasFocus());
        QCOMPARE(s.tab(0)->viewControllers().size(), 1);
        escape(s.window.get());
        QCOMPARE(s.tab(0)->viewControllers().size(), 1);
    }

    // A screen that hides the shared bar and draws its own puts its back item where the bar has
    // it: that item is the screen's back item, which a spinner over the screen lets a click
    // reach, and which Escape presses.
    void ownBarBackItemLeavesWhileWaiting_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("click") << false;
        QTest::newRow("Escape") << true;
    }
    void ownBarBackItemLeavesWhileWaiting()
    {
        QFETCH(bool, escape);
        ShellWindow s;
        auto *screen = new BXCustomViewController();
        s.tab(0)->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QPointer<BXCustomViewController> gone(screen);
        screen->hideNaviBar(true);
        auto *left = new UIView(QRectF(0, 20, 66, 44), screen->view());
        left->setObjectName(QStringLiteral("leftNavView"));
        auto *own = new UIButton(left);
        own->setFrame(QRectF(0, 0, 66, 44));
        int asked = 0;
        own->addAction([&asked, gone] {
            ++asked;
            if (gone)
                gone->BXleftNavButtonClicked();
        });
        left->show();
        own->show();
        QCOMPARE(screen->backItem(), static_cast<QWidget *>(own));
        screen->showLoadingClearcolorWithTitle(QString(), QStringLiteral("loading..."));
        if (escape) {
            QTest::keyClick(s.window.get(), Qt::Key_Escape);
        } else {
            const QPoint at = own->mapTo(s.window.get(), own->rect().center());
            QWidget *hit = s.window->childAt(at);
            QVERIFY(hit && hit != own); // the spinner covers it
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(s.window.get(), at));
        }
        QCOMPARE(asked, 1);
        QTRY_VERIFY(!gone);
        QCOMPARE(s.tab(0)->viewControllers().size(), 1);
    }

    // A plain screen (no bar of its own) in a stack that shows the system bar gets its back button there.
    void systemBarBackButton()
    {
        UIWindow window;
        auto *root = new UIViewController();
        auto *nav = new UINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *back = nav->navigationBar()->findChild<UIButton *>("systemBackButton");
        QVERIFY(back);
        QVERIFY(!UI::isVisibleInTree(back));
        auto *pushed = new UIViewController();
        pushed->setTitle(QStringLiteral("详情"));
        nav->pushViewController(pushed, false);
        QVERIFY(UI::isVisibleInTree(back));
        back->click();
        QTRY_COMPARE(nav->viewControllers().size(), 1);
        QVERIFY(!UI::isVisibleInTree(back));
    }
};

QTEST_MAIN(TestWaysBack)
#include "tst_ways_back.moc"
