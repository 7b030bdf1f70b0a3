/*
 * Keeps one optional process-wide log and appends time-stamped entries to its file. InitAppLog or
 * OpenLogFile installs the log, the write functions take it from GlobalLogFile and do nothing when
 * it is empty, and ResetAppLog removes it. The shared pointer has no lock, so the functions that
 * use it check for the main thread first. File failures become EInOutError, which WriteToLogFile
 * passes on and TryWriteToLogFile turns into a warning.
 */
#include "core/files/applog.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "platform/os/fileio.h"
#include "platform/os/library.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/format.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace core {

namespace {

// Returns a reference to the pointer itself, so callers can replace or reset the shared log
// through it.
platform::IntfPtr<ILogFile>& GlobalLogFile()
{
    static platform::IntfPtr<ILogFile> log;
    return log;
}

// The runtime's texts of its input/output errors.
[[noreturn]] void RaiseInOutError(int errnoValue)
{
    const uint32_t code = platform::WindowsErrorFromErrno(errnoValue);
    QString message;
    switch (code) {
    case platform::ERROR_FILE_NOT_FOUND:
        message = QStringLiteral("File not found");
        break;
    case platform::ERROR_PATH_NOT_FOUND:
        message = QStringLiteral("Invalid filename");
        break;
    case platform::ERROR_ACCESS_DENIED:
        message = QStringLiteral("File access denied");
        break;
    default:
        message = QStringLiteral("I/O error %1").arg(code);
        break;
    }
    throw EInOutError(code, message);
}

QString DefaultLogFileName()
{
    // The runtime's ChangeFileExt: the extension starts at the name's last ".".
    const QString program = QFileInfo(platform::ProgramFileName()).fileName();
    // Only the last extension goes: "a.b.exe" gives "a.b.LogFile.txt", and a name without a dot is
    // kept whole.
    const int dot = program.lastIndexOf(u'.');
    const QString name = (dot < 0 ? program : program.left(dot)) + QStringLiteral(".LogFile.txt");
    return GetLogDir() + name;
}

} // namespace

EInOutError::EInOutError(uint32_t ErrorCode, const QString& Message) : Exception(Message), FErrorCode(ErrorCode)
{ }

// The path is made absolute once, so a later change of the current folder does not move the log.
TLogFile::TLogFile(const QString& FileName) : FFileName(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()))
{ }

void TLogFile::Add(const QString& text)
{
    const QString stamp =
        platform::FormatDateTime(QStringLiteral("ddddd tt"), platform::Now(), platform::SystemFormatSettings());
    const QString entry = u'[' + stamp + QStringLiteral("]\r\n") + text + QStringLiteral("\r\n");
    const QByteArray bytes = platform::EncodeCp1250(entry);

    // Tested for each entry, so a folder removed while the program runs is made again.
    if (!QFileInfo::exists(FFileName)) {
        // A folder that cannot be made shows as the failure to create the file.
        QDir().mkpath(QFileInfo(FFileName).absolutePath());
    }
    const int fd = platform::OpenFile(FFileName, platform::TOpenMode::AppendCreate);
    if (fd < 0)
        RaiseInOutError(errno);
    const bool written = platform::WriteAll(fd, bytes);
    // Closing may overwrite errno, so the write's value is saved first. The close comes before
    // either raise, so a failed write does not leak the descriptor.
    const int writeErrno = errno;
    const bool closed = platform::CloseFile(fd);
    if (!written)
        RaiseInOutError(writeErrno);
    if (!closed)
        RaiseInOutError(errno);
}

platform::IntfPtr<ILogFile> OpenLogFile(const QString& FileName)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    const QString name = FileName.isEmpty() ? DefaultLogFileName() : FileName;
    platform::IntfPtr<ILogFile> log = NewIntf<ILogFile, TLogFile>(name);
    // The earlier log, if there was one, lives on only while somebody else holds a reference to
    // it. No file is touched yet, so a bad name shows at the first Add.
    GlobalLogFile() = log;
    return log;
}

void InitAppLog(const QStringList& Parameters)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    for (const QString& param : Parameters) {
        // Positions count from 1: in "/applog=/tmp/a.txt" characters 2 to 8 are the key and the
        // name starts at 9. The first character is not checked, but "--applog=" does not match, as
        // its second character is another dash.
        const QString key = platform::UpperCase(platform::DelphiCopy(param, 2, 7));
        if (key == u"APPLOG=" || key == u"LOGAPP=") {
            OpenLogFile(platform::DelphiCopy(param, 9, int(param.size())));
            return;
        }
    }
}

platform::IntfPtr<ILogFile> CurrentLogFile()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return GlobalLogFile();
}

void ResetAppLog()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    GlobalLogFile().Reset();
}

void WriteToLogFile(const QString& text)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // The local copy holds a reference, so the log outlives the call even if the global pointer is
    // reset meanwhile.
    if (const platform::IntfPtr<ILogFile> log = GlobalLogFile())
        log->Add(text);
}

bool TryWriteToLogFile(const QString& text)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    const platform::IntfPtr<ILogFile> log = GlobalLogFile();
    // A log that is off counts as success, so false means that a write failed.
    if (!log)
        return true;
    try {
        log->Add(text);
        return true;
    } catch (const platform::Exception& e) {
        // ILogFile has no file name; another implementation of it is reported with an empty one.
        const auto* file = dynamic_cast<const TLogFile*>(log.Get());
        qCWarning(lcCore).noquote() << QStringLiteral(
                                           "Nie można zapisać dziennika programu w pliku \"%1\" (%2); dziennik "
                                           "wyłączono.")
                                           .arg(file ? file->FileName() : QString(), e.Message());
        // Later calls find no log and return early, which keeps the warning from repeating. The
        // local reference still keeps the object alive here.
        GlobalLogFile().Reset();
        return false;
    }
}

void WriteToLogFileFmt(const QString& Format, std::initializer_list<platform::Variant> Args)
{
    WriteToLogFile(platform::Format(Format, Args));
}

} // namespace core
