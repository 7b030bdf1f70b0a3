#pragma once

#include "core/base/interfacedobject.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

namespace core {

// The optional diagnostic trace of the program. It is off unless the command line
// asks for it; while off, WriteToLogFile does nothing. Every entry is two lines, each
// ended by CR LF: "[" date and time "]", then the text; the file is appended to, in
// Windows-1250, and opened and closed for each entry so that others may read it.
// No secret (password, service key) is ever passed to the log. Main thread only.

// A file that could not be opened, created or written; the message is the runtime's
// ("File not found", "File access denied", "I/O error %d", ...).
class EInOutError : public platform::Exception
{
public:
    EInOutError(uint32_t ErrorCode, const QString& Message);
    // The Windows error code of the failure.
    uint32_t ErrorCode() const { return FErrorCode; }

private:
    uint32_t FErrorCode;
};

class ILogFile : public platform::IInterface
{
    FZ_INTERFACE(ILogFile, platform::IInterface)
public:
    // Appends one entry; raises EInOutError when the file cannot be written.
    virtual void Add(const QString& text) = 0;
};

// A log file. Each Add creates the file's folder and the file when they are missing.
class TLogFile : public platform::Implements<TTarn2LibInterfacedObject, ILogFile>
{
public:
    // Keeps the full path of FileName (relative to the current folder); touches no file.
    explicit TLogFile(const QString& FileName);

    void Add(const QString& text) override;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
};

// Makes a log for FileName, or for an empty name "<program file name without
// extension>.LogFile.txt" in the program's log folder (GetLogDir). The
// new log becomes the process-wide log.
platform::IntfPtr<ILogFile> OpenLogFile(const QString& FileName);

// Switches the log on when a command-line parameter carries "APPLOG=" or "LOGAPP="
// (either case) at its second character: the first such parameter decides, and the
// rest of it from its ninth character on names the file (empty: the default file).
// Parameters are the program's command-line parameters, without the program's own
// name. Called once at start.
void InitAppLog(const QStringList& Parameters);
// The process-wide log; empty while logging is off.
platform::IntfPtr<ILogFile> CurrentLogFile();
// Switches the log off (at shutdown, and between tests).
void ResetAppLog();

// Adds an entry when the log is on; raises what the log's Add raises.
void WriteToLogFile(const QString& text);
// Adds an entry when the log is on, for work that must go on whatever the log does: a
// log that cannot be written is reported once as a warning naming its file, in Polish,
// and switched off; never raises. False when the entry was not written.
bool TryWriteToLogFile(const QString& text);
// Formats, also while the log is off, then passes the text to WriteToLogFile. The
// format knows the runtime's directives "%s" (any argument as text), "%d" (an
// integer argument) and "%%"; any other directive, a missing argument or an argument
// of the wrong kind raises EConvertError "Format '%s' invalid or incompatible with
// argument".
void WriteToLogFileFmt(const QString& Format, std::initializer_list<platform::Variant> Args);

} // namespace core
