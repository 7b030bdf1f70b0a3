#pragma once

#include "platform/os/regstore.h"
#include "platform/runtime/exception.h"

#include <QString>
#include <functional>

namespace platform {
class TObject;
class TStringList;
} // namespace platform

namespace core {

// Folders, paths and file search of the core. Paths use "/"; every folder these
// functions give ends with "/". Folders are computed on first use and cached until
// ResetFileUtils (tests) or ShutDownCore. Main thread only.

// --- Folders ----------------------------------------------------------------------

// The folder of the program file (/proc/self/exe).
QString GetAppDir();

// The user's private temporary folder: $TMPDIR (when absolute) or /tmp, then
// "formularze-<uid>", made with mode 0700. An existing folder of that name is used
// only when it is a real folder (not a link) owned by the user, and is then narrowed
// to 0700; otherwise, or when it cannot be made, a fresh private folder
// "formularze-<uid>-XXXXXX" is made there. Recomputed when the cached folder no
// longer exists.
QString GetTempFolder();
// Makes Folder (with a "/" added) the temporary folder from now on, as long as it
// exists; an empty or relative text goes back to the private folder above. The
// caller is responsible for Folder being private enough.
void SetTempFolder(const QString& Folder);

// The value Ident of the "Shell Folders" section of the key
// "Software\Microsoft\Windows\CurrentVersion\Explorer" under RootKey, read through
// the registry's hive rule; Default when the key does not open, empty when the value
// is missing. Errors are swallowed. The result passes through AddPathDelimiter.
QString ReadShellFolder(const QString& Ident, platform::HKEY RootKey, const QString& Default);
// The environment variable Name (upper-cased) as a folder; Default when it is unset
// or empty. The result passes through AddPathDelimiter.
QString ExpandEnvFolder(const QString& Name, const QString& Default);

// The three folders below take only absolute paths from the registry and the
// environment; a relative one is passed over as if it were not set.

// The user's documents folder: "Personal" of the current user's shell folders,
// else the XDG documents folder, else $HOME, else GetAppDir.
QString GetPersonalDir();
// The user's application-data folder: "AppData" of the current user's shell folders,
// else $XDG_DATA_HOME, else ~/.local/share, else GetAppDir.
QString GetAppDataDir();
// The documents folder shared by all users: "Common Documents" of the machine's
// shell folders (which only an administrator writes) when it is a folder this user
// can write, else the user's own GetAppDataDir. Never a system folder.
QString GetCommonDocumentsDir();
// The user's state folder: $XDG_STATE_HOME, else ~/.local/state, else GetAppDataDir.
QString GetStateDir();
// The program's log folder, GetStateDir() + "formularze/": the log and crash reports.
QString GetLogDir();

// --- Paths ------------------------------------------------------------------------

// S with a trailing "/": an empty text stays empty and a text ending in "/" is
// returned unchanged. Windows drive letters mean nothing here, so "c" gives "c/"
// and "C:" gives "C:/".
QString AddPathDelimiter(const QString& S);

// Path with each component spelled as it is on disk: a component that exists only in
// another letter case takes that spelling (the exact spelling wins when both exist);
// a component that is not found, ".", ".." and the root stay as written.
QString ExpandLongPathName(const QString& Path);

// The folder part (up to the last "/") without the characters invalid in paths
// (codes 0-31 and " < > |), then the name part without those invalid in file names
// (codes 0-31 and " * / : < > ? \ |).
QString RemoveInvalidPathChars(const QString& FileName);
// Every character invalid in file names becomes "_".
QString ReplaceInvalidFileNameChars(const QString& S);

// --- File search ------------------------------------------------------------------

// The framework's silent abort: stops an operation without a message.
class EAbort : public platform::Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) { }
};

// Called with a path for every entry the search passes; true stops the search.
using TFindFilesCallback = std::function<bool(const QString& Path)>;

// Adds to List the regular files (links followed) matching Masks in the folders
// Dirs, as folder + "/" + name, skipping names that begin with ".". Masks and Dirs are
// comma lists split strictly (only commas separate; blanks belong to the items).
// Masks use "*" and "?" and ignore letter case; "*.*" matches every name, a mask
// ending in ".*" also matches the name without an extension, and one ending in "."
// only names without a dot. For each folder and each mask in turn: the matching
// entries of the folder in case-insensitive name order, then (Recursive) the same
// mask in each subfolder not beginning with ".", depth first; a link that leads back
// to a folder on the way down is not followed again. An empty or relative item of
// Dirs is skipped (it would be searched in the current folder). Callback, when set,
// is called with folder + name for every matching entry (also those not added), and
// while listing subfolders with folder + name for each folder and with the folder
// itself for each other entry; a true answer stops the whole search with EAbort.
// Nothing happens when List is null or Masks is empty.
void FindFilesInDirs(const QString& Masks, const QString& Dirs, platform::TStringList* List, bool Recursive = false,
                     const TFindFilesCallback& Callback = {});
// True when Name matches Mask as FindFilesInDirs matches them.
bool MatchesFileMask(const QString& Name, const QString& Mask);

// --- Lifetime -----------------------------------------------------------------------

// Frees Obj at ShutDownCore, after everything added later (last added, first freed).
void FreeOnFinalization(platform::TObject* Obj);
// Frees the objects handed to FreeOnFinalization, last added first.
void FreeFinalizationList();

// --- Identifiers --------------------------------------------------------------------

// An identifier unique within the run, from the program's load address (the module
// handle), the clock's date-time with 10 decimals and a per-run counter (from 1).
//  Readable: "<handle decimal>-<date-time, e.g. 45678.1234567890>-<counter decimal>".
//  Otherwise upper-case hexadecimal, each field of fixed width so that different
//  values never join into the same text: handle (16 digits), integer part of the
//  date-time (8), its ten decimals as a number (9), counter (at least 8).
QString NewUniqueID(bool Readable);

// Forgets the cached folders and the temporary-folder setting and restarts the
// identifier counter (start-up and tests).
void ResetFileUtils();

} // namespace core
