/*
 * Serves registry reads and writes through one current key, and lets entries in the machine hive
 * decide whether an access under HKEY_CURRENT_USER uses that hive, HKEY_LOCAL_MACHINE or both.
 * Opening a key resolves its path, asks ModeFor for the mode and records the result in
 * FCurrentKey. Typed reads pass through QueryData and ReadCurrent to ReadByRule, which tries the
 * candidate keys in turn; typed writes meet in WriteValue, which first creates a pending key. Rule
 * numbers sit in one cache shared by all registries on the main thread. Failed machine writes and
 * deletions are collected in a report list and shown together after a delay.
 */
#include "core/registry/registry.h"

#include "core/base/diagnostics.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <utility>

namespace core {

using namespace platform;

namespace {

RegStore& Store()
{
    return RegStore::Instance();
}

// Paths are held here with a leading "\", while the store gets them without: "\A\B" becomes "A\B",
// and "\" becomes "", the hive's root.
QString StorePath(const QString& path)
{
    return path.startsWith(u'\\') ? path.mid(1) : path;
}

// "\A\B" from the components of path, "" for none.
QString NormalPath(QStringView path)
{
    QString result;
    for (QStringView part : path.split(u'\\', Qt::SkipEmptyParts))
        result += u'\\' + part.toString();
    return result;
}

// Types without a case of their own become rdUnknown. ReadBinaryData accepts that kind like
// rdBinary, so such values can still be fetched as raw bytes.
TRegDataType DataTypeToRegData(uint32_t type)
{
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

[[noreturn]] void RaiseGetDataFailed(const QString& name)
{
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void RaiseInvalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// Names that steer the hive rule, looked up in the machine hive. A value "UseHKLM" covers its
// whole key and a value "X/UseHKLM" covers value X. The "/" is part of a name, not a path
// separator, so "A\B/UseHKLM" is a key beside "A\B", not below it.
const QString kUseHKLM = QStringLiteral("UseHKLM");
const QString kUseHKLMSuffix = QStringLiteral("/UseHKLM");
// Appended to a path, this names a sibling key with fallback values: "A\B" falls back to
// "A\B/default".
const QString kDefaultSuffix = QStringLiteral("/default");

// The hive rule's own entries, which listings leave out.
bool IsRuleEntry(const QString& name)
{
    // The length test must come first, because QStringView::last requires a count no larger than
    // the view's size.
    return AnsiSameText(name, kUseHKLM)
        || (name.size() >= kUseHKLMSuffix.size()
            && AnsiSameText(QStringView(name).last(kUseHKLMSuffix.size()), kUseHKLMSuffix));
}

// Turns a rule number into the mode the switches use: 0 gives 1 (own hive), 1 gives 2 (own hive,
// then machine), 2 gives 3 (machine alone), 12 gives 5 (machine, then the "/default" key when the
// key is missing). Mode 4, which is mode 2 followed by the "/default" key, has no number and comes
// from GetHiveMode. Other numbers give 0, which is handled like 1.
int ModeOfNumber(int number)
{
    switch (number) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 12:
        return 5;
    default:
        return 0;
    }
}

// The modes in which writes and deletions go to the machine hive; in modes 2 and 4 that hive is a
// fallback for reads, and writes stay in the registry's own hive.
bool IsMachineMode(int mode)
{
    return mode == 3 || mode == 5;
}

// The hive-rule numbers found so far, keyed on (key path, value name) compared without
// regard to case; kept for the whole run.
struct RuleCacheLess
{
    bool operator()(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) const
    {
        if (int c = AnsiCompareText(a.first, b.first))
            return c < 0;
        return AnsiCompareText(a.second, b.second) < 0;
    }
};
using RuleCache = std::map<std::pair<QString, QString>, int, RuleCacheLess>;

RuleCache& HiveRuleCache()
{
    static RuleCache cache;
    return cache;
}

// The double's bit pattern, low byte first whatever the host's byte order: 1.0 is stored as 00 00
// 00 00 00 00 F0 3F. EightBytes reads the same layout back.
QByteArray DoubleData(double value)
{
    QByteArray data(8, '\0');
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), data.data());
    return data;
}

// Marks the "/default" step as taken while it runs, so that it never repeats itself.
struct DefaultStep
{
    explicit DefaultStep(bool& taken) : flag(taken) { flag = true; }
    // Clears the flag instead of restoring its earlier value, so a step may be created only after
    // testing that the flag is not yet set, as its users do.
    ~DefaultStep() { flag = false; }
    bool& flag;
};

// Closes a registry's key when the scope ends, also when a read raised.
struct KeyCloser
{
    TRegistry& registry;
    ~KeyCloser() { registry.CloseKey(); }
};

} // namespace

// Found numbers are otherwise kept for the whole run, so a change to a UseHKLM entry already
// looked up has no effect until this is called. The map has no lock, hence the main-thread check.
void ResetHiveRuleCache()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    HiveRuleCache().clear();
}

// ---------------------------------------------------------------------------
// Life and properties

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS)
{ }

