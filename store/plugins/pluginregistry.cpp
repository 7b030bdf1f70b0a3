/*
 * Finds the libraries that offer database drivers and importers, asks them for their items and
 * turns a chosen item into a live manager. The items come from a scan of the plug-ins folder in
 * portable mode and from the registry otherwise; the program's own driver is the built-in choice
 * and the fallback. Factories, managers and library handles share one state object, so choosing a
 * driver in one call changes what the next call finds there. Managers have to be released before
 * the library whose code they run is unloaded, and shutdown keeps that order. Getting a database
 * manager is bound to the main thread.
 */
#include "store/plugins/pluginregistry.h"

#include "core/base/interfacedobject.h"
#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/registry/reginifile.h"
#include "core/ui/messages.h"
#include "core/versions/versioninfo.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"
#include "store/manager/dbmanager.h"
#include "store/settings/parametryaplikacji.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace store {

namespace {

using interfaces::IFormularzeZUV_DBManager;
using interfaces::IFormularzeZUV_DBManagerAdv;
using platform::HMODULE;
using platform::IntfPtr;

using TBuiltInFactory = void (*)(IFormularzeZUV_DBManager**, const char16_t*, const char16_t*, const char16_t*,
                                 const char16_t*, const char16_t*, const char16_t*, const char16_t*, int16_t, int16_t,
                                 int16_t) noexcept;

// The program's own exports the registry may name. The program offers driver items
// and the built-in factory, and no plug-in list exports.
void* OwnExport(const QString& Name)
{
    // The signature is lost here, so the caller has to cast the pointer back to the exact function
    // type. The name is compared with its case.
    if (Name == u"FormularzeZUV_DBIni")
        return reinterpret_cast<void*>(&FormularzeZUV_DBIni);
    return nullptr;
}

// A handle that stands for the program itself in the lists.
HMODULE ProgramHandle()
{
    // The address of a static is unique and never null, so it cannot be mistaken for "no library".
    // It is no loader handle, though: Export tests for it before asking the loader.
    static int marker = 0;
    return &marker;
}

// Everything the registry remembers between calls. The raw handles are not freed by destruction or
// assignment, so DBManagerFree has to run before a state is thrown away.
struct TPluginState
{
    // Once set, GetDBManager hands back what is held, null after the release, instead of loading a
    // driver again.
    bool ShuttingDown = false;
    // Empty until IsPortableMode first reads the registry; the answer then stays.
    std::optional<bool> Portable;
    QString Folder;

    // Also tells GetDBManager whether the choice of a driver is still to be made: null means it
    // is.
    TBuiltInFactory DBManagerProc = nullptr;
    QString DBManagerProcInitParams;
    // This factory, its Adv partner and the symbol below describe the item FindDriverFactory chose
    // last, which may belong to either library handle.
    interfaces::TDBManagerFactory DBManagerProcEx = nullptr;
    interfaces::TDBManagerAdvFactory DBManagerProcExAdv = nullptr;
    QString DBManagerProcExInitParams;
    // The current manager. It may be the same object as FDBManagerInt when no outside driver is
    // used.
    IntfPtr<IFormularzeZUV_DBManager> FDBManager;
    IntfPtr<IFormularzeZUV_DBManagerAdv> FDBManagerAdv;
    // The built-in manager, kept beside an outside one because it is handed to each outside
    // factory.
    IntfPtr<IFormularzeZUV_DBManager> FDBManagerInt;
    // The library behind the current manager, held until DBManagerFree.
    HMODULE DBManagerLib = nullptr;
    // The library of the last other module asked for. While GetDBManagerForModule runs it may
    // equal DBManagerLib, and then it must not be freed on its own.
    HMODULE DBManagerLib2 = nullptr;

