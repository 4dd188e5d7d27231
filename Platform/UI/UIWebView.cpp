#include "Platform/UI/UIWebView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <utility>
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

// Pages drawn without GL, when asked for.
bool softwarePages()
{
    return qEnvironmentVariable("QUIV_WEB_RENDERING") == QLatin1String("software")
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
}

bool loadableScheme(const QUrl &url)
{
    const QString s = url.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// The engine is started once per process, behind the loading cover of the screen that asked:
// a worker thread makes the GL context and maps the module's libraries; then the engine's own
// start (its profile, which must run on the UI thread and cannot be split), then each waiting
// view's engine and its page, each step in a turn of its own so that the window paints between.
class EngineStarter : public QObject
{
public:
    enum State { Idle, Starting, Ready, Failed };
    static EngineStarter &shared()
    {
        static auto *starter = new EngineStarter(qApp);
        return *starter;
    }
    State state = Idle;
    UIWebEngineFactory factory = nullptr;

    // `then` runs (from the event loop) once the engine can be made, or has failed.
    void start(QObject *owner, std::function<void()> then)
    {
        m_waiting.append({QPointer<QObject>(owner), std::move(then)});
        if (state != Idle)
            return;
        state = Starting;
        const QString path = modulePath();
        if (path.isEmpty()) {
            BXLog(QStringLiteral("no web engine module found; web pages stay blank"));
            step("no module", [this] { finish(false); });
            return;
        }
        UIWebView::prepareProcessForEngine();
        // The engine reads the shared context's format even when it draws in software, so there
        // is always one, set before the engine's libraries are loaded; made real (create) only for GL.
        m_software = softwarePages();
        QOpenGLContext *context = qt_gl_global_share_context();
        if (!context) {
            context = new QOpenGLContext(qApp);
            qt_gl_set_global_share_context(context);
        }
        const bool makeContext = !context->isValid() && !m_software;
        // One set up before the application had no screen to take.
        if (!context->screen())
            context->setScreen(QGuiApplication::primaryScreen());
        m_library.setFileName(path);
        // Never unmapped: the engine's threads and caches live until the process ends.
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        QThread *worker = QThread::create([this, context, makeContext] {
            QElapsedTimer t;
            t.start();
            if (makeContext && !context->create())
                m_glFailed = true;
            trace("GL context (worker thread)", t);
            t.start();
            m_library.load();
            trace("libraries (worker thread)", t);
        });
        m_worker = worker;
        connect(worker, &QThread::finished, this, [this, worker] {
            worker->deleteLater();
            step("profile", [this] { startEngine(); });
        });
        worker->start();
    }

    static bool tracing() { return qEnvironmentVariableIsSet("QUIV_WEB_TRACE"); }
    static void trace(const char *name, const QElapsedTimer &t)
    {
        if (tracing())
            std::fprintf(stderr, "web engine step %s %.1f ms\n", name, t.nsecsElapsed() / 1e6);
    }
    // Runs `work` in a later turn of the event loop. A timer rather than a posted call: posted
    // calls go before the window's pending repaint, a due timer after it.
    static void later(QObject *context, std::function<void()> work)
    {
        QTimer::singleShot(1, Qt::PreciseTimer, context, std::move(work));
    }

    // A process that ends while the worker runs waits for it: it uses this object's library.
    ~EngineStarter() override
    {
        if (m_worker) {
            m_worker->wait();
            delete m_worker.data();
        }
    }

private:
    using QObject::QObject;
    // With $QUIV_WEB_TRACE each step says how long it held the UI thread.
    void step(const char *name, std::function<void()> work)
    {
        later(this, [name, work = std::move(work)] {
            QElapsedTimer t;
            t.start();
            work();
            trace(name, t);
        });
    }
    static QString modulePath()
    {
        QStringList candidates;
        if (qEnvironmentVariableIsSet("QUIV_WEBENGINE_MODULE"))
            candidates << qEnvironmentVariable("QUIV_WEBENGINE_MODULE");
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/libQuivWebEngine.so");
        // A program of the build tree (the app, a test, a bench): the build's copy, found from
        // the build folder, the nearest one above the program that holds CMakeCache.txt.
        QDir dir(QCoreApplication::applicationDirPath());
        while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
        }
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            candidates << dir.filePath(QStringLiteral("Platform/libQuivWebEngine.so"));
        for (const QString &path : candidates)
            if (QFileInfo::exists(path))
                return path;
        return {};
    }
    // Pages draw through the GL context shared with the engine, made with the first page rather
    // than at start-up; without GL (or when asked for) they are drawn in software.
    void startEngine()
    {
        if (m_glFailed) {
            m_software = true;
            BXLog(QStringLiteral("no OpenGL for web pages; they are drawn in software"));
        }
        if (m_software)
            qputenv("QT_QUICK_BACKEND", "software");
        else if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // Qt warns: too late, but it works
        factory = reinterpret_cast<UIWebEngineFactory>(m_library.resolve(UI_WEB_ENGINE_FACTORY_NAME));
        if (!factory) {
            BXLog(QStringLiteral("web engine module not usable: %1").arg(m_library.errorString()));
            finish(false);
            return;
        }
        if (auto prepare = reinterpret_cast<void (*)()>(m_library.resolve(UI_WEB_ENGINE_PREPARE_NAME)))
            prepare();
        finish(true);
    }
    void finish(bool ok)
    {
        state = ok ? Ready : Failed;
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &w : waiting)
            if (w.first)
                later(w.first.data(), w.second);
    }
    QLibrary m_library;
    QPointer<QThread> m_worker;
    bool m_software = false;
    std::atomic<bool> m_glFailed = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_waiting;
};
}

