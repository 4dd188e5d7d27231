#include "tests/accounts/AccountsFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Source/Core/LoginAndRegister/Controller/QVLoginViewController.h"
#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/Controller/BXMineMainViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Core/MineMain/Setting/Controller/BXSettingViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

// The me tab against the loopback service: header per account state, and what
// each entry opens with what it hands over.
class TestMeTab : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    QString editHref() const { return f.server->url("/api.php/my/edit"); }

    // my.home in the launch menu; the service answers with the given counts.
    void serveHome(int apiStatus = 1)
    {
        BXApiHelper::defaultBXApiHelper()->bxLunch()->setMenu(
            {BXAction::fromJson(QJsonObject{{"rel", "my.home"}, {"method", "GET"}, {"href", f.server->url("/api.php/my/home")}})});
        const QJsonArray setting{QJsonObject{{"rel", "account.change_pwd"}, {"method", "POST"},
                                             {"href", f.server->url("/api.php/account/change_pwd")}},
                                 QJsonObject{{"rel", "my.edit"}, {"method", "POST"}, {"href", editHref()}}};
        const QJsonObject data{{"user", AccountsFixture::user(42, {{"following_count", 7}, {"follower_count", "9"}})},
                               {"setting", setting},
                               {"actions", QJsonArray{QJsonObject{{"rel", "article.report"}, {"method", "POST"},
                                                                  {"href", f.server->url("/api.php/article/report")}}}},
                               {"share", QJsonObject{{"title", "我的荟页"}, {"url", "http://s/u/42"}}}};
        f.server->setJson("/api.php/my/home", envelope(data, 1, apiStatus, apiStatus == 1 ? "" : "失败"));
    }
    BXMineMainViewController *openTab()
    {
        auto *tab = f.push(new BXMineMainViewController());
        f.settle();
        return tab;
    }
    static bool shown(QWidget *w) { return w && UI::isVisibleInTree(w); }
    QStringList events() const
    {
        QStringList out;
        QFile file(AnalyticsClient::shared().logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty() && QJsonDocument::fromJson(line).object().value("type") == "event")
                    out << QJsonDocument::fromJson(line).object().value("id").toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        AnalyticsClient::resetForTests();
        AnalyticsClient::shared().startWithAppkey(QStringLiteral("test"), 1);
        serveHome();
    }
    void cleanup()
    {
        if (QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager())
            nam->setCache(nullptr); // frees a cache a test installed
        f.tearDown();
    }

    void signedOutHeader()
    {
        auto *tab = openTab();
        QVERIFY(shown(f.find<QWidget>(tab, "Header_login_label_")));
        QVERIFY(shown(f.find<QWidget>(tab, "Header_login_btn_")));
        QVERIFY(!shown(f.find<QWidget>(tab, "shareBtn_")));
        QVERIFY(!shown(f.find<QWidget>(tab, "header_interest_")));
        QCOMPARE(f.find<QLabel>(tab, "Header_UserName_label_")->text(), QString());
        // Settings right under the header, the group under settings.
        const QRectF header = UI::frame(f.find<QWidget>(tab, "Headerview_"));
        const QRectF setting = UI::frame(f.find<QWidget>(tab, "setting_view_"));
        QCOMPARE(setting.y(), header.bottom() + 8);
        QCOMPARE(UI::frame(f.find<QWidget>(tab, "about_view_")).y(), setting.bottom() + 8);
        QTest::qWait(30);
        QCOMPARE(f.server->requestCount("/api.php/my/home"), 0);
        QVERIFY(!tab->bxMyHomeModel());
        QCOMPARE(events(), QStringList{"my"});
    }

    void signedOutProfileEntriesOpenLogin_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("login button") << "button";
        QTest::newRow("profile entry") << "profile";
    }
    void signedOutProfileEntriesOpenLogin()
    {
        QFETCH(QString, entry);
        auto *tab = openTab();
        if (entry == "button")
            f.tap(f.find<UIButton>(tab, "Header_login_btn_"));
        else
            tab->onClickEditInfo();
        f.settle();
        auto *login = qobject_cast<QVLoginViewController *>(f.top());
        QVERIFY(login);
        QCOMPARE(login->bxLoginBackType(), 0);
    }

    void signedInHeaderAndProfile()
    {
        f.signIn(42);
        BXCDataHelper::sharedInstance()->account()->setBase_description(QStringLiteral("爱读书"));
        f.account()->save();
        auto *tab = openTab();
        QTRY_COMPARE(f.find<QLabel>(tab, "header_interest_")->text(), QString("关注 7"));
        QCOMPARE(f.find<QLabel>(tab, "header_fans_")->text(), QString("粉丝 9"));
        QCOMPARE(f.find<QLabel>(tab, "Header_UserName_label_")->text(), QString("昵称"));
        QCOMPARE(f.find<QLabel>(tab, "Header_des_label_")->text(), QString("简介 爱读书"));
        QVERIFY(!shown(f.find<QWidget>(tab, "Header_login_btn_")));
        QVERIFY(shown(f.find<QWidget>(tab, "shareBtn_")));
        QVERIFY(shown(f.find<QWidget>(tab, "header_fans_")));
        QCOMPARE(f.server->requests("/api.php/my/home").first().method, QByteArray("GET"));

        // A tap on the head image opens the profile with the answer's my.edit.
        QTest::mouseClick(f.find<QWidget>(tab, "Header_User_imageview_"), Qt::LeftButton);
        f.settle();
        auto *edit = qobject_cast<BXEditInformationViewController *>(f.top());
        QVERIFY(edit);
        QVERIFY(edit->m_action());
        QCOMPARE(edit->m_action()->href(), editHref());
    }

    void refusedHomeAnswerKeepsTheLastOne()
    {
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        serveHome(0);
        tab->LoadMyHomeData();
        QTRY_COMPARE(f.server->requestCount("/api.php/my/home"), 2);
        QTest::qWait(30);
        QVERIFY(tab->bxMyHomeModel());
        QCOMPARE(f.find<QLabel>(tab, "header_interest_")->text(), QString("关注 7"));
        QVERIFY(f.hudTexts().isEmpty());
    }

    void entries_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("handedOver"); // rel of the action handed over ("" none)
        QTest::addColumn<int>("settingCount");   // length of the setting list handed over, -1 n/a
        QTest::newRow("settings, signed in") << true << "setting_btn_" << "BXSettingViewController" << "" << 2;
        QTest::newRow("settings, signed out") << false << "setting_btn_" << "BXSettingViewController" << "" << 0;
        QTest::newRow("feedback") << false << "fack_btn_" << "BXFeedBackViewController" << "main.feedback" << -1;
        QTest::newRow("about") << true << "guanyu_btn_" << "BXAboutViewController" << "" << -1;
    }
    void entries()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QString, handedOver);
        QFETCH(int, settingCount);
        if (signedIn)
            f.signIn(42);
        auto *tab = openTab();
        if (signedIn)
            QTRY_VERIFY(tab->bxMyHomeModel());
        f.tap(f.find<UIButton>(tab, button));
        f.settle();
        QVERIFY(f.top());
        QCOMPARE(QString(f.top()->metaObject()->className()), opens);
        auto *screen = qobject_cast<BXCustomViewController *>(f.top());
        if (handedOver.isEmpty())
            QVERIFY(!screen->m_action());
        else
            QCOMPARE(screen->m_action()->rel(), handedOver);
        if (settingCount >= 0) {
            auto *settings = qobject_cast<BXSettingViewController *>(screen);
            QCOMPARE(settings->actionArr().size(), settingCount);
            if (settingCount)
                QCOMPARE(BXApiHelper::actionWithRel("my.edit", settings->actionArr())->href(), editHref());
        }
        QCOMPARE(events().count("my_set"), button == "setting_btn_" ? 1 : 0);
    }

    // The header's share sheet: the answer's share record, and the report with the user's own id.
    void shareSheet_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QString>("message");
        QTest::newRow("report confirmed") << "report ok" << 1 << "举报成功";
        QTest::newRow("report cancelled") << "report cancel" << 0 << "";
        QTest::newRow("copy link") << "copy" << 0 << "复制成功";
    }
    void shareSheet()
    {
        QFETCH(QString, step);
        QFETCH(int, reports);
        QFETCH(QString, message);
        f.server->setJson("/api.php/article/report", envelope());
        QGuiApplication::clipboard()->setText("before");
        f.signIn(42);
        auto *tab = openTab();
        QTRY_VERIFY(tab->bxMyHomeModel());
        f.tap(f.find<UIButton>(tab, "shareBtn_"));
        auto *sheet = f.window->findChild<QWidget *>("ShareView_");
        QVERIFY(sheet);
        if (step == "copy") {
            QTest::mouseClick(sheet->findChild<QPushButton *>("shareButton5"), Qt::LeftButton);
        } else {
            QWidget *row = sheet->findChild<QWidget *>("reportRow");
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            UIAlertView *alert = UIAlertView::topAlert();
            QVERIFY(alert);
            QCOMPARE(alert->title(), QString("确认举报"));
            alert->dismissWithClickedButtonIndex(step == "report ok" ? 0 : 1);
        }
        if (!message.isEmpty())
            QTRY_VERIFY(f.hudTexts().contains(message));
        QTest::qWait(30);
        QCOMPARE(f.server->requestCount("/api.php/article/report"), reports);
        if (reports)
            QCOMPARE(f.server->requests("/api.php/article/report").first().formValue("id"), QString("42"));
        QCOMPARE(QGuiApplication::clipboard()->text(), step == "copy" ? QString("http://s/u/42") : QString("before"));
    }

    // The settings' cache row also counts and empties the shared URL cache.
    void settingsClearTheUrlCache()
    {
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(f.home->path() + "/Caches/nsurlcache");
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl("http://cached/page"));
        meta.setSaveToDisk(true);
        QIODevice *out = cache->prepare(meta);
        QVERIFY(out);
        out->write(QByteArray(4096, 'x'));
        cache->insert(out);
        nam->setCache(cache);
        QVERIFY(cache->cacheSize() > 0);

        auto *settings = f.push(new BXSettingViewController());
        QVERIFY(f.find<QLabel>(settings, "cacheSizeLabel")->text().endsWith("K"));
        f.tap(f.find<UIButton>(settings, "clearBtn"));
        QVERIFY(UIAlertView::topAlert());
        UIAlertView::topAlert()->dismissWithClickedButtonIndex(1);
        QTRY_VERIFY(f.hudTexts().contains("缓存清理完毕"));
        QCOMPARE(cache->cacheSize(), qint64(0));
        QCOMPARE(cache->maximumCacheSize(), qint64(0));
        QVERIFY(!cache->data(QUrl("http://cached/page")));
        QCOMPARE(f.find<QLabel>(settings, "cacheSizeLabel")->text(), QString("已清除"));
    }
};

QTEST_MAIN(TestMeTab)
#include "tst_me_tab.moc"
