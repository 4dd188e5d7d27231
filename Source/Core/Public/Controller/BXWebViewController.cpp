#include "Source/Core/Public/Controller/BXWebViewController.h"

#include "Platform/UI/UIGeometry.h"


BXWebViewController::BXWebViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXWebViewController::~BXWebViewController() = default;

void BXWebViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    // Offline, the load-failed overlay covers the screen; the first layout pass hides it when online.
    if (BXBaseView *overlay = noNetworkView())
        overlay->setDisplayNoInternetView(true);
}

void BXWebViewController::loadURL(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (!m_webView) {
        m_webView = new UIWebView(view());
        m_webView->setObjectName(QStringLiteral("webView"));
        UI::addSubview(view(), m_webView);
        viewDidLayoutSubviews();
    }
    m_lastURL = url;
    ++m_loads;
    m_webView->loadRequest(url);
}

void BXWebViewController::viewDidLayoutSubviews()
{
    BXCustomViewController::viewDidLayoutSubviews();
    if (m_webView) {
        const QRectF b = UI::bounds(view());
        UI::setFrame(m_webView, QRectF(0, 64, b.width(), std::max(0.0, b.height() - 64)));
    }
}