TRegistry::TRegistry(uint32_t AAccess) : FAccess(AAccess), FAccessNormal(AAccess)
{
    FCurrentKey.FRegistry = this;
}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY Value)
{
    if (FRootKey == Value)
        return;
    // The key and its read-only flag are copied first because CloseKey clears both. The path is
    // then reopened under the new root; if that fails, the registry is left with no key open.
    const TMainKey old = FCurrentKey;
    const bool wasReadOnly = FIsOpenKeyReadOnly;
    FRootKey = Value;
    CloseKey();
    if (!old.Opened)
        return;
    const QString path = u'\\' + StorePath(old.FPath);
    if (wasReadOnly)
        OpenKeyReadOnly(path, old.Ident);
    else
        OpenKey(path, false, old.Ident);
}

QString TRegistry::RootKeyName() const
{
    switch (FRootKey) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case HKEY_PERFORMANCE_DATA:
        return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA:
        return QStringLiteral("HKEY_DYN_DATA");
    default:
        return QString();
    }
}

// FAccess is the mask in use and FAccessNormal the one CloseKey puts back after a read-only
// opening. While a read-only key is open, a new mask therefore lasts only until that key is
// closed.
void TRegistry::SetAccess(uint32_t Value)
{
    FAccess = Value;
    if (!FIsOpenKeyReadOnly)
        FAccessNormal = Value;
}

QString TRegistry::LastErrorMsg() const
{
    return RegErrorMessage(FLastError);
}

TRegistry::TKeyState TRegistry::SaveKeyState() const
{
    return TKeyState{FCurrentKey, FAccess, FIsOpenKeyReadOnly};
}

void TRegistry::RestoreKeyState(const TKeyState& State)
{
    FCurrentKey = State.Key;
    FAccess = State.Access;
    FIsOpenKeyReadOnly = State.IsOpenKeyReadOnly;
}

QString TRegistry::ResolvePath(const QString& Key) const
{
    // With "\A" open, "B\C" gives "\A\B\C" while "\B\C" stays "\B\C". An empty Key names the
    // current key, or the hive's root when nothing is open.
    if (Key.startsWith(u'\\') || !FCurrentKey.Opened)
        return NormalPath(Key);
    return NormalPath(QString(FCurrentKey.FPath + u'\\' + Key));
}

// ---------------------------------------------------------------------------
// The hive rule

int TRegistry::ModeFor(const QString& Path, const QString& Ident)
{
    // Registries with any other root get mode 0. This also ends the recursion: the machine
    // registries used by the rule itself have HKEY_LOCAL_MACHINE as root, so their own reads and
    // writes ask for no rule.
    if (FRootKey != HKEY_CURRENT_USER || !FUseLocalMachine)
        return 0;
    return GetHiveMode(Path, Ident);
}

TRegistry& TRegistry::MachineCompanion()
{
    if (!FHKLMReadOnly) {
        FHKLMReadOnly = std::make_unique<TRegistry>(KEY_READ | ViewBits());
        FHKLMReadOnly->SetRootKey(HKEY_LOCAL_MACHINE);
    }
    return *FHKLMReadOnly;
}

// Finds the mode for a value, or for a whole key when Ident is empty. The order is the cache, the
// value's own entry, the key's entry, the "/UseHKLM" sibling key when the key itself is missing in
// the machine hive, and then the parent path.
int TRegistry::GetHiveMode(const QString& Path, const QString& Ident)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    const QString path = StorePath(Path);
    RuleCache& cache = HiveRuleCache();
    if (auto hit = cache.find({path, Ident}); hit != cache.end())
        return ModeOfNumber(hit->second);

    TRegistry& machine = MachineCompanion();
    // Rule entries are numbers written as strings. ReadString raises for a non-empty value of
    // another type, and the KeyCloser then still closes the companion's key.
    auto numberOf = [&](const QString& valueName) -> std::optional<int> {
        int32_t number = 0;
        if (TryStrToInt(machine.ReadString(valueName), number))
            return number;
        return std::nullopt;
    };

    std::optional<int> number;
    bool keyLevel = false; // the number holds for the whole key, not one value only
    if (machine.OpenKeyReadOnly(u'\\' + path)) {
        KeyCloser closer{machine};
        const QString valueRule = Ident + kUseHKLMSuffix;
        // The value's own entry wins over the key's. If it exists but is not a number, the key's
        // entry is not tried and the search moves on to the parent.
        if (!Ident.isEmpty() && machine.ValueExists(valueRule)) {
            number = numberOf(valueRule);
        } else if (machine.ValueExists(kUseHKLM)) {
            number = numberOf(kUseHKLM);
            keyLevel = true;
        }
    } else if (machine.OpenKeyReadOnly(u'\\' + path + kUseHKLMSuffix)) {
        {
            // The inner scope closes the companion's key before the lookup below uses the same
            // companion again.
            KeyCloser closer{machine};
            if (machine.ValueExists(QString())) {
                number = numberOf(QString());
                keyLevel = true;
            }
        }
        // Here 12 defers to the rule of the "/default" key. If "A\B/UseHKLM" holds "12" and the
        // rule for "A\B/default" gives mode 2, the result is 4; mode 3 becomes 5, and 0 and 1 pass
        // unchanged. This result is not cached under path itself.
        if (number == 12) {
            const int mode = GetHiveMode(path + kDefaultSuffix, Ident);
            return mode == 2 ? 4 : mode == 3 ? 5 : mode;
        }
    }

    // Climbs one level and drops Ident, so value entries of a parent do not count: "A\B\C" tries
    // "A\B", then "A", then gives 0. Neither a miss nor a number found higher up is cached for the
    // lower path, which is examined again next time.
    if (!number) {
        const qsizetype cut = path.lastIndexOf(u'\\');
        return cut < 0 ? 0 : GetHiveMode(path.left(cut), QString());
    }
    // A number without a mode, such as 7, is cached too and ends the search with mode 0 without
    // asking the parents. A key-level number is stored a second time under the empty name, so that
    // lookups for the key itself find it.
    cache[{path, Ident}] = *number;
    if (keyLevel)
        cache[{path, QString()}] = *number;
    return ModeOfNumber(*number);
}

