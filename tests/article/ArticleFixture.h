/*
 * Builds and tears down the world each article test runs in. setUp resets the app's shared stores,
 * records progress messages through an application-wide event filter, points the app's launch
 * address and token at a loopback TestServer, seeds the launch actions, and shows a window whose
 * stack starts at a plain BXCustomViewController. setUp must run before any helper, since action,
 * own, foreign and page all read server.
 */
#pragma once
// A fresh home, the loopback service as the service's own host (127.0.0.1) and as a
// foreign host (the same service reached as "localhost"), and a window with a stack.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BaseModle/SysInfoManager.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "BaseLib/Tool/QVSpeedTestTool.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "tests/support/HudRecorder.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

class ArticleFixture
{
public:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<UIWindow> window;
    QPointer<UINavigationController> nav;
    QPointer<BXCustomViewController> root;
    QStringList log;
    std::unique_ptr<HudRecorder> huds;

    void setUp()
    {
        // Created and installed first, so messages shown at any later point, setUp included, land
        // in huds->seen.
        huds = std::make_unique<HudRecorder>();
        qApp->installEventFilter(huds.get());
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        BXCDataHelper::resetForTests();
        AppDelegate::resetForTests();
        SysInfoManager::resetForTests();
        QVSpeedTestTool::resetForTests();
        // Scaled scheduler time and no animations keep tests from waiting on transitions; a test
        // that measures them turns animations back on.
        Scheduler::instance().setTimeScale(0.1);
        Scheduler::instance().setAnimationsEnabled(false);
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        BXCDataHelper::sharedInstance()->saveSettingStaticInfo();
        // The article's first-time guide comes up whenever its page is in and takes Escape and
        // Enter: seen already, but where a test asks for it.
        UserDefaults::standard().setBool(true, QStringLiteral("wenzhang_yindao_image"));
        // Cleared here so each test reads only its own log lines.
        log.clear();
        DebugLog::setConsoleEnabled(false);
        // The sink captures this, so tearDown removes it before anything else.
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &text) { log << text; });
        server = std::make_unique<TestServer>();
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        group.setObject(server->baseUrl() + "/api.php", QStringLiteral("Main_Launch_URL"));
        group.setObject(QStringLiteral("tok-9"), QStringLiteral("User_Token_String"));
        // A quiet second before every test, for the bridge's gate.
        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10),
                                           QStringLiteral("timemsec"));
        QJsonArray actions;
        // Each rel becomes a launch action; for example "article.detail" gets the href
        // <server>/api.php/article/detail.
        for (const char *rel : {"article.detail", "magazine.detail", "redirect.url"})
            actions.append(action(rel));
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}}));
        window = std::make_unique<UIWindow>();
        root = new BXCustomViewController();
        nav = new UINavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }

    void tearDown()
    {
        DebugLog::setSink({});
        // The window goes before the server, so screens are closed while the service can still
        // answer.
        window.reset();
        server.reset();
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
        // A few event-loop turns let deferred deletions and late notices run while the recorder is
        // still installed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        huds.reset();
    }

    QJsonObject action(const QString &rel, const QString &method = "GET") const
    {
        // Dots in rel become path slashes: "article.log_access" with "POST" points at
        // /api.php/article/log_access.
        return QJsonObject{{"rel", rel}, {"method", method}, {"href", server->url("/api.php/" + QString(rel).replace('.', '/'))}};
    }
    QString own(const QString &path) const { return server->url(path); }
    QString foreign(const QString &path) const
    {
        // Same port as own, but reached under the name "localhost" instead of 127.0.0.1.
        return QStringLiteral("http://localhost:%1%2").arg(server->port()).arg(path);
    }
    void page(const QString &path, const QString &body)
    {
        // Wraps body in a minimal UTF-8 HTML document and serves it raw at path.
        server->setReply(path, TestReply::raw(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body
                                               + "</body></html>").toUtf8(),
                                              "text/html; charset=utf-8"));
    }

    template<class T> T *push(T *screen)
    {
        // Pushed without animation, then settled, so the screen is on top and laid out when push
        // returns.
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    void settle()
    {
        // Five turns of the event loop, a layout pass on the top screen, then one more turn for
        // what the layout posted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (nav && nav->topViewController())
            nav->topViewController()->layoutPass();
        QCoreApplication::processEvents();
    }
    template<class W = QWidget> static W *find(UIViewController *screen, const QString &name)
    {
        W *w = screen->view()->findChild<W *>(name);
        // Returns null after a warning; callers that dereference at once will fail there.
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    static void tap(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    static QStringList hudTexts()
    {
        QStringList out;
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (!h->isHiding() && !h->labelText().isEmpty())
                out << h->labelText();
        return out;
    }
    // Whether a message with this text was up since the set-up: a brief message lives a moment,
    // and a busy machine may first look after it is gone.
    bool said(const QString &text) const { return huds->seen.contains(text) || hudTexts().contains(text); }
};
