/*
 * Runs the share sheet end to end, the way an article screen uses it, against a local test server
 * and a share kit that answers at once. init builds a fresh home, resets paths, defaults and
 * config, and starts the server with answers for the share and report endpoints. It then installs
 * the answering kit as the ShareKit instance, and cleanup undoes these steps in reverse. The share
 * and report tests open the sheet through ArticleScreen, tap a row, and check the HUD text, the
 * platform the kit recorded and the form posted to the server. Two further tests check that banner
 * and page pictures are fetched from the server.
 */
#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/ShareKit.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/BXLaunchView.h"
#include "Source/Views/Banner/AdView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/Widgets/MyScrollView.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/OwnService.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

namespace {

// Records the first requested platform of each post and completes it at once with Success for that
// platform, so no share leaves the process; an empty platform list records an empty string.
class AnsweringKit : public ShareKit
{
public:
    QStringList posted;
    void postShare(const QStringList &platforms, const QString &, const QImage &, QObject *presenter,
                   Completion completion) override
    {
        posted << platforms.value(0);
        finish(presenter, std::move(completion), ShareKitResponse{ShareKit::Success, platforms.value(0), {}});
    }
};

// An article screen as the shared views serve it: a sheet over the window,
// the routine with the article's share record, the report confirmation.
class ArticleScreen : public BXCustomViewController
{
    Q_OBJECT
public:
    BXSharePtr share;
    QList<BXActionPtr> actions;
    QJsonValue baseId = 42;
    QPointer<BXShareView> sheet;

    // Puts a full-screen sheet of type 0 on the last window, wires its three callbacks and opens
    // it. The close callback removes the sheet, and the QPointer lets the tests see that it is
    // gone.
    void openShare()
    {
        // Relies on the screen's own window being the last one in UIApplication::windows().
        UIWindow *window = UIApplication::windows().last();
        sheet = new BXShareView(QRect(QPoint(0, 0), UI::screenSize()), 0);
        UI::addSubview(window, sheet);
        sheet->setOnClickCloseViewCallBack([this] { UI::removeFromSuperview(sheet); });
        sheet->setOnClickBxShareCallBack([this](int tag) {
            // The submit closure is stored in the host and may run after this tap returns, so it
            // takes its own copies of the action list and id instead of reading the screen's
            // members later.
            const auto list = actions;
            const QJsonValue id = baseId;
            BXShareRoutine::fasongshare(
                share, tag,
                BXShareRoutine::hostForScreen(
                    this, [list, id] { BXShareRoutine::submitShare("article.share", list, id); }, true));
        });
        // The confirmation is parented to the screen's view, and the routine reports its result
        // text through the HUD callback.
        sheet->setOnClickJuBaoCallBack([this] {
            BXShareRoutine::confirmReport(view(), "article.report", actions, baseId,
                                          [this](const QString &t) { showProgressHUDString(t); });
        });
        sheet->openview();
    }
};

// Encodes a solid image of the given size as PNG bytes for the test server to serve; the tests
// compare decoded sizes to know that these bytes arrived.
QByteArray png(const QSize &size, const QColor &color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Gives an empty string while no HUD is on the view, so QTRY_COMPARE can poll before the HUD
// appears.
QString hudText(QWidget *view)
{
    UIProgressHUD *hud = UIProgressHUD::HUDForView(view);
    return hud ? hud->labelText() : QString();
}

// Supplies the address at each index; adViewClickedAtIndex ignores clicks because only loading is
// under test.
struct Banners : AdViewDelegate {
    QStringList addresses;
    int numberOfImagesInAdView(AdView *) override { return int(addresses.size()); }
    QVariant imageForAdViewe(AdView *, int index) override { return addresses.value(index); }
    void adViewClickedAtIndex(AdView *, int) override {}
};

}

class TestShareScreen : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<AnsweringKit> m_kit;

