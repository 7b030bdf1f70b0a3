#pragma once

#include "interfaces/enginedocument.h"
#include "interfaces/registrylookup.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class TCustomIniFile;
}

namespace store {

class TAppErrorList;
class TMemValues;
class TParamIniFile;

// Where the settings live. Portable mode: the program folder is writable and holds
// "FENDOZUV32Params.ini" (or the program's name with ".ini", which is first renamed
// to it); otherwise the file of that name in the user's configuration folder (the
// folder of the user's registry hive, under $XDG_CONFIG_HOME). Settings that an older
// installation kept in the registry key Software\ZUVKO\FENDOZUV32Params stay there
// until such a file exists.
struct TSettingsLocation
{
    QString ProgramFile; // the program file; its folder resolves relative paths
    QString ConfigFolder; // the user's configuration folder

    // The running program and the user hive's folder.
    static TSettingsLocation Default();
};

// The program's settings: folders and file names of the document databases and the
// form modules, the libraries of the services, per-driver parameters, the internet
// text and switches. Settings that take effect at the next start are kept as pending
// values ("...DoZastosowania", keys "...New") and applied by the constructor. Setters
// write only changes (TMemValues); file changes reach the disk at Flush() / flush().
// Main thread only.
class TParametryAplikacji : public platform::TObject
{
public:
    static inline const QString kSettingsFileName = QStringLiteral("FENDOZUV32Params.ini");
    static inline const QString kRegistryKey = QStringLiteral("Software\\ZUVKO\\FENDOZUV32Params");
    static inline const QString kMakerKey = QStringLiteral("Software\\ZUVKO");

    // Chooses the store, sets the defaults, makes KatalogTEMP the process temporary
    // folder (when it is a private folder of the user) and applies the pending values.
    // A store that cannot be opened leaves the settings at their defaults in memory.
    explicit TParametryAplikacji(bool ACreateDefaultIniFile,
                                 const TSettingsLocation& Location = TSettingsLocation::Default());
    // Over a store the caller chose (tests); Location gives the program's folder only.
    TParametryAplikacji(bool ACreateDefaultIniFile, std::unique_ptr<platform::TCustomIniFile> Store,
                        const TSettingsLocation& Location);
    // Runs flush() and logs a failure that flush() has not already raised.
    ~TParametryAplikacji() override;

    // Writes the settings store out (a file; the registry writes at once). A file that
    // cannot be written raises and keeps its old content; the changes stay pending.
    void Flush();
    // What destruction saves: with ACreateDefaultIniFile the main settings are read
    // and set again, so that those not yet read or written in this run are written
    // explicitly; then both stores are written out. Raises as Flush.
    void flush();

    // The settings file, or empty when the settings live in the registry.
    QString SettingsFileName() const { return FSettingsFileName; }
    bool Portable() const { return FPortable; }

    // --- [Params] ---------------------------------------------------------------
    bool ColorizeFields();
    void SetColorizeFields(bool Value);
    bool CreateTempQ3MFiles();
    // Also hands the flag to OnCreateTempQ3MFiles each time, changed or not.
    void SetCreateTempQ3MFiles(bool Value);
    bool DataInMemory();
    void SetDataInMemory(bool Value);
    bool DictionaryInRegistry();
    void SetDictionaryInRegistry(bool Value);
    bool DictionaryInUserProfile();
    void SetDictionaryInUserProfile(bool Value);
    bool KatalogDanychAplikacjiInRegistry();
    void SetKatalogDanychAplikacjiInRegistry(bool Value);
    bool KatalogUserProfileInRegistry();
    void SetKatalogUserProfileInRegistry(bool Value);
    bool RSSNewsActive();
    void SetRSSNewsActive(bool Value);

    // --- [Modules] --------------------------------------------------------------
    // Empty FormManager, PrintManager or DBManagerModuleName: the built-in service.
    QString FormManager();
    void SetFormManager(const QString& Value);
    QString PrintManager();
    void SetPrintManager(const QString& Value);
    QString HTMLViewer();
    void SetHTMLViewer(const QString& Value);
    QString EDeklaracjeManager();
    // Does nothing: the library is changed in the store by hand only.
    void SetEDeklaracjeManager(const QString& Value);
    QString PeltonManager();
    void SetPeltonManager(const QString& Value);
    QString KartManagerModuleName();
    void SetKartManagerModuleName(const QString& Value);
    QString KartManagerModuleSymbol();
    void SetKartManagerModuleSymbol(const QString& Value);
    QString DBManagerModuleName();
    void SetDBManagerModuleName(const QString& Value);
    // The driver's database; "TXT" (not written) when neither it nor the legacy index
    // is stored; "TXT", written, for the built-in driver with legacy index 0.
    QString DBManagerModuleDataBaseSymbol();
    void SetDBManagerModuleDataBaseSymbol(const QString& Value);

