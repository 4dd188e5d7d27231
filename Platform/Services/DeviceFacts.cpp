/*
 * Reports machine, system and app identity, and the screen's size and scale, where an override
 * from setScreenOverride wins over the primary screen until cleared.
 */
#include "Platform/Services/DeviceFacts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <sys/utsname.h>

#ifndef QUIV_SHORT_VERSION
// Used only when the build defines no version of its own.
#define QUIV_SHORT_VERSION "5.0.0"
#endif

namespace {
bool g_override = false;
QSizeF g_points;
double g_scale = 0;

QScreen *primaryScreen()
{
    // Without a QGuiApplication there is no screen to ask, so the size and scale fall back to
    // their fixed defaults.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
}

namespace DeviceFacts {

QString machine()
{
    struct utsname u;
    if (::uname(&u) != 0)
        return QString();
    return QString::fromUtf8(u.machine);
}

QString systemVersion()
{
    return QSysInfo::productVersion();
}

QString identifierForVendor()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString bundleIdentifier()
{
    return QStringLiteral("com.quiv.app");
}

QString shortVersion()
{
    return QStringLiteral(QUIV_SHORT_VERSION);
}

QSizeF screenSizePoints()
{
    if (g_override)
        return g_points;
    if (QScreen *s = primaryScreen())
        return s->geometry().size();
    return QSizeF(375, 667);
}

double screenScale()
{
    if (g_override)
        return g_scale;
    if (QScreen *s = primaryScreen())
        return s->devicePixelRatio();
    return 2.0;
}

void setScreenOverride(const QSizeF &points, double scale)
{
    g_override = true;
    g_points = points;
    // A zero or negative scale is stored as 1.0.
    g_scale = scale > 0 ? scale : 1.0;
}

void clearScreenOverride()
{
    // Only the flag is cleared; the old points and scale go unused until the next override
    // replaces them.
    g_override = false;
}

}
