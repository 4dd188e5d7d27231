#include "tests/article/ArticleFixture.h"

#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIWebView.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"
#include "Source/Core/Public/Controller/BXWebViewController.h"
#include "Source/Core/Public/Controller/COActivityCenterController.h"
#include "tests/support/AppQuit.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace {
const char kPost[] = "function post(m){window.webkit.messageHandlers.IntentRedirectInterface.postMessage(m);}";

bool carriesAny(const TestRequest &r)
{
    return r.hasHeader("Token") || r.hasHeader("X-Device-Info") || r.hasHeader("quiv-app");
}
}

// The own service is one origin: the launch base's scheme, host and port, and the dot-bounded
// subdomains of its host under that scheme and port. Each row is a target beside the own service
// (http://localhost:P): the same host on another port, the same host and port over https, a
// subdomain, and the same server under a foreign name (127.0.0.1). Each column is a way a request
// to it comes about: a web page loaded, a page-script action, an action of the launch document,
// an action in an answer. Only the subdomain gets the token, whatever the way.
// Chromium takes *.localhost for the loopback; the application's HTTP client goes through the own
// server as its proxy, so a request to any name arrives there with its Host header (and nowhere
// else), which tells where it went.
class OwnOriginTest : public QObject
{
    Q_OBJECT
    ArticleFixture f;
    std::unique_ptr<TestServer> other; // another port of the own host
    QNetworkProxy proxyBefore;

