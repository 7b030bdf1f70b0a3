/*
 * Decides where the program's settings live, loads them, and gives the rest of the program typed
 * getters and setters over them. At start it picks a settings file, the registry or a store kept
 * only in memory, computes the defaults, and moves pending values (the ones stored under separate
 * "New" names) over the current ones. Getters mostly read the store with a default; setters
 * compare with the last value held in FLastValues and write only changes, and flush() or the
 * destructor saves the result. A single object made on first request serves the program until it
 * is shut down, and creating, fetching and shutting it down belong to the main thread. FIniFile
 * must exist before the defaults and pending values are worked out, because that step already
 * reads settings.
 */
#include "store/settings/parametryaplikacji.h"

#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/net/internetsettings.h"
#include "core/registry/reginifile.h"
#include "core/registry/registry.h"
#include "core/text/packedstring.h"
#include "platform/os/fileio.h"
#include "platform/os/library.h"
#include "platform/os/regstore.h"
#include "platform/os/secretstore.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "store/db/unreadablefile.h"
#include "store/diagnostics.h"
#include "store/settings/apperrors.h"
#include "store/settings/memvalues.h"
#include "store/settings/paraminifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace store {

using platform::Variant;

namespace {

// These names are the stored format: renaming one makes the values already saved under it
// unreachable. Setters that take char16_t literals spell the same sections again, so both
// spellings have to change together.
const QString kParams = QStringLiteral("Params");
const QString kModules = QStringLiteral("Modules");
const QString kPaths = QStringLiteral("Paths");
const QString kDBNames = QStringLiteral("DBNames");
const QString kDBParams = QStringLiteral("DBParams");
// Holds database parameters that wait for the next start; ApplyPendingValues copies them into
// DBParams and then erases this section.
const QString kDBParamsNew = QStringLiteral("DBParamsNew");
const QString kKartParams = QStringLiteral("KartParams");
const QString kInternet = QStringLiteral("Internet");

// Text must end with a zero character, as a u"" literal does, because no length is passed.
QString Str(const char16_t* Text)
{
    return QString::fromUtf16(Text);
}

// Text is left untouched when the cell holds no text, so callers can tell an unassigned cell from
// one that holds an empty text.
bool CellText(const Variant& Cell, QString& Text)
{
    if (Cell.Type() != platform::varUString)
        return false;
    Text = Cell.AsString();
    return true;
}

// The file-name part of a library name, whichever separator it was written with.
QString FileNamePart(const QString& Name)
{
    // lastIndexOf gives -1 for a separator that does not occur. With neither present the cut is -1
    // and mid(0) returns the whole name; for "C:\mod/baza.dll" the later separator wins and
    // "baza.dll" remains.
    const qsizetype cut = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    return Name.mid(cut + 1);
}

// Whether the registry store holds the key with anything in it.
bool RegistryKeyHoldsSettings(const QString& Key)
{
    core::TRegistry reg(platform::KEY_READ);
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    // A key that cannot be opened counts as holding no settings, which lets OpenStore choose the
    // settings file.
    if (!reg.OpenKeyReadOnly(Key))
        return false;
    platform::TStringList names;
    reg.GetKeyNames(names);
    return names.Count() > 0;
}

// Returned by reference so that creation and shutdown can assign the pointer itself. The static
// lives inside the function, so it is ready whenever the first caller arrives.
TParametryAplikacji*& Instance()
{
    static TParametryAplikacji* instance = nullptr;
    return instance;
}

// Set by ShutDownParametryAplikacji and cleared only by ResetParametryAplikacji; while it is set,
// GetParametryAplikacji makes no new object.
bool& ShutDownBegun()
{
    static bool begun = false;
    return begun;
}

} // namespace

// The settings file is meant to lie beside the file that backs the current user's registry hive,
// so the folder is derived from that file's name.
TSettingsLocation TSettingsLocation::Default()
{
    TSettingsLocation location;
    location.ProgramFile = platform::ProgramFileName();
    const QString hive = platform::RegStore::Instance().HiveFileName(platform::HKEY_CURRENT_USER);
    // Without a hive file ConfigFolder stays empty, and OpenStore then falls back to the registry
    // store unless the program runs in portable mode.
    if (!hive.isEmpty())
        location.ConfigFolder = QFileInfo(hive).absolutePath();
    return location;
}

// ---------------------------------------------------------------------------------
// Construction and saving

TParametryAplikacji::TParametryAplikacji(bool ACreateDefaultIniFile, const TSettingsLocation& Location)
    : FCreateDefaultIniFile(ACreateDefaultIniFile), FLocation(Location), FLastValues(std::make_unique<TMemValues>())
{
    platform::CheckMainThread("TParametryAplikacji");
    // OpenStore sets FIniFile and may leave a notice in FStartNotice; Initialize uses both, so the
    // order is fixed.
    OpenStore();
    Initialize();
}

// Takes over a store made by the caller and skips the search for a settings file. FZUVKOIniFile
// therefore stays null, and the Internet settings are read from and written to this store alone.
TParametryAplikacji::TParametryAplikacji(bool ACreateDefaultIniFile, std::unique_ptr<platform::TCustomIniFile> Store,
                                         const TSettingsLocation& Location)
    : FCreateDefaultIniFile(ACreateDefaultIniFile),
      FLocation(Location),
      FIniFile(std::make_unique<TParamIniFile>(std::move(Store))),
      FLastValues(std::make_unique<TMemValues>())
{
    platform::CheckMainThread("TParametryAplikacji");
    Initialize();
}

QString TParametryAplikacji::DefaultUserDataFolder()
{
    // Earlier versions kept the user's documents in "ZUVKO" of the documents folder:
    // where that folder exists it keeps serving, so that nothing stored there seems lost.
    const QString earlier = core::GetPersonalDir() + QStringLiteral("ZUVKO/");
    // Only a real folder counts; a plain file with that name does not divert the documents from
    // the default folder.
    if (QFileInfo(earlier).isDir())
        return earlier;
    return core::GetAppDataDir() + QStringLiteral("formularze/dane/");
}