    // --- [Paths]: raw text cached, answered absolute ---------------------------
    QString KatalogDanych();
    void SetKatalogDanych(const QString& Value);
    QString KatalogDanychAplikacji();
    void SetKatalogDanychAplikacji(const QString& Value);
    QString KatalogUserProfile();
    void SetKatalogUserProfile(const QString& Value);
    QString KatalogModulowFormularzy();
    void SetKatalogModulowFormularzy(const QString& Value);
    // The process temporary folder when the stored text is empty.
    QString KatalogTEMP();
    // Written under the key "TEMP"; then, when the folder exists, handed to
    // OnKatalogTEMP.
    void SetKatalogTEMP(const QString& Value);
    // [Paths] "LastPath_" + AppName (the program's name for an empty one); read only.
    QString KatalogAplikacji(const QString& AppName);
    void SetKatalogAplikacji(const QString& AppName, const QString& Value);

    // --- [DBNames] --------------------------------------------------------------
    QString NazwaBazyDanych();
    void SetNazwaBazyDanych(const QString& Value);
    QString NazwaBazyDanychAplikacji();
    void SetNazwaBazyDanychAplikacji(const QString& Value);
    QString NazwaBazyUserProfile();
    void SetNazwaBazyUserProfile(const QString& Value);

    // --- [DBParams], [KartParams] ----------------------------------------------
    QString ParametryBazyDanych(const QString& ID);
    void SetParametryBazyDanych(const QString& ID, const QString& Value);
    // The whole section as "ID=value" lines (CR LF); setting writes every line, and
    // deletes nothing.
    QString ParametryBazDanych();
    void SetParametryBazDanych(const QString& Value);
    // Falls back, for an ID of the form "X_NL01", to the key "X_0" and stores the
    // result under the ID.
    QString ParametryKartoteki(const QString& ID);
    void SetParametryKartoteki(const QString& ID, const QString& Value);
    QString ParametryKartotek();
    void SetParametryKartotek(const QString& Value);
    // The file-name part of DLLName, "_" and the symbol ("_TXT" for the built-in one).
    // The default folder of the user's documents and profile: "formularze/dane/" of the
    // user's data folder, or the documents folder's "ZUVKO/" where an earlier version
    // made it.
    static QString DefaultUserDataFolder();
    static QString MakeIdParametryBazyDanych(const QString& DLLName, const QString& DBSymbol);
    static QString MakeIdParametryKartoteki(const QString& DLLName, const QString& KartSymbol);

    // --- [Maker] ----------------------------------------------------------------
    // The maker's addresses: the news feed, the forum, the home page, the support mail
    // address and the module installer's page. Empty by default; the command that
    // needs an empty one is hidden.
    enum class TMakerAddress { NewsFeed, Forum, HomePage, SupportMail, ModuleInstaller };
    QString MakerAddress(TMakerAddress Which);
    void SetMakerAddress(TMakerAddress Which, const QString& Value);

    // --- [Internet] -------------------------------------------------------------
    // The packed connection text, without a password: a password found in it is moved
    // into the secret store and the text rewritten to refer to it.
    QString InternetSettings();
    void SetInternetSettings(const QString& Value);

    // --- The business registry ------------------------------------------------
    // The user key the engine's registry channel sends. A service key: kept in the
    // secret store, never in the settings text nor in the log; RegistryUserKeyDefault
    // while none is stored. Setting the default or an empty text removes the stored
    // key. False when the secret store could not be written (the old key stays).
    QString RegistryUserKey();
    bool SetRegistryUserKey(const QString& Value);
    // The name of the key in the secret store.
    static inline const QString kRegistryUserKeySecret = QStringLiteral("registry/user-key");