// ---------------------------------------------------------------------------
// Reading through the rule

long TRegistry::OnMachineKey(const QString& Path, const KeyOp& Op, bool* KeyMissing)
{
    RegKey key;
    const long rc = Store().OpenKey(HKEY_LOCAL_MACHINE, StorePath(Path), KEY_READ | ViewBits(), key);
    if (rc != ERROR_SUCCESS) {
        // Set for any failure to open, including refused access, and never set to false, so the
        // caller must initialise it.
        if (KeyMissing)
            *KeyMissing = true;
        return rc;
    }
    return Op(key);
}

long TRegistry::ReadInDefaultKey(const QString& Path, const QString& Ident, const KeyOp& Op, long Failure)
{
    // Inside the step the caller's error is handed back, which keeps "A/default" from leading on
    // to "A/default/default".
    if (FInDefaultStep)
        return Failure;
    DefaultStep step{FInDefaultStep};
    return ReadByRule(Path + kDefaultSuffix, std::nullopt, Ident, Op);
}

// Runs Op on the keys the mode allows until one succeeds, and returns the result of the last
// attempt. Op may run several times on different keys, so it must bear repetition. Results are not
// merged: the first key that succeeds supplies the whole answer.
long TRegistry::ReadByRule(const QString& Path, const std::optional<RegKey>& Handle, const QString& Ident,
                           const KeyOp& Op)
{
    const int mode = ModeFor(Path, Ident);
    const RegKey current = Handle ? *Handle : KeyByPath(Path);
    long rc = ERROR_SUCCESS;
    switch (mode) {
    case 3:
    case 5: {
        bool keyMissing = false;
        rc = OnMachineKey(Path, Op, &keyMissing);
        // In mode 5 a key that exists but lacks the value ends the search; mode 4 below goes on to
        // the "/default" key after any failure.
        if (mode == 5 && keyMissing)
            rc = ReadInDefaultKey(Path, Ident, Op, rc);
        break;
    }
    case 2:
    case 4:
        rc = Op(current);
        if (rc != ERROR_SUCCESS)
            rc = OnMachineKey(Path, Op, nullptr);
        if (rc != ERROR_SUCCESS && mode == 4)
            rc = ReadInDefaultKey(Path, Ident, Op, rc);
        break;
    default:
        rc = Op(current);
    }
    return rc;
}

RegKey TRegistry::KeyByPath(const QString& Path) const
{
    // Names a key without opening it, always under FRootKey, so it cannot stand for a key found in
    // the machine hive by a read-only opening.
    return RegKey{FRootKey, StorePath(Path), FAccess};
}

RegKey TRegistry::CurrentHandle() const
{
    // Key is empty for the root of the registry's own hive and for a key that OpenKey accepted in
    // a machine mode; the path then stands in for it.
    return FCurrentKey.Key ? *FCurrentKey.Key : KeyByPath(FCurrentKey.FPath);
}

long TRegistry::ReadCurrent(const QString& Ident, const KeyOp& Op)
{
    FLastError = FCurrentKey.Opened ? ReadByRule(FCurrentKey.FPath, FCurrentKey.Key, Ident, Op) : ERROR_INVALID_HANDLE;
    return FLastError;
}

long TRegistry::QueryData(const QString& Name, uint32_t& Type, QByteArray& Data)
{
    return ReadCurrent(Name, [&](const RegKey& key) { return Store().QueryValue(key, Name, &Type, &Data); });
}

// ---------------------------------------------------------------------------
// Keys