    // In these lists an unset optional means "not read yet", while an empty list means "read,
    // nothing found" and is not read again.
    std::optional<TDLLsList> FDBListPortable;
    std::optional<TDLLsList> FKartListPortable;
    std::optional<TDLLsList> FImportsList;
};

// Built at the first call, so it does not depend on the order in which other statics are
// initialised.
TPluginState& State()
{
    static TPluginState state;
    return state;
}

// May give null, and callers then go on without settings: an empty symbol, empty parameters or no
// built-in manager.
TParametryAplikacji* Settings()
{
    return ApplicationSettings();
}

// The drivers' texts are handed-over strings: read to their length prefix.
using platform::FromWideStr;

// The caller owns the new string and frees it with FzWideStrFree, as CallDriverFactory does.
interfaces::TWideStr ToWide(const QString& Text)
{
    return FzWideStrAlloc(reinterpret_cast<const char16_t*>(Text.utf16()), int32_t(Text.size()));
}

// Adopts an object a factory handed back with its one reference.
template <class I>
IntfPtr<I> Adopt(void* Raw)
{
    // The smart pointer takes its own reference before the factory's is dropped, so the count goes
    // 1, 2, 1. Releasing first would destroy the object before it could be held. Null passes
    // through as an empty pointer.
    IntfPtr<I> result(static_cast<I*>(Raw));
    if (Raw)
        static_cast<I*>(Raw)->_Release();
    return result;
}

// The Polish system texts of the loader's error codes.
QString SystemErrorText(uint32_t Code)
{
    // A code with no text of its own still gives a message: 14 becomes "Błąd systemu 14."
    switch (Code) {
    case 5:
        return QStringLiteral("Odmowa dostępu.");
    case 126:
        return QStringLiteral("Nie można odnaleźć określonego modułu.");
    case 127:
        return QStringLiteral("Nie można odnaleźć określonej procedury.");
    case 193:
        return QStringLiteral("Plik nie jest prawidłową aplikacją.");
    case 1114:
        return QStringLiteral("Procedura inicjowania biblioteki dołączanej dynamicznie (DLL) nie powiodła się.");
    default:
        return QStringLiteral("Błąd systemu %1.").arg(Code);
    }
}

// Looks a function up by name in a library or in the program. A null handle, an empty name and an
// unknown name give null, so callers can test the result alone.
void* Export(HMODULE Lib, const QString& Name)
{
    if (!Lib || Name.isEmpty())
        return nullptr;
    if (Lib == ProgramHandle())
        return OwnExport(Name);
    return platform::GetProcAddress(Lib, Name.toUtf8().constData());
}

// One answer of a library's list, copied into Qt strings so that it outlives the library.
struct TListItem
{
    QString Kind, Caption, ProcName, ProcParams;
    // The position in the library's own list, not in the collected one: if a library refuses item
    // 1 of 3, the items kept carry 0 and 2.
    int32_t Index = 0;
};

// The items a library answers true for, through the plain or the Ex exports.
QList<TListItem> ReadItems(HMODULE Lib, bool Ex, const QString& AppSymbol)
{
    // The exports are called without a null test, so the caller must have checked HasExList or
    // HasPlainList for the same form first.
    QList<TListItem> items;
    // Kept in a named string because each call gets a raw pointer into it.
    const std::u16string app = AppSymbol.toStdU16String();
    auto answer = [&](int32_t index, TListItem& item) {
        interfaces::WideStrHolder kind, caption, proc, params;
        int16_t ok = 0;
        if (Ex) {
            const auto f = reinterpret_cast<interfaces::TDLLManagerListItemEx>(
                Export(Lib, QStringLiteral("DLLManagerListItemEx")));
            ok = f(app.c_str(), index, kind.Receive(), caption.Receive(), proc.Receive(), params.Receive());
        } else {
            const auto f =
                reinterpret_cast<interfaces::TDLLManagerListItem>(Export(Lib, QStringLiteral("DLLManagerListItem")));
            ok = f(index, kind.Receive(), caption.Receive(), proc.Receive(), params.Receive());
        }
        // Filled even when the library refuses the index; the returned flag decides whether the
        // item is kept.
        item = {FromWideStr(kind.Get()), FromWideStr(caption.Get()), FromWideStr(proc.Get()), FromWideStr(params.Get()),
                index};
        return ok != 0;
    };
    int32_t count = 0;
    if (Ex)
        count = reinterpret_cast<interfaces::TDLLManagerListCountEx>(
            Export(Lib, QStringLiteral("DLLManagerListCountEx")))(app.c_str());
    else
        count =
            reinterpret_cast<interfaces::TDLLManagerListCount>(Export(Lib, QStringLiteral("DLLManagerListCount")))();
    // A count of zero or less gives an empty list.
    for (int32_t i = 0; i < count; ++i) {
        TListItem item;
        if (answer(i, item))
            items.append(item);
    }
    return items;
}

// Both functions must be there, since a count without items, or items without a count, cannot be
// read.
bool HasPlainList(HMODULE Lib)
{
    return Export(Lib, QStringLiteral("DLLManagerListCount")) && Export(Lib, QStringLiteral("DLLManagerListItem"));
}

bool HasExList(HMODULE Lib)
{
    return Export(Lib, QStringLiteral("DLLManagerListCountEx")) && Export(Lib, QStringLiteral("DLLManagerListItemEx"));
}

bool SameKind(const QString& Kind, const QString& Wanted)
{
    return Kind.compare(Wanted, Qt::CaseInsensitive) == 0;
}

QString ApplicationSymbol()
{
    TParametryAplikacji* settings = Settings();
    return settings ? settings->ApplicationSymbol() : QString();
}

// A library's path as the registry or the settings give it, absolute.
QString LibraryPath(const QString& Name)
{
    // Backslashes are turned first, so that the relative test and the clean-up see plain
    // separators on any platform. "DLLs\a\..\x.dll" becomes "DLLs/x.dll" below the program folder;
    // an empty name stays empty.
    QString path = Name;
    path.replace(u'\\', u'/');
    if (!path.isEmpty() && QDir::isRelativePath(path))
        path = QDir(platform::ProgramFolder()).filePath(path);
    return QDir::cleanPath(path);
}

// Compares the absolute, cleaned paths as text, ignoring case. An empty first path matches
// nothing, so a library that is not loaded is never taken for a match.
bool SameFile(const QString& A, const QString& B)
{
    return !A.isEmpty() && LibraryPath(A).compare(LibraryPath(B), Qt::CaseInsensitive) == 0;
}

QString LibraryFile(HMODULE Lib)
{
    return Lib ? platform::GetModuleFileName(Lib) : QString();
}

// The program's own driver item 0.
std::optional<TListItem> OwnDriverItem()
{
    interfaces::WideStrHolder kind, caption, proc, params;
    if (DBDLLManagerListItem(0, kind.Receive(), caption.Receive(), proc.Receive(), params.Receive()) == 0)
        return std::nullopt;
    TListItem item{FromWideStr(kind.Get()), FromWideStr(caption.Get()), FromWideStr(proc.Get()),
                   FromWideStr(params.Get()), 0};
    if (!SameKind(item.Kind, kKindDriver))
        return std::nullopt;
    return item;
}

// Reads the factory's name from the program's own driver item and looks it up among the program's
// exports. The pointer is cleared first, so it stays null when there is no such item.
void ResolveBuiltInFactory()
{
    TPluginState& state = State();
    state.DBManagerProc = nullptr;
    if (const auto item = OwnDriverItem()) {
        state.DBManagerProc = reinterpret_cast<TBuiltInFactory>(OwnExport(item->ProcName));
        state.DBManagerProcInitParams = item->ProcParams;
    }
}

// Adds the driver items of one library (the program's own list first for the program).
void CollectDriverItems(HMODULE Lib, const QString& KeyName, const QString& DLLName, TDLLsList& List)
{
    // The program's list comes from directly linked functions, as Export finds no list under the
    // program's handle.
    QList<TListItem> items;
    if (Lib == ProgramHandle()) {
        const int32_t count = DBDLLManagerListCount();
        for (int32_t i = 0; i < count; ++i) {
            interfaces::WideStrHolder kind, caption, proc, params;
            if (DBDLLManagerListItem(i, kind.Receive(), caption.Receive(), proc.Receive(), params.Receive()) != 0)
                items.append({FromWideStr(kind.Get()), FromWideStr(caption.Get()), FromWideStr(proc.Get()),
                              FromWideStr(params.Get()), i});
        }
    }
    if (HasPlainList(Lib))
        items += ReadItems(Lib, false, QString());
    // Read once per library and stamped on each of its items; the program is passed without a file
    // name and gets an empty version.
    QString version;
    if (!DLLName.isEmpty())
        if (const auto info = core::GetVersionInfo(DLLName))
            version = info->GetFileVersion();
    for (const TListItem& item : items)
        if (SameKind(item.Kind, kKindDriver))
            List.append({item.Caption, KeyName, DLLName, item.ProcName, item.ProcParams, version, item.Index});
}

// The factory of a driver library for the database symbol; false when the library
// has no list exports or no item fits.
bool FindDriverFactory(HMODULE Lib, const QString& DBSymbol, bool WithAdv)
{
    // Leaves by this way before the state is touched. Past it both factories are cleared, so a
    // search that finds nothing does not leave the previous driver's behind.
    if (!HasPlainList(Lib))
        return false;
    TPluginState& state = State();
    state.DBManagerProcEx = nullptr;
    state.DBManagerProcExAdv = nullptr;
    const auto count =
        reinterpret_cast<interfaces::TDLLManagerListCount>(Export(Lib, QStringLiteral("DLLManagerListCount")))();
    const auto itemFn =
        reinterpret_cast<interfaces::TDLLManagerListItem>(Export(Lib, QStringLiteral("DLLManagerListItem")));
    QString procName;
    // A refused index gives empty texts, which the test of procName below turns into "not found".
    auto ask = [&](int32_t index, QString& proc, QString& params) {
        interfaces::WideStrHolder kind, caption, p, s;
        const bool ok = itemFn(index, kind.Receive(), caption.Receive(), p.Receive(), s.Receive()) != 0;
        proc = ok ? FromWideStr(p.Get()) : QString();
        params = ok ? FromWideStr(s.Get()) : QString();
        return ok;
    };
    // A library with a single item is taken whatever symbol was asked for. With more items the
    // parameter text has to match: for items "AA" and "BB" the symbol "bb" picks index 1, and the
    // library's own spelling "BB" is what the factory later gets.
    if (Lib != ProgramHandle() && count == 1) {
        QString params;
        ask(0, procName, params);
        state.DBManagerProcExInitParams = params;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            QString proc, params;
            if (ask(i, proc, params) && params.compare(DBSymbol, Qt::CaseInsensitive) == 0) {
                procName = proc;
                state.DBManagerProcExInitParams = params;
                break;
            }
        }
    }
    if (procName.isEmpty())
        return false;
    state.DBManagerProcEx = reinterpret_cast<interfaces::TDBManagerFactory>(Export(Lib, procName));
    // The partner is found by name: for a factory "Make" it is "MakeAdv". It is optional, and when
    // it is missing the pointer stays null and GetDBManager makes no Adv object.
    if (WithAdv)
        state.DBManagerProcExAdv =
            reinterpret_cast<interfaces::TDBManagerAdvFactory>(Export(Lib, procName + QStringLiteral("Adv")));
    return state.DBManagerProcEx != nullptr;
}

