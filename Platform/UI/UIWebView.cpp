#include "Platform/UI/UIWebView.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {
bool &started()
{
    static bool s = false;
    return s;
}
}

// The object the page talks to through the web channel.
class UIWebBridge : public QObject
{
    Q_OBJECT
public:
    explicit UIWebBridge(UIWebView *owner)
        : QObject(owner)
        , m_owner(owner)
    {
    }
    Q_INVOKABLE void postMessage(const QString &name, const QString &json)
    {
        const auto handler = m_owner->m_handlers.value(name);
        if (!handler)
            return;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + json.toUtf8() + "]");
        const QJsonValue body = doc.isArray() && !doc.array().isEmpty() ? doc.array().first() : QJsonValue(json);
        handler(body, m_owner->url());
    }

private:
    UIWebView *m_owner;
};

// Asks the owner before each main-frame navigation.
class UIWebPage : public QWebEnginePage
{
public:
    UIWebPage(UIWebView *owner)
        : QWebEnginePage(owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame || !m_owner->shouldStartLoad)
            return true;
        int t = 5;
        switch (type) {
        case NavigationTypeLinkClicked: t = 0; break;
        case NavigationTypeFormSubmitted: t = 1; break;
        case NavigationTypeBackForward: t = 2; break;
        case NavigationTypeReload: t = 3; break;
        default: t = 5; break;
        }
        return m_owner->shouldStartLoad(url, t);
    }

private:
    UIWebView *m_owner;
};

UIWebView::UIWebView(QWidget *parent)
    : UIView(parent)
{
    setBackgroundColor(Qt::white);
}

UIWebView::~UIWebView() = default;

bool UIWebView::engineStarted() { return started(); }

void UIWebView::ensureEngine()
{
    if (m_engine)
        return;
    started() = true;
    m_engine = new QWebEngineView(this);
    m_engine->setPage(new UIWebPage(this));
    m_engine->setGeometry(rect());
    m_engine->show();
    connect(m_engine, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        emit didStartLoad();
    });
    connect(m_engine, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        if (ok)
            emit didFinishLoad();
        else
            emit didFailLoad(QStringLiteral("load failed"));
    });
    if (!m_handlers.isEmpty())
        installBridge();
}

void UIWebView::installBridge()
{
    if (!m_engine || m_engine->page()->webChannel())
        return;
    auto *channel = new QWebChannel(m_engine->page());
    channel->registerObject(QStringLiteral("quivBridge"), new UIWebBridge(this));
    m_engine->page()->setWebChannel(channel);
    QFile lib(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (lib.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(lib.readAll());
    source += QStringLiteral(R"JS(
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
)JS");
    QWebEngineScript script;
    script.setName(QStringLiteral("quivMessageHandlers"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    m_engine->page()->scripts().insert(script);
}

void UIWebView::loadRequest(const QUrl &url, const QMap<QByteArray, QByteArray> &headers)
{
    ensureEngine();
    QWebEngineHttpRequest req(url);
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        req.setHeader(it.key(), it.value());
    m_engine->load(req);
}

void UIWebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    ensureEngine();
    m_engine->setHtml(html, baseUrl);
}

QUrl UIWebView::url() const { return m_engine ? m_engine->url() : QUrl(); }

void UIWebView::reload()
{
    if (m_engine)
        m_engine->reload();
}

void UIWebView::stopLoading()
{
    if (m_engine)
        m_engine->stop();
}

void UIWebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (!m_engine) {
        if (done)
            done(QVariant());
        return;
    }
    m_engine->page()->runJavaScript(script, [done](const QVariant &v) {
        if (done)
            done(v);
    });
}

QVariant UIWebView::evaluateJavaScriptAndWait(const QString &script)
{
    if (!m_engine)
        return {};
    QVariant result;
    QEventLoop loop;
    QPointer<UIWebView> self(this);
    bool done = false;
    m_engine->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

void UIWebView::addScriptMessageHandler(const QString &name, MessageHandler handler)
{
    m_handlers.insert(name, std::move(handler));
    installBridge();
}

void UIWebView::layoutSubviews()
{
    if (m_engine)
        m_engine->setGeometry(rect());
}

#include "UIWebView.moc"
