// Menus and confirmations in the whole shell against the development world, the keys going where
// a user's keys go: a menu (a text box's, the article's web page's) is a layer of its own, which
// Escape closes and nothing else, and none stays drawn once its screen has gone; a right-click in a
// comment box keeps the bar open with its text, and the menu's 粘贴 inserts at the caret; Enter on a
// confirmation whose yes may make a second copy or destroy something takes 取消.
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIWebView.h"
#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/Public/Controller/DualWebView.h"
#include "tests/journeys/LostWriteScreens.h"
#include "tests/journeys/OwnDisplay.h"
#include "tests/support/ClientAnswers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
const QString kTyped = QStringLiteral("已经写好的字");

// Typed as the keyboard's input method commits it.
void type(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

QString textOf(QWidget *box)
{
    auto *view = qobject_cast<QPlainTextEdit *>(box);
    return view ? view->toPlainText() : QString();
}

// A menu, popup or completion list drawn anywhere.
QWidget *drawnPopup()
{
    if (QWidget *p = QApplication::activePopupWidget())
        return p;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<QMenu *>(w) || w->windowType() == Qt::Popup))
            return w;
    return nullptr;
}
}

class TestMenus : public QObject, public LostWriteScreens
{
    Q_OBJECT

    static UIWindow *window() { return AppDelegate::shared()->window(); }

