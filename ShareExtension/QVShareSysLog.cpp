/*
 * Opens the system log with the extension's ident and PID, turns off DebugLog's console output,
 * and sends every debug entry to syslog at warning level.
 */
#include "ShareExtension/QVShareSysLog.h"

#include "Platform/Foundation/DebugLog.h"

#include <syslog.h>

namespace QVShareSysLog {
void install()
{
    openlog("sendToQuiv", LOG_PID, LOG_USER);
    DebugLog::setConsoleEnabled(false);
    DebugLog::setSink([](const QString &file, const QString &method, int line, const QString &text) {
        const QByteArray out = QStringLiteral("[%1 %2:%3] %4").arg(file, method).arg(line).arg(text).toUtf8();
        // Passing the text through "%s" stops a percent sign in it from being read as a format
        // directive.
        syslog(LOG_WARNING, "%s", out.constData());
    });
}
}