// The attribute the engine needs goes before the application object (Qt warns of it later).
// Qt then makes the shared context itself, at start, unless one is set: an empty one is set
// here, made real with the first page.
void UIWebView::prepareApplication()
{
    if (softwarePages() || QCoreApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qt_gl_global_share_context())
        qt_gl_set_global_share_context(new QOpenGLContext);
}

// The engine's sandbox cannot start as root; off for this process only, said once. The page
// renderer keeps its priority while hidden.
void UIWebView::prepareProcessForEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (::geteuid() == 0 && qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("1")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qWarning("Quiv: running as root, so the web engine's sandbox is turned off for this process");
    }
    // The one page renderer is hidden only while it loads the next article behind the screen's
    // loading cover (or waits, idle, for it): the engine would lower its priority as for a
    // background tab (nice 5), and on a busy machine the page the user waits for comes later.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-renderer-backgrounding")) {
        flags += flags.isEmpty() ? "" : " ";
        flags += "--disable-renderer-backgrounding";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

UIWebView::UIWebView(QWidget *parent)
    : UIView(parent)
{
    setBackgroundColor(Qt::white);
}

UIWebView::~UIWebView()
{
    UIWindow *home = UIApplication::firstWindow();
    QWidget *w = m_engine ? m_engine->widget() : nullptr;
    // The page's menu goes with the page, also when its engine is kept for the next one.
    UIKeyCommands::closePopupsOf(w);
    // A kept engine still waiting on the window for this view's first page is ours to free.
    auto dropParked = [this, w] {
        if (w && w->parentWidget() != this)
            delete w;
    };
    if (!w || m_failure || !home) {
        dropParked();
        return;
    }
    if (spareEngine()) {
        if (spareEngine()->widget()) {
            dropParked();
            return; // one spare is enough
        }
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
    w->hide();
    w->setParent(home);
    spareEngine() = m_engine.release();
}

bool UIWebView::engineStarted() { return started(); }

QWidget *UIWebView::engineView() const { return m_engine ? m_engine->widget() : nullptr; }

QString UIWebView::failureMessage() const
{
    if (m_failure)
        return m_failure->text();
    return m_pageFailure ? m_pageFailure->text() : QString();
}

// A text in place of the page, the engine's view hidden under it.
void UIWebView::showInPlace(QPointer<QLabel> &label, const QString &name, const QString &text)
{
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: rgb(122,122,122); background: transparent;"));
    }
    label->setText(text);
    label->setGeometry(rect());
    label->show();
    label->raise();
    if (m_engine)
        m_engine->widget()->hide();
}

void UIWebView::showFailure(const QString &why)
{
    BXLog(QStringLiteral("web page cannot be shown: %1").arg(why));
    showInPlace(m_failure, QStringLiteral("webFailureLabel"), QStringLiteral("网页无法显示"));
}

