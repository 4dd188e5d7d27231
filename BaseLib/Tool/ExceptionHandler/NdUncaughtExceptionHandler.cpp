#include "BaseLib/Tool/ExceptionHandler/NdUncaughtExceptionHandler.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace {

const char kFileName[] = "Exception.txt";

// Fixed at install time: the hook runs while the process is going down and
// must not go looking for folders then.
std::string &reportPathBytes()
{
    static std::string path;
    return path;
}

// Lives on the main thread; the worker posts its log line through it.
QPointer<QObject> &mainPoster()
{
    static QPointer<QObject> poster;
    return poster;
}

std::string demangle(const char *mangled)
{
    int status = 0;
    char *out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && out) {
        std::string s(out);
        std::free(out);
        return s;
    }
    std::free(out);
    return mangled;
}

// "binary(_ZN3foo3barEv+0x1a) [0x..]" -> "binary(foo::bar()+0x1a) [0x..]"
std::string readableFrame(const char *frame)
{
    std::string s(frame);
    const auto open = s.find('(');
    const auto plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1)
        return s;
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    return s.substr(0, open + 1) + demangle(mangled.c_str()) + s.substr(plus);
}

std::string reportBytes(const std::string &name, const std::string &reason, const std::string &stack)
{
    return "=============异常崩溃报告开始=============\n===name:===\n" + name + "\n===reason:===\n" + reason
        + "\n===callStackSymbols:===\n" + stack + "\n=============异常崩溃报告完毕=============";
}

// Plain system calls only: a complete new file or none.
void writeReportAtomically(const std::string &bytes)
{
    const std::string &path = reportPathBytes();
    if (path.empty())
        return;
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool complete = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || ::rename(tmp.c_str(), path.c_str()) != 0)
        ::unlink(tmp.c_str());
}

void terminateHook()
{
    std::string name;
    std::string reason;
    if (std::exception_ptr current = std::current_exception()) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        name = type ? demangle(type->name()) : std::string("unknown");
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            reason = e.what();
        } catch (...) {
        }
    } else {
        name = "std::terminate";
        reason = "terminate called without an active exception";
    }

    void *frames[128];
    const int count = ::backtrace(frames, 128);
    std::string stack;
    if (char **symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) {
            if (i)
                stack += '\n';
            stack += readableFrame(symbols[i]);
        }
        std::free(symbols);
    }

    writeReportAtomically(reportBytes(name, reason, stack));
    // The process goes down as for any uncaught exception; no other handler runs.
    std::abort();
}

void logOnMainThread(const QString &text)
{
    QObject *poster = mainPoster().data();
    if (poster) {
        QMetaObject::invokeMethod(poster, [text] { BXLog(text); }, Qt::QueuedConnection);
    } else {
        BXLog(text);
    }
}

} // namespace

void NdUncaughtExceptionHandler::setDefaultHandler()
{
    const QString path = reportPath();
    reportPathBytes() = QFile::encodeName(path).toStdString();
    std::set_terminate(terminateHook);

    if (!mainPoster())
        mainPoster() = new QObject; // lives as long as the process
    // Which file is the previous report is settled now, before anything can crash;
    // the worker gets it ready-made and touches only that file and the log.
    struct stat st {};
    if (::stat(reportPathBytes().c_str(), &st) != 0)
        return;
    const quint64 device = quint64(st.st_dev), inode = quint64(st.st_ino);
    QThreadPool::globalInstance()->start([path, device, inode] { consumeReportAt(path, device, inode); });
}

std::terminate_handler NdUncaughtExceptionHandler::getHandler()
{
    return std::get_terminate();
}

QString NdUncaughtExceptionHandler::reportText(const QString &name, const QString &reason,
                                               const QStringList &callStackSymbols)
{
    return QString::fromStdString(reportBytes(name.toStdString(), reason.toStdString(),
                                              callStackSymbols.join(u'\n').toStdString()));
}

QString NdUncaughtExceptionHandler::reportPath()
{
    return AppPaths::documents() + u'/' + QLatin1String(kFileName);
}

void NdUncaughtExceptionHandler::exceptionHandler(const QString &name, const QString &reason,
                                                  const QStringList &callStackSymbols)
{
    const QString text = reportText(name, reason, callStackSymbols);
    AppPaths::writePrivateFile(reportPath(), text.toUtf8());
    BXLog(text);
}

bool NdUncaughtExceptionHandler::consumePreviousReport()
{
    const QString path = reportPath();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return consumeReportAt(path, quint64(st.st_dev), quint64(st.st_ino));
}

bool NdUncaughtExceptionHandler::consumeReportAt(const QString &path, quint64 device, quint64 inode)
{
    // Only the file that was there at start is the previous report: a crash during
    // this start writes a new file (new inode) that must survive for the next one.
    auto isPrevious = [device, inode](const struct stat &st) {
        return quint64(st.st_dev) == device && quint64(st.st_ino) == inode;
    };
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat readStat {};
    QByteArray bytes;
    if (::fstat(fd, &readStat) == 0 && isPrevious(readStat)) {
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            bytes.append(buf, n);
    }
    ::close(fd);
    if (bytes.isEmpty())
        return false;
    logOnMainThread(QStringLiteral("-----*** Last Crash errorMsg ***----- :\n%1").arg(QString::fromUtf8(bytes)));

    // Claim whatever is in place now and delete it only if it is still the previous report.
    const QByteArray claimed = name + ".read";
    if (::rename(name.constData(), claimed.constData()) != 0)
        return true;
    struct stat claimedStat {};
    const bool previous = ::stat(claimed.constData(), &claimedStat) == 0 && isPrevious(claimedStat);
    if (previous || ::renameat2(AT_FDCWD, claimed.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) != 0)
        ::unlink(claimed.constData());
    return true;
}

QString NdUncaughtExceptionHandler::applicationDocumentsDirectory() const
{
    return AppPaths::documents();
}