bool TRegistry::OpenKey(const QString& Key, bool CanCreate, const QString& Ident)
{
    // Resolved while the old key is still current, since relative paths start from it. That key is
    // closed only after the new one has opened, so a failed call leaves it in place.
    const QString path = ResolvePath(Key);
    // During a read-only opening FAccess holds the narrowed mask, so the normal one is taken
    // instead.
    const uint32_t access = FIsOpenKeyReadOnly ? FAccessNormal : FAccess;
    std::optional<RegKey> handle;
    // In a machine mode nothing is opened, so success here does not show that the key exists; a
    // missing key surfaces in the later operation.
    if (IsMachineMode(ModeFor(path, Ident))) {
        // Used through the machine hive by the later operations.
        FLastError = ERROR_SUCCESS;
    } else {
        RegKey key;
        // The root cannot be created, so an empty path is opened even when CanCreate is set.
        FLastError = !CanCreate || path.isEmpty() ? Store().OpenKey(FRootKey, StorePath(path), access, key)
                                                  : Store().CreateKey(FRootKey, StorePath(path), access, key);
        if (FLastError != ERROR_SUCCESS)
            return false;
        if (!path.isEmpty())
            handle = key;
    }
    CloseKey();
    FCurrentKey = TMainKey{handle, true, path, Ident, CanCreate, this, access, false};
    return true;
}

bool TRegistry::OpenReadOnlyIn(HKEY Root, const QString& Path, std::optional<RegKey>& Handle, uint32_t& Granted)
{
    // Read rights first, then fewer rights when the key refuses them.
    for (const uint32_t mask :
         {KEY_READ, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, KEY_QUERY_VALUE}) {
        RegKey key;
        FLastError = Store().OpenKey(Root, StorePath(Path), mask | ViewBits(), key);
        if (FLastError == ERROR_SUCCESS) {
            Handle.reset();
            // A root key of another hive keeps its handle, because KeyByPath would otherwise look
            // for it under FRootKey.
            if (Root != FRootKey || !Path.isEmpty())
                Handle = key;
            Granted = mask;
            return true;
        }
        // Only refused access is worth another try with fewer rights; a missing key would fail the
        // same way with each mask.
        if (FLastError != ERROR_ACCESS_DENIED)
            return false;
    }
    return false;
}

bool TRegistry::OpenReadOnlyByRule(const QString& Path, const QString& Ident, std::optional<RegKey>& Handle,
                                   uint32_t& Granted)
{
    const int mode = ModeFor(Path, Ident);
    bool ok = false;
    switch (mode) {
    case 3:
    case 5:
        ok = OpenReadOnlyIn(HKEY_LOCAL_MACHINE, Path, Handle, Granted);
        break;
    case 2:
    case 4:
        ok = OpenReadOnlyIn(FRootKey, Path, Handle, Granted)
            || OpenReadOnlyIn(HKEY_LOCAL_MACHINE, Path, Handle, Granted);
        break;
    default:
        return OpenReadOnlyIn(FRootKey, Path, Handle, Granted);
    }
    // Modes 4 and 5 try the sibling key once, under that key's own rule. With "\A\B" missing,
    // "\A\B/default" may supply the handle.
    if (!ok && (mode == 4 || mode == 5) && !FInDefaultStep) {
        DefaultStep step{FInDefaultStep};
        ok = OpenReadOnlyByRule(Path + kDefaultSuffix, Ident, Handle, Granted);
    }
    return ok;
}

bool TRegistry::OpenKeyReadOnly(const QString& Key, const QString& Ident)
{
    const QString path = ResolvePath(Key);
    std::optional<RegKey> handle;
    uint32_t granted = KEY_READ;
    if (!OpenReadOnlyByRule(path, Ident, handle, granted))
        return false;
    // Must come before the assignments below, since CloseKey resets the access mask and the
    // read-only flag.
    CloseKey();
    // The path recorded is the one asked for, even if the handle belongs to the machine hive or a
    // "/default" key, so later rule lookups and relative paths start from the requested name.
    FCurrentKey = TMainKey{handle, true, path, Ident, false, this, granted | ViewBits(), true};
    FAccess = granted | ViewBits();
    FIsOpenKeyReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    // Every write is on disk when it returns, so there is nothing to flush here.
    FCurrentKey = TMainKey{};
    FCurrentKey.FRegistry = this;
    if (FIsOpenKeyReadOnly) {
        FAccess = FAccessNormal;
        FIsOpenKeyReadOnly = false;
    }
}

void TRegistry::CreatePendingKey()
{
    if (FKeyToOpenAndCreate.isEmpty())
        return;
    // A relative pending key is joined to the path stored with it, not to the key open now: "X"
    // stored with "\A" gives "\A\X".
    const QString target = FKeyToOpenAndCreate.startsWith(u'\\')
        ? NormalPath(FKeyToOpenAndCreate)
        : NormalPath(QString(FKeyToOpenAndCreateCurrentKeyPath + u'\\' + FKeyToOpenAndCreate));
    const TKeyState saved = SaveKeyState();
    // The root is passed as "\" because an empty string would resolve to the key now open. On
    // failure the pending key is kept, so the next write tries again.
    if (!OpenKey(target.isEmpty() ? QStringLiteral("\\") : target, true, saved.Key.Ident))
        return;
    FKeyToOpenAndCreate.clear();
    FKeyToOpenAndCreateCurrentKeyPath.clear();
    // The document key itself stays current, now opened; any other key is put back.
    if (!AnsiSameText(saved.Key.FPath, target))
        RestoreKeyState(saved);
}

