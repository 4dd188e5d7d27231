#pragma once
#include "Platform/UI/UIView.h"

#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class UIWebEngine;
class QLabel;

// A web page view. The web engine starts only when the first page is loaded into
// it; before that the view is an empty white rectangle. Only http and https
// addresses are loaded, by the owner or by the page.
class UIWebView : public UIView
{
    Q_OBJECT
public:
    using Headers = QMap<QByteArray, QByteArray>;
    explicit UIWebView(QWidget *parent = nullptr);
    ~UIWebView() override;

    // False (and nothing loads) for an address that is not http or https, or without an engine.
    bool loadRequest(const QUrl &url);
    void loadHTMLString(const QString &html, const QUrl &baseUrl = QUrl());
    QUrl url() const;
    bool isLoading() const { return m_loading; }
    // A kept engine, hidden until this view's first page is in.
    bool pageHiddenUntilLoaded() const { return m_revealOnFinish; }
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    int historyCount() const;
    void goBackSteps(int steps);
    QPointF scrollPosition() const;
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // Waits (running the event loop) for the result; an empty result after `timeoutMs`, without a
    // page, or when called while another wait is running.
    QVariant evaluateJavaScriptAndWait(const QString &script, int timeoutMs = 5000);

    // Asked before every main-frame load that is http or https (others never load); false stops it.
    // Navigation types as on the phone: 0 link clicked, 1 form submitted, 2 back/forward, 3 reload,
    // 4 form resubmitted, 5 other.
    std::function<bool(const QUrl &url, int navigationType)> shouldStartLoad;
    // Headers for each main-frame navigation: `startedBy` is empty when the application started
    // it (a load, reload, back or forward), otherwise the address of the document that did.
    // Redirects, frames and sub-resources never get any.
    std::function<Headers(const QUrl &url, const QUrl &startedBy)> headersForRequest;
    // A scroll by the user began / ended, with the scroll position at that moment: a mouse drag
    // (the scroll bar included), or a run of wheel, touchpad or scrolling-key input.
    std::function<void(QPointF)> dragBegan;
    std::function<void(QPointF)> dragEnded;

    // Page script calls window.webkit.messageHandlers.<name>.postMessage(body);
    // the handler receives the body and the address of the page that sent it.
    using MessageHandler = std::function<void(const QJsonValue &body, const QUrl &origin)>;
    void addScriptMessageHandler(const QString &name, MessageHandler handler);
    void removeScriptMessageHandler(const QString &name);

    // Engine-less check used by tests: has a web engine been made by any web view?
    static bool engineStarted();
    // The engine's widget; null until the first page (or when the engine cannot start).
    QWidget *engineView() const;
    // The message shown in place of the page when the engine cannot start, or (until the next
    // page starts) when the page could not be loaded; empty otherwise.
    QString failureMessage() const;

    // As root, the engine's sandbox switched off for this process (said once), and the page
    // renderer kept at its priority while hidden; done with the first page, with the GL context
    // the pages draw through.
    static void prepareProcessForEngine();
    // Called before the application object exists: what the engine needs set that early,
    // without making a GL context at start.
    static void prepareApplication();

signals:
    void didStartLoad();
    // The engine started for this view is up, and the page that waited for it is asked for now.
    void engineReady();
    void didFinishLoad();
    void didFailLoad(const QString &error);

protected:
    void layoutSubviews() override;

private:
    // True once this view has its engine; otherwise the engine may be coming (m_engineComing).
    bool ensureEngine();
    void wireEngine();
    void whenEngineReady(std::function<void()> work);
    void installBridge();
    void showFailure(const QString &why);
    void showInPlace(QPointer<QLabel> &label, const QString &name, const QString &text);
    void clearPageFailure();
    void deliverMessage(const QString &name, const QString &json);
    std::unique_ptr<UIWebEngine> m_engine;
    QHash<QString, MessageHandler> m_handlers;
    QPointer<QLabel> m_failure;
    QPointer<QLabel> m_pageFailure;
    // Where the engine was when its last load started, and whether a page of this view came in.
    QUrl m_addressAtStart;
    bool m_pageIn = false;
    bool m_loading = false;
    bool m_waiting = false;
    bool m_revealOnFinish = false;
    bool m_engineComing = false;
    // didStartLoad was emitted for a page asked for before the engine came.
    bool m_announced = false;
    std::function<void()> m_pending;
};
