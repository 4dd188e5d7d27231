#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebView.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/TestHome.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

// The web engine is heavy: one test that it starts lazily, after the load was asked for,
// and that page script reaches a named handler.
class WebViewTest : public QObject
{
    Q_OBJECT
private slots:
    void pageScriptReachesHandler()
    {
        TestHome home;
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        UIWebView web;
        web.resize(375, 600);
        QVERIFY(!UIWebView::engineStarted());
        QJsonValue body;
        QUrl origin;
        web.addScriptMessageHandler("bridge", [&](const QJsonValue &b, const QUrl &o) {
            body = b;
            origin = o;
        });
        QVERIFY(!UIWebView::engineStarted()); // a handler alone starts nothing
        QSignalSpy finished(&web, &UIWebView::didFinishLoad);
        QSignalSpy startedLoads(&web, &UIWebView::didStartLoad);
        web.loadHTMLString("<html><body><script>"
                           "window.webkit.messageHandlers.bridge.postMessage({type: 'share_content', data: {title: '标题'}});"
                           "</script></body></html>",
                           QUrl("http://127.0.0.1/page"));
        QVERIFY(UIWebView::engineStarted());
        // The view answers at once; the engine is made afterwards, from the event loop.
        QCOMPARE(web.engineView(), nullptr);
        QVERIFY(web.isLoading());
        QCOMPARE(startedLoads.size(), 1);
        QTRY_VERIFY(body.isObject());
        QCOMPARE(body.toObject().value("type").toString(), QString("share_content"));
        QCOMPARE(body.toObject().value("data").toObject().value("title").toString(), QString("标题"));
        QCOMPARE(origin.host(), QString("127.0.0.1"));
        QTRY_VERIFY(finished.size() >= 1);
        QCOMPARE(startedLoads.size(), 1); // said once, though the engine started it later
        QVERIFY(!web.isLoading());
        QCOMPARE(web.evaluateJavaScriptAndWait("1 + 2", QuivTest::kWaitMs).toInt(), 3);

        // The owner decides on every load: a refused one never starts.
        QList<QPair<QUrl, int>> asked;
        web.shouldStartLoad = [&](const QUrl &u, int type) {
            asked.append({u, type});
            return u.host() != "127.0.0.2";
        };
        QSignalSpy ended(&web, &UIWebView::didFailLoad);
        web.evaluateJavaScript("location.href = 'http://127.0.0.2/elsewhere';");
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().first.host(), QString("127.0.0.2"));
        // The engine ends what the link started (at once when it was refused; a load that went
        // ahead would end at the other host), and what the refusal set going runs out.
        QTRY_VERIFY(!ended.isEmpty());
        QVERIFY(settleSent());
        QVERIFY(!web.isLoading());
        QCOMPARE(web.url().host(), QString("127.0.0.1"));
    }
    // A closed view's engine is kept for the next one, hidden on the window until that view's
    // first page is in. A view that goes before then, while another engine is kept already,
    // takes its engine along rather than leave it on the window.
    void aKeptEngineStillWaitingGoesWithItsView()
    {
        UIWindow window;
        window.resize(375, 667);
        window.makeKeyAndVisible();
        auto engines = [&] {
            int n = 0;
            for (QWidget *w : window.findChildren<QWidget *>())
                n += w->inherits("QWebEngineView");
            return n;
        };
        auto loaded = [&](const QString &html) {
            auto *web = new UIWebView(&window);
            web->resize(375, 600);
            web->show();
            QSignalSpy finished(web, &UIWebView::didFinishLoad);
            web->loadHTMLString(html, QUrl("http://127.0.0.1/page"));
            if (!finished.wait(QuivTest::kWaitMs) && finished.isEmpty())
                qWarning("page not in");
            return web;
        };
        delete loaded("<p>一</p>"); // its engine is kept
        QCOMPARE(engines(), 1);
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto *waiting = new UIWebView(&window);
        waiting->show();
        QVERIFY(waiting->loadRequest(QUrl(QString("http://127.0.0.1:%1/").arg(silent.serverPort()))));
        QVERIFY(waiting->pageHiddenUntilLoaded());
        delete loaded("<p>二</p>"); // a second engine, kept now
        QCOMPARE(engines(), 2);
        delete waiting;
        QCOMPARE(engines(), 1);
    }
};

// The web engine needs shared GL contexts from before the application starts, as Quiv's main sets.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_web_view.moc"
