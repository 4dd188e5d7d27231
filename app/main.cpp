#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/ExceptionHandler/NdUncaughtExceptionHandler.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/DeviceFacts.h"
#include "Platform/Services/SingleInstance.h"
#include "Platform/UI/UIDisplay.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITranslations.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebView.h"
#include "Source/Views/PublicController/JumpHelper.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/mman.h>
#include <stdexcept>

namespace {
void fail(const QString &text)
{
    std::fprintf(stderr, "Quiv: %s\n", text.toLocal8Bit().constData());
}

// A push payload from a regular file: a JSON object, at most 1 MiB (never more is read,
// whatever the size the file claims). Anything else (a pipe no one may ever write, a device)
// is refused without waiting on it: opened without blocking, then checked.
bool readPayload(const QString &path, QJsonObject *out)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        fail(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(QStringLiteral("%1 is not a regular file: a push payload is read from a file").arg(path));
        return false;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    QByteArray bytes;
    while (bytes.size() <= SingleInstance::kMaxMessageBytes) {
        const QByteArray chunk = f.read(SingleInstance::kMaxMessageBytes + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > SingleInstance::kMaxMessageBytes) {
        fail(QStringLiteral("%1 is too large for a push payload").arg(path));
        return false;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        fail(QStringLiteral("%1 is not a JSON object").arg(path));
        return false;
    }
    *out = doc.object();
    return true;
}

// Tests only: QUIV_TEST_FAULT=<point> throws there, to show the crash hook covers it.
void faultPoint(const char *point)
{
    static const QByteArray wanted = qgetenv("QUIV_TEST_FAULT");
    if (!wanted.isEmpty() && wanted == point)
        throw std::runtime_error(std::string("test fault at ") + point);
}

// A start that ends before the application runs still lets the crash hook's
// reading of the previous report finish (it is logged, not lost).
int endEarly(int code)
{
    QThreadPool::globalInstance()->waitForDone(2000);
    QCoreApplication::sendPostedEvents();
    return code;
}

bool traceOn = false;

// With --startup-trace: the screen on top once a handed-over message is handled.
void traceTopScreen()
{
    if (!traceOn)
        return;
    QTimer::singleShot(0, qApp, [] {
        UINavigationController *nav = nullptr;
        if (BXTabBarController *tabs = AppDelegate::shared()->tabBarController())
            nav = qobject_cast<UINavigationController *>(tabs->selectedViewController());
        UIViewController *top = nav ? nav->topViewController() : nullptr;
        std::printf("top screen: %s%s\n", top ? top->metaObject()->className() : "none",
                    top && top->view() && UI::isVisibleInTree(top->view()) ? " (on screen)" : "");
        std::fflush(stdout);
    });
}

const QString kNotOpened = QStringLiteral("not an address Quiv opens");

QString notOpened(const QString &url)
{
    return kNotOpened + QStringLiteral(": ") + url;
}

// A message handed over by a later start; what cannot be done goes back to that start's terminal.
void handleMessage(SingleInstance *instance, const QJsonObject &message)
{
    AppDelegate *d = AppDelegate::shared();
    if (message.contains(QStringLiteral("url"))) {
        // The text itself: ids longer than a port are read from it, not from a parsed URL.
        const QString url = message.value(QStringLiteral("url")).toString();
        // The reason only: the sender adds its own address (an answer line of any address's length
        // would not fit the hand-over's short answer).
        if (!d->openURLFromSource(url))
            instance->refuse(kNotOpened);
    }
    if (message.value(QStringLiteral("push")).isObject())
        d->didReceiveRemoteNotification(message.value(QStringLiteral("push")).toObject().toVariantMap(),
                                        d->applicationState());
    if (UIWindow *w = d->window()) {
        w->raise();
        w->activateWindow();
    }
    traceTopScreen();
}

// The running Quiv answered: the status of this start, after saying in one line what it took
// (this start's own options, a screen size or a trace, are a new start's only) or what it refused.
int handedOver(const QString &refusal, const QJsonObject &message)
{
    if (refusal.isEmpty()) {
        const QString what = message.contains(QStringLiteral("url"))
                                 ? message.value(QStringLiteral("url")).toString()
                                 : message.contains(QStringLiteral("push")) ? QStringLiteral("the push message")
                                                                            : QStringLiteral("nothing to open");
        std::printf("Quiv: handed over to the Quiv already running on the data folder %s (%s); it is brought to "
                    "the front\n",
                    AppPaths::home().toLocal8Bit().constData(), what.toLocal8Bit().constData());
        std::fflush(stdout);
        return 0;
    }
    fail(message.contains(QStringLiteral("url")) ? refusal + QStringLiteral(": ") + message.value(QStringLiteral("url")).toString()
                                                 : refusal);
    return 2;
}

// Hands the message to a Quiv running on this data folder: this start's exit status (0 taken,
// 2 refused or not answered), or -1 when none runs there and this start goes on.
int handOver(const QJsonObject &message)
{
    QString refusal;
    bool unanswered = false;
    if (SingleInstance::sendToRunning(message, 2000, &refusal, &unanswered))
        return handedOver(refusal, message);
    if (unanswered) {
        fail(QStringLiteral("the Quiv running on the data folder %1 did not answer; nothing was handed over")
                 .arg(AppPaths::home()));
        return 2;
    }
    return -1;
}
}

static QElapsedTimer g_clock; // from the start of main, for --startup-trace

// Start-up's short-lived pictures and documents are gone: hands their pages back to the
// system, and unmaps the pages of the font files that drawing the first screens faulted in.
// Those stay in the page cache (shared, re-read on demand); Qt keeps the glyphs it drew, and
// each fault maps 64 KiB around one glyph's outline, so a page of Chinese text otherwise
// keeps megabytes of a CJK collection mapped.
static void trimAfterStartUp()
{
    const double before = traceOn ? ProcessStats::residentMegabytes() : 0;
    ::malloc_trim(0);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // "start-end perms offset dev inode path": read-only private mappings of font files only.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "r--p")
            continue;
        const QByteArray path = f.mid(5).join(' ');
        if (!path.endsWith(".ttc") && !path.endsWith(".ttf") && !path.endsWith(".otf"))
            continue;
        const QList<QByteArray> range = f[0].split('-');
        bool ok1 = false, ok2 = false;
        const quintptr start = range.value(0).toULongLong(&ok1, 16), end = range.value(1).toULongLong(&ok2, 16);
        if (ok1 && ok2 && end > start)
            ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
    }
    if (traceOn) {
        std::printf("%8.1f ms  trimmed: resident %.1f MB -> %.1f MB\n", double(g_clock.nsecsElapsed()) / 1e6, before,
                    ProcessStats::residentMegabytes());
        std::fflush(stdout);
    }
}

