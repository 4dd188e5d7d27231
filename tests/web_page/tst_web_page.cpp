/*
 * Checks which addresses BXWebViewController gives the API headers to. The service's own address
 * comes from "Main_Launch_URL" in the group defaults, and the token comes from
 * "User_Token_String". Besides the header rule, these tests show that headers stop when no base is
 * stored, and that an address over 64 KiB is refused without any request being made. One
 * end-to-end load through a local TestServer checks that the headers reach the request.
 */
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/Public/Controller/BXWebViewController.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

// The in-app web page sends the API headers and the token only to the service's own host, scheme and port.
class WebPageTest : public QObject
{
    Q_OBJECT
private slots:
    // Only an exact match of scheme, host and port with the launch base counts as the service's
    // own. A longer host ending in the base host, the host appearing only in the path, another
    // port, https, and file: all get nothing.
    void headersGoOnlyToOwnHost_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("own");
        QTest::newRow("own host") << "http://127.0.0.1:8642/a/b?x=1" << true;
        QTest::newRow("own host, another port") << "http://127.0.0.1:9/a/b?x=1" << false;
        QTest::newRow("own host, https") << "https://127.0.0.1:8642/page" << false;
        QTest::newRow("other host") << "http://example.org/page" << false;
        QTest::newRow("own host as a subdomain of another") << "http://127.0.0.1.evil.test/page" << false;
        QTest::newRow("own host in the path only") << "http://evil.test/127.0.0.1/page" << false;
        QTest::newRow("not http") << "file://127.0.0.1/etc/passwd" << false;
    }
    void headersGoOnlyToOwnHost()
    {
        QFETCH(QString, page);
        QFETCH(bool, own);
        TestHome home;
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        group.setObject(QStringLiteral("http://127.0.0.1:8642/api.php"), QStringLiteral("Main_Launch_URL"));
        group.setObject(QStringLiteral("tok-1"), QStringLiteral("User_Token_String"));
        const auto headers = BXWebViewController::headersForURL(QUrl(page));
        QCOMPARE(headers.contains("quiv-app"), own);
        QCOMPARE(headers.contains("X-Device-Info"), own);
        // The header joins the API version and the stored token as
        // "api_version=v1.4.0,token=tok-1".
        if (own)
            QCOMPARE(headers.value("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-1"));
    }

    // The fresh home has no launch base stored, so even the loopback address gets no headers.
    void noBaseAddressMeansNoHeaders()
    {
        TestHome home;
        QVERIFY(BXWebViewController::headersForURL(QUrl("http://127.0.0.1/page")).isEmpty());
    }

    // An address longer than 64 KiB is refused before loading: no engine, no request, no loading
    // cover left turning, the load-failed view instead. One at the limit still loads.
    void oversizedAddressIsRefused_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("loads");
        QTest::newRow("10 MB") << (10 << 20) << false;
        QTest::newRow("one past 64 KiB") << -1 << false;
        QTest::newRow("64 KiB") << 0 << true;
    }
    // A positive padding is a fixed length. Otherwise the query is padded to exactly 64 × 1024
    // characters, or one more for -1. Example: a 30-character base gets 65506 'a's, for a total of
    // 65536.
    void oversizedAddressIsRefused()
    {
        QFETCH(int, padding);
        QFETCH(bool, loads);
        TestHome home;
        TestServer server;
        server.setReply("/page", TestReply::raw("<html><body>ok</body></html>", "text/html"));
        QString url = server.url("/page?q=");
        url += QString((padding > 0 ? padding : 64 * 1024 - url.size() + (padding < 0 ? 1 : 0)), QChar('a'));
        BXWebViewController screen;
        screen.view()->resize(375, 667);
        screen.loadWebViewWithUrlStr(url);
        QWidget *failed = screen.view()->findChild<QWidget *>(QStringLiteral("httpErrorView"));
        // At the limit, the page loads once, with an engine and no error view.
        if (loads) {
            QVERIFY(!failed);
            QCOMPARE(screen.loadCount(), 1);
            QVERIFY(screen.webView());
            return;
        }
        QVERIFY(failed);
        QStringList texts;
        for (QLabel *l : failed->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("网络异常，加载失败")), qPrintable(texts.join('|')));
        // Nor later: what the screen set going has run out, and still no view asks for the page.
        QVERIFY(settleSent());
        QCOMPARE(screen.loadCount(), 0);
        QVERIFY(!screen.webView());
        // The server itself saw no request, so the refusal happened before anything left the
        // application.
        QCOMPARE(server.requestCount(), 0);
    }

    // The launch base points at the test server here, so the page load counts as the service's own
    // and must carry the token "tok-2".
    void pageRequestCarriesTheHeaders()
    {
        TestHome home;
        TestServer server;
        server.setReply("/page", TestReply::raw("<html><body>ok</body></html>", "text/html"));
        UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
        group.setObject(server.baseUrl() + "/api.php", QStringLiteral("Main_Launch_URL"));
        group.setObject(QStringLiteral("tok-2"), QStringLiteral("User_Token_String"));
        BXWebViewController screen;
        screen.view()->resize(375, 667);
        screen.loadURL(QUrl(server.url("/page")));
        // Loading is asynchronous, so the test polls until the server has recorded the request.
        QTRY_VERIFY(!server.requests("/page").isEmpty());
        const TestRequest r = server.requests("/page").first();
        QCOMPARE(r.header("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-2"));
        QVERIFY(r.hasHeader("X-Device-Info"));
    }
};

// The web engine needs shared GL contexts from before the application starts, as Quiv's main sets.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_page.moc"
