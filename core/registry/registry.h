#pragma once

#include "platform/os/regstore.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stringlist.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace core {

using platform::HKEY;

// The kinds of value the registry class tells apart; every other type is rdUnknown.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo
{
    uint32_t NumSubKeys = 0;
    uint32_t MaxSubKeyLen = 0;
    uint32_t NumValues = 0;
    uint32_t MaxValueLen = 0;
    uint32_t MaxDataLen = 0;
    uint64_t FileTime = 0; // last write, 100 ns since 1601
};

struct TRegDataInfo
{
    TRegDataType RegData = rdUnknown;
    int DataSize = 0; // bytes
};

class TRegistry;

// The current key of a TRegistry. A Key of none with Opened set stands for the root
// itself, for a key that the hive rule sends to the machine hive, or for a key still
// to be created at the first write.
struct TMainKey
{
    std::optional<platform::RegKey> Key;
    bool Opened = false;
    QString FPath; // from the root: leading "\", no trailing "\"; "" for the root
    QString Ident; // the value name the key was opened for (hive rule)
    bool CanCreate = false;
    TRegistry* FRegistry = nullptr;
    uint32_t Access = 0;
    bool ReadOnly = false;
};

// Raised by reads: "Failed to get data for '%s'", "Invalid data type for '%s'".
class ERegistryException : public platform::Exception
{
public:
    using Exception::Exception;
};

// The program's registry class. It works on the current user's hive, but a string
// value "UseHKLM" in the machine hive - in the key of the same path or of a parent, or
// "<value>/UseHKLM" for one value, or as the unnamed value of a sibling key
// "<key>/UseHKLM" - moves keys and values of the current user's hive:
//   0  current user only
//   1  current user, the machine hive as a fallback
//   2  the machine hive (reads and writes)
//   12 the machine hive, with the sibling key "<key>/default" for missing keys
// Machine-hive writes and deletions that fail are reported through the report list
// below, never raised. Main thread only.
class TRegistry : public platform::TObject
{
public:
    TRegistry();
    explicit TRegistry(uint32_t AAccess);
    ~TRegistry() override;

    // A Key starting with "\" is a path from the root, any other is relative to the
    // current key. Ident names the value the caller is about to use, so that a
    // value-specific rule applies. On failure the previous key stays current.
    bool OpenKey(const QString& Key, bool CanCreate, const QString& Ident = QString());
    bool OpenKeyReadOnly(const QString& Key, const QString& Ident = QString());
    void CloseKey();
    bool KeyExists(const QString& Key);
    // Deletes the key with all its sub-keys.
    bool DeleteKey(const QString& Key);
    bool ValueExists(const QString& Name);
    bool DeleteValue(const QString& Name);
    bool GetDataInfo(const QString& ValueName, TRegDataInfo& Value);
    int GetDataSize(const QString& ValueName); // -1 when missing
    TRegDataType GetDataType(const QString& ValueName); // rdUnknown when missing
    // A string as it is; a number as decimal text, or with PrefixType "dword:" and 8
    // hexadecimal digits; other data as two-digit hexadecimal bytes joined by ",",
    // with PrefixType after "hex:". Empty when missing or empty.
    QString GetDataAsString(const QString& ValueName, bool PrefixType = false);
    bool GetKeyInfo(TRegKeyInfo& Value);
    // The listings leave out the hive rule's own entries ("UseHKLM", "…/UseHKLM").
    void GetKeyNames(platform::TStringList& Strings);
    void GetSubKeyNames(platform::TStringList& Strings);
    void GetValueNames(platform::TStringList& Strings);
    // One "name=value" line per value, the value as GetDataAsString gives it.
    void GetValueNamesAndValues(platform::TStringList& Strings, bool PrefixType = false);

    // Empty for a missing or empty value; raises for a value that is not a string.
    QString ReadString(const QString& Name);
    // 0 for a missing value or one that is not a 32-bit number.
    int32_t ReadInteger(const QString& Name);
    bool ReadBool(const QString& Name);
    // These need a binary value of exactly 8 bytes (the double, or the currency's
    // scaled 64-bit integer); a missing value raises "Failed to get data for '%s'".
    double ReadFloat(const QString& Name);
    platform::Currency ReadCurrency(const QString& Name);
    platform::TDateTime ReadDate(const QString& Name);
    platform::TDateTime ReadDateTime(const QString& Name);
    platform::TDateTime ReadTime(const QString& Name);
    // Copies a binary (or unknown-kind) value of at most BufSize bytes; its size, 0
    // when it is missing.
    int ReadBinaryData(const QString& Name, void* Buffer, int BufSize);

    // A write to the current user's hive that fails sets LastError and raises nothing.
    void WriteString(const QString& Name, const QString& Value);
    void WriteExpandString(const QString& Name, const QString& Value);
    void WriteInteger(const QString& Name, int32_t Value);
    void WriteBool(const QString& Name, bool Value);
    void WriteFloat(const QString& Name, double Value);
    void WriteCurrency(const QString& Name, platform::Currency Value);
    void WriteDate(const QString& Name, platform::TDateTime Value);
    void WriteDateTime(const QString& Name, platform::TDateTime Value);
    void WriteTime(const QString& Name, platform::TDateTime Value);
    void WriteBinaryData(const QString& Name, const void* Buffer, int BufSize);