// Sets the defaults, takes the temporary folder, creates the error list and applies pending
// values, in that order. The defaults come first because the getters used further down fall back
// on them. The report list stays locked for the whole step and is unlocked on both the normal and
// the failing path.
void TParametryAplikacji::Initialize()
{
    core::LockRaportList();
    try {
        FKatalogDanychDefault = DefaultUserDataFolder();
        FKatalogUserProfileDefault = FKatalogDanychDefault;
        FKatalogDanychAplikacjiDefault = core::GetCommonDocumentsDir() + QStringLiteral("formularze/");
        // Built from the application data default just above, so the two must be assigned in this
        // order.
        FKatalogModulowFormularzyDefault = FKatalogDanychAplikacjiDefault + QStringLiteral("Q3M/");
        FKatalogTEMPDefault = core::GetTempFolder();
        // The three databases share one default file name; what separates them is the folder each
        // is looked up in.
        FNazwaBazyDanychDefault = QStringLiteral("FormularzeZUV.DTA");
        FNazwaBazyDanychAplikacjiDefault = FNazwaBazyDanychDefault;
        FNazwaBazyUserProfileDefault = FNazwaBazyDanychDefault;
        FCreateTempQ3MFilesDefault = false;
        FEDeklaracjeManagerDefault = QStringLiteral("eFormZUVLib.dll");

        // Temporary files must stay private: a configured folder that others may
        // write into is not taken.
        const QString temp = KatalogTEMP();
        // KatalogTEMP() has already replaced an empty setting by the current temporary folder. The
        // warning below is therefore logged only for a folder that was really configured and then
        // refused, not when the current folder itself fails the test.
        if (platform::IsPrivateFolder(temp))
            core::SetTempFolder(temp);
        else if (temp != core::GetTempFolder())
            qCWarning(lcStore) << "Configured temporary folder is not private to the user, not used:" << temp;

        // OpenStore runs before this list exists, so its message about an unreadable file waits in
        // FStartNotice until it can be added here.
        FErrorList = std::make_unique<TAppErrorList>();
        if (!FStartNotice.isEmpty())
            FErrorList->AddAppError(QStringLiteral("UnreadableSettings"), interfaces::er_High, FStartNotice,
                                    QStringLiteral("Dokumenty zapisane w folderach wskazanych w dawnych "
                                                   "ustawieniach nie zostały usunięte; foldery można wskazać "
                                                   "ponownie we właściwościach programu."),
                                    QStringLiteral("cmd:HideInfo&UnreadableSettings"));
        // Comes last because each pending getter falls back on the current value, which in turn
        // may fall back on the defaults set above.
        ApplyPendingValues();
    } catch (...) {
        // Without this a failing start would leave the report list locked after the constructor
        // has thrown.
        core::UnlockRaportList();
        throw;
    }
    core::UnlockRaportList();
}

// The result says whether the caller may open and later overwrite FileName: true when the file is
// readable or a copy of the damaged one was kept, false when neither holds. FStartNotice is set in
// both damaged cases, so the user learns of it either way.
bool TParametryAplikacji::KeepUnreadableSettingsFile(const QString& FileName)
{
    if (!IniTextFileUnreadable(FileName))
        return true;
    // Defaults are about to be written over it: the damaged file stays beside it for
    // whoever wants to look into it.
    const QString kept = KeepUnreadableIniFile(FileName);
    // The user is told in the window too (the application's errors): the folders of the
    // documents may be the defaults now, and the documents seem gone otherwise.
    if (!kept.isEmpty()) {
        FStartNotice = QStringLiteral("Plik ustawień \"%1\" był nieczytelny: zachowano go jako \"%2\", "
                                      "program używa ustawień domyślnych.")
                           .arg(FileName, kept);
        qCWarning(lcStore).noquote() << FStartNotice;
        return true;
    }
    FStartNotice = QStringLiteral("Plik ustawień \"%1\" jest nieczytelny i nie dało się go zachować; "
                                  "ustawienia domyślne nie zostaną w nim zapisane.")
                       .arg(FileName);
    qCWarning(lcStore).noquote() << FStartNotice;
    return false;
}

// Chooses the store in a fixed order: a settings file beside the program, then the one in the
// configuration folder, then the registry. If the chosen file cannot be used, the settings live in
// memory for this run. FIniFile is set in every one of these cases, which the rest of the class
// relies on.
void TParametryAplikacji::OpenStore()
{
    const QFileInfo program(FLocation.ProgramFile);
    const QString programFolder = core::AddPathDelimiter(program.absolutePath());
    const QString portableFile = programFolder + kSettingsFileName;
    // completeBaseName drops only the last suffix, so a program "/opt/app/zuv.exe" gives
    // "/opt/app/zuv.ini".
    const QString programIni = programFolder + program.completeBaseName() + QStringLiteral(".ini");

    // 1. An older name of the file is renamed once; a failure is ignored.
    if (!QFile::exists(portableFile) && QFile::exists(programIni))
        QFile::rename(programIni, portableFile);

    // 2. Portable mode needs a program folder the user may write into.
    QString fileName;
    // When the folder is not writable fileName stays empty, even if a settings file lies there,
    // and the search goes on to the per-user places. The older name is still accepted here because
    // the rename above may have failed.
    if (QFileInfo(programFolder).isWritable()) {
        if (QFile::exists(portableFile))
            fileName = portableFile;
        else if (QFile::exists(programIni))
            fileName = programIni;
    }
    FPortable = !fileName.isEmpty();
    // An empty folder must give an empty name: joined with the bare file name it would otherwise
    // point to a file relative to the working directory.
    const QString configFile = FLocation.ConfigFolder.isEmpty()
        ? QString()
        : core::AddPathDelimiter(FLocation.ConfigFolder) + kSettingsFileName;
    bool useRegistry = false;
    // With a configuration folder, an existing file there wins over the registry. If there is no
    // file yet, registry settings that exist are used, and a new file is started only when the
    // registry has none. Without a configuration folder the registry is the only choice left.
    if (!FPortable) {
        // Settings an older installation left in the registry stay in use until a
        // settings file exists.
        if (!configFile.isEmpty() && (QFile::exists(configFile) || !RegistryKeyHoldsSettings(kRegistryKey)))
            fileName = configFile;
        else
            useRegistry = true;
        // Opened for both the file and the registry choice, but not in portable mode, so a
        // portable program leaves this key alone. InternetSettings and SetInternetSettings test
        // the pointer for that reason.
        FZUVKOIniFile = std::make_unique<core::TRegistryIniFile>(kMakerKey);
    }

    std::unique_ptr<platform::TCustomIniFile> store;
    if (useRegistry) {
        store = std::make_unique<core::TRegistryIniFile>(kRegistryKey);
    } else {
        try {
            // Throwing leads to the handler below, which swaps in a store with no file name. The
            // damaged file that could not be kept is thereby never written over.
            if (!KeepUnreadableSettingsFile(fileName))
                throw platform::Exception(QStringLiteral("Nieczytelny plik ustawień"));
            // A new file is written as UTF-8 with a byte-order mark; an existing one in
            // the encoding it was read in.
            std::optional<platform::TTextEncoding> encoding;
            // An unset encoding tells the store to go by the existing file; only a file that is
            // not there yet is given UTF-8 explicitly.
            if (!QFile::exists(fileName))
                encoding = platform::TTextEncoding::UTF8;
            store = std::make_unique<core::TFastMemIniFile>(fileName, false, encoding);
            // Assigned only after the store was opened, so it stays empty for the registry and for
            // the store in memory.
            FSettingsFileName = fileName;
        } catch (...) {
            platform::LogCurrentException(lcStore(), "opening the settings file; defaults kept in memory");
            // Made without a file name, so the program can run with defaults while nothing reaches
            // the disk.
            store = std::make_unique<core::TFastMemIniFile>();
        }
    }
    FIniFile = std::make_unique<TParamIniFile>(std::move(store));
}

