// Times sendToQuiv from process start to its form on screen against a loopback service and
// compares it with two floors: the bare program that makes the same form from one GET, and the
// same bare window without the GET; prints medians, resident memory and the ratios.
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// One child run: ms and rssMb come from its output, and ok is set only once the form line has
// appeared.
struct Sample {
    double ms = 0;
    double rssMb = 0;
    bool webEngine = false;
    bool ok = false;
};

// The timer starts just before the process, so the time includes spawning it; output is scanned as
// it arrives, and the loop ends when the child finishes or after 20 seconds, whichever comes
// first.
Sample runOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    Sample s;
    QProcess p;
    p.setProcessEnvironment(env);
    QByteArray out;
    QEventLoop loop;
    QElapsedTimer t;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&]() {
        out += p.readAllStandardOutput();
        // Only the first sighting counts, since later chunks are appended to the same buffer that
        // still holds the line.
        if (!s.ok && out.contains("form on screen")) {
            s.ms = double(t.nsecsElapsed()) / 1e6;
            s.ok = true;
        }
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    t.start();
    p.start(program, args);
    loop.exec();
    // Output left unread when the loop ended is collected before the lines are parsed.
    out += p.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("resident memory:"))
            s.rssMb = line.mid(16).trimmed().split(' ').value(0).toDouble();
        if (line.startsWith("web engine loaded: yes"))
            s.webEngine = true;
    }
    // A child still running after the 20-second limit is killed and reaped, so the next run starts
    // alone.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return s;
}

// Takes the element at size / 2 after sorting, the upper middle for an even count: {1, 2, 3, 4}
// gives 3; an empty list gives 0.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object is built and again in the children's environment, so this
    // process and every child share the same temporary home.
    qputenv("QUIV_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // At least one run; a non-numeric argument makes atoi return 0 and so gives one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    TestServer server;
    const QJsonObject data{
        {"url_content", QJsonObject{{"title", QStringLiteral("如何在一年里读完五十本书？")}, {"url", "https://www.example.com/a"}}},
        {"magazine_list", QJsonArray{QJsonObject{{"id", 3001}, {"title", QStringLiteral("周末读书笔记")}},
                                     QJsonObject{{"id", 3002}, {"title", QStringLiteral("科技前沿观察")}}}},
        {"category_list", QJsonArray{QJsonObject{{"id", 101}, {"name", QStringLiteral("科技")}},
                                     QJsonObject{{"id", 102}, {"name", QStringLiteral("文化")}}}}};
    // This wrapped answer is what both sendToQuiv and the bare program fetch from the loopback
    // service.
    server.setJson(QStringLiteral("/api.php/article/add_prepare"), envelope(data));

    // These settings point the launch URL at the loopback service and store a token and an active
    // state.
    UserDefaults &group = UserDefaults::suite(AppConfig::groupIdentifier());
    group.setObject(server.baseUrl() + QStringLiteral("/api.php"), QStringLiteral("Main_Launch_URL"));
    group.setObject(QStringLiteral("bench-token"), QStringLiteral("User_Token_String"));
    group.setBool(true, QStringLiteral("User_Active_State"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIV_HOME", home.path());
    // A platform given by the caller is kept; otherwise the children render offscreen.
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    const QString url = server.url(QStringLiteral("/api.php/article/add_prepare?url=https%3A%2F%2Fwww.example.com%2Fa"));
    QList<double> extMs, extRss, bareMs, bareRss, windowMs, windowRss;
    bool webEngine = false;
    int failures = 0;
    const QString bare = BuildTree::built("bench/extension/bench_extension_bare");
    // Alternate the three so that all see the same machine load.
    for (int i = 0; i < runs; ++i) {
        const Sample e = runOnce(BuildTree::built("ShareExtension/sendToQuiv"), {"--startup-trace", "https://www.example.com/a"}, env);
        const Sample b = runOnce(bare, {url}, env);
        const Sample w = runOnce(bare, {"--window"}, env);
        // A round counts only if all three runs reached the form, so the six lists stay the same
        // length and their medians come from the same rounds.
        if (!e.ok || !b.ok || !w.ok) {
            ++failures;
            continue;
        }
        webEngine = webEngine || e.webEngine;
        extMs << e.ms;
        extRss << e.rssMb;
        bareMs << b.ms;
        bareRss << b.rssMb;
        windowMs << w.ms;
        windowRss << w.rssMb;
    }
    const double em = median(extMs), bm = median(bareMs), wm = median(windowMs);
    const double er = median(extRss), br = median(bareRss), wr = median(windowRss);
    // A zero floor, as when no round succeeded, prints ratio 0 instead of dividing by zero.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("runs: %lld (failed %d), platform %s\n", qlonglong(extMs.size()), failures,
                qPrintable(env.value("QT_QPA_PLATFORM")));
    std::printf("                sendToQuiv      bare form (one GET)         bare window (no GET)\n");
    std::printf("start to form   %7.1f ms   %7.1f ms  ratio %.2f (limit 1.20)   %7.1f ms  ratio %.2f\n", em, bm,
                ratio(em, bm), wm, ratio(em, wm));
    std::printf("resident memory %7.1f MB   %7.1f MB  ratio %.2f (limit 1.30)   %7.1f MB  ratio %.2f\n", er, br,
                ratio(er, br), wr, ratio(er, wr));
    std::printf("web engine loaded in sendToQuiv: %s\n", webEngine ? "yes" : "no");
    // Exits with 1 only when every round failed.
    return failures == runs ? 1 : 0;
}