    QString own() const { return QStringLiteral("http://localhost:%1").arg(f.server->port()); }
    QString target(const QString &kind) const
    {
        if (kind == "another port")
            return QStringLiteral("http://localhost:%1").arg(other->port());
        if (kind == "another scheme")
            return QStringLiteral("https://localhost:%1").arg(f.server->port());
        if (kind == "a subdomain")
            return QStringLiteral("http://m.localhost:%1").arg(f.server->port());
        return QStringLiteral("http://127.0.0.1:%1").arg(f.server->port());
    }
    // Every request either server took for `origin` (by its Host header), on `path` when given.
    QList<TestRequest> at(const QString &origin, const QString &path = QString()) const
    {
        const QByteArray authority = QUrl(origin).authority().toUtf8();
        QList<TestRequest> out;
        for (TestServer *s : {f.server.get(), other.get()})
            for (const TestRequest &r : s->requests())
                if (r.header("Host") == authority && (path.isEmpty() || r.path == path))
                    out << r;
        return out;
    }
    bool tokenWentTo(const QString &origin, const QString &path) const
    {
        for (const TestRequest &r : at(origin, path))
            if (r.header("Token") == "tok-9")
                return true;
        return false;
    }
    // Nothing that went to `origin` carries the headers. The https side of the own server shares
    // its Host header with the own service, so there the test is that nothing at all arrived for
    // `path`, neither as a request nor as a proxy's tunnel (the engine's handshake is no request).
    void nothingCarriedTo(const QString &origin, const QString &path) const
    {
        if (origin.startsWith("https")) {
            for (TestServer *s : {f.server.get(), other.get()})
                for (const TestRequest &r : s->requests())
                    QVERIFY2(r.path != path && r.method != "CONNECT", qPrintable("a request went to " + origin + path));
            return;
        }
        for (const TestRequest &r : at(origin))
            QVERIFY2(!carriesAny(r), qPrintable("headers went to " + origin + r.path));
    }
    void serveBoth(const QString &path, const TestReply &reply)
    {
        f.server->setReply(path, reply);
        other->setReply(path, reply);
    }
    static TestReply html(const QString &body)
    {
        return TestReply::raw(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body
                               + "</body></html>").toUtf8(),
                              "text/html; charset=utf-8");
    }
    bool logged(const QString &text) const
    {
        for (const QString &line : f.log)
            if (line.contains(text))
                return true;
        return false;
    }

    // The ways, each ending once its request went or was refused; `path` is the one it asks for.
    void byWebPage(const QString &to, bool owned, QString *path)
    {
        *path = "/page";
        serveBoth("/page", html("<p>page</p>"));
        auto *screen = f.push(new BXWebViewController());
        screen->loadWebViewWithUrlStr(to + "/page");
        if (to.startsWith("https"))
            QTRY_VERIFY(screen->webView() && !screen->webView()->isLoading());
        else
            QTRY_VERIFY(!at(to, "/page").isEmpty());
        if (owned)
            QCOMPARE(at(to, "/page").first().header("quiv-app"), QByteArray("api_version=v1.4.0,token=tok-9"));
    }
    void byPageScript(const QString &to, bool owned, QString *path)
    {
        *path = "/api.php/magazine/detail";
        const QString detail = "/api.php/magazine/detail";
        serveBoth(detail, TestReply::json(envelope(QJsonObject{{"magazine", QJsonObject{{"id", 5}, {"title", "荟页"}}}})));
        serveBoth("/activity", html(QString("<script>%1 document.title='ready';"
                                             "function open(h){post({action:{rel:'magazine.detail',method:'GET',href:h},base_id:5});}</script>")
                                         .arg(kPost)));
        // The page comes from the target itself where one can be served there (not over https).
        const QString pageOrigin = to.startsWith("https") ? own() : to;
        auto *page = new COActivityCenterController();
        page->setM_action(BXAction::fromJson(QJsonObject{{"rel", "redirect.url"}, {"href", pageOrigin + "/activity"}}));
        f.push(page);
        QTRY_COMPARE(page->webView()->evaluateJavaScriptAndWait("document.title").toString(), QString("ready"));
        page->webView()->evaluateJavaScript(QString("open('%1')").arg(to + detail));
        if (owned) {
            QTRY_VERIFY(tokenWentTo(to, detail));
            QVERIFY(qobject_cast<BXMagazineCoverViewController *>(f.nav->topViewController()));
        } else {
            QTRY_VERIFY(logged("bridge message dropped"));
            QCOMPARE(f.nav->topViewController(), page);
        }
    }
    void byLaunchDocument(const QString &to, bool owned, QString *path)
    {
        *path = "/api.php/main/config";
        const QString launch = own() + "/api.php/launch";
        f.server->setJson("/api.php/launch?test=1",
                          envelope(QJsonObject{{"launch", QJsonObject{{"rel", "launch"}, {"method", "GET"}, {"href", launch}}}}));
        f.server->setJson("/api.php/launch",
                          envelope(QJsonObject{{"actions", QJsonArray{
                              QJsonObject{{"rel", "main.get_token"}, {"method", "POST"}, {"href", own() + "/api.php/main/get_token"}},
                              QJsonObject{{"rel", "main.config"}, {"method", "GET"}, {"href", to + "/api.php/main/config"}}}}}));
        f.server->setJson("/api.php/main/get_token", envelope(QJsonObject{{"token", "tok-9"}}));
        serveBoth("/api.php/main/config", TestReply::json(envelope(QJsonObject{{"ios", QJsonObject()}})));
        QStringList stages;
        AppDelegate::setStageObserver([&stages](const QString &s) { stages << s; });
        BXApiHelper::setVersionHost(own());
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        QTRY_VERIFY(stages.contains("root"));
        if (owned)
            QTRY_VERIFY(tokenWentTo(to, "/api.php/main/config"));
        else
            QTRY_VERIFY(logged("request refused"));
        AppDelegate::setStageObserver({});
        BXApiHelper::setVersionHost(QString());
    }
    void byAnswer(const QString &to, bool owned, QString *path)
    {
        *path = "/api.php/magazine/subscribe";
        f.server->setJson("/api.php/magazine/detail",
                          envelope(QJsonObject{{"actions", QJsonArray{QJsonObject{
                              {"rel", "magazine.subscribe"}, {"method", "POST"}, {"href", to + "/api.php/magazine/subscribe"}}}}}));
        serveBoth("/api.php/magazine/subscribe", TestReply::json(envelope()));
        BXApiHelper *api = BXApiHelper::defaultBXApiHelper();
        QString failure;
        bool answered = false;
        api->requestWithBXAction(
            BXAction::fromJson(QJsonObject{{"rel", "magazine.detail"}, {"method", "GET"}, {"href", own() + "/api.php/magazine/detail"}}),
            {}, {},
            [&](int, const QString &, const BXData &data) {
                const QJsonArray actions = data.json().toObject().value("actions").toArray();
                BXApiHelper::defaultBXApiHelper()->requestWithBXAction(
                    BXAction::fromJson(actions.first()), {{"id", "5"}}, {},
                    [&](int, const QString &, const BXData &) { answered = true; }, {},
                    [&](const QString &text) { failure = text; });
            },
            {}, [&](const QString &text) { failure = "the answer itself failed: " + text; });
        QTRY_VERIFY(answered || !failure.isEmpty());
        if (owned) {
            QVERIFY(tokenWentTo(to, "/api.php/magazine/subscribe"));
        } else {
            QCOMPARE(failure, QString("网络异常"));
            QVERIFY(logged("request refused"));
        }
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        other = std::make_unique<TestServer>();
        QVERIFY(other->isListening());
        UserDefaults::suite(AppConfig::groupIdentifier()).setObject(own() + "/api.php", QStringLiteral("Main_Launch_URL"));
        BXHeaderFacts facts;
        facts.token = QStringLiteral("tok-9");
        BXApiHelper::setHeaderFactsSource([facts] { return facts; });
        QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
        proxyBefore = nam->proxy();
        nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), f.server->port()));
    }
    void cleanup()
    {
        HttpClient::shared()->networkAccessManager()->setProxy(proxyBefore);
        f.tearDown();
        quitRunningApp();
        other.reset();
        BXApiHelper::setHeaderFactsSource(nullptr);
    }

    void theTokenGoesToTheOwnOriginOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("owned");
        for (const char *kind : {"another port", "another scheme", "a subdomain", "a foreign host"})
            for (const char *way : {"web page", "page script", "launch document", "answer"})
                QTest::addRow("%s, %s", kind, way) << QString(kind) << QString(way) << (QByteArray(kind) == "a subdomain");
    }
    void theTokenGoesToTheOwnOriginOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(bool, owned);
        const QString to = target(kind);
        QCOMPARE(BXApiHelper::isServiceAddress(QUrl(to + "/a")), owned);
        QCOMPARE(!BXWebHosts::headersForURL(QUrl(to + "/a")).isEmpty(), owned);
        QString path;
        if (way == "web page")
            byWebPage(to, owned, &path);
        else if (way == "page script")
            byPageScript(to, owned, &path);
        else if (way == "launch document")
            byLaunchDocument(to, owned, &path);
        else
            byAnswer(to, owned, &path);
        if (QTest::currentTestFailed())
            return;
        if (!owned)
            nothingCarriedTo(to, path);
        // The own service itself is never cut off by the rule.
        QVERIFY(BXApiHelper::isServiceAddress(QUrl(own() + "/api.php/x")));
    }
};

// As in the application: nothing set before the application object for the web engine.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OwnOriginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_own_origin.moc"
