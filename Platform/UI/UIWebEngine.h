#pragma once
#include <QByteArray>
#include <QMap>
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
    virtual ~UIWebEngine() = default;
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url, const QMap<QByteArray, QByteArray> &headers) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl url() const = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // Makes window.webkit.messageHandlers.<name>.postMessage(body) reach post(name, body as JSON text).
    virtual void installMessageBridge(std::function<void(const QString &name, const QString &json)> post) = 0;

    // Asked before every main-frame load (navigation types: 0 link, 1 form, 2 back/forward, 3 reload, 5 other).
    std::function<bool(const QUrl &url, int navigationType)> acceptNavigation;
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
};

// The module's one entry point.
extern "C" {
typedef UIWebEngine *(*UIWebEngineFactory)(QWidget *parent);
}
#define UI_WEB_ENGINE_FACTORY_NAME "quivCreateWebEngine"
