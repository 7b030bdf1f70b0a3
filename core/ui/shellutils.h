#pragma once

#include "platform/os/uiservices.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace core {

// Starting programs, opening documents and addresses, and window helpers. Nothing
// here goes through a shell: programs get an argument vector, and addresses and
// documents go to the desktop through the UI services. Main thread only.

using platform::TWindowHandle;

// The arguments of a parameter text: blanks and tabs separate them; a double quote
// starts or ends a quoted run in which blanks belong to the argument, and two double
// quotes inside a quoted run stand for one; the quotes themselves are dropped, so ""
// alone is an empty argument. Backslashes have no special meaning.
QStringList SplitProgramParams(const QString& Params);

// Starts Program (an absolute path of an executable file; no search in $PATH or the
// current folder) detached, with the arguments of Params (SplitProgramParams). The
// new process's id, or 0 when it could not be started. Show is accepted for the
// design's callers; a program's windows show as the program decides.
int64_t RunProgram(const QString& Program, const QString& Params, bool Show);

// Opens FileOrURL under the wait cursor: an http, https or mailto address in the
// browser or mail program, or an existing local file or folder (absolute path, or a
// file: URL) with its desktop application. Anything else, and an empty text, gives
// false without opening anything. Params cannot be passed to the desktop and are
// ignored.
bool ShellOpen(const QString& FileOrURL, const QString& Params = QString());
// ShellOpen without parameters.
bool ShellOpenDocument(const QString& Name);

// The mailto: address SendMailTo opens: "mailto:" and the address, then
// "?subject=" and the subject when the subject or the body is not empty, then "&body="
// and the body when the body is not empty. Carriage returns are dropped; everything
// else is written as UTF-8 with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded
// (a line feed as %0A, a blank as %20, "&" as %26), except "@" and "," in the
// address.
QString MailToUrl(const QString& Address, const QString& Subject, const QString& Body);
// Opens MailToUrl in the mail program under the wait cursor.
bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body);

// The web host of the maker's shop (scheme and host, no trailing "/"); a setting of
// the program that the application assigns at start-up. Empty restores the default.
QString ShopHost();
void SetShopHost(const QString& Host);
// The shop page: ShopHost() + "/link/sklep.php", then "?app=" and the encoded symbol
// when Symbol is not empty.
QString ShopUrl(const QString& Symbol);
// Opens ShopUrl(Symbol) through ShellOpen.
bool OpenShop(const QString& Symbol);

// Shows the file's folder in the file manager with the file selected; false when
// Path is not an absolute path of an existing file or folder.
bool OpenFolderAndSelectFile(const QString& Path);
// Shows Folder with the listed files selected (names in Folder, or absolute paths);
// files that do not exist are left out. False when Folder does not exist.
bool OpenFolderAndSelectFiles(const QString& Folder, const QStringList& Files);

// Windows of the application (through the UI services).
void SetWindowOwner(TWindowHandle Wnd, TWindowHandle Owner);
TWindowHandle GetWindowOwner(TWindowHandle Wnd);
// Brings Wnd to the front; returns at once for null or when it is in front already.
// The window system decides on focus, so the UI services raise and activate the
// window directly instead of the owner exchange Windows needs.
void ForceForegroundWindow(TWindowHandle Wnd);
QPoint GetCursorPosition();
TWindowHandle GetMainForm();
// Centres Form over the active window; nothing for null.
void CenterFormOnActiveForm(TWindowHandle Form);

// Returns freed heap memory to the system (malloc_trim). A call that arrives while
// one is running returns at once.
void TrimWorkingSet();

} // namespace core
