#include "Platform/UI/UIWebView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIWebEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
bool &started()
{
    static bool s = false;
    return s;
}

// Loads the engine module once: $QUIV_WEBENGINE_MODULE, next to the executable, or the build's copy.
UIWebEngineFactory engineFactory()
{
    static UIWebEngineFactory factory = [] () -> UIWebEngineFactory {
        QStringList candidates;
        if (qEnvironmentVariableIsSet("QUIV_WEBENGINE_MODULE"))
            candidates << qEnvironmentVariable("QUIV_WEBENGINE_MODULE");
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/libQuivWebEngine.so");
#ifdef QUIV_WEBENGINE_MODULE
        candidates << QStringLiteral(QUIV_WEBENGINE_MODULE);
#endif
        for (const QString &path : candidates) {
            if (!QFileInfo::exists(path))
                continue;
            QLibrary lib(path);
            if (auto f = reinterpret_cast<UIWebEngineFactory>(lib.resolve(UI_WEB_ENGINE_FACTORY_NAME)))
                return f;
            BXLog(QStringLiteral("web engine module not usable: %1").arg(lib.errorString()));
        }
        BXLog(QStringLiteral("no web engine module found; web pages stay blank"));
        return nullptr;
    }();
    return factory;
}
}

UIWebView::UIWebView(QWidget *parent)
    : UIView(parent)
{
    setBackgroundColor(Qt::white);
}

UIWebView::~UIWebView() = default;

bool UIWebView::engineStarted() { return started(); }

QWidget *UIWebView::engineView() const { return m_engine ? m_engine->widget() : nullptr; }

bool UIWebView::ensureEngine()
{
    if (m_engine)
        return true;
    // The engine draws through the application's shared GL context, which exists only
    // when the attribute was set before the application object was made.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        BXLog(QStringLiteral("web pages need Qt::AA_ShareOpenGLContexts set before the application starts"));
        return false;
    }
    const UIWebEngineFactory make = engineFactory();
    if (!make)
        return false;
    started() = true;
    m_engine.reset(make(this));
    QWidget *w = m_engine->widget();
    w->setGeometry(rect());
    w->show();
    m_engine->acceptNavigation = [this](const QUrl &url, int type) {
        return !shouldStartLoad || shouldStartLoad(url, type);
    };
    m_engine->loadStarted = [this] {
        m_loading = true;
        emit didStartLoad();
    };
    m_engine->loadFinished = [this](bool ok) {
        m_loading = false;
        if (ok)
            emit didFinishLoad();
        else
            emit didFailLoad(QStringLiteral("load failed"));
    };
    if (!m_handlers.isEmpty())
        installBridge();
    return true;
}

void UIWebView::installBridge()
{
    if (!m_engine)
        return;
    QPointer<UIWebView> self(this);
    m_engine->installMessageBridge([self](const QString &name, const QString &json) {
        if (self)
            self->deliverMessage(name, json);
    });
}

void UIWebView::deliverMessage(const QString &name, const QString &json)
{
    const auto handler = m_handlers.value(name);
    if (!handler)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json.toUtf8() + "]");
    const QJsonValue body = doc.isArray() && !doc.array().isEmpty() ? doc.array().first() : QJsonValue(json);
    handler(body, url());
}

void UIWebView::loadRequest(const QUrl &url, const QMap<QByteArray, QByteArray> &headers)
{
    if (ensureEngine())
        m_engine->load(url, headers);
}

void UIWebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    if (ensureEngine())
        m_engine->setHtml(html, baseUrl);
}

QUrl UIWebView::url() const { return m_engine ? m_engine->url() : QUrl(); }

void UIWebView::reload()
{
    if (m_engine)
        m_engine->reload();
}

void UIWebView::stopLoading()
{
    if (m_engine)
        m_engine->stop();
}

void UIWebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (!m_engine) {
        if (done)
            done(QVariant());
        return;
    }
    m_engine->runJavaScript(script, std::move(done));
}

QVariant UIWebView::evaluateJavaScriptAndWait(const QString &script)
{
    if (!m_engine)
        return {};
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    m_engine->runJavaScript(script, [result, done, guard](const QVariant &v) {
        *result = v;
        *done = true;
        if (guard)
            guard->quit();
    });
    if (!*done) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *result;
}

void UIWebView::addScriptMessageHandler(const QString &name, MessageHandler handler)
{
    m_handlers.insert(name, std::move(handler));
    installBridge();
}

void UIWebView::layoutSubviews()
{
    if (m_engine)
        m_engine->widget()->setGeometry(rect());
}
