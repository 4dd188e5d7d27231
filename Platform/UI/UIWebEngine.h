#pragma once
#include <QByteArray>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

// The web engine behind UIWebView. It lives in a module of its own that is loaded
// with the first web page, so the application starts without the engine's libraries.
class UIWebEngine
{
public:
    using Headers = QMap<QByteArray, QByteArray>;
    virtual ~UIWebEngine() = default;
    virtual QWidget *widget() = 0;
    // Headers are not passed here: each main-frame navigation asks requestHeaders for its own.
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl url() const = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // Makes window.webkit.messageHandlers.<name>.postMessage(body) reach post(name, body as JSON text).
    virtual void installMessageBridge(std::function<void(const QString &name, const QString &json)> post) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Entries of the session history (the current one included).
    virtual int historyCount() const = 0;
    // Goes `steps` entries back (capped by the history).
    virtual void goBackSteps(int steps) = 0;
    virtual QPointF scrollPosition() const = 0;
    // Makes the engine ready for another web view: loading stopped, bridge cut; the next
    // owner's first page clears the history.
    virtual void recycle() = 0;
    virtual bool isIdle() const = 0;

    // Asked before every main-frame load (navigation types: 0 link, 1 form, 2 back/forward, 3 reload, 5 other).
    std::function<bool(const QUrl &url, int navigationType)> acceptNavigation;
    // Asked for each main-frame navigation (never for redirects, frames or sub-resources, whose
    // headers the engine could not take back when a redirect leaves the host). `startedBy` is
    // empty for a load the application itself started (load, reload, back/forward), otherwise
    // the address of the document that started it. The answer is added to the request.
    std::function<Headers(const QUrl &url, const QUrl &startedBy)> requestHeaders;
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    // A scroll by the user began / ended (scroll position at that moment): a mouse drag (scroll
    // bar included), or a run of wheel, touchpad or scrolling-key input.
    std::function<void(QPointF)> dragBegan;
    std::function<void(QPointF)> dragEnded;
    // The page's renderer ended (crash, or it could not start).
    std::function<void(const QString &why)> engineFailed;
};

// The module's one entry point.
extern "C" {
typedef UIWebEngine *(*UIWebEngineFactory)(QWidget *parent);
}
#define UI_WEB_ENGINE_FACTORY_NAME "quivCreateWebEngine"
// Optional: starts the engine itself (its profile) before the first view is made.
#define UI_WEB_ENGINE_PREPARE_NAME "quivPrepareWebEngine"
