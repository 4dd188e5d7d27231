#pragma once
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

inline double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Milliseconds since the process started (from the kernel's start time is not portable;
// main's entry is close enough, as both programs are measured the same way).
inline QElapsedTimer &sinceMain()
{
    static QElapsedTimer t;
    return t;
}
