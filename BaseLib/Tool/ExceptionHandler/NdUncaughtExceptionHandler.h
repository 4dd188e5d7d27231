#pragma once
#include <QString>
#include <QStringList>
#include <exception>

// Leaves a crash report ("Exception.txt" in Documents) when an exception escapes
// to the top, and hands the previous report to the debug log at the next start.
class NdUncaughtExceptionHandler
{
public:
    // Installs the terminate hook, then reads the previous report on a worker thread.
    // Call it first thing in main, before the application object exists.
    static void setDefaultHandler();
    static std::terminate_handler getHandler();

    // Writes the report file for an exception described by hand and logs the report.
    static void exceptionHandler(const QString &name, const QString &reason, const QStringList &callStackSymbols);

    // The report text for the three parts; the stack is one frame a line.
    static QString reportText(const QString &name, const QString &reason, const QStringList &callStackSymbols);
    static QString reportPath();

    // Reads, logs and deletes a previous report right now (the worker's job); returns whether one was found.
    static bool consumePreviousReport();

    QString applicationDocumentsDirectory() const;

private:
    static bool consumeReportAt(const QString &path, quint64 device, quint64 inode);
};