// Runs `done` once the event loop has slept `quietMs` at a stretch (the feed's rows are laid
// out, its animations have ended, no answer is being handled), or after `latestMs` at the latest.
static void whenQuiet(int quietMs, int latestMs, std::function<void()> done)
{
    struct Watch : QObject {
        QElapsedTimer sinceBlock, sinceStart;
        QTimer probe; // wakes the loop now and then, so that a quiet stretch is seen
        std::function<void()> done;
        int quietMs = 0, latestMs = 0;
        void blocking()
        {
            // The time since the last wait is one sleep plus one pass's work: a quiet stretch.
            const bool quiet = sinceBlock.elapsed() >= quietMs;
            sinceBlock.restart();
            if (!quiet && sinceStart.elapsed() < latestMs)
                return;
            QAbstractEventDispatcher::instance()->disconnect(this);
            probe.stop();
            QTimer::singleShot(0, qApp, done);
            deleteLater();
        }
    };
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    auto *w = new Watch;
    w->setParent(qApp);
    w->done = std::move(done);
    w->quietMs = quietMs;
    w->latestMs = latestMs;
    w->sinceBlock.start();
    w->sinceStart.start();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, w, [w] { w->blocking(); });
    w->probe.setInterval(quietMs + quietMs / 2);
    w->probe.start();
}

// The launch animation's 1.1 s are idle time: once it is on screen, the network
// stack is set up and a connection to the version host opened, so a cold start's
// launch document does not wait for them.
static void warmUpNetwork()
{
    QNetworkAccessManager *nam = HttpClient::shared()->networkAccessManager();
    const QUrl host(BXApiHelper::versionHost());
    if (!nam || !host.isValid() || host.host().isEmpty())
        return;
    if (host.scheme() == QLatin1String("https"))
        nam->connectToHostEncrypted(host.host(), quint16(host.port(443)));
    else if (host.scheme() == QLatin1String("http"))
        nam->connectToHost(host.host(), quint16(host.port(80)));
}

