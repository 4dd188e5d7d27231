#include "Platform/UI/UIWebView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

// Exported by Qt Gui (declared in its private headers): the context that web pages draw through.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
// One engine kept from a closed web view for the next one: a new page then costs what a page
// costs in a running view, not a new view. Its widget waits, hidden, on the main window, and
// is deleted with it; the engine itself is left to the end of the process.
UIWebEngine *&spareEngine()
{
    static UIWebEngine *spare = nullptr;
    return spare;
}

bool &started()
{
    static bool s = false;
    return s;
}

bool loadableScheme(const QUrl &url)
{
    const QString s = url.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https");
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
            UIWebView::prepareProcessForEngine();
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

void UIWebView::prepareProcessForEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The engine's sandbox cannot start as root; off for this process only, said once.
    if (::geteuid() == 0 && qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("1")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qWarning("Quiv: running as root, so the web engine's sandbox is turned off for this process");
    }
    // Pages draw through a GL context shared with the engine. It is made here, with the first
    // page, rather than by the application at start-up; without GL (or when asked for) the
    // pages are drawn in software.
    bool software = qEnvironmentVariable("QUIV_WEB_RENDERING") == QLatin1String("software")
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
    if (!qt_gl_global_share_context()) {
        // The engine reads the shared context's format even when it draws in software, so
        // there is always one; it is only made real (create) when pages draw through GL.
        auto *context = new QOpenGLContext(qApp);
        if (!software && !context->create()) {
            software = true;
            BXLog(QStringLiteral("no OpenGL for web pages; they are drawn in software"));
        }
        qt_gl_set_global_share_context(context);
        if (!software)
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    if (software)
        qputenv("QT_QUICK_BACKEND", "software");
}

UIWebView::UIWebView(QWidget *parent)
    : UIView(parent)
{
    setBackgroundColor(Qt::white);
}

UIWebView::~UIWebView()
{
    UIWindow *home = UIApplication::firstWindow();
    if (!m_engine || m_failure || !m_engine->widget() || !home)
        return;
    if (spareEngine()) {
        if (spareEngine()->widget())
            return; // one spare is enough
        delete spareEngine(); // its widget went with its window
        spareEngine() = nullptr;
    }
    m_engine->acceptNavigation = {};
    m_engine->requestHeaders = {};
    m_engine->loadStarted = {};
    m_engine->loadFinished = {};
    m_engine->dragBegan = {};
    m_engine->dragEnded = {};
    m_engine->engineFailed = {};
    m_engine->recycle();
    QWidget *w = m_engine->widget();
    w->hide();
    w->setParent(home);
    spareEngine() = m_engine.release();
}

bool UIWebView::engineStarted() { return started(); }

QWidget *UIWebView::engineView() const { return m_engine ? m_engine->widget() : nullptr; }

QString UIWebView::failureMessage() const { return m_failure ? m_failure->text() : QString(); }

void UIWebView::showFailure(const QString &why)
{
    BXLog(QStringLiteral("web page cannot be shown: %1").arg(why));
    if (!m_failure) {
        m_failure = new QLabel(this);
        m_failure->setObjectName(QStringLiteral("webFailureLabel"));
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        m_failure->setStyleSheet(QStringLiteral("color: rgb(122,122,122); background: transparent;"));
    }
    m_failure->setText(QStringLiteral("网页无法显示"));
    m_failure->setGeometry(rect());
    m_failure->show();
    m_failure->raise();
    if (m_engine)
        m_engine->widget()->hide();
}

bool UIWebView::ensureEngine()
{
    if (m_engine)
        return true;
    if (m_failure)
        return false;
    if (spareEngine() && spareEngine()->widget() && spareEngine()->isIdle()) {
        m_engine.reset(spareEngine());
        spareEngine() = nullptr;
        m_engine->widget()->setParent(this);
        // It still shows the previous owner's page: hidden until this view's first page is in.
        m_revealOnFinish = true;
    } else {
        const UIWebEngineFactory make = engineFactory();
        if (!make) {
            showFailure(QStringLiteral("no web engine module"));
            return false;
        }
        started() = true;
        m_engine.reset(make(this));
    }
    if (!m_engine) {
        showFailure(QStringLiteral("the web engine did not start"));
        return false;
    }
    QWidget *w = m_engine->widget();
    w->setGeometry(rect());
    if (!m_revealOnFinish)
        w->show();
    // Only http and https pages load, whoever asks.
    m_engine->acceptNavigation = [this](const QUrl &url, int type) {
        if (!loadableScheme(url)) {
            BXLog(QStringLiteral("web page refused: %1").arg(url.scheme()));
            return false;
        }
        return !shouldStartLoad || shouldStartLoad(url, type);
    };
    m_engine->requestHeaders = [this](const QUrl &url, const QUrl &startedBy) {
        return headersForRequest ? headersForRequest(url, startedBy) : Headers();
    };
    m_engine->loadStarted = [this] {
        m_loading = true;
        emit didStartLoad();
    };
    m_engine->loadFinished = [this](bool ok) {
        m_loading = false;
        if (m_revealOnFinish && m_engine) {
            m_revealOnFinish = false;
            m_engine->widget()->show();
        }
        if (ok)
            emit didFinishLoad();
        else
            emit didFailLoad(QStringLiteral("load failed"));
    };
    m_engine->dragBegan = [this](QPointF p) {
        if (dragBegan)
            dragBegan(p);
    };
    m_engine->dragEnded = [this](QPointF p) {
        if (dragEnded)
            dragEnded(p);
    };
    QPointer<UIWebView> self(this);
    m_engine->engineFailed = [self](const QString &why) {
        // Not from inside the engine's own signal.
        QTimer::singleShot(0, self, [self, why] {
            if (self) {
                self->m_loading = false;
                self->showFailure(why);
                emit self->didFailLoad(why);
            }
        });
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

bool UIWebView::loadRequest(const QUrl &url)
{
    if (!loadableScheme(url) || url.host().isEmpty()) {
        BXLog(QStringLiteral("web page refused: not an http or https address"));
        return false;
    }
    if (!ensureEngine())
        return false;
    m_engine->load(url);
    return true;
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
    m_loading = false;
}

bool UIWebView::canGoBack() const { return m_engine && m_engine->canGoBack(); }
bool UIWebView::canGoForward() const { return m_engine && m_engine->canGoForward(); }

void UIWebView::goBack()
{
    if (m_engine)
        m_engine->goBack();
}

void UIWebView::goForward()
{
    if (m_engine)
        m_engine->goForward();
}

int UIWebView::historyCount() const { return m_engine ? m_engine->historyCount() : 1; }

void UIWebView::goBackSteps(int steps)
{
    if (m_engine)
        m_engine->goBackSteps(steps);
}

QPointF UIWebView::scrollPosition() const { return m_engine ? m_engine->scrollPosition() : QPointF(); }

void UIWebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (!m_engine) {
        if (done)
            done(QVariant());
        return;
    }
    m_engine->runJavaScript(script, std::move(done));
}

QVariant UIWebView::evaluateJavaScriptAndWait(const QString &script, int timeoutMs)
{
    // One wait at a time: a second would nest event loops under the first.
    if (!m_engine || m_waiting)
        return {};
    m_waiting = true;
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
    QPointer<UIWebView> self(this);
    if (!*done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The view may have been closed while the loop ran.
    if (self)
        m_waiting = false;
    return *result;
}

void UIWebView::addScriptMessageHandler(const QString &name, MessageHandler handler)
{
    m_handlers.insert(name, std::move(handler));
    installBridge();
}

void UIWebView::removeScriptMessageHandler(const QString &name) { m_handlers.remove(name); }

void UIWebView::layoutSubviews()
{
    if (m_engine)
        m_engine->widget()->setGeometry(rect());
    if (m_failure)
        m_failure->setGeometry(rect());
}
