// Start-up as a user sees it on an X display: from before the process starts to the
// first non-uniform frame on screen, to the tabs on screen, and the resident memory
// a fixed time later. Runs a bare Qt Widgets window and Quiv alternately in one run.
// Signed-in starts with kept rows are followed on until the last row is taken in.
// Run it on its own X server (see run.sh); it polls the root window's pixels.
#include "../Series.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/SQLiteDB.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Services/SingleInstance.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {
constexpr double kMemoryAfterMs = 1000; // resident memory this long after the tabs (bare: the first frame)
constexpr double kGiveUpMs = 60000; // a start on a machine at load 40 takes seconds
// A take-in is followed this long at most: an older version took minutes for 10,000 rows.
constexpr double kTakeInGiveUpMs = 300000;
// After the last row is in, the screens it was told to still answer it: followed this long more.
constexpr double kAfterTakeInMs = 1000;
// A hand-over is sent this long after the last one was answered.
constexpr int kPingEveryMs = 20;
// The development account a signed-in start is signed in as (the service binds the device to it).
constexpr qint64 kAccount = 1001;

struct Run {
    double firstPixels = -1; // ms from before start to the first non-uniform frame
    double tabs = -1;        // ms from before start to the tabs on screen
    double afterDelay = -1;  // ms from the end of the launch delay to the tabs (the app's own clock)
    double residentMb = -1;
    double takenIn = -1;      // ms from the tabs to the last kept row taken in (the app's own clock)
    double longestAnswer = -1; // ms, the longest a hand-over waited for its answer from the tabs on
    double residentAfterMb = -1; // kAfterTakeInMs after the last row was taken in
};

// Where a signed-in warm start finds its kept rows.
enum class Kept {
    None,         // no rows (cold, warm: the home as its earlier start left it, signed out)
    Outbox,       // kept writes of the signed-in account whose answer never came, each a publish
    EarlierTable, // the same writes as an earlier version kept them, in a table of unknown writes of its own
};

// Puts `rows` kept writes into the account store of `home` as `kind` keeps them, in place of what
// earlier starts left there (the rows a start takes back stay kept), and signs the account in: the
// rows are what runs of that account left whose answers never came. A write is kept as Quiv keeps it
// (OutboxStore's row, its notes naming the account); the older table holds one JSON text a row, as
// the version that had it wrote it.
bool keepRows(const QString &home, int rows, Kept kind)
{
    SQLiteDB db;
    if (!db.open(home + QStringLiteral("/Documents/ATDataModel.sqlite"), true))
        return false;
    return db.transaction([&] {
        if (!OutboxStore::prepare(db) || !db.exec(QStringLiteral("DELETE FROM \"ATOutbox\""))
            || !db.exec(QStringLiteral("DROP TABLE IF EXISTS \"ATUnknownWrite\"")))
            return false;
        const auto accounts = db.query(QStringLiteral("SELECT count(*) FROM \"ATAccount\""));
        if (!accounts)
            return false;
        if (accounts->value(0).value(0).toLongLong() == 0
                ? !db.exec(QStringLiteral("INSERT INTO \"ATAccount\" (\"active\", \"base_id\", \"nickname\") VALUES (1, ?, '开发用户')"),
                           {kAccount})
                : !db.exec(QStringLiteral("UPDATE \"ATAccount\" SET \"active\" = 1, \"base_id\" = ?"), {kAccount}))
            return false;
        if (kind == Kept::EarlierTable && !db.exec(QStringLiteral("CREATE TABLE \"ATUnknownWrite\" (\"body\" BLOB)")))
            return false;
        for (int n = 0; n < rows; ++n) {
            const QByteArray params = QByteArray("[[\"url\",\"https://blog.example.com/p") + QByteArray::number(n)
                                      + "\"],[\"title\",\"来自 blog.example.com 的文章\"],[\"description\",\"\"],[\"img_id\",0],"
                                        "[\"magazine\",2001],[\"category\",8]]";
            const QByteArray href = "\"http://127.0.0.1/api.php/article/add\"";
            if (kind == Kept::EarlierTable) {
                const QByteArray body = "{\"kind\":0,\"special\":false,\"id\":0,\"field\":\"\",\"rel\":\"article.add\",\"params\":" + params
                                        + ",\"href\":" + href + ",\"idKey\":\"\",\"match\":{},\"reads\":[],\"key\":{},\"excluded\":[],\"sameSince\":0}";
                if (!db.exec(QStringLiteral("INSERT INTO \"ATUnknownWrite\" (\"body\") VALUES (?)"), {body}))
                    return false;
                continue;
            }
            const QByteArray body = "{\"params\":" + params + ",\"href\":" + href
                                    + ",\"notes\":{\"idKey\":\"\",\"before\":[],\"excluded\":[],\"shows\":{},\"account\":"
                                    + QByteArray::number(kAccount) + "}}";
            if (!db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                        " VALUES ('Quiv', 1, 'unknown', 'article.add', ?, 0)"),
                         {body}))
                return false;
        }
        return true;
    });
}

