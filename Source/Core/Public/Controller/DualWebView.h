#pragma once
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWebView.h"

#include <QPointer>
#include <QUrl>

class DualWebView;

// What the article screen hears of its web view; every operation is optional.
class DualWebViewDelegate
{
public:
    virtual ~DualWebViewDelegate() = default;
    virtual void webViewDidStartLoad(DualWebView *) {}
    virtual void webViewDidFinishLoad(DualWebView *) {}
    virtual void webViewDidFailLoadWithError(DualWebView *, const QString &) {}
    // Navigation types: 0 link, 1 form, 2 back/forward, 3 reload, 4 form again, 5 other.
    virtual bool webViewShouldStartLoadWithRequest(DualWebView *, const QUrl &, int) { return true; }
    // The page's scroll view: a drag began / ended (vertical offset at that moment).
    virtual void scrollViewWillBeginDragging(DualWebView *, double) {}
    virtual void scrollViewDidEndDragging(DualWebView *, double) {}
};

// The article page's web view: one engine on the desktop, behind the interface the
// article screen was written for. Requests to the service's own hosts (the first one,
// later navigations, new-window links and sub-resources alike) carry the web-page header.
class DualWebView : public UIView
{
    Q_OBJECT
public:
    explicit DualWebView(QWidget *parent = nullptr);
    DualWebView(const QRectF &frame, bool usingUIWebView, QWidget *parent = nullptr);
    ~DualWebView() override;

    static QString textSizeScript(int percent = 100);

    bool usingUIWebView() const { return m_usingUIWebView; }
    UIWebView *realWebView() const { return m_web; }
    void setDelegate(DualWebViewDelegate *d) { m_delegate = d; }
    DualWebViewDelegate *delegate() const { return m_delegate; }

    QUrl originRequest() const { return m_origin; }
    QUrl currentRequest() const { return m_current; }
    QUrl URL() const;
    QString title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    bool scalesPageToFit() const { return false; }
    void setScalesPageToFit(bool) {}

    void loadRequest(const QUrl &url);
    void loadHTMLString(const QString &html, const QUrl &baseUrl);
    void goBack();
    void goForward();
    void reload();
    // Reloads the first address through the engine, bypassing its cache.
    void reloadFromOrigin();
    void stopLoading();
    bool isLoading() const;
    bool canGoBack() const;
    bool canGoForward() const;
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> completion = {});
    // Waits for the result (at most 5 s, running the event loop); empty when a wait is already running.
    QString stringByEvaluatingJavaScriptFromString(const QString &script);
    int countOfHistory() const;
    void gobackWithStep(int step);
    // Stops, forgets its delegate and lets the engine go.
    void tearDown();

protected:
    void layoutSubviews() override;

private:
    void setUp();
    QPointer<UIWebView> m_web;
    DualWebViewDelegate *m_delegate = nullptr;
    bool m_usingUIWebView = false;
    QUrl m_origin;
    QUrl m_current;
    QString m_title;
    double m_dragStartY = 0;
};
