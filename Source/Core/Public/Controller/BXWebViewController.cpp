/*
 * Shows a web page in a view that is created only on its first load and placed again at each
 * layout pass. A load is checked for address length and scheme, then reaches the engine with the
 * URL and a running count recorded. Every engine request asks BXWebHosts which headers to add. The
 * loading HUD is shown on start and removed on finish or failure. The bridge handler is registered
 * on each appearance and removed on disappearance. Messages then pass the appearance flag, an
 * origin check and parsing before getMethodFromJs, which does nothing here and is for subclasses.
 */
#include "Source/Core/Public/Controller/BXWebViewController.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Network/BoundedDownload.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Category/BXDateUtil.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"

#include <QJsonDocument>

BXWebViewController::BXWebViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXWebViewController::BXWebViewController(const QString &urlStr, QObject *parent)
    : BXCustomViewController(parent)
    , m_url(urlStr)
{
}

BXWebViewController::~BXWebViewController() = default;

void BXWebViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
    hideNaviBar(false);
    setNarLineLabelColor(QColor(156, 156, 156));
    // A URL given to the constructor is loaded here.
    if (!m_url.isEmpty())
        loadWebViewWithUrlStr(m_url);
}

void BXWebViewController::ensureWebView()
{
    if (m_webView)
        return;
    m_webView = new UIWebView(view());
    m_webView->setObjectName(QStringLiteral("webView"));
    // Each request the engine makes gets its headers from BXWebHosts, including those started by
    // pages.
    m_webView->headersForRequest = BXWebHosts::headersForRequest;
    QPointer<BXWebViewController> self(this);
    connect(m_webView, &UIWebView::didStartLoad, this, [this] { webViewDidStartLoad(); });
    connect(m_webView, &UIWebView::didFinishLoad, this, [this] { webViewDidFinishLoad(); });
    connect(m_webView, &UIWebView::didFailLoad, this, [this] { webViewDidFailLoad(); });
    UI::addSubview(view(), m_webView);
    // Sets the frame at once rather than waiting for the next layout pass.
    viewDidLayoutSubviews();
    // When the screen appeared before the first load, viewWillAppear found no web view, so the
    // handler is registered now.
    if (m_bridgeActive)
        setWebBridge();
}

void BXWebViewController::loadWebViewWithUrlStr(const QString &urlStr)
{
    // The address is stored even when it is refused, so the error view's retry loads it again.
    m_url = urlStr;
    if (urlStr.isEmpty())
        return;
    // An address longer than any page's is bad input: refused before the engine sees it.
    if (!BoundedDownload::addressLengthOk(urlStr)) {
        BXLog(QStringLiteral("web page not opened: address of %1 characters").arg(urlStr.size()));
        removLoadingMessage();
        QPointer<BXWebViewController> self(this);
        Loadinghttperrorview(QString(), webViewFrame(), [self] {
            if (self)
                self->loadWebViewWithUrlStr(self->m_url);
        });
        return;
    }
    const QUrl url(urlStr);
    // Other schemes are only logged; no error view is shown.
    if (!BXWebHosts::isWebScheme(url)) {
        BXLog(QStringLiteral("web page not opened: only http and https addresses"));
        return;
    }
    ensureWebView();
    m_lastURL = url;
    ++m_loads;
    m_webView->loadRequest(url);
}

void BXWebViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    // The flag is set before registering, so a web view made later by ensureWebView registers too.
    m_bridgeActive = true;
    setWebBridge();
}

void BXWebViewController::viewDidDisappear(bool animated)
{
    BXCustomViewController::viewDidDisappear(animated);
    // Messages sent while another screen covers this one are lost.
    m_bridgeActive = false;
    if (m_webView)
        m_webView->removeScriptMessageHandler(QString::fromLatin1(kBridgeName));
}

void BXWebViewController::setWebBridge()
{
    if (!m_webView)
        return;
    QPointer<BXWebViewController> self(this);
    m_webView->addScriptMessageHandler(QString::fromLatin1(kBridgeName), [self](const QJsonValue &body, const QUrl &origin) {
        if (self)
            self->receiveBridgeMessage(body, origin);
    });
}

void BXWebViewController::receiveBridgeMessage(const QJsonValue &body, const QUrl &origin)
{
    if (!m_bridgeActive)
        return;
    BXLog(QStringLiteral("bridge message from %1").arg(origin.host()));
    // Only pages of the own service (its scheme, host and port) may steer the application.
    if (!BXWebHosts::isOwnService(origin)) {
        BXLog(QStringLiteral("bridge message dropped: page is not of the own service"));
        return;
    }
    // The body may be an object or a JSON string. Anything else, or text that is not a JSON
    // object, leaves the message empty and it is dropped.
    QJsonObject message;
    if (body.isObject())
        message = body.toObject();
    else if (body.isString())
        message = QJsonDocument::fromJson(body.toString().toUtf8()).object();
    if (message.isEmpty())
        return;
    // Every non-empty message restarts the gate, passed or not.
    if (BXDateUtil::getTimeNowMsec() < 500)
        return;
    getMethodFromJs(message);
}

void BXWebViewController::getMethodFromJs(const QJsonObject &) {}

void BXWebViewController::webViewDidStartLoad()
{
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
}

void BXWebViewController::webViewDidFinishLoad() { removLoadingMessage(); }

void BXWebViewController::webViewDidFailLoad() { removLoadingMessage(); }

void BXWebViewController::viewDidLayoutSubviews()
{
    BXCustomViewController::viewDidLayoutSubviews();
    if (m_webView)
        UI::setFrame(m_webView, webViewFrame());
}

QRectF BXWebViewController::webViewFrame() const
{
    const QSizeF s = UI::screenSize();
    // Starts at y = 64 and leaves 39/568 of the screen height at the bottom. At height 568 that
    // gives 568 − 64 − 39 = 465; at 812 it gives 812 − 64 − 55.75 = 692.25. The height is clamped
    // at 0.
    return QRectF(0, 64, s.width(), std::max(0.0, s.height() - 64 - 39 * s.height() / 568));
}

QMap<QByteArray, QByteArray> BXWebViewController::headersForURL(const QUrl &url)
{
    // Same answer as BXWebHosts::headersForURL, the rule that the web view's requests follow.
    return BXWebHosts::headersForURL(url);
}
