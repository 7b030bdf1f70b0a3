#pragma once

// Plug-in libraries of the program: database drivers and import modules, found in the
// program's plug-in folder (portable mode) or through the registry, and the document
// database manager that the program opens through them. Main thread only.

#include "abi/plugins.h"
#include "interfaces/dbmanager.h"
#include "platform/os/library.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/interface.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace store {

class TParametryAplikacji;

// One item a plug-in library offers.
struct TRDLLsList
{
    QString Caption; // display name given by the library
    // The name the library was found under: the registry value name, "File"+n in
    // portable mode, "int" for the program itself, "DBManagerDLLName" for the loaded
    // driver found no other way.
    QString KeyName;
    QString DLLName; // absolute path of the library; empty for the program itself
    QString ProcName; // the item's factory export
    QString ProcParams; // a driver's database symbol, or the text an import factory gets
    QString Version; // the library's file version (driver lists only)
    int32_t Index = 0; // the item's index in the library's list
};
using TDLLsList = QList<TRDLLsList>;

// A driver library older than the program needs, or without a version.
class VersionException : public platform::Exception
{
public:
    using Exception::Exception;
};

inline const QString kMinDriverVersion = QStringLiteral("1.3.3.0");
inline const QString kKindDriver = QStringLiteral("DB_Fendo");
inline const QString kKindImport = QStringLiteral("Import_Fendo");
// The registry key whose sections list the installed plug-ins.
inline const QString kPluginsRegistryKey = QStringLiteral("Software\\ZUVKO\\DLLs");

// Loads a library by absolute path from the allowed folders. A missing file or
// folder gives null silently; any other failure shows an error box ("UWAGA!") with
// the error number, the file and the reason, and gives null.
platform::HMODULE LoadModuleLibrary(const QString& FileName);

// The portable plug-in folder: "DLLs" in the program folder unless set; setting it
// also allows loading libraries from it.
QString PluginsFolder();
void SetPluginsFolder(const QString& Folder);

// Portable unless the plug-ins' registry key has a value "NoPortable"; decided once.
bool IsPortableMode();
// Scans the plug-in folder tree once into the driver and import lists.
void ScanPortableModules();

// The drivers the settings dialog offers: the program's own, then those found (the
// plug-in folder in portable mode, else the registry section "DB_Fendo"), then the
// loaded driver when it was found no other way.
void GetDBManagerModulesList(TDLLsList& List);

// The program's document database manager, made on the first successful call from
// the settings (the built-in text database with AInternal, or when no outside driver
// offers a factory). Raises platform::Exception or VersionException with the
// program's texts when the configured driver is missing or too old.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> GetDBManager(bool AInternal);
// The extended interface of the manager, when its driver offers one.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManagerAdv> GetDBManagerAdv();
// A manager for another driver library and database (the settings dialog's change
// and copy of databases); the built-in manager for an empty library name.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> GetDBManagerForModule(const QString& DLLName,
                                                                              const QString& DBSymbol);
// The dictionary of a user and data area: the built-in manager's when the dictionary
// lives in the profile or the registry, else the current manager's.
platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> GetAppDictionaryFile(const QString& AUserID,
                                                                                  const QString& ADataAreaID);

// The import modules, read once.
const TDLLsList& GetImportModulesList();

class IImportManagerInt : public interfaces::IImportManager_Intf
{
    FZ_INTERFACE(IImportManagerInt, interfaces::IImportManager_Intf)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{187B17B4-E22B-44CB-AC27-D548B15AE19C}");
};

// A new import manager for the item at Index; null outside the list.
platform::IntfPtr<IImportManagerInt> GetImportManager(int32_t Index);
// An import manager over one item: its library is loaded on first use and freed with
// the object.
platform::IntfPtr<IImportManagerInt> MakeImportManager(const TRDLLsList& Item);

// Drops the managers and frees the driver libraries.
void DBManagerFree();
// Frees everything the registry holds (the lists, the managers, the libraries) and
// stops it making anything again; part of the program's shutdown.
void ShutdownPluginRegistry();
// Frees everything and forgets the portable answer, the folder and the settings (tests).
void ResetPluginRegistryForTests();

} // namespace store