    HKEY RootKey() const { return FRootKey; }
    // Changing the root reopens the current key's path under the new root.
    void SetRootKey(HKEY Value);
    QString RootKeyName() const;
    uint32_t Access() const { return FAccess; }
    void SetAccess(uint32_t Value);
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }
    long LastError() const { return FLastError; }
    QString LastErrorMsg() const;
    bool UseLocalMachine() const { return FUseLocalMachine; }
    void SetUseLocalMachine(bool Value) { FUseLocalMachine = Value; }
    const TMainKey& CurrentKey() const { return FCurrentKey; }

    // The hive rule's mode for the key Path (from the root, with or without the
    // leading "\") and the value Ident, read from the machine hive and cached for the
    // run. 0 (no setting) and 1 (UseHKLM 0): current user only; 2 (1): current user,
    // then the machine hive; 3 (2): the machine hive; 5 (12): the machine hive, then
    // the "/default" key; 4: as 2, then the "/default" key (a sibling rule of 12 whose
    // "/default" key has mode 2). Operations apply it only on the current user's root
    // with UseLocalMachine set.
    int GetHiveMode(const QString& Path, const QString& Ident);

protected:
    // What an operation on a section changes and puts back afterwards.
    struct TKeyState
    {
        TMainKey Key;
        uint32_t Access = 0;
        bool IsOpenKeyReadOnly = false;
    };
    TKeyState SaveKeyState() const;
    void RestoreKeyState(const TKeyState& State);
    // Creates the key recorded in FKeyToOpenAndCreate, if any; every write calls it.
    void CreatePendingKey();
    // Key resolved against the current key: "\A\B", or "" for the root.
    QString ResolvePath(const QString& Key) const;

    QString FKeyToOpenAndCreate;
    QString FKeyToOpenAndCreateCurrentKeyPath;
    TMainKey FCurrentKey;

private:
    using KeyOp = std::function<long(const platform::RegKey&)>;

    // The key at Path of this registry's root, used where no handle was opened.
    platform::RegKey KeyByPath(const QString& Path) const;
    // The current key's handle, or its path when it has none.
    platform::RegKey CurrentHandle() const;
    int ModeFor(const QString& Path, const QString& Ident);
    TRegistry& MachineCompanion();
    long ReadCurrent(const QString& Ident, const KeyOp& Op);
    long ReadByRule(const QString& Path, const std::optional<platform::RegKey>& Handle, const QString& Ident,
                    const KeyOp& Op);
    long ReadInDefaultKey(const QString& Path, const QString& Ident, const KeyOp& Op, long Failure);
    long OnMachineKey(const QString& Path, const KeyOp& Op, bool* KeyMissing);
    long QueryData(const QString& Name, uint32_t& Type, QByteArray& Data);
    bool OpenReadOnlyByRule(const QString& Path, const QString& Ident, std::optional<platform::RegKey>& Handle,
                            uint32_t& Granted);
    bool OpenReadOnlyIn(HKEY Root, const QString& Path, std::optional<platform::RegKey>& Handle, uint32_t& Granted);
    bool KeyExistsByRule(const QString& Path);
    bool DeleteTree(HKEY Root, const QString& Path);
    void WriteValue(const QString& Name, uint32_t Type, const QByteArray& Data);
    void WriteToMachine(const QString& Name, uint32_t Type, const QByteArray& Data, int Mode);
    void ListNames(platform::TStringList& Strings, bool SubKeys);
    uint32_t ViewBits() const { return FAccess & platform::KEY_WOW64_RES; }

    HKEY FRootKey = platform::HKEY_CURRENT_USER;
    uint32_t FAccess = platform::KEY_ALL_ACCESS;
    uint32_t FAccessNormal = platform::KEY_ALL_ACCESS;
    bool FIsOpenKeyReadOnly = false;
    bool FLazyWrite = true;
    bool FUseLocalMachine = true;
    std::unique_ptr<TRegistry> FHKLMReadOnly;
    long FLastError = platform::ERROR_SUCCESS;
    bool FInDefaultStep = false; // the "/default" step is taken once, never from itself
};

// Forgets the cached hive-rule settings (they are otherwise read once per run).
void ResetHiveRuleCache();

// ---------------------------------------------------------------------------
// Reports of refused machine-hive writes, shown together in one message box.

// The texts reported so far. Each new text restarts a 100 ms timer of the event loop;
// when it fires, one message box of the UI services lists every text collected since
// the start.
class TRaportList : public platform::TObject
{
public:
    static constexpr int kDelayMs = 100;
    static const QString kCaption; // "UWAGA! Ważna Informacja."

    TRaportList();
    ~TRaportList() override; // shows a waiting box first (callers run Flush before)

    int Count() const { return FList.Count(); }
    void Clear() { FList.Clear(); }
    void Lock() { ++FLock; }
    void Unlock();
    QString GetItem(int Index) const { return FList.Strings(Index); }
    // Ignored while locked and when the same text (any letter case) is listed.
    void Add(const QString& Text);
    // Shows the box at once when the timer is waiting.
    void Flush();

private:
    void TimerFired();
    void ShowBox();

    int FLock = 0;
    platform::TStringList FList;
    bool FIsOpenMsgBox = false;
    std::unique_ptr<QTimer> FTimer;
};

void ReportRegistryError(const QString& Text);
void LockRaportList();
void UnlockRaportList();
// The process-wide list; nullptr before the first report or lock.
TRaportList* RaportList();
// Shut-down: shows a waiting box, then frees the list.
void FreeRaportList();

} // namespace core
