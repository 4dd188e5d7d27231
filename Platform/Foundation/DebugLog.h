#pragma once
#include <QString>
#include <functional>

// The one debug-log call of the application: file, method, line and text.
// Mobile numbers never reach the log, whichever field or text carries them.
namespace DebugLog {
void write(const char *file, const char *method, int line, const QString &text);
// Tests watch what was logged; pass an empty function to stop.
using Sink = std::function<void(const QString &file, const QString &method, int line, const QString &text)>;
void setSink(Sink sink);
// Off by default in tests to keep output short; QUIV_DEBUG_LOG=1 turns the console on.
void setConsoleEnabled(bool on);
// The text with every mobile number in it (11 digits from 13x to 19x, with or without +86,
// spaces or dashes) masked. Everything written to the log goes through it.
QString redact(const QString &text);
}

#define BXLog(text) ::DebugLog::write(__FILE__, __func__, __LINE__, (text))