bool TRegistry::KeyExistsByRule(const QString& Path)
{
    // Asks for fewer rights than KEY_READ, leaving out KEY_NOTIFY, so a key that refuses only that
    // right still counts as existing.
    auto existsIn = [&](HKEY root, const QString& path) {
        RegKey key;
        FLastError = Store().OpenKey(root, StorePath(path),
                                     STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | ViewBits(), key);
        return FLastError == ERROR_SUCCESS;
    };
    // The empty name means that only key-level rules apply; an entry for a single value has no
    // influence here.
    switch (ModeFor(Path, QString())) {
    case 2:
    case 3:
        return existsIn(HKEY_LOCAL_MACHINE, Path);
    case 5: {
        if (existsIn(HKEY_LOCAL_MACHINE, Path))
            return true;
        if (FInDefaultStep)
            return false;
        DefaultStep step{FInDefaultStep};
        return KeyExistsByRule(Path + kDefaultSuffix);
    }
    default:
        return existsIn(FRootKey, Path);
    }
}

bool TRegistry::KeyExists(const QString& Key)
{
    return KeyExistsByRule(ResolvePath(Key));
}

// Deletes the sub-keys before the key itself. Results of the inner calls are not checked; the
// outcome and FLastError come from deleting Path itself. When the key cannot be opened for
// reading, its sub-keys are skipped and the deletion is still tried.
bool TRegistry::DeleteTree(HKEY Root, const QString& Path)
{
    const QString path = StorePath(Path);
    RegKey key;
    if (Store().OpenKey(Root, path, KEY_READ | ViewBits(), key) == ERROR_SUCCESS) {
        QStringList names;
        Store().EnumKeys(key, names);
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            DeleteTree(Root, path + u'\\' + names[i]);
    }
    // Splits off the last component: "A\B" deletes "B" in parent "A", while "A" has no separator
    // and is deleted in the root.
    const qsizetype cut = path.lastIndexOf(u'\\');
    RegKey parent;
    FLastError = path.isEmpty()
        ? ERROR_INVALID_PARAMETER
        : Store().OpenKey(Root, cut < 0 ? QString() : path.left(cut), KEY_READ | ViewBits(), parent);
    if (FLastError == ERROR_SUCCESS)
        FLastError = Store().DeleteKey(parent, path.mid(cut + 1));
    return FLastError == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const QString& Key)
{
    const QString path = ResolvePath(Key);
    if (!IsMachineMode(ModeFor(path, QString())))
        return DeleteTree(FRootKey, path);

    RegKey existing;
    // A key missing from the machine hive gives false without a report; only a failed deletion
    // reaches the user.
    FLastError = Store().OpenKey(HKEY_LOCAL_MACHINE, StorePath(path), KEY_READ | ViewBits(), existing);
    if (FLastError != ERROR_SUCCESS)
        return false;
    // A separate registry gets full access without disturbing this one's current key. Its root
    // switches the hive rule off, so its DeleteKey goes straight to DeleteTree.
    TRegistry machine(KEY_ALL_ACCESS | ViewBits());
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    if (machine.DeleteKey(u'\\' + StorePath(path)))
        return true;
    FLastError = machine.LastError();
    ReportRegistryError(QStringLiteral("Wystąpił błąd nr \"%1\" usuwania klucza \"%2\" rejestru \"%3\". "
                                       "Prawdopodobnie użytkownik nie ma uprawnień do modyfikacji danych w tej "
                                       "lokalizacji")
                            .arg(QString::number(FLastError), StorePath(path), machine.RootKeyName()));
    return false;
}

// ---------------------------------------------------------------------------
// Values: information and listings

bool TRegistry::GetDataInfo(const QString& ValueName, TRegDataInfo& Value)
{
    Value = TRegDataInfo();
    uint32_t type = REG_NONE;
    QByteArray data;
    if (QueryData(ValueName, type, data) != ERROR_SUCCESS)
        return false;
    Value.RegData = DataTypeToRegData(type);
    Value.DataSize = int(data.size());
    return true;
}

