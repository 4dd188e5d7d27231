#pragma once
// Runs a test executable's tests on an X server of their own (Xvfb), in a process of their own, as
// a user's desktop has them: the window system's focus, popups and clipboard, and a process that
// ends under a test fails it. Without the X tools the tests run on the platform the suite names.
#include "tests/extension/XDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <functional>

// `tests` runs the tests in the process on the display (or here, without the X tools).
inline int runOnOwnDisplay(int argc, char **argv, const std::function<int(int, char **)> &tests)
{
    if (!qEnvironmentVariableIsEmpty("QUIV_TEST_OWN_DISPLAY") || !XDisplay::toolsPresent())
        return tests(argc, argv);
    QCoreApplication app(argc, argv);
    XDisplay x;
    if (!x.start()) {
        std::fprintf(stderr, "FAIL: the X server did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIV_TEST_OWN_DISPLAY", "1");
    env.insert("DISPLAY", x.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    for (const char *scale : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI"})
        env.remove(scale);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!child.waitForStarted(QuivTest::kWaitMs) || !child.waitForFinished(-1)) {
        std::fprintf(stderr, "FAIL: the tests did not run\n");
        return 1;
    }
    if (child.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "FAIL: the tests' process ended with a crash (signal %d)\n", child.exitCode());
        return 1;
    }
    return child.exitCode();
}
