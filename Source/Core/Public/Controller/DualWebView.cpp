/*
 * Wraps one UIWebView child and passes its loads, navigation checks and drags on to an optional
 * delegate. It keeps two addresses: the origin, which is the last address given to loadRequest or
 * else the first page that finished loading, and the current one, which is the last navigation
 * that was allowed. Every call into the engine goes through the QPointer m_web. After tearDown,
 * each operation does nothing or returns an empty or default value. Each constructor sets the
 * frame before setUp, because the engine takes the view's rect as its geometry.
 */
#include "Source/Core/Public/Controller/DualWebView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIGeometry.h"
#include "Source/Core/Public/Controller/BXWebHosts.h"

DualWebView::DualWebView(QWidget *parent)
    : UIView(parent)
{
    // Fills the screen less 64 points of height: an 812-point screen gives a 748-point view.
    const QSizeF s = UI::screenSize();
    UI::setFrame(this, QRectF(0, 0, s.width(), s.height() - 64));
    setUp();
}

DualWebView::DualWebView(const QRectF &frame, bool usingUIWebView, QWidget *parent)
    : UIView(parent)
    , m_usingUIWebView(usingUIWebView)
{
    UI::setFrame(this, frame);
    setUp();
}

DualWebView::~DualWebView() { m_delegate = nullptr; }

QString DualWebView::textSizeScript(int percent)
{
    return QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '%1%'").arg(percent);
}

void DualWebView::setUp()
{
    setBackgroundColor(Qt::transparent);
    m_web = new UIWebView(this);
    m_web->setObjectName(QStringLiteral("realWebView"));
    m_web->setGeometry(rect());
    m_web->headersForRequest = BXWebHosts::headersForRequest;
    // With no delegate every navigation goes ahead. m_current moves only for allowed loads, so a
    // refused link leaves it on the page before.
    m_web->shouldStartLoad = [this](const QUrl &url, int type) {
        const bool ok = !m_delegate || m_delegate->webViewShouldStartLoadWithRequest(this, url, type);
        if (ok)
            m_current = url;
        return ok;
    };
    m_web->dragBegan = [this](QPointF p) {
        m_dragStartY = p.y();
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(this, p.y());
    };
    m_web->dragEnded = [this](QPointF p) {
        if (m_delegate)
            m_delegate->scrollViewDidEndDragging(this, p.y());
    };
    connect(m_web, &UIWebView::didStartLoad, this, [this] {
        if (m_delegate)
            m_delegate->webViewDidStartLoad(this);
    });
    connect(m_web, &UIWebView::didFinishLoad, this, [this] {
        // Each finished load resets the text size to 100%. The origin is taken from the engine
        // only when no loadRequest set it, for example after loadHTMLString.
        m_web->evaluateJavaScript(textSizeScript(100));
        if (!m_origin.isValid())
            m_origin = m_web->url();
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
    });
    connect(m_web, &UIWebView::didFailLoad, this, [this](const QString &error) {
        if (m_delegate)
            m_delegate->webViewDidFailLoadWithError(this, error);
    });
}

QUrl DualWebView::URL() const { return m_web ? m_web->url() : QUrl(); }

void DualWebView::loadRequest(const QUrl &url)
{
    // Both addresses restart here, so reloadFromOrigin comes back to this page after any later
    // navigation. The log drops the query and user info.
    m_origin = url;
    m_current = url;
    BXLog(QStringLiteral("article page %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    if (m_web)
        m_web->loadRequest(url);
}

void DualWebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    if (m_web)
        m_web->loadHTMLString(html, baseUrl);
}

void DualWebView::goBack()
{
    if (m_web)
        m_web->goBack();
}

void DualWebView::goForward()
{
    if (m_web)
        m_web->goForward();
}

void DualWebView::reload()
{
    if (m_web)
        m_web->reload();
}

void DualWebView::reloadFromOrigin()
{
    // Through the engine, never by pasting the address into page script.
    if (m_web && m_origin.isValid())
        m_web->loadRequest(m_origin);
}

void DualWebView::stopLoading()
{
    if (m_web)
        m_web->stopLoading();
}

bool DualWebView::isLoading() const { return m_web && m_web->isLoading(); }
bool DualWebView::canGoBack() const { return m_web && m_web->canGoBack(); }
bool DualWebView::canGoForward() const { return m_web && m_web->canGoForward(); }

void DualWebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> completion)
{
    if (m_web)
        m_web->evaluateJavaScript(script, std::move(completion));
    else if (completion)
        completion(QVariant());
}

QString DualWebView::stringByEvaluatingJavaScriptFromString(const QString &script)
{
    return m_web ? m_web->evaluateJavaScriptAndWait(script).toString() : QString();
}

// Never below 1, since the page on screen counts as one entry.
int DualWebView::countOfHistory() const { return m_web ? std::max(1, m_web->historyCount()) : 1; }

void DualWebView::gobackWithStep(int step)
{
    if (!canGoBack())
        return;
    if (step <= 0) {
        goBack();
        return;
    }
    // Clamped to the entries behind the current page: with 4 entries, a step of 10 goes back 3. A
    // step of 0 or less goes back one.
    m_web->goBackSteps(std::min(step, countOfHistory() - 1));
}

void DualWebView::tearDown()
{
    m_delegate = nullptr;
    if (!m_web)
        return;
    // The callbacks and connections capture this. They are cleared before deleteLater so none of
    // them runs while the deletion is pending. Nulling m_web turns every later call into a no-op.
    m_web->shouldStartLoad = {};
    m_web->dragBegan = {};
    m_web->dragEnded = {};
    m_web->disconnect(this);
    m_web->stopLoading();
    m_web->hide();
    m_web->deleteLater();
    m_web = nullptr;
}

void DualWebView::layoutSubviews()
{
    // Keeps the engine covering the whole view after each resize.
    if (m_web)
        m_web->setGeometry(rect());
}