// Each pair reads the pending value, writes it as the current one and then clears the pending key.
// Where nothing is pending the getter returns the current value, so the setter changes nothing of
// substance. Clearing must come second, because the pending getter reads the key that is being
// removed.
void TParametryAplikacji::ApplyPendingValues()
{
    SetKatalogDanych(KatalogDanychDoZastosowania());
    SetKatalogDanychDoZastosowania(QString());
    // The switch getter gives a number, the pending one or the current one as 0 or 1; only 1 turns
    // the setting on. The -1 passed next deletes the pending key.
    SetKatalogDanychAplikacjiInRegistry(KatalogDanychAplikacjiInRegistryDoZastosowania() == 1);
    SetKatalogDanychAplikacjiInRegistryDoZastosowania(-1);
    SetKatalogDanychAplikacji(KatalogDanychAplikacjiDoZastosowania());
    SetKatalogDanychAplikacjiDoZastosowania(QString());
    SetKatalogModulowFormularzy(KatalogModulowFormularzyDoZastosowania());
    SetKatalogModulowFormularzyDoZastosowania(QString());
    SetKatalogUserProfileInRegistry(KatalogUserProfileInRegistryDoZastosowania() == 1);
    SetKatalogUserProfileInRegistryDoZastosowania(-1);
    SetKatalogUserProfile(KatalogUserProfileDoZastosowania());
    SetKatalogUserProfileDoZastosowania(QString());
    SetDictionaryInUserProfile(DictionaryInUserProfileDoZastosowania() == 1);
    SetDictionaryInUserProfileDoZastosowania(-1);
    SetDictionaryInRegistry(DictionaryInRegistryDoZastosowania() == 1);
    SetDictionaryInRegistryDoZastosowania(-1);
    SetDBManagerModuleName(DBManagerModuleNameDoZastosowania());
    // A slash, not an empty text, clears the pending library name, because an empty name is itself
    // a valid choice that can wait to be applied.
    SetDBManagerModuleNameDoZastosowania(QStringLiteral("/"));
    SetDBManagerModuleDataBaseSymbol(DBManagerModuleDataBaseSymbolDoZastosowania());
    SetDBManagerModuleDataBaseSymbolDoZastosowania(QString());
    // Writes only the keys present in the pending text. With DBParams a=1, b=2 and DBParamsNew
    // b=3, the pending text is just b=3, so b becomes 3 and a keeps 1.
    SetParametryBazDanych(ParametryBazDanychDoZastosowania());
    SetParametryBazDanychDoZastosowania(QString());
}

// An exception must not leave a destructor, so a failure to save is logged here instead of being
// passed on.
TParametryAplikacji::~TParametryAplikacji()
{
    // Read before flush(), which overwrites the flag. Asked afterwards, it would be true for a
    // first failure too, and that failure would go unlogged.
    const bool reported = FFlushFailed;
    try {
        flush();
    } catch (...) {
        // Reported once: a failure the last explicit flush() raised is not logged
        // again, and the file store does not try (and log) once more as it goes.
        if (!reported)
            platform::LogCurrentException(lcStore(), "saving the settings");
        // The cast succeeds only for a file-based store; a registry store gives null and needs
        // nothing here. Clearing the modified mark keeps the store's own destructor from
        // attempting the same save again.
        if (auto* file = dynamic_cast<core::TFastMemIniFile*>(&FIniFile->Inner()))
            file->ModifiedClear();
    }
}

// Differs from flush() by more than the capital letter: it saves only the program's own store,
// adds no missing defaults, leaves the FZUVKOIniFile store alone and does not touch FFlushFailed.
void TParametryAplikacji::Flush()
{
    FIniFile->UpdateFile();
}

// Saves both stores and raises any failure to the caller, remembering it in FFlushFailed so that
// the destructor does not report it twice.
void TParametryAplikacji::flush()
{
    try {
        // Passing each getter's result to its setter makes the values in use visible in the store.
        // A text setting not yet written by this object has an empty cell, which counts as
        // changed, so its default is written out as well. On a later flush() the cell matches and
        // nothing is written.
        if (FCreateDefaultIniFile) {
            SetKatalogModulowFormularzy(KatalogModulowFormularzy());
            SetKatalogDanych(KatalogDanych());
            SetNazwaBazyDanych(NazwaBazyDanych());
            SetKatalogDanychAplikacji(KatalogDanychAplikacji());
            SetNazwaBazyDanychAplikacji(NazwaBazyDanychAplikacji());
            SetKatalogUserProfile(KatalogUserProfile());
            SetNazwaBazyUserProfile(NazwaBazyUserProfile());
            SetKatalogTEMP(KatalogTEMP());
            SetHTMLViewer(HTMLViewer());
            SetFormManager(FormManager());
            SetDBManagerModuleName(DBManagerModuleName());
            SetDBManagerModuleDataBaseSymbol(DBManagerModuleDataBaseSymbol());
            SetKartManagerModuleName(KartManagerModuleName());
            SetPrintManager(PrintManager());
            SetDictionaryInUserProfile(DictionaryInUserProfile());
        }
        // Null in portable mode and for an object built over a given store.
        if (FZUVKOIniFile)
            FZUVKOIniFile->UpdateFile();
        FIniFile->UpdateFile();
        // Reached only when both saves succeeded, so an earlier failure is forgotten once a later
        // save works.
        FFlushFailed = false;
    } catch (...) {
        FFlushFailed = true;
        throw;
    }
}

// ---------------------------------------------------------------------------------
// Patterns

bool TParametryAplikacji::ReadBoolSetting(const char16_t* Section, const char16_t* Key, bool Default)
{
    return FIniFile->ReadBool(Str(Section), Str(Key), Default);
}

// The cell remembers the last value written through this object. It starts empty, so the first
// write always reaches the store, even with the value already there; repeating the same value
// afterwards does nothing. Reading does not fill the cell.
void TParametryAplikacji::WriteBoolSetting(Variant& Cell, const char16_t* Section, const char16_t* Key, bool Value)
{
    if (!TMemValues::IsChange(Cell, Value))
        return;
    Cell = Value;
    FIniFile->WriteBool(Str(Section), Str(Key), Value);
}

// The text counterpart of WriteBoolSetting. Texts are compared exactly, so a change of letter case
// alone is written too.
void TParametryAplikacji::WriteTextSetting(Variant& Cell, const char16_t* Section, const char16_t* Key,
                                           const QString& Value)
{
    if (!TMemValues::IsChange(Cell, Value))
        return;
    Cell = Value;
    FIniFile->WriteString(Str(Section), Str(Key), Value);
}

