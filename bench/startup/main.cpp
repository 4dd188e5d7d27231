// Start-up as a user sees it on an X display: from before the process starts to the
// first non-uniform frame on screen, to the tabs on screen, and the resident memory
// a fixed time later. Runs a bare Qt Widgets window and Quiv alternately in one run.
// Run it on its own X server (see run.sh); it polls the root window's pixels.
#include "../Series.h"
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/Foundation/SQLiteDB.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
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
constexpr double kGiveUpMs = 20000;

struct Run {
    double firstPixels = -1; // ms from before start to the first non-uniform frame
    double tabs = -1;        // ms from before start to the tabs on screen
    double afterDelay = -1;  // ms from the end of the launch delay to the tabs (the app's own clock)
    double residentMb = -1;
    double cleared = -1;     // ms from the tabs to the kept rows taken out (the app's own clock)
};

// What a warm start finds in its account store besides the launch cache and token.
enum class Kept {
    Sent,       // kept writes that no start waits for (the home is signed out)
    SignedIn,   // kept writes of a signed-in account, each a publish the start takes back
    EarlierTable, // writes an earlier version kept in a table of its own (signed out)
};

// Puts `rows` kept writes of `kind` into the account store of `home`, in place of what earlier starts
// left there (the rows a signed-in start takes back stay kept), as a store left by runs that ended
// inside their answers holds them; the account is signed in for SignedIn only.
bool keepRows(const QString &home, int rows, Kept kind)
{
    SQLiteDB db;
    if (!db.open(home + QStringLiteral("/Documents/ATDataModel.sqlite"), true))
        return false;
    return db.transaction([&] {
        if (!OutboxStore::prepare(db) || !db.exec(QStringLiteral("DELETE FROM \"ATOutbox\""))
            || !db.exec(QStringLiteral("DROP TABLE IF EXISTS \"ATUnknownWrite\""))
            || !db.exec(QStringLiteral("UPDATE \"ATAccount\" SET \"active\" = ?, \"base_id\" = ?"),
                        {kind == Kept::SignedIn ? 1 : 0, kind == Kept::SignedIn ? 1001 : 0}))
            return false;
        if (kind == Kept::EarlierTable && !db.exec(QStringLiteral("CREATE TABLE \"ATUnknownWrite\" (\"body\" BLOB)")))
            return false;
        for (int n = 0; n < rows; ++n) {
            const QByteArray params = QByteArray("[[\"url\",\"https://blog.example.com/p") + QByteArray::number(n)
                                      + "\"],[\"title\",\"来自 blog.example.com 的文章\"],[\"description\",\"\"],[\"img_id\",0],"
                                        "[\"magazine\",501],[\"category\",8]]";
            const QByteArray href = "\"http://127.0.0.1/api.php/article/add\"";
            if (kind == Kept::EarlierTable) {
                const QByteArray body = "{\"rel\":\"article.add\",\"params\":" + params + ",\"href\":" + href
                                        + ",\"idKey\":\"\",\"excluded\":[],\"sameSince\":0,\"match\":{}}";
                if (!db.exec(QStringLiteral("INSERT INTO \"ATUnknownWrite\" (\"body\") VALUES (?)"), {body}))
                    return false;
                continue;
            }
            const QByteArray body = "{\"params\":" + params + ",\"href\":" + href + ",\"notes\":{\"idKey\":\"\",\"excluded\":[],\"shows\":{}}}";
            if (!db.exec(QStringLiteral("INSERT INTO \"ATOutbox\" (\"program\", \"pid\", \"state\", \"rel\", \"body\", \"time\")"
                                        " VALUES ('Quiv', 1, 'sent', 'article.add', ?, 0)"),
                         {body}))
                return false;
        }
        return true;
    });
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

// One start. withTabs: wait for the app's "root" stage and the tabs on screen.
std::optional<Run> measure(const QString &program, const QStringList &args, const QProcessEnvironment &env, bool withTabs)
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
    double delayEnd = -1, rootAt = -1, clearedAt = -1;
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
    // The kept rows go after the tabs: their time comes from the trace, while the process runs on.
    const auto clearedLine = [&] {
        out += p.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n'))
            if (line.trimmed().endsWith(" kept rows cleared"))
                clearedAt = line.trimmed().split(' ').value(0).toDouble();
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
    while (double(clock.nsecsElapsed()) / 1e6 < memAt) {
        // The trace goes on meanwhile (the kept rows taken out come after the tabs).
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    run.residentMb = residentMb(p.processId());
    clearedLine();
    if (clearedAt >= 0 && rootAt >= 0)
        run.cleared = clearedAt - rootAt;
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
    Kept kept = Kept::Sent;
    Series firstPixels, tabs, afterDelay, resident, cleared;
    int failed = 0;
    int binary = 0;
};
// Warm starts whose account store holds this many kept rows of each kind.
struct KeptStart {
    int rows;
    Kept kind;
    const char *name;
};
constexpr KeptStart kKeptRows[] = {{500, Kept::Sent, "kept"},
                                   {10000, Kept::Sent, "kept"},
                                   {0, Kept::SignedIn, "kept, signed in"},
                                   {10000, Kept::SignedIn, "kept, signed in"},
                                   {10000, Kept::EarlierTable, "of the older table"}};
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

    QList<Variant> variants{{"bare window", false, false, false, 0, Kept::Sent, {}, {}, {}, {}, {}, 0}};
    std::vector<std::unique_ptr<QTemporaryDir>> warmHomes;
    for (int q = 0; q < quivs.size(); ++q) {
        // Fills the warm home: launch cache, token, intro seen.
        warmHomes.push_back(std::make_unique<QTemporaryDir>());
        if (!measure(quivs[q], quivArgs, quivEnv(warmHomes.back()->path(), false), true)) {
            std::fprintf(stderr, "%s did not reach its tabs (is the development service at %s?)\n", qPrintable(quivs[q]),
                         qPrintable(host));
            return 1;
        }
        const QString name = quivs.size() > 1 ? QStringLiteral("Quiv#%1").arg(q + 1) : QStringLiteral("Quiv");
        for (const auto &[suffix, cold, noGl] : {std::tuple{" cold", true, false}, std::tuple{" warm", false, false},
                                                 std::tuple{" warm, no GL", false, true}}) {
            Variant v{name + QLatin1String(suffix), true, cold, noGl, 0, Kept::Sent, {}, {}, {}, {}, {}, 0};
            v.binary = q;
            variants << v;
        }
        for (const KeptStart &k : kKeptRows) {
            Variant v{name + QStringLiteral(" warm, %1 %2").arg(k.rows).arg(QLatin1String(k.name)), true, false, false, k.rows, k.kind, {}, {}, {}, {}, {}, 0};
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
            } else {
                // Every warm start finds only its own rows (a signed-in start's stay kept).
                if (!keepRows(warmHomes[v.binary]->path(), v.keptRows, v.kept)) {
                    std::fprintf(stderr, "cannot keep %d rows in the warm home\n", v.keptRows);
                    return 1;
                }
                r = measure(quivs[v.binary], quivArgs, quivEnv(warmHomes[v.binary]->path(), v.noGl), true);
            }
            if (!r) {
                ++v.failed;
                continue;
            }
            v.firstPixels.add(r->firstPixels);
            v.tabs.add(r->tabs);
            v.afterDelay.add(r->afterDelay);
            v.resident.add(r->residentMb);
            if (r->cleared >= 0)
                v.cleared.add(r->cleared);
        }
        std::fprintf(stderr, "round %d of %d\n", i + 1, runs);
    }

    std::printf("%d starts of each, min / median / max; times from before the process starts\n", runs);
    for (int q = 0; quivs.size() > 1 && q < quivs.size(); ++q)
        std::printf("Quiv#%d: %s\n", q + 1, qPrintable(quivs[q]));
    for (const Variant &v : variants) {
        std::printf("%-40s first pixels %s | tabs on screen %s | tabs after the delay %s | resident %s%s%s\n",
                    qPrintable(v.name), qPrintable(v.firstPixels.text("ms")), qPrintable(v.tabs.text("ms")),
                    qPrintable(v.afterDelay.text("ms")), qPrintable(v.resident.text("MB")),
                    v.keptRows ? qPrintable(QStringLiteral(" | rows taken out %1 after the tabs").arg(v.cleared.text("ms"))) : "",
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
        std::printf("%-40s first pixels %.2fx %s | resident %.2fx %s | tabs after the delay %.1f ms %s\n",
                    qPrintable(v.name), fp, fp <= 1.5 ? "met" : "NOT met", rss, rss <= 1.7 ? "met" : "NOT met",
                    v.afterDelay.median(), v.afterDelay.median() <= budget ? "met" : "NOT met");
    }
    const int perBinary = 3 + int(std::size(kKeptRows));
    for (int i = 1; i + 2 < variants.size(); i += perBinary) {
        const Variant &warm = variants[i + 1], &noGl = variants[i + 2];
        std::printf("%s: GL integration costs %.1f ms to the first pixels and %.1f MB resident (warm, medians)\n",
                    qPrintable(warm.name.section(' ', 0, 0)), warm.firstPixels.median() - noGl.firstPixels.median(),
                    warm.resident.median() - noGl.resident.median());
    }
    // The kept rows' own line: the tabs with none and with each kind of rows.
    for (int i = 1; i + perBinary - 1 < variants.size(); i += perBinary) {
        const Variant &warm = variants[i + 1];
        QStringList figures{QStringLiteral("0: %1 ms").arg(warm.afterDelay.median(), 0, 'f', 1)};
        for (int k = 0; k < int(std::size(kKeptRows)); ++k) {
            const Variant &v = variants[i + 3 + k];
            figures << QStringLiteral("%1 %2: %3 ms (rows out %4 ms after)")
                           .arg(v.keptRows)
                           .arg(QLatin1String(kKeptRows[k].name))
                           .arg(v.afterDelay.median(), 0, 'f', 1)
                           .arg(v.cleared.median(), 0, 'f', 1);
        }
        std::printf("%s: kept rows, tabs after the delay (medians) %s\n",
                    qPrintable(warm.name.section(' ', 0, 0)), qPrintable(figures.join(QStringLiteral(" | "))));
    }
    return 0;
}