    // Builds a POST action whose href points at the given path on the test server; ArticleScreen
    // hands lists of these to the share and report routines.
    BXActionPtr action(const QString &rel, const QString &path)
    {
        auto a = std::make_shared<BXAction>();
        a->setMethod("POST");
        a->setRel(rel);
        a->setHref(m_server->url(path));
        return a;
    }

private slots:
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(1);
        Scheduler::instance().setAnimationsEnabled(false);
        // A 320 by 568 screen fixes the size of the sheet that openShare builds.
        UI::setScreenSize(QSize(320, 568));
        m_server.reset(new TestServer);
        makeOwnService(*m_server);
        QVERIFY(m_server->isListening());
        // The report endpoint gets a differently built envelope from the share endpoint.
        m_server->setJson("/api/article/share", envelope());
        m_server->setJson("/api/article/report", envelope({}, 1, 1, ""));
        m_kit.reset(new AnsweringKit);
        ShareKit::setInstance(m_kit.get());
        ShareKitHelper::defaultShareKitHelper();
    }
    void cleanup()
    {
        // The instance is cleared before the kit is destroyed, so no freed kit stays installed;
        // the screen size then goes back to 375 by 667.
        ShareKit::setInstance(nullptr);
        m_kit.reset();
        m_server.reset();
        UI::setScreenSize(QSize(375, 667));
        m_home.reset();
    }

    // Tapping the target with tag 2 must close the sheet, reach the kit as platform "qq", show the
    // success HUD and post one share request carrying baseId.
    void shareFromTheSheet()
    {
        UIWindow window;
        auto *screen = new ArticleScreen;
        screen->share = BXShare::fromJson(QJsonObject{{"title", "标题"}, {"desc", "摘要"}, {"url", "http://s/a/42"}});
        screen->actions = {action("article.share", "/api/article/share")};
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        screen->openShare();
        // The open sheet rests whole on the bottom edge.
        QWidget *sheet = screen->sheet->sheet();
        QCOMPARE(sheet->y() + sheet->height(), sheet->parentWidget()->height());
        QTest::mouseClick(screen->sheet->findChild<QPushButton *>("shareButton2"), Qt::LeftButton);
        QTRY_VERIFY(!screen->sheet); // the owner removed the sheet on close
        QTRY_COMPARE(hudText(screen->view()), QString("分享成功"));
        QCOMPARE(m_kit->posted, QStringList{"qq"});
        QVERIFY(m_server->waitForRequests(1));
        QCOMPARE(m_server->lastRequest().path, QString("/api/article/share"));
        // baseId is a JSON number, 42, and must arrive as the form text "42".
        QCOMPARE(m_server->lastRequest().formValue("id"), QString("42"));
    }

    // The report row opens a confirmation alert. Button 0 confirms it, which must send exactly one
    // report request with the id and show the report HUD.
    void reportFromTheSheet()
    {
        UIWindow window;
        auto *screen = new ArticleScreen;
        screen->share = BXShare::fromJson(QJsonObject{{"title", "标题"}});
        screen->actions = {action("article.report", "/api/article/report")};
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        screen->openShare();
        QWidget *reportRow = screen->sheet->findChild<QWidget *>("reportRow");
        QTest::mouseClick(reportRow, Qt::LeftButton, {}, reportRow->rect().center());
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("确认举报"));
        alert->dismissWithClickedButtonIndex(0); // "确定"
        QTRY_COMPARE(hudText(screen->view()), QString("举报成功"));
        QCOMPARE(m_server->requestCount("/api/article/report"), 1);
        QCOMPARE(m_server->lastRequest().formValue("id"), QString("42"));
    }

    // The first address serves a 64 by 26 PNG and the second has no reply. Slot 1 is the pager's
    // middle slot and holds item 0, while slot 2 holds item 1.
    void bannerPicturesLoadThroughTheCache()
    {
        m_server->setReply("/ads/0.png", TestReply::raw(png(QSize(64, 26), Qt::blue), "image/png"));
        Banners source;
        source.addresses = {m_server->url("/ads/0.png"), m_server->url("/ads/missing.png")};
        QImage placeholder(8, 8, QImage::Format_ARGB32);
        placeholder.fill(Qt::red);
        AdView banner(QRect(0, 0, 320, 130), true);
        banner.setDefaultImage(placeholder);
        banner.setDelegate(&source);
        banner.reloadData();
        auto *first = qobject_cast<UIImageView *>(banner.scrollView()->viewInSlot(1));
        auto *second = qobject_cast<UIImageView *>(banner.scrollView()->viewInSlot(2));
        QVERIFY(first && second);
        QTRY_COMPARE(first->image().size(), QSize(64, 26));
        // The missing picture's answer came and was handled.
        auto downloading = [] {
            // Only replies parented to the shared image cache count as downloads still running.
            for (QNetworkReply *r : UIImageCache::shared().findChildren<QNetworkReply *>())
                if (!r->isFinished())
                    return true;
            return false;
        };
        QTRY_VERIFY(m_server->requestCount("/ads/missing.png") == 1 && !downloading());
        QVERIFY(settleSent());
        // The 8 by 8 size is the placeholder's, which shows that the failed reply did not replace
        // it.
        QCOMPARE(second->image().size(), QSize(8, 8)); // a failed picture keeps the placeholder
    }

    // The page must load its picture from the address it is given; the 30 by 40 size shows that
    // the served PNG was decoded and displayed.
    void imagePageLoadsItsPicture()
    {
        m_server->setReply("/pics/1.png", TestReply::raw(png(QSize(30, 40), Qt::green), "image/png"));
        MyScrollView page(QRectF(0, 0, 320, 480));
        page.setImagepath(m_server->url("/pics/1.png"));
        QTRY_COMPARE(page.imageView()->image().size(), QSize(30, 40));
    }
};

QTEST_MAIN(TestShareScreen)
#include "tst_share_screen.moc"