// -1 means the value could not be read, 0 that it exists without data.
int TRegistry::GetDataSize(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

// rdUnknown stands both for a missing value and for a type without its own kind; ValueExists tells
// the two apart.
TRegDataType TRegistry::GetDataType(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

bool TRegistry::ValueExists(const QString& Name)
{
    TRegDataInfo info;
    return GetDataInfo(Name, info);
}

// A number 0x10 gives "16", or "dword:00000010" with PrefixType; bytes 01 20 give "01,20" or
// "hex:01,20". Without the prefix numbers are signed, so 0xFFFFFFFF gives "-1". A missing value,
// empty data and a number not 4 bytes long all give an empty string with no prefix.
QString TRegistry::GetDataAsString(const QString& ValueName, bool PrefixType)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    if (QueryData(ValueName, type, data) != ERROR_SUCCESS || data.isEmpty())
        return QString();
    switch (DataTypeToRegData(type)) {
    case rdString:
    case rdExpandString:
        return RegDataToString(data);
    case rdInteger: {
        if (data.size() != 4)
            return QString();
        const uint32_t number = qFromLittleEndian<quint32>(data.constData());
        return PrefixType ? QStringLiteral("dword:") + IntToHex(number, 8) : IntToStr(int32_t(number));
    }
    case rdBinary:
    case rdUnknown:
        break;
    }
    QStringList bytes;
    // The cast through uchar stops sign extension: byte 0x80 held in a signed char would otherwise
    // turn into 0xFFFFFF80.
    for (char byte : data)
        bytes << IntToHex(uint32_t(uchar(byte)), 2);
    const QString text = bytes.join(u',');
    return PrefixType ? QStringLiteral("hex:") + text : text;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value)
{
    Value = TRegKeyInfo();
    RegKeyInfo info;
    if (ReadCurrent(QString(), [&](const RegKey& key) { return Store().QueryInfoKey(key, info); }) != ERROR_SUCCESS)
        return false;
    // Name lengths are character counts here; no Far-East doubling for buffer sizes.
    Value.NumSubKeys = info.subKeys;
    Value.MaxSubKeyLen = info.maxSubKeyLen;
    Value.NumValues = info.values;
    Value.MaxValueLen = info.maxValueNameLen;
    Value.MaxDataLen = info.maxValueLen;
    Value.FileTime = info.lastWriteTime;
    return true;
}

// A failed read is not reported here; it shows in FLastError and normally as an empty list. Names
// come from one key, so entries of the fallback hive are not added to those of the first.
void TRegistry::ListNames(TStringList& Strings, bool SubKeys)
{
    Strings.Clear();
    QStringList names;
    ReadCurrent(QString(), [&](const RegKey& key) {
        return SubKeys ? Store().EnumKeys(key, names) : Store().EnumValues(key, names);
    });
    Strings.BeginUpdate();
    for (const QString& name : names)
        if (!IsRuleEntry(name))
            Strings.Add(name);
    Strings.EndUpdate();
}

void TRegistry::GetKeyNames(TStringList& Strings)
{
    ListNames(Strings, true);
}

void TRegistry::GetSubKeyNames(TStringList& Strings)
{
    ListNames(Strings, true);
}

void TRegistry::GetValueNames(TStringList& Strings)
{
    ListNames(Strings, false);
}

void TRegistry::GetValueNamesAndValues(TStringList& Strings, bool PrefixType)
{
    TStringList names;
    GetValueNames(names);
    Strings.BeginUpdate();
    Strings.Clear();
    // Each value is read again under its own name, so an entry for that value can take it from
    // another hive than the list of names.
    for (int i = 0; i < names.Count(); ++i)
        Strings.Add(names.Strings(i) + u'=' + GetDataAsString(names.Strings(i), PrefixType));
    Strings.EndUpdate();
}

// ---------------------------------------------------------------------------
// Typed reads

QString TRegistry::ReadString(const QString& Name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    // Empty data returns before the type is checked, so an empty value of any type reads as an
    // empty string instead of raising.
    if (QueryData(Name, type, data) != ERROR_SUCCESS || data.isEmpty())
        return QString();
    const TRegDataType kind = DataTypeToRegData(type);
    if (kind != rdString && kind != rdExpandString)
        RaiseInvalidType(Name);
    return RegDataToString(data);
}

// A missing value or another type gives 0. Data shorter than 4 bytes is filled with zeros at the
// high end, so the single byte 05 reads as 5.
int32_t TRegistry::ReadInteger(const QString& Name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    if (QueryData(Name, type, data) != ERROR_SUCCESS || type != REG_DWORD)
        return 0;
    if (data.size() > 4)
        RaiseGetDataFailed(Name); // larger than the number's buffer
    char bytes[4] = {};
    std::memcpy(bytes, data.constData(), size_t(data.size()));
    return qFromLittleEndian<qint32>(bytes);
}

bool TRegistry::ReadBool(const QString& Name)
{
    return ReadInteger(Name) != 0;
}

namespace {

// The 8 bytes of a binary value, raising as the typed reads do.
quint64 EightBytes(const QString& name, long rc, uint32_t type, const QByteArray& data)
{
    // Unlike ReadString and ReadInteger, a missing value raises. Size is judged before type: 9
    // bytes of any type fail as unreadable data, whereas a 4-byte number fails as an invalid type.
    if (rc != ERROR_SUCCESS || data.size() > 8)
        RaiseGetDataFailed(name);
    if (type != REG_BINARY || data.size() != 8)
        RaiseInvalidType(name);
    return qFromLittleEndian<quint64>(data.constData());
}

} // namespace

double TRegistry::ReadFloat(const QString& Name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    const long rc = QueryData(Name, type, data);
    return std::bit_cast<double>(EightBytes(Name, rc, type, data));
}

// Takes the 8 bytes as Currency's raw integer, not as a double, so a value written by WriteFloat
// does not read back correctly here.
Currency TRegistry::ReadCurrency(const QString& Name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    const long rc = QueryData(Name, type, data);
    return Currency::FromRaw(int64_t(EightBytes(Name, rc, type, data)));
}

// Dates, times and date-times share the 8-byte double form, and none of these readers cuts off a
// date or time part.
TDateTime TRegistry::ReadDate(const QString& Name)
{
    return ReadFloat(Name);
}

TDateTime TRegistry::ReadDateTime(const QString& Name)
{
    return ReadFloat(Name);
}

TDateTime TRegistry::ReadTime(const QString& Name)
{
    return ReadFloat(Name);
}

// Buffer must have room for BufSize bytes. Larger data raises instead of being cut short. The
// result is the number of bytes copied, 0 for a missing as well as an empty value.
int TRegistry::ReadBinaryData(const QString& Name, void* Buffer, int BufSize)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    if (QueryData(Name, type, data) != ERROR_SUCCESS)
        return 0;
    const TRegDataType kind = DataTypeToRegData(type);
    if ((kind != rdBinary && kind != rdUnknown) || data.size() > BufSize)
        RaiseInvalidType(Name);
    if (!data.isEmpty())
        std::memcpy(Buffer, data.constData(), size_t(data.size()));
    return int(data.size());
}