// Loads a driver library and checks its version; raises as the design does.
HMODULE LoadDriverLibrary(const QString& Name)
{
    // On success the caller owns the handle. On an exception nothing stays loaded.
    const HMODULE lib = LoadModuleLibrary(LibraryPath(Name));
    if (!lib)
        throw platform::Exception(QStringLiteral("Nie znaleziono modułu sterownika bazy danych: %1.").arg(Name));
    // A library whose version cannot be read counts as too old. It is already loaded by now, so it
    // has to be freed before the exception leaves.
    const auto info = core::GetVersionInfo(LibraryPath(Name));
    const QString version = info && info->GetValid() ? info->GetFileVersion() : QString();
    if (version.isEmpty() || core::CompareVersions(version, kMinDriverVersion) < 0) {
        platform::FreeLibrary(lib);
        throw VersionException(QStringLiteral("Program wymaga modułu bazy danych %1 w wersji nie mniejszej od %2.")
                                   .arg(Name, kMinDriverVersion));
    }
    return lib;
}

IntfPtr<IFormularzeZUV_DBManager> CreateBuiltInManager()
{
    // Gives null, not an exception, when there is no built-in factory or no settings; the callers
    // decide whether that is an error.
    TPluginState& state = State();
    TParametryAplikacji* settings = Settings();
    if (!state.DBManagerProc || !settings)
        return {};
    // The converted texts need names of their own, because the factory gets bare pointers that
    // must stay valid through the whole call.
    auto w = [](const QString& s) { return s.toStdU16String(); };
    const std::u16string init = w(state.DBManagerProcInitParams), name = w(settings->NazwaBazyDanych()),
                         data = w(settings->KatalogDanych()), appName = w(settings->NazwaBazyDanychAplikacji()),
                         appData = w(settings->KatalogDanychAplikacji()),
                         userName = w(settings->NazwaBazyUserProfile()), userData = w(settings->KatalogUserProfile());
    // True is passed as -1, all bits set, and false as 0.
    auto flag = [](bool b) { return int16_t(b ? -1 : 0); };
    IFormularzeZUV_DBManager* raw = nullptr;
    state.DBManagerProc(&raw, init.c_str(), name.c_str(), data.c_str(), appName.c_str(), appData.c_str(),
                        userName.c_str(), userData.c_str(), flag(settings->KatalogUserProfileInRegistry()),
                        flag(settings->DictionaryInRegistry()), flag(settings->KatalogDanychAplikacjiInRegistry()));
    return Adopt<IFormularzeZUV_DBManager>(raw);
}

