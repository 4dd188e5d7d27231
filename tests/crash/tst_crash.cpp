/*
 * Tests the uncaught-exception handler by having the test executable run itself again as a child
 * process that throws, then reading the report file the handler leaves in an isolated home
 * directory. The child side installs the handler before the application object exists and,
 * depending on its mode, throws from the event loop or from a separate thread, or starts normally
 * with a log sink that echoes each log line to stdout. The test side creates a fresh TestHome in
 * init and starts the child with QUIV_HOME pointing at it. It then checks the report's exact
 * layout, that a later start logs and deletes the report only once, and edge cases such as an
 * empty report or a crash while the report is being read.
 */
#include "BaseLib/Tool/ExceptionHandler/NdUncaughtExceptionHandler.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/LogWatch.h"
#include "tests/support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

// ---- child side: the test executable runs itself with "--child <mode>" ----

namespace quivtest {
// Own exception type; the "own exception type" row expects the report to name it as
// "quivtest::ReaderFault".
struct ReaderFault : std::logic_error {
    using std::logic_error::logic_error;
};
}

// One function per kind, so that the throw site keeps its own exported name.
[[gnu::noinline]] void throwStdFault()
{
    // The message mixes quotes with non-ASCII text, so the test can check that the reason line is
    // written as UTF-8 without escaping. The data table must repeat it byte for byte.
    throw std::runtime_error("disk quota \"exceeded\" 已满");
}
[[gnu::noinline]] void throwOwnFault()
{
    throw quivtest::ReaderFault("reader lost its page");
}
[[gnu::noinline]] void throwPlainValue()
{
    // A non-class value; the "int" row expects an empty reason and an empty frame for it.
    throw 42;
}

// Any mode other than these three returns without throwing.
void throwFromDeepInside(const char *mode)
{
    if (!std::strcmp(mode, "std"))
        throwStdFault();
    else if (!std::strcmp(mode, "custom"))
        throwOwnFault();
    else if (!std::strcmp(mode, "int"))
        throwPlainValue();
}

