#pragma once
#include <QString>
#include <functional>

// The one debug-log call of the application: file, method, line and text.
namespace DebugLog {
void write(const char *file, const char *method, int line, const QString &text);
// Tests watch what was logged; pass an empty function to stop.
using Sink = std::function<void(const QString &file, const QString &method, int line, const QString &text)>;
void setSink(Sink sink);
// Off by default in tests to keep output short; QUIV_DEBUG_LOG=1 turns the console on.
void setConsoleEnabled(bool on);
}

#define BXLog(text) ::DebugLog::write(__FILE__, __func__, __LINE__, (text))
