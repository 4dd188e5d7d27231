// The web engine module: QtWebEngine behind the UIWebEngine interface.
#include "Platform/UI/UIWebEngine.h"

#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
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
    void setPost(std::function<void(const QString &, const QString &)> post) { m_post = std::move(post); }

private:
    std::function<void(const QString &, const QString &)> m_post;
};

// Every request of one page, redirects and sub-resources included, gets the headers
// its own address earns; nothing is carried over from the request that led to it.
class Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    Interceptor(UIWebEngine *engine, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_engine(engine)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!m_engine || !m_engine->requestHeaders)
            return;
        const QUrl url = info.requestUrl();
        const UIWebEngine::Headers headers = m_engine->requestHeaders(url);
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            info.setHttpHeader(it.key(), it.value());
    }
    UIWebEngine *m_engine;
};

int phoneNavigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return 0;
    case QWebEnginePage::NavigationTypeFormSubmitted: return 1;
    case QWebEnginePage::NavigationTypeBackForward: return 2;
    case QWebEnginePage::NavigationTypeReload: return 3;
    default: return 5;
    }
}

class Page : public QWebEnginePage
{
public:
    Page(UIWebEngine *engine, QObject *parent)
        : QWebEnginePage(parent)
        , m_engine(engine)
    {
    }
    // setHtml navigates to a data address of our own making; let exactly that one through.
    bool m_htmlPending = false;
    // The main frame's request under way carries own-host headers.
    bool m_headered = false;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        if (m_htmlPending && url.scheme() == QLatin1String("data")) {
            m_htmlPending = false;
            return true;
        }
        const bool earnsHeaders = m_engine->requestHeaders && !m_engine->requestHeaders(url).isEmpty();
        if (type == NavigationTypeRedirect) {
            // A redirect keeps the headers of the request it follows, and they cannot be taken
            // off: a redirect from a page that carried them to one that earns none is stopped
            // here and the target requested afresh.
            if (m_headered && !earnsHeaders) {
                m_headered = false;
                QPointer<Page> self(this);
                QMetaObject::invokeMethod(this, [self, url] {
                    if (self)
                        self->load(url);
                }, Qt::QueuedConnection);
                return false;
            }
            m_headered = earnsHeaders;
            return true;
        }
        const bool accepted = !m_engine->acceptNavigation || m_engine->acceptNavigation(url, phoneNavigationType(type));
        if (accepted)
            m_headered = earnsHeaders;
        return accepted;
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

class Engine : public QObject, public UIWebEngine
{
public:
    explicit Engine(QWidget *parent)
        : m_view(new QWebEngineView(parent))
    {
        m_page = new Page(this, m_view);
        m_page->setUrlRequestInterceptor(new Interceptor(this, m_page));
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
            if (loadStarted)
                loadStarted();
        });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            m_page->m_htmlPending = false;
            // The next owner's first page leaves the previous owner's pages out of its history.
            if (m_forgetPrevious && ok) {
                m_forgetPrevious = false;
                m_page->history()->clear();
            }
            watchDrags();
            if (loadFinished)
                loadFinished(ok);
        });
        // Links that ask for a new window open here, through the same policy and headers.
        QObject::connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            const QUrl target = request.requestedUrl();
            if (!acceptNavigation || acceptNavigation(target, 0))
                m_page->load(target);
        });
        QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                             if (status == QWebEnginePage::NormalTerminationStatus)
                                 return;
                             if (engineFailed)
                                 engineFailed(QStringLiteral("renderer ended (status %1, code %2)").arg(int(status)).arg(code));
                         });
    }
    ~Engine() override
    {
        if (m_page)
            m_page->setUrlRequestInterceptor(nullptr);
        if (m_view) {
            m_view->disconnect();
            m_view->stop();
        }
    }

    QWidget *widget() override { return m_view; }
    void load(const QUrl &url) override { m_page->load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override
    {
        m_page->m_htmlPending = true;
        m_page->setHtml(html, baseUrl);
    }
    QUrl url() const override { return m_page ? m_page->url() : QUrl(); }
    void reload() override { m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        QPointer<QObject> alive(this);
        m_page->runJavaScript(script, [done, alive](const QVariant &v) {
            if (done && alive)
                done(v);
        });
    }
    void installMessageBridge(std::function<void(const QString &, const QString &)> post) override
    {
        if (m_bridge) {
            m_bridge->setPost(std::move(post));
            return;
        }
        auto *channel = new QWebChannel(m_page);
        m_bridge = new Bridge(std::move(post), channel);
        channel->registerObject(QStringLiteral("quivBridge"), m_bridge);
        m_page->setWebChannel(channel);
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
        m_page->scripts().insert(script);
    }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    void goBack() override { m_page->triggerAction(QWebEnginePage::Back); }
    void goForward() override { m_page->triggerAction(QWebEnginePage::Forward); }
    int historyCount() const override { return std::max(1, m_page->history()->count()); }
    void goBackSteps(int steps) override
    {
        QWebEngineHistory *h = m_page->history();
        const int index = std::max(0, h->currentItemIndex() - std::max(1, steps));
        if (index < h->currentItemIndex())
            h->goToItem(h->itemAt(index));
    }
    QPointF scrollPosition() const override { return m_page->scrollPosition(); }
    void recycle() override
    {
        if (m_bridge)
            m_bridge->setPost({});
        m_page->m_headered = false;
        m_page->triggerAction(QWebEnginePage::Stop);
        m_forgetPrevious = true;
    }
    bool isIdle() const override { return true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && dragBegan)
            dragBegan(m_page->scrollPosition());
        else if (event->type() == QEvent::MouseButtonRelease && dragEnded)
            dragEnded(m_page->scrollPosition());
        return QObject::eventFilter(watched, event);
    }

private:
    // The widget that takes the mouse exists only once a page is shown.
    void watchDrags()
    {
        QWidget *proxy = m_view ? m_view->focusProxy() : nullptr;
        if (proxy && proxy != m_watched) {
            proxy->installEventFilter(this);
            m_watched = proxy;
        }
    }
    QPointer<QWebEngineView> m_view;
    QPointer<Page> m_page;
    QPointer<QWidget> m_watched;
    QPointer<Bridge> m_bridge;
    bool m_forgetPrevious = false;
};

}

extern "C" Q_DECL_EXPORT UIWebEngine *quivCreateWebEngine(QWidget *parent)
{
    return new Engine(parent);
}

#include "QuivWebEngine.moc"
