// The web engine module: QtWebEngine behind the UIWebEngine interface.
#include "Platform/UI/UIWebEngine.h"

#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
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

// Stands for a starting document that has no address of its own (an opaque origin).
QUrl unknownStarter() { return QUrl(QStringLiteral("about:opaque")); }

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

    // Only main-frame navigations carry headers. Sub-resources and frames never do: when one of
    // them is redirected, the engine follows with the headers it started with before anyone is
    // asked, so headers put on them could not be kept off a foreign host.
    void interceptRequest(QWebEngineUrlRequestInfo &info)
    {
        const QUrl url = info.requestUrl();
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
            // Once a frame of another host has been shown here, a new-window request may be its
            // own: from then on, until the engine is recycled, new windows load bare.
            if (m_foreignFrame.isEmpty() && !earns(url, QUrl()))
                m_foreignFrame = url;
            return;
        }
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        if (!m_hopTarget.isEmpty() && url == m_hopTarget) {
            // A redirect keeps what its first request carried; acceptNavigationRequest has
            // stopped a carrying one that leaves the own hosts.
            m_hopTarget.clear();
            return;
        }
        QUrl startedBy = info.initiator();
        if (!m_opened.isEmpty() && url == m_opened) {
            startedBy = m_openedBy;
            m_opened.clear();
        } else if (startedBy.isEmpty()) {
            const auto type = info.navigationType();
            const bool ours = type == QWebEngineUrlRequestInfo::NavigationTypeTyped
                || type == QWebEngineUrlRequestInfo::NavigationTypeBackForward
                || type == QWebEngineUrlRequestInfo::NavigationTypeReload;
            if (!ours)
                startedBy = unknownStarter();
        }
        const UIWebEngine::Headers headers = m_engine->requestHeaders ? m_engine->requestHeaders(url, startedBy)
                                                                      : UIWebEngine::Headers();
        m_headered = !headers.isEmpty();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            info.setHttpHeader(it.key(), it.value());
    }

    // A new-window link loads here; it is started by this page, or by one of its frames of
    // another host.
    void openHere(const QUrl &url)
    {
        m_opened = url;
        m_openedBy = m_foreignFrame.isEmpty() ? QWebEnginePage::url() : m_foreignFrame;
        if (m_openedBy.isEmpty())
            m_openedBy = unknownStarter();
        load(url);
    }

    void forget()
    {
        m_headered = false;
        m_hopTarget.clear();
        m_opened.clear();
        m_foreignFrame.clear();
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        if (m_htmlPending && url.scheme() == QLatin1String("data")) {
            m_htmlPending = false;
            return true;
        }
        if (type == NavigationTypeRedirect) {
            // A redirect keeps the headers of the request it follows, and they cannot be taken
            // off: a redirect from a request that carried them to a host that earns none is
            // stopped here and the target requested afresh.
            if (m_headered && !earns(url, QUrl())) {
                m_headered = false;
                QPointer<Page> self(this);
                QMetaObject::invokeMethod(this, [self, url] {
                    if (self)
                        self->load(url);
                }, Qt::QueuedConnection);
                return false;
            }
            m_hopTarget = url;
            return true;
        }
        return !m_engine->acceptNavigation || m_engine->acceptNavigation(url, phoneNavigationType(type));
    }

private:
    bool earns(const QUrl &url, const QUrl &startedBy) const
    {
        return m_engine->requestHeaders && !m_engine->requestHeaders(url, startedBy).isEmpty();
    }

    UIWebEngine *m_engine;
    // The main frame's request under way carries own-host headers.
    bool m_headered = false;
    QUrl m_hopTarget;
    QUrl m_opened;
    QUrl m_openedBy;
    QUrl m_foreignFrame;
};

class Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    Interceptor(Page *page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (m_page)
            m_page->interceptRequest(info);
    }
    QPointer<Page> m_page;
};

