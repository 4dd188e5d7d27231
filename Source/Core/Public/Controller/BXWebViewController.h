#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include "Platform/UI/UIWebView.h"
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

// The in-app web page screen. The web engine starts only when a page is first
// loaded, which happens once the screen is on screen. Pages of the service's own
// hosts talk to the screen through the handler "IntentRedirectInterface".
class BXWebViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    static constexpr const char *kBridgeName = "IntentRedirectInterface";

    explicit BXWebViewController(QObject *parent = nullptr);
    // The address is loaded when the view loads.
    explicit BXWebViewController(const QString &urlStr, QObject *parent = nullptr);
    ~BXWebViewController() override;

    // Null until the first page is loaded.
    UIWebView *webView() const { return m_webView; }
    QString url() const { return m_url; }
    // Keeps the text as the address and loads it (http and https only); an empty text loads nothing.
    void loadWebViewWithUrlStr(const QString &urlStr);
    void loadURL(const QUrl &url) { loadWebViewWithUrlStr(url.toString(QUrl::FullyEncoded)); }
    // The request headers a page gets: the API headers and "quiv-app" for the service's own
    // hosts, nothing for any other site.
    static QMap<QByteArray, QByteArray> headersForURL(const QUrl &url);
    QUrl lastRequestedURL() const { return m_lastURL; }
    int loadCount() const { return m_loads; }
    // Whether the bridge listens (from each appearance to the next disappearance).
    bool bridgeActive() const { return m_bridgeActive; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Each accepted bridge message (an object with at least one key, 500 ms after the previous one).
    virtual void getMethodFromJs(const QJsonObject &message);
    virtual void webViewDidStartLoad();
    virtual void webViewDidFinishLoad();
    virtual void webViewDidFailLoad();
    // Where the web view sits in the screen's view.
    virtual QRectF webViewFrame() const;
    void setWebBridge();
    void receiveBridgeMessage(const QJsonValue &body, const QUrl &origin);

private:
    void ensureWebView();
    QPointer<UIWebView> m_webView;
    QString m_url;
    QUrl m_lastURL;
    int m_loads = 0;
    bool m_bridgeActive = false;
};
