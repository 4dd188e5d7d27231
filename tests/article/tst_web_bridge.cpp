#include "tests/article/ArticleFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Platform/UI/UIWebView.h"
#include "Source/Core/Public/Controller/BXWebViewController.h"
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/Share/BXShareView.h"

#include <QApplication>
#include <QClipboard>

namespace {
// The web page screen with its message hook recorded.
class RecordingPage : public BXWebViewController
{
public:
    QList<QJsonObject> messages;

protected:
    void getMethodFromJs(const QJsonObject &m) override { messages << m; }
};

const char kPost[] = "function post(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage(m);}";
// A message to the test's own handler (`countMarks`): the bridge hands messages over in the order
// the page posted them, so once a mark is in, every message posted before it was handled.
const char kMark[] = "function mark(){window.webkit.messageHandlers.testMark.postMessage('mark');}";
}

// What the service sees of web pages for own and foreign hosts, the page-script bridge
// with its host and rate gates, and the activity page's share and router paths.
class WebBridgeTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;

    static bool carriesHeaders(const TestRequest &r)
    {
        return r.hasHeader("quiv-app") || r.hasHeader("X-Device-Info");
    }
    bool seen(const QString &path, int n = 1) const { return f.server->requestCount(path) >= n; }
    int marks = 0;
    void countMarks(UIWebView *web)
    {
        marks = 0;
        web->addScriptMessageHandler("testMark", [this](const QJsonValue &, const QUrl &) { ++marks; });
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Main-frame loads get the headers their own parsed host earns: loads, links, redirects and
    // new-window links alike.
    void headersOnlyForOwnHosts()
    {
        f.server->setReply("/pic.png", TestReply::raw("x", "image/png"));
        f.server->setReply("/own.png", TestReply::raw("x", "image/png"));
        f.server->setHandler("/redirect", [this](const TestRequest &) {
            TestReply r = TestReply::raw("", "text/plain", 302);
            return r.withHeader("Location", f.foreign("/landing").toUtf8());
        });
        f.page("/landing", "<p>landing</p>");
        f.page("/next", "<p>next</p>");
        f.page("/blank-target", "<p>new window</p>");
        f.page("/start", QString("<img src='%1'><img src='/own.png'>"
                                 "<a id='blank' target='_blank' href='/blank-target'>new</a>"
                                 "<a id='next' href='/next'>next</a>")
                             .arg(f.foreign("/pic.png")));
        f.page("/foreign-page", "<p>foreign</p>");
        auto *screen = f.push(new RecordingPage());
        screen->loadWebViewWithUrlStr(f.own("/start"));
        QTRY_VERIFY(seen("/pic.png") && seen("/own.png"));
        const TestRequest start = f.server->requests("/start").first();
        QCOMPARE(start.header("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-9"));
        QVERIFY(start.hasHeader("X-Device-Info"));
        // Sub-resources never carry them, own or not: a redirect could take them anywhere.
        QVERIFY(!carriesHeaders(f.server->requests("/own.png").first()));
        QVERIFY(!carriesHeaders(f.server->requests("/pic.png").first()));

        // A link that asks for a new window opens in this view, with the own host's headers.
        QTRY_VERIFY(!screen->webView()->isLoading());
        screen->webView()->evaluateJavaScript("document.getElementById('blank').click()");
        QTRY_VERIFY(seen("/blank-target"));
        QVERIFY(carriesHeaders(f.server->requests("/blank-target").first()));
        QTRY_COMPARE(screen->webView()->url().path(), QString("/blank-target"));

        // A foreign address that names the own host in its query gets nothing.
        screen->loadWebViewWithUrlStr(f.foreign("/foreign-page?next=http://127.0.0.1/&host=127.0.0.1"));
        QTRY_VERIFY(seen("/foreign-page"));
        QVERIFY(!carriesHeaders(f.server->requests("/foreign-page").first()));

        // A redirect from the own host to a foreign one carries nothing over.
        screen->loadWebViewWithUrlStr(f.own("/redirect"));
        QTRY_VERIFY(seen("/landing"));
        QVERIFY(carriesHeaders(f.server->requests("/redirect").first()));
        QVERIFY(!carriesHeaders(f.server->requests("/landing").first()));

        // Addresses that are not http or https never load.
        screen->loadWebViewWithUrlStr("file:///etc/hostname");
        screen->loadWebViewWithUrlStr("javascript:document.title='run'");
        QCOMPARE(screen->lastRequestedURL().path(), QString("/redirect"));
        // Asked by the page once it is in: the answer comes after the script ran, and any load it
        // started was asked for by then.
        QTRY_VERIFY(!screen->webView()->isLoading());
        QCOMPARE(screen->webView()->evaluateJavaScriptAndWait("location.href = 'file:///etc/hostname'; 'asked'", QuivTest::kWaitMs),
                 QVariant("asked"));
        QVERIFY(settleSent());
        QVERIFY(!screen->webView()->isLoading());
        QCOMPARE(screen->webView()->url().scheme(), QString("http"));
        QVERIFY(screen->webView()->evaluateJavaScriptAndWait("document.title", QuivTest::kWaitMs).toString() != "run");
    }

    void bridgeTakesOwnPagesOnlyAndGates()
    {
        // Three messages 300 ms apart after a quiet second: only the first passes; empty and
        // non-object messages are dropped.
        f.page("/talk", QString("<script>%1 %2 post(''); post('[1,2]'); post('{}');"
                                "post(JSON.stringify({action:{rel:'share_content'},n:1}));"
                                "setTimeout(function(){post({action:{rel:'x'},n:2});},300);"
                                "setTimeout(function(){post({action:{rel:'x'},n:3});},600);"
                                "setTimeout(function(){mark();},700);</script>")
                            .arg(kPost, kMark));
        auto *screen = f.push(new RecordingPage());
        screen->loadWebViewWithUrlStr(f.own("/talk"));
        countMarks(screen->webView());
        QTRY_COMPARE(marks, 1);
        QVERIFY(settleSent());
        QCOMPARE(screen->messages.size(), 1);
        QCOMPARE(screen->messages.first().value("n").toInt(), 1);

        // A foreign page's messages are dropped, and logged.
        screen->messages.clear();
        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10), "timemsec");
        f.page("/foreign-talk", QString("<script>%1 %2 post({action:{rel:'redirect.url',href:'http://127.0.0.1/'}});"
                                        "mark();</script>").arg(kPost, kMark));
        marks = 0;
        screen->loadWebViewWithUrlStr(f.foreign("/foreign-talk"));
        QTRY_COMPARE(marks, 1);
        QVERIFY(settleSent());
        QVERIFY(screen->messages.isEmpty());
        QVERIFY(f.log.contains("bridge message dropped: page is not of the own service"));

        // While covered, the screen hears nothing.
        f.page("/later", QString("<script>%1 %2 setTimeout(function(){post({action:{rel:'x'}});mark();},400);</script>")
                             .arg(kPost, kMark));
        marks = 0;
        screen->loadWebViewWithUrlStr(f.own("/later"));
        QTRY_VERIFY(seen("/later"));
        f.push(new BXCustomViewController());
        QTRY_COMPARE(marks, 1);
        QVERIFY(settleSent());
        QVERIFY(screen->messages.isEmpty());
    }

    // "share_content" shows the share button and shares the page's record; other actions
    // go to the router, which opens the article; a later routed message reloads the page.
    void activityCentreSharesAndRoutes()
    {
        f.page("/activity", QString("<script>%1 post({action:{rel:'share_content'},data:{title:'夏日阅读季',desc:'赢取礼品',"
                                    "url:'http://127.0.0.1/act',picUrl:''}}); document.title='ready';"
                                    "function open(){post({action:{rel:'article.detail'},base_id:101});}"
                                    "function bad(){post({action:{rel:'redirect.url',href:'javascript:alert(1)'}});}</script>")
                                .arg(kPost));
        auto *page = new COActivityCenterController();
        page->setM_action(BXAction::fromJson(QJsonObject{{"rel", "redirect.url"}, {"href", f.own("/activity")}, {"page_title", "活动"}}));
        f.push(page);
        QTRY_VERIFY(page->share_content());
        QCOMPARE(page->bxShare()->title(), QString("夏日阅读季"));
        QVERIFY(page->shareButtonView() && page->shareButtonView()->isVisible());
        QCOMPARE(f.server->requestCount("/activity"), 1);

        // Share: the sheet, then "copy the link".
        auto *button = page->shareButtonView()->findChild<UIButton *>("shareButton");
        f.tap(button);
        QTRY_VERIFY(page->bxshareview());
        page->Onclickshare(5);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://127.0.0.1/act"));
        QVERIFY(f.server->requests("/api.php/article/share").isEmpty()); // not reported

        // A redirect to a non-web address is dropped.
        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10), "timemsec");
        const auto heard = [&] { return f.log.filter("bridge message from").size(); };
        const int before = heard();
        page->webView()->evaluateJavaScript("bad()");
        // Handled before the next message, or that one would fall inside its gate.
        QTRY_COMPARE(heard(), before + 1);
        QCOMPARE(f.nav->topViewController(), page);

        // The router opens the article; the page is loaded again (routing and the next appearance).
        UserDefaults::standard().setObject(QString::asprintf("%f", QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10), "timemsec");
        page->webView()->evaluateJavaScript("open()");
        QTRY_VERIFY(qobject_cast<BXWenZhangInfoViewController *>(f.nav->topViewController()));
        auto *article = qobject_cast<BXWenZhangInfoViewController *>(f.nav->topViewController());
        QCOMPARE(article->params().value("id").toString(), QString("101"));
        QVERIFY(!page->share_content());
        QVERIFY(page->bxShare()); // the button and the record stay
        QTRY_VERIFY(f.server->requestCount("/activity") >= 2);
    }
};

// As in the application: nothing set before the application object for the web engine.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WebBridgeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_bridge.moc"
