#pragma once
#include "Platform/UI/UIView.h"

#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QUrl>
#include <functional>
#include <memory>

class UIWebEngine;

// A web page view. The web engine starts only when the first page is loaded into
// it; before that the view is an empty white rectangle.
class UIWebView : public UIView
{
    Q_OBJECT
public:
    explicit UIWebView(QWidget *parent = nullptr);
    ~UIWebView() override;

    void loadRequest(const QUrl &url, const QMap<QByteArray, QByteArray> &headers = {});
    void loadHTMLString(const QString &html, const QUrl &baseUrl = QUrl());
    QUrl url() const;
    bool isLoading() const { return m_loading; }
    void reload();
    void stopLoading();
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // Waits (running the event loop) for the result; an empty result after 5 s or without a page.
    QVariant evaluateJavaScriptAndWait(const QString &script);

    // Asked before every main-frame load; false stops it. Navigation types as on the phone:
    // 0 link clicked, 1 form submitted, 2 back/forward, 3 reload, 4 form resubmitted, 5 other.
    std::function<bool(const QUrl &url, int navigationType)> shouldStartLoad;

    // Page script calls window.webkit.messageHandlers.<name>.postMessage(body);
    // the handler receives the body and the address of the page that sent it.
    using MessageHandler = std::function<void(const QJsonValue &body, const QUrl &origin)>;
    void addScriptMessageHandler(const QString &name, MessageHandler handler);

    // Engine-less check used by tests: has a web engine been made by any web view?
    static bool engineStarted();
    // The engine's widget; null until the first page (or when the engine module is missing).
    QWidget *engineView() const;

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);

protected:
    void layoutSubviews() override;

private:
    bool ensureEngine();
    void installBridge();
    void deliverMessage(const QString &name, const QString &json);
    std::unique_ptr<UIWebEngine> m_engine;
    QHash<QString, MessageHandler> m_handlers;
    bool m_loading = false;
};