// When the window first paints (the launch animation on screen): prints it with
// --startup-trace, then warms up the network.
static void installFirstFrameHook(QApplication *app, const QElapsedTimer &clock, bool trace)
{
    struct FirstPaint : QObject {
        QElapsedTimer clock;
        bool trace = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && qobject_cast<UIWindow *>(o)) {
                if (trace) {
                    std::printf("%8.1f ms  first frame\n", double(clock.nsecsElapsed()) / 1e6);
                    std::fflush(stdout);
                }
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, qApp, &warmUpNetwork);
                deleteLater();
            }
            return false;
        }
    };
    auto *f = new FirstPaint;
    f->clock = clock;
    f->trace = trace;
    app->installEventFilter(f);
}

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    g_clock = clock;
    // Each thread that allocates would get an arena of its own (up to eight per core), and
    // what the network and picture workers free stays in them; two are enough for a UI.
    ::mallopt(M_ARENA_MAX, 2);
    // First of all: whatever goes wrong from here on leaves a crash report.
    NdUncaughtExceptionHandler::setDefaultHandler();
    const qint64 mainEpochMs = QDateTime::currentMSecsSinceEpoch();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Collect web articles into your own magazines."));
    const QCommandLineOption helpOpt = parser.addHelpOption();
    const QCommandLineOption versionOpt = parser.addVersionOption();
    const QCommandLineOption hostOpt(QStringLiteral("version-host"), QStringLiteral("Address of the launch document's host."),
                                     QStringLiteral("URL"));
    const QCommandLineOption screenOpt(QStringLiteral("screen"), QStringLiteral("Screen size in points: 320x480, 320x568, 375x667 or 414x736."),
                                       QStringLiteral("WxH"));
    const QCommandLineOption traceOpt(QStringLiteral("startup-trace"), QStringLiteral("Print the time of each start-up stage."));
    const QCommandLineOption pushOpt(QStringLiteral("push"), QStringLiteral("Deliver a push payload (a JSON file)."),
                                     QStringLiteral("FILE"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save the window once the tabs are up, then quit."),
                               QStringLiteral("PATH"));
    shotOpt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({hostOpt, screenOpt, traceOpt, pushOpt, shotOpt});
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("An address to open, e.g. quiv://article:3016 or quiv://magazine:500"));
    // Qt's own options (-platform ...) are known only once the application object has taken them out.
    faultPoint("options");
    const bool parsedEarly = parser.parse(arguments);
    auto helpOrVersion = [&](QCoreApplication &a) {
        if (parser.isSet(helpOpt) || parser.isSet(versionOpt))
            parser.process(a); // prints and exits
    };
    QJsonObject message;
    auto buildMessage = [&]() -> bool {
        if (!parser.positionalArguments().isEmpty())
            message.insert(QStringLiteral("url"), parser.positionalArguments().first());
        if (parser.isSet(pushOpt)) {
            QJsonObject payload;
            if (!readPayload(parser.value(pushOpt), &payload))
                return false;
            message.insert(QStringLiteral("push"), payload);
        }
        return true;
    };
    if (parsedEarly) {
        if (parser.isSet(helpOpt) || parser.isSet(versionOpt)) {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Quiv"));
            QCoreApplication::setApplicationVersion(QStringLiteral(QUIV_SHORT_VERSION));
            helpOrVersion(core);
            return endEarly(0);
        }
        if (!buildMessage())
            return endEarly(2);
        // A second start hands its message to the running Quiv before it needs a display.
        faultPoint("handover");
        if (!parser.isSet(shotOpt)) {
            const int status = handOver(message);
            if (status >= 0)
                return endEarly(status);
        }
    }

    // The web engine's attribute, but no GL context: the first web page makes the one the
    // engine needs (UIWebView starts the engine then, on a worker and in steps).
    QList<std::pair<const char *, qint64>> marks; // printed with --startup-trace
    marks.append({"options read", clock.nsecsElapsed()});
    // Without a display Qt's platform would abort: said in one line, with status 2.
    const QString noDisplay = QStringLiteral("no display to show the window on (set DISPLAY or WAYLAND_DISPLAY, or run it in a desktop session)");
    if (UIDisplay::missing(arguments)) {
        fail(noDisplay);
        return endEarly(2);
    }
    UIWebView::prepareApplication();
    std::optional<UIDisplay::Guard> opening(std::in_place, QStringLiteral("Quiv: ") + noDisplay);
    QApplication app(argc, argv);
    opening.reset();
    marks.append({"application object", clock.nsecsElapsed()});
    QApplication::setApplicationName(QStringLiteral("Quiv"));
    QApplication::setApplicationVersion(QStringLiteral(QUIV_SHORT_VERSION));
    // Qt's own dialogs and menus speak the interface's language.
    UITranslations::installQtTranslations();
    if (!parsedEarly) {
        if (!parser.parse(QApplication::arguments())) {
            fail(parser.errorText());
            return 2;
        }
        helpOrVersion(app);
        if (!buildMessage())
            return 2;
        faultPoint("handover");
        if (!parser.isSet(shotOpt)) {
            const int status = handOver(message);
            if (status >= 0)
                return status;
        }
    }

    QString error;
    if (!UIApplication::setUp(QApplication::arguments(), &error)) {
        fail(error);
        return 2;
    }
    // Requests describe the phone-sized window, not the desktop monitor.
    DeviceFacts::setScreenOverride(QSizeF(UI::screenSize()), 2.0);
    if (parser.isSet(hostOpt)) {
        const QUrl host(parser.value(hostOpt), QUrl::StrictMode);
        if (!host.isValid() || (host.scheme() != QLatin1String("http") && host.scheme() != QLatin1String("https"))
            || host.host().isEmpty()) {
            fail(QStringLiteral("--version-host needs an http or https address"));
            return 2;
        }
        BXApiHelper::setVersionHost(host.toString());
    }

    marks.append({"settings", clock.nsecsElapsed()});
    // Every start holds its data folder, a screenshot's too: two Quivs never write the same files.
    SingleInstance instance;
    if (!instance.listen()) {
        if (!instance.unwritableHome().isEmpty()) {
            fail(QStringLiteral("cannot write to the data folder %1: %2").arg(AppPaths::home(), instance.unwritableHome()));
            return 2;
        }
        if (parser.isSet(shotOpt)) {
            fail(QStringLiteral("another Quiv runs on the data folder %1; --screenshot needs a data folder no Quiv uses")
                     .arg(AppPaths::home()));
            return 2;
        }
        // Another Quiv holds this data folder (it came up meanwhile): it takes the message, and
        // one that cannot be reached is never joined by a second Quiv writing the same files.
        const int status = handOver(message);
        if (status >= 0)
            return status;
        fail(QStringLiteral("another Quiv runs on the data folder %1 and cannot be reached; nothing was handed over")
                 .arg(AppPaths::home()));
        return 2;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, &app,
                     [&instance](const QJsonObject &message) { handleMessage(&instance, message); });

    marks.append({"running instance", clock.nsecsElapsed()});
    const bool trace = parser.isSet(traceOpt);
    traceOn = trace;
    if (trace) {
        // Lets a benchmark add the time from exec to main.
        std::printf("main entered at %lld ms since the epoch\n", mainEpochMs);
        for (const auto &[name, at] : marks)
            std::printf("%8.1f ms  %s\n", double(at) / 1e6, name);
    }
    installFirstFrameHook(&app, clock, trace);
    const QString shotPath = parser.value(shotOpt);
    AppDelegate::setStageObserver([trace, clock, shotPath](const QString &stage) {
        if (stage == QLatin1String("root")) {
            QTimer::singleShot(300, qApp, &trimAfterStartUp);
            // Again once the home feed's first pictures are in (the feed comes after the tabs)
            // and the rows and animations that follow them are done: laying out a screenful of
            // new Chinese text maps megabytes of the font again.
            BXHomeImages::setSettledObserver([] {
                BXHomeImages::setSettledObserver({});
                whenQuiet(150, 3000, &trimAfterStartUp);
            });
        }
        // A first run draws the home for the first time once the intro has gone.
        if (stage == QLatin1String("intro closed"))
            whenQuiet(150, 3000, &trimAfterStartUp);
        if (trace) {
            std::printf("%8.1f ms  %s\n", double(clock.nsecsElapsed()) / 1e6, stage.toUtf8().constData());
            if (stage == QLatin1String("root"))
                QTimer::singleShot(1000, qApp, [] {
                    const struct mallinfo2 mi = ::mallinfo2();
                    std::printf("resident memory: %.1f MB (heap in use %.1f MB, held %.1f MB; home pictures %.1f MB,"
                                " shared pictures %.1f MB, icons %.1f MB)\n",
                                ProcessStats::residentMegabytes(), double(mi.uordblks + mi.hblkhd) / 1048576.0,
                                double(mi.arena + mi.hblkhd) / 1048576.0, BXHomeImages::memoryCostKB() / 1024.0,
                                double(UIImageCache::shared().memoryUsed()) / 1048576.0,
                                double(UIImage::keptBytes()) / 1048576.0);
                    std::fflush(stdout);
                });
        }
        std::fflush(stdout);
        if (!shotPath.isEmpty() && (stage == QLatin1String("root") || stage == QLatin1String("network-error view"))) {
            // Let the tabs paint, then keep a picture of the window.
            QTimer::singleShot(1500, qApp, [shotPath] {
                if (UIWindow *w = AppDelegate::shared()->window()) {
                    if (!w->grab().save(shotPath))
                        fail(QStringLiteral("cannot write %1").arg(shotPath));
                }
                qApp->quit();
            });
        }
    });

    JumpHelper::install();
    AppDelegate *delegate = AppDelegate::shared();
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, delegate, [delegate](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            delegate->applicationDidBecomeActive();
        else if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended)
            delegate->applicationDidEnterBackground();
    });

    QVariantMap launchOptions;
    if (message.value(QStringLiteral("push")).isObject())
        launchOptions.insert(QStringLiteral("remoteNotification"),
                             message.value(QStringLiteral("push")).toObject().toVariantMap());
    delegate->didFinishLaunchingWithOptions(launchOptions);
    if (message.contains(QStringLiteral("url"))) {
        const QString url = message.value(QStringLiteral("url")).toString();
        if (!delegate->openURLFromSource(url))
            fail(notOpened(url));
    }
    return app.exec();
}