    // --- Pending values, applied at the next start -----------------------------
    // Folders and symbols: an empty value deletes the key.
    QString KatalogDanychDoZastosowania();
    void SetKatalogDanychDoZastosowania(const QString& Value);
    QString KatalogDanychAplikacjiDoZastosowania();
    void SetKatalogDanychAplikacjiDoZastosowania(const QString& Value);
    QString KatalogModulowFormularzyDoZastosowania();
    void SetKatalogModulowFormularzyDoZastosowania(const QString& Value);
    QString KatalogUserProfileDoZastosowania();
    void SetKatalogUserProfileDoZastosowania(const QString& Value);
    // Switches: 1 or 0 (the current value when nothing is pending); a negative value
    // deletes the key.
    int32_t KatalogDanychAplikacjiInRegistryDoZastosowania();
    void SetKatalogDanychAplikacjiInRegistryDoZastosowania(int32_t Value);
    int32_t KatalogUserProfileInRegistryDoZastosowania();
    void SetKatalogUserProfileInRegistryDoZastosowania(int32_t Value);
    int32_t DictionaryInRegistryDoZastosowania();
    void SetDictionaryInRegistryDoZastosowania(int32_t Value);
    int32_t DictionaryInUserProfileDoZastosowania();
    void SetDictionaryInUserProfileDoZastosowania(int32_t Value);
    // "/" deletes the key; any other value, the empty one (the built-in driver)
    // included, is written.
    QString DBManagerModuleNameDoZastosowania();
    void SetDBManagerModuleNameDoZastosowania(const QString& Value);
    // Also deletes the legacy DBManagerItemIndexNew.
    QString DBManagerModuleDataBaseSymbolDoZastosowania();
    void SetDBManagerModuleDataBaseSymbolDoZastosowania(const QString& Value);
    // [DBParamsNew], or [DBParams] while it is empty; an empty value erases it.
    QString ParametryBazDanychDoZastosowania();
    void SetParametryBazDanychDoZastosowania(const QString& Value);
    QString ParametryBazyDanychDoZastosowania(const QString& ID);
    void SetParametryBazyDanychDoZastosowania(const QString& ID, const QString& Value);

    // The forms-module manager's side of two settings, set by whoever runs the
    // manager: its module-copy flag and its temporary folder.
    std::function<void(bool)> OnCreateTempQ3MFiles;
    std::function<void(const QString&)> OnKatalogTEMP;

    // --- In memory only -----------------------------------------------------------
    const QString& ApplicationTitle() const { return FApplicationTitle; }
    void SetApplicationTitle(const QString& Value) { FApplicationTitle = Value; }
    const QString& ApplicationSymbol() const { return FApplicationSymbol; }
    void SetApplicationSymbol(const QString& Value) { FApplicationSymbol = Value; }
    const QString& UniqueID() const { return FUniqueID; }
    void SetUniqueID(const QString& Value) { FUniqueID = Value; }

    // --- Application errors -------------------------------------------------------
    QString AddAppError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange ErrorRange, const QString& AText,
                        const QString& ATextExt, const QString& ALink);
    void RemoveAppError(const QString& ID);
    int32_t ErrorCount() const;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> Errors(int32_t Index) const;

    // --- Defaults -----------------------------------------------------------------
#define FZ_SETTINGS_DEFAULT(Type, Name)                                                                                \
    const Type& Name() const                                                                                           \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const Type& Value)                                                                                  \
    {                                                                                                                  \
        F##Name = Value;                                                                                               \
    }
    FZ_SETTINGS_DEFAULT(QString, DBManagerModuleNameDefault)
    FZ_SETTINGS_DEFAULT(bool, DictionaryInUserProfileDefault)
    FZ_SETTINGS_DEFAULT(QString, FormManagerDefault)
    FZ_SETTINGS_DEFAULT(QString, HTMLViewerDefault)
    FZ_SETTINGS_DEFAULT(QString, KatalogDanychAplikacjiDefault)
    FZ_SETTINGS_DEFAULT(QString, KatalogDanychDefault)
    FZ_SETTINGS_DEFAULT(QString, KatalogModulowFormularzyDefault)
    FZ_SETTINGS_DEFAULT(QString, KatalogUserProfileDefault)
    FZ_SETTINGS_DEFAULT(QString, NazwaBazyDanychAplikacjiDefault)
    FZ_SETTINGS_DEFAULT(QString, NazwaBazyDanychDefault)
    FZ_SETTINGS_DEFAULT(QString, NazwaBazyUserProfileDefault)
    FZ_SETTINGS_DEFAULT(QString, PrintManagerDefault)
    FZ_SETTINGS_DEFAULT(QString, KatalogTEMPDefault)
    FZ_SETTINGS_DEFAULT(QString, EDeklaracjeManagerDefault)
    FZ_SETTINGS_DEFAULT(QString, KartManagerModuleNameDefault)
    FZ_SETTINGS_DEFAULT(QString, PeltonManagerDefault)
    FZ_SETTINGS_DEFAULT(bool, KatalogDanychAplikacjiInRegistryDefault)
    FZ_SETTINGS_DEFAULT(bool, KatalogUserProfileInRegistryDefault)
    FZ_SETTINGS_DEFAULT(bool, DictionaryInRegistryDefault)
    FZ_SETTINGS_DEFAULT(bool, CreateTempQ3MFilesDefault)
    FZ_SETTINGS_DEFAULT(QString, RegistryUserKeyDefault)