    // A returning user on a fresh world, signed in, the window active so that a box takes the caret.
    void start()
    {
        launchSeen();
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window(), QuivTest::kWaitMs));
    }

    // Where a key the user presses goes: the open popup, else the widget with the caret, else the window.
    static QWidget *keyTarget()
    {
        if (QWidget *p = QApplication::activePopupWidget())
            return p;
        return QApplication::focusWidget() ? QApplication::focusWidget() : window();
    }
    static void press(Qt::Key key)
    {
        QTest::keyClick(keyTarget(), key);
        settle();
    }

    struct Opened {
        int tab = 0;
        QPointer<UIViewController> screen;
        QPointer<QWidget> box;    // the text box, none for the web page
        QPointer<QWidget> target; // what the right-click lands on
    };

    // The screen `which` opened as a user opens it; its text box (opened, with the caret) holds kTyped.
    Opened open(const QString &which)
    {
        Opened o;
        if (which == "feedback") {
            o.tab = 4;
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
            o.screen = shown<BXFeedBackViewController>(4);
            o.box = find(o.screen, "contentTextView_");
            tap(qobject_cast<QPlainTextEdit *>(o.box.data())->viewport());
        } else if (which == "comments") {
            homeScreen();
            o.screen = openComments(0, kArticle);
            openBar(o.screen);
            o.box = find(o.screen, "textViewComment_");
        } else {
            homeScreen();
            auto *article = pushArticle(0, kArticle);
            o.screen = article;
            // The page in first (the engine takes the caret as its view shows, and drops input that
            // comes before the page).
            UIWebView *web = article->bxwebView()->realWebView();
            [&] {
                QTRY_VERIFY(web->engineView() && web->engineView()->focusProxy() && !web->isLoading());
                QTRY_VERIFY(web->evaluateJavaScriptAndWait(
                                QStringLiteral("document.readyState == 'complete' && !!document.body")).toBool());
            }();
            settle();
            // On a display without a window manager the engine's start takes the window's activation;
            // the user's click gives it back.
            window()->activateWindow();
            [&] { QVERIFY(QTest::qWaitForWindowActive(window(), QuivTest::kWaitMs)); }();
            if (which == "article's comment box") {
                openBar(article);
                o.box = find(article, "textViewComment_");
            } else {
                o.target = web->engineView()->focusProxy();
            }
        }
        if (o.box) {
            [&] { QTRY_VERIFY(o.box->hasFocus()); }();
            type(o.box, kTyped);
            o.target = qobject_cast<QPlainTextEdit *>(o.box.data())->viewport();
        }
        return o;
    }

    // A right-click in the middle of `target`, as the window system brings it; the menu it opens.
    static QMenu *rightClick(QWidget *target)
    {
        const QPoint at = target->rect().center();
        QTest::mousePress(target, Qt::RightButton, {}, at);
        QTest::mouseRelease(target, Qt::RightButton, {}, at);
        // A text box's menu comes with the window system's context-menu event; a web page's when the
        // page has answered the click.
        if (!QApplication::activePopupWidget() && qobject_cast<QPlainTextEdit *>(target->parentWidget())) {
            QContextMenuEvent open(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &open);
        }
        QMenu *menu = nullptr;
        [&] { QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))); }();
        return menu;
    }

    // A box's menu as on a desktop: without an X server the offscreen platform takes the caret from
    // the box under the menu.
    static bool boxMenusAsOnADesktop() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // The comment bar of `screen` is open.
    static bool barOpen(UIViewController *screen)
    {
        QWidget *bar = find(screen, "commentBarView_");
        return bar && UI::isVisibleInTree(bar);
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup()
    {
        if (QWidget *p = QApplication::activePopupWidget())
            p->close();
        closeAlerts();
        endTest();
    }

    // Escape with a menu open closes the menu and nothing else: the screen, its open bar and what was
    // typed stay. The next Escape is the screen's own again.
    void escapeClosesOnlyTheMenu_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        for (const QSize size : {QSize(375, 667), QSize(320, 480)})
            for (const char *which : {"feedback", "article's comment box", "comments", "web page"})
                QTest::addRow("%s, %dx%d", which, size.width(), size.height()) << size << QString::fromUtf8(which);
    }
    void escapeClosesOnlyTheMenu()
    {
        QFETCH(QString, which);
        if (which != "web page" && !boxMenusAsOnADesktop())
            QSKIP("Xvfb is not installed (scripts/setup installs it)");
        start();
        const Opened o = open(which);
        QVERIFY(o.screen && o.target);
        QPointer<QMenu> menu = rightClick(o.target);
        QVERIFY(menu);

        press(Qt::Key_Escape);
        QVERIFY2(!drawnPopup(), "a menu is still drawn");
        QCOMPARE(top(o.tab), o.screen.data());
        if (o.box) {
            QCOMPARE(textOf(o.box), kTyped);
            QVERIFY(o.box->hasFocus());
        }
        const bool bar = which == "article's comment box" || which == "comments";
        if (bar)
            QVERIFY(barOpen(o.screen));

        // The menu gone, Escape closes the bar, then the screen.
        press(Qt::Key_Escape);
        if (bar) {
            QVERIFY(!barOpen(o.screen));
            QCOMPARE(top(o.tab), o.screen.data());
            press(Qt::Key_Escape);
        }
        QTRY_VERIFY(top(o.tab) != o.screen.data());
    }

    // A screen that goes while its menu is up (an answer that closes it, a link opened over it) takes
    // the menu along: nothing stays drawn over what comes next.
    void aMenuGoesWithItsScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        QTest::newRow("web page, 375x667") << QSize(375, 667) << "web page";
        QTest::newRow("web page, 320x480") << QSize(320, 480) << "web page";
        QTest::newRow("article's comment box, 320x480") << QSize(320, 480) << "article's comment box";
    }
    void aMenuGoesWithItsScreen()
    {
        QFETCH(QString, which);
        start();
        const Opened o = open(which);
        QVERIFY(o.screen && o.target);
        QPointer<QMenu> menu = rightClick(o.target);
        QVERIFY(menu);
        nav(o.tab)->popViewController(false);
        settle();
        QTRY_VERIFY(!o.screen);
        QVERIFY2(!drawnPopup(), "a menu is still drawn");
    }

    // A right-click in a comment box keeps the bar open with its text while the menu is up; the
    // menu's 粘贴 inserts what the clipboard holds at the caret, and the box keeps the caret.
    void aRightClickKeepsTheCommentBar_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        QTest::newRow("article, 375x667") << QSize(375, 667) << "article's comment box";
        QTest::newRow("article, 320x480") << QSize(320, 480) << "article's comment box";
        QTest::newRow("comments, 375x667") << QSize(375, 667) << "comments";
        QTest::newRow("comments, 320x480") << QSize(320, 480) << "comments";
    }
    void aRightClickKeepsTheCommentBar()
    {
        QFETCH(QString, which);
        if (which != "web page" && !boxMenusAsOnADesktop())
            QSKIP("Xvfb is not installed (scripts/setup installs it)");
        start();
        const Opened o = open(which);
        QVERIFY(o.box);
        auto *box = qobject_cast<QPlainTextEdit *>(o.box.data());
        QTextCursor caret = box->textCursor();
        caret.setPosition(2);
        box->setTextCursor(caret);
        QGuiApplication::clipboard()->setText(QStringLiteral("粘贴的"));

        QMenu *menu = rightClick(o.target);
        QVERIFY(menu);
        QVERIFY(barOpen(o.screen));
        QCOMPARE(textOf(box), kTyped);
        QAction *paste = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste"))
                paste = a;
        QVERIFY2(paste && paste->isEnabled(), "no 粘贴 in the menu");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        settle();

        QVERIFY(!drawnPopup());
        QVERIFY(barOpen(o.screen));
        QCOMPARE(textOf(box), QStringLiteral("已经粘贴的写好的字"));
        QVERIFY(box->hasFocus());
        QGuiApplication::clipboard()->clear();
    }

    // Enter on a confirmation whose yes may send a second copy or delete takes 取消: nothing leaves.
    // Send again: the choice is still offered, and answered yes afterwards it is the one copy the
    // service hears (one that Enter let go would have left before it). Delete: no "删除中..." comes up
    // (it comes as the delete leaves) and the service hears no delete.
    void enterOnARiskyConfirmationTakesCancel_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        QTest::newRow("send again, 375x667") << QSize(375, 667) << "send again";
        QTest::newRow("send again, 320x480") << QSize(320, 480) << "send again";
        QTest::newRow("delete article, 375x667") << QSize(375, 667) << "delete article";
        QTest::newRow("delete article, 320x480") << QSize(320, 480) << "delete article";
    }
    void enterOnARiskyConfirmationTakesCancel()
    {
        QFETCH(QString, which);
        start();
        QString write;
        std::function<void()> ask; // brings the confirmation up
        if (which == "send again") {
            write = QStringLiteral("main.feedback");
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
            QPointer<BXFeedBackViewController> form = shown<BXFeedBackViewController>(4);
            find<QPlainTextEdit>(form, "contentTextView_")->insertPlainText(kTyped);
            find<QLineEdit>(form, "mobileTextField_")->insert(QStringLiteral("13800138000"));
            m_server->failFirst(ReloadPlace::pathOf(write), 1, TestReply::closeUnanswered());
            tap(find<UIButton>(form, "doneBtn_"));
            sentTimes(write, 1);
            ask = [form] {
                UIButton *choice = nullptr;
                QTRY_VERIFY(form && (choice = form->view()->findChild<UIButton *>(QStringLiteral("outcomeChoice")))
                                && UI::isVisibleInTree(choice));
                tap(choice);
            };
        } else {
            write = QStringLiteral("article.delete");
            BXMyHuiYeViewController *mine = myMagazines();
            tap(find<UIButton>(mine, "mywenzhang_btn_"));
            QTRY_VERIFY(!mine->getwenzhangSectionTableview().isEmpty());
            settle();
            const qint64 id = mine->getwenzhangSectionTableview().first()->base_id().longLongValue();
            ask = [mine, id] { askToDeleteByMenu<BXMyWenZhangTableViewCell>(mine->tableView_wenzhang(), id); };
        }
        const int sent = requests(write);
        ask();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(UIAlertView::topAlert());
        press(Qt::Key_Return);
        QVERIFY(!UIAlertView::topAlert());
        if (which != "send again") {
            QVERIFY2(UIProgressHUD::visibleHUDs().isEmpty(), "the delete is on its way");
            QVERIFY(waitForAnswers(QString()));
            QCOMPARE(requests(write), sent);
            return;
        }
        ask();
        QTRY_VERIFY(UIAlertView::topAlert());
        clickAlert(1);
        sentTimes(write, sent + 1);
        QVERIFY(waitForAnswers(QString()));
        QCOMPARE(requests(write), sent + 1);
    }
};

// On an X server of their own: the offscreen platform hands a popup the window's activation, which
// a desktop's window system never does, and takes the caret from the box under the menu.
int main(int argc, char **argv)
{
    return runOnOwnDisplay(argc, argv, [](int argc, char **argv) {
        QApplication app(argc, argv);
        TestMenus tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    });
}

#include "tst_menus.moc"
