#pragma once

#include "platform/runtime/winerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>

namespace platform {

// The registry of this system: two hives, each a text file in the ".reg" syntax
// ("Windows Registry Editor Version 5.00", "[HKEY_CURRENT_USER\Key\Path]",
// "Name"="text", @= for the unnamed value, dword:, hex:, hex(2): expandable,
// hex(7): multi-string, hex(b): qword, other types as hex(n):).
//
// Where the hives live:
//   current user   $XDG_CONFIG_HOME/formularze/user.reg   (default ~/.config/...)
//   local machine  /etc/formularze/machine.reg
// The environment variable FZ_REGISTRY_DIR moves both into one folder (user.reg and
// machine.reg), and SetRegistryFolders() moves them for tests. A folder that is not an
// absolute path (in these, $XDG_CONFIG_HOME or $HOME) is ignored, so that a hive is
// never looked for in the current folder.
//
// Every change is written at once: the hive file is locked (fcntl on "<file>.lock"),
// re-read when another process changed it, rewritten into a temporary file of the
// same folder, synced and renamed over the old one, so a reader never sees a partial
// file. Reads need no lock; they re-read a file whose stamp changed on disk.
//
// A hive is writable when its file (or, before the file exists, its folder) grants
// write permission by its mode bits to the effective user, root included: a hive
// marked read-only stays read-only. Writes to a read-only hive fail with
// ERROR_ACCESS_DENIED, as a user's writes to the machine hive fail on Windows.
// A hive file that does not parse is read as far as it parses and refuses every
// write with ERROR_BADDB, so nothing that was in it is lost.
//
// Key and value names compare case-insensitively (AnsiCompareText) and keep the case
// first written. Sub-keys are listed in that order, values in the order of creation.
// Value data are the bytes Windows would hold: strings UTF-16LE with their
// terminating zero, numbers little-endian.

// The folder name of this program under the configuration folders.
inline constexpr char16_t kRegistryFolderName[] = u"formularze";
// The environment variable that moves both hive files into one folder.
inline constexpr char kRegistryDirVariable[] = "FZ_REGISTRY_DIR";

// Root keys (Windows values). Only the current user's and the local machine's hives
// exist; the other roots open nothing.
using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights (Windows values).
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t KEY_WOW64_RES = 0x0300;
inline constexpr uint32_t STANDARD_RIGHTS_READ = 0x20000;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// Value types (Windows numbers, also the n of hex(n): in the file).
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// The text of a result code, as the system would word it (Polish).
QString RegErrorMessage(long code);

// An open key: its hive, its path from the hive's root ("" for the root itself,
// components separated by "\") and the rights it was opened with. Holds no resource;
// a key deleted meanwhile answers ERROR_KEY_DELETED.
struct RegKey
{
    HKEY root = 0;
    QString path;
    uint32_t access = 0;
};

// What RegStore::QueryInfoKey reports of a key; lengths in characters, data in bytes.
struct RegKeyInfo
{
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLen = 0;
    uint32_t values = 0;
    uint32_t maxValueNameLen = 0;
    uint32_t maxValueLen = 0;
    uint64_t lastWriteTime = 0; // the hive file's time, in 100 ns since 1601 (UTC)
};

class RegStorePrivate;

// The process-wide store of both hives. Every call is safe from any thread.
class RegStore
{
public:
    static RegStore& Instance();

    // Opens an existing key. Rights that write (set value, create sub-key) are refused
    // with ERROR_ACCESS_DENIED on a read-only hive.
    long OpenKey(HKEY root, QStringView path, uint32_t access, RegKey& key);
    // Opens a key, creating it and its missing parents. created tells which happened.
    long CreateKey(HKEY root, QStringView path, uint32_t access, RegKey& key, bool* created = nullptr);
    // A value's type and bytes; ERROR_FILE_NOT_FOUND when it is missing.
    long QueryValue(const RegKey& key, QStringView name, uint32_t* type, QByteArray* data);
    long SetValue(const RegKey& key, QStringView name, uint32_t type, const QByteArray& data);
    long DeleteValue(const RegKey& key, QStringView name);
    // Deletes the sub-key subKey of key; refused with ERROR_ACCESS_DENIED while it has
    // sub-keys of its own (as Windows refuses).
    long DeleteKey(const RegKey& key, QStringView subKey);
    long EnumKeys(const RegKey& key, QStringList& names);
    long EnumValues(const RegKey& key, QStringList& names);
    long QueryInfoKey(const RegKey& key, RegKeyInfo& info);

    // The file of a hive; empty for the roots that have none.
    QString HiveFileName(HKEY root) const;
    // Why a hive file did not parse (file name, line number, reason); empty when it did.
    QString HiveError(HKEY root);

    RegStore(const RegStore&) = delete;
    RegStore& operator=(const RegStore&) = delete;

private:
    RegStore();
    ~RegStore();
    friend void SetRegistryFolders(const QString&, const QString&);
    std::unique_ptr<RegStorePrivate> d;
};

// Moves the hive files: user.reg into userFolder and machine.reg into machineFolder.
// Empty or relative texts restore the default places (FZ_REGISTRY_DIR read again).
// Forgets what was loaded. For tests and start-up only.
void SetRegistryFolders(const QString& userFolder, const QString& machineFolder);

// Value data in the form the registry holds them.
QByteArray RegStringData(QStringView text); // UTF-16LE plus a zero
QByteArray RegMultiStringData(const QStringList& texts); // each with its zero, then one more
QByteArray RegDWordData(uint32_t value);
QByteArray RegQWordData(uint64_t value);
// The text of string data up to its first zero (an odd last byte is dropped).
QString RegDataToString(const QByteArray& data);
// The texts of multi-string data; the empty text that ends the list ends the reading.
QStringList RegDataToMultiString(const QByteArray& data);

} // namespace platform
