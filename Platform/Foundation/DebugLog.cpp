/*
 * Every log call passes through write(), which masks mobile numbers and then sends the line to
 * stderr, to a test sink, or to both. When neither is on, it returns before doing any work.
 */
#include "Platform/Foundation/DebugLog.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {
DebugLog::Sink &sink()
{
    static DebugLog::Sink s;
    return s;
}
bool &console()
{
    // Read once: when set, any nonzero value turns the console on; when unset, it is on.
    static bool on = qEnvironmentVariableIsSet("QUIV_DEBUG_LOG") ? qEnvironmentVariableIntValue("QUIV_DEBUG_LOG") != 0 : true;
    return on;
}
}

namespace DebugLog {

QString redact(const QString &text)
{
    // Cheap test first: most lines hold no run of digits long enough.
    int run = 0, longest = 0;
    for (const QChar c : text) {
        // Spaces and dashes inside a digit run keep its count. "138 1234 5678" reaches 11 and is
        // searched; "2024-01-01" peaks at 4 and is not.
        run = c.isDigit() ? run + 1 : (c == u' ' || c == u'-') && run > 0 ? run : 0;
        longest = qMax(longest, run);
    }
    if (longest < 11)
        return text;
    // Digits right before or after the number rule out a match inside a longer number. The prefix
    // may be +86, its URL-escaped form (hence case-insensitive) or 0086.
    static const QRegularExpression mobile(
        QStringLiteral("(?<![0-9])(?:(?:\\+|%2B|00)?86[- ]?)?1[3-9][0-9](?:[- ]?[0-9]{4}){2}(?![0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(mobile, QStringLiteral("<mobile>"));
    return out;
}

void write(const char *file, const char *method, int line, const QString &rawText)
{
    if (!console() && !sink())
        return; // nobody reads it: every request logs its address, so this path stays free
    // Masked once, so the console and the sink receive the same text.
    const QString text = redact(rawText);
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