// The next page takes the place of a page that did not load.
void UIWebView::clearPageFailure()
{
    if (!m_pageFailure)
        return;
    delete m_pageFailure.data();
    if (m_engine && !m_revealOnFinish && !m_failure)
        m_engine->widget()->show();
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
        // It still shows the previous owner's page: hidden until this view's first page is in,
        // and left where it waits until then. This view may not be on the window yet, and a
        // move off the window makes the engine build its drawing surface again.
        m_revealOnFinish = true;
        wireEngine();
        return true;
    }
    EngineStarter &starter = EngineStarter::shared();
    switch (starter.state) {
    case EngineStarter::Ready: {
        started() = true;
        QElapsedTimer t;
        t.start();
        m_engine.reset(starter.factory(this));
        EngineStarter::trace("view", t);
        if (!m_engine) {
            showFailure(QStringLiteral("the web engine did not start"));
            return false;
        }
        t.start();
        wireEngine();
        EngineStarter::trace("interceptor and channel", t);
        return true;
    }
    case EngineStarter::Failed:
        showFailure(QStringLiteral("no web engine module"));
        return false;
    default:
        break;
    }
    // Not yet: the engine is started behind the owner's loading cover, and what waits is done then.
    if (!m_engineComing) {
        m_engineComing = true;
        started() = true;
        QPointer<UIWebView> self(this);
        starter.start(this, [self] {
            if (!self)
                return;
            self->m_engineComing = false;
            if (!self->ensureEngine()) {
                self->m_pending = {};
                if (std::exchange(self->m_announced, false)) {
                    self->m_loading = false;
                    emit self->didFailLoad(QStringLiteral("no web engine"));
                }
                return;
            }
            // The page in a turn of its own, after the view's.
            EngineStarter::later(self, [self] {
                if (!self)
                    return;
                if (auto pending = std::exchange(self->m_pending, {})) {
                    emit self->engineReady();
                    QElapsedTimer t;
                    t.start();
                    pending();
                    EngineStarter::trace("load", t);
                }
            });
        });
    }
    return false;
}

// Keeps what is asked of a view whose engine is still being started (the last page asked
// for), and tells the owner at once that the page is loading.
void UIWebView::whenEngineReady(std::function<void()> work)
{
    m_pending = std::move(work);
    if (!m_announced) {
        m_announced = true;
        m_loading = true;
        emit didStartLoad();
    }
}

void UIWebView::wireEngine()
{
    QWidget *w = m_engine->widget();
    w->setGeometry(rect());
    if (!m_revealOnFinish)
        w->show();
    // Only http and https pages load, whoever asks.
    m_engine->acceptNavigation = [this](const QUrl &url, int type) {
        bool ok = loadableScheme(url);
        if (!ok)
            BXLog(QStringLiteral("web page refused: %1").arg(url.scheme()));
        else if (shouldStartLoad)
            ok = shouldStartLoad(url, type);

        if (!ok && std::exchange(m_announced, false)) {
            // The load already said to have started never will: it ends here.
            m_loading = false;
            QPointer<UIWebView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    emit self->didFailLoad(QStringLiteral("refused"));
            });
        }
        return ok;
    };
    m_engine->requestHeaders = [this](const QUrl &url, const QUrl &startedBy) {
        return headersForRequest ? headersForRequest(url, startedBy) : Headers();
    };
    m_engine->loadStarted = [this] {
        m_loading = true;
        m_addressAtStart = m_engine->url();
        // Said already when the page was asked for, before the engine was there.
        if (std::exchange(m_announced, false))
            return;
        emit didStartLoad();
    };
    m_engine->loadFinished = [this](bool ok) {
        m_loading = false;
        if (m_revealOnFinish && m_engine) {
            m_revealOnFinish = false;
            QWidget *w = m_engine->widget();
            if (w->parentWidget() != this)
                w->setParent(this);
            w->setGeometry(rect());
            w->show();
        }
        if (ok) {
            m_pageIn = true;
            clearPageFailure();
            emit didFinishLoad();
            return;
        }
        // A page that could not be reached (the engine shows its own page for it, at its address)
        // says so in the app's words. A load that ends where it started (a link of a scheme the
        // engine hands elsewhere, a stop) leaves the page shown as it is.
        if (!m_pageIn || m_engine->url() != m_addressAtStart)
            showInPlace(m_pageFailure, QStringLiteral("webPageFailureLabel"), QStringLiteral("网络异常，加载失败"));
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
    if (ensureEngine()) {
        m_pending = {};
        // A reused engine is hidden until this view's first page is in: the owner hears at once
        // that the page is loading, as with an engine still coming, so that what it shows
        // meanwhile (a loading cover) goes into the same frame as the rest of the screen.
        if (m_revealOnFinish && !m_announced) {
            m_announced = true;
            m_loading = true;
            emit didStartLoad();
        }
        m_engine->load(url);
        return true;
    }
    if (!m_engineComing)
        return false;
    whenEngineReady([this, url] { m_engine->load(url); });
    return true;
}

void UIWebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    if (ensureEngine()) {
        m_pending = {};
        m_engine->setHtml(html, baseUrl);
    } else if (m_engineComing)
        whenEngineReady([this, html, baseUrl] { m_engine->setHtml(html, baseUrl); });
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
    m_pending = {};
    m_announced = false;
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
    for (QLabel *label : {m_failure.data(), m_pageFailure.data()})
        if (label)
            label->setGeometry(rect());
}
