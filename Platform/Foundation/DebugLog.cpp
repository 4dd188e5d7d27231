#include "Platform/Foundation/DebugLog.h"

#include <QFileInfo>
#include <cstdio>

namespace {
DebugLog::Sink &sink()
{
    static DebugLog::Sink s;
    return s;
}
bool &console()
{
    static bool on = qEnvironmentVariableIsSet("QUIV_DEBUG_LOG") ? qEnvironmentVariableIntValue("QUIV_DEBUG_LOG") != 0 : true;
    return on;
}
}

namespace DebugLog {

void write(const char *file, const char *method, int line, const QString &text)
{
    const QString fileName = QFileInfo(QString::fromUtf8(file)).fileName();
    const QString methodName = QString::fromUtf8(method);
    if (console()) {
        const QByteArray out = QStringLiteral("[%1 %2:%3] %4\n").arg(fileName, methodName).arg(line).arg(text).toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    }
    if (sink())
        sink()(fileName, methodName, line, text);
}

void setSink(Sink s) { sink() = std::move(s); }
void setConsoleEnabled(bool on) { console() = on; }

}