// Calls the found outside factory with the parameter text stored under ID, storing
// the text back when a manager comes.
IntfPtr<IFormularzeZUV_DBManager> CallDriverFactory(const QString& ID, bool StoreBack)
{
    // DBManagerProcEx must be set, as it is called without a test.
    TPluginState& state = State();
    TParametryAplikacji* settings = Settings();
    // Goes in and out: the factory gets the address and may put another string there. So the text
    // is read back after the call, and what is freed is the string held then.
    interfaces::TWideStr text = ToWide(settings ? settings->ParametryBazyDanych(ID) : QString());
    const std::u16string symbol = state.DBManagerProcExInitParams.toStdU16String();
    void* raw = nullptr;
    state.DBManagerProcEx(&raw, symbol.c_str(), &text, state.FDBManagerInt.Get());
    const QString changed = FromWideStr(text);
    FzWideStrFree(text);
    auto manager = Adopt<IFormularzeZUV_DBManager>(raw);
    // Parameters are kept just when a manager came, so a failed attempt does not overwrite the
    // stored ones.
    if (manager && StoreBack && settings)
        settings->SetParametryBazyDanych(ID, changed);
    return manager;
}

// Gives the section as "name=value" lines; for plug-ins the value is the library's path, and the
// callers split the line at the first equals sign.
QStringList RegistrySection(const QString& Section)
{
    core::TRegIniFile reg(kPluginsRegistryKey, platform::KEY_READ);
    platform::TStringList lines;
    reg.ReadSectionValues(Section, lines);
    return lines.ToStringArray();
}

} // namespace