// ---------------------------------------------------------------------------
// Writes and deletions

void TRegistry::WriteValue(const QString& Name, uint32_t Type, const QByteArray& Data)
{
    // Comes first because it may replace the current key, on which both the mode and the handle
    // below depend.
    CreatePendingKey();
    const int mode = FCurrentKey.Opened ? ModeFor(FCurrentKey.FPath, Name) : 0;
    if (IsMachineMode(mode)) {
        WriteToMachine(Name, Type, Data, mode);
        return;
    }
    FLastError = FCurrentKey.Opened ? Store().SetValue(CurrentHandle(), Name, Type, Data) : ERROR_INVALID_HANDLE;
}

void TRegistry::WriteToMachine(const QString& Name, uint32_t Type, const QByteArray& Data, int Mode)
{
    const QString& path = FCurrentKey.FPath;
    uint32_t oldType = REG_NONE;
    QByteArray oldData;
    // Reads the present value first, so that an unchanged one needs no write access to the machine
    // hive. In mode 5 a missing key is compared through its "/default" key, as a read would do.
    auto query = [&](const RegKey& key) { return Store().QueryValue(key, Name, &oldType, &oldData); };
    bool keyMissing = false;
    long rc = OnMachineKey(path, query, &keyMissing);
    if (rc != ERROR_SUCCESS && Mode == 5 && keyMissing)
        rc = OnMachineKey(path + kDefaultSuffix, query, nullptr);
    // The queries above were only probes, so both early returns below count as success.
    FLastError = ERROR_SUCCESS;
    if (rc == ERROR_SUCCESS && oldType == Type && oldData == Data)
        return; // already so: nothing to write
    // For instance, a missing number reads as 0 already. If the "/default" key supplied a
    // different value, rc is success and the zero is written, since it must override that value.
    if (rc != ERROR_SUCCESS && std::all_of(Data.begin(), Data.end(), [](char c) { return c == 0; }))
        return; // an empty value that is not there need not be written

    // Rooted in the machine hive, this registry gets mode 0, so its WriteValue stores directly and
    // does not come back here.
    TRegistry machine(KEY_WRITE | ViewBits());
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    if (machine.OpenKey(u'\\' + StorePath(path), true))
        machine.WriteValue(Name, Type, Data);
    // Covers a failed opening as well, since no write follows one and its error is still the last.
    FLastError = machine.LastError();
    if (FLastError == ERROR_SUCCESS)
        return;
    ReportRegistryError(QStringLiteral("Wystąpił błąd nr.\"%1\" zapisu w kluczu \"%2\" wartości \"%3\". "
                                       "Prawdopodobnie użytkownik nie ma uprawnień do zapisywania danych w tej "
                                       "lokalizacji rejestru %4.")
                            .arg(QString::number(FLastError), StorePath(path), Name, machine.RootKeyName()));
}

// In the machine modes a value that cannot be read there counts as deleted; otherwise the store's
// own result decides. A value in a "/default" key is not touched.
bool TRegistry::DeleteValue(const QString& Name)
{
    const int mode = FCurrentKey.Opened ? ModeFor(FCurrentKey.FPath, Name) : 0;
    if (!IsMachineMode(mode)) {
        FLastError = FCurrentKey.Opened ? Store().DeleteValue(CurrentHandle(), Name) : ERROR_INVALID_HANDLE;
        return FLastError == ERROR_SUCCESS;
    }

    const QString& path = FCurrentKey.FPath;
    FLastError = OnMachineKey(
        path, [&](const RegKey& key) { return Store().QueryValue(key, Name, nullptr, nullptr); }, nullptr);
    if (FLastError != ERROR_SUCCESS) {
        FLastError = ERROR_SUCCESS;
        return true; // not there: as good as deleted
    }
    TRegistry machine(KEY_ALL_ACCESS | ViewBits());
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    if (machine.OpenKey(u'\\' + StorePath(path), false))
        machine.DeleteValue(Name);
    FLastError = machine.LastError();
    if (FLastError == ERROR_SUCCESS)
        return true;
    ReportRegistryError(QStringLiteral("Wystąpił błąd nr \"%1\" usuwania wartości \"%2\" w gałęzi \"%3\" rejestru "
                                       "\"%4\". Prawdopodobnie użytkownik nie ma uprawnień do modyfikacji danych w "
                                       "tej lokalizacji")
                            .arg(QString::number(FLastError), Name, StorePath(path), machine.RootKeyName()));
    return false;
}

