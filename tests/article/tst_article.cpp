#include "tests/article/ArticleFixture.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/PaintLog.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIWebView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QRegularExpression>
#include <algorithm>

// The article screen against the loopback service: what it shows of the detail, the
// reading-mode switch, and the reading log each disappearance sends.
class ArticleTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;

    QJsonObject detail(bool readUrl = true, bool source = false, int labels = 2) const
    {
        QJsonObject article{{"id", 7}, {"url", f.own("/a/7.html")}, {"is_recommend", 1}};
        if (readUrl)
            article.insert("read_url", f.own("/r/7.html"));
        QJsonArray labelList;
        const QStringList names{"生活", "城市漫步", "周末"};
        for (int i = 0; i < labels; ++i)
            labelList.append(QJsonObject{{"id", 40 + i}, {"name", names[i]}});
        QJsonObject d{{"article", article},
                      {"magazine", QJsonObject{{"id", 20}, {"title", "生活家"}}},
                      {"user", QJsonObject{{"id", 30}, {"nickname", "林小满"}}},
                      {"label", labelList},
                      {"actions", QJsonArray{f.action("article.log_access", "POST"), f.action("article.comments")}}};
        if (source) {
            d.insert("source_magazine", QJsonObject{{"id", 25}, {"title", "山野来信"}});
            d.insert("source_user", QJsonObject{{"id", 35}, {"nickname", "阿遥"}});
        }
        return d;
    }
    void serveDetail(const QJsonObject &d, int apiStatus = 1, const QString &info = QString())
    {
        f.server->setJson("/api.php/article/detail", envelope(d, 1, apiStatus, info));
    }
    BXWenZhangInfoViewController *open(const QString &url, const QString &id = "7")
    {
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", id}});
        s->setUrl(url);
        s->setMagazineTitle("旧标题");
        return f.push(s);
    }
    static bool finished(BXWenZhangInfoViewController *s) { return !s->openTime().isEmpty(); }
    // The article's detail is answered only once the test looked at the screen without it.
    void holdDetail()
    {
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/article/detail"); });
    }
    void releaseDetail()
    {
        QTRY_COMPARE(f.server->heldCount(), 1);
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
    }
    // The engine drops input that comes before a page's first frames (on a busy machine the load
    // can finish well before them): the page has gone through three animation frames.
    static bool painted(UIWebView *web)
    {
        const QString flag = QStringLiteral("window.__quivTestFrames >= 3");
        if (web->evaluateJavaScriptAndWait(flag).toBool())
            return true;
        web->evaluateJavaScript(QStringLiteral(
            "if (window.__quivTestFrames === undefined) { window.__quivTestFrames = 0;"
            " const next = () => { if (++window.__quivTestFrames < 3) requestAnimationFrame(next); };"
            " requestAnimationFrame(next); }"));
        return false;
    }
    // Clicks the page's tel: link. The engine hands such an address elsewhere: its load starts and
    // ends where it started. True once that end was told and what the app set going ran out.
    static bool clickTelLink(UIWebView *web)
    {
        QSignalSpy ended(web, &UIWebView::didFailLoad);
        web->evaluateJavaScript("document.getElementById('tel').click()");
        return ended.wait(QuivTest::kWaitMs) && settleSent();
    }
    QList<TestRequest> logs() const { return f.server->requests("/api.php/article/log_access"); }
    static QStringList formKeys(const TestRequest &r)
    {
        QStringList keys;
        for (const auto &p : r.form)
            keys << p.first;
        return keys;
    }
    // An article read and closed: its engine (returned) is kept for the next one.
    QWidget *readAndClose()
    {
        auto *a = open(f.own("/a/7.html"));
        if (!waitUntil([&] { return finished(a); }))
            return nullptr;
        QPointer<QWidget> engine = a->bxwebView()->realWebView()->engineView();
        f.tap(f.find<UIButton>(a, "backButton"));
        if (!waitUntil([&] { return logs().size() == 1; }))
            return nullptr;
        // Kept: hidden on the window, waiting for the next view.
        if (!waitUntil([&] { return engine && engine->parentWidget() == f.window.get() && engine->isHidden(); }))
            return nullptr;
        return engine;
    }
    QString readImage(BXWenZhangInfoViewController *s) const { return s->readButtonImage(); }
    void tapRead(BXWenZhangInfoViewController *s)
    {
        f.tap(f.find<UIButton>(s, "readtype_btn"));
        f.settle();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.page("/a/7.html", "<h1>原文</h1><p style='height:3000px'>正文</p><a id='tel' href='tel:10086'>电话</a>");
        f.page("/r/7.html", "<h1>阅读模式</h1>");
        serveDetail(detail());
    }
    void cleanup() { f.tearDown(); }

    // First in this process: the engine is not there before the first article, and the push
    // shows the screen with its loading cover at once; the engine is made behind it.
    void theFirstArticleShowsItsCoverBeforeTheEngine()
    {
        auto engineMapped = [] {
            QFile maps("/proc/self/maps");
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
        };
        QVERIFY(!UIWebView::engineStarted());
        QVERIFY(!engineMapped());
        Scheduler::instance().setAnimationsEnabled(true);
        PaintLog log(f.window.get());
        qint64 engineUp = -1, pageIn = -1;
        QObject watch; // the web view outlives this function; these connections do not
        auto *s = new BXWenZhangInfoViewController();
        s->setParams({{"id", "7"}});
        s->setUrl(f.own("/a/7.html"));
        f.nav->pushViewController(s, false);
        // Within the push, before the event loop turns.
        QCOMPARE(f.nav->topViewController(), s);
        QPointer<QWidget> cover = s->view()->findChild<QWidget *>("loadingCover");
        QVERIFY(cover && cover->isVisibleTo(s->view()));
        UIWebView *web = s->bxwebView()->realWebView();
        QCOMPARE(web->engineView(), nullptr);
        connect(web, &UIWebView::engineReady, &watch, [&] { engineUp = log.clock.elapsed(); });
        connect(web, &UIWebView::didFinishLoad, &watch, [&] { pageIn = log.clock.elapsed(); });
        QTRY_VERIFY(finished(s));
        QVERIFY(engineMapped());
        QVERIFY(web->engineView()->isVisible());
        QTRY_VERIFY(!cover || cover->parentWidget() != s->view() || !cover->isVisibleTo(s->view()));
        QCOMPARE(f.server->requestCount("/a/7.html"), 1);
        // Once the engine is up, a page in within a moment (0.25 s for the first page, whose page
        // process starts with it) replaces the cover in one frame; a slower one has the cover fade
        // over it.
        QVERIFY(engineUp >= 0 && pageIn >= engineUp);
        QVERIFY(log.firstPaintOf("loadingCover") >= 0);
        bool coverAfterPage = false;
        for (const auto &p : log.paints)
            coverAfterPage = coverAfterPage || (p.second == "loadingCover" && p.first >= pageIn);
        // A page in within a few milliseconds of the hold's end could go either way.
        const QString times = QString("engine up at %1 ms, page in at %2 ms").arg(engineUp).arg(pageIn);
        if (pageIn - engineUp < 240)
            QVERIFY2(!coverAfterPage, qPrintable(times));
        else if (pageIn - engineUp > 260)
            QVERIFY2(coverAfterPage, qPrintable(times));
    }

    void showsDetailAroundThePage()
    {
        f.server->setJson("/api.php/article/detail", envelope(detail()));
        holdDetail();
        auto *s = open(f.own("/a/7.html"));
        QCOMPARE(f.find<UILabel>(s, "titleLab0_")->text(), QString("《旧标题》"));
        releaseDetail();
        QTRY_VERIFY(s->bxArticleDetailModel() != nullptr);
        QCOMPARE(f.server->requests("/api.php/article/detail").first().queryValue("id"), QString("7"));
        QTRY_COMPARE(f.find<UILabel>(s, "titleLab0_")->text(), QString("《生活家》"));
        QTRY_COMPARE(f.find<UILabel>(s, "Header_WenZhang_label_")->text(), QString("出自 林小满 的《生活家》"));
        QTRY_VERIFY(finished(s));
        QVERIFY(f.find<QWidget>(s, "HeaderView_")->isVisible());
        if (qEnvironmentVariableIsSet("ARTICLE_SHOT")) { QTest::qWait(1500); f.window->grab().save(qEnvironmentVariable("ARTICLE_SHOT")); }
        QVERIFY(!f.find<QWidget>(s, "NotclickNavView_")->isVisible());
        // The labels, in order, as "#name#".
        QTRY_VERIFY(s->view()->findChild<UIButton *>("labelButton1"));
        QCOMPARE(s->view()->findChild<UIButton *>("labelButton0")->title(), QString("#生活#"));
        QCOMPARE(s->view()->findChild<UIButton *>("labelButton1")->title(), QString("#城市漫步#"));
        QVERIFY(!s->view()->findChild<UIButton *>("labelButton2"));
        // Pills: the corners are cut.
        auto *pill = s->view()->findChild<UIButton *>("labelButton0");
        QVERIFY(!pill->mask().isEmpty() && !pill->mask().contains(QPoint(0, 0)));
        QVERIFY(pill->mask().contains(pill->rect().center()));
        // The bottom bar's buttons are there for the article actions.
        for (const char *name : {"Nav_share_btn_", "Nav_shouru_btn_", "Nav_dianzan_btn_", "btnComment_"})
            QVERIFY2(f.find<UIButton>(s, name)->isVisible(), name);
        // An article taken from elsewhere opens its source magazine.
        f.tap(f.find<UIButton>(s, "Header_huiye_click_btn_"));
        f.settle();
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(f.nav->topViewController());
        QVERIFY(magazine);
        QCOMPARE(magazine->params().value("id").toString(), QString("20"));
    }

    // A page that cannot be reached: the loading cover goes, the header shows, and the page's
    // place says so in the app's words rather than showing the engine's own (English) page. A
    // link the screen refuses leaves a good page alone; the next page that loads takes the
    // failure's place.
    void anUnreachablePageShowsTheAppsOwnFailure()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1/a/7.html").arg(closed.serverPort());
        closed.close();
        QJsonObject d = detail();
        QJsonObject article = d.value("article").toObject();
        article.insert("url", unreachable);
        d.insert("article", article);
        serveDetail(d);
        f.page("/r/7.html", "<h1>阅读模式</h1><a id='tel' href='tel:10086'>电话</a>");
        auto *s = open(unreachable);
        UIWebView *web = s->bxwebView()->realWebView();
        QTRY_COMPARE(web->failureMessage(), QString("网络异常，加载失败"));
        QTRY_VERIFY(!s->loadingCover() || !s->loadingCover()->isVisible());
        QVERIFY(f.find<QWidget>(s, "HeaderView_")->isVisible());
        auto *label = web->findChild<QLabel *>("webPageFailureLabel");
        QVERIFY(label && label->isVisible());
        QVERIFY(!web->engineView()->isVisible());

        QVERIFY(web->loadRequest(QUrl(f.own("/r/7.html"))));
        QTRY_VERIFY(web->failureMessage().isEmpty());
        QTRY_VERIFY(web->engineView()->isVisible());
        QTRY_VERIFY(!web->isLoading());
        QVERIFY(clickTelLink(web));
        QVERIFY(web->failureMessage().isEmpty());
        QVERIFY(web->engineView()->isVisible());
        // After a good page, an unreachable one says so too.
        QVERIFY(web->loadRequest(QUrl(unreachable)));
        QTRY_COMPARE(web->failureMessage(), QString("网络异常，加载失败"));
        QVERIFY(!web->engineView()->isVisible());
    }

    void sourceMagazineAndRefusals_data()
    {
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<bool>("source");
        QTest::newRow("taken from another magazine") << 1 << true;
        QTest::newRow("refused") << 0 << false;
    }
    void sourceMagazineAndRefusals()
    {
        QFETCH(int, apiStatus);
        QFETCH(bool, source);
        serveDetail(detail(true, source, 0), apiStatus, apiStatus == 1 ? QString() : QString("文章已删除"));
        auto *s = open(f.own("/a/7.html"));
        QTRY_VERIFY(f.server->requestCount("/api.php/article/detail") == 1);
        if (apiStatus != 1) {
            // Said once, by the load-failed view.
            QWidget *failed = nullptr;
            QTRY_VERIFY((failed = s->view()->findChild<QWidget *>("httpErrorView")) && UI::isVisibleInTree(failed));
            QCOMPARE(failed->findChild<UILabel *>("httpErrorLabel")->text(), QString("文章已删除"));
            QVERIFY(!f.huds->seen.contains("文章已删除"));
            QTRY_VERIFY(f.find<QWidget>(s, "MainView_")->isVisible());
            f.settle();
            QVERIFY(!s->bxArticleDetailModel());
            QVERIFY(!s->view()->findChild<UIButton *>("readtype_btn"));
            // Once the page is in, no empty header band lies between the bar and the page.
            QTRY_VERIFY(finished(s));
            f.settle();
            QVERIFY(!f.find<QWidget>(s, "HeaderView_")->isVisible());
            QCOMPARE(UI::frame(f.find<QWidget>(s, "bxwebView")).top(), 0.0);
            return;
        }
        QTRY_VERIFY(f.find<QWidget>(s, "MainView_")->isVisible());
        f.settle();
        QTRY_COMPARE(f.find<UILabel>(s, "titleLab1_")->text(), QString("转自阿遥《山野来信》"));
        QTRY_COMPARE(f.find<UILabel>(s, "Header_WenZhang_label_")->text(), QString("转自 阿遥 的《山野来信》"));
        QVERIFY(!s->view()->findChild<UIButton *>("labelButton0"));
        f.tap(f.find<UIButton>(s, "Header_huiye_click_btn_"));
        f.settle();
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(f.nav->topViewController());
        QVERIFY(magazine);
        QCOMPARE(magazine->params().value("id").toString(), QString("25"));
    }

    // The button carries exactly the action of the image it shows.
    // The first-visit guide marks the bar's button at the top and the bottom bar at the
    // bottom edge, on a short screen as on a tall one.
    void guidePointsAtTheButtons_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void guidePointsAtTheButtons()
    {
        QFETCH(QSize, screen);
        const QSize before = UI::screenSize();
        UI::setScreenSize(screen);
        UserDefaults::standard().setBool(false, "wenzhang_yindao_image");
        open(f.own("/a/7.html"));
        UIImageView *guide = nullptr;
        QTRY_VERIFY((guide = f.window->findChild<UIImageView *>("wenzhangGuide")) != nullptr);
        const QImage shot = guide->grab().toImage().scaled(screen);
        UI::setScreenSize(before);
        auto whiteIn = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (shot.pixelColor(x, y).lightness() > 200)
                        return true;
            return false;
        };
        const double k = screen.width() / 320.0;
        // The ring around the bar's button, 20 points under the top edge.
        QVERIFY(whiteIn(int(282 * k), int(302 * k), int(19 * k), int(25 * k)));
        // The frame around the bottom bar, just above the bottom edge.
        QVERIFY(whiteIn(int(10 * k), int(60 * k), screen.height() - 7, screen.height() - 2));
    }

    // The guide explains the article it was shown for: a screen pushed over the article (a
    // magazine a link opens) takes it away, and an article no longer seen when its guide is due
    // shows none (its flag stays unset for the next time).
    void guideGoesWithItsScreen_data()
    {
        QTest::addColumn<bool>("coveredBeforeDue");
        QTest::newRow("covered once it showed") << false;
        QTest::newRow("covered before it was due") << true;
    }
    void guideGoesWithItsScreen()
    {
        QFETCH(bool, coveredBeforeDue);
        UserDefaults::standard().setBool(false, "wenzhang_yindao_image");
        auto *s = open(f.own("/a/7.html"));
        if (coveredBeforeDue) {
            f.push(new BXCustomViewController());
            QTRY_VERIFY(s->bxArticleDetailModel());
            bool due = false;
            QObject until;
            MainQueue::after(0.3, &until, [&due] { due = true; });
            QTRY_VERIFY(due);
            QVERIFY(!f.window->findChild<UIImageView *>("wenzhangGuide"));
            QVERIFY(!UserDefaults::standard().boolForKey("wenzhang_yindao_image"));
            return;
        }
        QPointer<UIImageView> guide;
        QTRY_VERIFY((guide = f.window->findChild<UIImageView *>("wenzhangGuide")) != nullptr);
        QVERIFY(guide->isVisible());
        f.push(new BXCustomViewController());
        QTRY_VERIFY(!guide || !guide->isVisible());
        QTRY_VERIFY(!guide);
        QVERIFY(UserDefaults::standard().boolForKey("wenzhang_yindao_image"));
    }

    // The title never runs under the bar's buttons, on a narrow screen as on a wide one.
    void titleKeepsClearOfTheBarButtons_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void titleKeepsClearOfTheBarButtons()
    {
        QFETCH(QSize, screen);
        const QSize before = UI::screenSize();
        UI::setScreenSize(screen);
        auto *s = open(f.own("/a/7.html"));
        const QRectF title = UI::frame(f.find<QWidget>(s, "titleView_"));
        const QRectF buttons = UI::frame(f.find<QWidget>(s, "NavView_"));
        UI::setScreenSize(before);
        QVERIFY2(title.right() <= buttons.left(), qPrintable(QString("%1 > %2").arg(title.right()).arg(buttons.left())));
        QVERIFY(title.left() >= 44); // the back button
        QCOMPARE(title.center().x(), screen.width() / 2.0);
    }

    void readingModeSwitch()
    {
        auto *s = open(f.own("/a/7.html"));
        QTRY_VERIFY(finished(s));
        QTRY_COMPARE(readImage(s), QString("icon_read_type_jiantou"));
        QCOMPARE(s->readtype(), false);
        auto *button = f.find<UIButton>(s, "readtype_btn");
        // What the user sees of the button: its words and its pixels.
        struct Look {
            QString title;
            QImage pixels;
        };
        auto look = [&] { return Look{button->title(), button->grab().toImage()}; };
        const Look arrow = look();
        QCOMPARE(arrow.title, QString());
        tapRead(s);
        // The own page is shown while readtype is NO, so the first choice offered is the own page.
        QCOMPARE(readImage(s), QString("icon_read_type_yuanwen"));
        const Look ownOffer = look();
        QCOMPARE(ownOffer.title, QString("查看原文"));
        QCOMPARE(f.server->requestCount("/a/7.html"), 1);
        tapRead(s);
        QCOMPARE(s->readtype(), true);
        QCOMPARE(readImage(s), QString("icon_read_type_jiantou"));
        QCOMPARE(look().title, QString());
        QTRY_COMPARE(f.server->requestCount("/a/7.html"), 2);
        tapRead(s);
        QCOMPARE(readImage(s), QString("icon_read_type_yuedu"));
        const Look readOffer = look();
        QCOMPARE(readOffer.title, QString("阅读模式"));
        // Each state is drawn as itself: the offers stand out from the arrow, and from each
        // other by colour, with the button's right edge on the screen's.
        QVERIFY(ownOffer.pixels.width() > arrow.pixels.width() && readOffer.pixels.width() > arrow.pixels.width());
        const QPoint inside(ownOffer.pixels.width() - 6, 4);
        QVERIFY(ownOffer.pixels.pixelColor(inside).blue() > ownOffer.pixels.pixelColor(inside).red() + 60);
        QVERIFY(readOffer.pixels.pixelColor(inside).red() > readOffer.pixels.pixelColor(inside).blue() + 60);
        QCOMPARE(UI::frame(button).right(), UI::screenWidth());
        QCOMPARE(f.server->requestCount("/r/7.html"), 0);
        tapRead(s);
        QCOMPARE(s->readtype(), false);
        QTRY_COMPARE(f.server->requestCount("/r/7.html"), 1);
        QTRY_COMPARE(s->bxwebView()->URL().path(), QString("/r/7.html"));
    }

    void withoutUrlLoadsTheReadingPage_data()
    {
        QTest::addColumn<bool>("readUrl");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("reading page") << true << "/r/7.html";
        QTest::newRow("own page, no button") << false << "/a/7.html";
    }
    void withoutUrlLoadsTheReadingPage()
    {
        QFETCH(bool, readUrl);
        QFETCH(QString, loaded);
        f.server->setJson("/api.php/article/detail", envelope(detail(readUrl)));
        holdDetail();
        auto *s = open(QString());
        QVERIFY(!f.find<QWidget>(s, "MainView_")->isVisible()); // hidden until the detail arrives
        releaseDetail();
        QTRY_COMPARE(f.server->requestCount(loaded), 1);
        QTRY_VERIFY(finished(s));
        QCOMPARE(s->view()->findChild<UIButton *>("readtype_btn") != nullptr, readUrl);
        if (readUrl) {
            tapRead(s);
            QCOMPARE(readImage(s), QString("icon_read_type_yuanwen"));
        }
    }

    void logBeforeTheFirstFinishHoldsTheIdOnly()
    {
        f.server->setReply("/slow.html", TestReply::hang());
        auto *s = open(f.own("/slow.html"));
        QTRY_VERIFY(s->bxArticleDetailModel() != nullptr);
        QTRY_VERIFY(f.server->requestCount("/slow.html") == 1);
        f.tap(f.find<UIButton>(s, "backButton"));
        QTRY_COMPARE(logs().size(), 1);
        QCOMPARE(formKeys(logs().first()), QStringList{"id"});
        QCOMPARE(logs().first().formValue("id"), QString("7"));
    }

    void logAfterReadingWithLinksAndDrags()
    {
        auto *s = open(f.own("/a/7.html"));
        QTRY_VERIFY(finished(s));
        // A link of another scheme is refused and counts nothing.
        QVERIFY(clickTelLink(s->bxwebView()->realWebView()));
        QCOMPARE(s->bxwebView()->URL().path(), QString("/a/7.html"));
        // A drag that moved the page counts; one that did not, does not.
        QWidget *surface = s->bxwebView()->realWebView()->engineView()->focusProxy();
        QVERIFY(surface);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(50, 50));
        s->bxwebView()->evaluateJavaScript("window.scrollTo(0, 400)");
        QTRY_VERIFY(s->bxwebView()->realWebView()->scrollPosition().y() > 100);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(s->scrollCount(), 1);
        f.tap(f.find<UIButton>(s, "backButton"));
        QTRY_COMPARE(logs().size(), 1);
        const TestRequest r = logs().first();
        QCOMPARE(formKeys(r), (QStringList{"id", "open_time", "read_time", "scroll_count", "jump_count", "final_url"}));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(r.formValue("open_time")).hasMatch());
        QVERIFY(QRegularExpression("^\\d+\\.\\d{6}$").match(r.formValue("read_time")).hasMatch());
        QCOMPARE(r.formValue("scroll_count"), QString("1"));
        QCOMPARE(r.formValue("jump_count"), QString("1"));
        QCOMPARE(r.formValue("final_url"), f.own("/a/7.html"));
    }

    // Wheel and key scrolling count as a drag does: one count per run of input that moved the page.
    void logCountsWheelAndKeyScrolling_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("keys") << "keys";
    }
    void logCountsWheelAndKeyScrolling()
    {
        QFETCH(QString, input);
        auto *s = open(f.own("/a/7.html"));
        QTRY_VERIFY(finished(s));
        UIWebView *web = s->bxwebView()->realWebView();
        QTRY_VERIFY(painted(web));
        QWidget *surface = web->engineView()->focusProxy();
        QVERIFY(surface);
        surface->activateWindow();
        surface->setFocus();
        const QPoint at(50, 50);
        auto scrollDown = [&] {
            if (input == "wheel") {
                for (int i = 0; i < 3; ++i) {
                    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                      Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(surface, &wheel);
                }
            } else {
                QTest::keyClick(surface, Qt::Key_PageDown);
            }
        };
        scrollDown();
        QTRY_VERIFY(web->scrollPosition().y() > 0);
        QTRY_COMPARE(s->scrollCount(), 1);
        const double first = web->scrollPosition().y();
        scrollDown();
        QTRY_VERIFY(web->scrollPosition().y() > first);
        QTRY_COMPARE(s->scrollCount(), 2);
        f.tap(f.find<UIButton>(s, "backButton"));
        QTRY_COMPARE(logs().size(), 1);
        QCOMPARE(logs().first().formValue("scroll_count"), QString("2"));
    }

    // A closed article's engine serves the next one: the next page starts with no history,
    // counts its own loads, and never reports the old page's events.
    void theNextArticleStartsAfresh()
    {
        QWidget *engine = readAndClose();
        QVERIFY(engine);
        auto *b = open(f.own("/r/7.html"), "8");
        QTRY_VERIFY(finished(b));
        QCOMPARE(b->bxwebView()->realWebView()->engineView(), engine);
        QCOMPARE(b->lastPageURL(), f.own("/r/7.html"));
        QCOMPARE(b->webViewJumpCount(), 1);
        QVERIFY(!b->bxwebView()->canGoBack());
        QVERIFY(b->bxwebView()->realWebView()->isVisible());
    }

    // A later page from the kept engine usually comes within a moment: with the animated push,
    // as a feed row opens it, the window paints nothing until the page is in, and a page in
    // before that moment ends shows with no loading cover at all (nor its fade); a slow page
    // shows its cover after that moment, which fades once the page is in and then goes.
    void aLaterPageWaitsForItsFrame_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("quick page") << false;
        QTest::newRow("slow page") << true;
    }
    void aLaterPageWaitsForItsFrame()
    {
        QFETCH(bool, slow);
        QVERIFY(readAndClose());
        f.server->setReply("/r/7.html", TestReply::raw("<!DOCTYPE html><html><body><h1>下一篇</h1></body></html>",
                                                       "text/html; charset=utf-8"));
        // A slow page is answered only once its cover was painted.
        if (slow)
            f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/r/7.html"); });
        Scheduler::instance().setAnimationsEnabled(true);
        PaintLog log(f.window.get());
        auto *b = new BXWenZhangInfoViewController();
        b->setParams({{"id", "8"}});
        b->setUrl(f.own("/r/7.html"));
        f.nav->pushViewController(b, true);
        if (slow) {
            QTRY_VERIFY(log.firstPaintOf("loadingCover") >= 0);
            QTRY_COMPARE(f.server->heldCount(), 1);
            f.server->holdAnswers({});
            QVERIFY(f.server->releaseHeld());
        }
        QTRY_VERIFY(finished(b));
        // The page and the screen around it are painted once it is in.
        QTRY_VERIFY(log.engineShown >= 0 && log.paintedSince(log.engineShown));
        const QString early = log.paintedBefore(std::min<qint64>(log.engineShown, 90));
        QVERIFY2(early.isEmpty(), qPrintable(early + QString(", the page in at %1 ms").arg(log.engineShown)));
        QTRY_VERIFY(!b->loadingCover());
        const qint64 cover = log.firstPaintOf("loadingCover");
        bool coverAfterPage = false;
        for (const auto &p : log.paints)
            coverAfterPage = coverAfterPage || (p.second == "loadingCover" && p.first >= log.engineShown);
        // The hold starts after the log and lasts 0.1 s: a page shown before is in during it.
        if (!slow && log.engineShown < 100)
            QVERIFY2(cover == -1, qPrintable(QString("cover at %1 ms, page at %2 ms").arg(cover).arg(log.engineShown)));
        if (slow) {
            QVERIFY2(cover >= 0 && cover < log.engineShown, qPrintable(QString("cover at %1 ms, page at %2 ms").arg(cover).arg(log.engineShown)));
            QVERIFY2(coverAfterPage, "the cover went without its fade");
        }
        QVERIFY(b->bxwebView()->realWebView()->engineView()->isVisible());
    }

    // Each article screen measures its own reading time, and logs at every disappearance.
    void twoArticleScreensLogTheirOwnTime()
    {
        auto *a = open(f.own("/a/7.html"));
        QTRY_VERIFY(finished(a));
        // Real time: the reading time is the wall clock's, and a is read for at least this long.
        QTest::qWait(600);
        QJsonObject eight = detail();
        eight.insert("article", QJsonObject{{"id", 8}, {"url", f.own("/r/7.html")}});
        f.server->setJson("/api.php/article/detail?id=8", envelope(eight));
        auto *b = open(f.own("/r/7.html"), "8");
        QTRY_COMPARE(logs().size(), 1); // a is covered
        QTRY_VERIFY(finished(b));
        f.tap(f.find<UIButton>(b, "backButton"));
        QTRY_COMPARE(logs().size(), 2);
        f.settle();
        f.tap(f.find<UIButton>(a, "backButton"));
        QTRY_COMPARE(logs().size(), 3);
        const double aCovered = logs()[0].formValue("read_time").toDouble();
        const double bRead = logs()[1].formValue("read_time").toDouble();
        const double aLeft = logs()[2].formValue("read_time").toDouble();
        QVERIFY(aCovered >= 0.5);
        QVERIFY2(bRead < aCovered, qPrintable(QString("%1 %2").arg(bRead).arg(aCovered)));
        QVERIFY2(aLeft >= aCovered + bRead, qPrintable(QString("%1 %2 %3").arg(aLeft).arg(aCovered).arg(bRead)));
        QCOMPARE(logs()[0].formValue("open_time"), logs()[2].formValue("open_time"));
        QCOMPARE(logs()[1].formValue("final_url"), f.own("/r/7.html"));
    }
};

// The web engine starts lazily without any attribute set before the application; as root
// the engine's sandbox must be switched off by the application itself.
int main(int argc, char **argv)
{
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QApplication app(argc, argv);
    ArticleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_article.moc"
