// Screens used together in the whole shell (tab bar, pushes and pops) against the
// loopback service: a tab's root keeps its height across a push and a pop, so the
// collect picker of "我的文章" shows its buttons; a screen sends its first load once
// per opening and refreshes once on a return.
#include "tests/mymagazines/MyMagazinesFixture.h"
#include "tests/shell/ShellFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Views/Collect/BXCollectRoutine.h"

namespace {
// Requests start as their screens ask; once none is on its way, every answer is in.
bool idle()
{
    return HttpClient::shared()->findChildren<HttpRequest *>().isEmpty();
}
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
// A rectangle of a widget, in the coordinates of an ancestor.
QRectF rectIn(QWidget *w, QWidget *ancestor)
{
    return QRectF(w->mapTo(ancestor, QPoint(0, 0)), QSizeF(w->size()));
}
}

class TestShellScreens : public QObject
{
    Q_OBJECT
    MyMagazinesFixture f;

private Q_SLOTS:
    void init() { f.setUpTab(); }
    void cleanup() { f.tearDown(); }

    void tabRootKeepsItsHeightAndThePickerItsButtons_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("animated");
        QTest::newRow("375x667") << QSize(375, 667) << true;
        QTest::newRow("320x480") << QSize(320, 480) << true;
        QTest::newRow("320x480, no animation") << QSize(320, 480) << false;
    }
    void tabRootKeepsItsHeightAndThePickerItsButtons()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, animated);
        const QSize before = UI::screenSize();
        UI::setScreenSize(screen);
        Scheduler::instance().setAnimationsEnabled(animated);
        {
            ShellWindow s;
            s.tabs->setSelectedIndex(3);
            settle();
            auto *mine = qobject_cast<BXMyHuiYeViewController *>(s.tab(3)->topViewController());
            QVERIFY(mine);
            QTRY_VERIFY(mine->bxMymagazine());
            const QRectF tabFrame = UI::frame(s.tab(3)->view());
            QCOMPARE(UI::frame(mine->view()), QRectF(QPointF(0, 0), tabFrame.size()));

            for (int round = 0; round < 2; ++round) {
                QPointer<BXCustomViewController> pushed = new BXCustomViewController();
                s.tab(3)->pushViewController(pushed, animated);
                QTRY_COMPARE(s.tab(3)->topViewController(), static_cast<UIViewController *>(pushed));
                QTRY_VERIFY(s.tabs->isTabBarHidden() || !animated);
                s.tab(3)->popViewController(animated);
                QTRY_VERIFY(!pushed);
                QTRY_COMPARE(UI::frame(s.tab(3)->view()), tabFrame);
                QTRY_COMPARE(UI::frame(mine->view()), QRectF(QPointF(0, 0), tabFrame.size()));
            }

            // The collect picker of an article: both buttons lie inside what the tab shows.
            f.tap(mine->view()->findChild<UIButton *>("mywenzhang_btn_"));
            QTRY_VERIFY(mine->bxMyArticleListModel());
            settle();
            BXMyWenZhangTableViewCell *row = MyMagazinesFixture::articleRow(mine, 12);
            QVERIFY(row);
            MyMagazinesFixture::drag(row->mainview_(), -60);
            MyMagazinesFixture::tapMenu(row, "Menuv_shouru_btn_");
            QTRY_VERIFY(mine->collectRoutine()->isOpen());
            BXCollectPickerPanel *picker = mine->collectRoutine()->picker();
            for (UIButton *b : {picker->confirmButton(), picker->cancelButton()}) {
                QTRY_VERIFY2(QRectF(mine->view()->rect()).contains(rectIn(b, mine->view())),
                             qPrintable(QString("%1 at %2 in %3").arg(b->objectName()).arg(rectIn(b, mine->view()).bottom())
                                            .arg(mine->view()->height())));
                QVERIFY(QRectF(s.window->rect()).contains(rectIn(b, s.window.get())));
            }
            f.tap(picker->cancelButton());
            QTRY_VERIFY(!mine->collectRoutine()->isOpen());
        }
        Scheduler::instance().setAnimationsEnabled(false);
        UI::setScreenSize(before);
    }

    // Opening a magazine asks for it once; coming back to it from a pushed screen asks once more.
    void firstLoadOncePerOpeningAndOneRefreshPerReturn()
    {
        f.server->setJson("/api.php/magazine/detail",
                          envelope(QJsonObject{{"magazine", QJsonObject{{"id", 4}, {"title", "城市观察"}}},
                                               {"article_group", QJsonArray{}}}));
        ShellWindow s;
        s.tabs->setSelectedIndex(1);
        settle();
        QTRY_VERIFY(idle());
        auto *magazine = new BXMagazineCoverViewController();
        magazine->setM_action(BXAction::fromJson(QJsonObject{{"rel", "magazine.detail"}, {"method", "GET"},
                                                             {"href", f.server->url("/api.php/magazine/detail")}}));
        magazine->setParams({{"id", "4"}});
        s.tab(1)->pushViewController(magazine, true);
        QTRY_COMPARE(s.tab(1)->topViewController(), static_cast<UIViewController *>(magazine));
        settle();
        QTRY_VERIFY(idle());
        QCOMPARE(f.server->requestCount("/api.php/magazine/detail"), 1);
        QCOMPARE(f.server->lastRequest().queryValue("id"), QString("4"));

        QPointer<BXCustomViewController> above = new BXCustomViewController();
        s.tab(1)->pushViewController(above, true);
        QTRY_COMPARE(s.tab(1)->topViewController(), static_cast<UIViewController *>(above));
        s.tab(1)->popViewController(true);
        QTRY_VERIFY(!above);
        settle();
        QTRY_VERIFY(idle());
        QCOMPARE(f.server->requestCount("/api.php/magazine/detail"), 2);
    }
};

QTEST_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