// Whether the table of unknown writes an earlier version kept is still in the account store of `home`.
bool olderTableLeft(const QString &home)
{
    SQLiteDB db;
    if (!db.open(home + QStringLiteral("/Documents/ATDataModel.sqlite")))
        return true;
    const auto there = db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE \"type\" = 'table' AND \"name\" = 'ATUnknownWrite'"));
    return !there || there->value(0).value(0).toLongLong() != 0;
}

// The device token a start of `home` keeps beside the launch cache (in its group's settings).
QString deviceToken(const QString &home)
{
    QDirIterator it(home + QStringLiteral("/Group"), {QStringLiteral("Preferences.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QVariantMap values;
        if (SettingsFile::readVariantMap(it.next(), &values) == SettingsFile::Result::Ok
            && !values.value(QStringLiteral("User_Token_String")).toString().isEmpty())
            return values.value(QStringLiteral("User_Token_String")).toString();
    }
    return {};
}

// Signs the device of `home` in with the development account, as the login screen does, so that
// its signed-in starts read what that account sees.
bool signIn(const QString &host, const QString &home)
{
    const QString token = deviceToken(home);
    if (token.isEmpty())
        return false;
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(host + QStringLiteral("/api.php/account/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Token", token.toUtf8());
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("mobile"), QStringLiteral("13800138000"));
    form.addQueryItem(QStringLiteral("password"), QStringLiteral("bench"));
    QNetworkReply *reply = nam.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError
                    && reply->readAll().contains("\"sys_status\":1");
    reply->deleteLater();
    return ok;
}

// The socket a running Quiv of `home` takes hand-overs on.
QString handOverSocket(const QString &home)
{
    qputenv("QUIV_HOME", QFile::encodeName(home));
    AppPaths::resetForTests();
    const QString name = SingleInstance::serverName();
    qunsetenv("QUIV_HOME");
    AppPaths::resetForTests();
    return name;
}

// Hands the running Quiv an empty message (which only wakes it) and waits for its answer: the ms it
// took, or -1 when it could not be reached. The answer comes from the main thread's event loop, so
// the time is how long the window would have left a user waiting then.
double ping(const QString &socketName, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return -1;
    socket.write("{}\n");
    QByteArray answer;
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState && t.elapsed() < timeoutMs) {
        socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - t.elapsed())));
        answer += socket.readAll();
    }
    const double ms = answer.contains('\n') ? double(t.nsecsElapsed()) / 1e6 : -1;
    socket.abort();
    return ms;
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The painted area: the bounding box of pixels unlike the root's colour.
QRect paintedArea(const QImage &img, QRgb root)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] != root) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