// Gives a handle the caller must free, or null. A file that is not there gives null silently,
// while a file that is there but does not load is reported to the user first.
platform::HMODULE LoadModuleLibrary(const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        return nullptr;
    const HMODULE lib = platform::LoadLibrary(FileName);
    if (lib)
        return lib;
    // Read straight after the failed load, before another system call can replace it.
    const uint32_t code = platform::GetLastLibraryError();
    // These two codes are treated like the missing file above: null and no message.
    if (code == 2 || code == 3)
        return nullptr;
    platform::UIServices().MessageBox(
        QStringLiteral("Wystąpił błąd nr %1 w otwarciu biblioteki: \"%2\" o treści: \"%3\"")
            .arg(QString::number(code), FileName, SystemErrorText(code)),
        QStringLiteral("UWAGA!"), platform::MB_OK | platform::MB_ICONERROR);
    return nullptr;
}

// With no folder set, "DLLs" below the program folder is used.
QString PluginsFolder()
{
    const QString& folder = State().Folder;
    return folder.isEmpty() ? QDir(platform::ProgramFolder()).filePath(QStringLiteral("DLLs")) : folder;
}

// Also makes the folder the one allowed under "plugins"; an empty folder empties that list. Lists
// already scanned are kept, so the folder has to be set before the first scan.
void SetPluginsFolder(const QString& Folder)
{
    State().Folder = Folder;
    platform::SetAllowedLibraryFolders(QStringLiteral("plugins"),
                                       Folder.isEmpty() ? QStringList() : QStringList{Folder});
}

// Portable is the default: the mode is off just when the key opens and holds a NoPortable value,
// whatever that value is. The answer is kept, so a later change in the registry goes unnoticed.
bool IsPortableMode()
{
    auto& portable = State().Portable;
    if (!portable) {
        core::TRegistry reg(platform::KEY_READ);
        portable = !(reg.OpenKeyReadOnly(kPluginsRegistryKey) && reg.ValueExists(QStringLiteral("NoPortable")));
    }
    return *portable;
}

// Loads each library of the plug-ins folder in turn, copies its items into the lists and unloads
// it. The work is done once; later calls return at the first test.
void ScanPortableModules()
{
    TPluginState& state = State();
    if (state.FDBListPortable && state.FKartListPortable && state.FImportsList)
        return;
    // The lists are created before the loop, which appends to them without a test, and so that a
    // scan finding nothing still counts as done.
    if (!state.FDBListPortable)
        state.FDBListPortable.emplace();
    if (!state.FKartListPortable)
        state.FKartListPortable.emplace();
    if (!state.FImportsList)
        state.FImportsList.emplace();
    platform::TStringList files;
    core::FindFilesInDirs(QStringLiteral("*.dll"), PluginsFolder(), &files, true);
    const QString app = ApplicationSymbol();
    // Libraries load by absolute path; their own dependencies come through their run
    // path, so the current folder stays where it is.
    for (int n = 0; n < files.Count(); ++n) {
        const QString file = files.Strings(n);
        const HMODULE lib = LoadModuleLibrary(file);
        if (!lib)
            continue;
        // A library that throws is logged and skipped, so it does not hide the plug-ins after it.
        // The unloading stands after the handler and is reached either way.
        try {
            QList<TListItem> items;
            // The Ex form is preferred when a library has both, because it learns which
            // application is asking.
            if (HasExList(lib))
                items = ReadItems(lib, true, app);
            else if (HasPlainList(lib))
                items = ReadItems(lib, false, QString());
            for (const TListItem& item : items) {
                // The key comes from the file's position in the search, so all items of the fourth
                // file have "File3". The version stays empty here; CollectDriverItems reads it for
                // the drivers.
                const TRDLLsList record{
                    item.Caption, QStringLiteral("File%1").arg(n), file, item.ProcName, item.ProcParams, QString(),
                    item.Index};
                if (SameKind(item.Kind, kKindDriver))
                    state.FDBListPortable->append(record);
                else if (SameKind(item.Kind, kKindImport))
                    state.FImportsList->append(record);
            }
        } catch (const std::exception& e) {
            core::WriteToLogFile(QStringLiteral("ScanPortableModules(%1): %2").arg(file, QString::fromUtf8(e.what())));
        }
        platform::FreeLibrary(lib);
    }
}

