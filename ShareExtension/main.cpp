// sendToQuiv: adds a web link to one of the user's Quiv magazines without opening Quiv.
#include "Platform/Foundation/ProcessStats.h"
#include "Platform/UI/UIDisplay.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareRequest.h"
#include "ShareExtension/QVShareSysLog.h"
#include "ShareExtension/QVShareViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
void say(const QString &text)
{
    const QByteArray out = QStringLiteral("sendToQuiv: %1\n").arg(text).toLocal8Bit();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
}

// Standard input as text, at most 1 MiB.
QString readStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.read(1024 * 1024));
}

// Whether a web engine library is mapped into this process.
bool webEngineMapped()
{
    QFile f(QStringLiteral("/proc/self/maps"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("WebEngine");
}

// Without a display Qt's platform ends the program (an abort): this is said instead, with status 2.
const char kNoDisplay[] = "no display to show the sheet on (set DISPLAY or WAYLAND_DISPLAY, or run it in a desktop session)";

// The status of a finished sheet: 0 the link was added, 4 it was sent and no answer came (it
// may have been added), 1 otherwise.
int statusOf(const QVShareViewController *sheet)
{
    switch (sheet->postOutcome()) {
    case QVShareViewController::PostOutcome::Posted:
        return 0;
    case QVShareViewController::PostOutcome::Unknown:
        return 4;
    default:
        return sheet->didPost() ? 0 : 1;
    }
}

}

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    // The command line is read before the display is opened: help, the version and a bad
    // option need none.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QVShareCommandLine cmd;
    QString error;
    if (!QVShareCommandLine::parse(args, &cmd, &error, readStdin)) {
        say(error);
        std::fputs(qPrintable(QVShareCommandLine::usage()), stderr);
        return 2;
    }
    if (cmd.help) {
        std::fputs(QVShareCommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (cmd.version) {
        std::printf("sendToQuiv %s\n", QUIV_SHORT_VERSION);
        return 0;
    }
    if (UIDisplay::missing(args)) {
        say(QString::fromLatin1(kNoDisplay));
        return 2;
    }
    // A display that is named but does not answer ends the same way.
    std::optional<UIDisplay::Guard> opening(std::in_place, QStringLiteral("sendToQuiv: %1").arg(QLatin1String(kNoDisplay)));
    QApplication app(argc, argv);
    opening.reset();
    QApplication::setApplicationName(QStringLiteral("sendToQuiv"));
    QApplication::setApplicationVersion(QStringLiteral(QUIV_SHORT_VERSION));
    if (!UIApplication::setUp(QApplication::arguments(), &error)) {
        say(error);
        return 2;
    }
    QVShareSysLog::install();
    // Tests only: a shorter deadline for each request (at most the usual 60 s), a shorter idle
    // time-out for a read (at most the usual 20 s).
    if (const int ms = qEnvironmentVariableIntValue("QUIV_SHARE_DEADLINE_MS"); ms > 0 && ms < QVShareRequest::deadlineMs())
        QVShareRequest::setDeadlineMs(ms);
    if (const int ms = qEnvironmentVariableIntValue("QUIV_SHARE_TIMEOUT_MS"); ms > 0 && ms < QVShareRequest::timeoutMs())
        QVShareRequest::setTimeoutMs(ms);

    auto *window = new UIWindow();
    window->setWindowTitle(QStringLiteral("发布到荟页"));
    auto *sheet = new QVShareViewController(cmd.items);
    int exitCode = 1;
    QString lastSaid;
    QObject::connect(sheet, &QVShareViewController::messageShown, &app,
                     [&lastSaid](QVShareViewController::HudKind, const QString &text) {
                         say(text);
                         lastSaid = text;
                     });
    QObject::connect(sheet, &QVShareViewController::closed, &app, [&exitCode, &lastSaid, sheet](bool) {
        // Only an added link counts as done; a post left without an answer is told apart.
        exitCode = statusOf(sheet);
        if (exitCode == 4 && lastSaid != QVShareViewController::unknownOutcomeText())
            say(QVShareViewController::unknownOutcomeText());
        QApplication::exit(exitCode);
    });
    const bool trace = cmd.trace;
    const QString shot = cmd.screenshot;
    QObject::connect(sheet, &QVShareViewController::formShown, &app, [trace, shot, clock, window]() {
        // Let the form paint once before it is measured or pictured.
        QTimer::singleShot(shot.isEmpty() ? 0 : 600, window, [trace, shot, clock, window]() {
            window->repaint();
            if (trace) {
                std::printf("%8.1f ms  form on screen\nresident memory: %.1f MB\nweb engine loaded: %s\n",
                            double(clock.nsecsElapsed()) / 1e6, ProcessStats::residentMegabytes(),
                            webEngineMapped() ? "yes" : "no");
                std::fflush(stdout);
            }
            if (!shot.isEmpty() && !window->grab().save(shot))
                say(QStringLiteral("cannot write %1").arg(shot));
            if (trace || !shot.isEmpty())
                QApplication::exit(3);
        });
    });
    window->setRootViewController(sheet);
    window->makeKeyAndVisible();
    const int rc = app.exec();
    const int status = statusOf(sheet);
    delete window;
    if (rc == 3 || rc == exitCode)
        return rc;
    return status;
}
