/*
 * Makes one temporary home per process; setUp returns at once after its first call, and home() is
 * empty before it.
 */
#include "fuzz/FuzzSupport.h"

#include "Platform/Foundation/DebugLog.h"

namespace {
QTemporaryDir *g_home = nullptr;
}

namespace FuzzSupport {

void setUp()
{
    if (g_home)
        return;
    // Static because QCoreApplication keeps references to argc and argv.
    static int argc = 1;
    static char name[] = "quiv-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    g_home = new QTemporaryDir;
    qputenv("QUIV_HOME", g_home->path().toLocal8Bit());
    DebugLog::setConsoleEnabled(false);
}

QString home()
{
    return g_home ? g_home->path() : QString();
}

}
