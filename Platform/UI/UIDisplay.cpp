/*
 * Decides, before Qt starts, whether the chosen windowing platform will lack a display, and guards
 * the application object's construction. While a Guard lives, a message handler holds back every
 * platform message and turns a fatal one into the Guard's one line on standard error with exit
 * status 2. When the Guard ends, the previous handler returns and the held messages are replayed
 * through it in their order, so nothing said during an open that succeeds is lost.
 */
#include "Platform/UI/UIDisplay.h"

#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {
QByteArray g_line;
QtMessageHandler g_previous = nullptr;
// What the platform said while the display was opened: passed on once it opened, dropped when it
// could not be (the one line says it all).
struct Said {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<Said> g_said;

void whileOpening(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The line goes out through raw stdio and std::_Exit, so no atexit handler or static
    // destructor runs, and the messages held in g_said are dropped.
    if (type == QtFatalMsg) {
        std::fwrite(g_line.constData(), 1, size_t(g_line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(2);
    }
    g_said.append({type, QByteArray(context.category), text});
}
}

namespace UIDisplay {

bool missing(const QStringList &args)
{
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Qt's own option wins over the environment.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("-platform") || args.at(i) == QLatin1String("--platform"))
            platforms = args.at(i + 1);
    // Each entry's kind is the part before any ':' ("xcb:foo" gives "xcb"). Any entry other than
    // xcb or wayland* needs no display. With no platform named at all, the answer rests on DISPLAY
    // and WAYLAND_DISPLAY alone.
    for (const QString &p : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString kind = p.section(QLatin1Char(':'), 0, 0);
        if (kind != QLatin1String("xcb") && !kind.startsWith(QLatin1String("wayland")))
            return false;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Guard::Guard(const QString &line)
{
    g_line = line.toLocal8Bit();
    if (!g_line.endsWith('\n'))
        g_line += '\n';
    g_said.clear();
    // The replaced handler is kept so the destructor can put it back and replay through it.
    g_previous = qInstallMessageHandler(whileOpening);
}

Guard::~Guard()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    const QList<Said> said = std::exchange(g_said, {});
    for (const Said &s : said) {
        // Only the category survives the replay; file, line and function are gone.
        const QMessageLogContext context(nullptr, 0, nullptr, s.category.isEmpty() ? nullptr : s.category.constData());
        qt_message_output(s.type, context, s.text);
    }
}

}