// Turns a stored folder into an absolute path with forward slashes, keeping a trailing slash if
// there was one. For a program in "/opt/app", the text "dane\" becomes "dane/", then
// "/opt/app/dane/", which cleanPath shortens to "/opt/app/dane", and the slash is put back at the
// end. An empty path stays empty instead of turning into the program folder.
QString TParametryAplikacji::ExpandPathFromProgramFolder(const QString& Path) const
{
    if (Path.isEmpty())
        return Path;
    QString path = Path;
    path.replace(u'\\', u'/');
    // Noted before cleaning, because cleanPath removes a trailing slash.
    const bool folder = path.endsWith(u'/');
    if (QDir::isRelativePath(path))
        path = QFileInfo(FLocation.ProgramFile).absolutePath() + u'/' + path;
    path = QDir::cleanPath(path);
    // The second test matters for the root folder, where cleanPath keeps the slash and another
    // would be added.
    if (folder && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Reads the key once and keeps the raw text in the cell, so later calls expand the same text
// without asking the store. An empty text is not treated as known: the key is read again on each
// call until it yields something.
QString TParametryAplikacji::ReadFolder(Variant& Cell, const char16_t* Key, const QString& Default)
{
    QString raw;
    if (!CellText(Cell, raw) || raw.isEmpty()) {
        raw = FIniFile->ReadString(kPaths, Str(Key), Default);
        // The unexpanded text is kept, so that WriteFolder can recognise a relative folder when it
        // comes back in absolute form.
        Cell = raw;
    }
    return ExpandPathFromProgramFolder(raw);
}

// Value is compared with the stored text and with its expanded form. If the store holds "dane/"
// and the getter returned "/opt/app/dane/", handing that back writes nothing, and the setting
// stays relative to the program folder. Since the getters fill the cell, setting a folder to what
// was just read is never a write.
void TParametryAplikacji::WriteFolder(Variant& Cell, const char16_t* Key, const QString& Value)
{
    QString raw;
    if (CellText(Cell, raw) && (raw == Value || ExpandPathFromProgramFolder(raw) == Value))
        return;
    Cell = Value;
    FIniFile->WriteString(kPaths, Str(Key), Value);
}

// Current is the value already in force, so a folder with no pending key reads as unchanged. The
// pending text is returned as stored; it is expanded only after it has become the current folder.
QString TParametryAplikacji::ReadPendingFolder(const char16_t* Key, const QString& Current)
{
    return FIniFile->ReadString(kPaths, Str(Key), Current);
}

// An empty value means that nothing is pending: the key is deleted instead of being stored empty,
// so the next read falls back to the current value. An empty cell also counts as changed, so the
// first clearing after start does reach the store.
void TParametryAplikacji::WritePendingText(Variant& Cell, const char16_t* Section, const char16_t* Key,
                                           const QString& Value)
{
    if (!TMemValues::IsChange(Cell, Value))
        return;
    Cell = Value;
    if (Value.isEmpty())
        FIniFile->DeleteKey(Str(Section), Str(Key));
    else
        FIniFile->WriteString(Str(Section), Str(Key), Value);
}

// Returns the pending number, or the current state as 1 or 0 when the key is missing, so the
// caller cannot tell from the result whether anything is pending.
int32_t TParametryAplikacji::ReadPendingSwitch(const char16_t* Key, bool Current)
{
    return FIniFile->ReadInteger(kParams, Str(Key), Current ? 1 : 0);
}

// Three states pass through one number: a negative value deletes the key, 0 stores false and any
// other value stores true. The cell keeps the number as given, so 1 followed by 2 writes true
// twice.
void TParametryAplikacji::WritePendingSwitch(Variant& Cell, const char16_t* Key, int32_t Value)
{
    if (!TMemValues::IsChange(Cell, Value))
        return;
    Cell = Value;
    if (Value < 0)
        FIniFile->DeleteKey(kParams, Str(Key));
    else
        FIniFile->WriteBool(kParams, Str(Key), Value != 0);
}

// Gives the whole section as text with one key=value line per entry, the form that
// WriteLinesThrough takes apart again. A section without entries gives an empty text.
QString TParametryAplikacji::ReadSectionLines(const QString& Section)
{
    platform::TStringList lines;
    FIniFile->ReadSectionValues(Section, lines);
    return lines.Count() ? lines.Text() : QString();
}

// Calls the given two-argument setter for each line: "baza.dll_TXT=x" is passed on as the ID
// "baza.dll_TXT" and the value "x". Keys that Lines does not mention are neither changed nor
// removed. Each setter does its own change check, so only differing entries are written.
void TParametryAplikacji::WriteLinesThrough(const QString& Lines,
                                            void (TParametryAplikacji::*Setter)(const QString&, const QString&))
{
    platform::TStringList lines;
    lines.SetText(Lines);
    for (int i = 0; i < lines.Count(); ++i)
        (this->*Setter)(lines.Names(i), lines.ValueFromIndex(i));
}

// ---------------------------------------------------------------------------------
// [Params]

bool TParametryAplikacji::ColorizeFields()
{
    return ReadBoolSetting(u"Params", u"ColorizeFields", true);
}
void TParametryAplikacji::SetColorizeFields(bool Value)
{
    WriteBoolSetting(FLastValues->ColorizeFields, u"Params", u"ColorizeFields", Value);
}

bool TParametryAplikacji::CreateTempQ3MFiles()
{
    return ReadBoolSetting(u"Params", u"CreateTempQ3MFiles", FCreateTempQ3MFilesDefault);
}
void TParametryAplikacji::SetCreateTempQ3MFiles(bool Value)
{
    WriteBoolSetting(FLastValues->CreateTempQ3MFiles, u"Params", u"CreateTempQ3MFiles", Value);
    // Called on every set, also when the value is the same and nothing was written.
    if (OnCreateTempQ3MFiles)
        OnCreateTempQ3MFiles(Value);
}

bool TParametryAplikacji::DataInMemory()
{
    return ReadBoolSetting(u"Params", u"DataInMemory", false);
}
void TParametryAplikacji::SetDataInMemory(bool Value)
{
    WriteBoolSetting(FLastValues->DataInMemory, u"Params", u"DataInMemory", Value);
}

bool TParametryAplikacji::DictionaryInRegistry()
{
    return ReadBoolSetting(u"Params", u"DictionaryInRegistry", FDictionaryInRegistryDefault);
}
void TParametryAplikacji::SetDictionaryInRegistry(bool Value)
{
    WriteBoolSetting(FLastValues->DictionaryInRegistry, u"Params", u"DictionaryInRegistry", Value);
}

bool TParametryAplikacji::DictionaryInUserProfile()
{
    return ReadBoolSetting(u"Params", u"DictionaryInUserProfile", FDictionaryInUserProfileDefault);
}
void TParametryAplikacji::SetDictionaryInUserProfile(bool Value)
{
    WriteBoolSetting(FLastValues->DictionaryInUserProfile, u"Params", u"DictionaryInUserProfile", Value);
}

bool TParametryAplikacji::KatalogDanychAplikacjiInRegistry()
{
    return ReadBoolSetting(u"Params", u"AppDataInRegistry", FKatalogDanychAplikacjiInRegistryDefault);
}
void TParametryAplikacji::SetKatalogDanychAplikacjiInRegistry(bool Value)
{
    WriteBoolSetting(FLastValues->KatalogDanychAplikacjiInRegistry, u"Params", u"AppDataInRegistry", Value);
}

bool TParametryAplikacji::KatalogUserProfileInRegistry()
{
    return ReadBoolSetting(u"Params", u"UserProfileInRegistry", FKatalogUserProfileInRegistryDefault);
}
void TParametryAplikacji::SetKatalogUserProfileInRegistry(bool Value)
{
    WriteBoolSetting(FLastValues->KatalogUserProfileInRegistry, u"Params", u"UserProfileInRegistry", Value);
}

bool TParametryAplikacji::RSSNewsActive()
{
    return ReadBoolSetting(u"Params", u"RSSNewsActive", false);
}
void TParametryAplikacji::SetRSSNewsActive(bool Value)
{
    WriteBoolSetting(FLastValues->RSSNewsActive, u"Params", u"RSSNewsActive", Value);
}

// ---------------------------------------------------------------------------------
// [Modules]

QString TParametryAplikacji::FormManager()
{
    return FIniFile->ReadString(kModules, QStringLiteral("FormManager"), FFormManagerDefault);
}
void TParametryAplikacji::SetFormManager(const QString& Value)
{
    WriteTextSetting(FLastValues->FormManager, u"Modules", u"FormManager", Value);
}

QString TParametryAplikacji::PrintManager()
{
    return FIniFile->ReadString(kModules, QStringLiteral("PrintManager"), FPrintManagerDefault);
}
void TParametryAplikacji::SetPrintManager(const QString& Value)
{
    WriteTextSetting(FLastValues->PrintManager, u"Modules", u"PrintManager", Value);
}

namespace {

// The returned names are keys in the stored "Maker" section, so they must stay as they are for
// saved addresses to be found. There is no default label, which lets a compiler warn about an
// enumerator that was left out.
QString MakerAddressKey(TParametryAplikacji::TMakerAddress Which)
{
    switch (Which) {
    case TParametryAplikacji::TMakerAddress::NewsFeed:
        return QStringLiteral("NewsFeed");
    case TParametryAplikacji::TMakerAddress::Forum:
        return QStringLiteral("Forum");
    case TParametryAplikacji::TMakerAddress::HomePage:
        return QStringLiteral("HomePage");
    case TParametryAplikacji::TMakerAddress::SupportMail:
        return QStringLiteral("SupportMail");
    case TParametryAplikacji::TMakerAddress::ModuleInstaller:
        return QStringLiteral("ModuleInstaller");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace

QString TParametryAplikacji::MakerAddress(TMakerAddress Which)
{
    return FIniFile->ReadString(QStringLiteral("Maker"), MakerAddressKey(Which), QString()).trimmed();
}
// Has no cell in FLastValues, so every call writes. Spaces around the address are removed here and
// again on reading, which also covers a file edited by hand.
void TParametryAplikacji::SetMakerAddress(TMakerAddress Which, const QString& Value)
{
    FIniFile->WriteString(QStringLiteral("Maker"), MakerAddressKey(Which), Value.trimmed());
}

QString TParametryAplikacji::HTMLViewer()
{
    return FIniFile->ReadString(kModules, QStringLiteral("HTMLViewer"), FHTMLViewerDefault);
}
void TParametryAplikacji::SetHTMLViewer(const QString& Value)
{
    WriteTextSetting(FLastValues->HTMLViewer, u"Modules", u"HTMLViewer", Value);
}

QString TParametryAplikacji::EDeklaracjeManager()
{
    return FIniFile->ReadString(kModules, QStringLiteral("EDeklaracjeManager"), FEDeklaracjeManagerDefault);
}
void TParametryAplikacji::SetEDeklaracjeManager(const QString& /*Value*/)
{ }

QString TParametryAplikacji::PeltonManager()
{
    // The stored key is AdresyManager, unlike the method's name; the setter uses the same key.
    return FIniFile->ReadString(kModules, QStringLiteral("AdresyManager"), FPeltonManagerDefault);
}
void TParametryAplikacji::SetPeltonManager(const QString& Value)
{
    WriteTextSetting(FLastValues->PeltonManager, u"Modules", u"AdresyManager", Value);
}

QString TParametryAplikacji::KartManagerModuleName()
{
    return FIniFile->ReadString(kModules, QStringLiteral("KartManagerDLL"), FKartManagerModuleNameDefault);
}
void TParametryAplikacji::SetKartManagerModuleName(const QString& Value)
{
    WriteTextSetting(FLastValues->KartManagerModuleName, u"Modules", u"KartManagerDLL", Value);
}

QString TParametryAplikacji::KartManagerModuleSymbol()
{
    return FIniFile->ReadString(kModules, QStringLiteral("KartManagerSymbol"), QString());
}
void TParametryAplikacji::SetKartManagerModuleSymbol(const QString& Value)
{
    WriteTextSetting(FLastValues->KartManagerModuleSymbol, u"Modules", u"KartManagerSymbol", Value);
}

QString TParametryAplikacji::DBManagerModuleName()
{
    return FIniFile->ReadString(kModules, QStringLiteral("DBManagerDLL"), FDBManagerModuleNameDefault);
}
void TParametryAplikacji::SetDBManagerModuleName(const QString& Value)
{
    WriteTextSetting(FLastValues->DBManagerModuleName, u"Modules", u"DBManagerDLL", Value);
}

// Prefers the stored symbol and otherwise derives it from the older DBManagerItemIndex key. With
// neither key the answer is "TXT". If only the older key exists, a named library gives an empty
// symbol; without a library, index 0 gives "TXT" and any other index, such as 2, gives an empty
// symbol.
QString TParametryAplikacji::DBManagerModuleDataBaseSymbol()
{
    const QString symbolKey = QStringLiteral("DBManagerDBSymbol");
    QString result = FIniFile->ReadString(kModules, symbolKey, QString());
    if (!result.isEmpty())
        return result;
    const QString legacyKey = QStringLiteral("DBManagerItemIndex");
    if (!FIniFile->ValueExists(kModules, legacyKey))
        return QStringLiteral("TXT");
    if (!DBManagerModuleName().isEmpty())
        return QString();
    if (FIniFile->ReadInteger(kModules, legacyKey, 0) == 0) {
        result = QStringLiteral("TXT");
        // This getter may write: index 0 is converted to the newer key once, and later calls
        // return at the first test.
        FIniFile->WriteString(kModules, symbolKey, result);
    }
    return result;
}
void TParametryAplikacji::SetDBManagerModuleDataBaseSymbol(const QString& Value)
{
    WriteTextSetting(FLastValues->DBManagerModuleDataBaseSymbol, u"Modules", u"DBManagerDBSymbol", Value);
}

// ---------------------------------------------------------------------------------
// [Paths]

QString TParametryAplikacji::KatalogDanych()
{
    return ReadFolder(FLastValues->KatalogDanych, u"Data", FKatalogDanychDefault);
}
void TParametryAplikacji::SetKatalogDanych(const QString& Value)
{
    WriteFolder(FLastValues->KatalogDanych, u"Data", Value);
}

QString TParametryAplikacji::KatalogDanychAplikacji()
{
    return ReadFolder(FLastValues->KatalogDanychAplikacji, u"AppData", FKatalogDanychAplikacjiDefault);
}
void TParametryAplikacji::SetKatalogDanychAplikacji(const QString& Value)
{
    WriteFolder(FLastValues->KatalogDanychAplikacji, u"AppData", Value);
}

QString TParametryAplikacji::KatalogUserProfile()
{
    return ReadFolder(FLastValues->KatalogUserProfile, u"UserProfile", FKatalogUserProfileDefault);
}
void TParametryAplikacji::SetKatalogUserProfile(const QString& Value)
{
    WriteFolder(FLastValues->KatalogUserProfile, u"UserProfile", Value);
}

QString TParametryAplikacji::KatalogModulowFormularzy()
{
    return ReadFolder(FLastValues->KatalogModulowFormularzy, u"FormsModules", FKatalogModulowFormularzyDefault);
}
void TParametryAplikacji::SetKatalogModulowFormularzy(const QString& Value)
{
    WriteFolder(FLastValues->KatalogModulowFormularzy, u"FormsModules", Value);
}

QString TParametryAplikacji::KatalogTEMP()
{
    const QString folder = ReadFolder(FLastValues->KatalogTEMP, u"Temp", FKatalogTEMPDefault);
    // Callers get a usable folder even when the setting is empty, so an empty result need not be
    // handled.
    return folder.isEmpty() ? core::GetTempFolder() : folder;
}
void TParametryAplikacji::SetKatalogTEMP(const QString& Value)
{
    WriteFolder(FLastValues->KatalogTEMP, u"TEMP", Value);
    // The hook runs only for a folder that exists, but then also when the value was unchanged. It
    // receives Value as passed in, without expansion against the program folder.
    if (OnKatalogTEMP && QFileInfo(Value).isDir())
        OnKatalogTEMP(Value);
}

QString TParametryAplikacji::KatalogAplikacji(const QString& AppName)
{
    // An empty AppName stands for the running program: for "/opt/app/zuv.exe" the key read is
    // "LastPath_zuv".
    const QString name = AppName.isEmpty() ? QFileInfo(FLocation.ProgramFile).completeBaseName() : AppName;
    return FIniFile->ReadString(kPaths, QStringLiteral("LastPath_") + name, QString());
}
void TParametryAplikacji::SetKatalogAplikacji(const QString& /*AppName*/, const QString& /*Value*/)
{ }

// ---------------------------------------------------------------------------------
// [DBNames]

QString TParametryAplikacji::NazwaBazyDanych()
{
    return FIniFile->ReadString(kDBNames, QStringLiteral("Data"), FNazwaBazyDanychDefault);
}
void TParametryAplikacji::SetNazwaBazyDanych(const QString& Value)
{
    WriteTextSetting(FLastValues->NazwaBazyDanych, u"DBNames", u"Data", Value);
}

QString TParametryAplikacji::NazwaBazyDanychAplikacji()
{
    return FIniFile->ReadString(kDBNames, QStringLiteral("AppData"), FNazwaBazyDanychAplikacjiDefault);
}
void TParametryAplikacji::SetNazwaBazyDanychAplikacji(const QString& Value)
{
    WriteTextSetting(FLastValues->NazwaBazyDanychAplikacji, u"DBNames", u"AppData", Value);
}

QString TParametryAplikacji::NazwaBazyUserProfile()
{
    return FIniFile->ReadString(kDBNames, QStringLiteral("UserProfile"), FNazwaBazyUserProfileDefault);
}
void TParametryAplikacji::SetNazwaBazyUserProfile(const QString& Value)
{
    WriteTextSetting(FLastValues->NazwaBazyUserProfile, u"DBNames", u"UserProfile", Value);
}

// ---------------------------------------------------------------------------------
// [DBParams], [KartParams]

QString TParametryAplikacji::ParametryBazyDanych(const QString& ID)
{
    const QString value = FIniFile->ReadString(kDBParams, ID, QString());
    // Reading records the value for this ID, so a following set with the same text is recognised
    // as no change.
    VarListPut(FLastValues->ParametryBazyDanych, ID, value);
    return value;
}
// An ID neither read nor set so far has no record; VarListGet then returns Null, which counts as
// changed, and the first set is written.
void TParametryAplikacji::SetParametryBazyDanych(const QString& ID, const QString& Value)
{
    if (!TMemValues::IsChange(VarListGet(FLastValues->ParametryBazyDanych, ID), Value))
        return;
    VarListPut(FLastValues->ParametryBazyDanych, ID, Value);
    FIniFile->WriteString(kDBParams, ID, Value);
}

QString TParametryAplikacji::ParametryBazDanych()
{
    return ReadSectionLines(kDBParams);
}
void TParametryAplikacji::SetParametryBazDanych(const QString& Value)
{
    // Compares the text as a whole, so a repeated set of the same block ends here without
    // splitting it into lines.
    if (!TMemValues::IsChange(FLastValues->ParametryBazDanych, Value))
        return;
    FLastValues->ParametryBazDanych = Value;
    WriteLinesThrough(Value, &TParametryAplikacji::SetParametryBazyDanych);
}

// Reads the parameters of one card index and, for a missing key, may fill it in. The ID has the
// form made by MakeIdParametryKartoteki and is split at its first underscore, which must not be
// the first character. For "kart.dll_NL01" the value of "kart.dll_0" is taken over.
QString TParametryAplikacji::ParametryKartoteki(const QString& ID)
{
    QString value = FIniFile->ReadString(kKartParams, ID, QString());
    const qsizetype underscore = ID.indexOf(u'_');
    if (value.isEmpty() && underscore >= 1 && !FIniFile->ValueExists(kKartParams, ID)) {
        // A card index of the "NL01" kind takes the parameters of its "0" sibling.
        if (ID.mid(underscore + 1) == QStringLiteral("NL01"))
            value = FIniFile->ReadString(kKartParams, ID.left(underscore + 1) + u'0', QString());
        // Written even when the value is still empty. From then on the key exists, so the sibling
        // is consulted only once and later changes to it no longer carry over.
        FIniFile->WriteString(kKartParams, ID, value);
    }
    VarListPut(FLastValues->ParametryKartoteki, ID, value);
    return value;
}
void TParametryAplikacji::SetParametryKartoteki(const QString& ID, const QString& Value)
{
    if (!TMemValues::IsChange(VarListGet(FLastValues->ParametryKartoteki, ID), Value))
        return;
    VarListPut(FLastValues->ParametryKartoteki, ID, Value);
    FIniFile->WriteString(kKartParams, ID, Value);
}

QString TParametryAplikacji::ParametryKartotek()
{
    return ReadSectionLines(kKartParams);
}
void TParametryAplikacji::SetParametryKartotek(const QString& Value)
{
    if (!TMemValues::IsChange(FLastValues->ParametryKartotek, Value))
        return;
    FLastValues->ParametryKartotek = Value;
    WriteLinesThrough(Value, &TParametryAplikacji::SetParametryKartoteki);
}

// Only the file name of the library enters the ID, so parameters survive a move of the library to
// another folder: "C:\mod\baza.dll" with "TXT" gives "baza.dll_TXT".
QString TParametryAplikacji::MakeIdParametryBazyDanych(const QString& DLLName, const QString& DBSymbol)
{
    return FileNamePart(DLLName) + u'_' + DBSymbol;
}

QString TParametryAplikacji::MakeIdParametryKartoteki(const QString& DLLName, const QString& KartSymbol)
{
    return FileNamePart(DLLName) + u'_' + KartSymbol;
}

// ---------------------------------------------------------------------------------
// [Internet]

QString TParametryAplikacji::ScrubbedInternetSettings(const QString& Text, bool& Changed) const
{
    // Set before the first return, so the caller may test it on every path.
    Changed = false;
    QString unpacked;
    if (Text.isEmpty() || !core::TryUnpackString(Text, unpacked, false))
        return Text;
    const QString prefix = QStringLiteral("Password=");
    for (const QString& line : unpacked.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(prefix))
            continue;
        const QString password = line.mid(prefix.size());
        if (password.isEmpty() || password.startsWith(QStringLiteral("{secret}")))
            return Text;
        // An older text with the password itself: the settings object of the core
        // moves it into the secret store and writes only the reference.
        core::TTarn2LIBInternetSettings settings;
        settings.SetAsString(Text);
        Changed = true;
        return settings.asString();
    }
    return Text;
}

// Asks the FZUVKOIniFile store first and the program's own store only when that gives nothing.
QString TParametryAplikacji::InternetSettings()
{
    const QString settingsKey = QStringLiteral("Settings");
    QString text;
    if (FZUVKOIniFile)
        text = FZUVKOIniFile->ReadString(kInternet, settingsKey, QString());
    if (text.isEmpty())
        text = FIniFile->ReadString(kInternet, settingsKey, QString());
    // Encoding and decoding again limits the text to what code page 1250 can represent before it
    // is unpacked.
    text = platform::DecodeCp1250(platform::EncodeCp1250(text));
    bool changed = false;
    const QString clean = ScrubbedInternetSettings(text, changed);
    // The converted text is stored at once, replacing the older form in each store that is open.
    // On the next read the text holds a reference, so this branch is not taken again.
    if (changed)
        SetInternetSettings(clean);
    return clean;
}

// Converts a password in the clear before writing, so callers may pass either form. The same text
// goes to both stores, which keeps the first one read by InternetSettings in step with the other.
void TParametryAplikacji::SetInternetSettings(const QString& Value)
{
    bool changed = false;
    const QString clean = ScrubbedInternetSettings(Value, changed);
    const QString settingsKey = QStringLiteral("Settings");
    FIniFile->WriteString(kInternet, settingsKey, clean);
    if (FZUVKOIniFile)
        FZUVKOIniFile->WriteString(kInternet, settingsKey, clean);
}

// ---------------------------------------------------------------------------------
// The business registry

QString TParametryAplikacji::RegistryUserKey()
{
    // The key is kept in the secret store and not among the settings. A missing or empty entry
    // gives the default.
    const std::optional<QString> stored = platform::ReadSecret(kRegistryUserKeySecret);
    return stored && !stored->isEmpty() ? *stored : FRegistryUserKeyDefault;
}

bool TParametryAplikacji::SetRegistryUserKey(const QString& Value)
{
    // An empty value or the default itself removes the entry instead of storing it, so such a user
    // keeps following the default. The result is that of the deletion or of the storing, whichever
    // was done.
    if (Value.isEmpty() || Value == FRegistryUserKeyDefault)
        return platform::DeleteSecret(kRegistryUserKeySecret);
    return platform::StoreSecret(kRegistryUserKeySecret, Value);
}

// ---------------------------------------------------------------------------------
// Pending values

QString TParametryAplikacji::KatalogDanychDoZastosowania()
{
    return ReadPendingFolder(u"DataNew", KatalogDanych());
}
void TParametryAplikacji::SetKatalogDanychDoZastosowania(const QString& Value)
{
    WritePendingText(FLastValues->KatalogDanychDoZastosowania, u"Paths", u"DataNew", Value);
}

QString TParametryAplikacji::KatalogDanychAplikacjiDoZastosowania()
{
    return ReadPendingFolder(u"AppDataNew", KatalogDanychAplikacji());
}
void TParametryAplikacji::SetKatalogDanychAplikacjiDoZastosowania(const QString& Value)
{
    WritePendingText(FLastValues->KatalogDanychAplikacjiDoZastosowania, u"Paths", u"AppDataNew", Value);
}

QString TParametryAplikacji::KatalogModulowFormularzyDoZastosowania()
{
    return ReadPendingFolder(u"FormsModulesNew", KatalogModulowFormularzy());
}
void TParametryAplikacji::SetKatalogModulowFormularzyDoZastosowania(const QString& Value)
{
    WritePendingText(FLastValues->KatalogModulowFormularzyDoZastosowania, u"Paths", u"FormsModulesNew", Value);
}

QString TParametryAplikacji::KatalogUserProfileDoZastosowania()
{
    return ReadPendingFolder(u"UserProfileNew", KatalogUserProfile());
}
void TParametryAplikacji::SetKatalogUserProfileDoZastosowania(const QString& Value)
{
    WritePendingText(FLastValues->KatalogUserProfileDoZastosowania, u"Paths", u"UserProfileNew", Value);
}

int32_t TParametryAplikacji::KatalogDanychAplikacjiInRegistryDoZastosowania()
{
    return ReadPendingSwitch(u"AppDataInRegistryNew", KatalogDanychAplikacjiInRegistry());
}
void TParametryAplikacji::SetKatalogDanychAplikacjiInRegistryDoZastosowania(int32_t Value)
{
    WritePendingSwitch(FLastValues->KatalogDanychAplikacjiInRegistryDoZastosowania, u"AppDataInRegistryNew", Value);
}

int32_t TParametryAplikacji::KatalogUserProfileInRegistryDoZastosowania()
{
    return ReadPendingSwitch(u"UserProfileInRegistryNew", KatalogUserProfileInRegistry());
}
void TParametryAplikacji::SetKatalogUserProfileInRegistryDoZastosowania(int32_t Value)
{
    WritePendingSwitch(FLastValues->KatalogUserProfileInRegistryDoZastosowania, u"UserProfileInRegistryNew", Value);
}

int32_t TParametryAplikacji::DictionaryInRegistryDoZastosowania()
{
    return ReadPendingSwitch(u"DictionaryInRegistryNew", DictionaryInRegistry());
}
void TParametryAplikacji::SetDictionaryInRegistryDoZastosowania(int32_t Value)
{
    WritePendingSwitch(FLastValues->DictionaryInRegistryDoZastosowania, u"DictionaryInRegistryNew", Value);
}

int32_t TParametryAplikacji::DictionaryInUserProfileDoZastosowania()
{
    return ReadPendingSwitch(u"DictionaryInUserProfileNew", DictionaryInUserProfile());
}
void TParametryAplikacji::SetDictionaryInUserProfileDoZastosowania(int32_t Value)
{
    WritePendingSwitch(FLastValues->DictionaryInUserProfileDoZastosowania, u"DictionaryInUserProfileNew", Value);
}

QString TParametryAplikacji::DBManagerModuleNameDoZastosowania()
{
    return FIniFile->ReadString(kModules, QStringLiteral("DBManagerDLLNew"), DBManagerModuleName());
}
// Does its own change check and write instead of using WritePendingText, since there an empty text
// would delete the key. Here an empty name is stored as a pending choice, and only "/" removes the
// key.
void TParametryAplikacji::SetDBManagerModuleNameDoZastosowania(const QString& Value)
{
    Variant& cell = FLastValues->DBManagerModuleNameDoZastosowania;
    if (!TMemValues::IsChange(cell, Value))
        return;
    cell = Value;
    if (Value == QStringLiteral("/"))
        FIniFile->DeleteKey(kModules, QStringLiteral("DBManagerDLLNew"));
    else
        FIniFile->WriteString(kModules, QStringLiteral("DBManagerDLLNew"), Value);
}

QString TParametryAplikacji::DBManagerModuleDataBaseSymbolDoZastosowania()
{
    // The fallback is evaluated on every call, also when a pending symbol exists, so the one-time
    // conversion in DBManagerModuleDataBaseSymbol can happen here as well.
    return FIniFile->ReadString(kModules, QStringLiteral("DBManagerDBSymbolNew"), DBManagerModuleDataBaseSymbol());
}
void TParametryAplikacji::SetDBManagerModuleDataBaseSymbolDoZastosowania(const QString& Value)
{
    Variant& cell = FLastValues->DBManagerModuleDataBaseSymbolDoZastosowania;
    // Guards the deletion below, which WritePendingText knows nothing about. The cell must not be
    // assigned here, because WritePendingText compares it again and would then see no change and
    // write nothing.
    if (!TMemValues::IsChange(cell, Value))
        return;
    WritePendingText(cell, u"Modules", u"DBManagerDBSymbolNew", Value);
    FIniFile->DeleteKey(kModules, QStringLiteral("DBManagerItemIndexNew"));
}

QString TParametryAplikacji::ParametryBazDanychDoZastosowania()
{
    // The pending section is returned alone and is not merged with the current one; the current
    // parameters appear only when nothing at all is pending.
    const QString pending = ReadSectionLines(kDBParamsNew);
    return pending.isEmpty() ? ReadSectionLines(kDBParams) : pending;
}
void TParametryAplikacji::SetParametryBazDanychDoZastosowania(const QString& Value)
{
    if (!TMemValues::IsChange(FLastValues->ParametryBazDanychDoZastosowania, Value))
        return;
    FLastValues->ParametryBazDanychDoZastosowania = Value;
    // An empty text erases the whole section at once, whereas any other text only adds or replaces
    // the keys it names.
    if (Value.isEmpty())
        FIniFile->EraseSection(kDBParamsNew);
    else
        WriteLinesThrough(Value, &TParametryAplikacji::SetParametryBazyDanychDoZastosowania);
}

QString TParametryAplikacji::ParametryBazyDanychDoZastosowania(const QString& ID)
{
    // Falls back key by key, unlike the whole-section getter: an ID without a pending entry shows
    // its current parameters even while others are pending.
    return FIniFile->ReadString(kDBParamsNew, ID, FIniFile->ReadString(kDBParams, ID, QString()));
}
void TParametryAplikacji::SetParametryBazyDanychDoZastosowania(const QString& ID, const QString& Value)
{
    TVarList& list = FLastValues->ParametryBazyDanychDoZastosowania;
    if (!TMemValues::IsChange(VarListGet(list, ID), Value))
        return;
    VarListPut(list, ID, Value);
    if (Value.isEmpty())
        FIniFile->DeleteKey(kDBParamsNew, ID);
    else
        FIniFile->WriteString(kDBParamsNew, ID, Value);
}

// ---------------------------------------------------------------------------------
// Application errors

QString TParametryAplikacji::AddAppError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange ErrorRange,
                                         const QString& AText, const QString& ATextExt, const QString& ALink)
{
    // The list is created in Initialize, so it exists for as long as a constructed object does.
    return FErrorList->AddAppError(ID, ErrorRange, AText, ATextExt, ALink);
}

void TParametryAplikacji::RemoveAppError(const QString& ID)
{
    FErrorList->RemoveAppError(ID);
}

int32_t TParametryAplikacji::ErrorCount() const
{
    return FErrorList->ErrorCount();
}

platform::IntfPtr<interfaces::IFormularzeZUV_Error> TParametryAplikacji::Errors(int32_t Index) const
{
    return FErrorList->Errors(Index);
}

// ---------------------------------------------------------------------------------
// The program's object

TParametryAplikacji* GetParametryAplikacji()
{
    platform::CheckMainThread("GetParametryAplikacji");
    TParametryAplikacji*& instance = Instance();
    // Once shutdown has begun the result can be null, and callers that may run that late have to
    // test for it. The object is made with default creation on, so flush() writes out the values
    // in use.
    if (!instance && !ShutDownBegun())
        instance = new TParametryAplikacji(true);
    return instance;
}

void ShutDownParametryAplikacji()
{
    platform::CheckMainThread("ShutDownParametryAplikacji");
    // Set before the object goes, so that a late request gets no newly made object that nobody
    // would delete.
    ShutDownBegun() = true;
    TParametryAplikacji*& instance = Instance();
    // The object is withdrawn as a service before it is deleted, so that ApplicationSettings does
    // not find a dangling pointer there. ResetParametryAplikacji keeps the same order.
    platform::ResetServiceIf<TParametryAplikacji>(instance);
    delete instance; // flushes, logging a failure
    instance = nullptr;
}

// An object installed as a service takes precedence, and in that case the program's own object is
// not even created. The result can be null after shutdown.
TParametryAplikacji* ApplicationSettings()
{
    TParametryAplikacji* installed = platform::Service<TParametryAplikacji>();
    return installed ? installed : GetParametryAplikacji();
}

void InstallRegistryUserKey()
{
    platform::InstallService<interfaces::RegistryUserKeyService>([] {
        // Looked up at each call instead of being captured, so the installed function holds no
        // pointer that could outlive the object. After shutdown it answers with the fixed default.
        TParametryAplikacji* settings = ApplicationSettings();
        return settings ? settings->RegistryUserKey() : interfaces::kRegistryUserKeyDefault;
    });
}

// Deletes the object like a shutdown does, which also saves it, but then clears the flag, so the
// next GetParametryAplikacji makes a fresh object and reads the store anew.
void ResetParametryAplikacji()
{
    platform::CheckMainThread("ResetParametryAplikacji");
    platform::ResetServiceIf<TParametryAplikacji>(Instance());
    delete Instance();
    Instance() = nullptr;
    ShutDownBegun() = false;
}

} // namespace store
