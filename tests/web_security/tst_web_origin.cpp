#include "tests/article/ArticleFixture.h"

#include "Platform/UI/UIWebView.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Core/Public/Controller/BXWebViewController.h"

// The web pages' headers go to the own service only: its hosts under the launch base's scheme
// and port. The same host on another port, or over plain http where the service is https, is
// another server and gets none of them.
class WebOriginTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;

    static void setBase(const QString &base)
    {
        UserDefaults::suite(AppConfig::groupIdentifier()).setObject(base, QStringLiteral("Main_Launch_URL"));
    }
    static bool carriesAny(const TestRequest &r)
    {
        return r.hasHeader("Token") || r.hasHeader("X-Device-Info") || r.hasHeader("quiv-app");
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void headersFollowSchemeAndPort_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("carries");
        const QString https = "https://svc.example.com/api.php";
        QTest::newRow("https base, same") << https << "https://svc.example.com/pages/a.html" << true;
        QTest::newRow("https base, its port named") << https << "https://svc.example.com:443/a" << true;
        QTest::newRow("https base, subdomain") << https << "https://m.svc.example.com/a" << true;
        QTest::newRow("https base, plain http") << https << "http://svc.example.com/a" << false;
        QTest::newRow("https base, plain http on 443") << https << "http://svc.example.com:443/a" << false;
        QTest::newRow("https base, another port") << https << "https://svc.example.com:8443/a" << false;
        QTest::newRow("https base, subdomain over http") << https << "http://m.svc.example.com/a" << false;
        const QString dev = "http://127.0.0.1:8642/api.php";
        QTest::newRow("port base, same") << dev << "http://127.0.0.1:8642/pages/a.html" << true;
        QTest::newRow("port base, another port") << dev << "http://127.0.0.1:8643/a" << false;
        QTest::newRow("port base, default port") << dev << "http://127.0.0.1/a" << false;
        QTest::newRow("port base, https") << dev << "https://127.0.0.1:8642/a" << false;
        QTest::newRow("http base, its port named") << "http://svc.example.com" << "HTTP://SVC.example.com:80/a" << true;
        QTest::newRow("another host") << https << "https://evil.example.com/a" << false;
    }
    void headersFollowSchemeAndPort()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(bool, carries);
        setBase(base);
        QCOMPARE(!BXWebHosts::headersForURL(QUrl(url)).isEmpty(), carries);
        // A document of the same address starting a request to the service itself.
        QCOMPARE(!BXWebHosts::headersForRequest(QUrl(base), QUrl(url)).isEmpty(), carries);
    }

    // An own page that sends the window to the same host on another port: that server gets none
    // of the headers, while the own page had them.
    void ownPageToAnotherPortGoesBare()
    {
        TestServer other;
        QVERIFY(other.isListening());
        f.page("/start", QString("<a id='go' href='%1'>go</a><img src='%2'>").arg(other.url("/landing"), other.url("/pic.png")));
        other.setReply("/pic.png", TestReply::raw("x", "image/png"));
        other.setReply("/landing", TestReply::raw("<p>landing</p>", "text/html; charset=utf-8"));
        auto *screen = f.push(new BXWebViewController());
        screen->loadWebViewWithUrlStr(f.own("/start"));
        QTRY_VERIFY(f.server->requestCount("/start") == 1 && !screen->webView()->isLoading());
        QVERIFY(carriesAny(f.server->requests("/start").first()));
        screen->webView()->evaluateJavaScript("document.getElementById('go').click()");
        QTRY_VERIFY(other.requestCount("/landing") == 1);
        for (const TestRequest &r : other.requests())
            QVERIFY2(!carriesAny(r), qPrintable("another port got headers on " + r.path));
        // The same page loaded by the application itself is no own page either.
        screen->loadWebViewWithUrlStr(other.url("/landing"));
        QTRY_VERIFY(other.requestCount("/landing") == 2);
        QVERIFY(!carriesAny(other.requests("/landing").last()));
    }
};

QTEST_MAIN(WebOriginTest)
#include "tst_web_origin.moc"