bool uniform(const QImage &img, const QRect &r)
{
    const QRgb first = img.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

double residentMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// One start. withTabs: wait for the app's "root" stage and the tabs on screen. With a `handOver` socket,
// the start is followed on after the tabs until its kept rows are taken in, its answers timed.
std::optional<Run> measure(const QString &program, const QStringList &args, const QProcessEnvironment &env, bool withTabs,
                           const QString &handOver = {})
{
    const QImage before = grabScreen();
    const QRgb root = before.pixel(0, 0);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    Run run;
    QRect area;
    QImage launchBottom;
    QByteArray out;
    double delayEnd = -1, rootAt = -1, takenInAt = -1;
    while (clock.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents();
        out += p.readAllStandardOutput();
        if (p.state() == QProcess::NotRunning)
            break;
        const QImage img = grabScreen();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (run.firstPixels < 0) {
            area = paintedArea(img, root);
            if (area.isValid() && !uniform(img, area)) {
                run.firstPixels = now;
                launchBottom = img.copy(area.adjusted(0, area.height() - 40, 0, 0));
                if (!withTabs)
                    break;
            }
        } else if (run.tabs < 0 && rootAt >= 0) {
            // The bottom strip shows the tab bar (or, on a first run, the intro) instead of the launch view.
            if (img.copy(area.adjusted(0, area.height() - 40, 0, 0)) != launchBottom) {
                run.tabs = now;
                break;
            }
        }
        for (const QByteArray &line : out.split('\n')) {
            const QByteArray t = line.trimmed();
            if (t.endsWith(" launch step") && delayEnd < 0)
                delayEnd = t.split(' ').value(0).toDouble();
            if (t.endsWith(" root") && rootAt < 0)
                rootAt = t.split(' ').value(0).toDouble();
        }
        QThread::usleep(500);
    }
    // The kept rows are taken in after the tabs: their time comes from the trace, while the process runs on.
    // (Only the lines not yet looked at: each hand-over adds one, "top screen: …".)
    qsizetype looked = 0;
    const auto takenInLine = [&] {
        out += p.readAllStandardOutput();
        for (qsizetype end = out.indexOf('\n', looked); end >= 0 && takenInAt < 0; end = out.indexOf('\n', looked)) {
            const QByteArray line = out.mid(looked, end - looked).trimmed();
            looked = end + 1;
            if (line.endsWith(" kept rows taken in"))
                takenInAt = line.split(' ').value(0).toDouble();
        }
    };
    if (run.firstPixels < 0 || (withTabs && run.tabs < 0)) {
        std::fprintf(stderr, "%s: no %s (painted area %d,%d %dx%d, root stage at %.1f ms)\n", qPrintable(program),
                     run.firstPixels < 0 ? "first frame" : "tabs", area.x(), area.y(), area.width(), area.height(), rootAt);
        stop(p);
        return std::nullopt;
    }
    if (withTabs && delayEnd >= 0 && rootAt >= 0)
        run.afterDelay = rootAt - delayEnd;
    const double memAt = (withTabs ? run.tabs : run.firstPixels) + kMemoryAfterMs;
    if (!handOver.isEmpty()) {
        // Hand-overs one after the other from the tabs on, until the last kept row is in and the
        // screens have answered it; the resident memory 1 s after the tabs is read on the way.
        QElapsedTimer sinceTakenIn;
        while (clock.elapsed() < kTakeInGiveUpMs && p.state() == QProcess::Running
               && !(sinceTakenIn.isValid() && sinceTakenIn.elapsed() >= kAfterTakeInMs)) {
            const double answered = ping(handOver, int(kTakeInGiveUpMs));
            run.longestAnswer = std::max(run.longestAnswer, answered);
            QCoreApplication::processEvents();
            if (run.residentMb < 0 && double(clock.nsecsElapsed()) / 1e6 >= memAt)
                run.residentMb = residentMb(p.processId());
            takenInLine();
            if (takenInAt >= 0 && !sinceTakenIn.isValid())
                sinceTakenIn.start();
            QThread::msleep(kPingEveryMs);
        }
        if (takenInAt < 0) {
            std::fprintf(stderr, "%s: its kept rows were not taken in within %.0f s\n", qPrintable(program), kTakeInGiveUpMs / 1000);
            stop(p);
            return std::nullopt;
        }
        run.residentAfterMb = residentMb(p.processId());
        if (rootAt >= 0)
            run.takenIn = takenInAt - rootAt;
    }
    while (double(clock.nsecsElapsed()) / 1e6 < memAt) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    if (run.residentMb < 0)
        run.residentMb = residentMb(p.processId());
    stop(p);
    return run;
}
}