#undef FZ_SETTINGS_DEFAULT

    // A stored path made absolute: "\" read as "/", a relative path resolved against
    // the program's folder; an empty text stays empty.
    QString ExpandPathFromProgramFolder(const QString& Path) const;

private:
    void OpenStore();
    // A settings file that does not read as settings is renamed aside (".<time>.bad")
    // before defaults go into its place, and the log says so; false when it is
    // unreadable and could not be moved (then nothing may be written over it).
    bool KeepUnreadableSettingsFile(const QString& FileName);
    void Initialize();
    void ApplyPendingValues();

    bool ReadBoolSetting(const char16_t* Section, const char16_t* Key, bool Default);
    void WriteBoolSetting(platform::Variant& Cell, const char16_t* Section, const char16_t* Key, bool Value);
    void WriteTextSetting(platform::Variant& Cell, const char16_t* Section, const char16_t* Key, const QString& Value);
    QString ReadFolder(platform::Variant& Cell, const char16_t* Key, const QString& Default);
    void WriteFolder(platform::Variant& Cell, const char16_t* Key, const QString& Value);
    QString ReadPendingFolder(const char16_t* Key, const QString& Current);
    void WritePendingText(platform::Variant& Cell, const char16_t* Section, const char16_t* Key, const QString& Value);
    int32_t ReadPendingSwitch(const char16_t* Key, bool Current);
    void WritePendingSwitch(platform::Variant& Cell, const char16_t* Key, int32_t Value);
    QString ReadSectionLines(const QString& Section);
    void WriteLinesThrough(const QString& Lines, void (TParametryAplikacji::*Setter)(const QString&, const QString&));
    QString ScrubbedInternetSettings(const QString& Text, bool& Changed) const;

    bool FCreateDefaultIniFile;
    TSettingsLocation FLocation;
    QString FSettingsFileName;
    bool FPortable = false;
    bool FFlushFailed = false;
    std::unique_ptr<TParamIniFile> FIniFile;
    std::unique_ptr<platform::TCustomIniFile> FZUVKOIniFile;

    QString FDBManagerModuleNameDefault;
    bool FDictionaryInUserProfileDefault = false;
    QString FFormManagerDefault;
    QString FHTMLViewerDefault;
    QString FKatalogDanychAplikacjiDefault;
    QString FKatalogDanychDefault;
    QString FKatalogModulowFormularzyDefault;
    QString FKatalogUserProfileDefault;
    QString FNazwaBazyDanychAplikacjiDefault;
    QString FNazwaBazyDanychDefault;
    QString FNazwaBazyUserProfileDefault;
    QString FPrintManagerDefault;
    QString FKatalogTEMPDefault;
    QString FApplicationTitle;
    QString FApplicationSymbol;
    std::unique_ptr<TAppErrorList> FErrorList;
    QString FStartNotice; // what the start found wrong with the settings file
    QString FUniqueID;
    QString FEDeklaracjeManagerDefault;
    QString FKartManagerModuleNameDefault;
    QString FPeltonManagerDefault;
    bool FKatalogDanychAplikacjiInRegistryDefault = false;
    bool FKatalogUserProfileInRegistryDefault = false;
    bool FDictionaryInRegistryDefault = false;
    std::unique_ptr<TMemValues> FLastValues;
    bool FCreateTempQ3MFilesDefault = false;
    QString FRegistryUserKeyDefault = interfaces::kRegistryUserKeyDefault;
};

// The program's one settings object, made on first call (writing defaults back when
// flushed); after ShutDownParametryAplikacji began, never made again (null once freed).
TParametryAplikacji* GetParametryAplikacji();
// Flushes (logging a failure) and frees the object; later calls make none.
void ShutDownParametryAplikacji();
// Frees the object (saving as its destructor does) and allows a new one (tests).
void ResetParametryAplikacji();

// The settings object the services read (the plug-in registry, the service loaders,
// the registry user key):
// the one installed as the service of this class (InstallService<TParametryAplikacji>,
// a test's or a host's object the installer keeps alive), else the program's own
// (GetParametryAplikacji). Shutting the program's object down empties the slot when it
// holds that object.
TParametryAplikacji* ApplicationSettings();

// Hands the program's settings to the engine: installs the registry user key service
// answering RegistryUserKey() of ApplicationSettings() (the default key once the
// program's object is gone). Called at start-up (app::StartUp).
void InstallRegistryUserKey();

} // namespace store
