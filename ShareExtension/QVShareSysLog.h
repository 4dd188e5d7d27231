#pragma once

// In the extension the debug log of the compiled-in view helpers goes to the system log
// (syslog, which journald collects) instead of the console.
namespace QVShareSysLog {
void install();
}
