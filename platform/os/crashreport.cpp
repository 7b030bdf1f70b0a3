#include "platform/os/crashreport.h"

#include "platform/os/library.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array kSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Made ready at installation: nothing is allocated inside the handler.
char g_reportPath[4096];
char g_partPath[4096 + 32];
char g_folderPath[4096];
char g_header[512];
volatile sig_atomic_t g_installed = 0;

void WriteText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        text += written;
        left -= size_t(written);
    }
}

// The number as decimal text into Buffer (at least 12 characters).
const char* NumberText(int Value, char* Buffer)
{
    char digits[12];
    int n = 0;
    unsigned v = Value < 0 ? unsigned(-Value) : unsigned(Value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 11);
    int i = 0;
    if (Value < 0)
        Buffer[i++] = '-';
    while (n > 0)
        Buffer[i++] = digits[--n];
    Buffer[i] = '\0';
    return Buffer;
}

// A new file of this process's own for the report; a file of that name left by an
// earlier process of the same number that was killed while writing is removed first.
int CreatePart()
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(g_partPath, flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(g_partPath) == 0)
        fd = ::open(g_partPath, flags, 0600);
    return fd;
}

void OnFatalSignal(int Signal)
{
    // The platform's atomic replace (TFileReplacement) allocates, which a handler of a crash
    // must not; its steps are done here by hand with calls that are safe in a handler: a new
    // file beside the report, named for this process (two programs crashing at once never
    // write into one file), written, flushed, renamed over the report and the folder flushed.
    // A report cut short (a second crash, a full disk) never takes the place of a whole one.
    const int fd = CreatePart();
    if (fd >= 0) {
        char number[16];
        WriteText(fd, g_header);
        WriteText(fd, "Sygnał: ");
        WriteText(fd, NumberText(Signal, number));
        const char* name = sigabbrev_np(Signal);
        if (name) {
            WriteText(fd, " (SIG");
            WriteText(fd, name);
            WriteText(fd, ")");
        }
        WriteText(fd, "\nŚlad stosu:\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        const bool whole = ::fsync(fd) == 0;
        ::close(fd);
        if (whole && ::rename(g_partPath, g_reportPath) == 0) {
            const int folder = ::open(g_folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        } else {
            ::unlink(g_partPath);
        }
    }
    // The default action ends the process as the signal would have.
    ::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

} // namespace

QString CrashReportFileName(const QString& Folder)
{
    return QDir(Folder).filePath(QStringLiteral("awaria.txt"));
}

bool InstallCrashReport(const QString& Folder, const QString& Version)
{
    if (!QDir().mkpath(Folder))
        return false;
    const QByteArray path = QFile::encodeName(CrashReportFileName(Folder));
    const QByteArray folder = QFile::encodeName(QFileInfo(CrashReportFileName(Folder)).path());
    const QByteArray part = path + '.' + QByteArray::number(::getpid()) + ".part";
    const QByteArray header =
        QStringLiteral("Program %1 w wersji %2 zakończył się awarią.\n")
            .arg(QFileInfo(ProgramFileName()).fileName(), Version)
            .toUtf8();
    if (size_t(path.size()) >= sizeof g_reportPath || size_t(part.size()) >= sizeof g_partPath
        || size_t(folder.size()) >= sizeof g_folderPath
        || size_t(header.size()) >= sizeof g_header)
        return false;
    std::memcpy(g_reportPath, path.constData(), size_t(path.size()) + 1);
    std::memcpy(g_partPath, part.constData(), size_t(part.size()) + 1);
    std::memcpy(g_folderPath, folder.constData(), size_t(folder.size()) + 1);
    std::memcpy(g_header, header.constData(), size_t(header.size()) + 1);
    // The first backtrace loads what it needs; inside the handler nothing is loaded.
    void* frames[2];
    ::backtrace(frames, 2);
    struct sigaction action{};
    action.sa_handler = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    g_installed = 1;
    return true;
}

void UninstallCrashReport()
{
    if (!g_installed)
        return;
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    g_installed = 0;
}

QString TakeCrashReport(const QString& Folder)
{
    const QString report = CrashReportFileName(Folder);
    if (!QFileInfo(report).isFile())
        return QString();
    const QString kept = QDir(Folder).filePath(
        QStringLiteral("awaria-%1.txt").arg(QFileInfo(report).lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    if (QFile::exists(kept))
        QFile::remove(kept);
    return QFile::rename(report, kept) ? kept : report;
}

} // namespace platform