// window.webkit.messageHandlers.<name>.postMessage(body) over the web channel. The channel opens
// with the first message, so a page that posts none costs no round trip through the browser
// side while it loads; what it uses is taken at document creation, before the page's scripts.
const char kHandlersScript[] = R"JS(
(function(){
  var pending = [], bridge = null, Channel = QWebChannel, transport = qt.webChannelTransport, stringify = JSON.stringify;
  function open(){ new Channel(transport, function(ch){ bridge = ch.objects.quivBridge;
    pending.forEach(function(p){ bridge.postMessage(p[0], p[1]); }); pending = []; }); }
  function send(name, body){ var t = stringify(body === undefined ? null : body);
    if (bridge) { bridge.postMessage(name, t); return; }
    if (pending.push([name, t]) === 1) open(); }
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
        m_page->setUrlRequestInterceptor(new Interceptor(m_page));
        m_view->setPage(m_page);
        m_scrollIdle.setSingleShot(true);
        m_scrollIdle.setInterval(250);
        QObject::connect(&m_scrollIdle, &QTimer::timeout, this, [this] { endScroll(); });
        // Wheel and key scrolling goes on (smoothly) after the input: the run lasts while the page moves.
        QObject::connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this] {
            if (m_scrolling)
                m_scrollIdle.start();
        });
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
                m_page->openHere(target);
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
        m_page->forget();
        m_scrollIdle.stop();
        m_scrolling = false;
        m_dragging = false;
        m_page->triggerAction(QWebEnginePage::Stop);
        m_forgetPrevious = true;
    }
    bool isIdle() const override { return true; }

protected:
    // A scroll by the user: a mouse drag (the page's scroll bar included), or a run of wheel,
    // touchpad or scrolling-key input that ends once the page has been still for a moment.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            endScroll();
            m_dragging = true;
            if (dragBegan)
                dragBegan(m_page->scrollPosition());
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging && dragEnded)
                dragEnded(m_page->scrollPosition());
            m_dragging = false;
            break;
        case QEvent::Wheel:
            beginScroll();
            break;
        case QEvent::KeyPress:
            if (isScrollKey(static_cast<QKeyEvent *>(event)->key()))
                beginScroll();
            break;
        case QEvent::KeyRelease:
            if (m_scrolling)
                m_scrollIdle.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isScrollKey(int key)
    {
        switch (key) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Space:
            return true;
        default:
            return false;
        }
    }
    void beginScroll()
    {
        if (m_dragging)
            return;
        if (!m_scrolling) {
            m_scrolling = true;
            if (dragBegan)
                dragBegan(m_page->scrollPosition());
        }
        m_scrollIdle.start();
    }
    void endScroll()
    {
        m_scrollIdle.stop();
        if (!m_scrolling)
            return;
        m_scrolling = false;
        if (dragEnded)
            dragEnded(m_page->scrollPosition());
    }
    // The widget that takes the mouse exists only once a page is shown.
    void watchDrags()
    {
        QWidget *proxy = m_view ? m_view->focusProxy() : nullptr;
        if (proxy && proxy != m_watched) {
            // The page's drawing surface outlives a hide: a kept engine waits hidden between
            // articles, and building the surface again would hold up the next page's first frame.
            if (auto *surface = qobject_cast<QQuickWidget *>(proxy)) {
                surface->quickWindow()->setPersistentSceneGraph(true);
                surface->quickWindow()->setPersistentGraphics(true);
            }
            proxy->installEventFilter(this);
            m_watched = proxy;
        }
    }
    QPointer<QWebEngineView> m_view;
    QPointer<Page> m_page;
    QPointer<QWidget> m_watched;
    QPointer<Bridge> m_bridge;
    bool m_forgetPrevious = false;
    bool m_dragging = false;
    bool m_scrolling = false;
    QTimer m_scrollIdle;
};

}

// The engine's own start: its default profile (and with it the browser process's set-up).
extern "C" Q_DECL_EXPORT void quivPrepareWebEngine()
{
    QWebEngineProfile::defaultProfile();
}

extern "C" Q_DECL_EXPORT UIWebEngine *quivCreateWebEngine(QWidget *parent)
{
    return new Engine(parent);
}

#include "QuivWebEngine.moc"
