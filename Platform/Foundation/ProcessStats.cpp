/*
 * Reads this process's resident size from /proc and hands free heap pages back to the system
 * through glibc.
 */
#include "Platform/Foundation/ProcessStats.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace ProcessStats {

double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void releaseFreeMemory() { ::malloc_trim(0); }

}