namespace {
struct Variant {
    QString name;
    bool quiv = false;
    bool cold = false;
    bool noGl = false;
    int keptRows = 0;
    Kept kept = Kept::None;
    Series firstPixels, tabs, afterDelay, resident, takenIn, longestAnswer, residentAfter;
    int failed = 0;
    int binary = 0;
};
// Signed-in warm starts, each with this many rows kept in each place.
constexpr int kKeptCounts[] = {0, 500, 2000, 10000};
constexpr Kept kKeptPlaces[] = {Kept::Outbox, Kept::EarlierTable};
const char *placeName(Kept k)
{
    return k == Kept::Outbox ? "kept" : "of the older table";
}
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quivOpt("quiv", "The Quiv executable (repeat it to compare builds in one run).", "PATH");
    const QCommandLineOption hostOpt("version-host", "The development service.", "URL");
    const QCommandLineOption runsOpt("runs", "Starts of each kind (default 8).", "N", "8");
    const QCommandLineOption screenOpt("screen", "Window size (default 375x667).", "WxH", "375x667");
    parser.addOptions({quivOpt, hostOpt, runsOpt, screenOpt});
    parser.process(app);
    if (!parser.isSet(quivOpt) || !parser.isSet(hostOpt))
        parser.showHelp(2);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_startup needs an X display (run it through run.sh)\n");
        return 2;
    }
    const QStringList quivs = parser.values(quivOpt);
    const QString host = parser.value(hostOpt);
    const QStringList size = parser.value(screenOpt).split('x');
    const int runs = std::max(1, parser.value(runsOpt).toInt());

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove("QT_QPA_PLATFORM");
    base.remove("QUIV_TIME_SCALE");
    auto quivEnv = [&](const QString &home, bool noGl) {
        QProcessEnvironment e = base;
        e.insert("QUIV_HOME", home);
        if (noGl)
            e.insert("QT_XCB_GL_INTEGRATION", "none");
        return e;
    };
    const QStringList quivArgs{"--version-host", host, "--screen", parser.value(screenOpt), "--startup-trace"};

    QList<Variant> variants{{"bare window", false, false, false, 0, Kept::None, {}, {}, {}, {}, {}, {}, {}, {}, 0}};
    std::vector<std::unique_ptr<QTemporaryDir>> warmHomes;
    QStringList handOvers;
    for (int q = 0; q < quivs.size(); ++q) {
        // Fills the warm home: launch cache, token, intro seen.
        warmHomes.push_back(std::make_unique<QTemporaryDir>());
        if (!measure(quivs[q], quivArgs, quivEnv(warmHomes.back()->path(), false), true)) {
            std::fprintf(stderr, "%s did not reach its tabs (is the development service at %s?)\n", qPrintable(quivs[q]),
                         qPrintable(host));
            return 1;
        }
        // The signed-in starts' account: the service binds the device to it (it stays signed in).
        if (!signIn(host, warmHomes.back()->path())) {
            std::fprintf(stderr, "cannot sign the warm home of %s in at %s\n", qPrintable(quivs[q]), qPrintable(host));
            return 1;
        }
        handOvers << handOverSocket(warmHomes.back()->path());
        const QString name = quivs.size() > 1 ? QStringLiteral("Quiv#%1").arg(q + 1) : QStringLiteral("Quiv");
        for (const auto &[suffix, cold, noGl] : {std::tuple{" cold", true, false}, std::tuple{" warm", false, false},
                                                 std::tuple{" warm, no GL", false, true}}) {
            Variant v{name + QLatin1String(suffix), true, cold, noGl, 0, Kept::None, {}, {}, {}, {}, {}, {}, {}, {}, 0};
            v.binary = q;
            variants << v;
        }
        for (const Kept place : kKeptPlaces)
            for (const int rows : kKeptCounts) {
                Variant v{name + QStringLiteral(" signed in, %1 %2").arg(rows).arg(QLatin1String(placeName(place))), true, false, false,
                          rows, place, {}, {}, {}, {}, {}, {}, {}, {}, 0};
                v.binary = q;
                variants << v;
            }
    }
    for (int i = 0; i < runs; ++i) {
        for (Variant &v : variants) {
            std::optional<Run> r;
            if (!v.quiv) {
                r = measure(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare"), size, base, false);
            } else if (v.cold) {
                QTemporaryDir home;
                r = measure(quivs[v.binary], quivArgs, quivEnv(home.path(), v.noGl), true);
            } else if (v.kept == Kept::None) {
                r = measure(quivs[v.binary], quivArgs, quivEnv(warmHomes[v.binary]->path(), v.noGl), true);
            } else {
                // Every signed-in start finds only its own rows (those an earlier one took in stay kept).
                if (!keepRows(warmHomes[v.binary]->path(), v.keptRows, v.kept)) {
                    std::fprintf(stderr, "cannot keep %d rows in the warm home\n", v.keptRows);
                    return 1;
                }
                r = measure(quivs[v.binary], quivArgs, quivEnv(warmHomes[v.binary]->path(), v.noGl), true, handOvers[v.binary]);
                // The older table goes once its rows are in the kept rows: still there, the start took
                // nothing of it in (the store was busy), and its figures time no take-in.
                if (r && v.kept == Kept::EarlierTable && olderTableLeft(warmHomes[v.binary]->path())) {
                    std::fprintf(stderr, "%s: the older table was not taken in\n", qPrintable(v.name));
                    r.reset();
                }
            }
            if (!r) {
                ++v.failed;
                continue;
            }
            v.firstPixels.add(r->firstPixels);
            v.tabs.add(r->tabs);
            v.afterDelay.add(r->afterDelay);
            v.resident.add(r->residentMb);
            v.takenIn.add(r->takenIn);
            v.longestAnswer.add(r->longestAnswer);
            v.residentAfter.add(r->residentAfterMb);
        }
        std::fprintf(stderr, "round %d of %d\n", i + 1, runs);
    }

    std::printf("%d starts of each, min / median / max; times from before the process starts\n", runs);
    for (int q = 0; quivs.size() > 1 && q < quivs.size(); ++q)
        std::printf("Quiv#%d: %s\n", q + 1, qPrintable(quivs[q]));
    for (const Variant &v : variants) {
        std::printf("%-42s first pixels %s | tabs on screen %s | tabs after the delay %s | resident %s%s\n",
                    qPrintable(v.name), qPrintable(v.firstPixels.text("ms")), qPrintable(v.tabs.text("ms")),
                    qPrintable(v.afterDelay.text("ms")), qPrintable(v.resident.text("MB")),
                    v.failed ? qPrintable(QStringLiteral(" (%1 failed)").arg(v.failed)) : "");
    }
    const Variant &bare = variants[0];
    std::printf("\nratios of medians against the bare window (goals: first pixels <= 1.5, resident <= 1.7;"
                " tabs <= 60 ms warm, <= 150 ms cold after the 1.1 s delay)\n");
    for (int i = 1; i < variants.size(); ++i) {
        const Variant &v = variants[i];
        const double fp = v.firstPixels.median() / bare.firstPixels.median();
        const double rss = v.resident.median() / bare.resident.median();
        const double budget = v.cold ? 150 : 60;
        std::printf("%-42s first pixels %.2fx %s | resident %.2fx %s | tabs after the delay %.1f ms %s\n",
                    qPrintable(v.name), fp, fp <= 1.5 ? "met" : "NOT met", rss, rss <= 1.7 ? "met" : "NOT met",
                    v.afterDelay.median(), v.afterDelay.median() <= budget ? "met" : "NOT met");
    }
    const int perBinary = 3 + int(std::size(kKeptPlaces) * std::size(kKeptCounts));
    for (int i = 1; i + 2 < variants.size(); i += perBinary) {
        const Variant &warm = variants[i + 1], &noGl = variants[i + 2];
        std::printf("%s: GL integration costs %.1f ms to the first pixels and %.1f MB resident (warm, medians)\n",
                    qPrintable(warm.name.section(' ', 0, 0)), warm.firstPixels.median() - noGl.firstPixels.median(),
                    warm.resident.median() - noGl.resident.median());
    }
    // The take-in's own lines: one a start of each kind, min / median / max.
    std::printf("\nkept rows taken in at a signed-in start: from the tabs to the last row in | the longest a hand-over"
                " waited for its answer from the tabs to 1 s after that | resident 1 s after, against the bare window"
                " (goals: no answer over 100 ms, resident <= 1.7)\n");
    for (const Variant &v : variants) {
        if (v.kept == Kept::None)
            continue;
        const double rss = v.residentAfter.median() / bare.resident.median();
        std::printf("%-42s taken in %s | longest answer %s %s | resident %s, %.2fx %s%s\n", qPrintable(v.name),
                    qPrintable(v.takenIn.text("ms")), qPrintable(v.longestAnswer.text("ms")),
                    v.longestAnswer.median() <= 100 ? "met" : "NOT met", qPrintable(v.residentAfter.text("MB")), rss,
                    rss <= 1.7 ? "met" : "NOT met", v.failed ? qPrintable(QStringLiteral(" (%1 failed)").arg(v.failed)) : "");
    }
    return 0;
}
