#pragma once

#include "platform/runtime/winerror.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

// Loading our own shared libraries (form modules, plug-ins) in place of LoadLibrary.
//
// Only absolute paths are accepted, and the file, with every link resolved, must lie
// inside an allowed folder: the program's folder or one of the folders registered
// with SetAllowedLibraryFolders (the forms folder, the plug-in folders). A bare name,
// a relative path or the current folder is never searched. Failures leave a Windows
// error code that GetLastLibraryError returns, because callers act on those codes.

// An opaque handle of a loaded library (the dlopen handle).
using HMODULE = void*;

// Replaces the allowed folders registered under `purpose` ("forms", "plugins", ...);
// an empty list removes them. Each folder allows its whole subtree; a folder that is
// not an absolute path allows nothing.
void SetAllowedLibraryFolders(const QString& purpose, const QStringList& folders);
// The program folder followed by every registered folder.
QStringList AllowedLibraryFolders();
// Forgets every registered folder (the program folder stays allowed).
void ResetAllowedLibraryFolders();

// The folder of the running executable, without a trailing "/"; empty when unknown.
QString ProgramFolder();
// The running executable's absolute file name.
QString ProgramFileName();

// Loads the library; null on failure, with the reason in GetLastLibraryError:
// 126 for a missing file, a bare name, a relative path or a missing dependency;
// 3 when a folder on the path is missing; 5 when the file cannot be read, is a
// folder, or lies outside the allowed folders; 193 when it is not a shared library
// for this machine; 1114 when the dynamic loader refuses it otherwise.
// A "\" in the name is taken as a folder separator.
HMODULE LoadLibrary(const QString& fileName);
// The answer LoadLibrary would give for the file before the dynamic loader sees it:
// ERROR_SUCCESS, or the code of the first check that fails (as listed above, but for
// 1114). Whoever loads a copy of a library checks its original with this first, so
// that a copy never lets in a file the allowed folders keep out.
uint32_t CheckLibraryFile(const QString& fileName);
// The exported symbol, or null (GetLastLibraryError then 127).
void* GetProcAddress(HMODULE module, const char* name);
// The handle of the program itself, whose own exports GetProcAddress then finds (not
// those of the libraries it uses); null when the loader cannot give it.
HMODULE ProgramModule();
// The address the program is loaded at, which stands for its instance handle.
uint64_t ProgramLoadAddress();
// Unloads one reference of the library; false for a null handle.
bool FreeLibrary(HMODULE module);
// The file of a loaded library; the program's own file for a null handle.
QString GetModuleFileName(HMODULE module);

// The error code of this thread's last failed loader call (0 after a success).
uint32_t GetLastLibraryError();
// The Windows error code that stands for an errno value of a file operation.
uint32_t WindowsErrorFromErrno(int errnoValue);

} // namespace platform
