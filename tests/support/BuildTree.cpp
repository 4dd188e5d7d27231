/*
 * Finds the build folder by walking up from the executable to the first folder holding
 * CMakeCache.txt, and the checkout from that cache's CMAKE_HOME_DIRECTORY entry. Each is looked up
 * once per process. When either is missing, a warning is logged and built or source returns an
 * empty string.
 */
#include "tests/support/BuildTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString buildDir()
{
    static const QString dir = [] {
        QDir d(QCoreApplication::applicationDirPath());
        do {
            if (d.exists(QStringLiteral("CMakeCache.txt")))
                return d.absolutePath();
        } while (d.cdUp());
        qWarning("%s is not in a build folder", qPrintable(QCoreApplication::applicationFilePath()));
        return QString();
    }();
    return dir;
}

QString sourceDir()
{
    static const QString dir = [] {
        QFile cache(buildDir() + QStringLiteral("/CMakeCache.txt"));
        if (!buildDir().isEmpty() && cache.open(QIODevice::ReadOnly))
            for (const QByteArray &line : cache.readAll().split('\n'))
                if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                    return QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1).trimmed());
        qWarning("no checkout named in %s/CMakeCache.txt", qPrintable(buildDir()));
        return QString();
    }();
    return dir;
}

// An empty base gives an empty result rather than a path from the root.
QString under(const QString &dir, const QString &relative) { return dir.isEmpty() ? QString() : dir + '/' + relative; }
}

namespace BuildTree {
QString built(const QString &relative) { return under(buildDir(), relative); }
QString source(const QString &relative) { return under(sourceDir(), relative); }
}
