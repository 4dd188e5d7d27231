// Links copied one after another while the publish tab shows, in the whole shell against the
// development world: a link the world refuses to prepare shows its refusal alone, never over
// the form of the link copied before it.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "DevService.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
BXTabBarController *tabs() { return AppDelegate::shared()->tabBarController(); }
UIViewController *topOf(int tab)
{
    auto *nav = qobject_cast<UINavigationController *>(tabs()->viewControllers().value(tab));
    return nav ? nav->topViewController() : nullptr;
}
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (int t = 0; t < 5; ++t)
        if (UIViewController *vc = topOf(t))
            vc->layoutPass();
    QCoreApplication::processEvents();
}
template<class W = QWidget> W *child(UIViewController *vc, const QString &name)
{
    return vc ? vc->view()->findChild<W *>(name) : nullptr;
}
void press(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
    settle();
}
// The texts of the messages on screen.
QStringList messages()
{
    QStringList out;
    for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
        if (!h->isHiding() && !h->labelText().isEmpty())
            out << h->labelText();
    return out;
}
// What stood on the publish screen when a message first showed: a refusal may be up only
// for an instant, so the screen is read from the message's own first event.
class FirstShowing : public QObject
{
public:
    FirstShowing(const QString &text, UIViewController *screen) : m_text(text), m_screen(screen) {}
    bool seen = false;
    bool formUp = false;
    QStringList others;

protected:
    bool eventFilter(QObject *o, QEvent *) override
    {
        auto *hud = qobject_cast<UIProgressHUD *>(o);
        if (seen || !hud || hud->labelText() != m_text)
            return false;
        seen = true;
        QWidget *form = m_screen ? m_screen->view()->findChild<QWidget *>(QStringLiteral("_mainScrollView")) : nullptr;
        formUp = form && UI::isVisibleInTree(form);
        others = messages();
        others.removeAll(m_text);
        return false;
    }

private:
    QString m_text;
    QPointer<UIViewController> m_screen;
};

// The user copies a text; the application reads the clipboard as it does on becoming active.
void copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    AppDelegate::shared()->SetpastBoardStr();
}
}

class TestPublishLinks : public QObject, public ShellJourney
{
    Q_OBJECT

    // The application started against a fresh world and signed in on the me tab.
    void startSignedIn()
    {
        m_server = std::make_unique<TestServer>();
        QString error;
        m_world = DevService::start(*m_server, {m_data->path(), true, {}, {}}, &error);
        QVERIFY2(m_world, qPrintable(error));
        BXApiHelper::setVersionHost(m_server->baseUrl());
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(tabs());
        if (UIWindow *w = AppDelegate::shared()->window())
            w->resize(375, 667);
        signIn();
    }

private Q_SLOTS:
    void init()
    {
        startTest();
        UI::setScreenSize(QSize(375, 667));
    }
    void cleanup() { endTest(); }

    // The first visit to the tab prepares the copied link once, whatever else reads the link then.
    void firstVisitPreparesOnce()
    {
        startSignedIn();
        copy("https://blog.example.com/first-post");
        const int before = m_server->requestCount("/api.php/article/add_prepare");
        tabs()->tabBarDidSelectItemAtIndex(tabs()->tabBar(), 2);
        settle();
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(topOf(2));
        QVERIFY(publish);
        // The window comes back to the front meanwhile: the clipboard is read again.
        AppDelegate::shared()->SetpastBoardStr();
        QTRY_COMPARE(publish->preparedLink(), QString("https://blog.example.com/first-post"));
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        settle();
        QCOMPARE(m_server->requestCount("/api.php/article/add_prepare"), before + 1);
    }

    // A good link's form is up; then a link the world will not prepare is copied: its refusal
    // shows alone, the older form gone with whatever was chosen on it, and nothing can be added.
    void refusedLinkTakesTheOlderFormAway_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("expired") << "https://mp.example.com/s/expired-article" << QString("该链接已失效，无法收录");
        QTest::newRow("maintenance") << "https://news.example.com/maintenance" << QString("服务器维护中，请稍后再试");
    }
    void refusedLinkTakesTheOlderFormAway()
    {
        QFETCH(QString, refused);
        QFETCH(QString, refusal);
        startSignedIn();
        copy("https://blog.example.com/first-post");
        tabs()->tabBarDidSelectItemAtIndex(tabs()->tabBar(), 2);
        settle();
        auto *publish = qobject_cast<QVReleaseArticleViewController *>(topOf(2));
        QVERIFY(publish);
        QTRY_COMPARE(publish->preparedLink(), QString("https://blog.example.com/first-post"));
        settle();
        QVERIFY(child(publish, "_mainScrollView"));
        QCOMPARE(child<QLineEdit>(publish, "_URLField")->placeholderText(), QString("https://blog.example.com/first-post"));
        press(child(publish, "magazineRow_0"));
        press(child(publish, "categoryItem_8"));
        QVERIFY(publish->doneButton()->isEnabled());

        FirstShowing watch(refusal, publish);
        qApp->installEventFilter(&watch);
        copy(refused);
        QCOMPARE(AppDelegate::shared()->pasteboardStr(), refused);
        QTRY_VERIFY(watch.seen);
        qApp->removeEventFilter(&watch);
        QVERIFY2(!watch.formUp, "the refusal showed over the older link's form");
        QCOMPARE(watch.others, QStringList());
        settle();
        QVERIFY(!child(publish, "_mainScrollView"));
        QVERIFY(!child(publish, "_URLField"));
        QVERIFY(!publish->doneButton()->isEnabled());
        QCOMPARE(publish->preparedLink(), QString());
        QVERIFY(!publish->bxAddPrepare());
        publish->onClickDone();
        QVERIFY(settleSent());
        QCOMPARE(m_server->requestCount("/api.php/article/add"), 0);
        // The refusal ends on the home tab, as before.
        QTRY_COMPARE(tabs()->selectedIndex(), 0);
        QVERIFY(!child(publish, "_mainScrollView"));
    }
};

QTEST_MAIN(TestPublishLinks)
#include "tst_publish_links.moc"