// Appends to List without clearing it: the program's own items first, then those of the portable
// or registered libraries, last a loaded driver that none of them named.
void GetDBManagerModulesList(TDLLsList& List)
{
    TPluginState& state = State();
    if (IsPortableMode())
        ScanPortableModules();
    CollectDriverItems(ProgramHandle(), QStringLiteral("int"), QString(), List);
    // Works as a marker too: it is cleared once the loaded driver turns up among the lines, and if
    // it is still set at the end the driver is added on its own.
    QString loadedName = LibraryFile(state.DBManagerLib);

    QStringList lines;
    if (IsPortableMode()) {
        for (const TRDLLsList& item : *state.FDBListPortable) {
            // The portable list has one record per item, so a library with two drivers gives the
            // same line twice. Without the test it would be read twice and its drivers listed
            // double.
            const QString line = item.KeyName + u'=' + item.DLLName;
            if (!lines.contains(line))
                lines.append(line);
        }
    } else {
        lines = RegistrySection(kKindDriver);
    }
    for (const QString& line : lines) {
        // A line with no equals sign gives -1, and then both the key and the path are the whole
        // line.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = line.left(eq);
        const QString file = LibraryPath(line.mid(eq + 1));
        if (!QFileInfo(file).isFile())
            continue;
        // Libraries already held are read through their handles and stay loaded; the others are
        // loaded just for the reading.
        if (SameFile(file, loadedName)) {
            CollectDriverItems(state.DBManagerLib, key, file, List);
            loadedName.clear();
        } else if (state.DBManagerLib2 && SameFile(file, LibraryFile(state.DBManagerLib2))) {
            CollectDriverItems(state.DBManagerLib2, key, file, List);
        } else {
            const HMODULE lib = LoadModuleLibrary(file);
            if (!lib)
                continue;
            try {
                CollectDriverItems(lib, key, file, List);
            } catch (const std::exception&) {
                // The items read before the failure stay.
            }
            platform::FreeLibrary(lib);
        }
    }
    if (!loadedName.isEmpty())
        CollectDriverItems(state.DBManagerLib, QStringLiteral("DBManagerDLLName"), loadedName, List);
}

// Makes the current manager on the first call and returns the same one afterwards. The built-in
// manager comes first, then the configured driver's factory if one was found.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> GetDBManager(bool AInternal)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TPluginState& state = State();
    // After shutdown this gives null, so callers that may run that late have to test the result.
    if (state.ShuttingDown || state.FDBManager)
        return state.FDBManager;
    TParametryAplikacji* settings = Settings();
    if (!state.DBManagerProc) {
        ResolveBuiltInFactory();
        // Stops at the built-in manager even if a driver module is configured. It becomes the
        // current manager, so later calls with false get it as well.
        if (AInternal) {
            state.FDBManagerInt = CreateBuiltInManager();
            state.FDBManager = state.FDBManagerInt;
            return state.FDBManager;
        }
        const QString module = settings ? settings->DBManagerModuleName() : QString();
        // A module name that is not empty also means that settings is not null, which the use of
        // it below relies on.
        if (!module.isEmpty() && !FindDriverFactory(ProgramHandle(), QString(), true)) {
            if (!state.DBManagerLib)
                state.DBManagerLib = LoadDriverLibrary(module);
            FindDriverFactory(state.DBManagerLib, settings->DBManagerModuleDataBaseSymbol(), true);
        }
    }
    // Has to come before the outside factory, which receives the built-in manager as an argument.
    if (state.DBManagerProc)
        state.FDBManagerInt = CreateBuiltInManager();
    if (state.DBManagerProcEx && settings) {
        const QString module = settings->DBManagerModuleName();
        // Parameters are stored per module and database symbol, so switching drivers does not mix
        // them.
        const QString id =
            TParametryAplikacji::MakeIdParametryBazyDanych(module, settings->DBManagerModuleDataBaseSymbol());
        state.FDBManager = CallDriverFactory(id, !module.isEmpty());
    } else {
        state.FDBManager = state.FDBManagerInt;
    }
    if (state.DBManagerProcExAdv && state.FDBManager) {
        void* raw = nullptr;
        state.DBManagerProcExAdv(&raw, state.FDBManager.Get());
        state.FDBManagerAdv = Adopt<IFormularzeZUV_DBManagerAdv>(raw);
    }
    if (!state.FDBManager)
        throw platform::Exception(QStringLiteral("Nie znaleziono interfejsu modułu sterownika bazy danych."));
    return state.FDBManager;
}