static int runChild(int argc, char **argv)
{
    // Core dumps are switched off so the deliberate crashes leave no core files; the setrlimit
    // result is ignored.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const char *mode = argc > 2 ? argv[2] : "";

    // As in the application: the hook goes in before the application object exists.
    NdUncaughtExceptionHandler::setDefaultHandler();
    QCoreApplication app(argc, argv);

    if (!std::strcmp(mode, "start")) {
        DebugLog::setConsoleEnabled(false);
        // Each log text is printed as "LOG<text>" and flushed at once, which is the exact form
        // nextStartLogsAndDeletesReport searches for.
        DebugLog::setSink([](const QString &, const QString &, int, const QString &text) {
            std::fputs(("LOG<" + text + ">\n").toUtf8().constData(), stdout);
            std::fflush(stdout);
        });
        // Once the worker is done, its log line is already queued ahead of the quit.
        QTimer::singleShot(0, &app, [&app] {
            // Blocks until every global pool thread is idle, so the worker that logs the last
            // report has finished before the quit is queued.
            QThreadPool::globalInstance()->waitForDone();
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        return app.exec();
    }
    if (!std::strcmp(mode, "crash-while-reading")) {
        // Dies just as the previous report reaches the log, while the worker is finishing with it.
        DebugLog::setConsoleEnabled(false);
        DebugLog::setSink([](const QString &, const QString &, int, const QString &text) {
            // When the previous report is logged, this sink throws, so the handler writes a new
            // report while the old one is still being handled.
            if (text.contains(QStringLiteral("Last Crash")))
                throwFromDeepInside("std");
        });
        // Quits after five seconds if the "Last Crash" line never arrives.
        QTimer::singleShot(5000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (!std::strcmp(mode, "thread")) {
        // The exception escapes the thread's function, which ends the process before join returns.
        std::thread([] { throwFromDeepInside("std"); }).join();
        return 0;
    }
    // Thrown from inside the event loop, as a slot would.
    QTimer::singleShot(0, &app, [mode] { throwFromDeepInside(mode); });
    return app.exec();
}

// ---- test side ----

class TestCrash : public QObject
{
    Q_OBJECT

    struct ChildResult {
        QProcess::ExitStatus status;
        QString out;
    };

    ChildResult runChildProcess(const QString &mode)
    {
        QProcess p;
        // The child inherits the test's environment, but QUIV_HOME sends its files into this
        // test's temporary home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIV_HOME"), m_home->path());
        env.insert(QStringLiteral("QUIV_DEBUG_LOG"), QStringLiteral("0"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_home->path());
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        // A child still running after kWaitMs is killed and waited for again; the killed child
        // then reports CrashExit.
        if (!p.waitForFinished(QuivTest::kWaitMs)) {
            p.kill();
            p.waitForFinished(QuivTest::kWaitMs);
        }
        // Standard output is read only after the child exits; standard error is not captured.
        return {p.exitStatus(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    QString reportPath() const { return m_home->path() + QStringLiteral("/Documents/Exception.txt"); }

    QString readReport() const
    {
        QFile f(reportPath());
        // A missing or unreadable report gives an empty string, which fails the shape match below.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void writeReport(const QByteArray &bytes)
    {
        // A fresh home may have no Documents directory yet.
        QDir().mkpath(m_home->path() + QStringLiteral("/Documents"));
        QFile f(reportPath());
        // QVERIFY here returns only from this helper, not from the calling test.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<TestHome> m_home;

private slots:
    void init()
    {
        // Each test function gets a new home, and the shared AppPaths and UserDefaults state is
        // reset before it runs.
        m_home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
    }

    void uncaughtExceptionLeavesReport_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("frame");
        QTest::newRow("standard exception in a slot")
            << "std" << "std::runtime_error" << QString::fromUtf8("disk quota \"exceeded\" 已满") << "throwStdFault()";
        QTest::newRow("own exception type")
            << "custom" << "quivtest::ReaderFault" << "reader lost its page" << "throwOwnFault()";
        // Empty strings for reason and frame; contains("") is always true, so this row's frame
        // check passes whatever the stack holds.
        QTest::newRow("not an exception class") << "int" << "int" << "" << "";
        QTest::newRow("worker thread") << "thread" << "std::runtime_error"
                                       << QString::fromUtf8("disk quota \"exceeded\" 已满") << "throwStdFault()";
    }

    void uncaughtExceptionLeavesReport()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(QString, frame);

        const ChildResult r = runChildProcess(mode);
        // The handler must let the process end abnormally, not exit normally.
        QCOMPARE(r.status, QProcess::CrashExit);

        const QString report = readReport();
        // The pattern is anchored at both ends. Captures 1 and 2 are single lines because '.' does
        // not match a newline, while capture 3 uses [\s\S] so that it spans every frame line.
        static const QRegularExpression shape(QString::fromUtf8(
            "^=============异常崩溃报告开始=============\n===name:===\n(.*)\n===reason:===\n(.*)\n"
            "===callStackSymbols:===\n([\\s\\S]*)\n=============异常崩溃报告完毕=============$"));
        const QRegularExpressionMatch m = shape.match(report);
        QVERIFY2(m.hasMatch(), qPrintable(report));
        QCOMPARE(m.captured(1), name);
        QCOMPARE(m.captured(2), reason);
        const QStringList frames = m.captured(3).split(u'\n');
        // More than two frame lines, so a stack of one or two entries fails.
        QVERIFY(frames.size() > 2);
        // Frames are demangled, and the throw site is on the stack.
        QVERIFY2(m.captured(3).contains(frame), qPrintable(m.captured(3)));

        // Atomic write: nothing half-written is left beside the report.
        QCOMPARE(QDir(m_home->path() + QStringLiteral("/Documents")).entryList({QStringLiteral("*.tmp")}, QDir::Files),
                 QStringList());
    }

    void newerReportReplacesUnreadOne()
    {
        // The second crash overwrites the report left by the first one before anything reads it.
        QCOMPARE(runChildProcess(QStringLiteral("custom")).status, QProcess::CrashExit);
        QCOMPARE(runChildProcess(QStringLiteral("std")).status, QProcess::CrashExit);
        const QString report = readReport();
        QVERIFY(report.contains(QStringLiteral("std::runtime_error")));
        QVERIFY(!report.contains(QStringLiteral("ReaderFault")));
    }

    void nextStartLogsAndDeletesReport()
    {
        QCOMPARE(runChildProcess(QStringLiteral("custom")).status, QProcess::CrashExit);
        const QString report = readReport();
        QVERIFY(!report.isEmpty());

        const ChildResult r = runChildProcess(QStringLiteral("start"));
        QCOMPARE(r.status, QProcess::NormalExit);
        // Expected log text: the prefix line, then the whole report verbatim, then the closing '>'
        // written by the sink.
        const QString expected = QStringLiteral("LOG<-----*** Last Crash errorMsg ***----- :\n") + report + u'>';
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
        // Counting the marker proves the report was logged exactly once.
        QCOMPARE(r.out.count(QStringLiteral("Last Crash errorMsg")), 1);
        QVERIFY(!QFile::exists(reportPath()));

        // Read once: a further start has nothing to say.
        const ChildResult again = runChildProcess(QStringLiteral("start"));
        QVERIFY(!again.out.contains(QStringLiteral("Last Crash")));
    }

    void crashDuringReadingKeepsTheNewReport()
    {
        QCOMPARE(runChildProcess(QStringLiteral("custom")).status, QProcess::CrashExit);
        // The second child throws while the first report is being handled; the report left
        // afterwards must be the one this crash wrote.
        QCOMPARE(runChildProcess(QStringLiteral("crash-while-reading")).status, QProcess::CrashExit);
        // The old report was read; the new one must not be deleted in its place.
        const QString report = readReport();
        QVERIFY2(report.contains(QStringLiteral("std::runtime_error")), qPrintable(report));
    }

    void emptyReportIsNeitherLoggedNorDeleted()
    {
        // An empty file is present, so the check is that it is skipped, not just that it is
        // missing.
        writeReport(QByteArray());
        const ChildResult r = runChildProcess(QStringLiteral("start"));
        QVERIFY(!r.out.contains(QStringLiteral("Last Crash")));
        QVERIFY(QFile::exists(reportPath()));
    }

    void handWrittenReportWithEmptyStack()
    {
        LogWatch log;
        // Called in-process with an empty frame list, which writes the report into the current
        // home and logs it.
        NdUncaughtExceptionHandler::exceptionHandler(QStringLiteral("NSRangeException"), QStringLiteral("index 3 beyond bounds"), {});
        log.stop();

        const QString expected = QString::fromUtf8(
            "=============异常崩溃报告开始=============\n===name:===\nNSRangeException\n===reason:===\n"
            "index 3 beyond bounds\n===callStackSymbols:===\n\n=============异常崩溃报告完毕=============");
        QCOMPARE(readReport(), expected);
        QCOMPARE(log.lines, QStringList{expected});
        // reportText puts each frame on its own line between the header and the footer; with no
        // frames (above) only an empty line remains there.
        QCOMPARE(NdUncaughtExceptionHandler::reportText(QStringLiteral("a"), QStringLiteral("b"),
                                                        {QStringLiteral("f1"), QStringLiteral("f2")}),
                 QString::fromUtf8("=============异常崩溃报告开始=============\n===name:===\na\n===reason:===\nb\n"
                                   "===callStackSymbols:===\nf1\nf2\n=============异常崩溃报告完毕============="));
    }
};

int main(int argc, char **argv)
{
    // The child branch runs before any QCoreApplication is created here, because runChild builds
    // its own.
    if (argc > 1 && !std::strcmp(argv[1], "--child"))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCrash t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_crash.moc"
