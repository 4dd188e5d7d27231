#include "tests/article/ArticleFixture.h"

#include "Platform/UI/UIWebView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWebViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"

#include <QApplication>
#include <QHostAddress>

namespace {
const char kPost[] = "function post(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage(m);}";

bool carriesAny(const TestRequest &r)
{
    return r.hasHeader("Token") || r.hasHeader("X-Device-Info") || r.hasHeader("quiv-app");
}

void servePage(TestServer *server, const QString &path, const QString &body)
{
    server->setReply(path, TestReply::raw(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body
                                           + "</body></html>").toUtf8(),
                                          "text/html; charset=utf-8"));
}

TestReply redirectTo(const QString &url)
{
    TestReply r = TestReply::raw("", "text/plain", 302);
    return r.withHeader("Location", url.toUtf8());
}
}

// A web view acts as the user only on the service's own pages: the token and device facts go on
// a request only when it goes to an own host and an own page started it, never with a redirect
// that leaves the own hosts, and a page-script message cannot send the app's requests elsewhere.
// The own host is the loopback service on 127.0.0.1, the foreign one a second service on 127.0.0.2.
class WebSecurityTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;
    std::unique_ptr<TestServer> far;

    bool seen(TestServer *s, const QStringList &paths) const
    {
        for (const QString &p : paths)
            if (s->requestCount(p) == 0)
                return false;
        return true;
    }
    // Nothing the foreign host received carries any of the three headers.
    void foreignGotNoHeaders() const
    {
        for (const TestRequest &r : far->requests())
            QVERIFY2(!carriesAny(r), qPrintable("foreign host got headers on " + r.path));
    }
    void ownGotNoHeadersOn(const QStringList &paths) const
    {
        for (const QString &p : paths)
            for (const TestRequest &r : f.server->requests(p))
                QVERIFY2(!carriesAny(r), qPrintable("own host got headers on " + p));
    }
    void ownCarriesToken(const QString &path) const
    {
        const QList<TestRequest> rs = f.server->requests(path);
        QVERIFY2(!rs.isEmpty(), qPrintable(path));
        QCOMPARE(rs.first().header("Token"), QByteArray("tok-9"));
        QCOMPARE(rs.first().header("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-9"));
        QVERIFY(rs.first().hasHeader("X-Device-Info"));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        BXHeaderFacts facts;
        facts.token = QStringLiteral("tok-9");
        BXApiHelper::setHeaderFactsSource([facts] { return facts; });
        far = std::make_unique<TestServer>(QHostAddress(QStringLiteral("127.0.0.2")), 0, nullptr);
        QVERIFY(far->isListening());
    }
    void cleanup()
    {
        f.tearDown();
        far.reset();
        BXApiHelper::setHeaderFactsSource(nullptr);
    }

    // The own page keeps the headers on its own loads; its images, frames and fetches that a
    // redirect sends to the foreign host arrive there bare.
    void ownPageRedirectsLeaveBare()
    {
        f.server->setReply("/own.png", TestReply::raw("x", "image/png"));
        f.server->setReply("/r/img", redirectTo(far->url("/img")));
        f.server->setReply("/r/frame", redirectTo(far->url("/frame")));
        f.server->setReply("/r/fetch", redirectTo(far->url("/fetch")));
        f.server->setReply("/r/script", redirectTo(far->url("/script.js")));
        far->setReply("/img", TestReply::raw("x", "image/png"));
        far->setReply("/script.js", TestReply::raw("1", "text/javascript"));
        far->setReply("/fetch", TestReply::raw("ok"));
        servePage(far.get(), "/frame", "<p>frame</p>");
        servePage(f.server.get(), "/own-frame", "<img src='/r/img?from=frame'>");
        servePage(f.server.get(), "/next", "<p>next</p>");
        servePage(f.server.get(), "/start",
                  "<img src='/own.png'><img src='/r/img'><iframe src='/r/frame'></iframe>"
                  "<iframe src='/own-frame'></iframe><script src='/r/script'></script>"
                  "<a id='next' href='/next'>next</a>"
                  "<script>fetch('/r/fetch',{mode:'no-cors'});fetch('/r/fetch?cors=1').catch(function(){});</script>");
        auto *screen = f.push(new BXWebViewController());
        screen->loadWebViewWithUrlStr(f.own("/start"));
        QTRY_VERIFY(seen(far.get(), {"/img", "/frame", "/fetch", "/script.js"}));
        QTRY_VERIFY(far->requestCount("/img") == 2 && seen(f.server.get(), {"/own.png", "/own-frame"}));
        foreignGotNoHeaders();
        ownCarriesToken("/start");

        // A link of the own page to the own host is the own page's request.
        QTRY_VERIFY(!screen->webView()->isLoading());
        screen->webView()->evaluateJavaScript("document.getElementById('next').click()");
        QTRY_VERIFY(seen(f.server.get(), {"/next"}));
        ownCarriesToken("/next");
    }

    // A foreign page, reached by a link or framed in an own page, makes image, form and fetch
    // requests to the own host, then sends the main frame there or opens a window on it: none
    // of these carries the user's headers.
    void foreignPagesNeverActAsTheUser_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QString>("finale");
        QTest::newRow("linked, then navigates") << false << "nav";
        QTest::newRow("linked, then opens a window") << false << "window";
        QTest::newRow("framed, then opens a window") << true << "window";
    }
    void foreignPagesNeverActAsTheUser()
    {
        QFETCH(bool, framed);
        QFETCH(QString, finale);
        const QString last = "/unsub-" + finale;
        const QStringList targets{"/unsub-img", "/unsub-form", "/unsub-fetch", last};
        for (const QString &t : targets)
            f.server->setReply(t, TestReply::raw("ok"));
        const QString finish = finale == "nav" ? QString("location.href='%1';").arg(f.own(last))
                                               : QString("window.open('%1');").arg(f.own(last));
        // The last step leaves the page (or opens over it): it is asked for once the others arrived.
        servePage(far.get(), "/evil",
                  QString("<iframe name='sink'></iframe>"
                          "<form id='f' method='POST' target='sink' action='%1'><input name='id' value='7'></form>"
                          "<script>function finale(){ %4 } onmessage=finale;"
                          "new Image().src='%2';"
                          "fetch('%3',{mode:'no-cors',method:'POST',body:'id=7'});"
                          "document.getElementById('f').submit();</script>")
                      .arg(f.own("/unsub-form"), f.own("/unsub-img"), f.own("/unsub-fetch"), finish));
        servePage(f.server.get(), "/home",
                  framed ? QString("<iframe src='%1'></iframe>").arg(far->url("/evil"))
                         : QString("<a id='go' href='%1'>go</a>").arg(far->url("/evil")));
        auto *screen = f.push(new BXWebViewController());
        screen->loadWebViewWithUrlStr(f.own("/home"));
        if (!framed) {
            QTRY_VERIFY(seen(f.server.get(), {"/home"}) && !screen->webView()->isLoading());
            screen->webView()->evaluateJavaScript("document.getElementById('go').click()");
        }
        QTRY_VERIFY(seen(f.server.get(), targets.mid(0, 3)));
        screen->webView()->evaluateJavaScript(framed ? "frames[0].postMessage('go','*')" : "finale()");
        QTRY_VERIFY(seen(f.server.get(), targets));
        ownGotNoHeadersOn(targets);
        foreignGotNoHeaders();
        ownCarriesToken("/home");
    }

    // A redirect of the main frame from the own host to the foreign one is requested afresh,
    // bare, and a way back to the own host through the foreign one stays bare as well.
    void ownRedirectToForeignMainFrame()
    {
        f.server->setReply("/go", redirectTo(far->url("/landing")));
        f.server->setReply("/go-round", redirectTo(far->url("/bounce")));
        far->setReply("/bounce", redirectTo(f.own("/back")));
        servePage(far.get(), "/landing", "<p>landing</p>");
        servePage(f.server.get(), "/back", "<p>back</p>");
        auto *screen = f.push(new BXWebViewController());
        screen->loadWebViewWithUrlStr(f.own("/go"));
        QTRY_VERIFY(seen(far.get(), {"/landing"}));
        ownCarriesToken("/go");
        screen->loadWebViewWithUrlStr(f.own("/go-round"));
        QTRY_VERIFY(seen(f.server.get(), {"/back"}));
        ownCarriesToken("/go-round");
        ownGotNoHeadersOn({"/back"});
        foreignGotNoHeaders();
    }

    // A page-script action naming a foreign host opens nothing and sends nothing; the same action
    // on the own host opens the magazine, which asks for it once.
    void bridgeActionsStayOnOwnHosts()
    {
        f.server->setJson("/api.php/magazine/detail", envelope(QJsonObject{{"magazine", QJsonObject{{"id", 5}, {"title", "荟页"}}}}));
        far->setJson("/api.php/magazine/detail", envelope(QJsonObject{}));
        servePage(f.server.get(), "/activity",
                  QString("<script>%1 document.title='ready';"
                          "function open(h){post({action:{rel:'magazine.detail',method:'GET',href:h},base_id:5});}</script>")
                      .arg(kPost));
        auto *page = new COActivityCenterController();
        page->setM_action(BXAction::fromJson(QJsonObject{{"rel", "redirect.url"}, {"href", f.own("/activity")}}));
        f.push(page);
        QTRY_COMPARE(page->webView()->evaluateJavaScriptAndWait("document.title").toString(), QString("ready"));

        page->webView()->evaluateJavaScript(QString("open('%1')").arg(far->url("/api.php/magazine/detail")));
        QTRY_VERIFY(f.log.contains("bridge message dropped: action magazine.detail names a host that is not the service's"));
        QCOMPARE(f.nav->topViewController(), page);
        QCOMPARE(far->requestCount(), 0);

        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10), "timemsec");
        page->webView()->evaluateJavaScript(QString("open('%1')").arg(f.own("/api.php/magazine/detail")));
        QTRY_VERIFY(qobject_cast<BXMagazineCoverViewController *>(f.nav->topViewController()));
        auto *magazine = qobject_cast<BXMagazineCoverViewController *>(f.nav->topViewController());
        QTRY_VERIFY(magazine->bxMagazineCoverListModel() != nullptr);
        f.settle();
        QCOMPARE(f.server->requestCount("/api.php/magazine/detail"), 1);
        QCOMPARE(f.server->requests("/api.php/magazine/detail").first().header("Token"), QByteArray("tok-9"));
        QCOMPARE(far->requestCount(), 0);
    }
};

// As in the application: nothing set before the application object for the web engine.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WebSecurityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_security.moc"