void TRegistry::WriteString(const QString& Name, const QString& Value)
{
    WriteValue(Name, REG_SZ, RegStringData(Value));
}

void TRegistry::WriteExpandString(const QString& Name, const QString& Value)
{
    WriteValue(Name, REG_EXPAND_SZ, RegStringData(Value));
}

// The cast keeps the bits: -1 is stored as 0xFFFFFFFF and ReadInteger returns -1.
void TRegistry::WriteInteger(const QString& Name, int32_t Value)
{
    WriteValue(Name, REG_DWORD, RegDWordData(uint32_t(Value)));
}

void TRegistry::WriteBool(const QString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteFloat(const QString& Name, double Value)
{
    WriteValue(Name, REG_BINARY, DoubleData(Value));
}

void TRegistry::WriteCurrency(const QString& Name, Currency Value)
{
    WriteValue(Name, REG_BINARY, RegQWordData(uint64_t(Value.Raw())));
}

void TRegistry::WriteDate(const QString& Name, TDateTime Value)
{
    WriteFloat(Name, Value);
}

void TRegistry::WriteDateTime(const QString& Name, TDateTime Value)
{
    WriteFloat(Name, Value);
}

void TRegistry::WriteTime(const QString& Name, TDateTime Value)
{
    WriteFloat(Name, Value);
}

void TRegistry::WriteBinaryData(const QString& Name, const void* Buffer, int BufSize)
{
    // The size is clamped because QByteArray takes a negative length to mean a zero-terminated
    // string and would measure the buffer itself.
    WriteValue(Name, REG_BINARY, QByteArray(static_cast<const char*>(Buffer), std::max(BufSize, 0)));
}

// ---------------------------------------------------------------------------
// The report list

namespace {

std::unique_ptr<TRaportList>& TheRaportList()
{
    static std::unique_ptr<TRaportList> list;
    return list;
}

// Creates the list on first need; RaportList returns null until then and again after
// FreeRaportList.
TRaportList& EnsureRaportList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = TheRaportList();
    if (!list)
        list = std::make_unique<TRaportList>();
    return *list;
}

} // namespace

const QString TRaportList::kCaption = QStringLiteral("UWAGA! Ważna Informacja.");

TRaportList::TRaportList() : FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(kDelayMs);
    // The captured pointer stays valid because the list owns the timer, and the connection ends
    // with it.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { TimerFired(); });
}

TRaportList::~TRaportList()
{
    Flush();
}

// Locks are counted, so reports resume after as many unlocks as locks; a surplus unlock is
// ignored.
void TRaportList::Unlock()
{
    if (FLock > 0)
        --FLock;
}

// While locked, a text is dropped, not postponed. ShowBox does not empty the list, so a text
// already shown still counts as a duplicate, and a later box repeats the older texts with the new
// one.
void TRaportList::Add(const QString& Text)
{
    if (FLock > 0 || FList.IndexOf(Text) >= 0)
        return;
    FList.Add(Text);
    // Restarting the delay gathers a burst into one box: with a second report half a delay after
    // the first, the box appears one and a half delays after the first.
    FTimer->stop();
    FTimer->start();
}

void TRaportList::Flush()
{
    // An active timer is the sign that something was added since the last box, so a list already
    // shown is not shown again.
    if (!FTimer->isActive())
        return;
    FTimer->stop();
    ShowBox();
}

void TRaportList::TimerFired()
{
    // Returns with the timer still running; as it repeats, it tries again after another delay
    // until the box is closed.
    if (FIsOpenMsgBox)
        return; // the box on screen is modal; the timer shows the next one after it
    FTimer->stop();
    ShowBox();
}

void TRaportList::ShowBox()
{
    if (FList.Count() == 0)
        return;
    const QString text = FList.ToStringArray().join(QStringLiteral("\n\n"));
    FIsOpenMsgBox = true;
    // Runs from a timer event and from destructors: nothing may escape.
    platform::LogNeverThrow(lcCore(), "registry report box", [&] {
        UIServices().MessageBox(text, kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
    });
    FIsOpenMsgBox = false;
}

void ReportRegistryError(const QString& Text)
{
    EnsureRaportList().Add(Text);
}

void LockRaportList()
{
    EnsureRaportList().Lock();
}

void UnlockRaportList()
{
    // Unlocking does not create a list, whereas locking does, because the count lives in it.
    platform::CheckMainThread(Q_FUNC_INFO);
    if (TRaportList* list = TheRaportList().get())
        list->Unlock();
}

TRaportList* RaportList()
{
    return TheRaportList().get();
}

void FreeRaportList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = TheRaportList();
    // Shown while the list can still be reached, so a report arriving during this box joins the
    // same list and restarts its timer. The destructor run by reset then shows that report too.
    if (list)
        list->Flush();
    list.reset();
}

} // namespace core
