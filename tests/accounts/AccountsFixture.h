#pragma once
#include <QApplication>
// Shared set-up of the account screen tests: a fresh home with the store's
// first-run rows, the loopback service with the account actions in the launch
// record, a window with a navigation stack, and readers for what the user sees.
#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"
#include "Source/Views/BXLaunchView.h"
#include "tests/support/HudRecorder.h"
#include "tests/support/OwnService.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include "BaseLib/BaseModle/SysInfoManager.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

class AccountsFixture
{
public:
    std::unique_ptr<HudRecorder> huds;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<UIWindow> window;
    QPointer<UINavigationController> nav;
    QPointer<BXCustomViewController> root;
    QStringList log;

    // The account actions at /api.php/<rel with dots as slashes>.
    static QStringList accountRels()
    {
        return {"account.login", "account.login_by_open", "account.logout", "account.get_code",
                "account.register", "account.forget_password", "account.change_pwd", "main.get_token",
                "main.upload_img", "main.feedback", "my.edit", "agreement", "main.register_push_device"};
    }
    static QString pathOf(const QString &rel) { return "/api.php/" + QString(rel).replace('.', '/'); }

    void setUp(const QJsonObject &ios = {}, const QStringList &without = {})
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        BXCDataHelper::resetForTests();
        AppDelegate::resetForTests();
        SysInfoManager::resetForTests();
        Scheduler::instance().setTimeScale(0.1);
        Scheduler::instance().setAnimationsEnabled(false);
        huds = std::make_unique<HudRecorder>();
        qApp->installEventFilter(huds.get());
        BXCDataHelper::sharedInstance()->saveAccountStaticInfo();
        BXCDataHelper::sharedInstance()->saveSettingStaticInfo();
        log.clear();
        DebugLog::setConsoleEnabled(false);
        DebugLog::setSink([this](const QString &, const QString &, int, const QString &text) { log << text; });
        server = std::make_unique<TestServer>();
        makeOwnService(*server);
        setLaunch(ios, without);
        window = std::make_unique<UIWindow>();
        root = new BXCustomViewController();
        nav = new UINavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }

    void tearDown()
    {
        HttpClient::setMaxBodyBytes(0);
        huds.reset();
        DebugLog::setSink({});
        window.reset();
        server.reset();
        BXApiHelper::defaultBXApiHelper()->setBxLunch(nullptr);
        QCoreApplication::processEvents();
    }

    void setLaunch(const QJsonObject &ios, const QStringList &without = {})
    {
        QJsonArray actions;
        for (const QString &rel : accountRels()) {
            if (without.contains(rel))
                continue;
            actions.append(QJsonObject{{"rel", rel}, {"method", rel == "agreement" ? "GET" : "POST"},
                                       {"href", server->url(pathOf(rel))}});
        }
        BXApiHelper::defaultBXApiHelper()->setBxLunch(BXLunch::fromJson(QJsonObject{{"actions", actions}, {"ios", ios}}));
    }

    // Pushes a screen and lets it build and lay out.
    template<class T> T *push(T *screen)
    {
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (nav && nav->topViewController())
            nav->topViewController()->layoutPass();
        QCoreApplication::processEvents();
    }

    UIViewController *top() const { return nav ? nav->topViewController() : nullptr; }

    template<class W = QWidget> static W *find(UIViewController *screen, const QString &name)
    {
        W *w = screen->view()->findChild<W *>(name);
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    static void type(QLineEdit *field, const QString &text)
    {
        field->clear();
        field->insert(text);
    }
    static void tap(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The empty-list overlay's text, or "" when none is shown.
    static QString placeholder(UIViewController *s)
    {
        auto *o = qobject_cast<BXLaunchView *>(UI::viewWithTag(s->view(), 1000));
        if (!o)
            return QString();
        const QList<UILabel *> labels = o->findChildren<UILabel *>("nullListLabel");
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    // Every row a table shows, over all its sections.
    static int rowCount(UITableView *t)
    {
        int n = 0;
        for (int s = 0; t && s < t->numberOfSections(); ++s)
            n += t->numberOfRowsInSection(s);
        return n;
    }

    // A list opened while answers are capped so that its own is refused as too large: its empty view says
    // so and it shows no rows; with the cap lifted, `load` brings rows and takes the empty view away.
    static void tooLargeThenLoaded(UIViewController *s, UITableView *table, const std::function<void()> &load)
    {
        QTRY_COMPARE(placeholder(s), HttpClient::tooLargeText());
        QCOMPARE(rowCount(table), 0);
        HttpClient::setMaxBodyBytes(0);
        load();
        QTRY_VERIFY(rowCount(table) > 0);
        QCOMPARE(placeholder(s), QString());
    }

    // What the screens say: the brief and loading messages, and the note of a form whose write's
    // outcome is unknown, in its own room at the top of the form.
    static QStringList hudTexts()
    {
        QStringList out;
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            if (!h->isHiding() && !h->labelText().isEmpty())
                out << h->labelText();
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QWidget *note : w->findChildren<QWidget *>(QStringLiteral("outcomeNote")))
                if (note->isVisible() && !note->property("note").toString().isEmpty())
                    out << note->property("note").toString();
        return out;
    }
    // Whether a message with this text was up since the set-up (or forgetHuds()): a brief message
    // lives a moment, and a busy machine may first look after it is gone.
    bool said(const QString &text) const { return huds->seen.contains(text) || hudTexts().contains(text); }
    // Whether another message came up after the one with this text (any message when it never did),
    // or another is up now (a note in the form's own room).
    bool saidAfter(const QString &text) const
    {
        QStringList up = hudTexts();
        up.removeAll(text);
        return huds->seen.size() > huds->seen.indexOf(text) + 1 || !up.isEmpty();
    }
    static void clearHuds()
    {
        for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
            h->hide(false);
        QCoreApplication::processEvents();
    }
    // Clears the messages and their record: those hidden go now, so none of them is noted again.
    void forgetHuds()
    {
        clearHuds();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        huds->seen.clear();
    }

    static ATAccountPtr account() { return BXCDataHelper::sharedInstance()->account(); }
    static bool groupActive()
    {
        return UserDefaults::suite(AppConfig::groupIdentifier()).objectForKey("User_Active_State").toBool();
    }
    static QString groupToken()
    {
        return UserDefaults::suite(AppConfig::groupIdentifier()).objectForKey("User_Token_String").toString();
    }
    static QJsonObject user(int id, const QJsonObject &extra = {})
    {
        QJsonObject u{{"id", id}, {"username", "u" + QString::number(id)}, {"nickname", "昵称"},
                      {"mobile", "13800138000"}, {"sex", 1},
                      {"img_info", QJsonObject{{"src", "http://img/h.jpg"}, {"file_id", 77}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            u.insert(it.key(), it.value());
        return u;
    }
    void signIn(int id, int loginType = 1)
    {
        BXCDataHelper::sharedInstance()->saveCopyAccountInfo(user(id));
        account()->setLogin_type(loginType);
        account()->save();
    }
};
