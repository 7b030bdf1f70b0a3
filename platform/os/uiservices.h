#pragma once

#include "platform/os/windowhandles.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>

class QDialog;

namespace platform {

// Everything a deep layer needs from the user or the desktop goes through one
// injectable interface: message boxes, the wait cursor, file, folder, input and
// log-in dialogs, opening addresses and documents, showing files in the file
// manager, mail with an attachment, window placement and progress. Lower layers call
// only UIServices(); the application installs its Qt implementation at start-up as a
// process-wide service (platform/runtime/services.h) and tests install a recording
// fake. Until something is installed, a headless stand-in
// answers every box as a user closing it would (cancel where the box has it, so that
// no retry question loops for ever), cancels every dialog, opens nothing, and logs each box to the "fz.ui" logging
// category (caption and text only: nothing typed by the user, no password).

// --- Windows message-box flags and answers (the values the design passes) ----------

// Buttons (the low four bits).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons (one value of the next four bits).
inline constexpr uint32_t MB_ICONERROR = 0x10; // also MB_ICONHAND, MB_ICONSTOP
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30; // also MB_ICONEXCLAMATION
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40; // also MB_ICONASTERISK
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// The default button (the first when the flag names a button the box lacks).
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFBUTTON4 = 0x300;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality and placement; an implementation may ignore them.
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// The button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// SendMail's answer when no mail program could be started.
inline constexpr int MailToolMissing = 3;

// The answers of the box's buttons, left to right (an unknown button set is MB_OK's).
QList<int> MessageBoxButtons(uint32_t flags);
// The answer of the default button named by the flags.
int DefaultMessageBoxAnswer(uint32_t flags);
// The answer of a box that is closed without choosing: IDCANCEL where the box has a
// Cancel button, else IDNO for Yes/No, IDABORT for Abort/Retry/Ignore, IDOK for OK.
int DismissMessageBoxAnswer(uint32_t flags);

// Windows are named by their handles (windowhandles.h), as the contracts name them:
// a handle a contract passes (an owner window, a parent window) goes to these
// operations as it is, and the implementation finds the window in the handle map.

class IUIServices
{
public:
    virtual ~IUIServices() = default;

    // --- Boxes and cursor ---------------------------------------------------------
    // A modal message box; the answer is one of the ID constants. Questions are boxes
    // with MB_YESNO, MB_YESNOCANCEL or MB_OKCANCEL and the question icon.
    virtual int MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) = 0;
    // The application's title (the caption of information boxes).
    virtual QString ApplicationTitle() = 0;
    // Saves the current cursor and shows the hourglass / puts the saved cursor back.
    // Callers nest through core's BeginWaitCursor, which calls these once per level 0.
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;

    // --- Dialogs: true when the user confirmed, the answer then in the out argument --
    // A one-line text; Value holds the proposal on entry.
    virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
    // A folder; Folder holds the starting folder on entry.
    virtual bool SelectFolder(const QString& Caption, QString& Folder) = 0;
    // Files to open. Filter is in the design's form "Description|*.a;*.b|...".
    virtual bool OpenFileDialog(const QString& Caption, const QString& Filter, const QString& InitialDir,
                                bool MultiSelect, QStringList& FileNames) = 0;
    // A file to save; FileName holds the proposal on entry. DefaultExt has no dot.
    virtual bool SaveFileDialog(const QString& Caption, const QString& Filter, const QString& DefaultExt,
                                QString& FileName) = 0;
    // The log-in dialog (title "Wpisz login i hasło", Caption in its header, the
    // password masked unless "Pokaż znaki" is ticked). Both values are shown on entry
    // and replaced only when the user confirms.
    virtual bool LoginPassword(const QString& Caption, QString& Login, QString& Password) = 0;

    // --- Desktop ------------------------------------------------------------------
    // Opens an encoded http, https or mailto address in the user's browser or mail
    // program. Callers have checked the scheme (IsAllowedExternalUrl).
    virtual bool OpenUrl(const QString& Url) = 0;
    // Opens an existing local file or folder (absolute path) with its desktop
    // application.
    virtual bool OpenDocument(const QString& FileName) = 0;
    // Shows Folder in the file manager with Files (absolute paths) selected, through
    // the desktop's org.freedesktop.FileManager1.ShowItems call where one answers,
    // otherwise by opening the folder.
    virtual bool ShowItemsInFolder(const QString& Folder, const QStringList& Files) = 0;
    // A new message in the mail program with a file attached (xdg-email). Answers
    // xdg-email's exit status: 0 done, 1 bad arguments, 2 a file missing, 3 no mail
    // program (also when xdg-email itself could not be started), 4 the action failed,
    // 5 no permission to read a file.
    virtual int SendMail(const QString& Address, const QString& Subject, const QString& Body,
                          const QString& Attachment) = 0;

    // --- Windows ------------------------------------------------------------------
    virtual TWindowHandle MainWindow() = 0; // 0 before it exists
    virtual TWindowHandle ForegroundWindow() = 0; // the active window, or 0
    // Raises and activates the window, also while another program is in front.
    virtual void BringToFront(TWindowHandle Window) = 0;
    // The owner of a window (0 when it has none, and for an unknown window).
    virtual TWindowHandle WindowOwner(TWindowHandle Window) = 0;
    // Owner 0 makes the window one without an owner.
    virtual void SetWindowOwner(TWindowHandle Window, TWindowHandle Owner) = 0;
    // Centres the window over the active window; nothing when none is active.
    virtual void CenterOnActiveWindow(TWindowHandle Window) = 0;
    // The mouse position in screen coordinates.
    virtual QPoint CursorPosition() = 0;

    // --- The program's own modal windows ------------------------------------------
    // Shows the dialog modally and answers its result (QDialog::Accepted or Rejected,
    // or what done() was given). Every modal window of the program goes through here,
    // so that a test can drive or answer it; without a user interface it is rejected
    // unseen.
    virtual int ExecModal(QDialog* Dialog) = 0;
    // The desktop's short warning sound (a refused key, a value out of range).
    virtual void Beep() = 0;

    // --- Progress -----------------------------------------------------------------
    // Two bars (A outer, B inner) take the given ranges and positions; Errors holds the
    // error lines of the last step (empty when none). Setting Break asks the caller to
    // stop.
    virtual void Progress(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                          const QString& Errors, bool& Break) = 0;
};

// The installed services (platform::InstallService<IUIServices>, not owned), or the
// headless stand-in while none is. Main thread only.
IUIServices& UIServices();

// --- Helpers for implementations ------------------------------------------------------

// True for an address that may be handed to the desktop: a well-formed http or
// https address with a host, or a mailto address (schemes in any letter case).
bool IsAllowedExternalUrl(const QString& Url);

// The absolute file name of a program found in an absolute folder of $PATH (empty,
// relative and "." entries are skipped, so the current folder is never searched);
// empty when none is executable.
QString FindProgramInPath(const QString& Name);

// The argument vector of xdg-email for SendMail: options for the non-empty parts,
// then the address. Each text is one argument, so nothing is interpreted by a shell.
QStringList XdgEmailArguments(const QString& Address, const QString& Subject, const QString& Body,
                              const QString& Attachment);

// The argument vector of dbus-send that asks the session's file manager to show the
// files (org.freedesktop.FileManager1.ShowItems). The files become file: URLs in
// which every comma is percent-encoded, because dbus-send separates array items by
// commas.
QStringList ShowItemsDBusArguments(const QStringList& Files);

} // namespace platform
