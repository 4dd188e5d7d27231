#pragma once
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include "Platform/UI/UIWebView.h"
#include <QUrl>



// The in-app web page screen. The web engine starts only when a page is first
// loaded, which happens once the screen is on screen.
class BXWebViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXWebViewController(QObject *parent = nullptr);
    ~BXWebViewController() override;

    // Null until the first page is loaded.
    UIWebView *webView() const { return m_webView; }
    void loadURL(const QUrl &url);
    // The request headers a page gets: the API headers and "quiv-app" for the service's own
    // host (the host of the base address), nothing for any other site.
    static QMap<QByteArray, QByteArray> headersForURL(const QUrl &url);
    QUrl lastRequestedURL() const { return m_lastURL; }
    int loadCount() const { return m_loads; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<UIWebView> m_webView;
    QUrl m_lastURL;
    int m_loads = 0;
};