// Creates nothing: null until GetDBManager has made a manager whose library has the Adv factory.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManagerAdv> GetDBManagerAdv()
{
    return State().FDBManagerAdv;
}

// Gives a manager for a named module without replacing the current one. If the module has no
// fitting factory, the built-in manager is returned instead.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> GetDBManagerForModule(const QString& DLLName,
                                                                              const QString& DBSymbol)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TPluginState& state = State();
    // Runs on every way out, exceptions included. When the second handle was merely borrowed from
    // the current driver it is forgotten, so the second handle is left set just for a library
    // loaded on its own.
    struct ForgetSameHandle
    {
        TPluginState& s;
        ~ForgetSameHandle()
        {
            if (s.DBManagerLib2 == s.DBManagerLib)
                s.DBManagerLib2 = nullptr;
        }
    } forget{state};

    // With no driver library loaded, the current manager is made first, which also prepares the
    // built-in one needed below.
    if (!state.DBManagerLib) {
        const auto current = GetDBManager(false);
        if (DLLName.isEmpty())
            return current;
    } else {
        ResolveBuiltInFactory();
    }
    if (DLLName.isEmpty())
        return state.FDBManagerInt;
    TParametryAplikacji* settings = Settings();
    if (state.DBManagerLib && SameFile(DLLName, LibraryFile(state.DBManagerLib))) {
        // The same library and symbol as in the settings mean the current manager itself, so no
        // second one is made.
        if (settings && DBSymbol == settings->DBManagerModuleDataBaseSymbol())
            return GetDBManager(false);
        // Another database of the same library: the handle is borrowed instead of loading the
        // library again.
        state.DBManagerLib2 = state.DBManagerLib;
    } else if (!(state.DBManagerLib2 && SameFile(DLLName, LibraryFile(state.DBManagerLib2)))) {
        // One other library is held at a time, so asking for a different one unloads the previous.
        if (state.DBManagerLib2)
            platform::FreeLibrary(state.DBManagerLib2);
        // Cleared before the load, which may throw; otherwise the handle just freed would stay in
        // the state.
        state.DBManagerLib2 = nullptr;
        state.DBManagerLib2 = LoadDriverLibrary(DLLName);
    }
    if (!state.DBManagerLib2)
        throw platform::Exception(QStringLiteral("Nie znaleziono modułu sterownika bazy danych: %1.").arg(DLLName));
    // No Adv factory is looked for, as the Adv object belongs to the current manager.
    const bool found = FindDriverFactory(state.DBManagerLib2, DBSymbol, false);
    if (!state.FDBManagerInt && state.DBManagerProc)
        state.FDBManagerInt = CreateBuiltInManager();
    IntfPtr<IFormularzeZUV_DBManager> manager = state.FDBManagerInt;
    if (found) {
        const QString id = TParametryAplikacji::MakeIdParametryBazyDanych(DLLName, DBSymbol);
        manager = CallDriverFactory(id, true);
    }
    if (!manager)
        throw platform::Exception(QStringLiteral("Nie znaleziono interfejsu modułu sterownika bazy danych."));
    return manager;
}

// When the settings keep the dictionary in the user profile or the registry, the built-in manager
// serves it, provided it exists already. In all other cases the current manager does, and it is
// made here if needed.
platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> GetAppDictionaryFile(const QString& AUserID,
                                                                                  const QString& ADataAreaID)
{
    TPluginState& state = State();
    TParametryAplikacji* settings = Settings();
    if (settings && (settings->DictionaryInUserProfile() || settings->DictionaryInRegistry()) && state.FDBManagerInt)
        return state.FDBManagerInt->GetDictionaryFile(AUserID, ADataAreaID);
    const auto manager = GetDBManager(false);
    return manager ? manager->GetDictionaryFile(AUserID, ADataAreaID)
                   : IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>();
}

// The reference points into the shared state and is good until the registry is shut down or reset.
// Copy a record that has to live longer.
const TDLLsList& GetImportModulesList()
{
    TPluginState& state = State();
    if (state.FImportsList)
        return *state.FImportsList;
    if (IsPortableMode()) {
        ScanPortableModules();
        return *state.FImportsList;
    }
    state.FImportsList.emplace();
    const QString app = ApplicationSymbol();
    for (const QString& line : RegistrySection(kKindImport)) {
        const qsizetype eq = line.indexOf(u'=');
        const QString file = LibraryPath(line.mid(eq + 1));
        if (!QFileInfo(file).isFile())
            continue;
        const HMODULE lib = LoadModuleLibrary(file);
        if (!lib)
            continue;
        // In registry mode just libraries with the Ex list are read for importers; the portable
        // scan takes the plain list too.
        if (HasExList(lib))
            for (const TListItem& item : ReadItems(lib, true, app))
                if (SameKind(item.Kind, kKindImport))
                    state.FImportsList->append(
                        {item.Caption, line.left(eq), file, item.ProcName, item.ProcParams, QString(), item.Index});
        platform::FreeLibrary(lib);
    }
    return *state.FImportsList;
}

