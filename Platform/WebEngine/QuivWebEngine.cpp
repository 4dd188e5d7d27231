// The web engine module: QtWebEngine behind the UIWebEngine interface.
#include "Platform/UI/UIWebEngine.h"

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// The object the page talks to through the web channel.
class Bridge : public QObject
{
    Q_OBJECT
public:
    Bridge(std::function<void(const QString &, const QString &)> post, QObject *parent)
        : QObject(parent)
        , m_post(std::move(post))
    {
    }
    Q_INVOKABLE void postMessage(const QString &name, const QString &json)
    {
        if (m_post)
            m_post(name, json);
    }

private:
    std::function<void(const QString &, const QString &)> m_post;
};

class Page : public QWebEnginePage
{
public:
    Page(UIWebEngine *engine, QObject *parent)
        : QWebEnginePage(parent)
        , m_engine(engine)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame || !m_engine->acceptNavigation)
            return true;
        int t = 5;
        switch (type) {
        case NavigationTypeLinkClicked: t = 0; break;
        case NavigationTypeFormSubmitted: t = 1; break;
        case NavigationTypeBackForward: t = 2; break;
        case NavigationTypeReload: t = 3; break;
        default: t = 5; break;
        }
        return m_engine->acceptNavigation(url, t);
    }

private:
    UIWebEngine *m_engine;
};

const char kHandlersScript[] = R"JS(
(function(){
  var pending = [], bridge = null;
  function send(name, body){ var t = JSON.stringify(body === undefined ? null : body);
    if (bridge) bridge.postMessage(name, t); else pending.push([name, t]); }
  new QWebChannel(qt.webChannelTransport, function(ch){ bridge = ch.objects.quivBridge;
    pending.forEach(function(p){ bridge.postMessage(p[0], p[1]); }); pending = []; });
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = new Proxy({}, { get: function(_, name){
    return { postMessage: function(body){ send(String(name), body); } }; } });
})();
)JS";

class Engine : public UIWebEngine
{
public:
    explicit Engine(QWidget *parent)
        : m_view(new QWebEngineView(parent))
    {
        m_view->setPage(new Page(this, m_view));
        QObject::connect(m_view, &QWebEngineView::loadStarted, m_view, [this] {
            if (loadStarted)
                loadStarted();
        });
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (loadFinished)
                loadFinished(ok);
        });
    }
    ~Engine() override
    {
        // The view may outlive us for a moment as a child of its parent: cut it loose.
        if (m_view)
            m_view->disconnect();
    }

    QWidget *widget() override { return m_view; }
    void load(const QUrl &url, const QMap<QByteArray, QByteArray> &headers) override
    {
        QWebEngineHttpRequest req(url);
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            req.setHeader(it.key(), it.value());
        m_view->load(req);
    }
    void setHtml(const QString &html, const QUrl &baseUrl) override { m_view->setHtml(html, baseUrl); }
    QUrl url() const override { return m_view ? m_view->url() : QUrl(); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        m_view->page()->runJavaScript(script, [done](const QVariant &v) {
            if (done)
                done(v);
        });
    }
    void installMessageBridge(std::function<void(const QString &, const QString &)> post) override
    {
        if (m_view->page()->webChannel())
            return;
        auto *channel = new QWebChannel(m_view->page());
        channel->registerObject(QStringLiteral("quivBridge"), new Bridge(std::move(post), channel));
        m_view->page()->setWebChannel(channel);
        QFile lib(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString source;
        if (lib.open(QIODevice::ReadOnly))
            source = QString::fromUtf8(lib.readAll());
        source += QString::fromUtf8(kHandlersScript);
        QWebEngineScript script;
        script.setName(QStringLiteral("quivMessageHandlers"));
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        m_view->page()->scripts().insert(script);
    }

private:
    QPointer<QWebEngineView> m_view;
};

}

extern "C" Q_DECL_EXPORT UIWebEngine *quivCreateWebEngine(QWidget *parent)
{
    return new Engine(parent);
}

#include "QuivWebEngine.moc"
