#pragma once

#include "core/base/interfacedobject.h"
#include "abi/widestring.h"
#include "interfaces/dbmanager.h"
#include "interfaces/inidatabase.h"

#include <QList>
#include <QStringList>

namespace store {

using interfaces::IFormularzeZUV_DBManager;
using interfaces::IIniDataBase;

// The table names of the text database.
extern const QString kDictionaryFileName; // "Slownik.dta"
extern const QString kDataIndexFileName; // "DIndex.dta"

// The built-in text database: three INI databases (document data, application data,
// user profile; equal folders and names share one object), chosen tables redirected
// into the registry, and the table objects handed out live-first. Data files stay
// alive in the buffer until the buffering ends or the manager goes.
class TFormularzeZUV_DBManager : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DBManager>
{
public:
    TFormularzeZUV_DBManager(const QString& DataBaseName, const QString& DataPath, const QString& SysDataBaseName,
                             const QString& SysDataPath, const QString& UserProfileBaseName,
                             const QString& UserProfilePath, bool UserProfileInRegistry, bool DictInRegistry,
                             bool AppDataInRegistry);
    ~TFormularzeZUV_DBManager() override;

    IIniDataBase* DataDB() const { return FDBIniData.Get(); }
    IIniDataBase* SysDataDB() const { return FDBIniSysData.Get(); }
    IIniDataBase* UserProfileDB() const { return FDBIniUserProfile.Get(); }
    int BufferedDepth() const { return FBuffered; }
    int BufferedCount() const { return int(FDataListBuffer.size()); }

    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> GetDataFileIndex(const QString& AUserID,
                                                                                 const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> GetDataFile(const QString& AID, const QString& AUserID,
                                                                       const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
    GetDataStreamDefaultFile(const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> GetDataStreamFile(const QString& ADataAreaID) override;
    bool GetDataDocs(const QStringList& ADocIDs,
                     std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>>& ADataDocs,
                     const QString& AUserID, const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> GetDictionaryFile(const QString& AUserID,
                                                                                   const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> GetFormsListData() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> GetFormsParams() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> GetUserProfile(const QString& AUserID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> GetAppProfile(const QString& AAppSymbol) override;
    int32_t UserIDCount() override { return 1; }
    QString GetUserID(int32_t) override { return QString(); }
    int32_t DataAreaIDCount(const QString& AUserID) override;
    QString GetDataAreaID(const QString& AUserID, int32_t Index) override;
    bool ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>& Source,
                    interfaces::ITarn2LIBProgress* ImportProgress) override;
    // Params is ";"-delimited; the dialog edits its value KatalogDanych.
    bool OpenParamsWindow(intptr_t Handle, QString& Params, bool DefaultParams) override;
    // Each database in turn, stopping at the first that fails.
    void Flush() override;
    int16_t IsValid() override { return 1; }
    QString GetDataPath() override;
    QString GetAppDataPath() override;
    QString GetUserProfilePath() override;
    bool GetImportMode() override { return FImportMode; }
    void SetImportMode(bool Value) override { FImportMode = Value; }
    void BeginBuffered() override { ++FBuffered; }
    void EndBuffered() override;

private:
    platform::IntfPtr<IIniDataBase> FDBIniData;
    platform::IntfPtr<IIniDataBase> FDBIniSysData;
    platform::IntfPtr<IIniDataBase> FDBIniUserProfile;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> FDataFileIndex;
    QString FIndexUserID;
    QString FIndexDataAreaID;
    bool FImportMode = false;
    int FBuffered = 0;
    QList<platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>> FDataListBuffer;
    QStringList FDataAreas; // sorted, without duplicates
    bool FDataAreasBuilt = false;
};

} // namespace store

// The driver's exports, as the driver registry finds them. Booleans are 16-bit
// (non-zero is true); strings out are handed-over strings (FzWideStrFree frees them).
// The manager comes back with one reference the caller releases.
FZ_EXPORT_C void FormularzeZUV_DBIni(interfaces::IFormularzeZUV_DBManager** Manager, const char16_t* DriverParams,
                                     const char16_t* DataBaseName, const char16_t* DataPath,
                                     const char16_t* SysDataBaseName, const char16_t* SysDataPath,
                                     const char16_t* UserProfileBaseName, const char16_t* UserProfilePath,
                                     int16_t UserProfileInRegistry, int16_t DictInRegistry,
                                     int16_t AppDataInRegistry) noexcept;
FZ_EXPORT_C int32_t DBDLLManagerListCount() noexcept;
FZ_EXPORT_C int16_t DBDLLManagerListItem(int32_t Index, interfaces::TWideStr* Kind, interfaces::TWideStr* Caption,
                                         interfaces::TWideStr* FactoryName,
                                         interfaces::TWideStr* DataBaseSymbol) noexcept;
