#pragma once
// Header-only: what the debug log says while a LogWatch lives. The sink goes with it, so a check
// that fails and returns early leaves no sink behind to write into a finished test's locals.
#include "Platform/Foundation/DebugLog.h"

#include <QStringList>

struct LogWatch {
    QStringList lines;   // the text of each line, in order
    QStringList methods; // the method that wrote each line
    QStringList files;   // and its source file

    LogWatch()
    {
        DebugLog::setSink([this](const QString &file, const QString &method, int, const QString &text) {
            lines << text;
            methods << method;
            files << file;
        });
    }
    ~LogWatch() { stop(); }
    LogWatch(const LogWatch &) = delete;
    LogWatch &operator=(const LogWatch &) = delete;

    // Stops listening before the end of the scope; what was heard stays.
    void stop()
    {
        if (m_listening)
            DebugLog::setSink({});
        m_listening = false;
    }

private:
    bool m_listening = true;
};