namespace {

// An importer that loads its library at the first OpenImport rather than when it is made. It then
// keeps the library until it is destroyed, so listing or creating importers loads nothing through
// it.
class TImportManagerInt : public platform::Implements<core::TTarn2LibInterfacedObject, IImportManagerInt>
{
public:
    explicit TImportManagerInt(const TRDLLsList& Item) : FR(Item) { }
    ~TImportManagerInt() override
    {
        // The manager's code, its release included, lives in the library, so it has to go before
        // the library is unloaded.
        FImportManager = nullptr;
        if (FLib)
            platform::FreeLibrary(FLib);
    }

    int32_t OpenImport(intptr_t ParentWindowHandle, intptr_t ParentInstance, const char16_t* Params,
                       platform::IInterface* FormsZUVMan) noexcept override
    {
        // The method is noexcept, so an exception that got out would end the program. A failure
        // gives 0, the same as having no manager.
        try {
            Load();
            return FImportManager ? FImportManager->OpenImport(ParentWindowHandle, ParentInstance, Params, FormsZUVMan)
                                  : 0;
        } catch (...) {
            return 0;
        }
    }

private:
    void Load()
    {
        // Nothing is repeated once a library or a manager is held. If the load failed both are
        // still null, and the next OpenImport tries again.
        if (FLib || FImportManager)
            return;
        FLib = LoadModuleLibrary(FR.DLLName);
        if (!FLib)
            return;
        auto factory = reinterpret_cast<interfaces::TImportManagerFactory>(Export(FLib, FR.ProcName));
        if (!factory) {
            // The program's own factory of that name, and the library is not needed.
            factory = reinterpret_cast<interfaces::TImportManagerFactory>(OwnExport(FR.ProcName));
            platform::FreeLibrary(FLib);
            FLib = nullptr;
        }
        if (!factory)
            return;
        interfaces::IImportManager_Intf* raw = nullptr;
        const std::u16string params = FR.ProcParams.toStdU16String();
        factory(&raw, params.c_str());
        FImportManager = Adopt<interfaces::IImportManager_Intf>(raw);
    }

    // A copy of the record, so the importer does not depend on the list it was taken from.
    TRDLLsList FR;
    HMODULE FLib = nullptr;
    IntfPtr<interfaces::IImportManager_Intf> FImportManager;
};

} // namespace

platform::IntfPtr<IImportManagerInt> MakeImportManager(const TRDLLsList& Item)
{
    return core::NewIntf<IImportManagerInt, TImportManagerInt>(Item);
}

// Index counts in the order of GetImportModulesList; with three importers 0 to 2 are valid, and
// any other value gives null.
platform::IntfPtr<IImportManagerInt> GetImportManager(int32_t Index)
{
    const TDLLsList& list = GetImportModulesList();
    if (Index < 0 || Index >= list.size())
        return {};
    return MakeImportManager(list.at(Index));
}

// Releases the managers first and the libraries after them, because the objects' code is in those
// libraries. Since DBManagerProc is null again, the next GetDBManager chooses and loads a driver
// anew, unless shutdown has begun.
void DBManagerFree()
{
    TPluginState& state = State();
    state.DBManagerProc = nullptr;
    state.DBManagerProcEx = nullptr;
    state.DBManagerProcExAdv = nullptr;
    state.FDBManagerAdv = nullptr;
    state.FDBManager = nullptr;
    state.FDBManagerInt = nullptr;
    // Both handles may name one library, and it must not be freed twice.
    if (state.DBManagerLib2 && state.DBManagerLib2 != state.DBManagerLib)
        platform::FreeLibrary(state.DBManagerLib2);
    state.DBManagerLib2 = nullptr;
    if (state.DBManagerLib)
        platform::FreeLibrary(state.DBManagerLib);
    state.DBManagerLib = nullptr;
}

void ShutdownPluginRegistry()
{
    TPluginState& state = State();
    state.FDBListPortable.reset();
    state.FKartListPortable.reset();
    state.FImportsList.reset();
    DBManagerFree();
    // Set last and never taken back here: from now on GetDBManager returns the empty pointer left
    // by the release.
    state.ShuttingDown = true;
}

void ResetPluginRegistryForTests()
{
    // The shutdown has to come first, since assigning a new state would drop the library handles
    // without freeing them. The new state also forgets the portable answer and lifts the shutdown
    // mark.
    ShutdownPluginRegistry();
    SetPluginsFolder(QString());
    State() = TPluginState();
}

} // namespace store
